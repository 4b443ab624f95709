#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A cursor over a caller's byte buffer for flattening values into data objects
// and messages. It never reads or writes past the buffer: it answers
// SC_BUFFER_TOO_SMALL instead. Words are written in host (little-endian) order.
class IPCSerialize {
public:
    static constexpr std::uint32_t MAX_STRING_LENGTH = 100;

    IPCSerialize() = default;
    IPCSerialize(void* buffer, std::size_t size);
    virtual ~IPCSerialize() = default;

    std::uint32_t WriteBytes(const void* source, std::size_t length);
    std::uint32_t ReadBytes(void* destination, std::size_t length, bool advance = true);
    std::uint32_t WriteUInt32(std::uint32_t value);
    std::uint32_t ReadUInt32(std::uint32_t* destination);
    std::uint32_t ReadUInt8(std::uint8_t* destination);
    // The length as 4 bytes, then the characters, no terminator. A text of
    // more than MAX_STRING_LENGTH bytes is refused with SC_PARAMETER_ERROR and
    // nothing is written.
    std::uint32_t WriteString(const std::string& text);
    std::uint32_t ReadString(std::string& text);

    std::size_t Remaining() const { return m_remaining; }
    std::size_t Offset() const { return std::size_t(m_cursor - m_start); }

private:
    std::uint8_t* m_start = nullptr;
    std::uint8_t* m_cursor = nullptr;
    std::size_t m_remaining = 0;
};
