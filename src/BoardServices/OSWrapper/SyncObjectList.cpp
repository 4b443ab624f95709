#include "OSWrapper/SyncObjectList.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct SyncObjectEntry {
    SyncObjectHandle handle;
    std::string name;
};

// The list and its own mutex (recursive, as the device's mutex is). The
// pointer lock below is always taken first, or alone.
struct Win32SynchronizationObjectList {
    std::recursive_mutex mutex;
    std::vector<SyncObjectEntry> entries;
};

// Objects may register during static initialisation, before OSWrapperInit, so
// the list is created on first use. The pointer itself is guarded by this
// mutex; the holder is never destroyed because globals that outlive main
// still remove themselves.
std::mutex& ListPointerLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}
std::shared_ptr<Win32SynchronizationObjectList>& ListHolder()
{
    static auto* holder = new std::shared_ptr<Win32SynchronizationObjectList>;
    return *holder;
}

std::shared_ptr<Win32SynchronizationObjectList> CurrentList()
{
    std::lock_guard<std::mutex> guard(ListPointerLock());
    return ListHolder();
}

SyncObjectHandle FindIn(const Win32SynchronizationObjectList& list, const char* name)
{
    for (const auto& entry : list.entries)
        if (entry.name == name)
            return entry.handle;
    return SYNC_OBJECT_NOT_FOUND;
}

std::string UnnamedName(SyncObjectHandle handle)
{
    char text[40];
    std::snprintf(text, sizeof text, "Unnamed0x%zx", static_cast<std::size_t>(handle));
    return text;
}

} // namespace

void SyncObjectListCreate()
{
    std::lock_guard<std::mutex> guard(ListPointerLock());
    if (ListHolder())
        return;
    auto list = std::make_shared<Win32SynchronizationObjectList>();
    std::lock_guard<std::recursive_mutex> listGuard(list->mutex);
    list->entries.push_back({SyncObjectHandleOf(&list->mutex), "SyncObjectsMutex"});
    ListHolder() = std::move(list);
}

void SyncObjectListDestroy()
{
    std::shared_ptr<Win32SynchronizationObjectList> list;
    {
        std::lock_guard<std::mutex> guard(ListPointerLock());
        list = std::move(ListHolder());
    }
    if (list) {
        std::lock_guard<std::recursive_mutex> listGuard(list->mutex);
        list->entries.clear();
    }
}

SyncObjectHandle SyncObjectListFind(const char* name)
{
    if (name == nullptr)
        return SYNC_OBJECT_NOT_FOUND;
    auto list = CurrentList();
    if (!list)
        return SYNC_OBJECT_NOT_FOUND;
    std::lock_guard<std::recursive_mutex> guard(list->mutex);
    return FindIn(*list, name);
}

void SyncObjectListAdd(SyncObjectHandle handle, const char* name)
{
    if (handle == 0)
        return;
    SyncObjectListCreate();
    auto list = CurrentList();
    if (!list)
        return;
    std::string entryName = (name == nullptr || name[0] == '\0') ? UnnamedName(handle) : std::string(name);
    if (entryName.size() > SYNC_OBJECT_NAME_LENGTH)
        entryName.resize(SYNC_OBJECT_NAME_LENGTH);
    std::lock_guard<std::recursive_mutex> guard(list->mutex);
    if (FindIn(*list, entryName.c_str()) != SYNC_OBJECT_NOT_FOUND)
        DebugPrintf("DESIGN ERROR: Object name %s is a duplicate entry.\n", entryName.c_str());
    list->entries.push_back({handle, std::move(entryName)});
}

int SyncObjectListRemove(SyncObjectHandle handle)
{
    auto list = handle != 0 ? CurrentList() : nullptr;
    // Objects of static lifetime end after the OS wrapper has been released
    // and its list with it: nothing is left to remove them from.
    if (!list)
        return 0;
    {
        std::lock_guard<std::recursive_mutex> guard(list->mutex);
        for (auto it = list->entries.begin(); it != list->entries.end(); ++it) {
            if (it->handle == handle) {
                list->entries.erase(it);
                return 1;
            }
        }
    }
    DebugPrintf("DESIGN ERROR: Object handle 0x%zx not found.\n", static_cast<std::size_t>(handle));
    return 0;
}

void SyncObjectListShow()
{
    DebugPrintf("Synchronization Objects (Mutexes, Semaphores, Events): \n");
    auto list = CurrentList();
    if (!list)
        return;
    std::lock_guard<std::recursive_mutex> guard(list->mutex);
    for (const auto& entry : list->entries)
        DebugPrintf("   ID:0x%08zx(%zu), %s\n", static_cast<std::size_t>(entry.handle),
                    static_cast<std::size_t>(entry.handle), entry.name.c_str());
}
