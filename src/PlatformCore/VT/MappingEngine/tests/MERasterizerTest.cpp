#include <gtest/gtest.h>

#include "MappingEngine/MERasterizer.hpp"

#include <limits>
#include <utility>
#include <vector>

namespace {

using Cells = std::vector<std::pair<int, int>>;  // {column, row}

Cells Yielded(MERasterizer& r)
{
    Cells cells;
    MECellIndex cell;
    for (bool more = r.FirstCell(cell); more; more = r.NextCell(cell))
        cells.emplace_back(cell.column, cell.row);
    return cells;
}

TEST(MERasterizerTest, PointsAndEdgesYieldTheirCells)
{
    struct Case {
        const char* what;
        float x0, y0, x1, y1, cellSize;
        Cells expected;
    };
    const Case cases[] = {
        {"a point in cell {3, 4}", 3.5f, 4.5f, 3.5f, 4.5f, 1.0f, {{3, 4}}},
        {"a horizontal edge from 0.5 to 9.5", 0.5f, 0.5f, 9.5f, 0.5f, 1.0f,
         {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {"a vertical edge over three rows", 2.5f, 1.5f, 2.5f, 3.5f, 1.0f, {{2, 1}, {2, 2}, {2, 3}}},
        {"-0.4 and +0.4 cells fall into index 0", -2.0f, 2.0f, 2.0f, -2.0f, 5.0f, {{0, 0}}},
        // Each step covers its whole cell step in its start row, so a
        // diagonal takes the cell beside it in every row.
        {"a diagonal", 0.5f, 0.5f, 3.5f, 3.5f, 1.0f,
         {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {2, 3}, {3, 3}}},
        {"a shallow edge", 0.5f, 0.5f, 4.5f, 1.5f, 1.0f, {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {3, 1}, {4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MERasterizer r;
        ASSERT_TRUE(r.AddEdge(c.x0, c.y0, c.x1, c.y1, c.cellSize, true, false));
        EXPECT_EQ(Yielded(r), c.expected);
    }
}

TEST(MERasterizerTest, SinglePointResetsToItsCellAlone)
{
    MERasterizer r;
    ASSERT_TRUE(r.AddEdge(0.5f, 0.5f, 9.5f, 0.5f, 1.0f, true, false));
    ASSERT_TRUE(r.AddPoint(3.5f, 4.5f, 1.0f, true));
    EXPECT_EQ(Yielded(r), (Cells{{3, 4}}));
    EXPECT_FALSE(r.AddPoint(1.0f, 1.0f, 0.0f, true));
}

TEST(MERasterizerTest, QuadFillsBetweenItsEdgesAndWidens)
{
    // A 3 x 2 cell rectangle in strip order: bottom-left, bottom-right,
    // top-left, top-right.
    const MEPoint quad[4] = {{10.5f, 20.5f}, {12.5f, 20.5f}, {10.5f, 21.5f}, {12.5f, 21.5f}};
    MERasterizer plain;
    ASSERT_TRUE(plain.AddQuad(quad, 1.0f, true, false));
    EXPECT_EQ(Yielded(plain), (Cells{{10, 20}, {11, 20}, {12, 20}, {10, 21}, {11, 21}, {12, 21}}));

    MERasterizer widened;
    ASSERT_TRUE(widened.AddQuad(quad, 1.0f, true, true));
    EXPECT_EQ(Yielded(widened),
              (Cells{{9, 20}, {10, 20}, {11, 20}, {12, 20}, {13, 20}, {9, 21}, {10, 21}, {11, 21}, {12, 21}, {13, 21}}));
}

TEST(MERasterizerTest, RefusesWhatItCannotHold)
{
    struct Case {
        const char* what;
        MEPoint quad[4];
        float cellSize;
    };
    const Case cases[] = {
        {"600 rows tall", {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 600.5f}, {1.5f, 600.5f}}, 1.0f},
        {"rows beyond the index space", {{0.5f, 32766.5f}, {1.5f, 32766.5f}, {0.5f, 32800.0f}, {1.5f, 32800.0f}}, 1.0f},
        {"cell size 0", {{0.5f, 0.5f}, {1.5f, 0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}}, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MERasterizer r;
        EXPECT_FALSE(r.AddQuad(c.quad, c.cellSize, true, false));
        EXPECT_TRUE(Yielded(r).empty());
        EXPECT_FALSE(r.AddSpan(0.0f, 1.0f, 0.5f, false));
    }
}

TEST(MERasterizerTest, HugeOrBrokenEdgesEndInsteadOfWalkingForEver)
{
    MERasterizer r;
    ASSERT_TRUE(r.SetRows(0.0f, 0.0f));
    EXPECT_FALSE(r.AddEdge(-1e30f, 0.5f, 1e30f, 1.5f, 0.001f, false, false));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(r.AddEdge(0.5f, 0.5f, nan, 3.5f, 1.0f, true, false));
}

TEST(MERasterizerTest, SpansOutsideTheHeldRowsAreIgnored)
{
    MERasterizer r;
    ASSERT_TRUE(r.AddPoint(0.5f, 0.5f, 1.0f, true));
    EXPECT_TRUE(r.AddSpan(0.5f, 5.5f, 7.5f, false));
    EXPECT_EQ(Yielded(r), (Cells{{0, 0}}));
}

}  // namespace
