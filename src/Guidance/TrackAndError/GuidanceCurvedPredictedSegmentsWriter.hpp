#pragma once

#include <cstdint>

#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"

// The producer's hold on the copy of the predicted segments it fills for the
// map; the copy stays locked while the writer lives. Without an object every
// setter writes nothing and answers false.
class GuidanceCurvedPredictedSegmentsWriter : public GuidanceCurvedPredictedSegmentsReader {
public:
    explicit GuidanceCurvedPredictedSegmentsWriter(GuidanceCurvedPredictedSegments* object)
        : GuidanceCurvedPredictedSegmentsReader(object)
    {
    }
    explicit GuidanceCurvedPredictedSegmentsWriter(const std::uint8_t* updateMessage)
        : GuidanceCurvedPredictedSegmentsReader(updateMessage)
    {
    }

    // Segments are copied; an index past the array or no segment writes
    // nothing and answers false.
    bool SetPredictedSegment(std::uint32_t index, const CurvedTrackLineSegment* segment);
    bool SetNumPredictedSegments(std::uint32_t count);
    bool SetExtensionSegment(std::uint32_t index, const CurvedTrackLineSegment* segment);
    bool SetNumExtensionSegments(std::uint8_t count);
    bool SetCurvedOrigin(const GPSPosition& origin);
    bool SetFieldTag(const BDC_ERID& field);
    // The readers are kept as pointers: the map reads the recorded points
    // through them in this process, for as long as their mode lives.
    bool SetCurvedTrackRecordedData(GuidanceRecordedDataRead* reader);
    bool SetABCurveRecordedData(GuidanceRecordedDataRead* reader);
    bool SetNumRecordedPoints(std::uint32_t count);
    bool SetRefreshRecordedPath(std::uint8_t refresh);
    bool SetNumABCurvePositiveTracks(std::uint32_t count);
    bool SetNumABCurveNegativeTracks(std::uint32_t count);
    bool SetCurvedTrackUpdateFlag(std::uint8_t flag);

private:
    template <typename F, typename V>
    bool Set(F GuidanceCurvedPredictedSegments::*field, const V& value)
    {
        if (m_record == nullptr)
            return false;
        m_record->*field = value;
        return true;
    }
};
