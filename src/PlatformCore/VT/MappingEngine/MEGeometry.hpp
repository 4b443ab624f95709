#pragma once

#include <cstdint>

// A point of the field's map frame: metres east (x) and north (y) of the
// field's reference point.
struct MEPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The empty extent has its minimum above its maximum, so that the first
// point taken in sets both.
struct MEExtent {
    static constexpr float kEmpty = 9999999.0f;
    float minX = kEmpty;
    float minY = kEmpty;
    float maxX = -kEmpty;
    float maxY = -kEmpty;

    void TakeIn(float x, float y)
    {
        if (x < minX)
            minX = x;
        if (y < minY)
            minY = y;
        if (x > maxX)
            maxX = x;
        if (y > maxY)
            maxY = y;
    }
};

// Saturating truncation toward zero: a world point far outside any surface
// still lands on some (clipped) pixel instead of overflowing.
inline std::int32_t METruncate(double value)
{
    if (!(value > -2147483648.0))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}
