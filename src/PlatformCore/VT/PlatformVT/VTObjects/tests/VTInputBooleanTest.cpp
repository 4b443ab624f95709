#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGALTestSupport.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTInputBoolean.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kProprietaryPool = VT_POOL_USER_SETTINGS;
constexpr std::uint16_t kFont = 23;
constexpr std::uint8_t kInk = 9;

class InputBooleanTest : public ObjectsTest {
protected:
    VTInputBoolean* Parse(VTObjectPool& pool, const pw::InputBoolean& record)
    {
        EXPECT_EQ(Load(pool, {pw::FontAttributes(kFont).Colour(kInk), pw::NumberVariable(21, 0), record}), 0u);
        return static_cast<VTInputBoolean*>(pool.FindObject(7));
    }
    std::vector<std::uint8_t> events;
};

TEST_F(InputBooleanTest, ActivationTogglesReportsAndRaisesItsEvents)
{
    VTObjectPool pool(kBusPool);
    EventLog log(pool, events);
    VTInputBoolean* box = Parse(pool, pw::InputBoolean(7).Foreground(kFont).Macros(EventLog::All()));
    EXPECT_EQ(box->OnEnterRelease(), 0u);
    EXPECT_EQ(box->GetValue(), 1u);
    EXPECT_FALSE(box->IsEditing()) << "a boolean never stays open";
    EXPECT_EQ(services.sent, (std::vector<std::vector<std::uint8_t>>{{0x03, 7, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF},
                                                                      {0x05, 7, 0, 0xFF, 1, 0, 0, 0},
                                                                      {0x03, 7, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}));
    EXPECT_EQ(events, (std::vector<std::uint8_t>{19, 22, 23, 20}));

    // Bound to a variable: the variable takes the value and is reported.
    services.sent.clear();
    box->SetVariableReference(21);
    box->OnEnterRelease();
    EXPECT_EQ(static_cast<VTNumberVariable*>(pool.FindObject(21))->GetValue(), 1u);
    EXPECT_EQ(services.sent[1], (std::vector<std::uint8_t>{0x05, 21, 0, 0xFF, 1, 0, 0, 0}));

    // Disabled, it does nothing.
    services.sent.clear();
    SendBothStages(pool, {0xA1, 7, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
    box->OnEnterRelease();
    EXPECT_TRUE(services.sent.empty());
    EXPECT_FALSE(box->IsSelectable());
}

TEST_F(InputBooleanTest, ItStaysSquare)
{
    VTObjectPool pool(kBusPool);
    VTInputBoolean* box = Parse(pool, pw::InputBoolean(7).Width(16).Foreground(kFont));
    EXPECT_EQ(box->GetHeight(), 16);
    const Stages resize = SendBothStages(pool, {0xA6, 7, 0, 30, 0, 50, 0, 0xFF});
    EXPECT_EQ(resize.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(box->GetWidth(), 30);
    EXPECT_EQ(box->GetHeight(), 30);
    EXPECT_EQ(SendBothStages(pool, {0xAF, 7, 0, 2, 40, 0, 0xFF, 0xFF}).second, 0u);
    EXPECT_EQ(box->GetHeight(), 40);
    EXPECT_EQ(SendBothStages(pool, {0xAF, 7, 0, 3, 99, 0, 0xFF, 0xFF}).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(SendBothStages(pool, {0xAF, 7, 0, 4, 21, 0, 0xFF, 0xFF}).second, 0u);
    EXPECT_TRUE(box->UsesObject(21));
    EXPECT_TRUE(box->UsesObject(kFont));
}

TEST_F(InputBooleanTest, LoadedBooleansAreChecked)
{
    struct Case {
        std::uint16_t pool;
        pw::InputBoolean record;
        std::uint8_t code;
        std::uint32_t result;
    };
    const Case cases[] = {
        {kBusPool, pw::InputBoolean(7), 24, VT_RESULT_BAD_REFERENCE},
        {kProprietaryPool, pw::InputBoolean(7), 0, 0},
        {kBusPool, pw::InputBoolean(7).Foreground(99), 25, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputBoolean(7).Foreground(kFont).Variable(98), 5, VT_RESULT_BAD_REFERENCE},
        {kBusPool, pw::InputBoolean(7).Foreground(kFont).Value(2), 26, VT_RESULT_INVALID_VALUE},
        {kBusPool, pw::InputBoolean(7).Foreground(kFont).Enabled(2), 27, VT_RESULT_INVALID_VALUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.code));
        VTObjectPool pool(c.pool);
        EXPECT_EQ(Parse(pool, c.record)->CheckReferences(), c.result);
        if (c.code != 0) {
            ASSERT_EQ(pool.GetErrorCount(), 1u);
            EXPECT_EQ(pool.GetError(0) & 0xFF, c.code);
        }
    }

    const pw::Bytes record = pw::InputBoolean(7).Background(3).Width(25).Foreground(kFont).Variable(21).Value(1).Macros({{22, 4}});
    VTObjectPool pool(kBusPool);
    ASSERT_EQ(Load(pool, {record}), 0u);
    ASSERT_EQ(pool.FindObject(7)->GetSerializedSize(), record.size());
    pw::Bytes written(record.begin(), record.begin() + 3);
    written.resize(record.size(), 0xEE);
    EXPECT_EQ(pool.FindObject(7)->Emit(written.data() + 3), record.size() - 3);
    EXPECT_EQ(written, record);
}

TEST_F(InputBooleanTest, TheMarkGrowsWithTheBox)
{
    for (std::uint16_t width : {12, 15, 21, 25}) {
        SCOPED_TRACE(width);
        VTObjectPool pool(kBusPool);
        VTInputBoolean* box = Parse(pool, pw::InputBoolean(7).Background(4).Width(width).Foreground(kFont).Value(1));
        VTGALWin32 surface;
        ASSERT_TRUE(surface.Create(40, 40));
        surface.FillRect(7, 0, 0, 40, 40);
        box->Draw(surface, 0, 0);
        int ink = 0;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                const std::uint8_t pixel = surface.GetPixel(x, y);
                if (x >= width || y >= width) {
                    ASSERT_EQ(pixel, 7) << "outside the box at " << x << "," << y;
                } else if (pixel == kInk) {
                    ++ink;
                    EXPECT_TRUE(x >= 4 && y >= 4 && x < width - 3 && y < width - 3) << x << "," << y;
                } else {
                    EXPECT_EQ(pixel, 4) << x << "," << y;
                }
            }
        }
        if (width == 12) {
            EXPECT_EQ(ink, 16) << "a 4 x 4 square";
        } else {
            EXPECT_GT(ink, width / 2) << "a tick of two strokes";
        }
    }
}

TEST_F(InputBooleanTest, AnUnsetBoxShowsOnlyItsBackground)
{
    VTObjectPool pool(kProprietaryPool);
    VTInputBoolean* box = Parse(pool, pw::InputBoolean(7).Background(4).Width(20).Foreground(kFont));
    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(20, 20));
    surface.FillRect(7, 0, 0, 20, 20);
    box->Draw(surface, 0, 0);
    EXPECT_EQ(surface.GetPixel(10, 10), 4);
    EXPECT_EQ(surface.GetPixel(0, 0), 0) << "a proprietary pool's frame";
}

TEST_F(InputBooleanTest, GoldenSetBoxesOfEachMarkSize)
{
    VTGALWin32 surface = vtgaltest::Surface(90, 30, 7);
    std::int32_t x = 2;
    for (std::uint16_t width : {12, 15, 21, 25}) {
        VTObjectPool pool(kBusPool);
        VTInputBoolean* box = Parse(pool, pw::InputBoolean(7).Background(4).Width(width).Foreground(kFont).Value(1));
        box->Draw(surface, x, 2);
        x += width + 3;
    }
    vtgaltest::ExpectMatchesGolden(surface, "input-booleans-12-15-21-25.png");
}

} // namespace
