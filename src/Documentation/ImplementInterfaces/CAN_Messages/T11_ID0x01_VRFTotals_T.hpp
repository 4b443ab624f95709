#pragma once

#include "CAN_Messages/T11_TotalsStructure_T.hpp"

#include <cstdint>

// The fertilizer controller's totals (structure 1 of the 0x60 set).
class T11_ID0x01_VRFTotals_T : public T11_TotalsStructure_T {
public:
    explicit T11_ID0x01_VRFTotals_T(const Type11Sequence_T& sequence);
    T11_ID0x01_VRFTotals_T(std::uint8_t destination, std::uint8_t version);
};
