#pragma once

#include <cstdint>
#include <vector>

#include "GPSDataObject/GPSPosition.hpp"

class BR_Boundary;
class PathBase;

// One crossing of a path with a boundary, as the boundary search finds it,
// the intersection store keeps it and the transition monitors and collision
// detection read it. Copied by value; the path and the boundary are not owned.
struct PathIntersection {
    std::uint8_t valid = 0;
    PathBase* path = nullptr;
    BR_Boundary* boundary = nullptr;
    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
    // Along the path's reference segment as found; ahead of the guided point,
    // or back to it when passed, as reported.
    double distance = 0.0;
    // The crossed edge of the boundary polygon, by its first vertex.
    std::int32_t boundaryEdgeIndex = -1;
    std::int32_t pathId = 0;
    // The crossing segment of a turn; -1 on a straight pass.
    std::int32_t segmentIndex = -1;
    // Given by the store from 1 up, never reused.
    std::int32_t id = 0;
    double pathHeading = 0.0;
    std::uint8_t forward = 1;
    std::uint8_t offsetDone = 0;
    // 0 until classified.
    std::uint16_t transitionCode = 0;
    double transitionOffset = 0.0;
    // From point A of a pass, or from the start of a turn's segment.
    double alongDistance = 0.0;
    double boundaryEdgeHeading = 0.0;
    std::uint8_t reported = 0;
    std::uint8_t ignored = 0;
};

using PathIntersectionList = std::vector<PathIntersection>;
