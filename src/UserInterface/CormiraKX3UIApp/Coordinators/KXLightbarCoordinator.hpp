#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXLightbarControl.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXLightbarSettings.hpp"

class IPCMessage;
class UIHandlerRouter;

// The user interface's copy of the external lightbar's settings, which the
// guidance business logic owns.
class KXLightbarData {
public:
    virtual ~KXLightbarData() = default;

    double stepSize = 100.0;  // mm of cross-track error per lit segment
    std::int32_t steerStyle = 0;
    std::int32_t orientation = 0;  // 4 or 5: the two ways the bar is mounted
    std::uint8_t detected = 0;
    std::uint8_t enabled = 1;
    std::uint8_t dayBalance = 100;
    std::uint8_t nightBalance = 100;
};

// Keeps the lightbar settings the business logic reports, sends the
// operator's changes back, and puts back the values in force when the
// settings wizard began if the operator cancels. Owns the run page's
// lightbar, the settings wizard's three pages and the detected warning.
class KXLightbarCoordinator {
public:
    explicit KXLightbarCoordinator(UIHandlerRouter* router);
    virtual ~KXLightbarCoordinator();
    KXLightbarCoordinator(const KXLightbarCoordinator&) = delete;
    KXLightbarCoordinator& operator=(const KXLightbarCoordinator&) = delete;

    // Non-zero when the message was a lightbar report.
    int ProcessMessage(const IPCMessage& message);
    void RefreshPages();
    void Refresh() { RefreshPages(); }

    // Each first saves the settings in force; false when the business
    // logic's queue did not take the message.
    bool SendStepSize(double stepSize);
    bool SendSteerStyle(std::int32_t style);
    bool SendEnabled(std::uint8_t enabled);
    bool SendDayBalance(std::uint8_t balance);
    bool SendNightBalance(std::uint8_t balance);
    bool SendOrientation(std::int32_t orientation);
    bool SendCheckOrientationMode(std::uint8_t on);

    void SaveSettings();
    void RestoreSettings();
    void CommitSettings() { m_saved = false; }

    const KXLightbarData& GetData() const { return m_data; }
    double GetStepSize() const { return m_data.stepSize; }
    std::int32_t GetSteerStyle() const { return m_data.steerStyle; }
    std::int32_t GetOrientation() const { return m_data.orientation; }
    std::uint8_t GetDetected() const { return m_data.detected; }
    std::uint8_t GetEnabled() const { return m_data.enabled; }
    std::uint8_t GetDayBalance() const { return m_data.dayBalance; }
    std::uint8_t GetNightBalance() const { return m_data.nightBalance; }
    bool HasSavedSettings() const { return m_saved; }

    KXLightbarControl& GetLightbarControl() { return m_control; }
    KXLightbarSettings1& GetSettings1() { return m_settings1; }
    KXLightbarSettings2& GetSettings2() { return m_settings2; }
    KXLightbarSettings3& GetSettings3() { return m_settings3; }
    KXLightbarDetected& GetDetectedWarning() { return m_detectedWarning; }

private:
    std::uint32_t BusinessLogicQueue();
    bool SendByte(std::uint32_t type, std::uint8_t value);
    bool SendInt32(std::uint32_t type, std::int32_t value);
    bool SendFloat64(std::uint32_t type, double value);

    std::uint32_t m_businessLogicQueue = 0;
    KXLightbarControl m_control;
    KXLightbarDetected m_detectedWarning;
    KXLightbarSettings1 m_settings1;
    KXLightbarSettings2 m_settings2;
    KXLightbarSettings3 m_settings3;
    KXLightbarData m_data;
    KXLightbarData m_savedData;
    bool m_saved = false;
};
