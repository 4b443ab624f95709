/*
 * Table-driven tests for the arc geometry of LineSegment: crossings of a segment with an arc, and
 * points laid out along an arc. In both, the arc is given by a chord and a signed radius, and the
 * chord runs from (0, 0) to (0, 2000), so half of it is 1000. Output points start at (-1, -1),
 * which makes untouched ones recognizable.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialTestSupport.hpp"

namespace {

using spatialtest::MakePoint;
using spatialtest::Mm;
using spatialtest::Point;
using spatialtest::Segment;

struct Found {
    double x;
    double y;
};

TEST(IntersectWithArcTest, CrossingsAndFallBacks)
{
    // About 1732.05 for radius 2000 and half chord 1000. The arc's outermost point is therefore
    // 2000 - 1732.05 = 267.95 from the chord.
    const double offset = std::sqrt(2000.0 * 2000.0 - 1000.0 * 1000.0);  // centre from the chord's middle
    struct Case {
        const char* what;
        // First and second end as x, y, x, y. The direction counts, since left and right in the
        // case names are seen along it.
        double guide[4];
        // The sign picks the side on which the centre lies; the magnitude is the radius.
        double r;
        // For two crossings the segment runs along x = 500, where y is 1000 plus or minus the root
        // of 1000² - 500², about 133.97 and 1866.03.
        double segment[4];
        // The fall-back cases depend on it: a segment end at x = 0.0008 misses the arc's end at
        // the origin by less than 0.001 and counts as touching.
        float tolerance;
        // Compared index by index, so the order matters; with two crossings the one nearer the
        // segment's first point comes first. There are two output slots, so a case may list at
        // most two.
        std::vector<Found> expected;
    } cases[] = {
        {"r > 0: centre left of the guide, the arc bulges right", {0, 0, 0, 2000}, 2000.0, {-500, 1000, 1000, 1000},
         0.001f, {{2000.0 - offset, 1000.0}}},
        {"r < 0: centre right, the arc bulges left", {0, 0, 0, 2000}, -2000.0, {-500, 1000, 1000, 1000}, 0.001f,
         {{offset - 2000.0, 1000.0}}},
        {"semicircle: half the chord equals |r|", {0, 0, 0, 2000}, 1000.0, {-2000, 1000, 2000, 1000}, 0.001f,
         {{1000.0, 1000.0}}},
        {"two crossings of one arc", {0, 0, 0, 2000}, 1000.0, {500, -100, 500, 2100}, 0.001f,
         {{500.0, 1000.0 - std::sqrt(750000.0)}, {500.0, 1000.0 + std::sqrt(750000.0)}}},
        {"a tangent touches once", {0, 0, 0, 2000}, 1000.0, {1000, 0, 1000, 2000}, 0.001f, {{1000.0, 1000.0}}},
        {"the circle's other half does not count", {0, 0, 0, 2000}, 1000.0, {-2000, 1000, -500, 1000}, 0.001f, {}},
        {"fall-back: this segment's first point on the guide's arc", {0, 0, 0, 2000}, 2000.0,
         {0.0008, 0, 0.0008, -500}, 0.001f, {{0.0008, 0.0}}},
        {"fall-back: this segment's second point on the guide's arc", {0, 0, 0, 2000}, 2000.0,
         {0.0008, -500, 0.0008, 0}, 0.001f, {{0.0008, 0.0}}},
        {"fall-back: the guide's first point on this segment (|r| below tolerance)", {0, 0, 0, 2000}, 0.0005,
         {-10, 0, 10, 0}, 0.001f, {{0.0, 0.0}}},
        {"fall-back: the guide's second point on this segment", {0, 0, 0, 2000}, 0.0005, {-10, 2000, 10, 2000},
         0.001f, {{0.0, 2000.0}}},
        {"nothing near", {0, 0, 0, 2000}, 2000.0, {3000, 0, 3000, 2000}, 0.001f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Segment guide(c.guide[0], c.guide[1], c.guide[2], c.guide[3]);
        Segment segment(c.segment[0], c.segment[1], c.segment[2], c.segment[3]);
        auto first = MakePoint(-1.0, -1.0, &Mm());
        auto second = MakePoint(-1.0, -1.0, &Mm());
        IPoint* out[2] = {first.get(), second.get()};
        const int n = segment.line.IntersectWithArc(guide.line, out, c.r, &Mm(), c.tolerance);
        // Fatal on a mismatch, because the loop below uses n to index the expected list.
        ASSERT_EQ(n, int(c.expected.size()));
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(out[i]->GetX(), c.expected[std::size_t(i)].x, 1e-6) << i;
            EXPECT_NEAR(out[i]->GetY(), c.expected[std::size_t(i)].y, 1e-6) << i;
        }
    }
}

// Collects what GetArcPoints writes for one chord, radius and limit, and checks the slot just
// after the limit.
std::vector<Found> ArcPoints(const Segment& chord, double r, int count, int& written)
{
    std::vector<Point> owned;
    std::vector<IPoint*> out;
    // Two slots more than allowed, so that out[count] exists even for a count of 0 and an overrun
    // by one lands in a real point.
    for (int i = 0; i < count + 2; ++i) {
        owned.push_back(MakePoint(-1.0, -1.0, &Mm()));
        out.push_back(owned.back().get());
    }
    written = chord.line.GetArcPoints(out.data(), r, &Mm(), count);
    std::vector<Found> points;
    for (int i = 0; i < written; ++i)
        points.push_back({out[std::size_t(i)]->GetX(), out[std::size_t(i)]->GetY()});
    // A non-fatal check, since the fatal gtest macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(out[std::size_t(count)]->GetX(), -1.0) << "nothing written past count";
    return points;
}

TEST(GetArcPointsTest, SpacingEndsAndTheCountCap)
{
    const Segment chord(0.0, 0.0, 0.0, 2000.0);
    const double pi = 3.14159265359;
    struct Case {
        const char* what;
        double r;
        int count;
        // The semicircle is 3141.59 long: points at 0, 10, up to 3140 make 315, and the second end
        // makes 316. For radius 100000 the arc is about 2000.03 long, giving 201 points plus the
        // end, 202.
        int expected;
        double side;  // sign of x of the arc's middle point; 0 for a straight pair
        // Normally 10 units of arc divided by the radius. With room for just 50 points the half
        // turn is split into 49 equal steps instead.
        double step;  // angle between points, 0 when only the ends
    } cases[] = {
        {"count 0 writes nothing", 1000.0, 0, 0, 0.0, 0.0},
        {"|r| at most 0.01 gives the two ends", 0.01, 50, 2, 0.0, 0.0},
        {"half the chord beyond |r| by more than 0.01", 999.98, 50, 2, 0.0, 0.0},
        {"semicircle every 10 units of arc", 1000.0, 400, 316, 1.0, 10.0 / 1000.0},
        {"semicircle bulging the other way", -1000.0, 400, 316, -1.0, 10.0 / 1000.0},
        {"half the chord beyond |r| by at most 0.01 is a semicircle", 999.995, 400, 316, 1.0, 10.0 / 999.995},
        {"more steps than room: count - 1 equal steps", 1000.0, 50, 50, 1.0, pi / 49.0},
        {"a short arc of a large circle", 100000.0, 1000, 202, 1.0, 10.0 / 100000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int written = 0;
        const std::vector<Found> points = ArcPoints(chord, c.r, c.count, written);
        ASSERT_EQ(written, c.expected);
        // front() and back() need at least one point.
        if (written == 0)
            continue;
        EXPECT_EQ(points.front().x, 0.0);
        EXPECT_EQ(points.front().y, 0.0);
        EXPECT_NEAR(points.back().x, 0.0, 1e-9) << "the last point is the second end";
        EXPECT_NEAR(points.back().y, 2000.0, 1e-9);
        // A straight pair has no bulge and no inner steps to measure.
        if (c.step == 0.0)
            continue;
        const Found& middle = points[points.size() / 2];
        EXPECT_GT(middle.x * c.side, 0.0) << "the arc lies on the expected side";
        const double radius = std::fabs(c.r);
        // Neighbours are compared by straight distance, slightly less than the arc between them:
        // for radius 1000 and 0.01 radians it is about 9.99996, a difference from 10 that the 1e-6
        // tolerance would notice.
        const double chordOfStep = 2.0 * radius * std::sin(c.step / 2.0);
        // The first and last steps may differ: the ends are the given points.
        for (std::size_t i = 2; i + 1 < points.size(); ++i)
            ASSERT_NEAR(std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y), chordOfStep, 1e-6)
                << i;
    }
}

}  // namespace
