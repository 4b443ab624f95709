#pragma once

#include <cstdint>
#include <vector>

#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"

// Rings of (longitude, latitude) and (east, north) metres for the
// boundary tests, and a collection with its layer in the boundary
// projection.
namespace brtest {

struct LonLat {
    double longitude;
    double latitude;
};
using LonLatRing = std::vector<LonLat>;

struct Metres {
    double east;
    double north;
};

// Near 45 N 93 W; the scale is that of the ellipsoid there, good to a few
// parts in a million over a field.
constexpr double kOriginLatitude = 45.0;
constexpr double kOriginLongitude = -93.0;
constexpr double kMetresPerDegreeLatitude = 111131.745;
constexpr double kMetresPerDegreeLongitude = 78846.806;

inline LonLat At(const Metres& m)
{
    return {kOriginLongitude + m.east / kMetresPerDegreeLongitude,
            kOriginLatitude + m.north / kMetresPerDegreeLatitude};
}

inline LonLatRing Rectangle(double west, double south, double east, double north)
{
    return {At({west, south}), At({east, south}), At({east, north}), At({west, north})};
}

inline void Fill(BR_Boundary& boundary, const LonLatRing& ring)
{
    IPolygonPart* part = boundary.GetPolygonPart();
    for (const LonLat& p : ring) {
        IPoint* point = nullptr;
        part->AddPoint(point);
        point->SetXY(p.longitude, p.latitude);
    }
    boundary.Finalize();
}

// A collection whose layer is in its own geographic projection.
struct Collection {
    Collection() { collection.CreateLayer(&projection); }

    BR_Boundary* Add(std::uint8_t type, const LonLatRing& ring, bool passable = false)
    {
        BR_Boundary* boundary = collection.CreateBoundaryOfType(type);
        boundary->SetPassable(passable);
        Fill(*boundary, ring);
        return boundary;
    }

    GeographicProjection projection;
    BR_BoundaryCollection collection;
};

}  // namespace brtest
