#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The section command of the rate-controller family and the air cart
// (structure 3, version 2, 4 frames): data byte 2 the meter number, 3 the
// number of sections, 4-5 a mask with bit i set when section i + 1 is
// commanded on. Only the first 16 sections fit the mask.
class T11_ID0x03_KRC_SectionCommand_T : public T11_Structure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 4;
    static constexpr std::uint32_t MASK_SECTIONS = 16;

    // states[i] is section i + 1; 1 means on.
    T11_ID0x03_KRC_SectionCommand_T(std::uint8_t destination, std::uint8_t meterNumber,
                                    const std::uint8_t* states, std::uint8_t count);

    std::uint8_t GetMeterNumber() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetSectionCount() const { return Sequence.GetDataByte(3); }
    std::uint16_t GetSectionMask() const { return Sequence.GetDataU16(4); }
    std::uint32_t GetRequiredLength() const override { return 8; }
};
