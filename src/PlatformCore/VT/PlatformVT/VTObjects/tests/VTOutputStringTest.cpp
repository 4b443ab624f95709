/*
 * Checks output string objects by building pool records, loading them into a VTObjectPool and
 * comparing the object's text, result codes and drawn pixels. Each test goes through Parse, which
 * loads a font, a string variable and the string under test together, so that references to the
 * first two can resolve. Commands are sent as raw message bytes through SendBothStages, and the
 * results of its two stages are checked separately. Two pool ids appear because the same record or
 * command can be accepted in one kind of pool and refused in the other.
 */
#include <gtest/gtest.h>

#include "Fonts/Font.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTOutputString.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kFont = 23;

class OutputStringTest : public ObjectsTest {
protected:
    void TearDown() override
    {
        // The factory is static state of VTGALWin32, so a fake one set by a drawing test would
        // otherwise still be there for the next test.
        VTGALWin32::SetFontFactory(nullptr);
        ObjectsTest::TearDown();
    }
    VTOutputString* Parse(VTObjectPool& pool, const pw::OutputString& record)
    {
        EXPECT_EQ(Load(pool, {pw::FontAttributes(kFont).Colour(9), pw::StringVariable(22, "var"), record}), 0u);
        // The lookup uses id 11 and the cast is unchecked, so the record passed in must be an
        // output string with that id.
        return static_cast<VTOutputString*>(pool.FindObject(11));
    }
    static std::vector<std::uint8_t> StringValue(const std::string& text)
    {
        // The id and the text length go low byte first, then the text: "ab " becomes B3 0B 00 03
        // 00 61 62 20. The length's high byte is fixed at 0, so texts must stay below 256 bytes.
        std::vector<std::uint8_t> bytes = {0xB3, 11, 0, static_cast<std::uint8_t>(text.size()), 0};
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }
    std::vector<std::uint8_t> events;
};

TEST_F(OutputStringTest, TheTextLoadsWithoutTrailingSpacesAndWritesBack)
{
    VTObjectPool pool(kBusPool);
    VTOutputString* text = Parse(pool, pw::OutputString(11).Font(kFont).Text("abc       "));
    // The seven trailing spaces become zero bytes while the length stays 10. The explicit count is
    // needed because a plain literal would end at the first zero.
    EXPECT_EQ(text->GetText(), std::string("abc\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(text->GetLength(), 10);

    const pw::Bytes record =
        pw::OutputString(11).Size(100, 20).Background(2).Font(kFont).Options(3).Justification(1).Text("hello").Macros({{16, 3}});
    VTObjectPool other(kBusPool);
    ASSERT_EQ(Load(other, {record}), 0u);
    ASSERT_EQ(other.FindObject(11)->GetSerializedSize(), record.size());
    // Emit writes what follows the first three bytes, so those are copied in. The 0xEE filler
    // makes a byte that Emit skips show up as a difference.
    pw::Bytes written(record.begin(), record.begin() + 3);
    written.resize(record.size(), 0xEE);
    EXPECT_EQ(other.FindObject(11)->Emit(written.data() + 3), record.size() - 3);
    EXPECT_EQ(written, record);
}

TEST_F(OutputStringTest, ChangeStringValueFollowsThePoolKind)
{
    for (std::uint16_t poolId : {kBusPool, kProprietaryPool}) {
        SCOPED_TRACE(poolId);
        VTObjectPool pool(poolId);
        events.clear();
        EventLog log(pool, events);
        VTOutputString* text = Parse(pool, pw::OutputString(11).Font(kFont).Text("12345").Macros(EventLog::All()));
        EXPECT_EQ(SendBothStages(pool, StringValue("ab ")).second, 0u);
        EXPECT_EQ(text->GetText(), std::string("ab\0\0\0", 5)) << "trailing spaces cut";
        const Stages longer = SendBothStages(pool, StringValue("abcdefg"));
        // Seven bytes do not fit the five loaded ones: the bus pool refuses them in the first
        // stage, the proprietary pool lets the text grow.
        if (poolId == kBusPool) {
            EXPECT_EQ(longer.first, VT_RESULT_INVALID_VALUE);
            EXPECT_EQ(text->GetLength(), 5);
        } else {
            EXPECT_EQ(longer.second, 0u);
            EXPECT_EQ(text->GetText(), "abcdefg");
        }
        EXPECT_EQ(events[0], VT_EVENT_ON_CHANGE_VALUE);
        std::vector<std::uint8_t> cut = StringValue("xy");
        // The message now claims 200 bytes of text but carries two, so the first stage must refuse
        // it.
        cut[3] = 200;
        EXPECT_EQ(SendBothStages(pool, cut).first, VT_RESULT_OTHER_ERROR);
    }
}

TEST_F(OutputStringTest, AVariableSuppliesTheShownText)
{
    VTObjectPool pool(kProprietaryPool);
    VTOutputString* text = Parse(pool, pw::OutputString(11).Font(kFont).Variable(22).Text("own"));
    EXPECT_EQ(text->GetShownText(), "var");
    EXPECT_TRUE(text->UsesObject(22));
    const Stages get = SendBothStages(pool, {0x66, 11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(get.first, VT_RESULT_DEFER);
    // The reply carries the variable's three bytes, not the object's own text.
    EXPECT_EQ(services.sent, (std::vector<std::vector<std::uint8_t>>{{0x66, 11, 0, 3, 0, 'v', 'a', 'r'}}));
    // Change String Value from the working set changes the own text.
    SendBothStages(pool, StringValue("new"));
    EXPECT_EQ(text->GetText(), "new");
    EXPECT_EQ(text->GetShownText(), "var");

    VTObjectPool bus(kBusPool);
    VTOutputString* plain = Parse(bus, pw::OutputString(11).Font(kFont).Text("own"));
    EXPECT_EQ(SendBothStages(bus, {0xAF, 11, 0, 25, 3, 0xFF, 0xFF, 0xFF}).second, 0u);
    EXPECT_EQ(plain->GetVariablePoolId(), 0xFFFF) << "attribute 25 changes nothing outside proprietary pools";
    EXPECT_EQ(SendBothStages(bus, {0x66, 11, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
}

TEST_F(OutputStringTest, LoadedStringsAreChecked)
{
    struct Case {
        std::uint16_t pool;
        pw::OutputString record;
        // The expected low byte of the packed pool error; 0 means that no error is expected.
        std::uint8_t code;
        std::uint32_t result;
    };
    const Case cases[] = {
        {kBusPool, pw::OutputString(11), 24, VT_RESULT_BAD_REFERENCE},
        {kProprietaryPool, pw::OutputString(11), 0, 0},
        {kBusPool, pw::OutputString(11).Font(99), 25, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::OutputString(11).Font(kFont).Variable(kFont), 33, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::OutputString(11).Font(kFont).Options(4), 6, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::OutputString(11).Font(kFont).Justification(3), 30, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        VTObjectPool pool(c.pool);
        // Parse expects the load itself to succeed, so these bad values come to light only in
        // CheckReferences.
        EXPECT_EQ(Parse(pool, c.record)->CheckReferences(), c.result);
        if (c.code != 0) {
            ASSERT_EQ(pool.GetErrorCount(), 1u);
            EXPECT_EQ(pool.GetError(0) & 0xFF, c.code);
        }
    }
}

TEST_F(OutputStringTest, TheTextIsDrawnInTheFontColour)
{
    VTGALWin32::SetFontFactory(MakeFakeFontFactory());
    VTObjectPool pool(kBusPool);
    VTOutputString* text = Parse(pool, pw::OutputString(11).Size(60, 16).Background(4).Font(kFont).Text("AB"));
    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(60, 16));
    text->Draw(surface, 0, 0);
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 60; ++x)
            ink += surface.GetPixel(x, y) == 9 ? 1 : 0;
    // Colour 9 comes from the font record in Parse. Glyph shapes are not compared, only that some
    // ink exists and that the last corner keeps background 4.
    EXPECT_GT(ink, 0);
    EXPECT_EQ(surface.GetPixel(59, 15), 4);
}

} // namespace
