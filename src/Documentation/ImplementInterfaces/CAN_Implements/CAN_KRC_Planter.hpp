#pragma once

#include "CAN_Implements/CAN_KRC_Sprayer.hpp"

#include <array>
#include <cstdint>

// The rate-controller family's planter (model 4). Joined with a seeding
// controller, the section commands of the seed meters are gathered in its
// buffer and sent as one command for its own meter.
class CAN_KRC_Planter : public CAN_KRC_Sprayer {
public:
    static constexpr std::int32_t MODEL = 4;
    static constexpr std::size_t MAX_BUFFERED_STATES = 64;

    // A section command in the manager's record form: the first word the
    // planter meter's control element, then its meter id, the count, the
    // active flag and the states.
    struct SectionCommandBuffer {
        std::uint32_t ControlElementId = 0;
        std::uint32_t MeterId = 0;
        std::uint8_t Count = 0;
        std::uint8_t Active = 0;
        std::array<std::uint8_t, MAX_BUFFERED_STATES> States{};

        // False, and nothing kept, when the buffer is full.
        bool Append(std::uint8_t state);
        void Clear() { *this = SectionCommandBuffer{}; }
        // The 76-byte record HandleSectionCommand takes.
        std::array<std::uint8_t, 76> AsRecord() const;
    };

    CAN_KRC_Planter() : CAN_KRC_Sprayer(MODEL, PLANTER) {}

    SectionCommandBuffer& GetSectionCommandBuffer() { return Buffer; }

private:
    SectionCommandBuffer Buffer;
};
