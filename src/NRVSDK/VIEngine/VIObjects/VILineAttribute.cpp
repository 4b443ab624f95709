#include "VIObjects/VILineAttribute.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"

namespace {

using Self = VILineAttribute;

// Colour, width and art as sent: colour lowest.
std::uint32_t LineAttributes(Self& s, const VTMessage& m)
{
    const std::uint32_t sent = s.GetLastSent();
    return s.OnChangeLineAttributesResponse(static_cast<std::uint8_t>(sent), static_cast<std::uint8_t>(sent >> 8),
                                            virows::High16(sent), m.GetUCHAR(3));
}

const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeColourResponse>(1),
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(2),
    virows::Attribute<Self, &Self::OnChangeArtResponse>(3),
    {0xAB, kVIAnyAttribute, &LineAttributes},
};

} // namespace

VILineAttribute::VILineAttribute(VIObjectPool* pool, std::uint16_t id, std::uint8_t width, std::uint8_t colour,
                                 std::uint16_t art, const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::LineAttributes(GetObjectId())
                                       .Colour(colour)
                                       .Width(width)
                                       .Art(art)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VILineAttribute::VILineAttribute(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VILineAttribute::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VILineAttribute::ChangeLineAttributes(std::uint8_t colour, std::uint8_t width, std::uint16_t art)
{
    SetLastSent(std::uint32_t(colour) | std::uint32_t(width) << 8 | std::uint32_t(art) << 16);
    return VIAPI_ChangeLineAttributes(GetObjectId(), colour, width, art, Context());
}

std::uint32_t VILineAttribute::ChangeArt(std::uint16_t art) { return SendAttribute(3, art); }
std::uint32_t VILineAttribute::ChangeColour(std::uint8_t colour) { return SendAttribute(1, colour); }
std::uint32_t VILineAttribute::ChangeWidth(std::uint8_t width) { return SendAttribute(2, width); }
std::uint32_t VILineAttribute::OnChangeLineAttributesResponse(std::uint8_t, std::uint8_t, std::uint16_t, std::uint8_t)
{
    return 0;
}
std::uint32_t VILineAttribute::OnChangeArtResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VILineAttribute::OnChangeColourResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VILineAttribute::OnChangeWidthResponse(std::uint8_t, std::uint8_t) { return 0; }
