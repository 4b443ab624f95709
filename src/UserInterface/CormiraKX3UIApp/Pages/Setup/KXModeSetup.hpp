#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Pages/Setup/KXEasyStartPage.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"

// The first step of every easy start: the operator chooses the basic setup,
// in which the display fills machine, implement and field with defaults, or
// the full setup, in which every step is shown. The last choice survives a
// power cycle; a basic setup over a full one already made asks first.
class KXModeSetup : public KXEasyStartPage {
public:
    static constexpr std::uint16_t kDataMask = 7088;
    static constexpr std::uint16_t kBasicSetupButton = 7090;
    static constexpr std::uint16_t kFullSetupButton = 7091;

    explicit KXModeSetup(UIHandlerRouter* router);
    ~KXModeSetup() override;

    void ShowPage() override;
    void PreviousEvent() override;
    // The choice is acted on by the buttons.
    void CommitWizardValues() override {}

    bool GetStandardMode() const { return m_standardMode; }

private:
    void OnBasicSetup(UIButtonActivationEvent* event);
    void OnFullSetup(UIButtonActivationEvent* event);
    void OnStartedAccepted(UIPageEvent* event);
    void RunBasicSetup();
    void StoreStandardMode(bool standard);

    bool m_standardMode = false;
    UIGenericPopupPage m_startedPopup;
    std::array<std::uint32_t, 3> m_delegates{};
};
