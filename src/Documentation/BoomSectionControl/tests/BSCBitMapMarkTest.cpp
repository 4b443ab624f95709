// Marking swept ground and asking for covered cells.
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <functional>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "BscTestSupport.hpp"
#include "OSWrapper/MemoryPartition.hpp"
#include "TestSupport/PartitionBytes.hpp"

namespace {

namespace bg = boost::geometry;
using Point = bg::model::d2::point_xy<double>;
using Polygon = bg::model::polygon<Point>;

using bsctest::Swept;
using bsctest::SweptRectangle;

// The corners are taken around the outline, with the current right end before the current left.
// Taking left before right on both lines would give a crossed shape. The first corner is repeated
// to close the ring, and correct() puts the ring in the direction the library expects.
Polygon PolygonOf(const BscSection& s)
{
    Polygon p;
    for (const BscPoint* c : {&s.previousLeft, &s.previousRight, &s.currentRight, &s.currentLeft})
        bg::append(p.outer(), Point(c->x, c->y));
    bg::append(p.outer(), Point(s.previousLeft.x, s.previousLeft.y));
    bg::correct(p);
    return p;
}

std::string Corners(const BscSection& s)
{
    std::ostringstream out;
    // 17 significant digits are enough to give back the exact double, so a failing quadrilateral
    // can be pasted into a test unchanged.
    out.precision(17);
    for (const BscPoint* c : {&s.previousLeft, &s.previousRight, &s.currentRight, &s.currentLeft})
        out << "(" << c->x << ", " << c->y << ") ";
    return out.str();
}

// Cells are 12 inches square and start at the grid origin: column 1, row 0 is x 12 to 24 and y 0
// to 12.
Polygon CellSquare(std::int64_t column, std::int64_t row)
{
    const double x = double(column) * 12.0;
    const double y = double(row) * 12.0;
    Polygon p;
    bg::append(p.outer(), Point(x, y));
    bg::append(p.outer(), Point(x, y + 12.0));
    bg::append(p.outer(), Point(x + 12.0, y + 12.0));
    bg::append(p.outer(), Point(x + 12.0, y));
    bg::append(p.outer(), Point(x, y));
    bg::correct(p);
    return p;
}

// Two edges cross when the ends of each lie on opposite sides of the other, which makes both
// products negative. For (0,0)-(10,10) and (0,10)-(10,0) each product is 100 * -100. A product of
// 0, a corner on the other edge's line, counts as crossing too. That rejects a few usable shapes,
// which costs only another draw.
bool EdgesCross(const BscPoint& a, const BscPoint& b, const BscPoint& c, const BscPoint& d)
{
    const auto side = [](const BscPoint& p, const BscPoint& q, const BscPoint& r) {
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    return side(a, b, c) * side(a, b, d) <= 0 && side(c, d, a) * side(c, d, b) <= 0;
}

// Random quadrilaterals in a few hundred inches, convex or concave but never
// crossing themselves; some corners sit exactly on scan lines and some edges
// are horizontal, the cases the scan line must not lose a row to.
std::vector<BscSection> RandomQuadrilaterals(std::size_t count)
{
    std::mt19937 random(16301218);
    std::uniform_real_distribution<double> coordinate(0.0, 400.0);
    std::uniform_int_distribution<int> choice(0, 3);
    // 37 inches is not a multiple of 12, so the area the corners are drawn from does not begin on
    // a cell edge.
    const double base = 316416.0 + 37.0;
    // Its top edge lies on a scan line: the guard lifts one top corner and
    // then the other, and the edge between them must not give a crossing
    // far beyond the quadrilateral.
    std::vector<BscSection> out{Swept({316803.64873278641, 316766.43738709896}, {316688.09938607946, 316766.43738709896},
                                      {316589.10680980817, 316806.0}, {316772.14518400392, 316806.0})};
    while (out.size() < count) {
        BscPoint c[4];
        for (BscPoint& p : c) {
            p = BscPoint(base + coordinate(random), base + coordinate(random));
            if (choice(random) == 0)  // on a scan line
                p.y = (std::floor(p.y / 12.0) + 0.5) * 12.0;
        }
        if (choice(random) == 0)  // a horizontal edge
            c[1].y = c[0].y;
        if (choice(random) == 0)
            c[3].y = c[2].y;
        // Only opposite edges are tested, because neighbouring edges share a corner and would
        // always count as crossing. The test comes after the y values were moved, since the moves
        // can make a shape cross itself.
        if (EdgesCross(c[0], c[1], c[2], c[3]) || EdgesCross(c[1], c[2], c[3], c[0]))
            continue;
        out.push_back(Swept(c[0], c[1], c[2], c[3]));
    }
    return out;
}

// Compares the marked cells with an independent geometry library. A cell whose centre is inside
// must be marked, and a marked cell may lie at most half a cell away from the shape.
TEST(CoverageMarking, EveryCellInsideIsMarkedAndNothingFarOutside)
{
    BSCBitMap bitmap;
    int concave = 0;
    for (const BscSection& quad : RandomQuadrilaterals(150)) {
        const Polygon shape = PolygonOf(quad);
        Polygon hull;
        bg::convex_hull(shape, hull);
        // The convex hull is larger than the shape only when the shape has a dent. The tolerance
        // keeps rounding from counting as one.
        if (bg::area(hull) - bg::area(shape) > 1e-6)
            ++concave;
        bitmap.ClearBitMap();
        bitmap.MarkSectionCoverage(quad);
        bg::model::box<Point> box;
        bg::envelope(shape, box);
        // The window reaches two cells past the shape on each side, so that cells marked outside
        // the outline are looked at as well.
        const std::int64_t c0 = std::int64_t(box.min_corner().x() / 12.0) - 2;
        const std::int64_t c1 = std::int64_t(box.max_corner().x() / 12.0) + 2;
        const std::int64_t r0 = std::int64_t(box.min_corner().y() / 12.0) - 2;
        const std::int64_t r1 = std::int64_t(box.max_corner().y() / 12.0) + 2;
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                const Point centre((double(c) + 0.5) * 12.0, (double(r) + 0.5) * 12.0);
                const bool marked = bitmap.IsCellCovered(std::uint32_t(c), std::uint32_t(r));
                // A centre practically on the outline may fall either way through rounding, so it
                // is not required to be marked.
                const bool inside = bg::within(centre, shape) && bg::distance(centre, shape.outer()) > 1e-6;
                if (inside) {
                    ASSERT_TRUE(marked) << "cell " << c << "," << r << " of " << Corners(quad);
                }
                if (marked) {
                    // 6 inches is half a cell, and the small addition is for rounding.
                    ASSERT_LE(bg::distance(CellSquare(c, r), shape), 6.0 + 1e-6)
                        << "cell " << c << "," << r << " of " << Corners(quad);
                }
            }
        }
    }
    EXPECT_GT(concave, 10) << "the sample must hold concave quadrilaterals";
}

TEST(CoverageMarking, AFullBlockBecomesCoveredWithoutCellWords)
{
    BSCBitMap bitmap;
    const std::uint32_t before = testsupport::PartitionFreeBytes(*bitmap.GetPartition());
    // Block (1, 1) of group (0, 0): cells 16 to 31 each way, swept in two
    // halves so that the block is mixed before it is full.
    EXPECT_TRUE(bitmap.MarkSectionCoverage(SweptRectangle(16 * 12.0, 16 * 12.0, 32 * 12.0, 24 * 12.0)));
    // Blocks are stored row by row, 16 to a row, so block (1, 1) is entry 17. The reference is
    // used again after the second sweep, which works because the group stays mixed and keeps its
    // index.
    const BSCBlockIndexEntry& block = bitmap.GetGroupEntry(0, 0)->blockIndexPtr[1 * 16 + 1];
    EXPECT_EQ(block.mode, BSC_MIXED);
    EXPECT_TRUE(bitmap.MarkSectionCoverage(SweptRectangle(16 * 12.0, 24 * 12.0, 32 * 12.0, 32 * 12.0)));
    EXPECT_EQ(block.mode, BSC_COVERED);
    // A block that is covered as a whole gives its cell words back, and its mode alone answers for
    // the 256 cells.
    EXPECT_EQ(block.blockRecordPtr, nullptr);
    for (std::uint32_t y = 16; y < 32; ++y)
        for (std::uint32_t x = 16; x < 32; ++x)
            ASSERT_TRUE(bitmap.IsCellCovered(x, y)) << x << "," << y;
    // Walks the ring of cells just outside the block, corners included, to show that neither sweep
    // spilled over an edge.
    for (std::uint32_t i = 15; i <= 32; ++i) {
        EXPECT_FALSE(bitmap.IsCellCovered(15, i));
        EXPECT_FALSE(bitmap.IsCellCovered(32, i));
        EXPECT_FALSE(bitmap.IsCellCovered(i, 15));
        EXPECT_FALSE(bitmap.IsCellCovered(i, 32));
    }
    // Only the group's block index is left drawn from the partition.
    bitmap.ClearBitMap();
    EXPECT_EQ(testsupport::PartitionFreeBytes(*bitmap.GetPartition()), before);
}

TEST(CoverageMarking, EdgeCases)
{
    // 52735, the last valid column and row.
    const std::uint32_t lastCell = 206 * 256 - 1;
    struct Case {
        const char* name;
        std::function<void(BSCBitMap&)> check;
    } cases[] = {
        {"x or y of 52736 lies outside the grid and counts as covered",
         [&](BSCBitMap& b) {
             EXPECT_TRUE(b.IsCellCovered(lastCell + 1, 0));
             EXPECT_TRUE(b.IsCellCovered(0, lastCell + 1));
             EXPECT_FALSE(b.IsCellCovered(lastCell, lastCell));
             EXPECT_NE(bsctest::History().find("BSCBitMap::IsCellCovered() - Invalid cell lookup!"),
                       std::string::npos);
         }},
        {"a sweep over the grid's edge marks the cells inside only",
         [&](BSCBitMap& b) {
             const double edge = (lastCell + 1) * 12.0;
             // Two columns of the sweep lie inside the grid and twenty beyond it. Columns 52734
             // and 52735 must be marked, and the part outside must neither wrap round to column 0
             // nor make the call fail.
             EXPECT_TRUE(b.MarkSectionCoverage(SweptRectangle(edge - 24.0, 0.0, edge + 240.0, 24.0)));
             EXPECT_TRUE(b.IsCellCovered(lastCell, 0));
             EXPECT_TRUE(b.IsCellCovered(lastCell - 1, 1));
             EXPECT_FALSE(b.IsCellCovered(lastCell - 2, 0));
         }},
        {"minY 19 in and maxY 23 in reach no scan line",
         [](BSCBitMap& b) {
             // The nearest scan lines are at 18 and 30 inches, so the sweep falls between them.
             // The call returns false and no cell is marked, although the sweep lies wholly within
             // row 1.
             EXPECT_FALSE(b.MarkSectionCoverage(SweptRectangle(0.0, 19.0, 120.0, 23.0)));
             EXPECT_TRUE(b.IsEmpty());
             for (std::uint32_t x = 0; x < 12; ++x)
                 EXPECT_FALSE(b.IsCellCovered(x, 1));
         }},
        {"a section that is not applying changes nothing",
         [](BSCBitMap& b) {
             BscSection s = SweptRectangle(0.0, 0.0, 1200.0, 1200.0);
             s.applying = 0;
             // The result is true although nothing was marked, so true does not mean that coverage
             // changed.
             EXPECT_TRUE(b.MarkSectionCoverage(s));
             EXPECT_TRUE(b.IsEmpty());
             EXPECT_FALSE(b.IsCellCovered(50, 50));
             EXPECT_EQ(b.GetGroupEntry(0, 0)->mode, BSC_NOT_COVERED);
         }},
        {"ClearBitMap leaves every group at 0 and the bitmap empty",
         [](BSCBitMap& b) {
             const std::uint32_t before = testsupport::PartitionFreeBytes(*b.GetPartition());
             // This sweep crosses the group edge at 3072 inches both ways and so touches four
             // groups. With the slanted one far away, ClearBitMap has to give back memory from
             // several groups.
             b.MarkSectionCoverage(SweptRectangle(3000.0, 3000.0, 3300.0, 3100.0));
             b.MarkSectionCoverage(Swept({200000.0, 200000.0}, {200300.0, 200010.0}, {200280.0, 200400.0},
                                         {199990.0, 200390.0}));
             EXPECT_FALSE(b.IsEmpty());
             b.ClearBitMap();
             EXPECT_TRUE(b.IsEmpty());
             for (std::uint32_t r = 0; r < 206; ++r)
                 for (std::uint32_t c = 0; c < 206; ++c) {
                     const BSCGroupEntry* g = b.GetGroupEntry(r, c);
                     ASSERT_EQ(g->mode, BSC_NOT_COVERED) << r << "," << c;
                     ASSERT_EQ(g->blockIndexPtr, nullptr) << r << "," << c;
                 }
             // Row 206 is one past the last row, and asking for it gives null.
             EXPECT_EQ(b.GetGroupEntry(206, 0), nullptr);
             EXPECT_EQ(testsupport::PartitionFreeBytes(*b.GetPartition()), before);
         }},
        {"the covered share stays 0",
         [](BSCBitMap& b) {
             // 1000 by 1000 cells are covered here, about 0.04 percent of the grid.
             b.MarkSectionCoverage(SweptRectangle(0.0, 0.0, 12000.0, 12000.0));
             EXPECT_EQ(b.GetCoveredPercent(), 0u);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BSC_DebugHistory().ResetAndStart();
        BSCBitMap bitmap;
        c.check(bitmap);
    }
}

TEST(CoverageMarking, ScanLineCrossings)
{
    // The guard is a float value widened to double, which differs slightly from the double 1e-6.
    // The exact comparison at the end of this test needs the same value.
    const double guard = double(1e-6f);
    // The four corners in outline order, the height of the scan line and the x values expected in
    // ascending order. For the dart at y = 4 the edges give 2.5, 7.5, 8 and 2 in turn, so the
    // result has to be sorted to match.
    struct Case {
        const char* name;
        double xs[4];
        double ys[4];
        double y;
        std::vector<double> crossings;
    } cases[] = {
        {"a square", {0, 10, 10, 0}, {0, 0, 10, 10}, 5.0, {0.0, 10.0}},
        {"a corner that is a local minimum gives none", {5, 10, 5, 0}, {0, 5, 10, 5}, 0.0, {}},
        {"a corner that is a local maximum gives none", {5, 10, 5, 0}, {0, 5, 10, 5}, 10.0, {}},
        // (10, 6) lies on the line between a corner below and one above.
        {"a corner the outline passes through gives one", {0, 10, 10, 0}, {0, 6, 10, 4}, 6.0, {10.0 / 3.0, 10.0}},
        // A dart: (0,0) (5,8) (10,0) (5,10).
        {"a concave outline gives four", {0, 5, 10, 5}, {0, 8, 0, 10}, 4.0, {2.0, 2.5, 7.5, 8.0}},
        {"a horizontal edge on the scan line gives an even count", {0, 10, 10, 0}, {0, 0, 10, 10}, 0.0, {}},
        {"a horizontal edge just off the scan line", {0, 10, 10, 0}, {5.9999999, 6.0, 0, 0}, 3.0, {0.0, 10.0}},
    };
    BSCBitMap bitmap;
    // Not const, because IntersectScanline may move the corners it is given.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        double crossings[4] = {};
        // Starting at -1 shows a call that never sets the count, which a start at 0 would hide in
        // the rows that expect no crossing.
        int count = -1;
        EXPECT_TRUE(bitmap.IntersectScanline(c.xs, c.ys, c.y, crossings, count));
        // Fatal on purpose, since the loop below uses the count as an index into both lists.
        ASSERT_EQ(count, int(c.crossings.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(crossings[i], c.crossings[std::size_t(i)], 1e-9) << i;
    }
    // The guard's move stays in the caller's corners.
    double xs[4] = {0, 10, 10, 0};
    double ys[4] = {0, 0, 10, 10};
    double crossings[4];
    int count = 0;
    // Corners 0 and 1 lie exactly on this scan line. A corner lifted from 0 holds exactly the
    // guard afterwards, so it can be compared without a tolerance.
    bitmap.IntersectScanline(xs, ys, 0.0, crossings, count);
    EXPECT_TRUE(ys[1] == guard || ys[3] == guard) << ys[0] << " " << ys[1] << " " << ys[2] << " " << ys[3];
}

// The partition holds the block indexes of about 1200 groups: a sweep in
// every further group leaves it unmarked, says so once, and the bitmap goes
// on working when memory comes back.
TEST(CoverageMarking, AnExhaustedPartitionLeavesCellsUnmarked)
{
    BSC_DebugHistory().ResetAndStart();
    BSCBitMap bitmap;
    // Gives the origin of group g, with 200 groups to a row so that all stay within the 206
    // columns. A group is 256 * 12 = 3072 inches wide, so group 1999 is column 199, row 9.
    const auto cellOfGroup = [](std::uint32_t g) { return BscPoint((g % 200) * 3072.0, (g / 200) * 3072.0); };
    std::uint32_t marked = 0;
    for (std::uint32_t g = 0; g < 2000; ++g) {
        const BscPoint p = cellOfGroup(g);
        // Covers a single cell, the least that makes a group mixed and so draws a block index for
        // it.
        bitmap.MarkSectionCoverage(SweptRectangle(p.x, p.y, p.x + 12.0, p.y + 12.0));
        marked += bitmap.IsCellCovered(std::uint32_t(p.x / 12.0), std::uint32_t(p.y / 12.0)) ? 1 : 0;
    }
    // Only a range is checked, because the exact number depends on how the partition is divided
    // up.
    EXPECT_GT(marked, 1000u);
    EXPECT_LT(marked, 2000u);
    const BscPoint last = cellOfGroup(1999);
    EXPECT_FALSE(bitmap.IsCellCovered(std::uint32_t(last.x / 12.0), std::uint32_t(last.y / 12.0)));
    // Hundreds of sweeps fail in the loop, but the history must hold the message just once.
    EXPECT_EQ(bsctest::Occurrences(bsctest::History(), "Coverage memory exhausted"), 1u);

    bitmap.ClearBitMap();
    // The same sweep that failed for group 1999 must succeed once ClearBitMap has returned the
    // memory.
    bitmap.MarkSectionCoverage(SweptRectangle(last.x, last.y, last.x + 12.0, last.y + 12.0));
    EXPECT_TRUE(bitmap.IsCellCovered(std::uint32_t(last.x / 12.0), std::uint32_t(last.y / 12.0)));
}

} // namespace
