#include "CormiraKX3UIApp/PageStandIns/KXEnterHeading.hpp"

KXEnterHeading::KXEnterHeading(UIHandlerRouter* router) : UIPopupPage(router, kDataMask, "KXEnterHeading", 1143, 1141, 0xFFFF) {}
