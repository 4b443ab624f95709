#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UIAllocateObjectId.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UITerminalEpoch.hpp"

// Free ids of run-time objects of one class (T gives the object record),
// created in the terminal N at a time when none is free. Ids handed back
// are handed out again first in, first out; the terminal keeps the objects.
// User interface task only.
template <class T, unsigned N> class UIItemPool {
public:
    virtual ~UIItemPool() = default;

    // 0xFFFF when none can be had.
    static std::uint16_t GetNextObject()
    {
        std::deque<std::uint16_t>& free = FreeList();
        if (free.empty())
            CreateObjects(N);
        if (free.empty()) {
            DebugHistoryLog(DisplayServicesHistory(), "UIItemPool:  GetNextObject failed!");
            return 0xFFFF;
        }
        const std::uint16_t id = free.front();
        free.pop_front();
        return id;
    }

    static void ReturnObject(std::uint16_t id)
    {
        if (id != 0xFFFF)
            FreeList().push_back(id);
    }

    // One transfer for the whole batch: the terminal parses a run of records
    // far faster than as many transfers. True when any object was created.
    static bool CreateObjects(unsigned count)
    {
        std::vector<std::uint8_t> records;
        for (unsigned i = 0; i < count; ++i) {
            const std::uint16_t id = UIAllocateObjectId();
            if (id == 0xFFFF)
                continue;
            const std::uint8_t* record = nullptr;
            std::uint32_t size = 0;
            T::GetObjectRecord(id, record, size);
            records.insert(records.end(), record, record + size);
            FreeList().push_back(id);
        }
        // Nothing is sent for an empty batch: no terminal object depends on it.
        if (records.empty())
            return false;
        UIManager::TransferObjects(records.data(), static_cast<std::uint32_t>(records.size()));
        UIManager::EndOfObjectPool();
        return true;
    }

private:
    static std::deque<std::uint16_t>& FreeList()
    {
        static UITerminalKept<std::deque<std::uint16_t>> s_free;
        return s_free.Get();
    }
};

class UIStringVariable;
class UIStringField;
class UIStringInputField;
using UIStringVariablePool = UIItemPool<UIStringVariable, 100>;
using UIOutputStringPool = UIItemPool<UIStringField, 1000>;
using UIInputStringPool = UIItemPool<UIStringInputField, 100>;
