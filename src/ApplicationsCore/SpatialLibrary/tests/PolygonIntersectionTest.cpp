/*
 * Searches for the places where a path segment crosses the edges of one polygon part held in
 * longitude and latitude, and checks the records that come back. The fixture builds a shape with a
 * single four-cornered part, finalizes it and hands it to the search. Each test then sets a test
 * segment, and a reference segment from which distances are measured, before asking for crossings.
 * Expected distances come from GPSPosition.
 */
#include <vector>

#include <gtest/gtest.h>

#include "GPSDataObject/GPSPosition.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/PolygonIntersection.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"

namespace {

GPSPosition Position(double longitude, double latitude)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    p.SetLatitude(latitude);
    p.SetLongitude(longitude);
    return p;
}

// A field-sized square (about 80 m by 110 m) in longitude and latitude.
class PolygonIntersectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SpatialPart* part = nullptr;
        // AddPart hands the new part back through its reference argument, as AddPoint does below.
        // The corners go in counter-clockwise from the south-west, which makes edge 0 south, 1
        // east, 2 north and 3 west.
        m_shape.AddPart(part);
        for (const auto& [x, y] : {std::pair{10.0, 45.0}, {10.001, 45.0}, {10.001, 45.001}, {10.0, 45.001}}) {
            IPoint* point = nullptr;
            part->AddPoint(point);
            point->SetXY(x, y);
        }
        // A fatal failure here makes googletest skip the test body, so no test searches an
        // unfinished part.
        ASSERT_EQ(part->Finalize(), 0u);
        m_part = part;
        m_search.Initialize();
        ASSERT_TRUE(m_search.SetPolygonPart(m_part));
        m_search.SetReferenceLatitude(45.0004);
    }

    // Declared before the shape that takes its address, so it is constructed first and destroyed
    // after it.
    GeographicProjection m_geographic;
    SpatialShape m_shape{0, &m_geographic};
    SpatialPart* m_part = nullptr;
    PolygonIntersection m_search;
};

TEST_F(PolygonIntersectionTest, ASegmentAcrossTheSquareCrossesTwiceAtGeodesicDistances)
{
    const double a[2] = {9.9995, 45.0004}, b[2] = {10.0017, 45.0006};
    m_search.SetTestSegment(a[0], a[1], b[0], b[1]);
    m_search.SetReferenceSegment(a[0], a[1], b[0], b[1]);
    EXPECT_TRUE(m_search.QuickTest());
    std::vector<PolygonIntersectionCrossing> crossings;
    ASSERT_TRUE(m_search.FindCrossings(crossings));
    ASSERT_EQ(crossings.size(), 2u);

    const GPSPosition start = Position(a[0], a[1]);
    // The path runs west to east: it meets edge 3 first, drawn southward (180), then edge 1, drawn
    // northward (0).
    const double expectedEdges[2] = {3, 1};
    const double expectedHeadings[2] = {180.0, 0.0};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const PolygonIntersectionCrossing& c = crossings[std::size_t(i)];
        EXPECT_EQ(c.valid, 1);
        EXPECT_EQ(c.edgeIndex, expectedEdges[i]);
        EXPECT_EQ(c.pathSegmentIndex, -1);
        EXPECT_NEAR(c.edgeHeading, expectedHeadings[i], 1e-6);
        EXPECT_NEAR(c.x, i == 0 ? 10.0 : 10.001, 1e-12);
        // Distances count from the first point of the reference segment, here a, and not from the
        // polygon.
        EXPECT_NEAR(c.distance, start.GetDistanceTo(Position(c.x, c.y)), 1.0);
        EXPECT_EQ(c.referenceHeading, crossings[0].referenceHeading);
    }
    EXPECT_LT(crossings[0].distance, crossings[1].distance);

    // Measured from a reference segment beyond both crossings, pointing the
    // same way, the distances are negative.
    crossings.clear();
    m_search.SetReferenceSegment(b[0], b[1], b[0] + (b[0] - a[0]), b[1] + (b[1] - a[1]));
    ASSERT_TRUE(m_search.FindCrossings(crossings));
    const GPSPosition end = Position(b[0], b[1]);
    ASSERT_EQ(crossings.size(), 2u);
    for (const auto& c : crossings)
        EXPECT_NEAR(c.distance, -end.GetDistanceTo(Position(c.x, c.y)), 1.0);
}

TEST_F(PolygonIntersectionTest, QuickTestAndMisses)
{
    // A segment wholly inside the square fails both calls, because only the boundary counts.
    const struct {
        double x1, y1, x2, y2;
        bool quick;
        bool found;
    } cases[] = {
        {10.0002, 45.0002, 10.0008, 45.0008, false, false},  // inside the rectangle, no edge crossed
        {10.002, 45.0, 10.003, 45.001, false, false},        // beside it
        {9.999, 45.0005, 10.0005, 45.0005, true, true},      // into the square: one crossing
        {9.999, 45.0, 10.002, 45.0, true, true},             // along the south edge: a run only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x1);
        m_search.SetTestSegment(c.x1, c.y1, c.x2, c.y2);
        m_search.SetReferenceSegment(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(m_search.QuickTest(), c.quick);
        std::vector<PolygonIntersectionCrossing> crossings;
        EXPECT_EQ(m_search.FindCrossings(crossings), c.found);
    }
    // A run along an edge succeeds without a crossing record.
    std::vector<PolygonIntersectionCrossing> crossings;
    // The reference segment is still the one from the last case, which is this same line. A true
    // result promises no record for the edge run along, so callers must not index the vector on
    // it.
    m_search.SetTestSegment(9.999, 45.0, 10.002, 45.0);
    ASSERT_TRUE(m_search.FindCrossings(crossings));
    for (const auto& c : crossings)
        EXPECT_NE(c.edgeIndex, 0);
    // A null part is refused and also ends the use of the earlier one: the search fails although
    // its test segment is still set.
    EXPECT_FALSE(m_search.SetPolygonPart(nullptr));
    EXPECT_FALSE(m_search.FindCrossings(crossings));
}

}  // namespace
