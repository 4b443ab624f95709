#include "NetworkAccess/RVXCapabilityReport.hpp"

#include "GuidanceData/GuidanceMessageTypes.hpp"

namespace {
std::uint8_t Bit(std::uint32_t field, unsigned bit) { return static_cast<std::uint8_t>((field >> bit) & 1u); }
}  // namespace

RVXCapabilitiesMessage RVXCapabilityReport::MakeMessage(std::uint32_t bitField)
{
    auto message = IPCMakeMessage<RVXCapabilitiesMessage>(MT_RVX_CAPABILITIES);
    message.CurvedTrack = Bit(bitField, 0);
    // Gain adjustment is announced by either of two bits, depending on the unit.
    message.GainAdjust = Bit(bitField, 1) | Bit(bitField, 3);
    message.ReverseSteering = Bit(bitField, 2);
    message.CenterTrackResume = Bit(bitField, 4);
    message.AdvancedSettings = Bit(bitField, 5);
    return message;
}

std::optional<RVXCapabilitiesMessage> RVXCapabilityReport::Update(std::uint32_t bitField)
{
    if (m_last == bitField)
        return std::nullopt;
    m_last = bitField;
    return MakeMessage(bitField);
}
