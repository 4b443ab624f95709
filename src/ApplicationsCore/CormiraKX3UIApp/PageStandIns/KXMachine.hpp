#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "CormiraKX3UIApp/PageStandIns/KXSetupStandInPage.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"

// Stands in for the machine page: type, model, machine and connection type
// chosen, and the task data status the setup coordinator keeps on it.
class KXMachine : public KXSetupStandInPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXMachine.id;
    explicit KXMachine(UIHandlerRouter* router) : KXSetupStandInPage(router, kDataMask, "KXMachine") {}

    BDC_ERID type, model, machine;
    DefinedTypeValue connectionType;
    std::uint8_t taskDataStatus = 0;
};
