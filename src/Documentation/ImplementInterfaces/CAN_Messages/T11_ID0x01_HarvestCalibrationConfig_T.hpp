#pragma once

#include "CAN_Messages/T11_HarvestStructure_T.hpp"

#include <cstdint>

// The mass-flow calibration a harvest monitor controller keeps (structure 1
// of the 0x61 set). Only the calibration value and the cotton harvester's
// turnout are used; the other fields are kept so that a structure sent back
// carries what the controller gave. The turnout byte is also the low byte of
// the 32-bit field at data byte 6.
class T11_ID0x01_HarvestCalibrationConfig_T : public T11_HarvestStructure_T {
public:
    static constexpr std::uint8_t FRAME_COUNT = 32;
    static constexpr std::uint8_t VERSION = 1;
    static constexpr std::uint32_t CALIBRATION_VALUE = 2;
    static constexpr std::uint32_t TURNOUT = 6;
    static constexpr std::uint32_t RESERVED_6 = 6;
    static constexpr std::uint32_t RESERVED_10 = 10;
    static constexpr std::uint32_t RESERVED_14 = 14;
    static constexpr std::uint32_t RESERVED_16 = 16;
    static constexpr std::uint32_t TABLE = 18;
    static constexpr std::uint32_t TABLE_ENTRIES = 50;
    static constexpr std::uint16_t NO_ENTRY = 0xFFFF;

    explicit T11_ID0x01_HarvestCalibrationConfig_T(std::uint8_t destination);
    explicit T11_ID0x01_HarvestCalibrationConfig_T(const Type11Sequence_T& sequence);

    std::uint32_t GetCalibrationValue() const { return Sequence.GetDataU32(CALIBRATION_VALUE); }
    void SetCalibrationValue(std::uint32_t value) { Sequence.SetDataU32(CALIBRATION_VALUE, value); }
    std::uint8_t GetTurnout() const { return Sequence.GetDataByte(TURNOUT); }
    void SetTurnout(std::uint8_t percent) { Sequence.SetDataByte(TURNOUT, percent); }
    std::uint32_t GetReserved6() const { return Sequence.GetDataU32(RESERVED_6); }
    void SetReserved6(std::uint32_t value) { Sequence.SetDataU32(RESERVED_6, value); }
    std::uint32_t GetReserved10() const { return Sequence.GetDataU32(RESERVED_10); }
    void SetReserved10(std::uint32_t value) { Sequence.SetDataU32(RESERVED_10, value); }
    std::uint16_t GetReserved14() const { return Sequence.GetDataU16(RESERVED_14); }
    void SetReserved14(std::uint16_t value) { Sequence.SetDataU16(RESERVED_14, value); }
    std::uint16_t GetReserved16() const { return Sequence.GetDataU16(RESERVED_16); }
    void SetReserved16(std::uint16_t value) { Sequence.SetDataU16(RESERVED_16, value); }
    // Entry i of the 50-entry table; NO_ENTRY (and no write) beyond it.
    std::uint16_t GetTableEntry(std::uint32_t i) const
    {
        return i < TABLE_ENTRIES ? Sequence.GetDataU16(TABLE + 2 * i) : NO_ENTRY;
    }
    void SetTableEntry(std::uint32_t i, std::uint16_t value)
    {
        if (i < TABLE_ENTRIES)
            Sequence.SetDataU16(TABLE + 2 * i, value);
    }
    std::uint32_t GetRequiredLength() const override { return DataBytesOf(FRAME_COUNT); }
};

static_assert(T11_ID0x01_HarvestCalibrationConfig_T::TABLE + 2 * T11_ID0x01_HarvestCalibrationConfig_T::TABLE_ENTRIES ==
              118);
static_assert(118 <= 4 * (T11_ID0x01_HarvestCalibrationConfig_T::FRAME_COUNT - 2));
