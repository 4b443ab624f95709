#pragma once

#include "CAN_Messages/T11_Structure_T.hpp"

#include <cstdint>

// The per-unit record sprayers and spreaders report (structure 1): a mode
// byte, the master state, R unit records of 10 bytes (configuration word at
// record bytes 0-1, state word at 8-9), 10 R + 6 data bytes in all.
class T11_ID0x01_SprayerStructuredData_T : public T11_Structure_T {
public:
    explicit T11_ID0x01_SprayerStructuredData_T(const Type11Sequence_T& sequence);

    std::uint8_t GetMode() const { return Sequence.GetDataByte(2); }
    std::uint8_t GetMasterState() const { return Sequence.GetDataByte(3); }
    std::uint16_t GetRecordCount() const { return Sequence.GetDataU16(4); }
    // 0 for a record beyond the count.
    std::uint16_t GetConfigurationWord(std::uint16_t record) const;
    std::uint16_t GetStateWord(std::uint16_t record) const;
    // A unit is on when its state word is not 0 and the master state is not 0.
    bool IsUnitOn(std::uint16_t record) const { return GetMasterState() != 0 && GetStateWord(record) != 0; }
    std::uint32_t GetRequiredLength() const override { return 10u * GetRecordCount() + 6u; }

    static constexpr std::uint32_t RecordOffset(std::uint16_t record) { return 6u + 10u * record; }
};
