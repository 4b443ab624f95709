/*
 * Passes the write side of a recorded track to the storage member inherited from the read side, so
 * a point appended here can be read back at once through ReadPoint. The storage takes points only
 * once its initialized flag is set, by a successful Initialize or directly by SetInitialized. Only
 * the end marker and the persistence switch add logic of their own.
 */
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"

bool CurvedTrackRecordedDataInterface::Initialize(BDC_ERID fieldId, std::uint32_t reserved, double originLatitude,
                                                  double originLongitude)
{
    m_reserved = reserved;
    return m_storage.Initialize(fieldId, originLatitude, originLongitude);
}

bool CurvedTrackRecordedDataInterface::AppendPoint(double east, double north, float rollCosine)
{
    return m_storage.AppendPoint(east, north, rollCosine);
}

bool CurvedTrackRecordedDataInterface::AppendEndMarker()
{
    std::uint32_t count = 0;
    GetPointCount(count);
    if (count == 0) {
        const bool appended = m_storage.AppendPoint(0.0, 0.0, kEndMarker);
        if (m_saveOnEmptyMarker) {
            // With background saving off, SaveField writes the layer before it returns. It is
            // switched on again afterwards whatever it was before.
            m_storage.SetBackgroundSave(false);
            m_storage.SaveField();
            m_storage.SetBackgroundSave(true);
        }
        return appended;
    }
    double east = 0.0, north = 0.0;
    float rollCosine = 0.0f;
    // With 12 points stored this reads index 11 and reuses its coordinates; the roll cosine read
    // is dropped for the marker. If the point cannot be read, no marker is added.
    if (ReadPoint(count - 1, east, north, rollCosine) != 1)
        return false;
    return m_storage.AppendPoint(east, north, kEndMarker);
}

bool CurvedTrackRecordedDataInterface::SetShifts(double east, double north) { return m_storage.SetShifts(east, north); }

bool CurvedTrackRecordedDataInterface::GetOrigin(double& latitude, double& longitude)
{
    return m_storage.GetOrigin(latitude, longitude);
}

bool CurvedTrackRecordedDataInterface::GetShifts(double& east, double& north)
{
    return m_storage.GetShifts(east, north);
}

bool CurvedTrackRecordedDataInterface::SaveField() { return m_storage.SaveField(); }

void CurvedTrackRecordedDataInterface::SetBackgroundSave(bool on) { m_storage.SetBackgroundSave(on); }

void CurvedTrackRecordedDataInterface::Release() { m_storage.Release(); }

bool CurvedTrackRecordedDataInterface::DeleteCurrentField() { return m_storage.DeleteCurrentField(); }

bool CurvedTrackRecordedDataInterface::DeleteAllFields() { return m_storage.DeleteAllFields(); }

void CurvedTrackRecordedDataInterface::SetPersistent(bool on)
{
    m_storage.SetPersistent(on);
    m_saveOnEmptyMarker = on;
}

void CurvedTrackRecordedDataInterface::SetInitialized(bool on) { m_storage.SetInitialized(on); }
