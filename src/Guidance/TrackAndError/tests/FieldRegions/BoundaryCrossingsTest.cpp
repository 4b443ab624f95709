#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include <GeographicLib/Ellipsoid.hpp>
#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <gtest/gtest.h>

#include "TestSupport/TestField.hpp"
#include "TrackAndError/BoundaryIntersectionFinder.hpp"
#include "TrackAndError/IntersectClass.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"

namespace {

using namespace fieldtest;
namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;

constexpr int kList = 1;
const Ring kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};

double LatitudeOf(const GPSPosition& p)
{
    double v = 0.0;
    p.GetLatitude(v);
    return v;
}

double LongitudeOf(const GPSPosition& p)
{
    double v = 0.0;
    p.GetLongitude(v);
    return v;
}

// The pass from a to b, its reference at a, driven the way it points.
void LayPass(PathStraight& pass, const Metres& a, const Metres& b, double along)
{
    const GPSPosition pa = At(a), pb = At(b);
    ASSERT_TRUE(pass.SetReferencePosition(pa));
    ASSERT_TRUE(pass.SetLine(pa, pb, true, pa.GetHeadingTo(pb), 0));
    pass.SetAlongDistance(along);
}

// Along a -> b from a in millimetres, in a flat frame at a's latitude whose
// scales come from GeographicLib's WGS-84 radii of curvature.
double ReferenceAlong(const Metres& a, const Metres& b, double longitude, double latitude)
{
    const GeographicLib::Ellipsoid& wgs84 = GeographicLib::Ellipsoid::WGS84();
    const double phi = Latitude(a);
    const double radians = M_PI / 180.0;
    const double perLatitude = wgs84.MeridionalCurvatureRadius(phi) * radians * 1000.0;
    const double perLongitude = wgs84.TransverseCurvatureRadius(phi) * std::cos(phi * radians) * radians * 1000.0;
    const double ux = (Longitude(b) - Longitude(a)) * perLongitude, uy = (Latitude(b) - Latitude(a)) * perLatitude;
    const double x = (longitude - Longitude(a)) * perLongitude, y = (latitude - Latitude(a)) * perLatitude;
    return (x * ux + y * uy) / std::hypot(ux, uy);
}

class CrossingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.SetTrackingMode(2);
        pass = dynamic_cast<PathStraight*>(manager.GetPath(kList, 0));
        ASSERT_NE(pass, nullptr);
    }

    void Use(const TestField& field, const Metres& lowerLeft, const Metres& upperRight, int mode)
    {
        rectangle = field.Rectangle(lowerLeft, upperRight);
        store.Initialize(&manager, mode);
        store.SetBoundaries(&rectangle, field.List());
    }

    PathManager manager;
    PathStraight* pass = nullptr;
    IntersectClass store;
    BR_MinimumBoundingRectangle rectangle;
};

// A pass across the L-shaped field's notch: its line crosses the outer ring
// four times and the headland ring twice. What the store reports, from the
// oldest passed crossing to the farthest ahead, is what Boost.Geometry finds
// for the whole line against each ring, in the order of travel.
TEST_F(CrossingsTest, StraightPassCrossingsAreThoseOfItsWholeLine)
{
    const LField l;
    TestField field;
    BR_Boundary* exterior = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, l.exterior);
    BR_Boundary* strip = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND, false, l.exteriorHeadland);
    // The bounding rectangle is the rings' own: the line ends on the north edge.
    Use(field, {0, 0}, {200, 200}, 1);
    const Metres a{50, 175}, b{150, 115};
    const double guided = 60000.0;
    LayPass(*pass, a, b, guided);

    struct Expected {
        double longitude, latitude, along;
        const BR_Boundary* boundary;
    };
    std::vector<Expected> expected;
    BLine line;
    for (double t : {-3.0, 4.0})
        bg::append(line, BPoint(Longitude(a) + t * (Longitude(b) - Longitude(a)),
                                Latitude(a) + t * (Latitude(b) - Latitude(a))));
    for (const auto& [ring, boundary] : {std::pair{&l.exterior, exterior}, std::pair{&l.exteriorHeadland, strip}}) {
        BLine closed;
        for (const Metres& m : *ring)
            bg::append(closed, BPoint(Longitude(m), Latitude(m)));
        bg::append(closed, closed.front());
        std::vector<BPoint> points;
        bg::intersection(line, closed, points);
        for (const BPoint& p : points)
            expected.push_back({p.x(), p.y(), ReferenceAlong(a, b, p.x(), p.y()), boundary});
    }
    std::sort(expected.begin(), expected.end(), [](const Expected& x, const Expected& y) { return x.along < y.along; });
    ASSERT_EQ(expected.size(), 6u);

    PathIntersectionList out;
    EXPECT_FALSE(store.Update(kList, out, false, false));
    ASSERT_EQ(out.size(), expected.size());
    std::set<std::int32_t> ids;
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        const PathIntersection& r = out[i];
        EXPECT_EQ(r.valid, 1);
        EXPECT_EQ(r.boundary, expected[i].boundary);
        EXPECT_NEAR(LongitudeOf(r.position), expected[i].longitude, 1e-10);
        EXPECT_NEAR(LatitudeOf(r.position), expected[i].latitude, 1e-10);
        EXPECT_NEAR(r.alongDistance, expected[i].along, 1.0);
        EXPECT_NEAR(r.distance, std::fabs(r.alongDistance - guided), 1e-6);
        EXPECT_EQ(r.segmentIndex, -1);
        EXPECT_EQ(r.path, pass);
        EXPECT_GE(r.boundaryEdgeIndex, 0);
        ids.insert(r.id);
    }
    EXPECT_EQ(ids.size(), out.size());
    EXPECT_EQ(*ids.begin(), 1) << "ids start at 1";
    // The nearest ahead is where the line comes back into the field.
    const auto firstAhead = std::find_if(expected.begin(), expected.end(),
                                         [&](const Expected& e) { return e.along > guided; });
    ASSERT_NE(firstAhead, expected.end());
    PathIntersection next;
    store.GetAhead(kList, 0, next);
    EXPECT_EQ(next.boundary, exterior);
    EXPECT_NEAR(next.alongDistance, firstAhead->along, 1.0);
    EXPECT_NEAR(next.distance, firstAhead->along - guided, 1.0);
}

// An east-west pass has no slope to extend it by: it runs from the
// rectangle's west to its east side at A's latitude, and finds the pond
// 300 m west of the field that lies far behind the pass.
TEST_F(CrossingsTest, EastWestPassRunsFromCornerToCorner)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, false, {{-300, 40}, {-250, 40}, {-250, 60}, {-300, 60}});
    Use(field, {-300, 0}, {100, 100}, 1);
    LayPass(*pass, {40, 50}, {60, 50}, 0.0);
    PathIntersectionList out;
    store.Update(kList, out, false, false);
    std::vector<double> alongs;
    for (const PathIntersection& r : out)
        alongs.push_back(r.alongDistance / 1000.0);
    ASSERT_EQ(alongs.size(), 4u);
    const double expected[] = {-340.0, -290.0, -40.0, 60.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(alongs[std::size_t(i)], expected[i], 0.01) << i;
}

// The same pass with the rectangle's west and east sides a few units in the
// last place inside or outside the pond's west and the field's east edge, as
// corners computed by other operations come out: the crossings at the ends
// of the extended line are still found.
TEST_F(CrossingsTest, CrossingsAtTheEndsOfTheLineDoNotHangOnTheLastBits)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR, false, {{-300, 40}, {-250, 40}, {-250, 60}, {-300, 60}});
    LayPass(*pass, {40, 50}, {60, 50}, 0.0);
    const auto nudged = [](double degrees, int ulps) {
        for (; ulps > 0; --ulps)
            degrees = std::nextafter(degrees, 0.0);
        for (; ulps < 0; ++ulps)
            degrees = std::nextafter(degrees, -180.0);
        return degrees;
    };
    // Positive: toward 0 degrees, that is east; the west side moves inside
    // the pond and the east side outside the field with positive values.
    for (int ulps : {-8, -1, 1, 8}) {
        SCOPED_TRACE(ulps);
        BR_MinimumBoundingRectangle r;
        r.IncludePoint(nudged(Longitude({-300, 0}), ulps), Latitude({-300, 0}));
        r.IncludePoint(nudged(Longitude({100, 100}), -ulps), Latitude({100, 100}));
        rectangle = r;
        store.Initialize(&manager, 1);
        store.SetBoundaries(&rectangle, field.List());
        PathIntersectionList out;
        store.Update(kList, out, false, false);
        ASSERT_EQ(out.size(), 4u);
        const double expected[] = {-340.0, -290.0, -40.0, 60.0};
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(out[i].alongDistance / 1000.0, expected[i], 0.01) << i;
    }
}

// A turn that leaves the field, comes back and leaves again, its first two
// segments already driven.
class TurnCrossingsTest : public ::testing::Test {
protected:
    template <typename Turn>
    void Build(Turn& turn)
    {
        ASSERT_TRUE(turn.SetReferencePosition(At({0, 0})));
        const double points[][2] = {{50000, 90000},  {52000, 110000}, {54000, 110000},
                                    {56000, 90000},  {58000, 90000},  {60000, 110000}};
        for (int i = 0; i < 5; ++i) {
            CurvedTrackLineSegment segment;
            segment.SetStart(points[i][0], points[i][1]);
            segment.SetEnd(points[i + 1][0], points[i + 1][1]);
            ASSERT_TRUE(turn.AppendSegment(segment, true));
        }
        ASSERT_TRUE(turn.Advance());
        ASSERT_TRUE(turn.Advance());
    }

    void SetUp() override
    {
        field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
        finder.Initialize();
        finder.SetBoundaries(field.Rectangle({0, 0}, {100, 100}), field.List());
    }

    TestField field;
    BoundaryIntersectionFinder finder;
};

TEST_F(TurnCrossingsTest, CrossingsInPathOrderWithTheirSegments)
{
    PathBoundaryTurn turn;
    Build(turn);
    PathIntersectionList out;
    ASSERT_TRUE(finder.FindIntersections(&turn, out));
    ASSERT_EQ(out.size(), 3u);
    const int segments[] = {0, 2, 4};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PathIntersection& r = out[std::size_t(i)];
        EXPECT_EQ(r.segmentIndex, segments[i]);
        EXPECT_EQ(r.forward, 1);
        EXPECT_EQ(r.boundary, field.List()[0]);
        EXPECT_EQ(r.boundaryEdgeIndex, 2) << "the north edge";
        EXPECT_NEAR(LatitudeOf(r.position), Latitude({0, 100}), 1e-8);
        // Half way along each crossing segment (2 m east, 20 m north).
        EXPECT_NEAR(r.alongDistance, std::hypot(1000.0, 10000.0), 1.0);
    }
}

TEST_F(TurnCrossingsTest, CurvedPathsAreNotSearched)
{
    PathCurved curve;
    Build(curve);
    PathIntersectionList out;
    EXPECT_FALSE(finder.FindIntersections(&curve, out));
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(finder.FindIntersections(nullptr, out));
}

// The same ring twice gives every crossing twice at the same place: each is
// reported once. The search results are numbered in travel order, so the
// survivors ahead are the first and third.
TEST_F(CrossingsTest, CrossingsAtOnePlaceAreReportedOnce)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    Use(field, {0, 0}, {100, 100}, 1);
    LayPass(*pass, {50, 20}, {50, 80}, -30000.0);
    PathIntersectionList out;
    store.Update(kList, out, false, false);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].id, 1);
    EXPECT_EQ(out[1].id, 3);
}

TEST_F(CrossingsTest, ACrossingAtTheGuidedPointIsStillAhead)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    Use(field, {0, 0}, {100, 100}, 0);
    LayPass(*pass, {50, 20}, {50, 80}, 0.0);
    PathIntersectionList out;
    store.Update(kList, out, false, false);
    PathIntersection north;
    store.GetAhead(kList, 0, north);
    ASSERT_EQ(north.valid, 1);
    ASSERT_NEAR(north.alongDistance, 80000.0, 5.0);

    pass->SetAlongDistance(north.alongDistance);
    PathIntersection r;
    store.GetAhead(kList, 0, r);
    EXPECT_EQ(r.id, north.id);
    EXPECT_EQ(r.distance, 0.0);

    pass->SetAlongDistance(north.alongDistance + 1.0);
    store.GetAhead(kList, 0, r);
    EXPECT_EQ(r.valid, 0);
    store.GetPassed(kList, 0, r);
    EXPECT_EQ(r.id, north.id);
    EXPECT_NEAR(r.distance, 1.0, 1e-9);
}

// The next pass runs back south beside the first; its start point lies
// inside the field, so its crossing of the north edge is not driven until
// the start moves out past it.
TEST_F(CrossingsTest, ACrossingBeforeTheNextPassStartWaitsOutside)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    Use(field, {0, 0}, {100, 100}, 0);
    LayPass(*pass, {50, 20}, {50, 80}, 0.0);
    auto* turn = dynamic_cast<PathBoundaryTurn*>(manager.GetPath(kList, 1));
    ASSERT_NE(turn, nullptr);
    ASSERT_TRUE(turn->SetReferencePosition(At({55, 90})));
    CurvedTrackLineSegment across;
    across.SetStart(-5000.0, 0.0);
    across.SetEnd(5000.0, 0.0);
    ASSERT_TRUE(turn->AppendSegment(across, true));
    auto* back = dynamic_cast<PathStraight*>(manager.GetPath(kList, 2));
    ASSERT_NE(back, nullptr);
    LayPass(*back, {60, 80}, {60, 20}, PATH_UNSET_DISTANCE);
    ASSERT_TRUE(back->SetStart(At({60, 50})));
    const auto backId = std::int32_t(back->GetPathId());

    // The along distances of the next pass's crossings that are reported.
    const auto reported = [&](bool forceModified) {
        PathIntersectionList out;
        store.Update(kList, out, false, forceModified);
        std::vector<double> alongs;
        for (const PathIntersection& r : out)
            if (r.pathId == backId)
                alongs.push_back(std::round(r.alongDistance / 1000.0));
        return alongs;
    };
    EXPECT_EQ(reported(false), std::vector<double>{80.0}) << "only the south edge lies in the window";

    for (int offset = 0; offset <= 2; ++offset)
        manager.GetPath(kList, offset)->ClearChangeFlags();
    ASSERT_TRUE(back->SetStart(At({60, 110})));
    EXPECT_EQ(reported(true), (std::vector<double>{-20.0, 80.0}));
}

TEST_F(CrossingsTest, IdsAreNeverReused)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, kSquare);
    Use(field, {0, 0}, {100, 100}, 1);
    LayPass(*pass, {50, 20}, {50, 80}, 0.0);
    PathIntersectionList first, second;
    store.Update(kList, first, false, false);
    store.Clear();
    store.Update(kList, second, false, false);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].id, first[1].id + 1);
}

} // namespace
