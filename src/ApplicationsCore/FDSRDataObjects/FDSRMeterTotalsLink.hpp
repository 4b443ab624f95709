#pragma once

#include <cstdint>

// Ties an equipment to one totals record of the run-time data object.
struct FDSRMeterTotalsLink {
    std::uint32_t EquipmentId = 0;
    std::uint32_t TotalsId = 0;
};
