#pragma once

#include <cstdint>

#include "KXD4/FwDiag.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwFuel.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWindows.hpp"
#include "KXD4/FwWork.hpp"

// The steps of the firmware's modules that are not built yet: each is
// called where the main program calls it and does nothing.

// The mode handlers.
void InfoModeStep();
void SetupModeStep();

// Steps of the pass.
void SettingsChangeApply();
void DisplayStatusSend();
void RemoteSelectFollow();
void SpeedValueRecompute();
void CcdRelaySend();
void CcdValueBroadcast();
void ShareNamesDraw200();
void ShareNamesDraw233();

// The scheduler's chains.
void GuidanceStep();
void SpeedDistanceSend();
void WheelSpeedSend();

// Inside the periodic jobs.
void HelmsureValueSend();
void GuidanceStatusBroadcast();
void GpsWatch();
void GuidanceRefreshRequest();
void RefreshWatch();
void SteeringStatusFlag();
void RemoteStatusWatch();
void PageRefreshPost();
void StatusAreaFlag();
void StatusValuesRefreshRequest();

// Initialisation.
void TransferTablesReset();
void CcdRelayTableReset();
void LangListsBuild();
void StartupRecordsPost();
void GuidanceOptionStart();
void GuidanceReference();

// Language, sleep and the rings.
void LangUnitsRedraw();
void SettingsMarkChanged();
void SettingsStatusSend();
void SettingsRedraw();
void RunStateStatusSend();
void WakeStatusQueue();
void NodeFlagsReset();
void MachineValuesClear();
void CcdAfterDispatch();

// With a value.
void DisplayStatusCode(std::uint8_t code);
void StartupTextDraw(std::uint16_t text);
void CcdSubscribeAtPrimary(std::uint8_t value);
void CalibrationResultShow(std::uint16_t text);

// The guidance tick's parts the curve guidance calls.
void GuidanceSteerRelease();
void GuidanceSpacingRecompute();
