#include "CormiraKX3UIApp/PageStandIns/KXGuidanceGeneralSettings1.hpp"

KXGuidanceGeneralSettings1::KXGuidanceGeneralSettings1(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXGuidanceGeneralSettings1", {}) {}
