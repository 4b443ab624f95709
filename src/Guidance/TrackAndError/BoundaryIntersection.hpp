#pragma once

#include <cstdint>

#include "GPSDataObject/GPSPosition.hpp"

class BR_Boundary;

// Where a pass meets the field boundary, as the turn built for that crossing
// remembers it. The boundary is not owned: the boundary data outlive the
// paths that refer to them.
struct BoundaryIntersection {
    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
    BR_Boundary* boundary = nullptr;
    std::int32_t edgeIndex = -1;
    bool minimizeSkips = true;
};
