#include "CormiraKX3UIApp/PageStandIns/KXRunPageDisabled.hpp"

KXRunPageDisabled::KXRunPageDisabled(UIHandlerRouter* router)
    : KXInteractivePopupPage(router, "KXRunPageDisabled", 5637, 5636, kSetupWizard | kGuidanceQuickChange, 0xFFFF,
                             0xFFFF)
{
}
