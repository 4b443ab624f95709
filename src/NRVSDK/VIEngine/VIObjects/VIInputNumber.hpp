/*
 * Declares the input field for numbers. The program and the terminal exchange raw unsigned values;
 * offset, scale and decimals affect only how they are shown. Change methods send a request, the
 * response hooks report its result with an error code, and OnValueChanged reports a number entered
 * by the operator.
 */
#pragma once

#include <cstdint>
#include <vector>

#include "VIAPI/VIMacroRef.hpp"
#include "VIObjects/VIInputObject.hpp"

class VIInputNumber : public VIInputObject {
public:
    // Value, minimum and maximum are raw numbers, before offset and scale. The terminal shows
    // (value + offset) * scale, so a value of 100 with offset -10 and scale 0.5 is shown as 45.
    VIInputNumber(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                  std::uint8_t backgroundColour, std::uint16_t fontAttributesId, std::uint8_t options,
                  std::uint16_t variableReference, std::uint32_t value, std::uint32_t minimum, std::uint32_t maximum,
                  std::int32_t offset, float scale, std::uint8_t decimals, std::uint8_t format,
                  std::uint8_t justification, std::uint8_t enabled, const std::vector<VIMacroRef>& macros = {});
    // Creates the object for an id without writing a record, so none of the field's settings are
    // known here.
    VIInputNumber(VIObjectPool* pool, std::uint16_t id);

    // Input Number is type 9 in ISO 11783-6; the number has to agree with the record in the pool.
    std::uint8_t GetType() const override { return 9; }
    std::uint32_t HandleMessage(VTMessage* message) override;

    virtual std::uint32_t ChangeBackgroundColour(std::uint8_t colour);
    virtual std::uint32_t ChangeFontAttributes(std::uint16_t fontAttributesId);
    // 0 fixed decimal, 1 exponential.
    virtual std::uint32_t ChangeFormat(bool flag);
    virtual std::uint32_t ChangeHeight(std::uint16_t height);
    // The limit is raw, like the value itself. With offset -10 and scale 0.5, a limit of 210 lets
    // the operator enter up to 100.
    virtual std::uint32_t ChangeMaxValue(std::uint32_t value);
    virtual std::uint32_t ChangeMinValue(std::uint32_t value);
    virtual std::uint32_t ChangeNumberOfDecimals(std::uint8_t decimals);
    // Takes the raw value, so a caller who has the shown number must first undo the scale and then
    // the offset: 45 / 0.5 + 10 gives 100.
    virtual std::uint32_t ChangeValue(std::uint32_t value);
    virtual std::uint32_t ChangeOffset(std::int32_t offset);
    // Replaces the options byte as a whole, so bits that are to stay set must be passed again.
    // Enabling the field is not part of it; see EnableDisable.
    virtual std::uint32_t ChangeOptions(std::uint8_t options);
    // The bits of the 32-bit float scale.
    virtual std::uint32_t ChangeScale(std::uint32_t floatBits);
    virtual std::uint32_t ChangeSize(std::uint16_t width, std::uint16_t height);
    virtual std::uint32_t ChangeVariableReference(std::uint16_t variableId);
    virtual std::uint32_t ChangeWidth(std::uint16_t width);
    virtual std::uint32_t ChangeJustification(std::uint8_t justification);
    virtual std::uint32_t OnChangeBackgroundColourResponse(std::uint8_t colour, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeFontAttributesResponse(std::uint16_t fontAttributesId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeFormatResponse(std::uint8_t flag, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeHeightResponse(std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeMaxValueResponse(std::uint32_t value, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeMinValueResponse(std::uint32_t value, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeNumberOfDecimalsResponse(std::uint8_t decimals, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeValueResponse(std::uint32_t value, std::uint8_t errorCode);
    // The operator changed the value.
    virtual std::uint32_t OnValueChanged(std::uint32_t value);
    virtual std::uint32_t OnChangeOffsetResponse(std::int32_t offset, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeOptionsResponse(std::uint8_t options, std::uint8_t errorCode);
    // The scale comes back as float bits too; copy them into a float to read it, as a numeric cast
    // would give a different number.
    virtual std::uint32_t OnChangeScaleResponse(std::uint32_t floatBits, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeSizeResponse(std::uint16_t width, std::uint16_t height, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeVariableReferenceResponse(std::uint16_t variableId, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeWidthResponse(std::uint16_t width, std::uint8_t errorCode);
    virtual std::uint32_t OnChangeJustificationResponse(std::uint8_t justification, std::uint8_t errorCode);
};
