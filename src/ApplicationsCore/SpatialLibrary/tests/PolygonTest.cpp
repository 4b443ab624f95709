/*
 * Checks the planar ring functions (area, perimeter, loop removal, simplification, edge walks) on
 * small rings with results worked out by hand, then uses the plain point and crossing tests as the
 * reference for the grid. A ring is a list of vertices without a repeated closing point; edge i
 * runs from vertex i to the next one, and the last edge returns to vertex 0. The grid tests build
 * a PolygonPartGrid from such a ring and a projection and compare its answers with the plain ones,
 * exactly and in order. Random input comes from a generator with a fixed seed, so a failure can be
 * repeated.
 */
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LineSegment.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/PolygonGeometry.hpp"
#include "SpatialLibrary/PolygonPartGrid.hpp"
#include "SpatialTestSupport.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"

namespace {

using PolygonGeometry::Vertices;

// Gives each vertex the tag -1. The first point is not repeated at the end, since the functions
// under test close the ring themselves.
Vertices Ring(std::initializer_list<std::pair<double, double>> points)
{
    Vertices ring;
    for (const auto& [x, y] : points)
        ring.push_back(PlanarPoint{x, y, -1});
    return ring;
}

const Vertices kSquare = Ring({{0, 0}, {1, 0}, {1, 1}, {0, 1}});

TEST(PolygonGeometryTest, AreaIsSignedPerimeterIsClosed)
{
    EXPECT_EQ(PolygonGeometry::SignedArea(kSquare), 1.0);
    // Reading the square backwards turns the counter-clockwise ring clockwise, which flips only
    // the sign of the area.
    Vertices clockwise(kSquare.rbegin(), kSquare.rend());
    EXPECT_EQ(PolygonGeometry::SignedArea(clockwise), -1.0);
    EXPECT_EQ(PolygonGeometry::Perimeter(kSquare), 4.0);
    // Two points enclose nothing, so the area is 0.
    EXPECT_EQ(PolygonGeometry::SignedArea(Ring({{0, 0}, {1, 1}})), 0.0);
}

TEST(PolygonGeometryTest, LoopRemovalKeepsTheLargerLoop)
{
    // Edges 0 and 2 cross at (4/3, 4/3): the loop through (4, 4) and (4, 0)
    // has area 16/3, the one through (0, 2) and (0, 0) only 4/3.
    Vertices bowTie = Ring({{0, 0}, {4, 4}, {4, 0}, {0, 2}});
    EXPECT_FALSE(PolygonGeometry::IsSimple(bowTie));
    EXPECT_TRUE(PolygonGeometry::IsSimple(kSquare));
    EXPECT_FALSE(PolygonGeometry::IsSimple(Ring({{0, 0}, {1, 0}})));
    ASSERT_EQ(PolygonGeometry::RemoveLoops(bowTie), SC_SUCCESS);
    ASSERT_EQ(bowTie.size(), 3u);
    // The absolute value leaves the winding of the kept loop open. Its corners are (4/3, 4/3), (4,
    // 4) and (4, 0): base 4 times height 8/3, halved, is 16/3.
    EXPECT_NEAR(std::fabs(PolygonGeometry::SignedArea(bowTie)), 16.0 / 3.0, 1e-12);
    EXPECT_TRUE(PolygonGeometry::IsSimple(bowTie));
    EXPECT_NE(std::find(bowTie.begin(), bowTie.end(), PlanarPoint{4, 4, 0}), bowTie.end());

    Vertices simple = kSquare;
    EXPECT_EQ(PolygonGeometry::RemoveLoops(simple), SC_SUCCESS);
    EXPECT_EQ(simple, kSquare);

    // Duplicates are also looked for across the closing edge. In the second ring the repeated (0,
    // 0), the repeated (1, 1) and the final (0, 0) go, so 7 points become 4. Fewer than three
    // remaining points give SC_FAIL, yet the ring stays shortened: the first case ends with 2
    // points.
    struct Case {
        const char* what;
        Vertices ring;
        std::uint32_t status;
        std::size_t left;
    } cases[] = {
        {"back and forth", Ring({{0, 0}, {1, 0}, {0, 0}}), SC_FAIL, 2},
        {"doubled points of a square", Ring({{0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 1}, {0, 1}, {0, 0}}), SC_SUCCESS, 4},
        {"two distinct points", Ring({{0, 0}, {0, 0}, {1, 0}, {1, 0}}), SC_FAIL, 2},
    };
    for (Case& c : cases) {
        // Works on a copy because RemoveLoops needs the untouched ring below and must report the
        // same status for it.
        Vertices ring = c.ring;
        EXPECT_EQ(PolygonGeometry::RemoveConsecutiveDuplicates(ring), c.status) << c.what;
        EXPECT_EQ(ring.size(), c.left) << c.what;
        EXPECT_EQ(PolygonGeometry::RemoveLoops(c.ring), c.status) << c.what;
    }
}

TEST(PolygonGeometryTest, SimplificationDropsNearAndStraightVertices)
{
    // A 100 x 100 square with extra vertices along its sides and one 0.3 off
    // the bottom side's line.
    Vertices ring = Ring({{0, 0}, {25, 0}, {50, 0.3}, {50.2, 0.3}, {100, 0}, {100, 50}, {100, 100}, {0, 100}});
    Vertices coarse = ring;
    // The first tolerance is the distance from the line, the second the spacing between vertices.
    // The dent is 0.3 off the bottom, within 0.5, so it disappears along with the vertices lying
    // on the sides.
    ASSERT_EQ(PolygonGeometry::Simplify(coarse, 0.5, 1.0), SC_SUCCESS);
    EXPECT_EQ(coarse, Ring({{0, 0}, {100, 0}, {100, 100}, {0, 100}}));
    Vertices fine = ring;
    // With 0.1 the dent stays, and so does (25, 0): it lies about 0.15 off the line from (0, 0) to
    // (50, 0.3). The vertex (100, 50) is still exactly on its side and goes.
    ASSERT_EQ(PolygonGeometry::Simplify(fine, 0.1, 1.0), SC_SUCCESS);
    EXPECT_EQ(fine, Ring({{0, 0}, {25, 0}, {50, 0.3}, {100, 0}, {100, 100}, {0, 100}})) << "50.2 is within 1.0 of 50";
    Vertices line = Ring({{0, 0}, {1, 0}, {2, 0}});
    // Dropping the middle point would leave two vertices, which is no ring. Unlike the duplicate
    // removal above, a refusal here leaves the input as it was.
    EXPECT_EQ(PolygonGeometry::Simplify(line, 0.5, 0.0), SC_FAIL);
    EXPECT_EQ(line.size(), 3u) << "a refused simplification changes nothing";

    // In a geographic ring the tolerances are lengths: 0.3 m off the line.
    const GeographicProjection geographic;
    const LocalProjection metres(45.0, "m");
    Vertices field;
    // Turns metres into degrees by dividing by the metres per degree at latitude 45, so the field
    // has the size of the planar ring.
    for (const PlanarPoint& p : ring)
        field.push_back(PlanarPoint{-93.0 + p.x / metres.GetLongitudeFactor(), 45.0 + p.y / metres.GetLatitudeFactor(), -1});
    BaseNumber dp, ssr;
    dp.SetValueWithUnitId(50.0, "cm");
    ssr.SetValueWithUnitId(0.001, "m");
    Vertices simplified = field;
    ASSERT_EQ(PolygonGeometry::Simplify(simplified, &geographic, dp, ssr), SC_SUCCESS);
    EXPECT_EQ(simplified.size(), 4u);
    // At 10 cm the dent and (25, 0) stay. The vertex at 50.2 goes because it is only about 1 mm
    // off the line from 50 to 100; the spacing tolerance of 0.001 m would not have removed it,
    // being 0.2 m away.
    dp.SetValueWithUnitId(10.0, "cm");
    simplified = field;
    ASSERT_EQ(PolygonGeometry::Simplify(simplified, &geographic, dp, ssr), SC_SUCCESS);
    EXPECT_EQ(simplified.size(), 6u);
    EXPECT_EQ(simplified[2], field[2]) << "the kept vertices are the ring's own";

    BaseNumber area, perimeter;
    ASSERT_EQ(PolygonGeometry::Measure(field, &geographic, &metres, area, perimeter), SC_SUCCESS);
    // The dent along the bottom takes 3.75 + 0.06 + 7.47 square metres off.
    EXPECT_NEAR(area.GetSourceValue(), 10000.0 - 11.28, 1e-6);
    // The dent lengthens the bottom side by about 3 mm, well within the tolerance.
    EXPECT_NEAR(perimeter.GetSourceValue(), 400.0, 0.1);
    EXPECT_EQ(perimeter.GetSourceUnitOfMeasure()->GetDomainId(), "m");
    double squareFeet = 0.0;
    ASSERT_EQ(area.GetValueInUnit(&squareFeet, "ft2"), SC_SUCCESS);
    EXPECT_NEAR(squareFeet, area.GetSourceValue() / (0.3048 * 0.3048), 1e-3);
}

// Both walks return the index of the first edge hit in walking order, or -1. Forward, the walk
// begins with the edge after from: starting at 0 it tests edge 1 first, while starting at 1 it
// tests 2 and misses the hit on edge 1. Backward, it begins with the edge leading down from vertex
// from, so from 3 it tests edge 2 and then edge 1.
TEST(PolygonGeometryTest, EdgeWalksReturnTheFirstEdgeHit)
{
    const Vertices square = Ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const PlanarPoint west{-5, 5, -1}, middle{5, 5, -1}, east{15, 5, -1};
    // First means first along the ring, not along the segment. From west to east the segment
    // enters through edge 3 at x = 0, yet the walk from 0 to 3 returns edge 1 at x = 10. Indexes
    // outside 0 to 3 are refused with -1.
    struct Case {
        const char* what;
        bool forward;
        PlanarPoint a, b;
        int from, to;
        int edge;
        double x, y;
    } cases[] = {
        {"forward from edge 1", true, middle, east, 0, 3, 1, 10, 5},
        {"forward past its range", true, middle, east, 1, 3, -1, 0, 0},
        {"forward wraps to edge 3", true, west, east, 1, 0, 3, 0, 5},
        {"backward, first edge 3 -> 2", true, west, east, 0, 3, 1, 10, 5},
        {"backward finds edge 2 -> 1", false, middle, east, 3, 0, 1, 10, 5},
        {"backward wraps", false, west, middle, 2, 3, 3, 0, 5},
        {"refused: from outside", true, middle, east, 4, 3, -1, 0, 0},
        {"refused: to outside", false, middle, east, 3, -1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        PlanarPoint crossing{-1, -1, 0};
        double along = -1.0;
        const int edge = c.forward ? PolygonGeometry::FindIntersectionForward(square, c.a, c.b, c.from, c.to, crossing, along)
                                   : PolygonGeometry::FindIntersectionBackward(square, c.a, c.b, c.from, c.to, crossing, along);
        EXPECT_EQ(edge, c.edge) << c.what;
        // On a miss the output arguments are left unchecked, so callers should rely on the
        // returned index alone.
        if (c.edge >= 0) {
            EXPECT_EQ(crossing.x, c.x) << c.what;
            EXPECT_EQ(crossing.y, c.y) << c.what;
            EXPECT_GE(along, 0.0);
            EXPECT_LE(along, 1.0);
        }
    }
    PlanarPoint crossing;
    double along = 0.0;
    EXPECT_EQ(PolygonGeometry::FindIntersectionForward(Ring({{0, 0}}), west, east, 0, 0, crossing, along), -1);
}

// A simple 500-vertex ring around the origin: random radii at rising angles.
Vertices Star(std::mt19937& random, std::size_t n)
{
    std::uniform_real_distribution<double> radius(400.0, 1000.0);
    Vertices ring;
    for (std::size_t i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * double(i) / double(n);
        // Coordinates are rounded to whole numbers. The braces fix the order of the two random
        // draws, which keeps the ring repeatable.
        ring.push_back(PlanarPoint{std::round(radius(random) * std::cos(a)), std::round(radius(random) * std::sin(a)), -1});
    }
    return ring;
}

// A 500-vertex staircase: long horizontal and vertical runs to walk along.
Vertices Staircase(std::size_t steps)
{
    // Each step adds two vertices and the top two corners close the ring, so 249 steps give 2 x
    // 249 + 2 = 500 vertices.
    Vertices ring;
    for (std::size_t i = 0; i < steps; ++i) {
        ring.push_back(PlanarPoint{double(i) * 10.0, double(i) * 10.0, -1});
        ring.push_back(PlanarPoint{double(i + 1) * 10.0, double(i) * 10.0, -1});
    }
    ring.push_back(PlanarPoint{double(steps) * 10.0, double(steps) * 10.0, -1});
    ring.push_back(PlanarPoint{0.0, double(steps) * 10.0, -1});
    return ring;
}

void ExpectSameCrossings(const std::vector<PolygonCrossing>& grid, const std::vector<PolygonCrossing>& plain, int i)
{
    // Stops this helper when the sizes differ, because the loop indexes both lists by the same k.
    ASSERT_EQ(grid.size(), plain.size()) << i;
    for (std::size_t k = 0; k < grid.size(); ++k) {
        EXPECT_EQ(grid[k].kind, plain[k].kind) << i;
        EXPECT_EQ(grid[k].edge, plain[k].edge) << i;
        EXPECT_EQ(grid[k].first, plain[k].first) << i;
        EXPECT_EQ(grid[k].second, plain[k].second) << i;
    }
}

TEST(PolygonPartGridTest, AgreesWithThePlainTestsOnEveryEdge)
{
    std::mt19937 random(3);
    const LocalProjection mm(45.0, "mm");
    const Vertices rings[] = {Star(random, 500), Staircase(249)};
    int kinds[4] = {0, 0, 0, 0};
    int inside = 0;
    for (const Vertices& ring : rings) {
        ASSERT_GE(ring.size(), 500u);
        const PolygonPartGrid grid(ring, &mm);
        ASSERT_TRUE(grid.IsValid());
        const Extent& e = grid.GetExtent();
        // Reaches 50 units past the extent on each side, so queries outside the grid are tested
        // too.
        std::uniform_real_distribution<double> xs(e.GetWest() - 50, e.GetEast() + 50);
        std::uniform_real_distribution<double> ys(e.GetSouth() - 50, e.GetNorth() + 50);
        std::uniform_int_distribution<std::size_t> vertex(0, ring.size() - 1);
        for (int i = 0; i < 20000; ++i) {
            // Every fourth point sits exactly on a vertex's row or column.
            double x = xs(random), y = ys(random);
            if (i % 4 == 0)
                y = ring[vertex(random)].y;
            const bool plain = PolygonGeometry::IsPointInside(ring, x, y);
            ASSERT_EQ(grid.IsPointInside(x, y), plain) << i << " " << x << " " << y;
            inside += plain;
        }
        std::vector<PolygonCrossing> fromGrid, fromPlain;
        for (int i = 0; i < 3000; ++i) {
            PlanarPoint a{xs(random), ys(random), -1}, b{xs(random), ys(random), -1};
            // A third of the segments are arbitrary, a third join two vertices (possibly the same
            // one twice) and a third are horizontal at the height of a vertex, where touches and
            // runs occur.
            if (i % 3 == 1) {
                // Through vertices, and along the staircase's runs.
                a = ring[vertex(random)];
                b = ring[vertex(random)];
            } else if (i % 3 == 2) {
                a.y = b.y = ring[vertex(random)].y;
            }
            PolygonGeometry::FindCrossings(ring, a, b, fromPlain);
            EXPECT_EQ(grid.GetSegmentCrossings(a, b, fromGrid), !fromPlain.empty()) << i;
            ExpectSameCrossings(fromGrid, fromPlain, i);
            for (const PolygonCrossing& c : fromPlain)
                ++kinds[c.kind];
        }
    }
    // These counts guard against a pass without substance: agreement means little if the random
    // queries rarely hit the special cases.
    EXPECT_GT(inside, 1000);
    EXPECT_GT(kinds[PolygonCrossing::EdgeCrossed], 1000);
    EXPECT_GT(kinds[PolygonCrossing::RunAlongEdge], 100);
    EXPECT_GT(kinds[PolygonCrossing::VertexTouched], 100);
}

TEST(PolygonPartGridTest, QueriesThroughLibraryPointsAndSegments)
{
    const GeographicProjection geographic;
    const LocalProjection mm(45.0, "mm");
    Vertices square = Ring({{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}});
    const PolygonPartGrid grid(square, &mm);
    // The queries go to the copy, so they also show that a copied grid is complete.
    const PolygonPartGrid copy(grid);
    double lon = 0.0, lat = 0.0;
    mm.ToGeographic(500.0, 500.0, lon, lat);
    auto inside = spatialtest::MakePoint(lon, lat, &geographic);
    EXPECT_TRUE(copy.IsPointInside(inside.get())) << "converted into the grid's projection";
    // Plain coordinates are taken in the grid's own units, here millimetres, whereas a point
    // object carries its projection and is converted.
    EXPECT_FALSE(copy.IsPointInside(2000.0, 500.0));
    auto a = spatialtest::MakePoint(500.0, 500.0, &mm);
    auto b = spatialtest::MakePoint(1500.0, 500.0, &mm);
    LineSegment line(a.get(), b.get());
    std::vector<PolygonCrossing> crossings;
    ASSERT_TRUE(copy.GetSegmentCrossings(line, crossings));
    ASSERT_EQ(crossings.size(), 1u);
    EXPECT_EQ(crossings[0].kind, PolygonCrossing::EdgeCrossed);
    EXPECT_EQ(crossings[0].first, (PlanarPoint{1000.0, 500.0, -1}));
    // The copy refers to the same projection object, not to a duplicate, so that object has to
    // outlive the copy as well.
    EXPECT_EQ(copy.GetProjection(), &mm);
    EXPECT_FALSE(PolygonPartGrid(Ring({{0, 0}, {1, 1}}), &mm).IsValid());
}

}  // namespace
