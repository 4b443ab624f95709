#pragma once

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Stands in for the implement offsets page; an unset value cannot be read.
class KXImplementOffsets : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXImplementOffsets.id;
    explicit KXImplementOffsets(UIHandlerRouter* router)
        : KXSetupStandInPage(router, kDataMask, "KXImplementOffsets")
    {
    }

    VariableNumber lateral, inlineOffset, length, front;
    bool lateralFlag = false;
};
