#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Pages/Diagnostics/KXDiagnosticsFrame.hpp"
#include "UISupport/UINumberField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UIStringField.hpp"

// The setup in force: tracking mode, machine, connection, implement and the
// machine receiver's differential correction, each beside its presence
// marker.
class KXSystemConfigDiagnostics1 : public KXDiagnosticsFrame {
public:
    explicit KXSystemConfigDiagnostics1(UIHandlerRouter* router);
    void Refresh() override;

private:
    struct Selection {
        UIStringField name;
        UIStringField marker;
    };
    static void ShowSelection(Selection& selection, bool present, const std::string& name);

    UIStringField m_trackingMode;
    UIStringField m_trackingMarker;
    Selection m_machineType;
    Selection m_machine;
    Selection m_connection;
    Selection m_implementType;
    Selection m_implement;
    UIStringField m_differential;
    UIStringField m_differentialMarker;
};

// Three measured offsets of the setup, each beside the reference it is
// held against and a marker set when it exceeds the reference.
class KXSystemConfigDiagnostics2 : public KXDiagnosticsFrame {
public:
    explicit KXSystemConfigDiagnostics2(UIHandlerRouter* router);
    void Refresh() override;

private:
    struct Offset {
        UINumberField measured;
        UINumberField reference;
        UIStringField marker;
        std::uint32_t representation;
        double referenceMetres;
    };
    void DrawInitialOffsets();

    Offset m_offsets[3];
    bool m_offsetsDrawn = false;
};

// What blocks recording, where recording starts from, the flash memory left
// and the coverage map's reference point.
class KXRecordingDiagnostics : public KXDiagnosticsFrame {
public:
    explicit KXRecordingDiagnostics(UIHandlerRouter* router);
    void Refresh() override;

private:
    void SetUsedPercent(std::uint32_t percent);

    UIStringField m_blockIcons[4];
    UIStringField m_blockSwitch;
    UIStringField m_coverageRecording;
    UIStringField m_source;
    UISimpleNumberField m_freeMegabytes;
    bool m_usedSent = false;
    std::uint32_t m_usedPercent = 0;
    UIStringField m_referenceLatitude;
    UIStringField m_referenceLongitude;
};
