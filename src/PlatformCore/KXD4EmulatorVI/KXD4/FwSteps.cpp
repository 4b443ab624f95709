#include "KXD4/FwSteps.hpp"

#include "KXD4/FwRings.hpp"

void SetupModeStep() {}

void SettingsChangeApply() {}
void DisplayStatusSend() {}
void RemoteSelectFollow() {}
void SpeedValueRecompute() {}
void CcdRelaySend() {}
void CcdValueBroadcast() {}
void ShareNamesDraw200() {}
void ShareNamesDraw233() {}

void GuidanceStep() {}
void GuidanceSteerRelease() {}
void GuidanceSpacingRecompute() {}
void SpeedDistanceSend() {}
void WheelSpeedSend() {}

void HelmsureValueSend() {}
void GuidanceStatusBroadcast() {}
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
void StartupRecordsPost() {}
void GuidanceOptionStart() {}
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
