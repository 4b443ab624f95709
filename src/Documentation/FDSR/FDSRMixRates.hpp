#pragma once

#include <cstdint>

#include "RepresentationSystem/VariableNumber.hpp"

class FDSRConfigDataObjectReader;

// Representation of the rates of a tank mix's parts.
inline constexpr std::uint32_t FDSR_MIX_PART_RATE_REPRESENTATION = 31;

// The number with a value of 0 in the representation and unit; asserts,
// naming the caller's file, when the catalogues lack either.
VariableNumber FDSRZeroNumber(std::uint32_t representation, const char* unitId, const char* source);
// The number without value, in the representation and unit.
VariableNumber FDSRNoValueNumber(std::uint32_t representation, const char* unitId, const char* source);
// Whether both hold units of one unit type (mass per area, volume per area).
bool FDSRSameUnitType(const UnitOfMeasure* first, const UnitOfMeasure* second);
// The equipment type of the operation's documentation equipment; 0 when it
// has none. The equipment itself tells whether there is one.
bool FDSROperationEquipmentType(const FDSRConfigDataObjectReader& reader, std::uint32_t operationId,
                                std::uint32_t& type);
