#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIHandlerKey.hpp"

// A generic popup that tells the operator why something cannot be done and
// offers, as shortcut buttons, the place where it can be put right: the
// setup wizard, the guidance quick change, the shift-track page or the curve
// track settings. The flags choose the shortcuts; derived popups may change
// what a shortcut opens.
class KXInteractivePopupPage : public UIGenericPopupPage {
public:
    static constexpr std::int32_t kSetupWizard = 0x02;
    static constexpr std::int32_t kGuidanceQuickChange = 0x04;
    static constexpr std::int32_t kShiftTrack = 0x08;
    static constexpr std::int32_t kCurveTrackSettings = 0x10;

    static constexpr std::uint16_t kSetupWizardButton = 5941;
    static constexpr std::uint16_t kGuidanceQuickChangeButton = 5942;
    static constexpr std::uint16_t kShiftTrackButton = 2140;
    static constexpr std::uint16_t kCurveTrackSettingsButton = 2147;

    KXInteractivePopupPage(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                           std::uint16_t textVariable, std::int32_t flags, std::uint16_t extraButton,
                           std::uint16_t extraLabel);
    ~KXInteractivePopupPage() override;

    std::int32_t GetFlags() const { return m_flags; }
    bool HasSetupWizard() const { return (m_flags & kSetupWizard) != 0; }
    bool HasGuidanceQuickChange() const { return (m_flags & kGuidanceQuickChange) != 0; }
    bool HasShiftTrack() const { return (m_flags & kShiftTrack) != 0; }
    bool HasCurveTrackSettings() const { return (m_flags & kCurveTrackSettings) != 0; }

    virtual void OpenSetupWizard();
    virtual void OpenGuidanceQuickChange();
    virtual void OpenShiftTrack();
    virtual void OpenCurveTrackSettings();

private:
    void OnShortcut(UIButtonActivationEvent* event);

    std::int32_t m_flags;
    std::array<std::uint32_t, 4> m_shortcutHandles;
};
