#include "DebugHistory/DebugHistoryQueue.hpp"

#include <memory>
#include <new>

DebugHistoryQueue::DebugHistoryQueue(std::uint32_t capacity)
    : m_capacity(capacity),
      m_entries(capacity > 0 ? static_cast<DebugHistElement*>(::operator new(
                                   std::size_t{capacity} * sizeof(DebugHistElement), std::nothrow))
                             : nullptr)
{
    // A ring that could not be allocated drops every entry.
    if (m_entries == nullptr)
        m_capacity = 0;
}

DebugHistoryQueue::~DebugHistoryQueue()
{
    std::destroy_n(m_entries, m_built);
    ::operator delete(m_entries);
}

DebugHistElement* DebugHistoryQueue::Slot(std::uint32_t slot)
{
    if (slot == m_built) {
        std::construct_at(m_entries + slot);
        ++m_built;
    }
    return &m_entries[slot];
}

DebugHistElement* DebugHistoryQueue::NextSlot()
{
    // Until the ring is full the oldest entry is the first slot, so a new
    // entry goes to the slot after the last one taken: never past the built
    // ones by more than one.
    if (m_count < m_capacity) {
        const std::uint32_t slot = (m_oldest + m_count) % m_capacity;
        ++m_count;
        return Slot(slot);
    }
    if (m_capacity == 0)
        return nullptr;
    const std::uint32_t slot = m_oldest;
    m_oldest = (m_oldest + 1) % m_capacity;
    return Slot(slot);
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
