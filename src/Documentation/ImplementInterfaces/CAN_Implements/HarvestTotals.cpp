/*
 * Holds one constant table of totals per harvest monitor and hands each out as a span with the
 * number of its accumulated rows. Macros expand one total into a row per accumulator, so the rows
 * of a total stand together. The limits rows close each table, which lets the accumulated count
 * serve as the index of the first limit. The spans point at static arrays and stay valid for the
 * whole run.
 */
#include "CAN_Implements/HarvestTotals.hpp"

namespace HarvestTotals {
namespace {

#define HARVEST_FOUR(rep, second, unit, type)                                                                     \
    {rep, second, unit, type, 1}, {rep, second, unit, type, 2}, {rep, second, unit, type, 3},                   \
        {rep, second, unit, type, 4}
// Skips accumulator 3, so such a total takes three rows, not four.
#define HARVEST_THREE(rep, second, unit, type)                                                                    \
    {rep, second, unit, type, 1}, {rep, second, unit, type, 2}, {rep, second, unit, type, 4}

// Accumulator 5 is the limits structure.
constexpr std::uint32_t kLimits = 5;
#define HARVEST_MOISTURE_LIMITS {106, 106, "prcnt", 14, kLimits}, {107, 107, "prcnt", 15, kLimits}
#define HARVEST_YIELD_LIMITS                                                                                      \
    {121, 121, "lb1ac-1", 10, kLimits}, {122, 122, "lb1ac-1", 11, kLimits}, {110, 110, "lb1ac-1", 12, kLimits},  \
        {111, 111, "lb1ac-1", 13, kLimits}

constexpr HarvestTotalDescriptor kCombine[] = {
    HARVEST_FOUR(67, 67, "m2", 0),     HARVEST_FOUR(72, 72, "sec", 1), HARVEST_FOUR(149, 149, "prcnt", 6),
    HARVEST_FOUR(150, 150, "points", 7), HARVEST_FOUR(103, 36, "kg", 5), HARVEST_MOISTURE_LIMITS,
    HARVEST_YIELD_LIMITS,
};
constexpr HarvestTotalDescriptor kCotton[] = {
    HARVEST_FOUR(67, 67, "m2", 0),
    HARVEST_FOUR(72, 72, "sec", 1),
    HARVEST_FOUR(103, 36, "kg", 5),
    HARVEST_YIELD_LIMITS,
};
constexpr HarvestTotalDescriptor kForageHarvester[] = {
    HARVEST_FOUR(67, 67, "m2", 0),       HARVEST_FOUR(72, 72, "sec", 1),   HARVEST_FOUR(149, 149, "prcnt", 6),
    HARVEST_FOUR(150, 150, "points", 7), HARVEST_FOUR(196, 195, "kg", 5),  HARVEST_THREE(72, 72, "sec", 8),
    HARVEST_THREE(72, 72, "sec", 9),     HARVEST_THREE(146, 146, "mm", 16), HARVEST_THREE(205, 100, "ml", 17),
    HARVEST_MOISTURE_LIMITS,             HARVEST_YIELD_LIMITS,
};

// The row counts returned below are these sizes less the limits: 26 - 6 = 20, 16 - 4 = 12 and 38 -
// 6 = 32. A row added above changes both numbers.
static_assert(std::size(kCombine) == 26 && std::size(kCotton) == 16 && std::size(kForageHarvester) == 38);

} // namespace

Table Combine() { return {kCombine, 20}; }
Table Cotton() { return {kCotton, 12}; }
Table ForageHarvester() { return {kForageHarvester, 32}; }

} // namespace HarvestTotals
