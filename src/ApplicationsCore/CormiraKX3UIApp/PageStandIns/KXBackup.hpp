#pragma once

#include <string>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIWizardPage.hpp"

// Stands in for the backup step: the backup name chosen or typed, whether an
// existing backup of that name may be overwritten, and whether the display's
// data go after the copy.
class KXBackup : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXBackup.id;
    explicit KXBackup(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXBackup", "") {}

    const std::string& GetSelectedName() const { return selectedName; }
    bool IsOverwriteAccepted() const { return overwriteAccepted; }
    bool IsDeleteAfterBackup() const { return deleteAfterBackup; }

    std::string selectedName = "Default";
    bool overwriteAccepted = false;
    bool deleteAfterBackup = false;
};
