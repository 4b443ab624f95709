#pragma once

#include "CAN_Messages/T11_TotalsStructure_T.hpp"

#include <cstdint>

// The seeding controller's totals: structure 1 for seed, 2 for fertilizer.
class T11_ID0x01_ZKVRTotals_T : public T11_TotalsStructure_T {
public:
    explicit T11_ID0x01_ZKVRTotals_T(const Type11Sequence_T& sequence);
    T11_ID0x01_ZKVRTotals_T(std::uint8_t destination, std::uint8_t structureId, std::uint8_t version);
};
