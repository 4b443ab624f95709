#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UIWarningPage.hpp"

// A hazard (priority 254) on the shared mask 4109: one text and its own
// close button 4150, which accepts it.
class UIGenericHazardPage : public UIWarningPage {
public:
    UIGenericHazardPage(UIHandlerRouter* router, const std::string& name, std::uint16_t textVariable);
    ~UIGenericHazardPage() override;

    void ShowPage() override;

private:
    void OnCloseButton(UIButtonActivationEvent* event);

    std::uint16_t m_textVariable;
    std::uint32_t m_closeDelegate = UIHandlerKey::kNoHandle;
};
