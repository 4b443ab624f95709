/*
 * Stands in for a real tracking mode: it stores each notification so that it can be inspected
 * later, and answers extension queries from two id sets filled beforehand.
 */
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "CurvedTrack/CurveNavigatorMode.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"

// A tracking mode that keeps what the navigator tells it.
class RecordingMode : public CurveNavigatorMode {
public:
    void SetEndOfPathState(bool state) override { endOfPath.push_back(state); }
    void SetSharpCurveState(bool state) override { sharpCurve.push_back(state); }
    // Keeps just the latest list; the counter tells repeated calls apart. Returning 0 is fixed.
    int SetPredictedSegments(const SegmentListMessage& segments) override
    {
        predicted = segments;
        ++predictions;
        return 0;
    }
    // Dereferences the id unchecked, so it must not be null.
    bool IsExtensionTrack(const std::int32_t* segmentId) override { return extensionTracks.count(*segmentId) != 0; }
    bool IsExtensionEndTrack(const std::int32_t* segmentId) override
    {
        return extensionEndTracks.count(*segmentId) != 0;
    }

    std::vector<bool> endOfPath;
    std::vector<bool> sharpCurve;
    SegmentListMessage predicted;
    int predictions = 0;
    std::set<std::int32_t> extensionTracks;
    std::set<std::int32_t> extensionEndTracks;
};
