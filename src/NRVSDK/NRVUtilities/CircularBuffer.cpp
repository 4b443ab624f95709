/*
 * Writes samples round a fixed storage array. Until it is full, Add appends through StaticBuffer
 * and m_oldest stays 0, so logical index and storage slot agree; after that Add overwrites the
 * oldest slot and moves m_oldest on. The accessors turn a logical index into a slot through
 * MapIndex, and calls return 1 on success and 0 on refusal.
 */
#include "NRVUtilities/CircularBuffer.hpp"

std::uint32_t CircularBuffer::MapIndex(std::uint32_t logical) const
{
    // An index at or above the capacity is left for the bound checks to refuse.
    if (logical >= m_capacity)
        return logical;
    // With capacity 4 and m_oldest 3, logical 2 gives (2 + 3) % 4 = slot 1. The sum is 64-bit so
    // it cannot wrap.
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(logical) + m_oldest) % m_capacity);
}

int CircularBuffer::Add(double value)
{
    if (m_storage == nullptr)
        return 0;
    if (m_count < m_capacity) {
        if (!StaticBuffer::Add(value))
            return 0;
        m_next = Advance(m_next);
        return 1;
    }
    m_storage[m_oldest] = value;
    m_oldest = Advance(m_oldest);
    m_next = Advance(m_next);
    return 1;
}

int CircularBuffer::RemoveAt(std::uint32_t index)
{
    if (m_storage == nullptr || index >= m_count)
        return 0;
    m_next = StepBack(m_next);
    for (std::uint32_t i = index; i + 1 < m_count; ++i)
        m_storage[i] = m_storage[i + 1];
    --m_count;
    return 1;
}

int CircularBuffer::Clear()
{
    if (m_storage == nullptr)
        return 0;
    m_count = 0;
    m_oldest = 0;
    m_next = 0;
    return 1;
}

int CircularBuffer::GetAt(std::uint32_t index, double& out) const
{
    if (m_storage == nullptr)
        return 0;
    std::uint32_t slot = MapIndex(index);
    if (slot >= m_count)
        return 0;
    out = m_storage[slot];
    return 1;
}

int CircularBuffer::SetAt(std::uint32_t index, double value)
{
    if (m_storage == nullptr)
        return 0;
    std::uint32_t slot = MapIndex(index);
    // Checked against the capacity, not m_count, so a slot not yet filled can be written; m_count
    // stays unchanged.
    if (slot >= m_capacity)
        return 0;
    m_storage[slot] = value;
    return 1;
}

int CircularBuffer::GetSlot(std::uint32_t index, double& out) const
{
    if (m_storage == nullptr)
        return 0;
    std::uint32_t slot = MapIndex(index);
    if (slot >= m_capacity)
        return 0;
    out = m_storage[slot];
    return 1;
}

int CircularBuffer::SetSlot(std::uint32_t index, double value)
{
    return CircularBuffer::SetAt(index, value);
}
