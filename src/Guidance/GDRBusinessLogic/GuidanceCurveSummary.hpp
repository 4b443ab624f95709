#pragma once

#include <cmath>
#include <cstdint>

class GPSPosition;

// What the business logic keeps of an AB curve or an adaptive curve: the
// line's end points and heading as the catalog stores them, its segment
// count and its shift. Valid when any of the four coordinates is non-zero.
// Shifts are millimetres, as track and error sends them; the catalog's
// centimetres are converted when a curve is loaded.
struct GuidanceCurveSummary {
    bool valid = false;
    double aLatitude = 0.0;
    double aLongitude = 0.0;
    double bLatitude = 0.0;
    double bLongitude = 0.0;
    float heading = 0.0f;
    std::int32_t numberOfSegments = 0;
    double eastShift = 0.0;   // mm
    double northShift = 0.0;  // mm

    double TotalShift() const { return std::sqrt(eastShift * eastShift + northShift * northShift); }
    // From the A point to a position (mm); 0 when either is not set.
    double DistanceFromA(const GPSPosition& position) const;
};
