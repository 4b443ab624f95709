#include <random>
#include <string>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/TestField.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

using namespace fieldtest;
namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BPolygon = bg::model::polygon<BPoint>;

constexpr std::uint8_t kOutsideTests = 12;
constexpr std::uint8_t kHeadlandAndPassable = 3;
constexpr std::uint8_t kAllTests = 15;

BPolygon ToBoost(const Ring& ring)
{
    BPolygon polygon;
    for (const Metres& m : ring)
        bg::append(polygon.outer(), BPoint(Longitude(m), Latitude(m)));
    bg::correct(polygon);
    return polygon;
}

class RegionFinderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        finder.Initialize();
        ASSERT_TRUE(finder.IsInitialized());
    }
    RegionTransitionFinder finder;
};

TEST_F(RegionFinderTest, OutsideTestsOnlyWhenAskedFor)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    finder.SetBoundaryCollection(field.List());
    const GPSPosition outside = At({150, 50});
    EXPECT_EQ(finder.GetRegionKind(outside, kOutsideTests), RegionTransitionFinder::OUTSIDE);
    EXPECT_EQ(finder.GetRegionKind(outside, kHeadlandAndPassable), RegionTransitionFinder::FIELD);
    EXPECT_EQ(finder.GetRegionKind(At({50, 50}), kOutsideTests), RegionTransitionFinder::FIELD);
}

TEST_F(RegionFinderTest, WithoutExteriorHeadlandsOnlyInteriorHeadlandsAreHeadland)
{
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    field.Add(BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND, false, {{40, 40}, {60, 40}, {60, 60}, {40, 60}});
    finder.SetBoundaryCollection(field.List());
    EXPECT_EQ(finder.GetRegionKind(At({5, 5}), kAllTests), RegionTransitionFinder::FIELD)
        << "near the edge, but there is no headland strip";
    EXPECT_EQ(finder.GetRegionKind(At({50, 50}), kAllTests), RegionTransitionFinder::HEADLAND);
}

// The region kinds of random points agree with Boost.Geometry's within on
// the same rings, read in the order of the region tests.
TEST_F(RegionFinderTest, RandomPointsAgreeWithBoostGeometry)
{
    const LField l;
    TestField field;
    l.AddTo(field);
    finder.SetBoundaryCollection(field.List());
    const BPolygon exterior = ToBoost(l.exterior), strip = ToBoost(l.exteriorHeadland),
                   passable = ToBoost(l.passable), pond = ToBoost(l.pond), pondHeadland = ToBoost(l.pondHeadland);

    std::mt19937 random(97);
    std::uniform_real_distribution<double> coordinate(-20.0, 220.0);
    int counts[4] = {};
    for (int i = 0; i < 4000; ++i) {
        const Metres m{coordinate(random), coordinate(random)};
        const BPoint p(Longitude(m), Latitude(m));
        int expected = RegionTransitionFinder::FIELD;
        if (!bg::within(p, exterior) || bg::within(p, pond))
            expected = RegionTransitionFinder::OUTSIDE;
        else if (!bg::within(p, strip) || bg::within(p, pondHeadland))
            expected = RegionTransitionFinder::HEADLAND;
        else if (bg::within(p, passable))
            expected = RegionTransitionFinder::PASSABLE;
        ASSERT_EQ(finder.GetRegionKind(At(m), kAllTests), expected) << m.east << ", " << m.north;
        ++counts[expected];
    }
    for (int kind = 0; kind < 4; ++kind)
        EXPECT_GT(counts[kind], 20) << "kind " << kind << " was hardly tried";
}

TEST_F(RegionFinderTest, TransitionCodesFromRegionPairs)
{
    using R = RegionTransitionFinder;
    const struct {
        int behind, ahead;
        std::uint32_t code;
    } cases[] = {
        {R::UNDETERMINED, R::FIELD, 0}, {R::FIELD, R::UNDETERMINED, 0}, {R::FIELD, R::FIELD, 0x001},
        {R::OUTSIDE, R::OUTSIDE, 0x001}, {R::FIELD, R::OUTSIDE, 0x002},  {R::FIELD, R::HEADLAND, 0x004},
        {R::FIELD, R::PASSABLE, 0x008},  {R::HEADLAND, R::FIELD, 0x010}, {R::HEADLAND, R::PASSABLE, 0x020},
        {R::PASSABLE, R::FIELD, 0x040},  {R::PASSABLE, R::HEADLAND, 0x080}, {R::OUTSIDE, R::FIELD, 0x100},
        {R::HEADLAND, R::OUTSIDE, 0},    {R::OUTSIDE, R::HEADLAND, 0},   {R::PASSABLE, R::OUTSIDE, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(R::GetTransitionCode(c.behind, c.ahead), c.code) << c.behind << " -> " << c.ahead;
}

// Crossings of the L-shaped field, placed 25 mm either side along a heading.
TEST_F(RegionFinderTest, TransitionsAtCrossingsAlongTheirHeading)
{
    const LField l;
    TestField field;
    l.AddTo(field);
    finder.SetBoundaryCollection(field.List());
    const struct {
        const char* what;
        Metres at;
        double heading;
        bool forward;
        std::uint8_t flags;
        std::uint32_t code;
    } cases[] = {
        {"inside the worked field", {50, 50}, 90.0, true, kAllTests, 0x001},
        {"field to outside at the pond", {120, 50}, 90.0, true, kOutsideTests, 0x002},
        {"outside to field out of the pond", {150, 50}, 90.0, true, kOutsideTests, 0x100},
        {"out of the field's west edge", {0, 50}, 270.0, true, kOutsideTests, 0x002},
        {"into the field's west edge", {0, 50}, 90.0, true, kOutsideTests, 0x100},
        {"driven against its heading swaps leaving and entering", {0, 50}, 90.0, false, kOutsideTests, 0x002},
        {"headland strip to outside", {0, 50}, 270.0, true, kAllTests, 0},
        {"outside to headland strip", {0, 50}, 90.0, true, kAllTests, 0},
        {"field into the headland strip", {20, 50}, 270.0, true, kHeadlandAndPassable, 0x004},
        {"headland strip into the field", {20, 50}, 90.0, true, kHeadlandAndPassable, 0x010},
        {"field into the waterway", {50, 100}, 0.0, true, kHeadlandAndPassable, 0x008},
        {"waterway into the field", {50, 140}, 0.0, true, kHeadlandAndPassable, 0x040},
        {"waterway into the field, against", {50, 100}, 0.0, false, kHeadlandAndPassable, 0x040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(finder.GetTransitionAtHeading(At(c.at), c.heading, c.forward, c.flags), c.code);
    }
}

TEST_F(RegionFinderTest, BadBoundariesAreSkippedAndWithoutExteriorNothingIsPlaced)
{
    TestField field;
    field.AddNull();
    field.AddWithoutPart(BR_Boundary::BOUNDARY_TYPE_EXTERIOR);
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}});
    BoundaryRegionFinderLog().Clear();
    finder.SetBoundaryCollection(field.List());
    EXPECT_FALSE(finder.AreBoundariesValid());
    const std::string log = testsupport::HistoryText(BoundaryRegionFinderLog());
    EXPECT_NE(log.find("not valid since there was no exterior boundary"), std::string::npos) << log;
    EXPECT_NE(log.find("Skipped boundary"), std::string::npos) << log;
    EXPECT_EQ(finder.GetRegionKind(At({50, 50}), kAllTests), RegionTransitionFinder::UNDETERMINED);
    EXPECT_EQ(finder.GetTransitionAtHeading(At({0, 50}), 90.0, true, kOutsideTests), 0u);

    // A good exterior after them makes the collection valid.
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    finder.SetBoundaryCollection(field.List());
    EXPECT_TRUE(finder.AreBoundariesValid());
    EXPECT_EQ(finder.GetTransitionAtHeading(At({0, 50}), 90.0, true, kOutsideTests), 0x100u);
}

TEST(RegionFinderWithoutInitialize, PlacesNothing)
{
    RegionTransitionFinder finder;
    TestField field;
    field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    finder.SetBoundaryCollection(field.List());
    EXPECT_EQ(finder.GetRegionKind(At({50, 50}), kAllTests), RegionTransitionFinder::UNDETERMINED);
    EXPECT_EQ(finder.GetTransitionAtHeading(At({0, 50}), 90.0, true, kOutsideTests), 0u);
}

TEST(BoundaryTest, PositiveAreaForCounterClockwiseRings)
{
    TestField field;
    const BR_Boundary* ccw = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const BR_Boundary* cw = field.Add(BR_Boundary::BOUNDARY_TYPE_EXTERIOR, false, {{0, 0}, {0, 100}, {100, 100}, {100, 0}});
    EXPECT_TRUE(ccw->HasPositiveArea());
    EXPECT_FALSE(cw->HasPositiveArea());
    EXPECT_FALSE(field.AddWithoutPart(BR_Boundary::BOUNDARY_TYPE_EXTERIOR)->HasPositiveArea());
}

} // namespace
