#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "IPC/IPCMessage.hpp"

// One outgoing message of the business logic's senders: a cleared record of
// the given length with its type and length set, into which a sender writes
// each value at the byte offset its layout gives. Bytes no sender writes
// travel as zero.
class GuidanceRecord {
public:
    // The largest record any sender builds (the steering unit's stored data).
    static constexpr std::size_t CAPACITY = 136;

    GuidanceRecord(std::uint32_t type, std::uint32_t length) : m_length(length)
    {
        assert(length >= IPC_HEADER_SIZE && length <= CAPACITY);
        m_bytes.fill(0);
        Put<std::uint32_t>(0, type);
        Put<std::uint32_t>(4, length);
    }

    template <typename T>
    GuidanceRecord& Put(std::size_t offset, const T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        assert(offset + sizeof(T) <= m_length);
        std::memcpy(m_bytes.data() + offset, &value, sizeof(T));
        return *this;
    }
    GuidanceRecord& PutBytes(std::size_t offset, const void* source, std::size_t count)
    {
        assert(offset + count <= m_length);
        if (count != 0)
            std::memcpy(m_bytes.data() + offset, source, count);
        return *this;
    }

    const std::uint8_t* Data() const { return m_bytes.data(); }
    std::uint32_t Length() const { return m_length; }
    std::uint32_t Type() const
    {
        std::uint32_t type;
        std::memcpy(&type, m_bytes.data(), sizeof type);
        return type;
    }

private:
    std::array<std::uint8_t, CAPACITY> m_bytes;
    std::uint32_t m_length;
};
