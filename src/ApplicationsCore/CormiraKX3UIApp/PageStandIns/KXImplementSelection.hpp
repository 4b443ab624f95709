#pragma once

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

// Stands in for the implement selection page: type, model and implement
// chosen.
class KXImplementSelection : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXImplementSelection.id;
    explicit KXImplementSelection(UIHandlerRouter* router)
        : KXSetupStandInPage(router, kDataMask, "KXImplementSelection")
    {
    }

    BDC_ERID type, model, implement;
};
