#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UINavButton.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXSwathControlCoordinator;
class UINumberChangeEvent;

// The section control settings: both look-ahead times and the three
// overlaps. It shows what the section control task last reported and sends
// each change at once; it stores nothing itself, so a value the task has not
// echoed stays as typed until the page is shown again.
class KXSwathControlSettings : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 3025;
    static constexpr std::uint16_t kExteriorPicture = 3034;
    static constexpr std::uint16_t kInteriorPicture = 3068;
    static constexpr std::uint16_t kCoveragePicture = 3076;
    static constexpr std::uint16_t kTurnOnInput = 3087;
    static constexpr std::uint16_t kTurnOffInput = 3093;
    static constexpr std::uint16_t kExteriorInput = 3059;
    static constexpr std::uint16_t kInteriorInput = 3078;
    static constexpr std::uint16_t kCoverageInput = 3081;
    static constexpr std::uint16_t kHelpButton = 7571;
    static constexpr std::uint16_t kHelpButtonFrame = 7570;

    KXSwathControlSettings(UIHandlerRouter* router, KXSwathControlCoordinator& coordinator);
    ~KXSwathControlSettings() override;

    void ShowPage() override;

    // The inputs' values as the task takes them: whole percent, 256 and
    // more as 0.
    std::uint32_t GetExteriorOverlap() const { return Percent(m_exterior); }
    std::uint32_t GetInteriorOverlap() const { return Percent(m_interior); }
    std::uint32_t GetCoverageOverlap() const { return Percent(m_coverage); }
    double GetTurnOnTime() const { return m_turnOn.GetValueAsDouble(); }
    double GetTurnOffTime() const { return m_turnOff.GetValueAsDouble(); }
    UISimpleNumberInputField& GetTurnOnInput() { return m_turnOn; }
    UISimpleNumberInputField& GetTurnOffInput() { return m_turnOff; }
    UISimpleNumberInputField& GetExteriorInput() { return m_exterior; }
    UISimpleNumberInputField& GetInteriorInput() { return m_interior; }
    UISimpleNumberInputField& GetCoverageInput() { return m_coverage; }

private:
    static std::uint32_t Percent(const UISimpleNumberInputField& input);
    void UpdatePictures();
    void OnLookAheadChange(UINumberChangeEvent* event);
    void OnExteriorChange(UINumberChangeEvent* event);
    void OnInteriorChange(UINumberChangeEvent* event);
    void OnCoverageChange(UINumberChangeEvent* event);

    KXSwathControlCoordinator& m_coordinator;
    UIIntegerDisposition m_exteriorPicture;
    UIIntegerDisposition m_interiorPicture;
    UIIntegerDisposition m_coveragePicture;
    UISimpleNumberInputField m_turnOn;
    UISimpleNumberInputField m_turnOff;
    UISimpleNumberInputField m_exterior;
    UISimpleNumberInputField m_interior;
    UISimpleNumberInputField m_coverage;
    UINavButton m_help;
    // Five number changes; the sixth is never registered.
    std::array<std::uint32_t, 6> m_delegates;
};

// The settings' help, two steps: on to the second or back to the settings.
class KXSwathControlSettingsHelp1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 7572;

    explicit KXSwathControlSettingsHelp1(UIHandlerRouter* router);

private:
    UINavButton m_next;
    UINavButton m_accept;
};

class KXSwathControlSettingsHelp2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 7578;

    explicit KXSwathControlSettingsHelp2(UIHandlerRouter* router);

private:
    UINavButton m_previous;
    UINavButton m_accept;
};
