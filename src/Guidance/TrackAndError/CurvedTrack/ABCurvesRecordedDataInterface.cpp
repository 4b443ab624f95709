/*
 * Gives the curve code one interface to a stored AB curve by forwarding its calls to m_storage.
 * One of the two set-up calls must come first, since they tell the storage which field and curve
 * to work on. AppendEndMarker alone builds on other methods, reading back the last point before it
 * writes.
 */
#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"

bool ABCurvesRecordedDataInterface::Initialize(const BDC_ERID& fieldId, const BDC_ERID& curveId,
                                               std::uint32_t reserved)
{
    m_reserved = reserved;
    return m_storage.Initialize(fieldId, curveId);
}

bool ABCurvesRecordedDataInterface::InitializeForEditing(const BDC_ERID& fieldId, const BDC_ERID& curveId)
{
    return m_storage.InitializeForEditing(fieldId, curveId);
}

bool ABCurvesRecordedDataInterface::AppendPoint(double east, double north, float rollCosine)
{
    return m_storage.AppendPoint(east, north, rollCosine);
}

// The marker is an ordinary point with kEndMarker in place of the roll cosine. Repeating the last
// position keeps the track from gaining a stray place.
bool ABCurvesRecordedDataInterface::AppendEndMarker()
{
    std::uint32_t count = 0;
    GetWritePartPointCount(count);
    if (count == 0)
        return m_storage.AppendPoint(0.0, 0.0, kEndMarker);
    double east = 0.0, north = 0.0;
    float rollCosine = 0.0f;
    // The index counts from 0, so with 5 points number 4 is read. Unless the answer is exactly 1,
    // no marker is written.
    if (ReadPoint(count - 1, east, north, rollCosine, false) != 1)
        return false;
    return m_storage.AppendPoint(east, north, kEndMarker);
}

bool ABCurvesRecordedDataInterface::SetShifts(double east, double north) { return m_storage.SetShifts(east, north); }

bool ABCurvesRecordedDataInterface::GetOrigin(double& latitude, double& longitude)
{
    return m_storage.GetAPoint(latitude, longitude);
}

bool ABCurvesRecordedDataInterface::GetShifts(double& east, double& north) { return m_storage.GetShifts(east, north); }

bool ABCurvesRecordedDataInterface::SaveField() { return m_storage.SaveField(); }

void ABCurvesRecordedDataInterface::Release() { m_storage.Release(); }

bool ABCurvesRecordedDataInterface::SetBPointHeadingAndSegments(double latitude, double longitude, float heading,
                                                                std::uint32_t segments)
{
    // All three values are passed on whatever the earlier calls answer.
    m_storage.SetNumberOfSegments(segments);
    m_storage.SetBPoint(latitude, longitude);
    return m_storage.SetHeading(heading);
}
