#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "IPC/IPCMessage.hpp"

// MT_POSSIBLE_CROPS (0x0202002A): the crops a harvest monitor accepts. The
// codes travel by value: the set they come from belongs to the implement and
// goes with it, so a receiver keeps its own copy and never a pointer into it.
// Each code is an 8-bit crop code held in 16 bits; the count is followed by
// as many codes as fit in the queue's 255-byte messages (the struct is kept
// whole-word sized).
struct PossibleCropsMessage {
    static constexpr std::size_t MAX_CODES = 114;

    IPCMessageHeader Header;
    std::uint32_t Count;
    std::uint16_t Codes[MAX_CODES];
};
static_assert(offsetof(PossibleCropsMessage, Count) == 20);
static_assert(offsetof(PossibleCropsMessage, Codes) == 24);
static_assert(sizeof(PossibleCropsMessage) == 252 && sizeof(PossibleCropsMessage) <= 255);

// The length that carries `count` codes.
constexpr std::uint32_t PossibleCropsMessageLength(std::uint32_t count)
{
    return static_cast<std::uint32_t>(offsetof(PossibleCropsMessage, Codes) + 2u * count);
}

// The codes a received message carries, at most as many as its bytes hold
// whatever its count claims; false when even the count did not arrive.
inline bool ReadPossibleCrops(const std::uint8_t* bytes, std::size_t size, std::uint16_t (&codes)[PossibleCropsMessage::MAX_CODES],
                              std::uint32_t& count, std::uint32_t& claimed)
{
    count = 0;
    claimed = 0;
    if (bytes == nullptr || size < offsetof(PossibleCropsMessage, Codes))
        return false;
    std::memcpy(&claimed, bytes + offsetof(PossibleCropsMessage, Count), sizeof claimed);
    const std::size_t carried = (size - offsetof(PossibleCropsMessage, Codes)) / 2;
    std::size_t n = claimed;
    if (n > carried)
        n = carried;
    if (n > PossibleCropsMessage::MAX_CODES)
        n = PossibleCropsMessage::MAX_CODES;
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(&codes[i], bytes + offsetof(PossibleCropsMessage, Codes) + 2 * i, 2);
    count = static_cast<std::uint32_t>(n);
    return true;
}
