#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include <string>

#include "BDC/BDC_SetupRoot.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CSDR/CSDRIds.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "GDRBusinessLogic/GDRBLABCurvesMode.hpp"
#include "GDRBusinessLogic/GDRBLAdaptiveCurvesMode.hpp"
#include "GDRBusinessLogic/GDRBLAllModes.hpp"
#include "GDRBusinessLogic/GDRBLCircleTrackMode.hpp"
#include "GDRBusinessLogic/GDRBLEquipmentData.hpp"
#include "GDRBusinessLogic/GDRBLHelmsure.hpp"
#include "GDRBusinessLogic/GDRBLLightBar.hpp"
#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GDRBLRowFinderMode.hpp"
#include "GDRBusinessLogic/GDRBLStraightTrackMode.hpp"
#include "GDRBusinessLogic/GDRBLiTrovaMode.hpp"
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"
#include "GDRBusinessLogic/GuidanceRecord.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceDebugNames.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "NRVUtilities/MovingAverage.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "TimerService/NRVTimer.hpp"
#include "TimerService/TimerService.hpp"

class ABLineMaster;
class CircleMaster;
class DebugHistory;
class IPCMessage;

// "Business logic Debug Log" and "Business logic Periodic data Log", registered on first use.
DebugHistory& BusinessLogicDebugLog();
DebugHistory& BusinessLogicPeriodicLog();

// Sets the task's enabled bit and starts its thread from its task-table row
// (1/1800 "tGidSRul"): 0, or 81 when the spawn failed.
std::uint32_t StartGuidanceBusinessLogicTask();

// The guidance business logic task on "GdBusinessLogicQ". It follows each
// guidance track data (GPS validity, the no-GPS timer, track changes, the
// heading-error meter, speed and receiver faults), the steering state (setup
// locks, tones), the tracking mode and the card memory, loads its settings
// from "CD_GDR.BIN" when the apps data become ready and saves them when they
// become unsafe, and hands the rest to its mode objects.
//
// Everything it or a mode object tells another task goes out through one of
// its typed senders, each with its message id, destinations in order, body,
// wait policy and log line, over a fixed table of twelve client associations.
// All of it runs on the task's thread; the getters a test reads from another
// thread are marked.
class GDRBusinessLogicTask : public IPCAppsDataStatusTaskBase {
public:
    // Entries of the association table.
    enum Client : std::uint32_t {
        CLIENT_DATA_RULES = 0,     // "AcDataRulesQ"
        CLIENT_TIMER_SERVICE = 1,  // "AcTimerSvcQ"
        CLIENT_MAP_SUPPORT = 2,    // "GdMapSupportQ"
        CLIENT_NET_ACCESS = 3,     // "GdNetAccessQ"
        CLIENT_TRACK_ERROR = 4,    // "GdTrackErrorQ"
        CLIENT_TRACK_TONES = 5,    // "GdTrackTonesQ"
        CLIENT_TURN_PREDICT = 6,   // "GdTurnPredictQ"
        CLIENT_UI = 7,             // "UIKX3Task"
        CLIENT_NONE = 8,           // never sent to
        CLIENT_GPS_DECODE = 9,     // "AcGpsDecodeQ"
        CLIENT_UI_STATUS = 10,     // "UIKX3Task", a second association
        CLIENT_MAPPLICATION = 11,  // "AcMapplicationQ"
        CLIENT_COUNT = 12,
    };
    static constexpr std::int32_t WAIT = -1;
    static constexpr std::int32_t NO_WAIT = 0;
    static constexpr std::uint32_t LOCK_OWNERS = 2;

    GDRBusinessLogicTask();
    ~GDRBusinessLogicTask() override;

    // The IPC id of an entry's destination queue (0 for the empty entry).
    static IPCId_T GetClientId(std::uint32_t index);
    // The name of an entry's destination queue.
    static const char* GetClientQueueName(std::uint32_t index);
    IClientAssociation* GetClient(std::uint32_t index) const;
    // Puts another association in an entry (tests record what is sent); null
    // gives the task's own back.
    void SetClient(std::uint32_t index, IClientAssociation* client);

    // Timer ids.
    static constexpr std::uint32_t TIMER_SEAT_SWITCH = 0;
    static constexpr std::uint32_t TIMER_NO_GPS = 1;
    static constexpr std::uint32_t TIMER_ENGAGED_TONE = 8;
    static constexpr std::uint32_t TIMER_DISENGAGED_TONE = 9;
    static constexpr std::uint32_t NO_GPS_MS = 1000;
    static constexpr std::uint32_t TONE_DELAY_MS = 500;
    static constexpr std::uint32_t SEAT_SWITCH_MS = 7000;

    // The last track data, for the tests (any thread).
    std::uint32_t GetTrackingModeSeen() const { return m_published.trackingMode.load(); }
    std::uint32_t GetMessagesHandled() const { return m_published.messages.load(); }
    // Apps-data readiness changes handled so far (any thread).
    std::uint32_t GetAppsDataChanges() const { return m_published.appsDataChanges.load(); }

    // State the senders read.
    std::uint32_t GetTrackingMode() const { return m_trackingMode; }
    void SetTrackingModeValue(std::uint32_t mode) { m_trackingMode = mode; }
    bool IsLockHeld(std::uint32_t owner) const { return owner < LOCK_OWNERS && m_lockHeld[owner] != 0; }
    std::uint8_t GetAutomationGainInForce() const { return m_automationGainInForce; }
    void SetAutomationGainInForce(std::uint8_t value) { m_automationGainInForce = value; }
    // The vehicle speed of the last track data (mm/s).
    double GetVehicleSpeed() const { return m_vehicleSpeed; }
    void SetVehicleSpeedValue(double speed) { m_vehicleSpeed = speed; }
    GDRBLAllModes& GetAllModes() { return m_allModes; }
    GDRBLLightBar& GetLightBar() { return m_lightBar; }
    GDRBLStraightTrackMode& GetStraightMode() { return m_straightMode; }
    GDRBLCircleTrackMode& GetCircleMode() { return m_circleMode; }
    GDRBLABCurvesMode& GetABCurvesMode() { return m_abCurvesMode; }
    GDRBLAdaptiveCurvesMode& GetAdaptiveCurvesMode() { return m_adaptiveCurvesMode; }
    GDRBLRowFinderMode& GetRowFinderMode() { return m_rowFinderMode; }
    GDRBLMissionAutomationSettings& GetMissionAutomationSettings() { return m_iVRAMode.GetMissionAutomationSettings(); }
    GDRBLEquipmentData& GetEquipment() { return m_equipment; }
    const GuidanceDebugNames& Names() const { return m_names; }
    std::uint32_t GetMemoryPercent() const { return m_memoryPercent; }
    void SetMemoryPercentValue(std::uint32_t percent) { m_memoryPercent = percent; }
    void SetFieldIdValue(const BDC_ERID& id) { m_fieldId = id; }
    std::uint32_t GetStoredABLineMethod() const { return m_storedABLineMethod; }
    void SetStoredABLineMethod(std::uint32_t method) { m_storedABLineMethod = method; }
    std::uint32_t GetStoredCircleMethod() const { return m_storedCircleMethod; }
    void SetStoredCircleMethod(std::uint32_t method) { m_storedCircleMethod = method; }
    std::uint8_t GetABLineCurrentTrackChange() const { return m_abLineCurrentTrackChange; }
    void SetABLineCurrentTrackChange(std::uint8_t value) { m_abLineCurrentTrackChange = value; }
    std::uint8_t IsGPSInvalid() const { return m_gpsInvalid; }
    void SetGPSInvalidValue(std::uint8_t invalid) { m_gpsInvalid = invalid; }
    // The machine position of the last track data.
    const GPSPosition& GetPosition() const { return m_position; }
    void SetPositionValue(const GPSPosition& value) { m_position = value; }
    std::int32_t GetTrackNumber() const { return m_trackNumber; }
    // The direction code sent with the track number.
    std::uint32_t GetTrackDirection() const { return m_trackDirection; }
    std::uint32_t GetCurrentHelmsureState() const { return m_currentHelmsureState; }
    std::uint32_t GetPreviousHelmsureState() const { return m_previousHelmsureState; }
    // The primary track's within-tolerance flag of the last track data.
    std::uint8_t GetLateralErrorValid() const { return m_lateralErrorValid; }
    // Set while a tracking mode change is being taken.
    std::uint8_t GetTrackingModeIsChanged() const { return m_trackingModeIsChanged; }
    GDRBLiVRAMode& GetIVRAMode() { return m_iVRAMode; }
    std::uint32_t GetImplementGuidanceMode() const { return m_implementGuidanceMode; }
    void SetImplementGuidanceMode(std::uint32_t mode) { m_implementGuidanceMode = mode; }
    GDRBLiTrovaMode& GetITrovaMode() { return m_iTrovaMode; }
    const BDC_ERID& GetFieldId() const { return m_fieldId; }
    double GetTrackSpacing() const { return m_trackSpacing; }
    double GetLateralOffset() const { return m_lateralOffset; }
    bool IsAppsDataReady() const { return m_appsDataReady != 0; }

    // Operations the mode objects use.
    void SetTrackingMode(std::uint32_t mode);
    void StartSeatSwitchTimer();
    void StopSeatSwitchTimer();
    void ClearTrackChange();
    // Starts the steering-engaged (else the disengaged) tone timer unless it runs.
    void StartToneTimer(bool engaged);
    // Starts or pauses adaptive-curve recording as the recording mode wants.
    void UpdateCurveRecording();

    // The message dispatch (on the task's thread; tests call it directly).
    void ProcessMessage(const IPCMessage& message) override;
    // The direction code sent with a track change.
    static std::uint32_t TrackDirection(bool lineComplete, float heading, std::int32_t track);

    // ---- User interface event messages (to "UIKX3Task" unless said otherwise) ----
    void SendUI_BoolMessage(std::uint32_t type, std::uint32_t event, bool value);
    void SendUI_UInt8Message(std::uint32_t event, std::uint8_t value);
    void SendUI_UInt16Message(std::uint32_t event, std::uint16_t value);
    void SendUI_UInt32Message(std::uint32_t event, std::uint32_t value);
    void SendUI_Float64Message(std::uint32_t type, std::uint32_t event, double value);
    void SendUI_FaultMessage(std::uint32_t type, std::uint32_t faultCode, std::uint8_t state);
    void SendUI_TrackingModeMessage(std::uint32_t mode);
    void SendUI_TrackingAvailabilityMessage(std::uint32_t mode, std::uint8_t available);
    void SendUI_LargeShiftMessage(double value, std::uint8_t flag);
    void SendUI_ShiftStateMessage(std::uint32_t state);
    void SendUI_HelmsureStatusMessage(std::uint8_t state);
    void SendUI_HelmsureSteeringGainLimitsMessage(std::uint16_t limit1, std::uint16_t limit2);
    void SendUI_ExitCodeMessage(std::uint32_t code);
    void SendUI_RVXDisconnected();
    void SendUI_QJSoftwareType(std::uint32_t value);
    void SendUI_QJAllowDirectionChange(std::uint32_t value);
    void SendUITurnStatusMessage(std::uint8_t value);
    void SendUI_CTRecordingModeMessage(std::uint32_t mode);
    void SendUI_LateralTrackError(double error);
    void SendUI_HeadingErrorMeterUpdate(double current, double largest, double smallest);
    void SendUI_BDCTagIDMessage(std::uint32_t type, std::uint32_t event, const BDC_ERID& id);
    void SendUI_NameIdMessage(std::uint32_t type, std::uint32_t event, const BDC_ERID& id, const char* name)
    {
        SendUI_NameIdMessage(type, event, 0, id, name);
    }
    // value: the word at 24 (a mode's save status).
    void SendUI_NameIdMessage(std::uint32_t type, std::uint32_t event, std::uint32_t value, const BDC_ERID& id,
                              const char* name);
    // type: MT_GDR_UI_UPDATE_CIRCLE_COMP, MT_GDR_UI_UPDATE_ABCURVE_COMP or
    // MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, one per mode.
    void SendUI_RecordStateMessage(std::uint32_t type, std::uint32_t event, std::uint32_t status);
    void SendUI_StraightTrackUpdate(ABLineMaster& line, std::uint32_t status, std::uint32_t event,
                                    double value);
    void SendUI_CircleTrackUpdate(CircleMaster& circle, std::uint32_t status, std::uint32_t event,
                                  double value);
    void SendUI_ABCurveUpdate(const GuidanceCurveSummary& curve, std::uint32_t status, std::uint32_t event,
                              double value);
    void SendUI_AdaptiveCurveUpdate(const GuidanceCurveSummary& curve, std::uint32_t status, std::uint32_t event,
                                    double value);
    // The guidance pages' own event layouts (GuidanceMessageSender), waiting for queue space.
    void SendUI_EventValueMessage(std::uint32_t type, std::uint32_t event, std::uint32_t value);
    void SendUI_EventFloat64Message(std::uint32_t type, std::uint32_t event, std::uint32_t value, double payload);
    void SendUI_ImplementGuidanceModeMessage(std::uint32_t mode);
    void SendUI_MAStateChange(std::uint32_t state);
    void SendUI_MAActiveStateProhibited(std::uint32_t reason);
    void SendUI_CollisionDetails(std::uint8_t hidden, double time);
    void SendUI_TurnIndicationDetails(std::uint8_t hidden, double distance, std::uint32_t step,
                                      std::uint32_t direction, std::uint8_t far);

    // ---- Records of the steering unit and the headland alerts forwarded to the user interface ----
    void ForwardQJUStoredData(const IPCMessage& message);
    void ForwardCompQJStoredData(const IPCMessage& message);
    void ForwardVIVIStoredData(const IPCMessage& message);
    void ForwardCompQJCalibrationStatus(const IPCMessage& message);
    void ForwardQJAdvSettingsStoredData(const IPCMessage& message);
    void ForwardQJAdvSettingsDataUpdate(const IPCMessage& message);
    void ForwardHeadlandAlertDistance(const IPCMessage& message);
    void ForwardHeadlandAlertComplete(const IPCMessage& message);
    void ForwardHeadlandAlertTextColor(const IPCMessage& message);

    // ---- Guidance status messages (single values for the user interface's pages) ----
    void SendGuidanceStatus(std::uint32_t code, std::uint8_t value);
    void SendGuidanceStatusUInt32(std::uint32_t code, std::uint32_t value);
    // At most six characters of text (null or shorter: the rest zero).
    void SendGuidanceStatusText(std::uint32_t code, const char* text);
    void SendGearStatus(std::uint32_t gear);
    void SendTransmissionModeStatus(std::uint32_t mode);
    void SendShiftStatus(bool trackValid);
    void SendVehicleExitCodeStatus(std::uint32_t code);

    // ---- Messages to the other guidance tasks and services ----
    void SendTrackingModeMessage(std::uint32_t mode);
    void SendTrackChangeMessage(std::uint32_t track, std::uint32_t direction);
    void SendFieldTagIDMessage(const BDC_ERID& id);
    void SendTagIDMessage(std::uint32_t type, const BDC_ERID& id);
    void SendABLineTagIDMessage(const BDC_ERID& id);
    void SendLateralOffsetMessage(double offset, std::uint32_t type);
    void SendABLinePointMessage(std::uint32_t point);
    void SendABLineData(ABLineMaster& master);
    void SendCircleCenter(CircleMaster& master);
    void SendRecordStateMessage(std::uint32_t state);
    void SendToneEventMessage(std::uint32_t event);
    void SendEventMessage(std::uint32_t type, std::uint32_t index);
    void SendBoolMessage(std::uint32_t type, bool value, std::uint32_t index);
    void SendUInt8Message(std::uint32_t type, std::uint8_t value, std::uint32_t index);
    void SendUInt16Message(std::uint32_t type, std::uint16_t value, std::uint32_t index);
    void SendUInt32Message(std::uint32_t type, std::uint32_t value, std::uint32_t index);
    void SendFloat64Message(std::uint32_t type, double value, std::uint32_t index);
    // record: the 16-byte calibration command.
    void SendCompQJCalibrationCommand(const std::uint8_t* record, std::uint32_t index);
    void SendQJAdvSettingsData(std::uint32_t setting, std::uint32_t value);
    void SendImplementGuidanceModeMessage(std::uint32_t mode, std::uint32_t index);
    void SendImplementGuidanceStateMessage(std::uint32_t state, std::uint32_t index);
    void SendMAStateChange(std::uint32_t state, std::uint8_t changed, bool toGateway);
    void SendMABoundaryDistanceOverride(std::uint8_t value);
    void SendTurnSettings(std::uint32_t direction, std::uint32_t tracks, double offset);
    void SendGuidanceLineStyle(std::uint8_t style);
    void SendGPSTransportModeStatusMessage(std::uint8_t value);
    void SendGuidanceContextGearAndHeadingInfo(std::uint32_t gear, float heading);
    void SendCFFTLock(std::uint32_t owner);
    void SendCFFTUnlock(std::uint32_t owner);
    // The gain in force to the steering unit (and first to the user interface
    // when echo is asked for).
    void SendSteeringGain(bool echo);

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

private:
    struct Handler {
        std::uint32_t first;
        std::uint32_t last;
        const char* log;  // logged before the action; null logs nothing
        void (GDRBusinessLogicTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    // Handlers of the dispatch table.
    void OnSetupData(const IPCMessage& m);
    void OnCurrentSetupData(const IPCMessage& m);
    void OnWorkStatus(const IPCMessage& m);
    void OnAllModes(const IPCMessage& m);
    void OnABLineSaveStatus(const IPCMessage& m);
    void OnLightBar(const IPCMessage& m);
    void HandleUIEvent(const IPCMessage& m);
    void OnTrackData(const IPCMessage& m);
    void OnRVXStatus(const IPCMessage& m);
    void OnCurvedTrackData(const IPCMessage& m);
    void OnCircle(const IPCMessage& m);
    void OnNoRVX(const IPCMessage& m);
    void OnABCurves(const IPCMessage& m);
    void OnHelmsure(const IPCMessage& m);
    void OniVRA(const IPCMessage& m);
    void OniTrova(const IPCMessage& m);
    void OnAdaptiveCurves(const IPCMessage& m);
    void OnTimer(const IPCMessage& m);
    void HandleMemoryStatistics(const IPCMessage& m);

    void HandleGuidanceTrackDataMessage(const IPCMessage& m);
    void HandleRVXStatusMessage(std::uint32_t state);
    void HandleTimer(std::uint32_t id);
    void HandleToneTimer(bool engaged);
    void HandleCurrentSetupData(const IPCMessage& m);
    void RestoreTrackingMode();
    void UpdateHeadingErrorMeter();
    void SendHeadingAndLateralStatus(bool always);
    void SendGPSStateMessage(bool state);
    void SendTrackSpacing(double value);
    void UpdateMemoryFaults(std::uint32_t oldPercent, std::uint32_t newPercent);
    void RaiseSetupLockFault();
    bool LoadContext();
    bool SaveContext();
    void PublishGuidanceState();
    void LogFrame(const char* line);

    // Sends one record to an entry of the table: the association's status, or
    // 32 for the empty entry.
    std::uint32_t Deliver(std::uint32_t index, const GuidanceRecord& record, std::int32_t timeout = WAIT);
    // The same for the senders whose failures are logged.
    std::uint32_t DeliverLogged(std::uint32_t index, const GuidanceRecord& record);
    GuidanceRecord UIEvent(std::uint32_t type, std::uint32_t length, std::uint32_t event) const;
    void Forward(const IPCMessage& message, std::uint32_t length, std::size_t count);
    GuidanceRecord GuidanceStatus(std::uint32_t code) const;
    void SendValueMessage(const char* sender, std::uint32_t type, std::uint32_t index, const GuidanceRecord& record,
                          std::uint32_t loggedValue);
    const char* QueueName(std::uint32_t index) const;
    // A message in one of the guidance pages' own layouts to "UIKX3Task".
    void SendPageMessage(const void* message);

    // Members in construction order.
    GPSPosition m_position{GPSPosition::UNITS_MILLIMETRES};
    BDC_ERID m_fieldId;
    std::uint32_t m_trackingMode = 0;
    std::uint8_t m_modeRestored = 0;
    std::uint8_t m_gpsInvalid = 1;
    std::uint32_t m_memoryPercent = 100;
    GDRBLEquipmentData m_equipment;
    GuidanceDebugNames m_names;
    std::uint8_t m_trackingModeIsChanged = 0;
    std::array<ClientAssociation, CLIENT_COUNT - 1> m_ownClients;
    std::array<IClientAssociation*, CLIENT_COUNT> m_clients{};
    PowerDownContextKey m_contextQueryKey{POWER_DOWN_KEY_GUIDANCE};
    PowerDownContextKey m_contextFileKey{POWER_DOWN_KEY_GUIDANCE};
    GuidanceContextData m_context;
    ComponentContextData m_contextStore{CONTEXT_DATA_GDR, &m_contextQueryKey, &m_contextFileKey, &m_context};
    std::uint32_t m_lastTrackedMode = 0;
    std::uint32_t m_savedTrackingMode = 0;
    BDC_ERID m_implementId;
    std::uint32_t m_storedABLineMethod = 1;
    std::uint32_t m_storedCircleMethod = 1;
    double m_headingError = 0.0;
    std::uint8_t m_headingInRange = 0;
    std::uint8_t m_headingInRangeSent = 0;
    std::uint8_t m_trackValid = 0;
    std::array<std::uint8_t, LOCK_OWNERS> m_lockHeld{};
    std::uint8_t m_turnPredictorSaved = 1;
    double m_vehicleSpeed = 0.0;
    double m_trackSpacing = 9144.0;
    double m_implementWidth = 9144.0;
    double m_lateralOffset = 0.0;
    std::uint32_t m_lateralOffsetType = 1;
    std::uint8_t m_lateralErrorValid = 0;
    std::uint8_t m_trackingAvailable = 1;
    std::int32_t m_trackNumber = 0;
    std::uint32_t m_reverseFlag = 0;
    std::uint32_t m_trackDirection = 0;
    NRVTimer m_turnPredictorTimer;
    NRVTimer m_noGPSTimer;
    std::array<std::uint8_t, 2> m_toneTimerRunning{};  // engaged, disengaged
    NRVTimer m_engagedToneTimer;
    NRVTimer m_disengagedToneTimer;
    std::uint8_t m_noGPSTimerRunning = 0;
    std::uint8_t m_appsDataReady = 0;
    std::uint8_t m_oldReceiverSoftwareShown = 0;
    std::uint8_t m_gpsRateFaultShown = 0;
    std::uint8_t m_workStatus = 0;
    std::string m_implementName = "Undefined";
    std::uint32_t m_implementGuidanceMode = 0;
    std::uint32_t m_currentHelmsureState = 0;
    std::uint32_t m_previousHelmsureState = 0;
    std::uint8_t m_abLineCurrentTrackChange = 0;
    std::uint8_t m_automationGainInForce = 0;
    std::uint32_t m_gear = 2;
    MovingAverage m_headingErrorHistory{50};
    // Entries before the empty one keep their index among the task's own associations.
    static_assert(CLIENT_TRACK_ERROR < CLIENT_NONE);
    GDRBLABCurvesMode m_abCurvesMode{this, &m_ownClients[CLIENT_TRACK_ERROR]};
    GDRBLAdaptiveCurvesMode m_adaptiveCurvesMode{this};
    GDRBLAllModes m_allModes{this};
    GDRBLHelmsure m_helmsure{this};
    GDRBLCircleTrackMode m_circleMode{this};
    GDRBLiTrovaMode m_iTrovaMode{this};
    GDRBLiVRAMode m_iVRAMode{this};
    GDRBLLightBar m_lightBar{this};
    GDRBLRowFinderMode m_rowFinderMode{this};
    GDRBLStraightTrackMode m_straightMode{this};
    std::uint32_t m_lastGear = 0;
    float m_lastHeading = 0.0f;
    std::uint8_t m_firstContextLoad = 1;

    // What the previous updates reported (one task in the program).
    std::uint8_t m_trackDataValidSent = 0;
    std::uint8_t m_speedInRangeSent = 0;
    std::uint8_t m_lateralErrorValidSent = 0;
    std::uint8_t m_engagedToneSent = 0;
    std::uint8_t m_automationToneSent = 0;

    struct Published {
        std::atomic<std::uint32_t> trackingMode{0};
        std::atomic<std::uint32_t> messages{0};
        std::atomic<std::uint32_t> appsDataChanges{0};
    } m_published;
};
