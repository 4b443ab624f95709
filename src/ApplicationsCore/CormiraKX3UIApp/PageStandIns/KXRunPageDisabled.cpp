#include "CormiraKX3UIApp/PageStandIns/KXRunPageDisabled.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"

namespace pool = kx3::cormira;

KXRunPageDisabled::KXRunPageDisabled(UIHandlerRouter* router)
    : UIPopupPage(router, pool::GenericPopupMask, "KXRunPageDisabled", pool::OkButton, 0xFFFF, 0xFFFF)
{
}
