#include "CSDRTestSupport.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRValues.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"

namespace csdrtest {

std::vector<std::string>& TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

const char* KeepTrace(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    TraceLines().emplace_back(buffer);
    return format;
}

bool TraceHas(const std::string& line)
{
    const auto& lines = TraceLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::string TakeLog()
{
    const std::string text = testsupport::HistoryText(*CSDRDebugLog());
    CSDRDebugLog()->Clear();
    return text;
}

VariableNumber Number(std::uint32_t tag, const char* unit, double value) { return CSDRMakeNumber(tag, unit, value); }

DefinedTypeValue Member(std::uint32_t type, std::uint32_t member) { return CSDRMakeDefined(type, member); }

std::uint32_t MemberOf(const DefinedTypeValue& value) { return CSDRMemberOf(value); }

double In(const VariableNumber& number, const char* unit)
{
    double value = -12345.0;
    number.GetValueInUnit(&value, unit);
    return value;
}

} // namespace csdrtest
