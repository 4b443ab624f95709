#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// Whether the display records (structure 11 of the 0x61 set): data byte 3
// the record-enable flag; data byte 2 always goes out as 0.
class T11_ID0x0B_HarvestRecordingStatus_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 3;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint32_t RESERVED_2 = 2;
    static constexpr std::uint32_t RECORD_ENABLE = 3;

    explicit T11_ID0x0B_HarvestRecordingStatus_T(std::uint8_t destination);
    explicit T11_ID0x0B_HarvestRecordingStatus_T(const Type11Sequence_T& sequence);

    std::uint8_t GetReserved2() const { return Sequence.GetDataByte(RESERVED_2); }
    bool GetRecordEnable() const { return Sequence.GetDataByte(RECORD_ENABLE) != 0; }
    void SetRecordEnable(bool enabled) { Sequence.SetDataByte(RECORD_ENABLE, enabled ? 1 : 0); }
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }
};
