#pragma once

#include <array>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "GDRBusinessLogic/GDRBLAllModes.hpp"
#include "GDRBusinessLogic/GDRBLLightBar.hpp"
#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/GuidanceCurveSummary.hpp"
#include "GDRBusinessLogic/GuidanceRecord.hpp"
#include "GuidanceData/GuidanceDebugNames.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"

class ABLineMaster;
class CircleMaster;
class DebugHistory;
class IPCMessage;

// "Business logic Debug Log" and "Business logic Periodic data Log", registered on first use.
DebugHistory& BusinessLogicDebugLog();
DebugHistory& BusinessLogicPeriodicLog();

// The guidance business logic task on "GdBusinessLogicQ". Everything it or a
// mode object tells another task goes out through one of its typed senders,
// each with its message id, destinations in order, body, wait policy and log
// line, over a fixed table of twelve client associations. The senders run on
// the task's thread only.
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
    static constexpr std::uint32_t MT_GUIDANCE_STATUS = 0x0201001F;
    static constexpr std::uint32_t MT_GPS_TRANSPORT_MODE_STATUS = 0x020100A7;
    static constexpr std::uint32_t MT_SETUP_LOCK = 0x0201002B;
    static constexpr std::uint32_t MT_SETUP_UNLOCK = 0x0201002C;
    static constexpr std::uint32_t LOCK_OWNERS = 2;

    GDRBusinessLogicTask();
    ~GDRBusinessLogicTask() override;

    // The IPC id of an entry's destination queue (0 for the empty entry).
    static IPCId_T GetClientId(std::uint32_t index);
    IClientAssociation* GetClient(std::uint32_t index) const;
    // Puts another association in an entry (tests record what is sent); null
    // gives the task's own back.
    void SetClient(std::uint32_t index, IClientAssociation* client);

    // State the senders read.
    std::uint32_t GetTrackingMode() const { return trackingMode; }
    void SetTrackingModeValue(std::uint32_t mode) { trackingMode = mode; }
    bool IsLockHeld(std::uint32_t owner) const { return owner < LOCK_OWNERS && lockHeld[owner] != 0; }
    std::uint8_t GetAutomationGainInForce() const { return automationGainInForce; }
    void SetAutomationGainInForce(std::uint8_t value) { automationGainInForce = value; }
    GDRBLAllModes& GetAllModes() { return allModes; }
    GDRBLLightBar& GetLightBar() { return lightBar; }
    GDRBLMissionAutomationSettings& GetMissionAutomationSettings() { return missionAutomationSettings; }
    const GuidanceDebugNames& Names() const { return names; }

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
    void SendUI_NameIdMessage(std::uint32_t type, std::uint32_t event, const BDC_ERID& id, const char* name);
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

private:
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

    // Members in construction order.
    std::uint32_t trackingMode = 0;
    GuidanceDebugNames names;
    std::array<ClientAssociation, CLIENT_COUNT - 1> ownClients;
    std::array<IClientAssociation*, CLIENT_COUNT> clients{};
    std::array<std::uint8_t, LOCK_OWNERS> lockHeld{};
    std::uint8_t automationGainInForce = 0;
    GDRBLAllModes allModes;
    GDRBLLightBar lightBar;
    GDRBLMissionAutomationSettings missionAutomationSettings;
};
