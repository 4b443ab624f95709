#include "VIObjects/VIInputBoolean.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIInputBoolean;
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeBackgroundColourResponse>(1),
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(2),
    virows::Attribute<Self, &Self::OnChangeForegroundColourResponse>(3),
    virows::Attribute<Self, &Self::OnChangeVariableReferenceResponse>(4),
    virows::Background<Self, &Self::OnChangeBackgroundColourResponse>(),
    virows::Sent<Self, &Self::OnChangeValueResponse, 3>(0xA8),
    {0x05, kVIAnyAttribute, [](Self& s, const VTMessage& m) { return s.OnValueChanged(m.GetULONG(4) != 0); }},
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    VI_INPUT_ROWS(Self),
};

} // namespace

VIInputBoolean::VIInputBoolean(VIObjectPool* pool, std::uint16_t id, std::uint8_t backgroundColour,
                               std::uint16_t width, std::uint16_t foregroundColour, std::uint16_t variableReference,
                               std::uint8_t value, std::uint8_t enabled, const std::vector<VIMacroRef>& macros)
    : VIInputObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::InputBoolean(GetObjectId())
                                       .Background(backgroundColour)
                                       .Width(width)
                                       .Foreground(foregroundColour)
                                       .Variable(variableReference)
                                       .Value(value)
                                       .Enabled(enabled)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIInputBoolean::VIInputBoolean(VIObjectPool* pool, std::uint16_t id) : VIInputObject(pool, id) {}

std::uint32_t VIInputBoolean::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIInputBoolean::ChangeBackgroundColour(std::uint8_t colour) { return SendBackgroundColour(colour); }

std::uint32_t VIInputBoolean::ChangeForegroundColour(std::uint16_t fontAttributesId) { return SendAttribute(3, fontAttributesId); }

std::uint32_t VIInputBoolean::ChangeValue(bool flag)
{
    SetLastSent(flag ? 1 : 0);
    return VIAPI_ChangeNumericValue8(GetObjectId(), flag ? 1 : 0, Context());
}

std::uint32_t VIInputBoolean::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIInputBoolean::ChangeVariableReference(std::uint16_t variableId) { return SendAttribute(4, variableId); }
std::uint32_t VIInputBoolean::ChangeWidth(std::uint16_t width) { return SendAttribute(2, width); }
std::uint32_t VIInputBoolean::OnChangeBackgroundColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputBoolean::OnChangeForegroundColourResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputBoolean::OnChangeValueResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIInputBoolean::OnValueChanged(bool) { return 0; }
std::uint32_t VIInputBoolean::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputBoolean::OnChangeVariableReferenceResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIInputBoolean::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
