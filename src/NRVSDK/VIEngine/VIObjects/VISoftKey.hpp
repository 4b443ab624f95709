#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIKeyObject.hpp"
#include "VIObjects/VIObjectRef.hpp"

class VISoftKey : public VIKeyObject {
public:
    VISoftKey(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour, std::uint8_t keyCode,
              const VIChildList& children, const std::vector<VIMacroRef>& macros = {});
    VISoftKey(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 5; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t ChangeKeyCode(std::uint8_t keyCode);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeKeyCodeResponse(std::uint8_t keyCode, std::uint8_t errorCode);
    // Calls the pressed, released or held hook and answers the terminal.
    virtual std::uint32_t OnKeyActivation(std::uint8_t code, std::uint16_t keyId, std::uint16_t parentId,
                                          std::uint8_t keyCode);
    // Soft Key Activation back to the terminal, with this key's id.
    virtual std::uint32_t RespondKeyActivation(std::uint8_t code, std::uint16_t parentId, std::uint8_t keyCode);
};
