/*
 * Keeps named blobs in a shared data region and guards them with locks that belong to the process.
 * Set and Get bring the region up on first use, look the name up under the list lock, drop that
 * lock, then copy the data under the item's own lock. The region holds lock numbers, which LockFor
 * turns into locks. Slots fill from the front and are not given back one by one, so an item
 * pointer stays usable after the list lock is dropped. Exit undoes the bring-up, and a later Set
 * or Get starts it again.
 */
#include "IPC/RuntimeRegistry.hpp"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SyncObjectList.hpp"

namespace {

constexpr const char* kRegionName = "NRVRuntimeRegistry";
constexpr const char* kListMutexName = "RuntimeRegistryMut";
// Applies to each lock separately, so a Set or Get that waits for the list and then for the item
// can take about 400 ms.
constexpr auto kLockWait = std::chrono::milliseconds(200);
// Lock numbers: 1 is the list lock, 2 + i the lock of item i.
constexpr std::uint32_t kListMutexNumber = 1;

// A lock whose wait is limited. Built on a plain mutex and condition variable
// so that thread checkers see every hand-over.
class TimedLock {
public:
    template <typename Rep, typename Period>
    bool try_lock_for(const std::chrono::duration<Rep, Period>& wait)
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        // The predicate is checked again after spurious wake-ups. No owner is recorded, so a
        // thread that already holds the lock waits out the time and gets false as well.
        if (!m_free.wait_for(guard, wait, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }
    void lock()
    {
        std::unique_lock<std::mutex> guard(m_mutex);
        m_free.wait(guard, [this] { return !m_held; });
        m_held = true;
    }
    void unlock()
    {
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_held = false;
        }
        // Signalled after m_mutex is released, so the woken thread does not block on it at once.
        // One wake-up is enough, as only one waiter can take the lock.
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

struct Registry {
    std::mutex initLock;  // bring-up and release only
    bool ready = false;
    std::uint32_t regionId = 0;
    RuntimeRegistryBlock* block = nullptr;
    // Index 0 is left out so that a zeroed lock number names no lock; with ten items, 1 is the
    // list and 2 to 11 are the items.
    TimedLock locks[RUNTIME_REGISTRY_ITEMS + 2];
};

Registry& R()
{
    static Registry registry;
    return registry;
}

TimedLock* LockFor(std::uint32_t number)
{
    return (number >= 1 && number < RUNTIME_REGISTRY_ITEMS + 2) ? &R().locks[number] : nullptr;
}

bool ValidName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    return std::strlen(name) < RUNTIME_REGISTRY_NAME_SIZE;
}

// The first item of that name, stopping at the first free slot (items are
// never removed, so the used slots are contiguous). Called with the list lock.
RuntimeRegistryItem* Find(const char* name, RuntimeRegistryItem** firstFree)
{
    if (firstFree)
        *firstFree = nullptr;
    for (RuntimeRegistryItem& item : R().block->Items) {
        if (item.Name[0] == '\0') {
            if (firstFree)
                *firstFree = &item;
            return nullptr;
        }
        if (std::strncmp(item.Name, name, RUNTIME_REGISTRY_NAME_SIZE) == 0)
            return &item;
    }
    return nullptr;
}

}  // namespace

bool RuntimeRegistryInit()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.initLock);
    if (r.ready)
        return true;
    bool created = false;
    std::uint32_t regionId = SharedData_RegionFind(kRegionName);
    if (regionId == NULL_REGION_ID) {
        regionId = SharedData_RegionCreate(kRegionName, sizeof(RuntimeRegistryBlock), false, 0, nullptr, nullptr,
                                           nullptr);
        created = true;
    }
    if (regionId == NULL_REGION_ID)
        return false;
    void* address = SharedData_RegionAttach(SELF_DOMAIN_ID, regionId);
    if (address == nullptr)
        return false;
    r.regionId = regionId;
    r.block = static_cast<RuntimeRegistryBlock*>(address);
    // Only the creator clears the block: a region found by name may already hold items. The zeros
    // mark every slot as free.
    if (created) {
        std::memset(r.block, 0, sizeof(RuntimeRegistryBlock));
        r.block->ListMutexHandle = kListMutexNumber;
        SyncObjectListAdd(SyncObjectHandleOf(LockFor(kListMutexNumber)), kListMutexName);
    }
    r.ready = true;
    return true;
}

void RuntimeRegistryExit()
{
    Registry& r = R();
    std::lock_guard<std::mutex> guard(r.initLock);
    if (!r.ready)
        return;
    // The lock numbers are read from the block, so the entries must be removed before the detach.
    TimedLock* list = LockFor(r.block->ListMutexHandle);
    if (list != nullptr && list->try_lock_for(kLockWait)) {
        for (const RuntimeRegistryItem& item : r.block->Items)
            if (item.Name[0] != '\0')
                SyncObjectListRemove(SyncObjectHandleOf(LockFor(item.MutexHandle)));
        SyncObjectListRemove(SyncObjectHandleOf(list));
        list->unlock();
    }
    SharedData_RegionDetach(SELF_DOMAIN_ID, r.regionId);
    SharedData_RegionDelete(r.regionId);
    r.block = nullptr;
    r.regionId = 0;
    r.ready = false;
}

bool RuntimeRegistrySet(const char* name, const void* data, std::uint32_t length)
{
    if (!ValidName(name) || data == nullptr || length > RUNTIME_REGISTRY_DATA_SIZE)
        return false;
    if (!RuntimeRegistryInit())
        return false;
    RuntimeRegistryBlock* block = R().block;
    TimedLock* list = LockFor(block->ListMutexHandle);
    // Names are read under the list lock too: a slot being claimed by another
    // task would otherwise be read while its name is written.
    std::unique_lock<TimedLock> listGuard(*list, kLockWait);
    if (!listGuard.owns_lock())
        return false;
    RuntimeRegistryItem* freeSlot = nullptr;
    RuntimeRegistryItem* item = Find(name, &freeSlot);
    if (item == nullptr) {
        // All ten slots are taken; names already stored can still be updated.
        if (freeSlot == nullptr)
            return false;
        item = freeSlot;
        // ValidName limits the name to 49 characters, so the fiftieth byte is not written here and
        // keeps the zero from the clearing of the block.
        std::strncpy(item->Name, name, RUNTIME_REGISTRY_NAME_SIZE - 1);
        // Slot 0 gets lock 2 and slot 9 gets lock 11. Written under the list lock, because whoever
        // finds the name next goes straight to this number.
        item->MutexHandle = kListMutexNumber + 1 + std::uint32_t(item - block->Items);
        SyncObjectListAdd(SyncObjectHandleOf(LockFor(item->MutexHandle)), item->Name);
    }
    // Released before the item wait, so that one busy item does not hold up look-ups of other
    // names.
    listGuard.unlock();

    std::unique_lock<TimedLock> itemGuard(*LockFor(item->MutexHandle), kLockWait);
    if (!itemGuard.owns_lock())
        return false;
    // Bytes and length change under one hold of the item lock, so a reader never pairs new data
    // with an old length. A length of 0 is accepted and leaves the item empty.
    std::memcpy(item->Data, data, length);
    item->DataLength = length;
    return true;
}

bool RuntimeRegistryGet(const char* name, void* buffer, std::uint32_t size, std::uint32_t* length)
{
    if (!ValidName(name) || buffer == nullptr || length == nullptr)
        return false;
    if (!RuntimeRegistryInit())
        return false;
    TimedLock* list = LockFor(R().block->ListMutexHandle);
    RuntimeRegistryItem* item = nullptr;
    {
        std::unique_lock<TimedLock> listGuard(*list, kLockWait);
        if (!listGuard.owns_lock())
            return false;
        // Without a free-slot pointer this is a pure look-up: asking for an unknown name does not
        // claim a slot.
        item = Find(name, nullptr);
    }
    if (item == nullptr)
        return false;
    std::unique_lock<TimedLock> itemGuard(*LockFor(item->MutexHandle), kLockWait);
    if (!itemGuard.owns_lock())
        return false;
    *length = item->DataLength;
    // The length is already reported here: a caller with 4 bytes of room for an 8-byte item gets
    // false, a length of 8 and an untouched buffer. The failures above leave length unwritten.
    if (item->DataLength > size)
        return false;
    std::memcpy(buffer, item->Data, item->DataLength);
    return true;
}
