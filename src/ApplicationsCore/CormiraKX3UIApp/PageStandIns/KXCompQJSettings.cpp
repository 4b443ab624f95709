#include "CormiraKX3UIApp/PageStandIns/KXCompQJSettings.hpp"

KXCompQJSettings::KXCompQJSettings(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXCompQJSettings", {}) {}
