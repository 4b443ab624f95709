#include "CormiraKX3UIApp/PageStandIns/KXQJUSettings1.hpp"

KXQJUSettings1::KXQJUSettings1(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXQJUSettings1", {}) {}
