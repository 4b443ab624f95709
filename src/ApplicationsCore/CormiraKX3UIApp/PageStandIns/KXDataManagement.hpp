#pragma once

#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIWizardPage.hpp"

// Stands in for the first data management step: import (0) or backup (1).
class KXDataManagement : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXDataManagement.id;
    static constexpr std::uint32_t kImport = 0;
    static constexpr std::uint32_t kBackup = 1;
    explicit KXDataManagement(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXDataManagement", "") {}

    std::uint32_t mode = kBackup;
};
