#pragma once

#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLine.hpp"
#include "IPC/SyncComponent.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

// The worked example's point A and a mode that follows its line.
namespace {

constexpr double kLatitudeA = 45.0;
constexpr double kLongitudeA = -93.0;

inline GPSPosition PointA()
{
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(kLatitudeA);
    a.SetLongitude(kLongitudeA);
    return a;
}

// The worked example's line: north through A, tracks 3 m apart.
inline ABLine NorthThroughA()
{
    ABLine line;
    GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
    PointA().OffsetAlongHeading(b, 100000.0, 0.0f);
    line.SetAPoint(PointA());
    line.SetBPoint(b);
    line.SetHeading(0.0f);
    return line;
}

// A mode on that line that counts its navigations and keeps the last point
// it was given. Only the task's thread touches it while the task runs; the
// test reads it after a message from the task.
class LineMode : public TrackingModeTask {
public:
    bool DetermineTrack() override
    {
        TrackAndErrorData& data = GetSystemTrackAndErrorData();
        data.SetLine(NorthThroughA());
        data.SetTrackSpacing(3000.0);
        return true;
    }
    bool Navigate(const GPSPosition& fix) override
    {
        ++navigations;
        last = fix;
        return TrackingModeTask::Navigate(fix);
    }
    std::uint8_t GetSteeringCapability() override { return SteeringCapability; }
    bool SetTrackSpacing(double) override { return true; }
    bool CheckTrack() override { return true; }

    int navigations = 0;
    GPSPosition last{GPSPosition::UNITS_MILLIMETRES};
};

// The business logic the task waits for, up and running or gone.
inline void SetBusinessLogicRunning(bool running)
{
    GetSyncComponent();
    for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING}) {
        if (running)
            SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES), flag);
        else
            SyncComponent::ResetSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                         flag);
    }
}

} // namespace
