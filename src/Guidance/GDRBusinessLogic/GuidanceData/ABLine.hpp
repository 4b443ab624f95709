#pragma once

#include "GPSDataObject/GPSPosition.hpp"

// A straight guidance line through an A and a B point (millimetre positions)
// with its heading. The coordinates are also kept as plain doubles, equal to
// the points', because that is what the line's users compare and store.
class ABLine {
public:
    ABLine();
    virtual ~ABLine() = default;
    ABLine(const ABLine&) = default;
    ABLine& operator=(const ABLine&) = default;

    void Reset();
    // Both points hold a position.
    bool IsValid() const { return aPoint.IsLatLonSet() && bPoint.IsLatLonSet(); }
    float GetHeading() const { return heading; }
    // 1 when set, 2 (nothing changed) when the position is not set.
    int SetAPoint(const GPSPosition& position);
    int SetBPoint(const GPSPosition& position);
    // 1 when set, 9 (nothing changed) outside [0, 360).
    int SetHeading(float value);

    GPSPosition aPoint;
    GPSPosition bPoint;
    double aLatitude = 0.0;
    double aLongitude = 0.0;
    double bLatitude = 0.0;
    double bLongitude = 0.0;
    float heading = 0.0f;
};
