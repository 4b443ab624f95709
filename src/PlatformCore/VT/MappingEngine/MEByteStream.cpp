/*
 * Turns numbers into bytes for a sink and back again from a caller's buffer. Floats travel as
 * their bit pattern through the integer routines, so both kinds share one byte order whatever the
 * host's.
 */
#include "MappingEngine/MEByteStream.hpp"

#include <cstring>

bool MEByteSink::WriteI32(std::int32_t value)
{
    // Unsigned shifts pick the lowest byte first: 0x01020304 goes out as 04 03 02 01.
    const auto v = static_cast<std::uint32_t>(value);
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                                   static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    return Write(bytes, sizeof bytes);
}

bool MEByteSink::WriteF32(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return WriteI32(static_cast<std::int32_t>(bits));
}

bool MEMemorySink::Write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    return true;
}

bool MEByteSource::Read(void* destination, std::size_t size)
{
    // The position never passes the size, so this subtraction cannot wrap, while adding the
    // requested size to the position could.
    if (size > m_size - m_position)
        return false;
    std::memcpy(destination, m_data + m_position, size);
    m_position += size;
    return true;
}

bool MEByteSource::ReadI32(std::int32_t& value)
{
    std::uint8_t b[4];
    // A short read leaves the caller's value unchanged.
    if (!Read(b, sizeof b))
        return false;
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                      (static_cast<std::uint32_t>(b[2]) << 16) |
                                      (static_cast<std::uint32_t>(b[3]) << 24));
    return true;
}

bool MEByteSource::ReadF32(float& value)
{
    std::int32_t bits;
    if (!ReadI32(bits))
        return false;
    std::memcpy(&value, &bits, sizeof value);
    return true;
}
