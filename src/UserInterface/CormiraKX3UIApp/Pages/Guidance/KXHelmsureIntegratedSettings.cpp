#include "CormiraKX3UIApp/Pages/Guidance/KXHelmsureIntegratedSettings.hpp"

KXHelmsureIntegratedSettings::KXHelmsureIntegratedSettings(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXHelmsureIntegratedSettings", 1143, 1141, 0xFFFF)
{
}
