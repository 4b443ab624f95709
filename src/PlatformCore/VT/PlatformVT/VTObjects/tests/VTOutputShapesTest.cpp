/*
 * Checks lines, rectangles, ellipses and polygons on the pixels they draw, the errors they report
 * at the end of a pool, the commands that change them and the bytes they write back. The fixture
 * loads a shape under the id kShape together with a common set of line, fill and pattern objects,
 * so a test picks an outline or a fill by naming its id. Drawing tests count pixels by colour,
 * which works because outline, fill and pattern use different colours. Loops that load several
 * shapes under that one id open a new pool for each.
 */
#include <gtest/gtest.h>

#include "VTGraphicsTestSupport.hpp"
#include "VTObjects/VTOutputShapes.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

// Keep these ids below 256. The commands built by hand send kShape with a high byte of 0, and the
// attribute table compares one stored byte, which is the low byte of an id.
enum : std::uint16_t {
    kShape = 10,
    kLine3 = 100,   // colour 12, width 3
    kLine1 = 101,   // colour 9, width 1
    kLineNone = 102, // width 0
    kFillLine = 110,
    kFillColour = 111,
    kFillPattern = 112,
    // Asks for a pattern fill but names no pattern, so a shape using it must leave its inside
    // unpainted.
    kFillMissingPattern = 113,
    kPattern = 120,
    // An object that exists but is a number variable, so a reference to it fails on its type and
    // not because the id is unknown.
    kNotAttributes = 130,
};

class OutputShapesTest : public ObjectsTest {
protected:
    // Attributes every test can name.
    std::vector<pw::Bytes> Attributes() const
    {
        // A 4 x 4 checker of 5 and 6, 2-pixel squares.
        pw::Bytes checker;
        // The rows read 5 5 6 6 twice and then 6 6 5 5 twice.
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                checker.push_back(((x / 2) + (y / 2)) % 2 == 0 ? 5 : 6);
        // Fill type 1 takes the colour of the line, type 2 the colour of the fill attributes and
        // type 3 the pattern object.
        return {pw::LineAttributes(kLine3).Colour(12).Width(3),
                pw::LineAttributes(kLine1).Colour(9).Width(1),
                pw::LineAttributes(kLineNone).Colour(9).Width(0),
                pw::FillAttributes(kFillLine).Type(1).Colour(3),
                pw::FillAttributes(kFillColour).Type(2).Colour(3),
                pw::FillAttributes(kFillPattern).Type(3).Pattern(kPattern),
                pw::FillAttributes(kFillMissingPattern).Type(3).Colour(3),
                pw::PictureGraphic(kPattern).Pixels(4, 4, checker),
                pw::NumberVariable(kNotAttributes, 0)};
    }
    // Loads the common attributes with the given record behind them. The record must carry the id
    // kShape, since that is what is looked up. The cast gives null when the object is of another
    // class as well as when it is not found, so callers check the pointer before they use it.
    template <typename T> T* LoadShape(VTObjectPool& pool, const pw::Bytes& record)
    {
        std::vector<pw::Bytes> records = Attributes();
        records.push_back(record);
        EXPECT_EQ(Load(pool, records), 0u);
        return dynamic_cast<T*>(pool.FindObject(kShape));
    }

    // Serves the tests that need one shape for their whole run.
    VTObjectPool pool{kBusPool};
};

TEST_F(OutputShapesTest, ALineRunsCornerToCornerInsideItsBoxWhateverItsWidth)
{
    struct Case {
        std::uint16_t width, height;
        std::uint8_t direction;
        std::int32_t lineWidth;
        VTPoint from, to;
    };
    // An end point is pulled in by the line width so that the pen still fits: 10 + 100 - 3 = 107
    // and 20 + 50 - 3 = 67, while a width of 1 reaches 109 and 69. Direction 0 falls from the
    // upper left to the lower right; direction 1 starts at the lower left and rises. When the box
    // is smaller than the pen, 2 - 3 would be negative, so the distance is held at 0 and both ends
    // share that coordinate.
    const Case cases[] = {
        {100, 50, 1, 3, {10, 67}, {107, 20}},
        {100, 50, 0, 3, {10, 20}, {107, 67}},
        {100, 50, 0, 1, {10, 20}, {109, 69}},
        // Thicker than the line is tall: both ends keep the same y.
        {100, 2, 0, 3, {10, 20}, {107, 20}},
        {100, 2, 1, 3, {10, 20}, {107, 20}},
        {2, 50, 1, 3, {10, 67}, {10, 20}},
    };
    for (const Case& c : cases) {
        VTLine line;
        const pw::Bytes record = pw::OutputLine(kShape).Size(c.width, c.height).Direction(c.direction);
        // Parse starts behind the two byte id and the type byte, so pointer and length both skip
        // 3. The line is parsed on its own here, without a pool, because GetEndPoints is given the
        // line width directly.
        const std::uint8_t* cursor = record.data() + 3;
        std::uint32_t remaining = static_cast<std::uint32_t>(record.size() - 3);
        ASSERT_EQ(line.Parse(cursor, remaining), 0u);
        VTPoint from{};
        VTPoint to{};
        line.GetEndPoints(10, 20, c.lineWidth, from, to);
        EXPECT_EQ(from.x, c.from.x);
        EXPECT_EQ(from.y, c.from.y);
        EXPECT_EQ(to.x, c.to.x) << c.width << "x" << c.height << " direction " << int(c.direction);
        EXPECT_EQ(to.y, c.to.y) << c.width << "x" << c.height << " direction " << int(c.direction);
    }

    // Drawn in its line attributes, a thick line stays inside the object.
    VTLine* line = LoadShape<VTLine>(pool, pw::OutputLine(kShape).LineAttributes(kLine3).Size(40, 20).Direction(1));
    ASSERT_NE(line, nullptr);
    VTGALWin32 screen = vtgaltest::Surface(60, 40);
    line->Draw(screen, 5, 5);
    const VTRect drawn = vtgaltest::Extent(screen, 12);
    // Without this check a line that painted nothing would pass the comparison below.
    EXPECT_FALSE(drawn.IsEmpty());
    VTRect box(5, 5, 40, 20);
    // Intersect changes the rectangle it is called on, so it works on a copy. If clipping to the
    // box changes nothing, no painted pixel lay outside it.
    VTRect inside = drawn;
    inside.Intersect(box);
    EXPECT_EQ(inside, drawn);
}

TEST_F(OutputShapesTest, RectanglesFillInsideTheirLineAndLeaveOutSuppressedSides)
{
    struct Case {
        const char* name;
        std::uint16_t line, fill;
        std::uint8_t suppression;
        // Pixels expected in colour 12, in colour 3, and in colours 5 and 6 together. A 3 pixel
        // line leaves 20 - 6 by 10 - 6 inside, which is 14 * 4 = 56 pixels, and 200 - 56 = 144 for
        // the outline. With all sides suppressed the fill still keeps to those 56 pixels; with a
        // line of width 0 it takes the full 200.
        int outline, fill3, pattern;
    };
    // 20 x 10 at (2, 2); outline width 3 in colour 12, fills of colour 3 or
    // the 5/6 checker.
    const Case cases[] = {
        {"outline and colour fill", kLine3, kFillColour, 0, 20 * 10 - 14 * 4, 14 * 4, 0},
        {"fill in the line colour", kLine1, kFillLine, 0, 0, 0, 0},
        {"a missing pattern fills nothing", kLine3, kFillMissingPattern, 0, 20 * 10 - 14 * 4, 0, 0},
        {"every side suppressed still fills", kLine3, kFillColour, 15, 0, 14 * 4, 0},
        {"no line fills the whole rectangle", kLineNone, kFillColour, 0, 0, 20 * 10, 0},
        {"pattern fill", kLine3, kFillPattern, 0, 20 * 10 - 14 * 4, 0, 14 * 4},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        VTRectangle* rectangle = LoadShape<VTRectangle>(
            own, pw::OutputRectangle(kShape).LineAttributes(c.line).FillAttributes(c.fill).Size(20, 10).Suppression(
                     c.suppression));
        ASSERT_NE(rectangle, nullptr) << c.name;
        VTGALWin32 screen = vtgaltest::Surface(24, 14);
        rectangle->Draw(screen, 2, 2);
        // The three counts in this row are not read. Fill type 1 paints in the line's colour 9, so
        // outline and inside add up to 20 * 10 = 200.
        if (c.line == kLine1) {
            // Line colour 9 everywhere: the outline and the fill are one.
            EXPECT_EQ(vtgaltest::Count(screen, 9), 200) << c.name;
            continue;
        }
        EXPECT_EQ(vtgaltest::Count(screen, 12), c.outline) << c.name;
        EXPECT_EQ(vtgaltest::Count(screen, 3), c.fill3) << c.name;
        EXPECT_EQ(vtgaltest::Count(screen, 5) + vtgaltest::Count(screen, 6), c.pattern) << c.name;
    }
}

TEST_F(OutputShapesTest, EllipseAnglesTravelInTwoDegreeUnits)
{
    VTEllipse* ellipse = LoadShape<VTEllipse>(
        pool, pw::OutputEllipse(kShape).LineAttributes(kLine1).FillAttributes(kFillColour).Size(40, 30).Type(2).Angles(
                  45, 135));
    ASSERT_NE(ellipse, nullptr);
    // The record holds half the angle, so 45 and 135 become 90 and 270 degrees. This lets a full
    // turn fit in one byte as 180.
    EXPECT_EQ(ellipse->GetStartAngle(), 90);
    EXPECT_EQ(ellipse->GetEndAngle(), 270);
    // 181 would be 362 degrees. It is refused in the first stage and the old start angle stays,
    // while 180, which is 360 degrees, is still accepted for the end.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kShape, 5, 181)).first, VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(ellipse->GetStartAngle(), 90);
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kShape, 6, 180)).second, 0u);
    EXPECT_EQ(ellipse->GetEndAngle(), 360);
    // The left half (90 to 270 degrees) is filled, the right is not.
    SendBothStages(pool, ChangeAttribute(kShape, 6, 135));
    VTGALWin32 screen = vtgaltest::Surface(50, 40);
    ellipse->Draw(screen, 0, 0);
    EXPECT_GT(vtgaltest::Count(screen, 3), 0);
    // The ellipse is 40 wide and drawn at x 0, so its centre lies near column 20. A fill that
    // reached past 21 would have entered the right half.
    EXPECT_LE(vtgaltest::Extent(screen, 3).GetRight(), 21);

    // An open arc fills nothing, whatever its fill attributes.
    EXPECT_EQ(SendBothStages(pool, ChangeAttribute(kShape, 4, 1)).second, 0u);
    // A new surface is needed, because the first still holds the pixels of the filled shape.
    VTGALWin32 open = vtgaltest::Surface(50, 40);
    ellipse->Draw(open, 0, 0);
    EXPECT_EQ(vtgaltest::Count(open, 3), 0);
    EXPECT_GT(vtgaltest::Count(open, 9), 0);
}

TEST_F(OutputShapesTest, PolygonsFillUnlessOpen)
{
    const std::vector<pw::Point> triangle = {{0, 0}, {20, 0}, {0, 20}};
    // Types 0 to 2 are closed and filled, and 3 is the open one. The numbering differs from the
    // ellipse, where 1 is the open type.
    for (std::uint8_t type : {0, 1, 2, 3}) {
        VTObjectPool own(kBusPool);
        VTPolygon* polygon = LoadShape<VTPolygon>(
            own, pw::OutputPolygon(kShape).LineAttributes(kLine1).FillAttributes(kFillColour).Size(21, 21).Type(type).Points(
                     triangle));
        ASSERT_NE(polygon, nullptr);
        VTGALWin32 screen = vtgaltest::Surface(30, 30);
        polygon->Draw(screen, 3, 4);
        EXPECT_EQ(vtgaltest::Count(screen, 3) > 0, type != 3) << "type " << int(type);
        // The points are relative to the drawing position, so the corner (0, 0) lands on (3, 4)
        // for open and closed types alike.
        EXPECT_EQ(vtgaltest::Extent(screen, 9).GetX(), 3);
        EXPECT_EQ(vtgaltest::Extent(screen, 9).GetY(), 4);
        // An open polyline has no closing side from (0, 20) back to (0, 0).
        EXPECT_EQ(screen.GetPixel(3, 14) == 9, type != 3) << "type " << int(type);
    }
}

TEST_F(OutputShapesTest, EndOfPoolChecks)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        pw::Bytes record;
        std::uint32_t result;
        // Error codes in the order the shape reports them. The ellipse with two bad angles expects
        // 7 and then 8, so checking must go on after the first error.
        std::vector<std::uint8_t> codes;
    };
    const std::vector<pw::Point> three = {{0, 0}, {5, 0}, {0, 5}};
    const Case cases[] = {
        {"line without attributes", kBusPool, pw::OutputLine(kShape), VT_RESULT_BAD_REFERENCE, {14}},
        {"line without attributes, own pool", kProprietaryPool, pw::OutputLine(kShape), 0, {}},
        {"line naming another type", kBusPool, pw::OutputLine(kShape).LineAttributes(kNotAttributes),
         VT_RESULT_BAD_REFERENCE, {14}},
        {"line direction 2", kBusPool, pw::OutputLine(kShape).LineAttributes(kLine1).Direction(2),
         VT_RESULT_INVALID_VALUE, {34}},
        {"rectangle without attributes", kBusPool, pw::OutputRectangle(kShape), VT_RESULT_BAD_REFERENCE, {14}},
        {"rectangle naming another type", kBusPool, pw::OutputRectangle(kShape).LineAttributes(kFillColour),
         VT_RESULT_BAD_REFERENCE, {15}},
        {"rectangle with a bad fill", kBusPool,
         pw::OutputRectangle(kShape).LineAttributes(kLine1).FillAttributes(kLine1), VT_RESULT_BAD_REFERENCE, {16}},
        {"rectangle suppression 16", kBusPool, pw::OutputRectangle(kShape).LineAttributes(kLine1).Suppression(16),
         VT_RESULT_INVALID_VALUE, {37}},
        {"ellipse angles", kBusPool, pw::OutputEllipse(kShape).LineAttributes(kLine1).Angles(181, 200),
         VT_RESULT_INVALID_VALUE, {7, 8}},
        {"ellipse type 4", kBusPool, pw::OutputEllipse(kShape).LineAttributes(kLine1).Type(4),
         VT_RESULT_INVALID_VALUE, {17}},
        {"polygon of two points", kBusPool,
         pw::OutputPolygon(kShape).LineAttributes(kLine1).Points({{0, 0}, {5, 5}}), VT_RESULT_INVALID_VALUE, {36}},
        {"polygon type 4", kBusPool, pw::OutputPolygon(kShape).LineAttributes(kLine1).Type(4).Points(three),
         VT_RESULT_INVALID_VALUE, {17}},
        {"polygon, fine", kBusPool,
         pw::OutputPolygon(kShape).LineAttributes(kLine1).FillAttributes(kFillPattern).Points(three), 0, {}},
    };
    for (const Case& c : cases) {
        VTObjectPool own(c.pool);
        std::vector<pw::Bytes> records = Attributes();
        records.push_back(c.record);
        // Loading must succeed even for the faulty records, since the faults are to be found by
        // CheckReferences.
        ASSERT_EQ(Load(own, records), 0u) << c.name;
        EXPECT_EQ(own.FindObject(kShape)->CheckReferences(), c.result) << c.name;
        std::vector<std::uint8_t> codes;
        for (std::uint32_t i = 0; i < own.GetErrorCount(); ++i) {
            // An error entry holds the object id in its upper 16 bits and the code in its low
            // byte, which the cast below keeps.
            EXPECT_EQ(own.GetError(i) >> 16, kShape) << c.name;
            codes.push_back(static_cast<std::uint8_t>(own.GetError(i)));
        }
        EXPECT_EQ(codes, c.codes) << c.name;
    }
}

TEST_F(OutputShapesTest, AttributesTakeTheirOwnIdsPerShape)
{
    struct Case {
        const char* name;
        pw::Bytes record;
        std::uint8_t attribute;
        std::uint32_t value;
        // Answer of the first command stage; VT_RESULT_SECOND_STAGE means that the change was
        // accepted for the second.
        std::uint32_t first;
        // The record byte that changes (after id and type), and to what.
        std::size_t offset;
        std::uint8_t stored;
    };
    const std::vector<pw::Point> three = {{0, 0}, {5, 0}, {0, 5}};
    const pw::Bytes line = pw::OutputLine(kShape).LineAttributes(kLine1).Size(10, 10);
    const pw::Bytes rectangle = pw::OutputRectangle(kShape).LineAttributes(kLine1).Size(10, 10);
    const pw::Bytes ellipse = pw::OutputEllipse(kShape).LineAttributes(kLine1).Size(10, 10);
    const pw::Bytes polygon = pw::OutputPolygon(kShape).LineAttributes(kLine1).Size(10, 10).Points(three);
    // The same attribute id means different things per shape: 1 is the line attributes of a line
    // but the width of a polygon, whose record also begins with its size. A refused change expects
    // the byte the record had before, so the rectangle fill stays at 0xFF, the low byte of the
    // empty reference 0xFFFF.
    const Case cases[] = {
        {"line attributes", line, 1, kLine3, VT_RESULT_SECOND_STAGE, 0, kLine3},
        {"line attributes of another type", line, 1, kFillColour, VT_RESULT_INVALID_VALUE, 0, kLine1},
        {"line attributes none", line, 1, 0xFFFF, VT_RESULT_SECOND_STAGE, 0, 0xFF},
        {"line width", line, 2, 33, VT_RESULT_SECOND_STAGE, 2, 33},
        {"line height", line, 3, 34, VT_RESULT_SECOND_STAGE, 4, 34},
        {"line direction", line, 4, 1, VT_RESULT_SECOND_STAGE, 6, 1},
        {"line direction 2", line, 4, 2, VT_RESULT_INVALID_VALUE, 6, 0},
        {"rectangle suppression", rectangle, 4, 15, VT_RESULT_SECOND_STAGE, 6, 15},
        {"rectangle suppression 16", rectangle, 4, 16, VT_RESULT_INVALID_VALUE, 6, 0},
        {"rectangle fill", rectangle, 5, kFillColour, VT_RESULT_SECOND_STAGE, 7, kFillColour},
        {"rectangle fill of another type", rectangle, 5, kLine3, VT_RESULT_INVALID_VALUE, 7, 0xFF},
        {"ellipse type", ellipse, 4, 3, VT_RESULT_SECOND_STAGE, 6, 3},
        {"ellipse type 4", ellipse, 4, 4, VT_RESULT_INVALID_VALUE, 6, 0},
        {"ellipse start", ellipse, 5, 180, VT_RESULT_SECOND_STAGE, 7, 180},
        {"ellipse end", ellipse, 6, 90, VT_RESULT_SECOND_STAGE, 8, 90},
        {"ellipse fill", ellipse, 7, kFillPattern, VT_RESULT_SECOND_STAGE, 9, kFillPattern},
        {"polygon width", polygon, 1, 44, VT_RESULT_SECOND_STAGE, 0, 44},
        {"polygon height", polygon, 2, 45, VT_RESULT_SECOND_STAGE, 2, 45},
        {"polygon line attributes", polygon, 3, kLine3, VT_RESULT_SECOND_STAGE, 4, kLine3},
        {"polygon fill", polygon, 4, kFillLine, VT_RESULT_SECOND_STAGE, 6, kFillLine},
        {"polygon type", polygon, 5, 3, VT_RESULT_SECOND_STAGE, 8, 3},
        {"polygon type 4", polygon, 5, 4, VT_RESULT_INVALID_VALUE, 8, 0},
        {"no such attribute", polygon, 6, 1, VT_RESULT_INVALID_ATTRIBUTE, 8, 0},
    };
    for (const Case& c : cases) {
        VTObjectPool own(kBusPool);
        std::vector<std::uint8_t> events;
        EventLog log(own, events);
        pw::Bytes record = c.record;
        // Every event of the shape goes to the log.
        VTObject* shape = LoadShape<VTObject>(own, record);
        ASSERT_NE(shape, nullptr) << c.name;
        auto* withMacros = dynamic_cast<VTObjectWithMacros*>(shape);
        for (const auto& macro : EventLog::All())
            withMacros->AddMacro(macro.event, macro.macro);
        const Stages answer = SendBothStages(own, ChangeAttribute(kShape, c.attribute, c.value));
        EXPECT_EQ(answer.first, c.first) << c.name;
        if (answer.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(answer.second, 0u) << c.name;
            // The whole list is compared, so a second event or a different one fails as well.
            EXPECT_EQ(events, std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_ATTRIBUTE}) << c.name;
        }
        // The written record begins with the two byte id and the type, hence the 3. The type of a
        // polygon, at offset 8, is therefore byte 11.
        EXPECT_EQ(Record(*shape)[3 + c.offset], c.stored) << c.name;
    }
}

TEST_F(OutputShapesTest, ChangeEndPointMovesTheLineAndAlwaysRaisesItsEvent)
{
    VTLine* line = LoadShape<VTLine>(pool, pw::OutputLine(kShape).LineAttributes(kLine1).Size(10, 20));
    ASSERT_NE(line, nullptr);
    std::vector<std::uint8_t> events;
    EventLog log(pool, events);
    // Event 18 is tied to the macro that the log reports as 18.
    line->AddMacro(18, EventLog::kFirstMacro + 18);
    // Builds command 0xA9: object id, width and height low byte first, then the direction. The
    // width 300 used below needs its high byte, as it is sent as 0x2C 0x01.
    const auto endPoint = [](std::uint16_t width, std::uint16_t height, std::uint8_t direction) {
        return std::vector<std::uint8_t>{0xA9,
                                         kShape,
                                         0,
                                         static_cast<std::uint8_t>(width),
                                         static_cast<std::uint8_t>(width >> 8),
                                         static_cast<std::uint8_t>(height),
                                         static_cast<std::uint8_t>(height >> 8),
                                         direction};
    };
    EXPECT_EQ(SendBothStages(pool, endPoint(30, 40, 2)).first, VT_RESULT_INVALID_VALUE);
    EXPECT_TRUE(events.empty());
    // The direct call has to refuse a bad direction itself, as it does not pass through the first
    // stage.
    EXPECT_EQ(line->ChangeEndPoint(30, 40, 2), VT_RESULT_INVALID_VALUE);
    // Clears what earlier steps left behind, so that the next check sees the repeated end point
    // alone.
    services.invalidations.clear();
    // These are the values the line already has. Nothing needs redrawing, but the event is still
    // raised.
    EXPECT_EQ(SendBothStages(pool, endPoint(10, 20, 0)).second, 0u);
    EXPECT_TRUE(services.invalidations.empty());
    EXPECT_EQ(SendBothStages(pool, endPoint(300, 40, 1)).second, 0u);
    EXPECT_EQ(line->GetWidth(), 300);
    EXPECT_EQ(line->GetHeight(), 40);
    EXPECT_EQ(line->GetDirection(), 1);
    EXPECT_FALSE(services.invalidations.empty());
    // One event for the unchanged end point and one for the changed one; the two refused changes
    // add none.
    EXPECT_EQ(events, (std::vector<std::uint8_t>{18, 18}));
}

TEST_F(OutputShapesTest, RecordsComeBackAndShapesNameTheirAttributes)
{
    const std::vector<pw::MacroRef> macros = {{9, 200}, {12, 201}};
    // The ellipse has no macros, which covers an empty list, and the polygon has a coordinate of
    // 65535 far outside its size of 70 x 8, which must come back as it was and not be clamped.
    const pw::Bytes records[] = {
        pw::OutputLine(kShape).LineAttributes(kLine3).Size(300, 2).Direction(1).Macros(macros),
        pw::OutputRectangle(kShape).LineAttributes(kLine3).FillAttributes(kFillColour).Size(7, 8).Suppression(5).Macros(
            macros),
        pw::OutputEllipse(kShape).LineAttributes(kLine3).FillAttributes(kFillColour).Size(7, 8).Type(3).Angles(1, 179),
        pw::OutputPolygon(kShape).LineAttributes(kLine3).FillAttributes(kFillColour).Size(70, 8).Type(1).Points(
            {{1, 2}, {65535, 4}, {5, 6}, {7, 8}}).Macros(macros),
    };
    for (const pw::Bytes& record : records) {
        VTObjectPool own(kBusPool);
        VTOutputShape* shape = LoadShape<VTOutputShape>(own, record);
        ASSERT_NE(shape, nullptr) << int(record[2]);
        EXPECT_EQ(Record(*shape), record) << int(record[2]);
        EXPECT_TRUE(shape->UsesObject(kLine3));
        // Byte 2 of a record is the object type. A line has no fill reference, so it is the one
        // shape here that does not use kFillColour.
        EXPECT_EQ(shape->UsesObject(kFillColour), record[2] != VT_TYPE_LINE);
        EXPECT_FALSE(shape->UsesObject(0xFFFF));
        EXPECT_FALSE(shape->UsesObject(kLine1));
        EXPECT_EQ(SendBothStages(own, {0xA7, kShape, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}).first, VT_RESULT_OTHER_ERROR);
    }
}

TEST_F(OutputShapesTest, GoldenEllipseTypesWithAPictureAsPatternAndANonConvexPolygon)
{
    VTObjectPool own(kBusPool);
    std::vector<pw::Bytes> records = Attributes();
    // The four ellipses take the ids 10 to 13, one for each type, so the polygon needs an id
    // beyond them. Angles 15 and 120 stand for 30 and 240 degrees.
    for (std::uint8_t type = 0; type < 4; ++type)
        records.push_back(pw::OutputEllipse(static_cast<std::uint16_t>(kShape + type))
                              .LineAttributes(kLine1)
                              .FillAttributes(kFillPattern)
                              .Size(44, 30)
                              .Type(type)
                              .Angles(15, 120));
    // The point (30, 10) cuts a notch into the lower edge, which the fill has to leave open.
    records.push_back(pw::OutputPolygon(20)
                          .LineAttributes(kLine3)
                          .FillAttributes(kFillColour)
                          .Size(60, 40)
                          .Type(1)
                          .Points({{0, 0}, {59, 0}, {59, 39}, {30, 10}, {0, 39}}));
    ASSERT_EQ(Load(own, records), 0u);
    VTGALWin32 screen = vtgaltest::Surface(200, 90, 1);
    // The ellipses are 44 wide and placed 48 apart, so they start at 2, 50, 98 and 146 with 4
    // pixels between them. They end above row 40, where the polygon begins.
    for (std::uint16_t type = 0; type < 4; ++type)
        own.GetDisplayableObject(static_cast<std::uint16_t>(kShape + type))->Draw(screen, 2 + 48 * type, 2);
    own.GetDisplayableObject(20)->Draw(screen, 2, 40);
    vtgaltest::ExpectMatchesGolden(screen, "ellipse_types_pattern_polygon.png");
}

} // namespace
