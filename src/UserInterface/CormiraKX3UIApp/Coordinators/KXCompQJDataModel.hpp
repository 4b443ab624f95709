#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Coordinators/KXQJUDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSteeringUnitStatus.hpp"
#include "UISupport/UIHandlerKey.hpp"

class IPCMessage;
class UIButtonActivationEvent;
class UIHandlerRouter;
class UIPageEvent;

// The user interface's image of the compatible steering unit, and the
// display's side of its two calibrations (wheel-angle sensor, valve): the
// unit calibrates itself, this model sends its commands, follows its reports
// and moves the calibration wizard. Settings are asked for only while the
// unit's record is current, since a stop or a new vehicle type makes the
// unit send it again.
class KXCompQJDataModel {
public:
    static constexpr std::int32_t kVehicleType = 2;
    static constexpr std::int32_t kOperatorPresence = 3;
    static constexpr std::int32_t kReceiverHeight = 4;
    static constexpr std::int32_t kReceiverForeAft = 7;
    static constexpr std::int32_t kSteerOverride = 10;
    static constexpr std::int32_t kWASType = 17;
    static constexpr std::int32_t kSetDirection = 18;
    static constexpr std::int32_t kSoftwareType = 16;
    static constexpr std::uint16_t kUnknownWASType = 0xFFFF;
    static constexpr std::uint16_t kSettingsKey = 5799;

    // Calibration commands and the arguments of the start command.
    static constexpr std::uint32_t kStop = 0;
    static constexpr std::uint32_t kStart = 1;
    static constexpr std::uint32_t kValveStep = 5;
    static constexpr std::uint8_t kStartWAS = 0;
    static constexpr std::uint8_t kFinishWAS = 1;
    static constexpr std::uint8_t kStartValve = 2;
    static constexpr std::uint8_t kDetectWASType = 3;
    static constexpr std::uint8_t kValveSteps = 6;

    // Calibration states and the last result.
    static constexpr std::int32_t kNotCalibrated = 0;
    static constexpr std::int32_t kFailed = 1;
    static constexpr std::int32_t kCalibrated = 2;
    static constexpr std::int32_t kNoResult = 0;
    static constexpr std::int32_t kStopped = 1;
    static constexpr std::int32_t kCompleted = 2;

    // The objects every calibration page shares.
    static constexpr std::uint16_t kNextKey = 6356;
    static constexpr std::uint16_t kProgress = 6018;
    static constexpr std::uint16_t kProgressColour = 6020;

    explicit KXCompQJDataModel(UIHandlerRouter* router);
    virtual ~KXCompQJDataModel();
    KXCompQJDataModel(const KXCompQJDataModel&) = delete;
    KXCompQJDataModel& operator=(const KXCompQJDataModel&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);

    bool IsKitPresent() const { return m_present; }
    bool IsStale() const { return m_stale; }
    bool IsBusy() const { return m_stale || m_inProgress; }
    std::int32_t GetSoftwareType() const { return m_softwareType; }
    std::int32_t GetTransmissionMode() const { return m_status.transmissionMode; }
    std::int32_t GetDirectionChange() const { return m_status.allowDirectionChange; }
    const KXSteeringUnitStatus& GetStatus() const { return m_status; }
    std::int32_t GetOperatorPresence() const { return m_operatorPresence; }
    std::uint8_t GetVehicleType() const { return m_vehicleType; }
    std::uint16_t GetWASType() const { return m_wasType; }
    bool IsCommandOutstanding() const { return m_commandOutstanding; }
    bool IsCalibrationInProgress() const { return m_inProgress; }
    bool AreWASValuesPresent() const { return m_wasPresent; }
    std::int32_t GetWASState() const { return m_wasState; }
    bool AreValveValuesPresent() const { return m_valvePresent; }
    std::int32_t GetValveState() const { return m_valveState; }
    std::uint8_t GetValveStep() const { return m_valveStep; }
    std::uint8_t GetProgress() const { return m_progress; }
    std::int32_t GetLastResult() const { return m_lastResult; }
    float GetWASValue(int which) const { return m_was[which].value; }
    float GetValveValue(int which) const { return m_valve[which].value; }

    // Only while the record is current and no calibration runs.
    bool GetSteerOverride(KXSteeringSetting& setting) const;
    bool GetReceiverHeight(std::int32_t& value) const;
    bool GetReceiverForeAft(std::int32_t& value) const;
    double GetSkyvaneHeight() const;
    double GetSkyvaneForeAft() const;

    std::int32_t GetSetting(std::int32_t type) const;
    void SetSetting(std::int32_t type, std::int32_t value);
    void RequestSettingChange(std::int32_t type, std::uint16_t value);

    // True when the command went out, or when a stop found nothing to stop.
    bool SendCompQJCalibrationCommand(std::uint32_t command, std::uint8_t argument);
    // The settings page's way into the calibration wizard.
    void StartCalibration();
    // The next key, progress and its colour, each sent only when changed.
    void UpdateCalibrationObjects();
    void ResetIfPresent();

private:
    // A calibration value: 0 and 0xFFFF stand for none.
    struct CalibrationValue {
        float value = 0.0f;
        bool valid = false;
    };
    // Where a kind of record keeps what both kinds report.
    struct RecordLayout {
        std::size_t operatorPresence;
        std::size_t totalHoursHigh;
        std::size_t totalHoursLow;
        std::size_t helmsureHours;
        std::size_t wasType;
        std::size_t was[3];
        std::size_t valve[2];
    };
    void OnSettingsKey(UIButtonActivationEvent* event);
    void OnWizardEnded(UIPageEvent* event);
    bool OnUpdate(const IPCMessage& message);
    void OnStoredData(const IPCMessage& message, const RecordLayout& layout);
    void OnCalibrationStatus(const IPCMessage& message);
    void Fail(std::uint32_t command, std::uint8_t argument);
    void TakeWASType(std::uint16_t type);
    void RefreshCalibrationPages();
    void Reset();

    UIHandlerRouter* m_router;
    std::uint32_t m_settingsKeyHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_wizardEndHandle = UIHandlerKey::kNoHandle;
    KXSteeringSetting m_steerOverride;
    std::int32_t m_receiverHeight = 0;
    std::int32_t m_receiverForeAft = 0;
    std::int32_t m_operatorPresence = 0;
    std::uint8_t m_vehicleType = 0;
    KXSteeringUnitStatus m_status;
    std::uint16_t m_wasType = kUnknownWASType;
    bool m_commandOutstanding = false;
    bool m_inProgress = false;
    bool m_wasPresent = false;
    std::int32_t m_wasState = kNotCalibrated;
    bool m_valvePresent = false;
    std::int32_t m_valveState = kNotCalibrated;
    std::uint8_t m_valveStep = 0;
    std::uint8_t m_progress = 0;
    std::int32_t m_lastResult = kNoResult;
    CalibrationValue m_was[3];
    CalibrationValue m_valve[2];
    std::int32_t m_softwareType = KXQJUDataModel::kSoftwareUnknown;
    bool m_present = false;
    bool m_stale = true;
    // What the shared objects last showed.
    bool m_nextShownEnabled = true;
    std::uint8_t m_progressShown = 0;
    std::uint8_t m_colourShown = 12;
};
