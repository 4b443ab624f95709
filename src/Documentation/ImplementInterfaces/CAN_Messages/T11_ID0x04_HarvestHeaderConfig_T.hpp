#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The header on the harvester (structure 4 of the 0x61 set): its type (0 and
// 1 are row headers), width and row spacing in mm.
class T11_ID0x04_HarvestHeaderConfig_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 5;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint32_t HEADER_TYPE = 2;
    static constexpr std::uint32_t HEADER_WIDTH = 4;
    static constexpr std::uint32_t ROW_SPACING = 6;
    static constexpr std::uint32_t RESERVED_8 = 8;
    static constexpr std::uint32_t RESERVED_10 = 10;

    explicit T11_ID0x04_HarvestHeaderConfig_T(std::uint8_t destination);
    explicit T11_ID0x04_HarvestHeaderConfig_T(const Type11Sequence_T& sequence);

    std::uint8_t GetHeaderType() const { return Sequence.GetDataByte(HEADER_TYPE); }
    // The controller reads the type as 16 bits: data byte 3 goes out as 0.
    void SetHeaderType(std::uint8_t type) { Sequence.SetDataU16(HEADER_TYPE, type); }
    std::uint16_t GetHeaderWidth() const { return Sequence.GetDataU16(HEADER_WIDTH); }
    void SetHeaderWidth(std::uint16_t mm) { Sequence.SetDataU16(HEADER_WIDTH, mm); }
    std::uint16_t GetRowSpacing() const { return Sequence.GetDataU16(ROW_SPACING); }
    void SetRowSpacing(std::uint16_t mm) { Sequence.SetDataU16(ROW_SPACING, mm); }
    std::uint16_t GetReserved8() const { return Sequence.GetDataU16(RESERVED_8); }
    void SetReserved8(std::uint16_t value) { Sequence.SetDataU16(RESERVED_8, value); }
    std::uint16_t GetReserved10() const { return Sequence.GetDataU16(RESERVED_10); }
    void SetReserved10(std::uint16_t value) { Sequence.SetDataU16(RESERVED_10, value); }
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }
};

static_assert(T11_ID0x04_HarvestHeaderConfig_T::RESERVED_10 + 2 ==
              4 * (T11_ID0x04_HarvestHeaderConfig_T::FRAME_COUNT - 2));
