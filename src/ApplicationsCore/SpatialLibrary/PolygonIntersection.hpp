#pragma once

#include <cstdint>
#include <vector>

#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/PlanarPoint.hpp"

class SpatialPart;

// One place where a test segment crosses a polygon part, measured in the
// local projection ("mm") around the reference latitude.
struct PolygonIntersectionCrossing {
    std::uint8_t valid = 0;
    double x = 0.0;  // longitude
    double y = 0.0;  // latitude
    // Along the reference segment from its first point, positive in its direction.
    double distance = 0.0;
    std::int32_t edgeIndex = -1;
    std::int32_t pathSegmentIndex = -1;
    double edgeHeading = 0.0;
    double referenceHeading = 0.0;
};

// Finds where a segment given in longitude and latitude crosses a polygon
// part, and measures each crossing along a reference segment. Edge
// crossings and vertex touches count; a run along an edge has no single
// crossing point and is left out.
class PolygonIntersection {
public:
    PolygonIntersection();
    ~PolygonIntersection();
    PolygonIntersection(const PolygonIntersection&) = delete;
    PolygonIntersection& operator=(const PolygonIntersection&) = delete;

    void Initialize();
    // The part is kept, not owned; false for none.
    bool SetPolygonPart(const SpatialPart* part);
    void SetReferenceLatitude(double latitude);
    void SetTestSegment(double longitude1, double latitude1, double longitude2, double latitude2);
    void SetReferenceSegment(double longitude1, double latitude1, double longitude2, double latitude2);
    // True when the test segment crosses an edge of the part's extent rectangle.
    bool QuickTest() const;
    // Appends the crossings; true when the part's crossing query found any
    // meeting at all (which may be runs along edges only).
    bool FindCrossings(std::vector<PolygonIntersectionCrossing>& out) const;

private:
    PlanarPoint InPart(const PlanarPoint& geographic) const;
    PlanarPoint GeographicOf(const PlanarPoint& inPart) const;
    PlanarPoint Local(const PlanarPoint& geographic) const;

    bool m_initialized = false;
    const SpatialPart* m_part = nullptr;
    GeographicProjection m_geographic;
    LocalProjection m_local;
    PlanarPoint m_test[2];
    PlanarPoint m_reference[2];
};
