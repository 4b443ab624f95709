#pragma once

#include <cstdint>
#include <optional>

#include "NetworkAccess/NetworkAccessMessages.hpp"

// Turns the steering unit's capability bit field into the five flags of
// MT_RVX_CAPABILITIES. The unit repeats its bit field; the business logic and
// track and error only want to hear of a change, so a bit field equal to the
// last one reported gives nothing.
class RVXCapabilityReport {
public:
    // The message to send for this bit field, or nothing when it was the last one sent.
    std::optional<RVXCapabilitiesMessage> Update(std::uint32_t bitField);
    // Forgets the last bit field (a new unit reports afresh).
    void Reset() { m_last.reset(); }

    static RVXCapabilitiesMessage MakeMessage(std::uint32_t bitField);

private:
    std::optional<std::uint32_t> m_last;
};
