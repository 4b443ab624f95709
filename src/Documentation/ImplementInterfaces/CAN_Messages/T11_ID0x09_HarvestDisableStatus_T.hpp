#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The controller's disable status (structure 9 of the 0x61 set). The display
// only waits for it during configuration; its two bytes are not read.
class T11_ID0x09_HarvestDisableStatus_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 3;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint32_t RESERVED_2 = 2;
    static constexpr std::uint32_t RESERVED_3 = 3;

    explicit T11_ID0x09_HarvestDisableStatus_T(std::uint8_t destination);
    explicit T11_ID0x09_HarvestDisableStatus_T(const Type11Sequence_T& sequence);

    std::uint8_t GetReserved2() const { return Sequence.GetDataByte(RESERVED_2); }
    void SetReserved2(std::uint8_t value) { Sequence.SetDataByte(RESERVED_2, value); }
    std::uint8_t GetReserved3() const { return Sequence.GetDataByte(RESERVED_3); }
    void SetReserved3(std::uint8_t value) { Sequence.SetDataByte(RESERVED_3, value); }
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }
};
