#include "CormiraKX3UIApp/PageStandIns/KXCormiraAppDisabled.hpp"

KXCormiraAppDisabled::KXCormiraAppDisabled(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXCormiraAppDisabled") {}
