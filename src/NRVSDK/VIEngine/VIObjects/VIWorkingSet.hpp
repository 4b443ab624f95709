#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIObjectRef.hpp"
#include "VIObjects/VIParentObject.hpp"

class VIWorkingSet : public VIParentObject {
public:
    // languages: two letters a language, one after another ("enfr"); an odd
    // last letter is dropped.
    VIWorkingSet(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour, std::uint8_t selectable,
                 std::uint16_t activeMaskId, const VIChildList& children, const std::vector<VIMacroRef>& macros = {},
                 const std::string& languages = {});
    VIWorkingSet(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 0; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeActiveMask(std::uint16_t maskId);
    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    // The terminal shows that mask of this pool at once (the display's own
    // pools only).
    virtual std::uint32_t ShowMask(std::uint16_t maskId);
    // Back to the mask shown before ShowMask.
    virtual std::uint32_t RestoreMask();
    virtual std::uint32_t SetLayoutInput(bool flag);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    // The display goes to sleep (2) or wakes (0); handed on to the VI.
    virtual std::uint32_t OnPowerChange(std::uint8_t state);
};
