#include "KXD4/FwSteps.hpp"

#include "KXD4/FwRings.hpp"

void InfoModeStep() {}
void SetupModeStep() {}

void ServiceReminderCheck() {}
void SettingsChangeApply() {}
void DisplayStatusSend() {}
void RemoteSelectFollow() {}
void SpeedValueRecompute() {}
void CcdTransmitStep() {}
void LabelDrawStep() {}
void RunQueueDrawNext() {}
void CcdRelaySend() {}
void CcdValueBroadcast() {}
void ShareNamesDraw200() {}
void ShareNamesDraw233() {}

void GuidanceStep() {}
void SpeedRequestCheck() {}
void SpeedSelect() {}
void SpeedDeviationWatch() {}
void DistanceCount() {}
void WindowValueRefresh() {}
void SpeedDistanceSend() {}
void WheelSpeedSend() {}

void WorkInputPoll() {}
void WindowStep() {}
void HelmsureValueSend() {}
void GuidanceStatusBroadcast() {}
void AreaCount() {}
void FuelEstimate() {}
void GpsWatch() {}
void GuidanceRefreshRequest() {}
void RefreshWatch() {}
void SteeringStatusFlag() {}
void RemoteStatusWatch() {}
void PageRefreshPost() {}
void StatusAreaFlag() {}
void StatusValuesRefreshRequest() {}

void TransferTablesReset() {}
void CcdRelayTableReset() {}
void LangListsBuild() {}
void StartupRecordsPost() {}
void GuidanceOptionStart() {}
void RunTopLinesAssign() {}
void GuidanceReference() {}
void NavSelectPoint() {}

void LangUnitsRedraw() {}
void SettingsMarkChanged() {}
void SettingsStatusSend() {}
void SettingsRedraw() {}
void RunStateStatusSend() {}
void WakeStatusQueue() {}
void NodeFlagsReset() {}
void MachineValuesClear() {}
void CcdAfterDispatch() {}

void DisplayStatusCode(std::uint8_t) {}
void StartupTextDraw(std::uint16_t) {}
void CcdSubscribeAtPrimary(std::uint8_t) {}
void CalibrationResultShow(std::uint16_t) {}

bool CcdHasHandler(std::uint8_t firstByte)
{
    static constexpr std::uint8_t kHandled[] = {25, 40, 59, 72, 73, 104, 113, 122, 153, 177, 182, 188, 199};
    for (std::uint8_t byte : kHandled)
        if (byte == firstByte)
            return true;
    return false;
}

void CcdHandle(const std::uint8_t*, std::uint32_t) {}
