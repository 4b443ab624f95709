#pragma once

#include <array>
#include <cstdint>

#include "UISupport/UICheckField.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"
#include "UISupport/UIPopupPage.hpp"

class UIButtonActivationEvent;
class UIHandlerRouter;

// The map settings page: clearing coverage maps and the GPS accuracy
// setting, each through its popup.
class KXMapSettings : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 3626;
    static constexpr std::uint16_t kClearCoverageButton = 6619;
    static constexpr std::uint16_t kGPSAccuracyButton = 6636;
    static constexpr std::uint16_t kSettingsObject = 6635;

    explicit KXMapSettings(UIHandlerRouter* router);
    ~KXMapSettings() override;

private:
    void OnButton(UIButtonActivationEvent* event);

    std::array<std::uint32_t, 2> m_handles;
};

// Whether the coverage map shows where the GPS accuracy was too low (the
// GAI effect). The box is loaded from the mapping coordinator at every
// show and only accepting hands it back.
class KXGPSAccuracy : public UIPopupPage {
public:
    static constexpr std::uint16_t kDataMask = 6648;
    static constexpr std::uint16_t kHelpMask = 6629;
    static constexpr std::uint16_t kCheckBox = 6653;
    static constexpr std::uint16_t kHelpButton = 6651;

    explicit KXGPSAccuracy(UIHandlerRouter* router);
    ~KXGPSAccuracy() override;

    void ShowPage() override;
    void AcceptEvent() override;
    UICheckField& GetCheckBox() { return m_check; }

private:
    void OnHelp(UIButtonActivationEvent* event);

    UICheckField m_check;
    UIPopupPage m_help;
    std::uint32_t m_helpHandle = UIHandlerKey::kNoHandle;
};
