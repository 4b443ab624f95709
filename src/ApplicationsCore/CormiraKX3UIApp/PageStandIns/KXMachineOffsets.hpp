#pragma once

#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Stands in for the machine offsets page: the non-steering axle to
// connection offset, the receiver's lateral and inline offsets, the two
// values for the steering kit, and the two direction flags.
class KXMachineOffsets : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXMachineOffsets.id;
    explicit KXMachineOffsets(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXMachineOffsets") {}

    VariableNumber axleToConnection, lateral, inlineOffset, value4, value5;
    bool lateralFlag = false;
    bool axleFlag = false;
};
