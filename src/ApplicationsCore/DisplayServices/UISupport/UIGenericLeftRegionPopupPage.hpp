#pragma once

#include <cstdint>
#include <string>

#include "UISupport/UILeftRegionPage.hpp"

// A side panel on the shared mask 5888: a title and a text.
class UIGenericLeftRegionPopupPage : public UILeftRegionPage {
public:
    UIGenericLeftRegionPopupPage(UIHandlerRouter* router, const std::string& name, std::uint16_t titleVariable,
                                 std::uint16_t textVariable, std::uint16_t closeButton);

    void ShowPage() override;

private:
    std::uint16_t m_titleVariable;
    std::uint16_t m_textVariable;
};
