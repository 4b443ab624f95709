#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The rate-controller family's section layout of one meter (structure 1 of
// the 0x61 set): data byte 2 the meter number, 3 the section count, then
// eight data bytes per section, the first two its width in mm. The count
// comes from the bus: only the sections the structure carries are read.
class CAN_KRC_SectionGeometry : public T11_Structure_T {
public:
    static constexpr std::uint32_t BYTES_PER_SECTION = 8;

    explicit CAN_KRC_SectionGeometry(const Type11Sequence_T& sequence) : T11_Structure_T(sequence) {}

    std::uint8_t GetMeterNumber() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetSectionCount() const { return Sequence.GetDataByte(3); }
    // The announced sections the data bytes hold.
    std::uint32_t GetPresentSectionCount() const;
    // Section i from 0, i below the present count.
    std::uint16_t GetSectionWidth(std::uint32_t i) const { return Sequence.GetDataU16(BYTES_PER_SECTION * i + 4); }
    std::uint32_t GetRequiredLength() const override { return 4; }
};

// The rate-controller family's report of one meter's sections (structure 2
// of the 0x60 set): data byte 2 the meter number, 3 the meter state, 4 the
// master switch, 6-7 one bit per section (bit i section i, from 0).
class CAN_KRC_SectionStatus : public T11_Structure_T {
public:
    static constexpr std::uint8_t STRUCTURE_ID = 2;
    // The meter follows the prescription.
    static constexpr std::uint8_t METER_STATE_MAP_CONTROL = 4;
    static constexpr std::uint32_t MASK_SECTIONS = 16;

    explicit CAN_KRC_SectionStatus(const Type11Sequence_T& sequence) : T11_Structure_T(sequence) {}

    std::uint8_t GetMeterNumber() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetMeterState() const { return Sequence.GetDataByte(3); }
    std::uint8_t GetMasterSwitch() const { return Sequence.GetDataByte(4); }
    std::uint16_t GetSectionBits() const { return Sequence.GetDataU16(6); }
    std::uint32_t GetRequiredLength() const override { return 8; }
};
