/*
 * Resets the track 0 record and gives its two end points and its writer's setters, each of which
 * copes with a missing record.
 */
#include "TrackAndError/GuidanceMappingTrackZero.hpp"

void GuidanceMappingTrackZero::Reset()
{
    // The qualified call matters: PrepareUpdateMessage is overridden to call Reset, so an
    // unqualified call would recurse without end.
    IPCCommonDataObject::PrepareUpdateMessage();
    TrackZeroLine.Reset();
    TrackZeroSpacing = 0.0;
}

GPSPosition GuidanceMappingTrackZeroReader::GetPointA() const
{
    return m_record != nullptr ? m_record->TrackZeroLine.aPoint : GPSPosition(GPSPosition::UNITS_MILLIMETRES);
}

GPSPosition GuidanceMappingTrackZeroReader::GetPointB() const
{
    return m_record != nullptr ? m_record->TrackZeroLine.bPoint : GPSPosition(GPSPosition::UNITS_MILLIMETRES);
}

int GuidanceMappingTrackZeroWriter::SetLine(const ABLine& line)
{
    if (m_record == nullptr)
        return 0;
    m_record->TrackZeroLine = line;
    return 1;
}

bool GuidanceMappingTrackZeroWriter::SetTrackSpacing(double spacing)
{
    // Written as a negated comparison so that NaN is refused along with negative numbers; zero is
    // accepted.
    if (m_record == nullptr || !(spacing >= 0.0))
        return false;
    m_record->TrackZeroSpacing = spacing;
    return true;
}
