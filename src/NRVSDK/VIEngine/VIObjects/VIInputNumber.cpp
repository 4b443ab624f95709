/*
 * Writes a number field's record to the object pool, sends changes to it and passes the terminal's
 * messages to virtual hooks through kRows. Most changes are attribute changes, paired with their
 * responses by number. The value, the size and the background go through calls of their own. Every
 * attribute travels as an unsigned 32-bit number, so the signed offset and the float scale are
 * carried as bit patterns. The default hooks ignore their arguments and return 0, so a derived
 * class overrides just those it needs.
 */
#include "VIObjects/VIInputNumber.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIInputNumber;
// Each attribute number here has to match the one used by the Change method further down, or the
// answer to one change would reach the hook of another: 7 is the minimum and 8 the maximum on both
// sides. The background also has a row without a number, for the answer to SendBackgroundColour.
// Message 0x05, the operator's own entry, is kept apart from 0xA8, the answer to ChangeValue, and
// its value is taken whole from the four bytes at offset 4.
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(1),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(2),
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(3),
    virows::Attribute<Self, &Self::OnChangeFontAttributesResponse>(4),
    virows::Attribute<Self, &Self::OnChangeOptionsResponse>(5),
    virows::Attribute<Self, &Self::OnChangeVariableReferenceResponse>(6),
    virows::Attribute<Self, &Self::OnChangeMinValueResponse>(7),
    virows::Attribute<Self, &Self::OnChangeMaxValueResponse>(8),
    virows::Attribute<Self, &Self::OnChangeOffsetResponse>(9),
    virows::Attribute<Self, &Self::OnChangeScaleResponse>(10),
    virows::Attribute<Self, &Self::OnChangeNumberOfDecimalsResponse>(11),
    virows::Attribute<Self, &Self::OnChangeFormatResponse>(12),
    virows::Attribute<Self, &Self::OnChangeJustificationResponse>(13),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Sent<Self, &Self::OnChangeValueResponse, 3>(0xA8),
    {0x05, kVIAnyAttribute, [](Self& s, const VTMessage& m) { return s.OnValueChanged(m.GetULONG(4)); }},
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    VI_INPUT_ROWS(Self),
};

} // namespace

VIInputNumber::VIInputNumber(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                             std::uint8_t backgroundColour, std::uint16_t fontAttributesId, std::uint8_t options,
                             std::uint16_t variableReference, std::uint32_t value, std::uint32_t minimum,
                             std::uint32_t maximum, std::int32_t offset, float scale, std::uint8_t decimals,
                             std::uint8_t format, std::uint8_t justification, std::uint8_t enabled,
                             const std::vector<VIMacroRef>& macros)
    : VIInputObject(pool, id)
{
    // The lambda sees the arguments by reference and must therefore run before the constructor
    // returns. Note that enabled goes to a second options field, apart from options, so neither
    // can overwrite the other in the record. The scale is passed as a real float here, while
    // ChangeScale wants its bits.
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::InputNumber(GetObjectId())
                                       .Size(width, height)
                                       .Background(backgroundColour)
                                       .Font(fontAttributesId)
                                       .Options(options)
                                       .Variable(variableReference)
                                       .Value(value)
                                       .Limits(minimum, maximum)
                                       .Offset(offset)
                                       .Scale(scale)
                                       .Decimals(decimals)
                                       .Format(format)
                                       .Justification(justification)
                                       .Options2(enabled)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

// Adds nothing to the pool; the field's definition, with its limits and scale, has to come from
// elsewhere.
VIInputNumber::VIInputNumber(VIObjectPool* pool, std::uint16_t id) : VIInputObject(pool, id) {}

std::uint32_t VIInputNumber::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIInputNumber::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }
std::uint32_t VIInputNumber::ChangeFontAttributes(std::uint16_t fontAttributesId) { return SendAttribute(4, fontAttributesId); }
// Turned into exactly 1 or 0 because the attribute is a number, not a bool.
std::uint32_t VIInputNumber::ChangeFormat(bool flag) { return SendAttribute(12, flag ? 1 : 0); }
std::uint32_t VIInputNumber::ChangeHeight(std::uint16_t height) { return SendAttribute(2, height); }
// Sends the upper limit alone. To move both limits, ChangeMinValue is needed as well, and each of
// the two gets its own response.
std::uint32_t VIInputNumber::ChangeMaxValue(std::uint32_t value) { return SendAttribute(8, value); }
std::uint32_t VIInputNumber::ChangeMinValue(std::uint32_t value) { return SendAttribute(7, value); }
std::uint32_t VIInputNumber::ChangeNumberOfDecimals(std::uint8_t decimals) { return SendAttribute(11, decimals); }

std::uint32_t VIInputNumber::ChangeValue(std::uint32_t value)
{
    // The value is stored first, so that it is in place when the response to the command below is
    // handled.
    SetLastSent(value);
    return VIAPI_ChangeNumericValue(GetObjectId(), value, Context());
}

// The cast keeps the bit pattern of a negative offset: -10 goes out as 0xFFFFFFF6, which reads as
// -10 again when taken as a signed 32-bit number.
std::uint32_t VIInputNumber::ChangeOffset(std::int32_t offset) { return SendAttribute(9, static_cast<std::uint32_t>(offset)); }
std::uint32_t VIInputNumber::ChangeOptions(std::uint8_t options) { return SendAttribute(5, options); }
// Passes the bits on untouched. A scale of 1.0 has to be given as 0x3F800000; plain 1 would be the
// bits of a tiny number close to zero.
std::uint32_t VIInputNumber::ChangeScale(std::uint32_t floatBits) { return SendAttribute(10, floatBits); }
std::uint32_t VIInputNumber::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIInputNumber::ChangeVariableReference(std::uint16_t variableId) { return SendAttribute(6, variableId); }
std::uint32_t VIInputNumber::ChangeWidth(std::uint16_t width) { return SendAttribute(1, width); }
std::uint32_t VIInputNumber::ChangeJustification(std::uint8_t justification) { return SendAttribute(13, justification); }
std::uint32_t VIInputNumber::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeFontAttributesResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeFormatResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeMaxValueResponse(std::uint32_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeMinValueResponse(std::uint32_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeNumberOfDecimalsResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeValueResponse(std::uint32_t, std::uint8_t) { return 0; }
// Reached only from message 0x05, so a value set with ChangeValue is reported to
// OnChangeValueResponse instead.
std::uint32_t VIInputNumber::OnValueChanged(std::uint32_t) { return 0; }
// Takes the offset as signed again, the counterpart of the cast in ChangeOffset.
std::uint32_t VIInputNumber::OnChangeOffsetResponse(std::int32_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeOptionsResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeScaleResponse(std::uint32_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeVariableReferenceResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputNumber::OnChangeJustificationResponse(std::uint8_t, std::uint8_t) { return 0; }
