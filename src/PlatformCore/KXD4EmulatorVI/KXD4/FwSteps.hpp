#pragma once

#include <cstdint>

// The steps of the firmware's modules that are not built yet: each is
// called where the main program calls it and does nothing, except that
// records meant for the command dispatch are taken off their queues and
// dropped, so the queues never fill.

// The mode handlers.
void InfoModeStep();
void SetupModeStep();
void RunModeStep();
void ClientPageModeStep();

// Steps of the pass.
void ServiceReminderCheck();
void SettingsChangeApply();
void DisplayStatusSend();
void RemoteSelectFollow();
void SpeedValueRecompute();
void CcdTransmitStep();
void AlarmShowNext();
void WarnShowNext();
void LabelDrawStep();
void RunQueueDrawNext();
void CcdRelaySend();
void ShareStep();
void CcdValueBroadcast();
void DiagListAge();
void ShareNamesDraw200();
void ShareNamesDraw233();

// The scheduler's chains.
void GuidanceStep();
void SpeedRequestCheck();
void SpeedSelect();
void SpeedDeviationWatch();
void DistanceCount();
void WindowValueRefresh();
void SpeedDistanceSend();
void WheelSpeedSend();

// Inside the periodic jobs.
void WorkInputPoll();
void WindowStep();
void HelmsureValueSend();
void GuidanceStatusBroadcast();
void SendDisplayStatus();
void AreaCount();
void FuelEstimate();
void GpsWatch();
void GuidanceRefreshRequest();
void RefreshWatch();
void SteeringStatusFlag();
void RemoteStatusWatch();
void PageRefreshPost();
void StatusAreaFlag();
void NodeSupervise();
void StatusValuesRefreshRequest();

// Initialisation.
void TransferTablesReset();
void CcdRelayTableReset();
void LangListsBuild();
void NodeInitOwn();
void StartupRecordsPost();
void GuidanceOptionStart();
void RunTopLinesAssign();
void GuidanceReference();
void NavSelectPoint();

// Language, sleep and the rings.
void LangUnitsRedraw();
void SettingsMarkChanged();
void SettingsStatusSend();
void SettingsRedraw();
void RunStateStatusSend();
void WakeStatusQueue();
void ControllerSlotsRelease();
void NodeFlagsReset();
void MachineValuesClear();
void NodeOwnPageReset();
void CcdAfterDispatch();

// With a value.
void AnnounceDisplay(std::uint8_t destination);
void DisplayStatusCode(std::uint8_t code);
void StartupTextDraw(std::uint16_t text);
void CcdSubscribeAtPrimary(std::uint8_t value);
void DiagCodeStore(std::uint8_t code);
void CalibrationResultShow(std::uint16_t text);

// The command dispatch: true when a record was taken.
bool RxRing0Poll();
bool RxRing1Poll();
bool RxRing2Poll();
bool LocalCmdPoll();

// The CCD handlers: whether a first byte has one, and the call.
bool CcdHasHandler(std::uint8_t firstByte);
void CcdHandle(const std::uint8_t* message, std::uint32_t count);

// The highest fill of the client stream buffers.
std::uint16_t StreamBufferMaxFill();
