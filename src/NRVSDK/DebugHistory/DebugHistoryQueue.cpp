#include "DebugHistory/DebugHistoryQueue.hpp"

#include <new>

DebugHistoryQueue::DebugHistoryQueue(std::uint32_t capacity)
    : m_capacity(capacity), m_entries(capacity > 0 ? new (std::nothrow) DebugHistElement[capacity] : nullptr)
{
    // A ring that could not be allocated drops every entry.
    if (!m_entries)
        m_capacity = 0;
}

DebugHistoryQueue::~DebugHistoryQueue() = default;

DebugHistElement* DebugHistoryQueue::NextSlot()
{
    if (m_count < m_capacity) {
        const std::uint32_t slot = (m_oldest + m_count) % m_capacity;
        ++m_count;
        return &m_entries[slot];
    }
    if (m_capacity == 0)
        return nullptr;
    const std::uint32_t slot = m_oldest;
    m_oldest = (m_oldest + 1) % m_capacity;
    return &m_entries[slot];
}

const DebugHistElement& DebugHistoryQueue::Entry(std::uint32_t i) const
{
    return m_entries[(m_oldest + i) % m_capacity];
}

void DebugHistoryQueue::Clear()
{
    m_count = 0;
    m_oldest = 0;
}
