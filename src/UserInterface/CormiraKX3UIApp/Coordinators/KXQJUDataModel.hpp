#pragma once

#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/Coordinators/KXSteeringUnitStatus.hpp"
#include "UISupport/UIHandlerKey.hpp"

class IPCMessage;
class UIButtonActivationEvent;
class UIHandlerRouter;

// A tunable setting of a steering unit with the limits the unit allows.
struct KXSteeringSetting {
    std::int32_t value = 0;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
};

// The user interface's image of the retrofit steering kit: its tunable
// settings with their limits, its identity and counters. Pages read it and
// ask for changes through it; a change asked for while the kit's settings
// are not known is dropped, as the kit would answer it with settings the
// display never saw.
class KXQJUDataModel {
public:
    // The setting types pages ask for (the variable of the kit's record).
    static constexpr std::int32_t kVehicleType = 1;
    static constexpr std::int32_t kOperatorPresence = 2;
    static constexpr std::int32_t kTurnMotorCommand = 5;
    static constexpr std::int32_t kSteeringWheelSpeed = 6;
    static constexpr std::int32_t kAcquireSensitivity = 9;
    static constexpr std::int32_t kLineSensitivityTracking = 12;
    static constexpr std::int32_t kLineSensitivityHeading = 15;
    static constexpr std::int32_t kCurveSensitivity = 18;
    static constexpr std::int32_t kReceiverHeight = 21;
    static constexpr std::int32_t kReceiverForeAft = 24;
    static constexpr std::int32_t kSteerPlay = 27;
    static constexpr std::int32_t kAsymmetricSteeringRatio = 30;
    static constexpr std::int32_t kSetDirection = 54;
    static constexpr std::int32_t kSoftwareUnknown = 254;
    static constexpr std::uint16_t kSettingsKey = 1573;
    static constexpr std::int32_t kEncoderOffset = 30000;

    explicit KXQJUDataModel(UIHandlerRouter* router);
    virtual ~KXQJUDataModel();
    KXQJUDataModel(const KXQJUDataModel&) = delete;
    KXQJUDataModel& operator=(const KXQJUDataModel&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);

    bool IsKitPresent() const { return m_present; }
    bool IsStoredDataMissing() const { return m_storedDataMissing; }
    std::int32_t GetSoftwareType() const { return m_softwareType; }
    std::int32_t GetTransmissionMode() const { return m_status.transmissionMode; }
    std::int32_t GetDirectionChange() const { return m_status.allowDirectionChange; }
    const KXSteeringUnitStatus& GetStatus() const { return m_status; }
    std::int32_t GetEncoderValue() const { return m_encoder; }
    std::int32_t GetOperatorPresence() const { return m_operatorPresence; }
    std::uint8_t GetVehicleType() const { return m_vehicleType; }

    // The setting of the type with its limits: the steering wheel speed
    // while the kit is present, the others once its record arrived.
    bool GetTriple(std::int32_t type, KXSteeringSetting& setting) const;
    bool GetReceiverHeight(std::int32_t& value) const;
    bool GetReceiverForeAft(std::int32_t& value) const;
    // The receiver's mounting as the kit reports it; 0 until it did.
    double GetSkyvaneHeight() const;
    double GetSkyvaneForeAft() const;

    // The local copy only; types without a setting read 0.
    std::int32_t GetSetting(std::int32_t type) const;
    void SetSetting(std::int32_t type, std::int32_t value);
    // Sends the change and keeps it locally; nothing while the kit's
    // settings are missing.
    void RequestSettingChange(std::int32_t type, std::uint16_t value);
    // The steering state's reset: forgets the kit unless it was never there.
    void ResetIfPresent();

private:
    void OnSettingsKey(UIButtonActivationEvent* event);
    bool OnUpdate(const IPCMessage& message);
    void OnStoredData(const IPCMessage& message);
    void Reset();
    KXSteeringSetting* TripleOf(std::int32_t type);
    const KXSteeringSetting* TripleOf(std::int32_t type) const;

    UIHandlerRouter* m_router;
    std::uint32_t m_settingsKeyHandle = UIHandlerKey::kNoHandle;
    KXSteeringSetting m_steeringWheelSpeed;
    KXSteeringSetting m_curveSensitivity;
    KXSteeringSetting m_acquireSensitivity;
    KXSteeringSetting m_lineSensitivityHeading;
    KXSteeringSetting m_lineSensitivityTracking;
    KXSteeringSetting m_steerPlay;
    KXSteeringSetting m_asymmetricSteeringRatio;
    std::int32_t m_receiverHeight = 0;
    std::int32_t m_receiverForeAft = 0;
    std::int32_t m_encoder = 0;
    std::int32_t m_operatorPresence = 0;
    std::uint8_t m_vehicleType = 0;
    KXSteeringUnitStatus m_status;
    std::int32_t m_softwareType = kSoftwareUnknown;
    bool m_present = false;
    bool m_storedDataMissing = true;
};
