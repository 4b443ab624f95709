#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIAPI/VIObject.hpp"

class VIOutputString : public VIObject {
public:
    // The text goes unterminated; above 65535 bytes it is cut to what the
    // length field holds.
    VIOutputString(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                   std::uint8_t backgroundColour, std::uint16_t fontAttributesId, std::uint8_t options,
                   std::uint16_t variableReference, std::uint8_t justification, std::uint32_t length,
                   const char* text, const std::vector<VIMacroRef>& macros = {});
    VIOutputString(VIObjectPool* pool, std::uint16_t id);

    std::uint8_t GetType() const override { return 11; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t ChangeFontAttributes(std::uint16_t fontAttributesId);
    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    virtual std::uint32_t ChangeJustification(std::uint8_t justification);
    virtual std::uint32_t ChangeOptions(std::uint8_t options);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeStringValue(const char* text, std::uint32_t length);
    virtual std::uint32_t ChangeVariableReference(std::uint16_t variableId);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeFontAttributesResponse(std::uint16_t fontAttributesId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeJustificationResponse(std::uint8_t justification, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeOptionsResponse(std::uint8_t options, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeVariableReferenceResponse(std::uint16_t variableId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeStringValueResponse(std::uint8_t errorCode);
};
