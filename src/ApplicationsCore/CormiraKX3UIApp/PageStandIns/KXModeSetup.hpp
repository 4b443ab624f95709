#pragma once

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

// Stands in for the easy-start wizard's first page, the choice of mode.
class KXModeSetup : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXModeSetup.id;
    explicit KXModeSetup(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXModeSetup") {}
};
