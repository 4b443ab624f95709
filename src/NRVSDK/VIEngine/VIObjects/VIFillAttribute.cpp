#include "VIObjects/VIFillAttribute.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VIFillAttribute;

// Type, colour and pattern as sent: type lowest.
std::uint32_t FillAttributes(Self& s, const VTMessage& m)
{
    const std::uint32_t sent = s.GetLastSent();
    return s.OnChangeFillAttributesResponse(static_cast<std::uint8_t>(sent), static_cast<std::uint8_t>(sent >> 8),
                                            virows::High16(sent), m.GetUCHAR(3));
}

const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeTypeResponse>(1),
    virows::Attribute<Self, &Self::OnChangeColourResponse>(2),
    virows::Attribute<Self, &Self::OnChangePatternResponse>(3),
    {0xAC, kVIAnyAttribute, &FillAttributes},
};

} // namespace

VIFillAttribute::VIFillAttribute(VIObjectPool* pool, std::uint16_t id, std::uint8_t type, std::uint8_t colour,
                                 std::uint16_t patternId, const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::FillAttributes(GetObjectId())
                                       .Type(type)
                                       .Colour(colour)
                                       .Pattern(patternId)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIFillAttribute::VIFillAttribute(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VIFillAttribute::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIFillAttribute::ChangeFillAttributes(std::uint8_t type, std::uint8_t colour, std::uint16_t patternId)
{
    SetLastSent(std::uint32_t(type) | std::uint32_t(colour) << 8 | std::uint32_t(patternId) << 16);
    return VIAPI_ChangeFillAttributes(GetObjectId(), type, colour, patternId, Context());
}

std::uint32_t VIFillAttribute::ChangeColour(std::uint8_t colour) { return SendAttribute(2, colour); }
std::uint32_t VIFillAttribute::ChangePattern(std::uint16_t patternId) { return SendAttribute(3, patternId); }
std::uint32_t VIFillAttribute::ChangeType(std::uint8_t type) { return SendAttribute(1, type); }
std::uint32_t VIFillAttribute::OnChangeFillAttributesResponse(std::uint8_t, std::uint8_t, std::uint16_t, std::uint8_t)
{
    return 0;
}
std::uint32_t VIFillAttribute::OnChangeColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIFillAttribute::OnChangePatternResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIFillAttribute::OnChangeTypeResponse(std::uint8_t, std::uint8_t) { return 0; }
