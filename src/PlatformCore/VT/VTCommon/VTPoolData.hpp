#pragma once

#include <cstdint>

// Gathers the bytes of one pool transfer that arrives in pieces from one
// source until the whole transfer is posted as one message. The owner reads
// Buffer() and Used() directly when it posts.
class VTPoolData {
public:
    VTPoolData() = default;
    virtual ~VTPoolData();
    VTPoolData(const VTPoolData&) = delete;
    VTPoolData& operator=(const VTPoolData&) = delete;

    // Replaces any buffer by one of size bytes (one spare byte behind them that
    // the record never writes); null when the memory cannot be had, and then
    // the record is empty.
    std::uint8_t* Allocate(std::uint32_t size);
    // All or nothing: false, with nothing copied, without a buffer or when the
    // bytes would not fit.
    bool Append(const void* bytes, std::uint32_t length);
    void Clear();

    std::uint8_t* Buffer() const { return m_buffer; }
    std::uint32_t Used() const { return m_used; }
    std::uint32_t Capacity() const { return m_capacity; }

private:
    std::uint8_t* m_buffer = nullptr;
    std::uint32_t m_used = 0;
    std::uint32_t m_capacity = 0;
};
