#pragma once

#include "RepresentationSystem/VariableNumber.hpp"

#include <cstdint>

// One totals value an implement reports (area, volume, count ...), filed in
// the run-time object under its own id with its flag.
class ImplementTotals {
public:
    ImplementTotals(std::int32_t kind, std::int32_t b, std::int32_t c, std::int32_t meterId);
    ImplementTotals(const ImplementTotals&) = delete;
    ImplementTotals& operator=(const ImplementTotals&) = delete;

    std::uint32_t GetTotalsId() const { return TotalsId; }

    std::uint32_t TotalsId;
    VariableNumber Value;
    // 0 to 3, as the creating family defines them.
    std::int32_t Kind;
    std::int32_t B;
    std::int32_t C;
    std::int32_t Flag = 0;
    std::int32_t Reserved = 0;
    // The load the value belongs to (harvest monitors); 0 when none.
    std::uint32_t LoadNumber = 0;
    std::int32_t MeterId;
};
