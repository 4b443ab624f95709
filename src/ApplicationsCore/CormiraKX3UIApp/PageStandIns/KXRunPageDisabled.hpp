#pragma once

#include "CormiraKX3UIApp/Controls/KXInteractivePopupPage.hpp"

// Stands in for the popup that tells why the run page cannot be shown, with
// the setup wizard and guidance quick change as its shortcuts. Until it is
// built the run page is always available.
class KXRunPageDisabled : public KXInteractivePopupPage {
public:
    explicit KXRunPageDisabled(UIHandlerRouter* router);

    bool IsRunPageDisabled() const { return false; }
};
