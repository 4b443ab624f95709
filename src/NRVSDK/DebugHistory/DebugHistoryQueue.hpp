#pragma once

#include <cstdint>

#include "DebugHistory/DebugHistElement.hpp"

// The ring of a history: room for a fixed number of entries taken once; when
// full, the oldest entry is overwritten. An entry is built in its slot the
// first time the slot is used: the program starts some seventy histories,
// most of them of thousands of entries, and building every entry up front
// touched some 12 MB in the tasks' starts, of rings few ever fill.
// Not locked: its history guards it.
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
    DebugHistElement* Slot(std::uint32_t slot);

    std::uint32_t m_capacity;
    std::uint32_t m_count = 0;
    std::uint32_t m_oldest = 0;
    // Slots are first used in order from the front: those before this one
    // hold entries, those from it on are bare room.
    std::uint32_t m_built = 0;
    DebugHistElement* m_entries;
};
