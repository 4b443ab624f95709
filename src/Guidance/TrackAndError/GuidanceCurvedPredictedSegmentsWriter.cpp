/*
 * Fills one predicted-segments record through the m_record pointer inherited from the reader base.
 * Plain fields go through the Set template, which tests for the record and assigns; the two
 * segment arrays and the field tag have their own code because they need an index check or a byte
 * copy. Storing a segment does not touch the matching count, so a producer sets both the segments
 * and their number.
 */
#include "TrackAndError/GuidanceCurvedPredictedSegmentsWriter.hpp"

#include <cstring>

bool GuidanceCurvedPredictedSegmentsWriter::SetPredictedSegment(std::uint32_t index,
                                                                const CurvedTrackLineSegment* segment)
{
    // The record is tested first, so nothing is dereferenced without one. The index is unsigned
    // and the last slot is MaxPredictedSegments - 1; a negative number converted by the caller
    // becomes huge and is refused too.
    if (m_record == nullptr || segment == nullptr || index >= GuidanceCurvedPredictedSegments::MaxPredictedSegments)
        return false;
    m_record->PredictedSegments[index] = *segment;
    return true;
}

bool GuidanceCurvedPredictedSegmentsWriter::SetNumPredictedSegments(std::uint32_t count)
{
    return Set(&GuidanceCurvedPredictedSegments::NumPredictedSegments, count);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetExtensionSegment(std::uint32_t index,
                                                                const CurvedTrackLineSegment* segment)
{
    // Same guard as for predicted segments, but against the extension array's own limit; the two
    // limits are not interchangeable.
    if (m_record == nullptr || segment == nullptr || index >= GuidanceCurvedPredictedSegments::MaxExtensionSegments)
        return false;
    m_record->ExtensionSegments[index] = *segment;
    return true;
}

// This count has eight bits while the predicted count has 32: a larger number is cut to its low
// byte before it arrives, so 256 would be stored as 0.
bool GuidanceCurvedPredictedSegmentsWriter::SetNumExtensionSegments(std::uint8_t count)
{
    return Set(&GuidanceCurvedPredictedSegments::NumExtensionSegments, count);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetCurvedOrigin(const GPSPosition& origin)
{
    return Set(&GuidanceCurvedPredictedSegments::CurvedOrigin, origin);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetFieldTag(const BDC_ERID& field)
{
    if (m_record == nullptr)
        return false;
    // The record's tag decides the length, so the ID has to supply at least that many bytes. The
    // bytes are copied as they are, with no terminator added.
    std::memcpy(m_record->FieldTag, field.GetID(), sizeof m_record->FieldTag);
    return true;
}

bool GuidanceCurvedPredictedSegmentsWriter::SetCurvedTrackRecordedData(GuidanceRecordedDataRead* reader)
{
    return Set(&GuidanceCurvedPredictedSegments::CurvedTrackRecordedData, reader);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetABCurveRecordedData(GuidanceRecordedDataRead* reader)
{
    return Set(&GuidanceCurvedPredictedSegments::ABCurveRecordedData, reader);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetNumRecordedPoints(std::uint32_t count)
{
    return Set(&GuidanceCurvedPredictedSegments::NumRecordedPoints, count);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetRefreshRecordedPath(std::uint8_t refresh)
{
    return Set(&GuidanceCurvedPredictedSegments::RefreshRecordedPath, refresh);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetNumABCurvePositiveTracks(std::uint32_t count)
{
    return Set(&GuidanceCurvedPredictedSegments::NumABCurvePositiveTracks, count);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetNumABCurveNegativeTracks(std::uint32_t count)
{
    return Set(&GuidanceCurvedPredictedSegments::NumABCurveNegativeTracks, count);
}

bool GuidanceCurvedPredictedSegmentsWriter::SetCurvedTrackUpdateFlag(std::uint8_t flag)
{
    return Set(&GuidanceCurvedPredictedSegments::CurvedTrackUpdateFlag, flag);
}
