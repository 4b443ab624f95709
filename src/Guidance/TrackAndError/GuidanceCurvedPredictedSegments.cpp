#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"

#include <cstring>

namespace {

double Coordinate(const CurvedTrackLineSegment* segment, double (CurvedTrackLineSegment::*get)() const)
{
    return segment != nullptr ? (segment->*get)() : 0.0;
}

}  // namespace

void GuidanceCurvedPredictedSegments::Reset()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    NumPredictedSegments = 0;
    for (auto& segment : PredictedSegments)
        segment.Reset();
    for (auto& segment : ExtensionSegments)
        segment.Reset();
    CurvedOrigin.Invalidate();
    CurvedTrackRecordedData = nullptr;
    ABCurveRecordedData = nullptr;
    NumRecordedPoints = 0;
    RefreshRecordedPath = 0;
    std::memset(FieldTag, 0, sizeof FieldTag);
    NumABCurvePositiveTracks = NumABCurveNegativeTracks = 0;
    CurvedTrackUpdateFlag = 0;
    NumExtensionSegments = 0;
}

const CurvedTrackLineSegment* GuidanceCurvedPredictedSegmentsReader::Predicted(std::uint32_t index) const
{
    return m_record != nullptr && index < GuidanceCurvedPredictedSegments::MaxPredictedSegments
               ? &m_record->PredictedSegments[index]
               : nullptr;
}

const CurvedTrackLineSegment* GuidanceCurvedPredictedSegmentsReader::Extension(std::uint32_t index) const
{
    return m_record != nullptr && index < GuidanceCurvedPredictedSegments::MaxExtensionSegments
               ? &m_record->ExtensionSegments[index]
               : nullptr;
}

double GuidanceCurvedPredictedSegmentsReader::GetPredictedStartEast(std::uint32_t i) const
{
    return Coordinate(Predicted(i), &CurvedTrackLineSegment::GetStartEast);
}
double GuidanceCurvedPredictedSegmentsReader::GetPredictedStartNorth(std::uint32_t i) const
{
    return Coordinate(Predicted(i), &CurvedTrackLineSegment::GetStartNorth);
}
double GuidanceCurvedPredictedSegmentsReader::GetPredictedEndEast(std::uint32_t i) const
{
    return Coordinate(Predicted(i), &CurvedTrackLineSegment::GetEndEast);
}
double GuidanceCurvedPredictedSegmentsReader::GetPredictedEndNorth(std::uint32_t i) const
{
    return Coordinate(Predicted(i), &CurvedTrackLineSegment::GetEndNorth);
}
double GuidanceCurvedPredictedSegmentsReader::GetExtensionStartEast(std::uint32_t i) const
{
    return Coordinate(Extension(i), &CurvedTrackLineSegment::GetStartEast);
}
double GuidanceCurvedPredictedSegmentsReader::GetExtensionStartNorth(std::uint32_t i) const
{
    return Coordinate(Extension(i), &CurvedTrackLineSegment::GetStartNorth);
}
double GuidanceCurvedPredictedSegmentsReader::GetExtensionEndEast(std::uint32_t i) const
{
    return Coordinate(Extension(i), &CurvedTrackLineSegment::GetEndEast);
}
double GuidanceCurvedPredictedSegmentsReader::GetExtensionEndNorth(std::uint32_t i) const
{
    return Coordinate(Extension(i), &CurvedTrackLineSegment::GetEndNorth);
}

GPSPosition GuidanceCurvedPredictedSegmentsReader::GetCurvedOrigin() const
{
    return m_record != nullptr ? m_record->CurvedOrigin : GPSPosition(GPSPosition::UNITS_CENTIMETRES);
}

BDC_ERID GuidanceCurvedPredictedSegmentsReader::GetFieldTag() const
{
    return m_record != nullptr ? BDC_ERID(m_record->FieldTag) : BDC_ERID();
}
