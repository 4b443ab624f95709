#pragma once

#include <cstdint>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"

// What the navigator hands the curve modes: a count and the segments.
struct SegmentListMessage {
    std::uint32_t count = 0;
    CurveTrackSegmentContainer segments;

    void Clear()
    {
        segments.Clear();
        count = static_cast<std::uint32_t>(segments.Size());
    }
};
