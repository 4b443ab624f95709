#include "TrackAndError/GuidanceMappingTrackZero.hpp"

void GuidanceMappingTrackZero::Reset()
{
    IPCCommonDataObject::PrepareUpdateMessage();
    TrackZeroLine.Reset();
    TrackZeroSpacing = 0.0;
}

GPSPosition GuidanceMappingTrackZeroReader::GetPointA() const
{
    return record != nullptr ? record->TrackZeroLine.aPoint : GPSPosition(GPSPosition::UNITS_MILLIMETRES);
}

GPSPosition GuidanceMappingTrackZeroReader::GetPointB() const
{
    return record != nullptr ? record->TrackZeroLine.bPoint : GPSPosition(GPSPosition::UNITS_MILLIMETRES);
}

int GuidanceMappingTrackZeroWriter::SetLine(const ABLine& line)
{
    if (record == nullptr)
        return 0;
    record->TrackZeroLine = line;
    return 1;
}

bool GuidanceMappingTrackZeroWriter::SetTrackSpacing(double spacing)
{
    if (record == nullptr || !(spacing >= 0.0))
        return false;
    record->TrackZeroSpacing = spacing;
    return true;
}
