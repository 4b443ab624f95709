/*
 * Writes an output line's record to the object pool, sends changes to it and routes the responses
 * to virtual hooks through kRows. Changing the end point sets width, height and direction in one
 * command, so those three are kept in the object until the response is handled.
 */
#include "VIObjects/VILine.hpp"

#include "VIAPI/VIAPI.hpp"
#include "VIObjects/VIMessageRows.hpp"
#include "VIObjects/VIRecord.hpp"
#include "VTPoolWriter/VTPoolWriterGraphics.hpp"

namespace {

using Self = VILine;

// Only the error code is read from the message, at offset 3. Width, height and direction are what
// ChangeEndPoint stored, so they are the requested values and hold on the terminal only if the
// error code reports no error.
std::uint32_t EndPoint(Self& s, const VTMessage& m)
{
    return s.OnChangeEndPointResponse(virows::Low16(s.GetLastSent()), virows::High16(s.GetLastSent()),
                                      s.GetLastSentDirection(), m.GetUCHAR(3));
}

// Width and height are attributes 2 and 3 here, not 1 and 2 as in the input fields, because 1 is
// the line attributes.
const VIMessageRow<Self> kRows[] = {
    virows::Attribute<Self, &Self::OnChangeLineAttributesResponse>(1),
    virows::Attribute<Self, &Self::OnChangeWidthResponse>(2),
    virows::Attribute<Self, &Self::OnChangeHeightResponse>(3),
    virows::Attribute<Self, &Self::OnChangeLineDirectionResponse>(4),
    virows::Size<Self, &Self::OnChangeSizeResponse>(),
    {0xA9, kVIAnyAttribute, &EndPoint},
};

} // namespace

VILine::VILine(VIObjectPool* pool, std::uint16_t id, std::uint16_t lineAttributesId, std::uint16_t width,
               std::uint16_t height, std::uint8_t direction, const std::vector<VIMacroRef>& macros)
    : VIObject(pool, id)
{
    // Must run before the constructor returns, as the arguments are captured by reference.
    virecord::Append(pool, GetObjectId(), [&] {
        return vtpoolwriter::Bytes(vtpoolwriter::OutputLine(GetObjectId())
                                       .LineAttributes(lineAttributesId)
                                       .Size(width, height)
                                       .Direction(direction)
                                       .Macros(virecord::Macros(macros, GetObjectId())));
    });
}

VILine::VILine(VIObjectPool* pool, std::uint16_t id) : VIObject(pool, id) {}

std::uint32_t VILine::HandleMessage(VTMessage* message) { return VIDispatch(*this, message, kRows); }

std::uint32_t VILine::ChangeHeight(std::uint16_t height) { return SendAttribute(3, height); }
std::uint32_t VILine::ChangeLineAttributes(std::uint16_t lineAttributesId) { return SendAttribute(1, lineAttributesId); }
std::uint32_t VILine::ChangeLineDirection(bool direction) { return SendAttribute(4, direction ? 1 : 0); }
std::uint32_t VILine::ChangeSize(std::uint16_t width, std::uint16_t height) { return SendSize(width, height); }
std::uint32_t VILine::ChangeWidth(std::uint16_t width) { return SendAttribute(2, width); }

std::uint32_t VILine::ChangeEndPoint(std::uint16_t width, std::uint16_t height, std::uint8_t direction)
{
    // Width goes in the low half and height in the high half, the layout EndPoint takes apart
    // again: 300 and 50 give 0x0032012C. Height is widened before the shift, since a shift in
    // plain int could overflow from 32768 up.
    const std::uint32_t size = std::uint32_t(width) | std::uint32_t(height) << 16;
    SetLastSent(size);
    // Size and direction are both stored before sending, so that the response finds them.
    m_lastDirection.store(direction);
    return VIAPI_ChangeEndPoint(GetObjectId(), size, direction, Context());
}

std::uint32_t VILine::OnChangeHeightResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VILine::OnChangeLineAttributesResponse(std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VILine::OnChangeLineDirectionResponse(std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VILine::OnChangeSizeResponse(std::uint16_t, std::uint16_t, std::uint8_t) { return 0; }
std::uint32_t VILine::OnChangeEndPointResponse(std::uint16_t, std::uint16_t, std::uint8_t, std::uint8_t) { return 0; }
std::uint32_t VILine::OnChangeWidthResponse(std::uint16_t, std::uint8_t) { return 0; }
