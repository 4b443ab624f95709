/*
 * Checks the meter, the linear bar graph and the arched bar graph from stored record to pixels. A
 * test builds a record with the pool writer, loads it next to the two variables it may refer to,
 * and asks the graph for its angles, positions or values. Changes are sent as command bytes
 * through both stages of the pool, so refusals show in the first result and failures to apply in
 * the second. Drawings go to a small surface whose pixels are counted or compared with a stored
 * picture. Table tests take a new pool for each case, because the graph has the same id in all of
 * them.
 */
#include <gtest/gtest.h>

#include "VTGraphicsTestSupport.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTOutputGraphics.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// Keep these below 256: the tests write the ids into command bytes with a high byte of 0, and the
// attribute table compares a stored reference by its low byte.
enum : std::uint16_t { kGraph = 10, kVariable = 50, kTargetVariable = 51, kNotVariable = 52 };

// Derives from ObjectsTest, so the services are installed and the shared state is reset before a
// graph is loaded.
class OutputGraphicsTest : public ObjectsTest {
protected:
    // Puts the graph into the pool with a variable of 70, a target variable of 40 and a line
    // attributes object, which exists but is the wrong kind to refer to. Returns null if the graph
    // is missing or is not a T, so callers check the pointer first. It can only use EXPECT, as
    // ASSERT needs a function returning void.
    template <typename T> T* LoadGraph(VTObjectPool& pool, const pw::Bytes& record)
    {
        EXPECT_EQ(Load(pool, {pw::NumberVariable(kVariable, 70), pw::NumberVariable(kTargetVariable, 40),
                              pw::LineAttributes(kNotVariable), record}),
                  0u);
        return dynamic_cast<T*>(pool.FindObject(kGraph));
    }

    VTObjectPool pool{kBusPool};
};

// An angle byte counts steps of two degrees, so 45 is 90 degrees, and equal start and end bytes
// mean a full circle. The deflection is the value's share of the sweep.
TEST_F(OutputGraphicsTest, MeterNeedleAngles)
{
    struct Case {
        const char* name;
        std::uint8_t start, end, options;
        std::uint16_t minimum, maximum, value;
        std::int32_t deflection, needle;
    };
    // Without option 8 the needle is the start angle plus the deflection; with it, the end angle
    // minus the deflection. One seventh of 90 degrees is 12.86 and rounds to 13. A value of 50 in
    // a range of 0 to 10 stops at the full 90. With an empty range the needle rests at 2 * 20 = 40
    // or, clockwise, at 2 * 80 = 160.
    const Case cases[] = {
        {"full circle, half way", 0, 0, 0, 0, 100, 50, 180, 180},
        {"clockwise at the minimum", 90, 0, 8, 0, 100, 0, 0, 0},
        // 0 - 180: the start angle.
        {"clockwise at the maximum", 90, 0, 8, 0, 100, 100, 180, -180},
        {"rounded deflection", 0, 45, 0, 0, 7, 1, 13, 13},
        {"clamped above the range", 0, 45, 0, 0, 10, 50, 90, 90},
        {"empty range, anticlockwise", 20, 80, 0, 5, 5, 5, 0, 40},
        {"empty range, clockwise", 20, 80, 8, 6, 5, 5, 0, 160},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTMeter* meter = LoadGraph<VTMeter>(own, pw::Meter(kGraph)
                                                     .Width(50)
                                                     .Angles(c.start, c.end)
                                                     .Options(c.options)
                                                     .Range(c.minimum, c.maximum)
                                                     .Value(c.value));
        ASSERT_NE(meter, nullptr) << c.name;
        // The two cases with an empty or reversed range are held to the needle angle alone; their
        // deflection in the table is not compared.
        if (c.minimum < c.maximum) {
            EXPECT_EQ(meter->GetValueAngle(), c.deflection) << c.name;
        }
        EXPECT_EQ(meter->GetNeedleAngle(), c.needle) << c.name;
        // The record gives a width and no height; the meter takes its height from the width.
        EXPECT_EQ(meter->GetHeight(), 50) << c.name;
    }
}

// 0 and 360 degrees point the same way, so a change of one end must not turn a full circle into an
// empty one. When one end becomes 0 or 360, the other is expected at the opposite value.
TEST_F(OutputGraphicsTest, MeterAnglesKeepAFullCircleWhenChanged)
{
    struct Case {
        const char* name;
        std::uint8_t start, end;
        std::uint8_t attribute, value;
        std::uint16_t newStart, newEnd;
    };
    // Attribute 7 is the start and 8 the end, in steps of two degrees. With both bytes 0, setting
    // the start to 180 gives 360 and leaves the end at 0. Away from 0 and 360 the other angle is
    // not touched: 10 and 90 with a new start of 20 read 40 and 180.
    const Case cases[] = {
        {"start 0 with end 360", 5, 180, 7, 0, 0, 360},
        {"start 360 with end 0", 0, 0, 7, 180, 360, 0},
        {"end 360 with start 0", 0, 0, 8, 180, 0, 360},
        {"end 0 with start 360", 180, 90, 8, 0, 360, 0},
        {"plain start", 10, 90, 7, 20, 40, 180},
        {"a stored angle changes nothing", 180, 90, 7, 180, 360, 180},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTMeter* meter = LoadGraph<VTMeter>(own, pw::Meter(kGraph).Width(50).Angles(c.start, c.end));
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(SendBothStages(own, ChangeAttribute(kGraph, c.attribute, c.value)).second, 0u) << c.name;
        EXPECT_EQ(meter->GetStartAngle(), c.newStart) << c.name;
        EXPECT_EQ(meter->GetEndAngle(), c.newEnd) << c.name;
    }
    VTMeter* meter = LoadGraph<VTMeter>(pool, pw::Meter(kGraph).Width(50));
    // 181 would be 362 degrees. The first stage refuses it, and the start angle stays where it
    // was.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kGraph, 7, 181)).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(meter->GetStartAngle(), 0);
}

// The value sets the length of the bar, the options its direction and the edge it starts from. A
// bar of 25 on a height of 100 that grows up starts 75 rows below the top. The pointer style
// halves the thickness, here from 20 to 10, and keeps the length.
TEST_F(OutputGraphicsTest, LinearBarGeometry)
{
    struct Case {
        const char* name;
        std::uint16_t width, height;
        std::uint8_t options, pointer;
        std::uint16_t value;
        VTRect bar;
    };
    // Options: bit 4 horizontal, bit 5 grows right or up.
    const Case cases[] = {
        {"vertical, up", 20, 100, 32, 0, 25, VTRect(3, 4 + 75, 20, 25)},
        {"vertical, up, pointer style", 20, 100, 32, 1, 25, VTRect(3, 4 + 75, 10, 25)},
        {"vertical, down", 20, 100, 0, 0, 25, VTRect(3, 4, 20, 25)},
        {"horizontal, right", 100, 20, 48, 0, 40, VTRect(3, 4, 40, 20)},
        {"horizontal, left", 100, 20, 16, 0, 40, VTRect(3 + 60, 4, 40, 20)},
        {"horizontal, left, pointer style", 100, 20, 16, 1, 40, VTRect(3 + 60, 4, 40, 10)},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTLinearBarGraph* graph = LoadGraph<VTLinearBarGraph>(
            own, pw::LinearBarGraph(kGraph).Size(c.width, c.height).Colours(12, 9).Options(c.options).Value(c.value));
        ASSERT_NE(graph, nullptr) << c.name;
        // The style is not a field of the record, so it is set by attribute 210 after loading.
        if (c.pointer != 0) {
            EXPECT_EQ(SendBothStages(own, ChangeAttribute(kGraph, 210, 1)).second, 0u);
        }
        // Room for 100 pixels plus the offset. The graph is drawn at (3, 4) and not at the corner,
        // so that a drawing which ignores its position fails.
        VTGALWin32 screen = vtgaltest::Surface(120, 120);
        graph->Draw(screen, 3, 4);
        EXPECT_EQ(vtgaltest::Extent(screen, 12), c.bar) << c.name;
        // The extent alone would also fit a hollow or broken bar. An equal pixel count shows that
        // the rectangle is filled.
        EXPECT_EQ(vtgaltest::Count(screen, 12), c.bar.GetWidth() * c.bar.GetHeight()) << c.name;
    }
}

TEST_F(OutputGraphicsTest, LinearBarTicksTargetAndEmptyRange)
{
    // Five ticks on a height of 100, a quarter of the width long.
    VTLinearBarGraph* graph = LoadGraph<VTLinearBarGraph>(
        pool, pw::LinearBarGraph(kGraph).Size(20, 100).Colours(12, 9).Options(4).Ticks(5).Value(0));
    ASSERT_NE(graph, nullptr);
    VTGALWin32 screen = vtgaltest::Surface(40, 120);
    graph->Draw(screen, 3, 4);
    std::vector<int> ticks;
    // Column 4 lies inside the five-pixel ticks, and the check at column 6 lies just beyond them.
    // Taking 4 off the row removes the drawing offset.
    for (int y = 0; y < 120; ++y)
        if (screen.GetPixel(3 + 4, y) == 12)
            ticks.push_back(y - 4);
    // Five ticks leave four gaps of 25. The last would fall on row 100, one past the graph, and is
    // expected on row 99.
    EXPECT_EQ(ticks, (std::vector<int>{0, 25, 50, 75, 99}));
    EXPECT_EQ(screen.GetPixel(3 + 6, 4 + 25), 0); // g = 20 / 4 long

    // An empty range draws the zero edge only, never a target.
    VTObjectPool own(kBusPool);
    VTLinearBarGraph* empty = LoadGraph<VTLinearBarGraph>(
        own, pw::LinearBarGraph(kGraph).Size(20, 100).Colours(12, 9).Options(2 | 32).Range(5, 5).Target(5));
    ASSERT_NE(empty, nullptr);
    VTGALWin32 edge = vtgaltest::Surface(40, 120);
    empty->Draw(edge, 3, 4);
    // The bar grows up, so its zero edge is the bottom row, 99, across the full width of 20.
    EXPECT_EQ(vtgaltest::Extent(edge, 12), VTRect(3, 4 + 99, 20, 1));
    // Option 2 asks for the target and its value of 5 lies in the range 5 to 5, yet none of colour
    // 9 may appear.
    EXPECT_EQ(vtgaltest::Count(edge, 9), 0);

    // The target: a line across the bar, or a triangle with the pointer style.
    VTObjectPool targets(kBusPool);
    VTLinearBarGraph* target = LoadGraph<VTLinearBarGraph>(
        targets, pw::LinearBarGraph(kGraph).Size(16, 100).Colours(12, 9).Options(2 | 32).Target(30));
    ASSERT_NE(target, nullptr);
    // Counted from the top: with a bar that grows up, 30 of 100 lies at 100 - 30 = 70.
    EXPECT_EQ(target->GetTargetPosition(), 70);
    VTGALWin32 line = vtgaltest::Surface(40, 120);
    target->Draw(line, 3, 4);
    const VTRect across = vtgaltest::Extent(line, 9);
    EXPECT_EQ(across.GetX(), 3);
    EXPECT_EQ(across.GetY(), 4 + 70);
    EXPECT_EQ(across.GetHeight(), 1);
    // Only a lower bound: the line has to cross the bar and may run past it on the right.
    EXPECT_GE(across.GetWidth(), 16);
    // The same graph is switched to the pointer style and drawn on a fresh surface, so pixels of
    // the line cannot pass for the triangle.
    SendBothStages(targets, ChangeAttribute(kGraph, 210, 1));
    VTGALWin32 triangle = vtgaltest::Surface(40, 120);
    target->Draw(triangle, 3, 4);
    // k = (16 + 7) / 8 = 2: apex at the left edge, base on the right edge.
    const VTRect drawn = vtgaltest::Extent(triangle, 9);
    EXPECT_EQ(drawn.GetX(), 3);
    EXPECT_EQ(triangle.GetPixel(3, 4 + 70), 9);
    EXPECT_GE(drawn.GetY(), 4 + 70 - 2);
    EXPECT_LE(drawn.GetBottom(), 4 + 70 + 2 + 1);
    EXPECT_LE(drawn.GetRight(), 3 + 16);
}

// 65535 * 65535 is 4294836225, which fits 32 bits unsigned but is about twice the largest signed
// value. Position arithmetic done in a signed 32-bit integer would fail here.
TEST_F(OutputGraphicsTest, BarPositionsOfFullSixteenBitSpansDoNotOverflow)
{
    VTLinearBarGraph* graph = LoadGraph<VTLinearBarGraph>(
        pool, pw::LinearBarGraph(kGraph).Size(65535, 10).Options(48).Range(0, 65535).Value(65535).Target(65535));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetBarPosition(), 65535);
    // The bar position is a length and may equal the width. The target is a pixel, so it stops at
    // the last one, 65535 - 1.
    EXPECT_EQ(graph->GetTargetPosition(), 65534);
    SendBothStages(pool, ChangeAttribute(kGraph, 11, 32768)); // target value
    EXPECT_EQ(graph->GetTargetPosition(), 32768);
}

// A band wider than half the graph would reach past the centre, so a bar width of 50 on a width of
// 60 reads as 30. The angle bytes 90 and 0 are 180 and 0 degrees, which leaves a sweep of 180.
TEST_F(OutputGraphicsTest, ArchedBandIsAtMostHalfTheWidth)
{
    VTArchedBarGraph* graph = LoadGraph<VTArchedBarGraph>(
        pool, pw::ArchedBarGraph(kGraph).Size(60, 60).BarWidth(50).Angles(90, 0).Options(16));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetBandWidth(), 30);
    EXPECT_EQ(graph->GetStartAngle(), 180);
    EXPECT_EQ(graph->GetEndAngle(), 0);
    EXPECT_EQ(graph->GetSweep(), 180u);
    // Attribute 8 is the bar width. 12 is below the limit of 30 and is used unchanged.
    SendBothStages(pool, ChangeAttribute(kGraph, 8, 12));
    EXPECT_EQ(graph->GetBandWidth(), 12);
}

// The graph keeps a value of its own beside the variable's. While it is bound it shows the
// variable, and the own value comes back once the binding is removed.
TEST_F(OutputGraphicsTest, AGraphBoundToAVariableShowsTheVariable)
{
    std::vector<std::uint8_t> events;
    // Set up before the graph is loaded, so that macro 216, which the record binds to event 16, is
    // already in the pool.
    EventLog log(pool, events);
    VTLinearBarGraph* graph = LoadGraph<VTLinearBarGraph>(
        pool, pw::LinearBarGraph(kGraph).Size(10, 100).Variable(kVariable).Value(5).Macros({{16, 216}}));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetValue(), 70);
    // The value is the 16 bits after the 0xFF, low byte first: 33, 0. The last two bytes are
    // filled with 0xAA and 0xBB to show that they do not get into it.
    const std::vector<std::uint8_t> change = {0xA8, kGraph, 0, 0xFF, 33, 0, 0xAA, 0xBB};
    const Stages answer = SendBothStages(pool, change);
    EXPECT_EQ(answer.first, VT_RESULT_SECOND_STAGE);
    EXPECT_EQ(answer.second, 0u);
    EXPECT_EQ(graph->GetOwnValue(), 33);
    EXPECT_EQ(graph->GetValue(), 70);
    // The event is raised once even though the shown value stays at 70, because the own value did
    // change.
    EXPECT_EQ(events, std::vector<std::uint8_t>{16});

    // Written through, the variable changes; without a variable, the own value.
    graph->SetValue(44, true);
    EXPECT_EQ(dynamic_cast<VTNumberVariable*>(pool.FindObject(kVariable))->GetValue(), 44u);
    EXPECT_EQ(graph->GetOwnValue(), 33);
    // 0xFFFF as the reference removes the variable. The graph then shows 33, the value the command
    // stored while the variable still covered it.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kGraph, 9, 0xFFFF)).second, 0u);
    EXPECT_EQ(graph->GetValue(), 33);
    graph->SetValue(45, true);
    EXPECT_EQ(graph->GetValue(), 45);
    EXPECT_TRUE(graph->UsesObject(kGraph) == false);
    // Attribute 10 binds the target in the same way: the target value now reads 40 from the
    // variable, and the graph reports that it uses that object.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kGraph, 10, kTargetVariable)).second, 0u);
    EXPECT_TRUE(graph->UsesObject(kTargetVariable));
    EXPECT_EQ(graph->GetTargetValue(), 40);
    // The object exists but is not a number variable, so the first stage refuses the reference.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kGraph, 9, kNotVariable)).first, VT_RESULT_INVALID_VALUE);
}

// Sends one attribute to a fresh graph and then reads the byte in the graph's written record. That
// checks the attribute's number, its limits and its place in the record together.
TEST_F(OutputGraphicsTest, AttributesOfEachGraph)
{
    struct Case {
        const char* name;
        pw::Bytes record;
        std::uint8_t attribute;
        std::uint16_t value;
        std::uint32_t first;
        std::size_t offset; // in the record body
        // One byte is enough, as the values sent are below 256 and 16-bit fields are stored low
        // byte first.
        std::uint8_t stored;
    };
    const pw::Bytes meter = pw::Meter(kGraph).Width(40);
    const pw::Bytes linear = pw::LinearBarGraph(kGraph).Size(40, 30);
    const pw::Bytes arched = pw::ArchedBarGraph(kGraph).Size(40, 30);
    // A refused case expects the byte as it was before: 0 for options and angle, 0xFF for a
    // reference that is not set. The same number can mean different fields: attribute 8 is the end
    // angle of a meter, the maximum of a linear graph and the bar width of an arched one.
    const Case cases[] = {
        {"meter width sets the height", meter, 1, 60, VT_RESULT_SECOND_STAGE, 0, 60},
        {"meter needle colour", meter, 2, 7, VT_RESULT_SECOND_STAGE, 2, 7},
        {"meter border colour", meter, 3, 8, VT_RESULT_SECOND_STAGE, 3, 8},
        {"meter arc colour", meter, 4, 9, VT_RESULT_SECOND_STAGE, 4, 9},
        {"meter options 15", meter, 5, 15, VT_RESULT_SECOND_STAGE, 5, 15},
        {"meter options 16", meter, 5, 16, VT_RESULT_INVALID_VALUE, 5, 0},
        {"meter ticks", meter, 6, 200, VT_RESULT_SECOND_STAGE, 6, 200},
        {"meter end angle", meter, 8, 90, VT_RESULT_SECOND_STAGE, 8, 90},
        {"meter minimum", meter, 9, 3, VT_RESULT_SECOND_STAGE, 9, 3},
        {"meter maximum", meter, 10, 4, VT_RESULT_SECOND_STAGE, 11, 4},
        {"meter variable", meter, 11, kVariable, VT_RESULT_SECOND_STAGE, 13, kVariable},
        {"meter has no pointer style", meter, 210, 1, VT_RESULT_INVALID_ATTRIBUTE, 5, 0},
        {"linear width", linear, 1, 41, VT_RESULT_SECOND_STAGE, 0, 41},
        {"linear height", linear, 2, 31, VT_RESULT_SECOND_STAGE, 2, 31},
        {"linear colour", linear, 3, 5, VT_RESULT_SECOND_STAGE, 4, 5},
        {"linear target colour", linear, 4, 6, VT_RESULT_SECOND_STAGE, 5, 6},
        {"linear options 63", linear, 5, 63, VT_RESULT_SECOND_STAGE, 6, 63},
        {"linear options 64", linear, 5, 64, VT_RESULT_INVALID_VALUE, 6, 0},
        {"linear ticks", linear, 6, 9, VT_RESULT_SECOND_STAGE, 7, 9},
        {"linear minimum", linear, 7, 2, VT_RESULT_SECOND_STAGE, 8, 2},
        {"linear maximum", linear, 8, 3, VT_RESULT_SECOND_STAGE, 10, 3},
        {"linear variable", linear, 9, kVariable, VT_RESULT_SECOND_STAGE, 12, kVariable},
        {"linear target variable", linear, 10, kTargetVariable, VT_RESULT_SECOND_STAGE, 16, kTargetVariable},
        {"linear target value", linear, 11, 77, VT_RESULT_SECOND_STAGE, 18, 77},
        {"linear pointer style 2", linear, 210, 2, VT_RESULT_INVALID_VALUE, 6, 0},
        {"arched options 31", arched, 5, 31, VT_RESULT_SECOND_STAGE, 6, 31},
        {"arched options 32", arched, 5, 32, VT_RESULT_INVALID_VALUE, 6, 0},
        {"arched start angle", arched, 6, 180, VT_RESULT_SECOND_STAGE, 7, 180},
        {"arched start angle 181", arched, 6, 181, VT_RESULT_INVALID_VALUE, 7, 0},
        {"arched end angle", arched, 7, 45, VT_RESULT_SECOND_STAGE, 8, 45},
        {"arched bar width", arched, 8, 12, VT_RESULT_SECOND_STAGE, 9, 12},
        {"arched minimum", arched, 9, 2, VT_RESULT_SECOND_STAGE, 11, 2},
        {"arched maximum", arched, 10, 3, VT_RESULT_SECOND_STAGE, 13, 3},
        {"arched variable", arched, 11, kVariable, VT_RESULT_SECOND_STAGE, 15, kVariable},
        {"arched target variable", arched, 12, kTargetVariable, VT_RESULT_SECOND_STAGE, 19, kTargetVariable},
        {"arched target value", arched, 13, 99, VT_RESULT_SECOND_STAGE, 21, 99},
        {"arched variable of another type", arched, 11, kNotVariable, VT_RESULT_INVALID_VALUE, 15, 0xFF},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        // Loaded as the common base class, so one loop serves all three kinds of graph.
        VTOutputGraphic* graph = LoadGraph<VTOutputGraphic>(own, c.record);
        ASSERT_NE(graph, nullptr) << c.name;
        const Stages answer = SendBothStages(own, ChangeAttribute(kGraph, c.attribute, c.value));
        EXPECT_EQ(answer.first, c.first) << c.name;
        // After a refusal the second result is 0 merely because that stage did not run, so it is
        // not worth checking.
        if (answer.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(answer.second, 0u) << c.name;
        }
        // Three bytes come before the body: the two of the id and the type. The target variable of
        // a linear graph at offset 16 is therefore byte 19.
        EXPECT_EQ(Record(*graph)[3 + c.offset], c.stored) << c.name;
    }
}

// In a bus pool a meter stays square: a size of 50 by 30 gives a height of 50. In a proprietary
// pool the height is kept, so the same command gives an oval.
TEST_F(OutputGraphicsTest, MeterSizeAndBackground)
{
    VTMeter* bus = LoadGraph<VTMeter>(pool, pw::Meter(kGraph).Width(40));
    ASSERT_NE(bus, nullptr);
    EXPECT_EQ(SendBothStages(pool, ChangeSize(kGraph, 50, 30)).second, 0u);
    EXPECT_EQ(bus->GetHeight(), 50);
    VTObjectPool own(kProprietaryPool);
    VTMeter* oval = LoadGraph<VTMeter>(own, pw::Meter(kGraph).Width(40));
    ASSERT_NE(oval, nullptr);
    EXPECT_EQ(SendBothStages(own, ChangeSize(kGraph, 50, 30)).second, 0u);
    EXPECT_EQ(oval->GetWidth(), 50);
    EXPECT_EQ(oval->GetHeight(), 30);
    // A meter takes no background colour, neither by command nor by a direct call.
    EXPECT_EQ(SendBothStages(own, {0xA7, kGraph, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
    EXPECT_EQ(oval->SetBackgroundColour(1), VT_RESULT_OTHER_ERROR);
}

// The record has no field for the pointer style, so a graph that uses it writes a command to be
// kept beside the pool. With the default style there is nothing to write.
TEST_F(OutputGraphicsTest, PointerStyleGoesIntoTheExtensionFile)
{
    VTLinearBarGraph* graph = LoadGraph<VTLinearBarGraph>(pool, pw::LinearBarGraph(kGraph).Size(4, 4));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->GetVTPCommandsSize(), 0u);
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kGraph, 210, 1)).second, 0u);
    ASSERT_EQ(graph->GetVTPCommandsSize(), 12u);
    std::vector<std::uint8_t> bytes(12);
    EXPECT_EQ(graph->WriteVTPCommands(bytes.data()), 12u);
    // A four-byte length of 8, low byte first, and then the eight bytes of the command. The value
    // 1 is one byte here and the rest is filled with 0xFF, although the command that set it was
    // sent with zeros there.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{8, 0, 0, 0, 0xAF, kGraph, 0, 210, 1, 0xFF, 0xFF, 0xFF}));
}

// Bad references and ranges do not stop a record from loading, as LoadGraph expects 0 for these
// too. They are found when CheckReferences runs, which adds its findings to the pool's error list.
TEST_F(OutputGraphicsTest, EndOfPoolChecks)
{
    struct Case {
        const char* name;
        pw::Bytes record;
        std::uint32_t result;
        std::vector<std::uint8_t> codes;
    };
    // A missing object and one of the wrong type are reported alike: 5 for the variable, 12 for
    // the target variable. The check goes on after the first finding, so both codes are listed.
    // The meter passes with the same kinds of mistake.
    const Case cases[] = {
        {"meter with anything", pw::Meter(kGraph).Options(255).Variable(999).Angles(255, 255), 0, {}},
        {"linear, fine", pw::LinearBarGraph(kGraph).Variable(kVariable).Target(0, kTargetVariable).Options(63), 0, {}},
        {"linear variables", pw::LinearBarGraph(kGraph).Variable(kNotVariable).Target(0, 999),
         VT_RESULT_BAD_REFERENCE, {5, 12}},
        // Options out of range count as a missing reference.
        {"linear options 64", pw::LinearBarGraph(kGraph).Options(64), VT_RESULT_BAD_REFERENCE, {6}},
        {"arched options 32", pw::ArchedBarGraph(kGraph).Options(32), VT_RESULT_BAD_REFERENCE, {6}},
        {"arched angles", pw::ArchedBarGraph(kGraph).Angles(181, 255), VT_RESULT_INVALID_VALUE, {7, 8}},
        {"arched variables", pw::ArchedBarGraph(kGraph).Variable(998).Target(0, 997), VT_RESULT_BAD_REFERENCE,
         {5, 12}},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTObject* graph = LoadGraph<VTObject>(own, c.record);
        ASSERT_NE(graph, nullptr) << c.name;
        // Has to run before the list is read, since the codes expected below come from this call.
        EXPECT_EQ(graph->CheckReferences(), c.result) << c.name;
        std::vector<std::uint8_t> codes;
        // Narrowing an entry to a byte leaves its code, the lowest of the packed fields.
        for (std::uint32_t i = 0; i < own.GetErrorCount(); ++i)
            codes.push_back(static_cast<std::uint8_t>(own.GetError(i)));
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

// What a graph writes has to equal the bytes it was loaded from. The fields mostly differ from one
// another, so that two swapped ones would show, and a maximum of 65535 uses both of its bytes.
TEST_F(OutputGraphicsTest, RecordsComeBack)
{
    // No macro 230 is in these pools. The reference has to survive loading and writing all the
    // same.
    const std::vector<pw::MacroRef> macros = {{16, 230}};
    const pw::Bytes records[] = {
        pw::Meter(kGraph).Width(64).Colours(1, 2, 3).Options(15).Ticks(7).Angles(179, 3).Range(10, 300).Variable(
            kVariable).Value(150).Macros(macros),
        pw::LinearBarGraph(kGraph).Size(30, 200).Colours(4, 5).Options(63).Ticks(11).Range(1, 65535).Variable(
            kVariable).Value(9).Target(12, kTargetVariable),
        pw::ArchedBarGraph(kGraph).Size(30, 200).Colours(4, 5).Options(31).Angles(0, 180).BarWidth(9).Range(
            3, 4).Value(4).Target(5).Macros(macros),
    };
    for (const pw::Bytes& record : records) {
        VTObjectPool own(kBusPool);
        VTObject* graph = LoadGraph<VTObject>(own, record);
        ASSERT_NE(graph, nullptr);
        // The third byte is the object type, which tells the three records apart when one fails.
        EXPECT_EQ(Record(*graph), record) << int(record[2]);
    }
}

// Covers what single pixels describe badly: arcs, needle, ticks, borders and targets together. A
// deliberate change to the drawing of any of the five graphs needs a new picture.
TEST_F(OutputGraphicsTest, GoldenMeterAndBarGraphs)
{
    VTObjectPool own(kBusPool);
    // An ASSERT, because the draws below use the objects without checking for null. The angle
    // bytes 112 and 68 are 224 and 136 degrees; for the meter, going anticlockwise, that is a
    // sweep of 272 degrees with the gap on the left.
    ASSERT_EQ(Load(own, {pw::NumberVariable(kVariable, 70),
                         pw::Meter(1).Width(70).Colours(12, 0, 9).Options(1 | 2 | 4).Ticks(7).Angles(112, 68).Value(
                             35),
                         pw::LinearBarGraph(2).Size(24, 80).Colours(10, 12).Options(1 | 2 | 4 | 32).Ticks(5).Variable(
                             kVariable).Target(85),
                         pw::LinearBarGraph(3).Size(80, 24).Colours(9, 12).Options(1 | 2 | 8 | 16 | 32).Value(60).Target(
                             30),
                         pw::ArchedBarGraph(4).Size(70, 70).Colours(10, 12).Options(1 | 2).Angles(112, 68).BarWidth(12).Value(
                             60).Target(80),
                         pw::ArchedBarGraph(5).Size(70, 50).Colours(9, 12).Options(1 | 2 | 16).Angles(90, 0).BarWidth(
                             10).Value(40).Target(20)}),
              0u);
    // Gives graph 2 the pointer style before anything is drawn, so the picture holds both styles
    // of linear bar.
    SendBothStages(own, ChangeAttribute(2, 210, 1));
    VTGALWin32 screen = vtgaltest::Surface(350, 90, 1);
    // The x positions leave a few columns between neighbours: the first graph ends at 2 + 70 = 72
    // and the next starts at 80. The last ends at 340, inside the width of 350.
    own.GetDisplayableObject(1)->Draw(screen, 2, 2);
    own.GetDisplayableObject(2)->Draw(screen, 80, 2);
    own.GetDisplayableObject(3)->Draw(screen, 110, 2);
    own.GetDisplayableObject(4)->Draw(screen, 195, 2);
    own.GetDisplayableObject(5)->Draw(screen, 270, 2);
    vtgaltest::ExpectMatchesGolden(screen, "meter_and_bar_graphs.png");
}

} // namespace
