#pragma once

#include "UISupport/UIPage.hpp"

// Stands in for the page shown instead of the main page while data
// management has the applications disabled.
class KXCormiraAppDisabled : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = 3743;
    explicit KXCormiraAppDisabled(UIHandlerRouter* router);
};
