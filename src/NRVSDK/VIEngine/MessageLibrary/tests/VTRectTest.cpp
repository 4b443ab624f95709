#include <gtest/gtest.h>

#include <bitset>
#include <random>

#include "MessageLibrary/VTRect.hpp"

namespace {

TEST(VTRect, ContainsEdges)
{
    const VTRect r(10, 20, 5, 3);
    const struct {
        int x, y;
        bool in;
    } cases[] = {{10, 20, true}, {14, 22, true}, {15, 20, false}, {10, 23, false}, {9, 20, false}, {10, 19, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(r.Contains(c.x, c.y), c.in);
    }
    EXPECT_FALSE(VTRect(0, 0, 0, 5).Contains(0, 0));
}

TEST(VTRect, IntersectAndUnion)
{
    struct Case {
        VTRect a, b;
        bool result;
        VTRect after;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, true, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, false, {0, 0, 0, 0}},   // touching at the right edge
        {{0, 0, 10, 10}, {0, 10, 5, 5}, false, {0, 0, 0, 0}},   // touching at the bottom
        {{0, 0, 10, 10}, {3, 3, 0, 4}, false, {0, 0, 0, 0}},    // the other is empty
        {{7, 7, 0, 10}, {0, 0, 100, 100}, false, {7, 7, 0, 0}},  // this one is empty
        {{-5, -5, 10, 10}, {0, 0, 10, 10}, true, {0, 0, 5, 5}},
    };
    for (const auto& c : cases) {
        VTRect r = c.a;
        EXPECT_EQ(r.Intersects(c.b), c.result);
        EXPECT_EQ(r.Intersect(c.b), c.result);
        EXPECT_EQ(r, c.after);
    }
    // The (x, y, w, h) form leaves an empty rectangle as it is.
    VTRect empty(7, 7, 0, 10);
    EXPECT_FALSE(empty.Intersect(0, 0, 100, 100));
    EXPECT_EQ(empty, VTRect(7, 7, 0, 10));

    VTRect u;
    u.Union(VTRect(5, 5, 10, 10));
    EXPECT_EQ(u, VTRect(5, 5, 10, 10));
    u.Union(0, 20, 2, 2);
    EXPECT_EQ(u, VTRect(0, 5, 15, 17));
    EXPECT_EQ(u.GetBottom(), 22);
}

TEST(VTRect, TrimOverlapCases)
{
    struct Case {
        const char* name;
        VTRect a, b;
        bool result;
        VTRect aAfter, bAfter;
    };
    const Case cases[] = {
        {"a covers b inside", {0, 0, 10, 10}, {2, 2, 4, 4}, false, {0, 0, 10, 10}, {2, 2, 0, 0}},
        {"a covers b from the same corner", {0, 0, 10, 10}, {0, 0, 4, 4}, false, {0, 0, 10, 10}, {0, 0, 4, 4}},
        {"b covers a", {2, 2, 4, 4}, {0, 0, 10, 10}, true, {2, 2, 4, 4}, {0, 0, 10, 10}},
        {"a takes b's bottom band", {0, 5, 10, 10}, {2, 0, 4, 8}, false, {0, 5, 10, 10}, {2, 0, 4, 5}},
        {"b takes a's right band", {0, 5, 10, 3}, {4, 0, 10, 10}, false, {0, 5, 4, 3}, {4, 0, 10, 10}},
        {"a takes b's top band", {0, 0, 10, 5}, {2, 2, 4, 8}, false, {0, 0, 10, 5}, {2, 5, 4, 5}},
        {"a takes b's left band", {0, 0, 6, 10}, {2, 2, 8, 4}, false, {0, 0, 6, 10}, {6, 2, 4, 4}},
        {"crossing: both stay", {0, 4, 20, 2}, {8, 0, 2, 20}, false, {0, 4, 20, 2}, {8, 0, 2, 20}},
        {"b takes a's top band", {2, 2, 4, 8}, {0, 0, 10, 5}, false, {2, 5, 4, 5}, {0, 0, 10, 5}},
        {"b takes a's left band", {2, 2, 8, 4}, {0, 0, 6, 10}, false, {6, 2, 4, 4}, {0, 0, 6, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VTRect a = c.a, b = c.b;
        EXPECT_EQ(VTRect::TrimOverlap(a, b), c.result);
        EXPECT_EQ(a, c.aAfter);
        EXPECT_EQ(b, c.bAfter);
    }
}

// The pixels the two cover together, on a grid holding every test pair.
std::bitset<32 * 32> Pixels(const VTRect& a, const VTRect& b)
{
    std::bitset<32 * 32> pixels;
    for (const VTRect* r : {&a, &b})
        for (int y = r->GetY(); y < r->GetBottom(); ++y)
            for (int x = r->GetX(); x < r->GetRight(); ++x)
                pixels.set(static_cast<std::size_t>(y * 32 + x));
    return pixels;
}

TEST(VTRect, TrimOverlapNeverChangesTheUnion)
{
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> position(0, 8), size(1, 8);
    for (int i = 0; i < 20000; ++i) {
        const VTRect a0(position(random), position(random), size(random), size(random));
        const VTRect b0(position(random), position(random), size(random), size(random));
        VTRect a = a0, b = b0;
        VTRect::TrimOverlap(a, b);
        ASSERT_EQ(Pixels(a, b), Pixels(a0, b0))
            << "a=(" << a0.GetX() << "," << a0.GetY() << "," << a0.GetWidth() << "," << a0.GetHeight() << ") b=("
            << b0.GetX() << "," << b0.GetY() << "," << b0.GetWidth() << "," << b0.GetHeight() << ")";
    }
}

TEST(VTRect, ScrollThumb)
{
    struct Case {
        const char* name;
        VTRect track;
        int count, visible, position, topIn;
        int height, y, topOut;
    };
    const Case cases[] = {
        {"100 items, 10 visible", {0, 0, 16, 100}, 100, 10, 0, 0, 10, 0, 0},
        {"3 items, 2 visible", {0, 0, 20, 40}, 3, 2, 0, 0, 27, 0, 0},
        {"last page", {0, 0, 16, 100}, 100, 10, 99, 0, 10, 90, 90},
        {"top follows the position up", {0, 10, 16, 100}, 100, 10, 5, 50, 10, 10 + (5 * 90 + 45) / 90, 5},
        {"one visible row", {0, 0, 16, 100}, 20, 1, 7, 3, 10, (7 * 90 + 9) / 19, 7},
        {"at most 7/8 of the track", {0, 0, 16, 32}, 10, 9, 0, 0, 28, 0, 0},
        {"all visible", {0, 0, 16, 100}, 10, 10, 0, 4, 0, 0, 0},
        {"narrow track", {0, 0, 7, 100}, 100, 10, 0, 4, 0, 0, 0},
        {"short track", {0, 0, 16, 15}, 100, 10, 0, 4, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VTRect thumb(1, 2, 3, 4);
        int top = c.topIn;
        VTRect::GetScrollThumbRect(thumb, c.track, c.count, c.visible, c.position, top);
        EXPECT_EQ(thumb.GetHeight(), c.height);
        EXPECT_EQ(thumb.GetX(), c.track.GetX());
        EXPECT_EQ(thumb.GetWidth(), c.track.GetWidth());
        if (c.height != 0) {
            EXPECT_EQ(thumb.GetY(), c.y);
        }
        EXPECT_EQ(top, c.topOut);
    }
}

}  // namespace
