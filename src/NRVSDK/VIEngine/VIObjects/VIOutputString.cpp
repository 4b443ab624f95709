#include "VIObjects/VIOutputString.hpp"

#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIOutputString;
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(1),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(2),
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(3),
    virows::Attribute<Self, &Self::OnChangeFontAttributesResponse>(4),
    virows::Attribute<Self, &Self::OnChangeOptionsResponse>(5),
    virows::Attribute<Self, &Self::OnChangeVariableReferenceResponse>(6),
    virows::Attribute<Self, &Self::OnChangeJustificationResponse>(7),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    virows::Error<Self, &Self::OnChangeStringValueResponse, 5>(0xB3),
};

} // namespace

VIOutputString::VIOutputString(VIObjectPool* pool, std::uint16_t id, std::uint16_t width, std::uint16_t height,
                               std::uint8_t backgroundColour, std::uint16_t fontAttributesId, std::uint8_t options,
                               std::uint16_t variableReference, std::uint8_t justification, std::uint32_t length,
                               const char* text, const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::OutputString(GetObjectId())
                                       .Size(width, height)
                                       .Background(backgroundColour)
                                       .Font(fontAttributesId)
                                       .Options(options)
                                       .Variable(variableReference)
                                       .Justification(justification)
                                       .Text(virecord::Text(text, length, GetObjectId()))
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIOutputString::VIOutputString(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VIOutputString::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIOutputString::ChangeBackgroundColour(std::uint8_t colour) { return SendAttribute(3, colour); }
std::uint32_t VIOutputString::ChangeFontAttributes(std::uint16_t fontAttributesId) { return SendAttribute(4, fontAttributesId); }
std::uint32_t VIOutputString::ChangeHeight(std::uint16_t height) { return SendAttribute(2, height); }
std::uint32_t VIOutputString::ChangeJustification(std::uint8_t justification) { return SendAttribute(7, justification); }
std::uint32_t VIOutputString::ChangeOptions(std::uint8_t options) { return SendAttribute(5, options); }
std::uint32_t VIOutputString::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIOutputString::ChangeStringValue(const char* text, std::uint32_t length)
{
    return SendStringValue(text, length);
}
std::uint32_t VIOutputString::ChangeVariableReference(std::uint16_t variableId) { return SendAttribute(6, variableId); }
std::uint32_t VIOutputString::ChangeWidth(std::uint16_t width) { return SendAttribute(1, width); }
std::uint32_t VIOutputString::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeFontAttributesResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeJustificationResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeOptionsResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeVariableReferenceResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIOutputString::OnChangeStringValueResponse(std::uint8_t) { return 0; }
