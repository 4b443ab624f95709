#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Where a stored record goes: bytes in order, little-endian numbers. A path
// file is built in memory and written in one safe write, so the records
// never touch a file themselves.
class MEByteSink {
public:
    virtual ~MEByteSink() = default;
    // False when the bytes could not be taken; nothing later is expected to
    // succeed.
    virtual bool Write(const void* data, std::size_t size) = 0;

    bool WriteU8(std::uint8_t value) { return Write(&value, 1); }
    bool WriteI32(std::int32_t value);
    bool WriteF32(float value);
};

class MEMemorySink : public MEByteSink {
public:
    bool Write(const void* data, std::size_t size) override;
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads a record from bytes held by the caller; a read past the end fails
// and reads nothing.
class MEByteSource {
public:
    MEByteSource(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    bool Read(void* destination, std::size_t size);
    bool ReadU8(std::uint8_t& value) { return Read(&value, 1); }
    bool ReadI32(std::int32_t& value);
    bool ReadF32(float& value);
    std::size_t Position() const { return m_position; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};
