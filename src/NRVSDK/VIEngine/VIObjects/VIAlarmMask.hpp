#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIObjectRef.hpp"
#include "VIObjects/VIParentObject.hpp"

class VIAlarmMask : public VIParentObject {
public:
    VIAlarmMask(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour, std::uint16_t softKeyMaskId,
                std::uint8_t priority, std::uint8_t acousticSignal, const VIChildList& children,
                const std::vector<VIMacroRef>& macros = {});
    VIAlarmMask(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 2; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeAcousticSignal(std::uint8_t signal);
    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t ChangePriority(std::uint8_t priority);
    // Change Soft Key Mask for this alarm mask.
    virtual std::uint32_t ChangeSoftKeyMask(std::uint16_t softKeyMaskId);
    // The terminal's own soft key of the alarm mask (key code 0) was used:
    // answered at once with this mask as the parent.
    virtual std::uint32_t RespondKeyActivation(std::uint8_t code, std::uint16_t keyId);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangePriorityResponse(std::uint8_t priority, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSoftKeyMaskResponse(std::uint16_t softKeyMaskId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSoftKeyMaskAttributeResponse(std::uint16_t softKeyMaskId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeAcousticSignalResponse(std::uint8_t signal, std::uint8_t errorCode);
};
