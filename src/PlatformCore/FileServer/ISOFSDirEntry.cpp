#include "FileServer/ISOFSDirEntry.hpp"

#include "FileServer/ISOFSCommand.hpp"

#include <cstring>

void ISOFSDirEntry::SetName(const std::string& name)
{
    m_name = name;
    m_nameLength = static_cast<std::uint8_t>(name.size());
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
