#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One entry of a directory listing as a client reads it.
class ISOFSDirEntry {
public:
    virtual ~ISOFSDirEntry() = default;

    // Stores the name; its length byte is the low 8 bits of its length.
    void SetName(const std::string& name);
    const std::string& GetName() const { return m_name; }
    std::uint8_t GetNameLength() const { return m_nameLength; }
    void SetAttributes(std::uint8_t attributes) { m_attributes = attributes; }
    std::uint8_t GetAttributes() const { return m_attributes; }
    void SetSize(std::uint32_t size) { m_size = size; }
    std::uint32_t GetSize() const { return m_size; }
    // The entry's date and time from the host's write time (UTC seconds), as
    // the display's local time in the packed form clients read: date bits
    // 15-9 the year from 1980, 8-5 the month, 4-0 the day; time bits 15-11
    // the hour, 10-5 the minute, 4-0 the second halved. A time before 1980,
    // which the form cannot hold, becomes 1980-01-01 00:00:00.
    void SetWriteTime(std::int64_t utcSeconds);

    // 10 + name length bytes.
    std::size_t PackedSize() const { return 10u + m_nameLength; }
    // Name length, name, attributes, date, time, size; all little-endian.
    void Pack(std::uint8_t* destination) const;

private:
    std::uint8_t m_nameLength = 0;
    std::string m_name;
    std::uint8_t m_attributes = 0;
    std::uint16_t m_date = 0;
    std::uint16_t m_time = 0;
    std::uint32_t m_size = 0;
};
