#include "VIObjects/VIRectangle.hpp"

#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

using Self = VIRectangle;
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeLineAttributesResponse>(1),
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(2),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(3),
    virows::Attribute<Self, &Self::OnChangeLineSuppressionResponse>(4),
    virows::Attribute<Self, &Self::OnChangeFillAttributesResponse>(5),
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
};

} // namespace

VIRectangle::VIRectangle(VIObjectPool* pool, std::uint16_t id, std::uint16_t lineAttributesId, std::uint16_t width,
                         std::uint16_t height, std::uint8_t lineSuppression, std::uint16_t fillAttributesId,
                         const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::OutputRectangle(GetObjectId())
                                       .LineAttributes(lineAttributesId)
                                       .Size(width, height)
                                       .Suppression(lineSuppression)
                                       .FillAttributes(fillAttributesId)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VIRectangle::VIRectangle(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VIRectangle::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VIRectangle::ChangeFillAttributes(std::uint16_t fillAttributesId) { return SendAttribute(5, fillAttributesId); }
std::uint32_t VIRectangle::ChangeHeight(std::uint16_t height) { return SendAttribute(3, height); }
std::uint32_t VIRectangle::ChangeLineAttributes(std::uint16_t lineAttributesId) { return SendAttribute(1, lineAttributesId); }
std::uint32_t VIRectangle::ChangeLineSuppression(std::uint8_t suppression) { return SendAttribute(4, suppression); }
std::uint32_t VIRectangle::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VIRectangle::ChangeWidth(std::uint16_t width) { return SendAttribute(2, width); }
std::uint32_t VIRectangle::OnChangeFillAttributesResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIRectangle::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIRectangle::OnChangeLineAttributesResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIRectangle::OnChangeLineSuppressionResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VIRectangle::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VIRectangle::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
