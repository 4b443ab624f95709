#pragma once

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Stands in for the implement width page: its six values and the
// row-width-used flag.
class KXImplementWidth : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXImplementWidth.id;
    explicit KXImplementWidth(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXImplementWidth") {}

    VariableNumber width, numberOfRows, rowWidth, trackSpacing, trackSpacingRows, trackSpacingRowWidth;
    bool rowWidthUsed = false;
};
