#pragma once

#include <cstdint>

#include "CurvedTrack/CurvedTrackRecordedDataRead.hpp"
#include "CurvedTrack/GuidanceRecordedDataInterface.hpp"

// The adaptive curved track of a field as the curve mode writes it and the
// segment code and the map read it. Destroyed through the read side.
class CurvedTrackRecordedDataInterface : public GuidanceRecordedDataInterface, public CurvedTrackRecordedDataRead {
public:
    bool Initialize(BDC_ERID fieldId, std::uint32_t reserved, double originLatitude, double originLongitude) override;
    bool AppendPoint(double east, double north, float rollCosine) override;
    // A marker on an empty track stands at (0, 0) and is saved at once, so
    // that the track's item exists; later ones repeat the last position.
    bool AppendEndMarker() override;
    bool SetShifts(double east, double north) override;
    bool GetOrigin(double& latitude, double& longitude) override;
    bool GetShifts(double& east, double& north) override;
    bool SaveField() override;
    void SetBackgroundSave(bool on) override;
    void Release() override;

    bool DeleteCurrentField();
    bool DeleteAllFields();
    // The storage's flag and the save of the first marker go together: a
    // track kept only in memory has nothing to save.
    void SetPersistent(bool on);
    void SetInitialized(bool on);

private:
    bool m_saveOnEmptyMarker = true;
};
