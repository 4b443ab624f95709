#pragma once

#include <cstdint>

#include "KXD4/FwDiag.hpp"
#include "KXD4/FwModes.hpp"
#include "KXD4/FwNav.hpp"
#include "KXD4/FwNodes.hpp"
#include "KXD4/FwRunQueue.hpp"
#include "KXD4/FwSetupMode.hpp"
#include "KXD4/FwFuel.hpp"
#include "KXD4/FwGuidance.hpp"
#include "KXD4/FwGuidanceSetup.hpp"
#include "KXD4/FwRelay.hpp"
#include "KXD4/FwSilentNames.hpp"
#include "KXD4/FwStatus.hpp"
#include "KXD4/FwSpeed.hpp"
#include "KXD4/FwWindows.hpp"
#include "KXD4/FwWork.hpp"

// Steps of the firmware's modules called from the main program, the
// periodic jobs and the sleep handshake; FwSteps.cpp marks the ones that do
// nothing.

// The mode handlers.
void InfoModeStep();

// Steps of the pass.
void SpeedValueRecompute();

// The scheduler's chains.

// Inside the periodic jobs.
void GuidanceRefreshRequest();
void RefreshWatch();
void SteeringStatusFlag();
void RemoteStatusWatch();
void PageRefreshPost();
void StatusAreaFlag();
void StatusValuesRefreshRequest();

// Initialisation.
void TransferTablesReset();
void LangListsBuild();
void StartupRecordsPost();
void GuidanceOptionStart();

// Language, sleep and the rings.
void LangUnitsRedraw();
void SettingsStatusSend();
void SettingsRedraw();
void RunStateStatusSend();
void WakeStatusQueue();
void NodeFlagsReset();
void MachineValuesClear();

// With a value.
void DisplayStatusCode(std::uint8_t code);
void StartupTextDraw(std::uint16_t text);
void CalibrationResultShow(std::uint16_t text);

// The guidance tick's parts the curve guidance calls.
void GuidanceSteerRelease();
void GuidanceSpacingRecompute();

