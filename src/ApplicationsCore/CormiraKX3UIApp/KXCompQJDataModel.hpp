#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The state of the compatible steering unit. Not built yet: no kit is ever
// reported, so the pages and icons show no steering unit; a setting change
// asked for goes straight to the business logic.
class KXCompQJDataModel {
public:
    explicit KXCompQJDataModel(UIHandlerRouter* router);
    virtual ~KXCompQJDataModel();
    KXCompQJDataModel(const KXCompQJDataModel&) = delete;
    KXCompQJDataModel& operator=(const KXCompQJDataModel&) = delete;

    // True when it took the message.
    bool ProcessMessage(const IPCMessage& message);
    bool IsKitPresent() const { return m_kitPresent; }
    std::int32_t GetSoftwareType() const { return m_softwareType; }
    std::int32_t GetTransmissionMode() const { return m_transmissionMode; }
    std::int32_t GetDirectionChange() const { return m_directionChange; }
    bool RequestSettingChange(std::int32_t type, std::uint16_t value);
    // The receiver's mounting height and fore-aft distance as the kit
    // reports them.
    double GetSkyvaneHeight() const { return 0.0; }
    double GetSkyvaneForeAft() const { return 0.0; }
    void Reset();
    // Before the calibration pages refresh.
    void RefreshCalibrationState() {}

    // What the model will report once it reads the unit; until then only
    // the tests set it.
    void SetKitPresent(bool present, std::int32_t softwareType = 0);
    void SetIndicators(std::int32_t transmissionMode, std::int32_t directionChange);
    void SetHandledType(std::uint32_t type) { m_handledType = type; }
    std::uint32_t GetMessagesOffered() const { return m_offered; }

private:
    UIHandlerRouter* m_router;
    bool m_kitPresent = false;
    std::int32_t m_softwareType = 0;
    std::int32_t m_transmissionMode = 3;
    std::int32_t m_directionChange = 3;
    std::uint32_t m_handledType = 0;
    std::uint32_t m_offered = 0;
};
