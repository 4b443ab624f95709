/*
 * Checks the vector arithmetic and the segment tests: rotation, signed distance and intersection.
 * The hand-made cases fix the conventions, such as clockwise rotation and positive distances on
 * the right. The random cases build the same pair of segments twice, once for the library and once
 * for Boost.Geometry, and require the same answer and the same point. Small whole-number
 * coordinates are drawn so that shared ends, overlaps and parallels turn up often, and counters
 * confirm that they did.
 */
#include <cmath>
#include <random>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <gtest/gtest.h>

#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/Vector.hpp"
#include "SpatialTestSupport.hpp"
#include "TestSupport/AssertionRecorder.hpp"

namespace {

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BSegment = bg::model::segment<BPoint>;
using spatialtest::MakePoint;
using spatialtest::Mm;
using spatialtest::Point;
using spatialtest::Segment;

TEST(VectorTest, RotationLengthAndDivision)
{
    Vector north(0.0, 1.0);
    // Rotation is clockwise, like a compass heading: north turned by 90 becomes east, and east
    // turned by 270 becomes north.
    north.Rotate(90.0);
    EXPECT_NEAR(north.GetX(), 1.0, 1e-12);
    EXPECT_NEAR(north.GetY(), 0.0, 1e-12);
    Vector east(5.0, 0.0);
    BaseNumber angle;
    angle.SetValueWithUnitId(270.0, "arcdeg");
    east.Rotate(angle);
    EXPECT_NEAR(east.GetX(), 0.0, 1e-12);
    EXPECT_NEAR(east.GetY(), 1.0, 1e-12) << "the result is a unit vector";
    {
        testsupport::AssertionRecorder asserts;
        Vector v(1.0, 0.0);
        v.Rotate(360.0);
        // The accepted range includes 0 and excludes 360. The recorder is asked for the exact text
        // of the condition, so rewording that assertion or renaming its parameter breaks this
        // test.
        EXPECT_TRUE(asserts.Saw("degrees >= 0.0 && degrees < 360.0"));
        EXPECT_EQ(v.GetX(), 1.0) << "a refused rotation changes nothing";
    }
    const Vector v(3.0, 4.0);
    EXPECT_EQ(v.GetLength(), 5.0);
    EXPECT_EQ((v * 2.0).GetY(), 8.0);
    EXPECT_EQ((v / 2.0).GetX(), 1.5);
    // Dividing by zero gives the zero vector instead of infinities.
    EXPECT_EQ((v / 0.0).GetX(), 0.0);
    EXPECT_EQ((v / 0.0).GetY(), 0.0);
    const PlanarPoint moved = PlanarPoint{1.0, 1.0, 7} + v;
    EXPECT_EQ(moved.x, 4.0);
    // The sum is a new position, so the tag 7 is not carried over but becomes -1.
    EXPECT_EQ(moved.tag, -1);
    Vector unit = Vector(0.0, 2.0).Unit();
    unit.SetLength(3.0);
    EXPECT_EQ(unit.GetY(), 3.0);
}

TEST(LineSegmentTest, SignedDistanceIsPositiveOnTheRight)
{
    Segment northbound(0.0, 0.0, 0.0, 1000.0);
    struct Case {
        double x;
        double y;
        double signedDistance;
    } cases[] = {{500.0, 200.0, 500.0}, {-500.0, 5000.0, -500.0}, {0.0, -7.0, 0.0}};
    for (const Case& c : cases) {
        auto p = MakePoint(c.x, c.y, &Mm());
        BaseNumber distance;
        ASSERT_EQ(northbound.line.GetSignedDistance(p.get(), &Mm(), distance, true), SC_SUCCESS);
        EXPECT_DOUBLE_EQ(distance.GetSourceValue(), c.signedDistance) << c.x;
        // With the last argument false the side is dropped and only the size remains.
        northbound.line.GetSignedDistance(p.get(), &Mm(), distance, false);
        EXPECT_DOUBLE_EQ(distance.GetSourceValue(), std::fabs(c.signedDistance));
    }
    BaseNumber length;
    ASSERT_EQ(northbound.line.GetLength(&Mm(), length), SC_SUCCESS);
    EXPECT_EQ(length.GetSourceValue(), 1000.0);
}

// Random pairs on a small integer grid: many touch, share ends, overlap or run
// parallel, and every one of them is computed exactly by both sides.
TEST(LineSegmentTest, IntersectAndSegmentsCrossAgreeWithBoostGeometry)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coordinate(-6, 6);
    auto out = MakePoint(0.0, 0.0, &Mm());
    int crossing = 0, touching = 0, overlapping = 0;
    for (int i = 0; i < 20000; ++i) {
        // The braces fix the order of the draws from left to right, so the seed yields the same
        // segments on each run.
        const double c[8] = {double(coordinate(random)), double(coordinate(random)), double(coordinate(random)),
                             double(coordinate(random)), double(coordinate(random)), double(coordinate(random)),
                             double(coordinate(random)), double(coordinate(random))};
        // Skips segments whose two ends coincide, as they have no direction.
        if ((c[0] == c[2] && c[1] == c[3]) || (c[4] == c[6] && c[5] == c[7]))
            continue;
        Segment a(c[0], c[1], c[2], c[3]);
        Segment b(c[4], c[5], c[6], c[7]);
        const BSegment ba(BPoint(c[0], c[1]), BPoint(c[2], c[3]));
        const BSegment bb(BPoint(c[4], c[5]), BPoint(c[6], c[7]));
        const bool expected = bg::intersects(ba, bb);
        ASSERT_EQ(SegmentsCross(a.p1.get(), a.p2.get(), b.p1.get(), b.p2.get()), expected) << i;

        std::vector<BPoint> points;
        bg::intersection(ba, bb, points);
        // Not extended and without tolerance, so only points shared by both closed segments count.
        const bool found = a.line.Intersect(b.line, &Mm(), out.get(), false, 0.0);
        ASSERT_EQ(found, expected) << i;
        // The output point is optional: with null only the yes or no is returned.
        ASSERT_EQ(a.line.Intersects(b.line, &Mm(), nullptr), expected) << i;
        if (!found)
            continue;
        BPoint want = points.front();
        if (points.size() == 2) {
            // Collinear overlap: the overlap's end nearest this segment's first point.
            ++overlapping;
            // Where two segments share a stretch, the reported point depends on the direction of
            // the first one. For (0, 0) to (4, 0) against (6, 0) to (2, 0) the overlap runs from x
            // = 2 to 4, and (2, 0) is expected.
            if (bg::distance(points[1], BPoint(c[0], c[1])) < bg::distance(want, BPoint(c[0], c[1])))
                want = points[1];
        } else if (bg::distance(want, BPoint(c[0], c[1])) == 0 || bg::distance(want, BPoint(c[2], c[3])) == 0) {
            ++touching;
        } else {
            ++crossing;
        }
        ASSERT_NEAR(out->GetX(), bg::get<0>(want), 1e-9) << i;
        ASSERT_NEAR(out->GetY(), bg::get<1>(want), 1e-9) << i;
    }
    // Fails the test if the random pairs stop covering one of the three situations.
    EXPECT_GT(crossing, 100);
    EXPECT_GT(touching, 100);
    EXPECT_GT(overlapping, 10);
}

// An extended segment is its whole line: it meets the other segment wherever
// a very long segment along that line would.
TEST(LineSegmentTest, ExtendedLinesAgreeWithBoostGeometry)
{
    std::mt19937 random(5);
    std::uniform_int_distribution<int> coordinate(-6, 6);
    auto out = MakePoint(0.0, 0.0, &Mm());
    int hits = 0;
    for (int i = 0; i < 5000; ++i) {
        const double c[8] = {double(coordinate(random)), double(coordinate(random)), double(coordinate(random)),
                             double(coordinate(random)), double(coordinate(random)), double(coordinate(random)),
                             double(coordinate(random)), double(coordinate(random))};
        if ((c[0] == c[2] && c[1] == c[3]) || (c[4] == c[6] && c[5] == c[7]))
            continue;
        const double dx = c[2] - c[0];
        const double dy = c[3] - c[1];
        // 1000 lengths at each end are plenty: all ends lie between -6 and 6, so the line meets
        // the other segment within 17 units of its start, and the shortest segment has length 1.
        const BSegment longA(BPoint(c[0] - 1000 * dx, c[1] - 1000 * dy), BPoint(c[2] + 1000 * dx, c[3] + 1000 * dy));
        const BSegment bb(BPoint(c[4], c[5]), BPoint(c[6], c[7]));
        std::vector<BPoint> points;
        bg::intersection(longA, bb, points);
        Segment a(c[0], c[1], c[2], c[3]);
        Segment b(c[4], c[5], c[6], c[7]);
        // Only the segment the call is made on is extended; the other keeps its ends, as the
        // expected value does.
        const bool found = a.line.Intersect(b.line, &Mm(), out.get(), true, 0.0);
        ASSERT_EQ(found, !points.empty()) << i;
        // On a collinear overlap two points come back, and then only the yes or no is compared.
        if (found && points.size() == 1) {
            ++hits;
            ASSERT_NEAR(out->GetX(), bg::get<0>(points[0]), 1e-9) << i;
            ASSERT_NEAR(out->GetY(), bg::get<1>(points[0]), 1e-9) << i;
        }
    }
    EXPECT_GT(hits, 500);
}

TEST(LineSegmentTest, TheToleranceReachesPastTheEnds)
{
    auto out = MakePoint(0.0, 0.0, &Mm());
    // The tolerance is a length added past the end. An end at -0.0005 with 0.001 reaches +0.0005
    // and meets the line y = 0; an end at -0.002 reaches only -0.001 and misses.
    struct Case {
        const char* what;
        double endY;
        double tolerance;
        bool found;
    } cases[] = {
        {"end 0.0005 short, no tolerance", -0.0005, 0.0, false},
        {"end 0.0005 short, tolerance 0.001", -0.0005, 0.001, true},
        {"end 0.002 short, tolerance 0.001", -0.002, 0.001, false},
        {"end exactly on the other", 0.0, 0.0, true},
    };
    for (const Case& c : cases) {
        Segment a(0.0, -100.0, 0.0, c.endY);
        Segment b(-50.0, 0.0, 50.0, 0.0);
        EXPECT_EQ(a.line.Intersect(b.line, &Mm(), out.get(), false, c.tolerance), c.found) << c.what;
        if (c.found) {
            EXPECT_NEAR(out->GetX(), 0.0, 1e-12) << c.what;
            EXPECT_NEAR(out->GetY(), 0.0, 1e-12) << "the crossing of the lines, beyond the end";
        }
    }
    Segment parallel1(0.0, 0.0, 10.0, 0.0);
    Segment parallel2(0.0, 1.0, 10.0, 1.0);
    // Extending does not help parallel lines one unit apart: they share no point, so the result is
    // false.
    EXPECT_FALSE(parallel1.line.Intersect(parallel2.line, &Mm(), out.get(), true, 0.0));
}

}  // namespace
