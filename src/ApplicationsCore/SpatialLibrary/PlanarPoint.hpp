#pragma once

#include <cstdint>

class Vector;

// A position in some planar projection, with a tag its user may set. The
// vertex type of the polygon geometry.
struct PlanarPoint {
    double x = 0.0;
    double y = 0.0;
    std::int32_t tag = -1;

    // The point moved by the vector; the tag of a computed point is -1.
    PlanarPoint operator+(const Vector& v) const;
    bool operator==(const PlanarPoint& other) const { return x == other.x && y == other.y; }
};
