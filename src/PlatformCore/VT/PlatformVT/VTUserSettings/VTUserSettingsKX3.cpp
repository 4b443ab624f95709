#include "VTUserSettings/VTUserSettingsKX3.hpp"

#include <algorithm>

namespace {

// The record keeps the newest calls only: the clock is shown every minute.
constexpr std::size_t kMaxRecordedCalls = 64;

}  // namespace

void VTUserSettingsKX3::Record(const char* name, std::vector<std::uint32_t> arguments)
{
    if (m_calls.size() >= kMaxRecordedCalls)
        m_calls.erase(m_calls.begin());
    m_calls.push_back({name, std::move(arguments)});
}

std::uint32_t VTUserSettingsKX3::CountCalls(const std::string& name) const
{
    return static_cast<std::uint32_t>(
        std::count_if(m_calls.begin(), m_calls.end(), [&](const RecordedCall& call) { return call.name == name; }));
}

void VTUserSettingsKX3::ShowWorkingSetNotice(std::uint32_t nameLow, std::uint32_t nameHigh, std::uint8_t address,
                                             std::uint32_t kind)
{
    Record("ShowWorkingSetNotice", {nameLow, nameHigh, address, kind});
    m_alarms.push_back({kind, (std::uint64_t{nameHigh} << 32) | nameLow, address,
                        kind == 1 ? m_errorCode : std::string()});
}

void VTUserSettingsKX3::ShowNodeAlarm(std::uint32_t kind, std::uint64_t name, std::uint8_t address)
{
    ShowWorkingSetNotice(static_cast<std::uint32_t>(name), static_cast<std::uint32_t>(name >> 32), address, kind);
}

void VTUserSettingsKX3::ShowImplementDetected(bool flag, const std::string& /*text*/)
{
    Record("ShowImplementDetected", {flag ? 1u : 0u});
}

void VTUserSettingsKX3::ShowMainPage() { Record("ShowMainPage", {}); }

bool VTUserSettingsKX3::SelectLanguage(const std::string& code)
{
    if (code.size() != 2 || !IsLanguageKnown(code.c_str()))
        return false;
    m_selectedLanguage = code;
    return true;
}

void VTUserSettingsKX3::PrepareForSleep()
{
    SaveHighlightId();
    SaveDefaultDateTime();
}
