#pragma once

#include "UISupport/UIPopupPage.hpp"

// Stands in for the popup that tells why the run page cannot be shown. Until
// it is built the run page is always available.
class KXRunPageDisabled : public UIPopupPage {
public:
    explicit KXRunPageDisabled(UIHandlerRouter* router);

    bool IsRunPageDisabled() const { return false; }
};
