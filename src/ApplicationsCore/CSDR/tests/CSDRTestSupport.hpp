#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

namespace csdrtest {

// The storage's trace lines, kept by the trace function the tests pass.
std::vector<std::string>& TraceLines();
const char* KeepTrace(const char* format, ...);
bool TraceHas(const std::string& line);

// Everything logged to "CSDRDebugLog" since the last call.
std::string TakeLog();

VariableNumber Number(std::uint32_t tag, const char* unit, double value);
DefinedTypeValue Member(std::uint32_t type, std::uint32_t member);
std::uint32_t MemberOf(const DefinedTypeValue& value);
double In(const VariableNumber& number, const char* unit);

} // namespace csdrtest
