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

    // 10 + name length bytes.
    std::size_t PackedSize() const { return 10u + m_nameLength; }
    // Name length, name, attributes, date and time (both 0), size; all
    // little-endian.
    void Pack(std::uint8_t* destination) const;

private:
    std::uint8_t m_nameLength = 0;
    std::string m_name;
    std::uint8_t m_attributes = 0;
    std::uint16_t m_date = 0;
    std::uint16_t m_time = 0;
    std::uint32_t m_size = 0;
};
