#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The air cart's section configuration (structure 1 of the 0x61 set): data
// byte 2 the meter number, 3 the number of sections, then for section i
// (from 0) four 16-bit values from data byte 8 i + 4, the first its width in
// mm.
class T11_ID0x01_SectionConfig_T : public T11_Structure_T {
public:
    static constexpr std::uint8_t VALUES_PER_SECTION = 4;

    explicit T11_ID0x01_SectionConfig_T(const Type11Sequence_T& sequence);

    std::uint8_t GetMeterNumber() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetSectionCount() const { return Sequence.GetDataByte(3); }
    // Value 0 to 3 of section i; 0 beyond the count.
    std::uint16_t GetSectionValue(std::uint32_t section, std::uint32_t value) const;
    std::uint16_t GetSectionWidth(std::uint32_t section) const { return GetSectionValue(section, 0); }
    std::uint32_t GetRequiredLength() const override { return 8u * GetSectionCount() + 4u; }
};
