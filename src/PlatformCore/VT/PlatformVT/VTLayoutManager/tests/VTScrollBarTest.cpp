/*
 * Drives a scroll bar over a small object pool and reads the outcome back from the pool's own
 * objects and the bar's getters. The fixture loads a container with two arrows, a track and a
 * thumb; a test attaches the bar to those ids, sets the item count and then the position. The
 * checks cover thumb geometry, hiding when there are no items, and a bar without a complete set of
 * parts.
 */
#include <gtest/gtest.h>

#include "VTLayoutManager/VTScrollBar.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjectsTestSupport.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kContainer = 10;
constexpr std::uint16_t kTrack = 11;
constexpr std::uint16_t kThumb = 12;
constexpr std::uint16_t kPrevious = 13;
constexpr std::uint16_t kNext = 14;
constexpr std::uint16_t kLine = 15;

// An output rectangle: line attributes, size, no suppression, no fill.
pw::Bytes Rectangle(std::uint16_t id, std::uint16_t width, std::uint16_t height)
{
    // Two-byte fields go low byte first: a height of 80 is sent as 80, 0.
    return pw::Raw(id, 14, {std::uint8_t(kLine), 0, std::uint8_t(width), std::uint8_t(width >> 8), std::uint8_t(height),
                            std::uint8_t(height >> 8), 0, 0xFF, 0xFF, 0});
}

// Arrows of 20 x 20 at the top and at y 100 of the container: the track is
// (0, 20, 20, 80) between them.
class ScrollBarTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        services.pools[pool.GetPoolIdValue()] = &pool;
        // A failed assertion here keeps the test body from running, so the tests may rely on these
        // objects. The thumb starts at y 20 with height 10, the values the unattached case expects
        // to find untouched.
        ASSERT_EQ(Load(pool, {pw::WorkingSet(1).ActiveMask(2), pw::DataMask(2).Children({{kContainer, 0, 0}}),
                              pw::Container(kContainer).Size(20, 120).Children(
                                  {{kPrevious, 0, 0}, {kTrack, 0, 20}, {kThumb, 0, 20}, {kNext, 0, 100}}),
                              pw::Button(kPrevious).Size(20, 20), pw::Button(kNext).Size(20, 20),
                              pw::LineAttributes(kLine), Rectangle(kTrack, 20, 80), Rectangle(kThumb, 20, 10)}),
                  0u);
    }
    VTContainer& Container() { return *dynamic_cast<VTContainer*>(pool.GetContainer(kContainer)); }
    // The thumb's position is held in the container's child reference, while its height is in the
    // rectangle itself. Without such a child the result is -1, which matches no expected y.
    std::int32_t ThumbY()
    {
        for (const VTObjectRef& child : Container().GetChildren())
            if (child.objectId == kThumb)
                return child.y;
        return -1;
    }
    std::uint16_t ThumbHeight() { return dynamic_cast<VTDisplayable*>(pool.GetRectangle(kThumb))->GetHeight(); }
    void Attach(std::uint16_t rows) { bar.Attach(&pool, kContainer, kTrack, kThumb, kPrevious, kNext, rows); }

    VTObjectPool pool{40};
    VTScrollBar bar;
};

TEST_F(ScrollBarTest, TheThumbFollowsCountRowsAndPosition)
{
    Attach(1);
    EXPECT_EQ(bar.GetTrack(), VTRect(0, 20, 20, 80));
    struct Case {
        std::uint16_t rows;
        std::uint16_t count;
        std::uint16_t position;
        std::uint16_t positionRead;
        std::int32_t top;
        std::int32_t thumbY;
        std::uint16_t thumbHeight;
    };
    // Height: the rows' share of the track, at least half its width; y:
    // the top item's share of the free length, rounded.
    const Case cases[] = {
        {1, 5, 3, 3, 3, 20 + (3 * 64 + 2) / 4, 16},
        {1, 5, 0, 0, 0, 20, 16},
        {1, 5, 9, 4, 4, 20 + 64, 16},  // beyond the end: the last item
        {1, 40, 20, 20, 20, 20 + (20 * 70 + 19) / 39, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " items at " + std::to_string(c.position));
        Attach(c.rows);
        // The count goes in before the position, which is limited by it: 9 among 5 items reads
        // back as 4.
        bar.SetItemCount(c.count);
        bar.SetPosition(c.position);
        EXPECT_EQ(bar.GetPosition(), c.positionRead);
        EXPECT_EQ(bar.GetTopItem(), c.top);
        EXPECT_EQ(ThumbY(), c.thumbY);
        EXPECT_EQ(ThumbHeight(), c.thumbHeight);
        EXPECT_FALSE(Container().IsHidden());
    }
}

TEST_F(ScrollBarTest, NoItemsHideIt)
{
    Attach(1);
    bar.SetItemCount(5);
    bar.SetPosition(3);
    // Dropping to no items must also reset the position, not just hide the container.
    bar.SetItemCount(0);
    EXPECT_TRUE(Container().IsHidden());
    EXPECT_EQ(bar.GetPosition(), 0);
    // Removing from an empty bar must leave the count at 0 rather than go below it.
    bar.RemoveItem();
    EXPECT_EQ(bar.GetItemCount(), 0);
    EXPECT_TRUE(Container().IsHidden());
    bar.SetItemCount(2);
    bar.RemoveItem();
    EXPECT_EQ(bar.GetItemCount(), 1);
    EXPECT_FALSE(Container().IsHidden());
}

TEST_F(ScrollBarTest, UnattachedItIgnoresEveryCall)
{
    struct Case {
        const char* what;
        std::uint16_t previous;
        std::uint16_t thumb;
    };
    // Id 99 is not in the pool, so those two rows attach with one part that cannot be found. A
    // previous id of 0 marks the row that skips Attach altogether.
    const Case cases[] = {{"never attached", 0, 0}, {"an arrow missing", 99, kThumb}, {"no thumb", kPrevious, 99}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VTScrollBar unattached;
        if (c.previous != 0)
            unattached.Attach(&pool, kContainer, kTrack, c.thumb, c.previous, kNext, 1);
        unattached.SetItemCount(5);
        unattached.SetPosition(3);
        unattached.RemoveItem();
        unattached.Update();
        // The count stays 0 despite SetItemCount(5), and the thumb keeps its loaded geometry: a
        // partial attach must not move the parts that do exist.
        EXPECT_EQ(unattached.GetItemCount(), 0);
        EXPECT_EQ(ThumbY(), 20);
        EXPECT_EQ(ThumbHeight(), 10);
        EXPECT_EQ(unattached.GetTrack(), VTRect(0, 0, 0, 0));
    }
}

} // namespace
