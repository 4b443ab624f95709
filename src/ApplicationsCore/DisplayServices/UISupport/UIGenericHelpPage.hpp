#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UILeftRegionPage.hpp"

// The help text of a page, in the left region on the shared mask 3833. It
// closes itself when another working set becomes active.
class UIGenericHelpPage : public UILeftRegionPage {
public:
    UIGenericHelpPage(UIHandlerRouter* router, const std::string& name, std::uint16_t helpTextVariable);
    ~UIGenericHelpPage() override;

    void ShowPage() override;

private:
    void OnInactive(UIPageEvent* event);

    std::uint16_t m_helpTextVariable;
    std::uint32_t m_inactiveDelegate = UIHandlerKey::kNoHandle;
};
