#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// The geographic bounding rectangle of one boundary or of a whole boundary
// collection. A corner counts as set only when both of its coordinates are
// non-zero, so a point on the equator or the prime meridian cannot start the
// rectangle: the next point replaces it instead of widening it.
class BR_MinimumBoundingRectangle {
public:
    BR_MinimumBoundingRectangle();
    BR_MinimumBoundingRectangle(const BR_MinimumBoundingRectangle& other);
    BR_MinimumBoundingRectangle& operator=(const BR_MinimumBoundingRectangle& other);
    virtual ~BR_MinimumBoundingRectangle() = default;

    void Reset();
    void IncludePoint(double longitude, double latitude);
    void IncludePosition(const GPSPosition& position);
    void Include(const BR_MinimumBoundingRectangle& other);

    bool IsSet() const { return southWest.IsLatLonSet() && northEast.IsLatLonSet(); }
    GPSPosition GetSouthWest() const { return southWest; }
    GPSPosition GetNorthEast() const { return northEast; }
    // Not valid when a corner is not set.
    GPSPosition GetCenter() const;

private:
    GPSPosition southWest;
    GPSPosition northEast;
};
