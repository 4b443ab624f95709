#include "FileServer/ISOFSDirEntry.hpp"

#include "FileServer/ISOFSCommand.hpp"
#include "NRVUtilities/DateTime.hpp"

#include <cstring>

namespace {
// The packed year counts from 1980; the calendar's seconds end in 2106,
// within its 127 years.
constexpr std::uint32_t kFirstYear = 1980;
}  // namespace

void ISOFSDirEntry::SetName(const std::string& name)
{
    m_name = name;
    m_nameLength = static_cast<std::uint8_t>(name.size());
}

void ISOFSDirEntry::SetWriteTime(std::int64_t utcSeconds)
{
    DateTime local;
    // Outside the calendar's range the value stays at its first day, 1980.
    local.FromHostWriteTime(utcSeconds);
    const std::uint32_t year = local.GetLocalYear();
    if (year < kFirstYear) {
        m_date = 1 << 5 | 1;
        m_time = 0;
        return;
    }
    m_date = static_cast<std::uint16_t>((year - kFirstYear) << 9 | std::uint32_t(local.GetLocalMonth()) << 5 |
                                        local.GetLocalDay());
    m_time = static_cast<std::uint16_t>(std::uint32_t(local.GetLocalHour()) << 11 |
                                        std::uint32_t(local.GetLocalMinute()) << 5 | local.GetLocalSecond() / 2);
}

void ISOFSDirEntry::Pack(std::uint8_t* destination) const
{
    destination[0] = m_nameLength;
    std::memcpy(destination + 1, m_name.data(), m_nameLength);
    std::uint8_t* after = destination + 1 + m_nameLength;
    after[0] = m_attributes;
    ISOFSPutU16(after + 1, m_date);
    ISOFSPutU16(after + 3, m_time);
    ISOFSPutU32(after + 5, m_size);
}
