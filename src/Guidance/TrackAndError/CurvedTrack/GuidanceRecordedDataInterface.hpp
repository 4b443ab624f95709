#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"

// The write side of recorded guidance lines, as the tracking modes use it
// (never deleted through this interface, which has no virtual destructor).
// This base stores nothing: every operation answers false or does nothing.
class GuidanceRecordedDataInterface {
public:
    virtual bool Initialize(BDC_ERID fieldId, std::uint32_t reserved, double originLatitude, double originLongitude);
    virtual bool AppendPoint(double east, double north, float rollCosine);
    // Closes the line: a point with the end marker as its roll cosine.
    virtual bool AppendEndMarker();
    virtual bool SetShifts(double east, double north);
    virtual bool GetOrigin(double& latitude, double& longitude);
    virtual bool GetShifts(double& east, double& north);
    virtual bool SaveField();
    virtual void SetBackgroundSave(bool on);
    virtual void Release();

    // The roll cosine that marks the end of a recorded line.
    static constexpr float kEndMarker = 999.9f;
};
