#pragma once

#include "CAN_Implements/CAN_HarvestMonitorMachine.hpp"

#include <span>

// The totals each harvest monitor keeps, in the order its totals list holds
// them: first those of the totals structure (accumulated), then the limits.
namespace HarvestTotals {

struct Table {
    std::span<const HarvestTotalDescriptor> rows;
    std::uint32_t accumulatedRows;
};

Table Combine();
Table Cotton();
Table ForageHarvester();

} // namespace HarvestTotals
