#include <gtest/gtest.h>

#include "MappingEngine/MESegmentCellGrid.hpp"
#include "MappingEngine/MEView.hpp"
#include "VTGALTestSupport.hpp"

namespace {

constexpr std::uint8_t kBackground = 200;
constexpr std::uint8_t kLine = 1;
constexpr std::uint8_t kClosing = 2;

// A 100 m square view of the origin on a 100 x 100 surface.
class SegmentGridTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        view.SetScreenWidth(100.0f);
        view.SetSurfaceSize(100, 100);
        view.Update();
        surface = vtgaltest::Surface(100, 100, kBackground);
    }
    std::uint8_t At(float x, float y) const
    {
        VTPoint p{};
        view.WorldToScreen(MEPoint{x, y}, p);
        return surface.GetPixel(p.x, p.y);
    }
    void Redraw(MESegmentCellGrid& grid)
    {
        surface.FillRect(kBackground, 0, 0, 100, 100);
        EXPECT_TRUE(grid.Draw(view, surface));
    }

    const MELineStyle line{1, 0xFFFFFFFFu, kLine};
    const MELineStyle closing{1, 0xFFFFFFFFu, kClosing};
    MEView view;
    VTGALWin32 surface;
};

TEST_F(SegmentGridTest, TwoPointsIndexNothingAndShowTheLiveSegment)
{
    MESegmentCellGrid grid(&line, nullptr, 10.0f, 100, 100, 10);
    ASSERT_TRUE(grid.IsUsable());
    EXPECT_TRUE(grid.AddPoint(-20.0f, -20.0f, false, false));
    EXPECT_TRUE(grid.AddPoint(20.0f, -20.0f, false, false));
    EXPECT_EQ(grid.GetCellsUsed(), 0);
    EXPECT_EQ(grid.GetIntervalsUsed(), 0);
    Redraw(grid);
    EXPECT_EQ(At(0.0f, -20.0f), kLine);
    EXPECT_EQ(At(-19.0f, -20.0f), kLine);

    // The third point puts the first segment into the cells it crosses, one
    // run of segment indexes each.
    EXPECT_TRUE(grid.AddPoint(20.0f, 20.0f, false, false));
    EXPECT_GT(grid.GetCellsUsed(), 1);
    EXPECT_EQ(grid.GetIntervalsUsed(), grid.GetCellsUsed());
    Redraw(grid);
    EXPECT_EQ(At(0.0f, -20.0f), kLine);
    EXPECT_EQ(At(20.0f, 0.0f), kLine);
}

TEST_F(SegmentGridTest, APointThatStartsAPartIsNotJoinedToTheOneBefore)
{
    MESegmentCellGrid grid(&line, &closing, 10.0f, 100, 100, 10);
    grid.AddPoint(-30.0f, -20.0f, false, false);
    grid.AddPoint(-10.0f, -20.0f, false, false);
    grid.AddPoint(10.0f, 20.0f, true, false);
    // While the part's first point is the newest, neither the jump nor a
    // closing line is drawn.
    Redraw(grid);
    EXPECT_EQ(At(-20.0f, -20.0f), kLine);
    EXPECT_EQ(vtgaltest::Count(surface, kClosing), 0);
    const int withoutJump = vtgaltest::Count(surface, kLine);

    grid.AddPoint(30.0f, 20.0f, false, false);
    EXPECT_EQ(grid.GetFirstPoint().x, 10.0f);
    EXPECT_EQ(grid.GetFirstPoint().y, 20.0f);
    Redraw(grid);
    EXPECT_EQ(At(-20.0f, -20.0f), kLine);
    // The new part's live segment, overdrawn by its closing line back to the
    // part's first point; the jump across the middle stays empty.
    EXPECT_EQ(At(20.0f, 20.0f), kClosing);
    EXPECT_EQ(At(0.0f, 0.0f), kBackground);
    EXPECT_EQ(vtgaltest::Count(surface, kLine), withoutJump);
}

TEST_F(SegmentGridTest, MovingTheNewestPointMovesTheLiveSegmentOnly)
{
    MESegmentCellGrid grid(&line, nullptr, 10.0f, 100, 100, 10);
    grid.AddPoint(-20.0f, -20.0f, false, false);
    grid.AddPoint(20.0f, -20.0f, false, false);
    grid.AddPoint(20.0f, 20.0f, false, false);
    const std::int32_t cells = grid.GetCellsUsed();
    const std::int32_t intervals = grid.GetIntervalsUsed();
    grid.MoveLastPoint(-20.0f, 20.0f);
    EXPECT_EQ(grid.GetCellsUsed(), cells);
    EXPECT_EQ(grid.GetIntervalsUsed(), intervals);
    EXPECT_EQ(grid.GetPoint(2).x, -20.0f);
    Redraw(grid);
    EXPECT_EQ(At(20.0f, 0.0f), kBackground);
    EXPECT_EQ(At(0.0f, 20.0f), kBackground);  // a diagonal now
    EXPECT_EQ(At(0.0f, 0.0f), kLine);
    EXPECT_EQ(At(0.0f, -20.0f), kLine);
}

TEST_F(SegmentGridTest, AClosedTriangleShowsItsClosingEdgeInTheClosingStyle)
{
    MESegmentCellGrid grid(&line, &closing, 10.0f, 100, 100, 10);
    ASSERT_TRUE(grid.IsClosingLineEnabled());
    grid.AddPoint(-20.0f, -20.0f, false, false);
    grid.AddPoint(20.0f, -20.0f, false, false);
    grid.AddPoint(20.0f, 20.0f, false, false);
    Redraw(grid);
    EXPECT_EQ(At(0.0f, -20.0f), kLine);  // indexed
    EXPECT_EQ(At(20.0f, 0.0f), kLine);   // live
    EXPECT_EQ(At(0.0f, 0.0f), kClosing);
    EXPECT_GE(vtgaltest::Count(surface, kClosing), 38);

    // Without its bit the closing style falls back to the default and the
    // closing line goes.
    grid.SetStyles(&line, &closing, MESegmentCellGrid::STYLE_LINE);
    EXPECT_FALSE(grid.IsClosingLineEnabled());
    Redraw(grid);
    EXPECT_EQ(vtgaltest::Count(surface, kClosing), 0);
    // And without its bit the line style is the default (colour 0, width 1).
    grid.SetStyles(&line, &closing, MESegmentCellGrid::STYLE_CLOSING);
    EXPECT_EQ(grid.GetLineStyle().colour, 0);
    EXPECT_EQ(grid.GetLineStyle().pattern, 0xFFFFFFFFu);
    EXPECT_EQ(grid.GetClosingStyle().colour, kClosing);
}

TEST_F(SegmentGridTest, FullGridsAndTheFrameStamp)
{
    MESegmentCellGrid grid(&line, nullptr, 10.0f, 100, 100, 3);
    EXPECT_EQ(grid.GetFrameStamp(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(grid.AddPoint(static_cast<float>(i), 0.0f, false, false));
    EXPECT_FALSE(grid.AddPoint(9.0f, 9.0f, false, false));
    EXPECT_EQ(grid.GetPointsUsed(), 3);
    for (int i = 0; i < 255; ++i)
        grid.Draw(view, surface);
    EXPECT_EQ(grid.GetFrameStamp(), 0);

    // A segment whose cells cannot be taken is kept as a point but never
    // drawn from the cells.
    MESegmentCellGrid tight(&line, nullptr, 10.0f, 1, 1, 10);
    tight.AddPoint(-40.0f, -20.0f, false, false);
    tight.AddPoint(40.0f, -20.0f, false, false);
    EXPECT_FALSE(tight.AddPoint(40.0f, 20.0f, false, false));
    EXPECT_EQ(tight.GetPointsUsed(), 3);

    // Pools or points beyond what can be had leave the grid unusable.
    EXPECT_FALSE(MESegmentCellGrid(&line, nullptr, 10.0f, 10, 10, -1).IsUsable());
    EXPECT_FALSE(MESegmentCellGrid(&line, nullptr, 10.0f, -5, 10, 10).IsUsable());
}

// Cells of one row share a hash bucket, so a horizontal line chains every
// cell it crosses through the pool; a pool that moved while it fills would
// leave the chain pointing into freed memory. Each round, and again after a
// clear, the grid takes exactly its capacity and finds every cell it took.
TEST_F(SegmentGridTest, AGridFillsToItsCapacityAgainAfterEachClear)
{
    constexpr std::int32_t kCells = 8;
    MESegmentCellGrid grid(&line, nullptr, 10.0f, kCells, 2 * kCells, 10);
    ASSERT_TRUE(grid.IsUsable());
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const float y = -35.0f + 20.0f * static_cast<float>(round);
        EXPECT_TRUE(grid.AddPoint(-49.0f, y, false, false));
        EXPECT_TRUE(grid.AddPoint(49.0f, y, false, false));
        EXPECT_FALSE(grid.AddPoint(49.0f, y + 5.0f, false, false));  // the line crosses nine cells
        EXPECT_EQ(grid.GetCellsUsed(), kCells);
        const std::int16_t row = MERasterizer::IndexOf(y, 10.0f);
        for (std::int32_t c = 0; c < kCells; ++c) {
            const MECellGrid::Cell& cell = grid.GetCell(c);
            EXPECT_EQ(grid.FindCell(cell.key), &cell);
            EXPECT_EQ(static_cast<std::int16_t>(cell.key & 0xFFFF), row);
            ASSERT_GE(cell.firstInterval, 0);
            EXPECT_EQ(grid.GetInterval(cell.firstInterval).firstStep, 0);
        }
        Redraw(grid);
        EXPECT_EQ(At(-30.0f, y), kLine);
        if (round > 0) {
            EXPECT_EQ(At(-30.0f, y - 20.0f), kBackground);  // the line of the round before
        }

        grid.Clear();
        EXPECT_EQ(grid.GetCellsUsed(), 0);
        EXPECT_EQ(grid.GetIntervalsUsed(), 0);
        EXPECT_EQ(grid.GetPointsUsed(), 0);
        EXPECT_EQ(grid.FindCell(MECellGrid::KeyOf(MECellIndex{-4, row})), nullptr);
    }
}

}  // namespace
