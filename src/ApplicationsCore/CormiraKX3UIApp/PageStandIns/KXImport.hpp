#pragma once

#include <string>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIWizardPage.hpp"

// Stands in for the import step: the backup found on the card that replaces
// the display's data, and the operator's consent to the overwrite.
class KXImport : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXImport.id;
    explicit KXImport(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXImport", "") {}

    const std::string& GetSelectedName() const { return selectedName; }
    bool IsOverwriteAccepted() const { return overwriteAccepted; }

    std::string selectedName;
    bool overwriteAccepted = false;
};
