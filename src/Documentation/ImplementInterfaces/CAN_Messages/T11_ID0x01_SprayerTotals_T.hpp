#pragma once

#include "CAN_Messages/T11_TotalsStructure_T.hpp"

#include <cstdint>

// A sprayer's totals (structure 1 of the 0x60 set). Sent with all totals 0
// to mark the start point of the totals.
class T11_ID0x01_SprayerTotals_T : public T11_TotalsStructure_T {
public:
    explicit T11_ID0x01_SprayerTotals_T(const Type11Sequence_T& sequence);
    T11_ID0x01_SprayerTotals_T(std::uint8_t destination, std::uint8_t structureId, std::uint8_t version);
};
