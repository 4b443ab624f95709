#pragma once

#include <cstdint>
#include <memory>

#include "DebugHistory/DebugHistElement.hpp"

// The ring of a history: a fixed number of entries allocated once; when full,
// the oldest entry is overwritten. Not locked: its history guards it.
class DebugHistoryQueue {
public:
    explicit DebugHistoryQueue(std::uint32_t capacity);
    virtual ~DebugHistoryQueue();
    DebugHistoryQueue(const DebugHistoryQueue&) = delete;
    DebugHistoryQueue& operator=(const DebugHistoryQueue&) = delete;

    // The slot for a new entry, or nullptr when the capacity is 0.
    DebugHistElement* NextSlot();
    // Entry i, 0 being the oldest; i < GetCount().
    const DebugHistElement& Entry(std::uint32_t i) const;
    void Clear();

    std::uint32_t GetCapacity() const { return m_capacity; }
    std::uint32_t GetCount() const { return m_count; }

private:
    std::uint32_t m_capacity;
    std::uint32_t m_count = 0;
    std::uint32_t m_oldest = 0;
    std::unique_ptr<DebugHistElement[]> m_entries;
};
