#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// A circle track: its centre (a millimetre position, its coordinates also
// kept as doubles) and the radius offset and radial heading that track and
// error writes when it defines or adjusts the circle.
class Circle {
public:
    Circle();
    virtual ~Circle() = default;
    Circle(const Circle&) = default;
    Circle& operator=(const Circle&) = default;

    void Reset();
    bool IsValid() const { return center.IsLatLonSet(); }

    GPSPosition center;
    double centerLatitude = 0.0;
    double centerLongitude = 0.0;
    double radiusOffset = 0.0;
    float radialHeading = 0.0f;
};
