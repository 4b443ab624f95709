#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "UISupport/UINumberField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

class KXGPSDataModel;

// One receiver's column on a GPS diagnostics page (receiver 0 the
// machine's, 1 the implement's). Each control owns its fields, clears them
// at construction, clears them again for a record that is not valid and
// otherwise fills them from the data model. Every field sends only what
// changed.

// Signal, source, differential correction, quality and DOPs.
class KXGPSDiagnosticsControl1 {
public:
    explicit KXGPSDiagnosticsControl1(std::size_t receiver);

    void Clear();
    // Runs the model's accuracy-level update for the receiver first.
    void Fill(KXGPSDataModel& model);
    // The signal bar and level alone, as soon as the model sees the
    // receiver's signal change.
    void UpdateSignal(KXGPSDataModel& model);

private:
    void ClearSignal();
    void SetBar(std::uint16_t level, std::uint8_t colour, std::uint16_t target);

    std::size_t m_receiver;
    std::uint16_t m_bar;
    bool m_barDrawn = false;
    std::uint16_t m_barLevel = 0;
    std::uint8_t m_barColour = 0;
    std::uint16_t m_barTarget = 0;
    UIStringField m_sourceKind;
    UIStringField m_receiverFlag;
    UIStringField m_identity;
    UIStringField m_unused;
    UISimpleNumberField m_level;
    UIStringField m_positionMode;
    UIStringField m_differential;
    UIStringField m_differentialAgain;
    UIStringField m_quality;
    UIStringField m_satellites;
    UIStringField m_pdop;
    UIStringField m_hdop;
    UIStringField m_vdop;
};

// Position, height, speed, heading, attitude, satellites and fix time.
class KXGPSDiagnosticsControl2 {
public:
    explicit KXGPSDiagnosticsControl2(std::size_t receiver);

    void Clear();
    void Fill(const KXGPSDataModel& model);
    // The unit fields follow the operator's units, the plain numbers their
    // formats, after the terminal lost them.
    void Reinitialize();

private:
    void SetSatelliteList(const std::string& text);

    std::size_t m_receiver;
    UIStringField m_latitude;
    UIStringField m_longitude;
    UINumberField m_altitude;
    UINumberField m_speed;
    UIStringField m_heading;
    UISimpleNumberField m_yaw;
    UISimpleNumberField m_roll;
    // The unit fields wait for the first refresh: at construction the
    // terminal's language and units may not be known yet.
    bool m_unitsDrawable = false;
    std::uint16_t m_satelliteList;
    std::string m_satelliteText;
    bool m_satellitesSent = false;
    UIStringField m_date;
    UIStringField m_time;
};

// The receiver's status number and four status icons.
class KXGPSDiagnosticsControl3 {
public:
    explicit KXGPSDiagnosticsControl3(std::size_t receiver);

    void Clear();
    void Fill(const KXGPSDataModel& model);

private:
    std::size_t m_receiver;
    UISimpleNumberField m_status;
    UIStringField m_icons[4];
};
