#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

class DateTime;

// The steering system as the guidance business logic reports it: the last
// status with the time it came, the unit's health and correction source,
// the machine receiver's fix, the tracking mode and the unit's line
// acquisition.
class KXHelmsureDiagnostics : public KXDiagnosticsFrame {
public:
    explicit KXHelmsureDiagnostics(UIHandlerRouter* router);
    void ShowPage() override;
    void Refresh() override;
    // A new status code is shown at once, not at the next tick.
    void OnStatusCode();

private:
    void ClearAll();
    void ShowStatusTime(const DateTime& time);

    UIStringField m_status;
    // Hour, minute, seconds, then month, day, year.
    UISimpleNumberField m_time[6];
    UIStringField m_health;
    UIStringField m_correction;
    UIStringField m_gps;
    UIStringField m_differential;
    UIStringField m_positionMode;
    UIStringField m_trackingMode;
    UIStringField m_conditions[4];
    UIStringField m_level;
    UIStringField m_trackingIcons[3];
};

// The compensated steering controller: its identity, hours, switches,
// sensor and valve calibration values.
class KXCompQJDiagnostics : public KXDiagnosticsFrame {
public:
    // A controller reporting this type is shown even before the model
    // counts it as present.
    static constexpr std::int32_t kAlsoShownType = 17;

    explicit KXCompQJDiagnostics(UIHandlerRouter* router);
    void Refresh() override;

private:
    void ClearAll();

    UIStringField m_identity[3];
    UIStringField m_kind;
    UISimpleNumberField m_hours[2];
    UIStringField m_resumeSwitch;
    UIStringField m_seatSwitch;
    UIStringField m_status;
    UIStringField m_sensorType;
    UIStringField m_sensorCalibrated;
    UISimpleNumberField m_sensorValues[3];
    UIStringField m_valveCalibrated;
    UISimpleNumberField m_valveValues[2];
};

// The retrofit steering kit: its identity, hours, switches, encoder and
// gear, with two buttons that command its turn motor while steering is not
// engaged.
class KXQJUDiagnostics : public KXDiagnosticsFrame {
public:
    static constexpr std::uint16_t kFirstButton = 4984;
    static constexpr std::uint16_t kSecondButton = 4982;
    static constexpr std::int32_t kEngagedKind = 4;

    explicit KXQJUDiagnostics(UIHandlerRouter* router);
    ~KXQJUDiagnostics() override;
    void Refresh() override;

private:
    void ClearAll();
    void OnButton(UIButtonActivationEvent* event);

    UIStringField m_identity[3];
    UIStringField m_kind;
    UISimpleNumberField m_hours[2];
    UIStringField m_switches[2];
    UIStringField m_status;
    UISimpleNumberField m_encoder;
    UIStringField m_gear;
    UIBooleanDisposition m_buttons;
    std::uint32_t m_buttonHandles[2] = {UIHandlerKey::kNoHandle, UIHandlerKey::kNoHandle};
};
