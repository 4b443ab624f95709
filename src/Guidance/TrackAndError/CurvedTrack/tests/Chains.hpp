#pragma once

#include <cmath>
#include <cstdint>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"

// Hand-built segment chains for the navigator's tests.
inline CurvedTrackLineSegment Segment(double startEast, double startNorth, double endEast, double endNorth,
                                      std::int32_t id = 1)
{
    CurvedTrackLineSegment segment;
    segment.SetStart(startEast, startNorth);
    segment.SetEnd(endEast, endNorth);
    segment.SetId(id);
    return segment;
}

// Every segment starts where the one before it ends.
inline bool Connected(const CurveTrackSegmentContainer& chain)
{
    const CurvedTrackLineSegment* previous = nullptr;
    for (const auto& segment : chain.Items()) {
        if (previous != nullptr && (std::fabs(previous->GetEndEast() - segment.GetStartEast()) > 1e-6 ||
                                    std::fabs(previous->GetEndNorth() - segment.GetStartNorth()) > 1e-6))
            return false;
        previous = &segment;
    }
    return true;
}
