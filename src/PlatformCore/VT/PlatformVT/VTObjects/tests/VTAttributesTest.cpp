#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTAttributes.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;

class AttributesTest : public ObjectsTest {
protected:
    using Answer = Stages;
    static Answer Send(VTObjectPool& pool, const std::vector<std::uint8_t>& bytes) { return SendBothStages(pool, bytes); }
    static std::vector<std::uint8_t> StringValue(std::uint16_t id, const std::string& text)
    {
        std::vector<std::uint8_t> bytes = {0xB3, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                                           static_cast<std::uint8_t>(text.size()),
                                           static_cast<std::uint8_t>(text.size() >> 8)};
        bytes.insert(bytes.end(), text.begin(), text.end());
        while (bytes.size() < 8)
            bytes.push_back(0xFF);
        return bytes;
    }
    static std::vector<std::uint8_t> Attribute(std::uint16_t id, std::uint8_t attribute, std::uint16_t value)
    {
        return {0xAF, static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8), attribute,
                static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8), 0xFF, 0xFF};
    }

    std::vector<std::uint8_t> events;
};

TEST_F(AttributesTest, ChangeFontAttributesReportsEachBadValueAndChangesNothing)
{
    struct Case {
        std::uint16_t pool;
        std::uint8_t colour, size, type, style;
        std::uint32_t flags;
    };
    const Case cases[] = {
        {kBusPool, 3, 15, 9, 0, 0x1000 | 0x4000},
        {kBusPool, 3, 2, 0, 0x80, 0x8},
        {kBusPool, 3, 2, 250, 0, 0x4000},
        {kProprietaryPool, 3, 2, 250, 0, 0},
        {kBusPool, 3, 14, 1, 0x7F, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << int(c.size) << " type " << int(c.type));
        VTObjectPool pool(c.pool);
        events.clear();
        EventLog log(pool, events);
        ASSERT_EQ(Load(pool, {pw::FontAttributes(23).Colour(1).Size(1).Macros(EventLog::All())}), 0u);
        auto* font = static_cast<VTFontAttribute*>(pool.FindObject(23));
        const Answer answer = Send(pool, {0xAA, 23, 0, c.colour, c.size, c.type, c.style, 0xFF});
        EXPECT_EQ(answer.first, VT_RESULT_SECOND_STAGE | c.flags);
        EXPECT_EQ(answer.second, c.flags);
        EXPECT_EQ(font->GetColour(), c.flags == 0 ? c.colour : 1);
        EXPECT_EQ(font->GetSize(), c.flags == 0 ? c.size : 1);
        EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_FONT_ATTRIBUTES});
    }
}

TEST_F(AttributesTest, AttributeChangesCheckTheirValuesAndRedrawTheUsers)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::FontAttributes(23), pw::LineAttributes(24), pw::FillAttributes(25),
                          pw::InputAttributes(26).Characters("ab")}),
              0u);
    struct Case {
        std::uint16_t id;
        std::uint8_t attribute;
        std::uint16_t value;
        std::uint32_t first;
        bool changes = true;
    };
    const Case cases[] = {
        {23, 2, 15, VT_RESULT_INVALID_VALUE}, {23, 2, 14, VT_RESULT_SECOND_STAGE},
        {23, 3, 250, VT_RESULT_INVALID_VALUE}, {23, 4, 0x80, VT_RESULT_INVALID_VALUE},
        {23, 4, 0x41, VT_RESULT_SECOND_STAGE}, {23, 5, 0, VT_RESULT_INVALID_ATTRIBUTE},
        {24, 2, 200, VT_RESULT_SECOND_STAGE}, {24, 3, 0xF0F0, VT_RESULT_SECOND_STAGE},
        {25, 1, 4, VT_RESULT_INVALID_VALUE}, {25, 1, 3, VT_RESULT_SECOND_STAGE},
        {25, 3, 77, VT_RESULT_INVALID_VALUE}, {25, 2, 0, VT_RESULT_SECOND_STAGE, false},
        {26, 1, 0, VT_RESULT_INVALID_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " attribute " << int(c.attribute) << " = " << c.value);
        services.invalidations.clear();
        const Answer answer = Send(pool, Attribute(c.id, c.attribute, c.value));
        EXPECT_EQ(answer.first, c.first);
        if (c.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(answer.second, 0u);
            EXPECT_EQ(services.invalidations.size(), c.changes ? 1u : 0u) << "users redrawn only on a change";
        }
    }
    EXPECT_EQ(static_cast<VTLineAttribute*>(pool.FindObject(24))->GetLineArt(), 0xF0F0);
    EXPECT_EQ(static_cast<VTFillAttribute*>(pool.FindObject(25))->GetFillType(), 3);

    // A wider style mask lets bit 7 through.
    services.fontStyleMask = 0xFF;
    EXPECT_EQ(Send(pool, Attribute(23, 4, 0x80)).first, VT_RESULT_SECOND_STAGE);
}

TEST_F(AttributesTest, LineAndFillChangesReportTheirFlags)
{
    VTObjectPool pool(kBusPool);
    EventLog log(pool, events);
    ASSERT_EQ(Load(pool, {pw::LineAttributes(24).Colour(2).Width(3).Macros(EventLog::All()),
                          pw::FillAttributes(25).Type(1).Colour(4).Macros(EventLog::All())}),
              0u);
    // Unchanged line values still redraw the users.
    services.invalidations.clear();
    EXPECT_EQ(Send(pool, {0xAB, 24, 0, 2, 3, 0xFF, 0xFF, 0xFF}).second, 0u);
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{VT_CHANGE_USERS});

    VTMetricsSetGraphicType(1);
    const Answer badColour = Send(pool, {0xAB, 24, 0, 16, 9, 0x00, 0x0F, 0xFF});
    EXPECT_EQ(badColour.first, VT_RESULT_SECOND_STAGE | VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(badColour.second, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(static_cast<VTLineAttribute*>(pool.FindObject(24))->GetWidth(), 3);

    struct Case {
        std::uint8_t type, colour;
        std::uint16_t pattern;
        std::uint32_t flags;
    };
    for (const Case c : {Case{3, 1, 0xFFFF, 0}, Case{4, 1, 0xFFFF, 0x4000}, Case{2, 16, 0xFFFF, 0x40},
                         Case{3, 1, 77, 0x8000}}) {
        const Answer answer = Send(pool, {0xAC, 25, 0, c.type, c.colour, static_cast<std::uint8_t>(c.pattern),
                                          static_cast<std::uint8_t>(c.pattern >> 8), 0xFF});
        EXPECT_EQ(answer.first, VT_RESULT_SECOND_STAGE);
        EXPECT_EQ(answer.second, c.flags);
    }
    EXPECT_EQ(static_cast<VTFillAttribute*>(pool.FindObject(25))->GetFillType(), 3) << "only the good change stored";
    EXPECT_EQ(events, (std::vector<std::uint8_t>{12, 12, 13, 13, 13, 13}));
}

TEST_F(AttributesTest, FlashingFontsAreListedWhileTheirStyleFlashes)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::FontAttributes(23).Style(0x40), pw::FontAttributes(24).Style(0x20),
                          pw::FontAttributes(25).Style(0x01)}),
              0u);
    EXPECT_EQ(services.flashing, (std::set<VTPoolObjRef>{{kBusPool, 23}, {kBusPool, 24}}));
    Send(pool, {0xAA, 23, 0, 0, 0, 0, 0x01, 0xFF});
    EXPECT_EQ(services.flashing, (std::set<VTPoolObjRef>{{kBusPool, 24}}));
    Send(pool, Attribute(25, 4, 0x20));
    EXPECT_EQ(services.flashing, (std::set<VTPoolObjRef>{{kBusPool, 24}, {kBusPool, 25}}));
    pool.RemoveObject(24);
    pool.RemoveObject(25);
    EXPECT_TRUE(services.flashing.empty());
}

TEST_F(AttributesTest, ChangeStringValueOfInputAttributes)
{
    struct Case {
        std::uint16_t pool;
        std::string text;
        std::uint32_t first;
        std::string result;
    };
    const std::string longText(300, 'x');
    const Case cases[] = {
        {kBusPool, "ab", VT_RESULT_SECOND_STAGE, "ab   "},
        {kBusPool, "abcdef", VT_RESULT_INVALID_VALUE, "12345"},
        {kBusPool, longText, VT_RESULT_INVALID_VALUE, "12345"},
        {kProprietaryPool, "ab", VT_RESULT_SECOND_STAGE, "ab"},
        {kProprietaryPool, "abcdefg", VT_RESULT_SECOND_STAGE, "abcdefg"},
        {kProprietaryPool, longText, VT_RESULT_INVALID_VALUE, "12345"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pool << " " << c.text.size() << " characters");
        VTObjectPool pool(c.pool);
        ASSERT_EQ(Load(pool, {pw::InputAttributes(26).Characters("12345")}), 0u);
        auto* input = static_cast<VTInputAttribute*>(pool.FindObject(26));
        const Answer answer = Send(pool, StringValue(26, c.text));
        EXPECT_EQ(answer.first, c.first);
        EXPECT_EQ(answer.second, 0u);
        EXPECT_EQ(input->GetCharacters(), c.result);
    }

    // A length past the message's end: nothing read beyond it, nothing changed.
    VTObjectPool pool(kProprietaryPool);
    ASSERT_EQ(Load(pool, {pw::InputAttributes(26).Characters("12345")}), 0u);
    std::vector<std::uint8_t> cut = StringValue(26, "abcdefgh");
    cut[3] = 200;
    EXPECT_EQ(Send(pool, cut).first, VT_RESULT_OTHER_ERROR);
    auto* input = static_cast<VTInputAttribute*>(pool.FindObject(26));
    EXPECT_EQ(input->GetCharacters(), "12345");
    EXPECT_EQ(input->ProcessMessage(Message(cut)), VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(input->GetCharacters(), "12345");

    // With the keyboard open the input in progress ends first.
    services.keyboardOpen = true;
    VTObjectPool bus(kBusPool);
    ASSERT_EQ(Load(bus, {pw::InputAttributes(26).Characters("12345")}), 0u);
    const Answer tooLong = Send(bus, StringValue(26, "abcdef"));
    EXPECT_EQ(tooLong.first, VT_RESULT_INVALID_VALUE | VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(tooLong.second, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(services.inputEnds, 1);
}

TEST_F(AttributesTest, ValidCharactersFollowTheValidationType)
{
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {pw::InputAttributes(1).ValidationType(1).Characters("0"),
                          pw::InputAttributes(2).ValidationType(0).Characters("0"), pw::InputAttributes(3)}),
              0u);
    auto* invalidZero = static_cast<VTInputAttribute*>(pool.FindObject(1));
    auto* onlyZero = static_cast<VTInputAttribute*>(pool.FindObject(2));
    auto* empty = static_cast<VTInputAttribute*>(pool.FindObject(3));
    EXPECT_FALSE(invalidZero->IsValidCharacter('0'));
    EXPECT_TRUE(invalidZero->IsValidCharacter('1'));
    EXPECT_TRUE(onlyZero->IsValidCharacter('0'));
    EXPECT_FALSE(onlyZero->IsValidCharacter('1'));
    EXPECT_FALSE(onlyZero->IsValidCharacter(0));
    EXPECT_FALSE(empty->IsValidCharacter('a'));

    const std::uint8_t source[] = {'1', '0', '2', '0', '3'};
    std::uint8_t out[8] = {};
    EXPECT_EQ(invalidZero->FilterString(4, source, out), 2u);
    EXPECT_STREQ(reinterpret_cast<const char*>(out), "12");
}

TEST_F(AttributesTest, EndOfPoolChecksOfTheAttributes)
{
    struct Case {
        pw::Bytes record;
        std::uint8_t code;
        std::uint32_t result;
    };
    const Case cases[] = {
        {pw::FillAttributes(25).Type(4), 18, VT_RESULT_INVALID_VALUE},
        {pw::FillAttributes(25).Pattern(77), 19, VT_RESULT_BAD_REFERENCE},
        {pw::FontAttributes(23).Type(5), 20, VT_RESULT_INVALID_VALUE},
        {pw::FontAttributes(23).Type(250), 20, VT_RESULT_INVALID_VALUE},
        {pw::FontAttributes(23).Style(0x80), 21, VT_RESULT_INVALID_VALUE},
        {pw::FontAttributes(23).Size(15), 22, VT_RESULT_INVALID_VALUE},
        {pw::InputAttributes(26).ValidationType(2), 23, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        VTObjectPool pool(kBusPool);
        ASSERT_EQ(Load(pool, {c.record}), 0u);
        const std::uint16_t id = static_cast<std::uint16_t>(c.record[0] | (c.record[1] << 8));
        EXPECT_EQ(pool.FindObject(id)->CheckReferences(), c.result);
        ASSERT_EQ(pool.GetErrorCount(), 1u);
        EXPECT_EQ(pool.GetError(0), (std::uint32_t{id} << 16) | (std::uint32_t{c.record[2]} << 8) | c.code);
    }
    VTObjectPool proprietary(kProprietaryPool);
    ASSERT_EQ(Load(proprietary, {pw::FontAttributes(23).Type(250)}), 0u);
    EXPECT_EQ(proprietary.FindObject(23)->CheckReferences(), 0u) << "font type 250 in a proprietary pool";
}

} // namespace
