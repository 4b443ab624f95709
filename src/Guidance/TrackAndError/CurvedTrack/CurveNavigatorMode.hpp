#pragma once

#include <cstdint>

struct SegmentListMessage;

// What the curve navigator asks of the tracking mode that owns it. The
// tracking modes live above the curve code, so the navigator holds its mode
// through this base, which the tracking-mode base derives from.
class CurveNavigatorMode {
public:
    virtual void SetEndOfPathState(bool state) = 0;
    virtual void SetSharpCurveState(bool state) = 0;
    // The mode publishes the first segments.count of segments.segments.
    virtual int SetPredictedSegments(const SegmentListMessage& segments) = 0;
    // True suppresses the end-of-path test at the line's last segment.
    virtual bool IsExtensionTrack(const std::int32_t* segmentId) = 0;
    // True drops the pending end-of-line extension.
    virtual bool IsExtensionEndTrack(const std::int32_t* segmentId) = 0;

protected:
    ~CurveNavigatorMode() = default;
};
