#pragma once

#include <cstdint>

#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"

// Whether the run page may be shown, and the popup shown instead when it
// may not: it says why and offers the one shortcut that puts it right, the
// setup wizard while the setup is incomplete, else the guidance quick
// change for the missing guidance line. Its accept ends any wizard and
// returns to the main page.
class KXRunPageDisabled : public KXInteractivePopupPage {
public:
    static constexpr std::uint16_t kTitle = 5637;
    static constexpr std::uint16_t kMessage = 5636;
    static constexpr std::uint16_t kAcceptButton = 1143;
    static constexpr std::uint16_t kSetupWizardText = 5930;
    static constexpr std::uint16_t kGuidanceQuickChangeText = 5935;

    explicit KXRunPageDisabled(UIHandlerRouter* router);
    ~KXRunPageDisabled() override;

    // Reads only the coordinators' state: callable whether shown or not.
    bool IsRunPageDisabled() const;
    void ShowPage() override;

private:
    void OnAccept(UIButtonActivationEvent* event);

    std::uint32_t m_acceptHandle = UIHandlerKey::kNoHandle;
};
