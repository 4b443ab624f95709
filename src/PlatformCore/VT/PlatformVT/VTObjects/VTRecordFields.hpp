#pragma once

#include <cstdint>
#include <cstring>

#include "VTObjects/VTObject.hpp"

// Bit t of an allowed-child-types mask is type t.
constexpr std::uint64_t VTTypeBit(std::uint32_t type) { return std::uint64_t{1} << type; }
constexpr std::uint64_t VTTypeBits(std::uint32_t first, std::uint32_t last)
{
    return ((std::uint64_t{1} << (last + 1)) - 1) & ~((std::uint64_t{1} << first) - 1);
}

// Angles travel in units of 2 degrees and are held in degrees.
constexpr std::uint16_t VTAngleDegrees(std::uint8_t angle) { return static_cast<std::uint16_t>(angle * 2); }
constexpr std::uint8_t VTAngleByte(std::uint16_t degrees) { return static_cast<std::uint8_t>(degrees / 2); }

// Reads the fixed fields of a record body in order. After the first short
// read every later field is left as it was, so a cut record keeps what
// arrived and the first failure is the result.
class VTRecordReader {
public:
    VTRecordReader(const std::uint8_t*& cursor, std::uint32_t& remaining) : m_cursor(cursor), m_remaining(remaining) {}

    void Read(std::uint8_t& field) { ReadInto(&field, 1); }
    void Read(std::uint16_t& field)
    {
        std::uint8_t bytes[2];
        if (ReadInto(bytes, 2))
            field = static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
    }
    void Read(std::int16_t& field)
    {
        std::uint16_t value = static_cast<std::uint16_t>(field);
        Read(value);
        field = static_cast<std::int16_t>(value);
    }
    bool Failed() const { return m_result != 0; }
    std::uint32_t Result() const { return m_result; }

private:
    bool ReadInto(std::uint8_t* destination, std::uint32_t n)
    {
        if (m_result == 0)
            m_result = VTObject::ReadBytes(m_cursor, m_remaining, destination, n);
        return m_result == 0;
    }

    const std::uint8_t*& m_cursor;
    std::uint32_t& m_remaining;
    std::uint32_t m_result = 0;
};

// Writes a record body little-endian; the caller sized the buffer.
class VTRecordWriter {
public:
    explicit VTRecordWriter(std::uint8_t* buffer) : m_buffer(buffer) {}

    void Write(std::uint8_t value) { m_buffer[m_written++] = value; }
    void Write(std::uint16_t value)
    {
        Write(static_cast<std::uint8_t>(value));
        Write(static_cast<std::uint8_t>(value >> 8));
    }
    void WriteBytes(const void* bytes, std::uint32_t n)
    {
        if (n > 0)
            std::memcpy(m_buffer + m_written, bytes, n);
        m_written += n;
    }
    // For parts written by a base class's Emit at At().
    void Skip(std::uint32_t n) { m_written += n; }
    std::uint8_t* At() { return m_buffer + m_written; }
    std::uint32_t Written() const { return m_written; }

private:
    std::uint8_t* m_buffer;
    std::uint32_t m_written = 0;
};

// One VT+ record: its length, then the 8-byte command replayed when the
// stored pool is loaded.
constexpr std::uint32_t kVTPCommandRecordSize = 12;
inline std::uint32_t VTWriteVTPRecord(std::uint8_t* buffer, const std::uint8_t (&command)[8])
{
    VTRecordWriter writer(buffer);
    writer.Write(std::uint16_t{sizeof command});
    writer.Write(std::uint16_t{0});
    writer.WriteBytes(command, sizeof command);
    return writer.Written();
}
