#pragma once

#include <cstdint>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

// Fresh values of the catalogue's representations, for defaults. A tag or
// unit the catalogue lacks gives an empty value.
VariableNumber CSDRMakeNumber(std::uint32_t domainTag, const char* unitId, double value);
// member 0: the type without a member.
DefinedTypeValue CSDRMakeDefined(std::uint32_t domainTag, std::uint32_t member = 0);
// The member value of a defined-type value; 0 without one.
std::uint32_t CSDRMemberOf(const DefinedTypeValue& value);
// True when value is set with that member of that defined type.
bool CSDRIsMember(const DefinedTypeValue& value, std::uint32_t domainTag, std::uint32_t member);
