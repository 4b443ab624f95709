#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXSwathControlIndicator.hpp"
#include "CormiraKX3UIApp/Pages/Guidance/KXSwathControlSettings.hpp"
#include "UISupport/UIGenericWarningPage.hpp"

class BDC_ERID;
class IPCMessage;
class UIHandlerRouter;

// The user interface's copy of the section control task's state: it keeps
// what the task last reported, picks the run page's section indicator for
// the implement, raises the section control warnings and turns the
// operator's requests into messages for the task.
class KXSwathControlCoordinator {
public:
    // Kinds of the section control task's reports and of our requests.
    enum Kind : std::uint32_t {
        kLayout = 0,
        kLookAheadTimes = 1,
        kClearMap = 2,
        kOnOff = 3,
        kExteriorBoundaryOverlap = 4,
        kInteriorBoundaryOverlap = 5,
        kCoverageOverlap = 6,
        kArmedSections = 9,
        kApplyingSections = 10,
        kDistanceFromField = 12,
        kUnsupportedOperation = 13,
        kUnsupportedImplement = 14,
    };

    explicit KXSwathControlCoordinator(UIHandlerRouter* router);
    virtual ~KXSwathControlCoordinator();
    KXSwathControlCoordinator(const KXSwathControlCoordinator&) = delete;
    KXSwathControlCoordinator& operator=(const KXSwathControlCoordinator&) = delete;

    // Non-zero when the report was of a kind this coordinator handles.
    int ProcessMessage(const IPCMessage& message);
    // The settings page and its help, shown again at their next show.
    void RefreshPages();

    // Each is true when the section control task's queue took the message.
    bool SendLookAheadTimes(double turnOn, double turnOff);
    // Forget the coverage of the sections: 0 current field, 1 all fields, 2
    // all but the current, 3 the field given.
    bool ClearMap(std::int32_t kind, const BDC_ERID& field);
    // Asks for on while the task last reported off, and for off otherwise.
    bool ToggleSwathControl();
    // Percent values; 256 or more is sent as 0.
    bool SendExteriorBoundaryOverlap(std::uint32_t percent);
    bool SendInteriorBoundaryOverlap(std::uint32_t percent);
    bool SendCoverageOverlap(std::uint32_t percent);

    // Section control is switched on, as the task last reported.
    bool IsStatusFlagSet() const { return m_on; }
    double GetTurnOnLookAheadTime() const { return m_turnOnTime; }
    double GetTurnOffLookAheadTime() const { return m_turnOffTime; }
    std::uint8_t GetExteriorBoundaryOverlap() const { return m_exteriorOverlap; }
    std::uint8_t GetInteriorBoundaryOverlap() const { return m_interiorOverlap; }
    std::uint8_t GetCoverageOverlap() const { return m_coverageOverlap; }
    std::uint32_t GetArmedSections() const { return m_armed; }
    std::uint32_t GetApplyingSections() const { return m_applying; }
    std::int32_t GetImplementType() const { return m_implementType; }
    std::int32_t GetImplementSubType() const { return m_implementSubType; }
    std::int32_t GetSectionCount() const { return m_sectionCount; }
    std::int32_t GetTankCount() const { return m_tankCount; }
    std::int32_t GetTotal() const { return m_total; }
    const KXSwathControlIndicator::Edges& GetSectionEdges() const { return m_edges; }
    KXSwathControlIndicator& GetIndicator() { return m_indicator; }
    KXSwathControlSettings& GetSettingsPage() { return m_settings; }

private:
    void ProcessLayout(const IPCMessage& message);
    void ProcessOnOff(bool on);
    void ProcessDistanceFromField(std::uint8_t distance);
    void ChooseIndicatorWidget();
    bool Send(const std::uint8_t* bytes, std::uint32_t length);
    bool SendKindValue(std::uint32_t kind, std::uint32_t value);

    double m_turnOnTime = 0;
    double m_turnOffTime = 0;
    std::uint8_t m_exteriorOverlap = 0;
    std::uint8_t m_interiorOverlap = 0;
    std::uint8_t m_coverageOverlap = 0;
    bool m_on = false;
    std::uint32_t m_armed = 0;
    std::uint32_t m_applying = 0;
    std::int32_t m_implementType = 0;
    std::int32_t m_implementSubType = 0;
    std::int32_t m_sectionCount = 0;
    std::int32_t m_tankCount = 0;
    std::int32_t m_total = 0;
    KXSwathControlIndicator::Edges m_edges{};
    KXSwathControlIndicator m_indicator;
    KXSwathControlSettings m_settings;
    UIGenericWarningPage m_approachingTooFarWarning;
    UIGenericWarningPage m_tooFarWarning;
    UIGenericWarningPage m_unsupportedImplementWarning;
    UIGenericWarningPage m_unsupportedOperationWarning;
    KXSwathControlSettingsHelp1 m_help1;
    KXSwathControlSettingsHelp2 m_help2;
    std::uint32_t m_sectionControlQueue = 0;
};
