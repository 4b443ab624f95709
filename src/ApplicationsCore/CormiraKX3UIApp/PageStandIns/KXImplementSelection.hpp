#pragma once

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"

// Stands in for the implement selection page: type, model and implement
// chosen.
class KXImplementSelection : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = 2875;
    explicit KXImplementSelection(UIHandlerRouter* router)
        : KXSetupStandInPage(router, kDataMask, "KXImplementSelection")
    {
    }

    BDC_ERID type, model, implement;
};
