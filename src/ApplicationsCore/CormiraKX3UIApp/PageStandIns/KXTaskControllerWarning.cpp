#include "CormiraKX3UIApp/PageStandIns/KXTaskControllerWarning.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"

namespace pool = kx3::cormira;

KXTaskControllerWarning::KXTaskControllerWarning(UIHandlerRouter* router)
    : UIGenericWarningPage(router, "KXTaskControllerWarning", 0xFFFF, 0xFFFF, 128, pool::OkButton, 0xFFFF, 0xFFFF)
{
}
