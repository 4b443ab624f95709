#include "KXD4/FwSteps.hpp"

#include "KXD4/FwRings.hpp"


void SpeedValueRecompute() {}

void GuidanceSteerRelease() {}
void GuidanceSpacingRecompute() {}

void GuidanceRefreshRequest() {}
void RefreshWatch() {}
void SteeringStatusFlag() {}
void RemoteStatusWatch() {}
void PageRefreshPost() {}
void StatusAreaFlag() {}
void StatusValuesRefreshRequest() {}

void TransferTablesReset() {}
void StartupRecordsPost() {}
void GuidanceOptionStart() {}

void LangUnitsRedraw() {}
void SettingsStatusSend() {}
void SettingsRedraw() {}
void RunStateStatusSend() {}
void WakeStatusQueue() {}
void NodeFlagsReset() {}
void MachineValuesClear() {}

void DisplayStatusCode(std::uint8_t) {}
void StartupTextDraw(std::uint16_t) {}
void CalibrationResultShow(std::uint16_t) {}

