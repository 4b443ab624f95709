#include "BoomSectionControl/BSCTask.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {

// The implement slot whose reference position places the boom.
constexpr std::uint32_t kImplementSlot = 0;
constexpr std::uint32_t kGearUnknown = 3;

}  // namespace

void BSCTask::HandleGPSUpdate(const IPCMessage& message)
{
    const UpdateBytes update = UpdateOf(message);
    bool usable = false;
    GPSPosition reference;
    float groundSpeed = 0.0f;
    std::uint32_t gear = kGearUnknown;
    {
        SystemGPSDataObjectReader system(update.data());
        if (system.IsValidCopy() && system.IsValid()) {
            const GPSDataObject* record = system.IsImplementGPSDataValid(kImplementSlot)
                                              ? system.GetImplementGPSDataObject(kImplementSlot)
                                              : system.GetMachineGPSDataObject();
            const GPSPosition* position = system.GetImplementReferencePosition(kImplementSlot);
            if (record != nullptr && position != nullptr) {
                GPSDataObjectReader gps(record);
                if (!gps.GetSpeed(groundSpeed, false))
                    groundSpeed = 0.0f;
                gear = gps.GetIntGear();
                reference = *position;
                usable = position->IsLatLonSet() && gps.GetCopied() == 0 && !gps.IsCleared();
            }
        }
    }
    if (!usable) {
        if (m_gpsLossState == BSC_GPS_FINE) {
            m_gpsLossTimer.Start(TIMER_ONE_SHOT, GPS_LOSS_MS, GPS_LOSS_TIMER_ID);
            m_gpsLossState = BSC_GPS_MISSING;
        }
    } else {
        m_gpsLossTimer.Stop();
        m_gpsLossState = BSC_GPS_FINE;
        m_offsetPosition.Update(reference);
        double degrees = 0.0;
        if (reference.GetLongitude(degrees))
            m_longitudeFilter.Add(degrees);
        if (reference.GetLatitude(degrees))
            m_latitudeFilter.Add(degrees);
        (void)groundSpeed;
        (void)gear;
    }
    if (m_state == BSC_STATE_RUNNING)
        OperationUpdate();
}

std::uint32_t BSCTask::UpdateAcceleration(double, std::int32_t) { return SC_FAIL; }

std::uint32_t BSCTask::UpdateHeading(std::uint32_t, double, std::int32_t) { return SC_FAIL; }

std::uint32_t BSCTask::UpdateTurnRadius() { return SC_FAIL; }

std::uint32_t BSCTask::CalculateVirtualSectionPosition(BSCDataObject*, std::uint32_t) { return SC_FAIL; }

double BSCTask::GetLookAheadOnTime() { return 0.0; }

double BSCTask::GetLookAheadOffTime() { return 0.0; }

void BSCTask::CalculateLookAheadOffset(double, std::uint32_t, double& dx, double& dy, double& angle)
{
    dx = 0.0;
    dy = 0.0;
    angle = 0.0;
}

void BSCTask::CalculateLookAheadPositions(BSCDataObject*, std::uint32_t) {}

std::uint32_t BSCTask::ClampToGrid(double&, double&) { return SC_SUCCESS; }

void BSCTask::OperationUpdate() {}

void BSCTask::ExtendEdgeSection(BscSection&, std::uint32_t) {}

void BSCTask::SuspendSections() {}
