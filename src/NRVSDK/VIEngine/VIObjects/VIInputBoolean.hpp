/*
 * Declares the on/off input field of a terminal's object pool. The Change methods ask for a new
 * attribute value, and the matching response hooks take the outcome with an error code;
 * HandleMessage is the entry point for incoming messages. A change made by the operator has its
 * own hook, so it is not mixed up with an answer to ChangeValue.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIInputObject.hpp"

class VIInputBoolean : public VIInputObject {
public:
    // There is one width and no height, as an Input Boolean is square in the standard.
    VIInputBoolean(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour, std::uint16_t width,
                   std::uint16_t foregroundColour, std::uint16_t variableReference, std::uint8_t value,
                   std::uint8_t enabled, const std::vector<VIMacroRef>& macros = {});
    VIInputBoolean(VIObjectPool* pool, std::uint16_t id);

    // The type number is fixed by ISO 11783-6 and is not free to choose.
    std::uint8_t GetType() const override { return 7; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    // The font attributes that give the check mark its colour.
    virtual std::uint32_t ChangeForegroundColour(std::uint16_t fontAttributesId);
    virtual std::uint32_t ChangeValue(bool flag);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeVariableReference(std::uint16_t variableId);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeForegroundColourResponse(std::uint16_t fontAttributesId, std::uint8_t errorCode);
    // The flag arrives as a byte here, not as the bool that ChangeValue takes.
    virtual std::uint32_t OnChangeValueResponse(std::uint8_t flag, std::uint8_t errorCode);
    // The operator changed the value.
    virtual std::uint32_t OnValueChanged(bool flag);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeVariableReferenceResponse(std::uint16_t variableId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
};
