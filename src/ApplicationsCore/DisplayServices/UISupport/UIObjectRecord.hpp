#pragma once

#include <cstdint>
#include <vector>

// The record buffers of the objects the user interface creates at run time:
// each class builds its record once and only the leading object id changes
// from one call to the next (the item pools ask for a thousand in a row).
inline void UIPatchObjectRecord(std::vector<std::uint8_t>& record, std::uint16_t objectId,
                                const std::uint8_t*& bytes, std::uint32_t& size)
{
    record[0] = static_cast<std::uint8_t>(objectId);
    record[1] = static_cast<std::uint8_t>(objectId >> 8);
    bytes = record.data();
    size = static_cast<std::uint32_t>(record.size());
}

// The look every run-time text object shares: a 480 x 40 text on colour 1
// in the pool's text font, holding 20 spaces.
struct UIRunTimeTextLook {
    static constexpr std::uint16_t kWidth = 480;
    static constexpr std::uint16_t kHeight = 40;
    static constexpr std::uint8_t kBackground = 1;
    static constexpr std::uint16_t kFont = 3976;
    static constexpr std::uint16_t kInputAttributes = 4112;
    static constexpr std::uint32_t kLength = 20;
};
