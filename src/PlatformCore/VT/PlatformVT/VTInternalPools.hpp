#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VTCommon/VTPoolObjRef.hpp"
#include "VTKeyboard/VTKeyboardKX3.hpp"
#include "VTKeyboard/VTNumberPad.hpp"
#include "VTLayoutManager/VTProprietaryRegionsKX3.hpp"
#include "VTObjects/VTInternalPool.hpp"
#include "VTUserSettings/VTUserSettingsKX3.hpp"

// The terminal's internal pools as the server holds them. Those not built yet
// are pools under their fixed id whose loading succeeds and whose hooks do
// nothing; the pools proper replace these classes one by one.
class VTAuxControls final : public VTInternalPool {
public:
    VTAuxControls() : VTInternalPool(VT_POOL_AUX_CONTROLS) {}
    std::uint32_t OnAuxiliaryMessage(const VTMessage& /*message*/) { return 0; }
    void RebuildView() {}
    void NotifyPoolIsDeleting(bool /*starting*/) {}
};
