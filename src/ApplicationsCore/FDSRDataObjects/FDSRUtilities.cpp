#include "FDSRDataObjects/FDSRUtilities.hpp"

#include <mutex>

namespace {

constexpr const char* kUtilityMutexName = "FDSRUtilityMutext";

struct UniqueIdCounter {
    std::mutex lock;
    std::uint32_t last = 3;  // guarded by lock
    // Serialises naming, so two tasks naming the lock at once list it once.
    std::mutex nameLock;
};

// Built on first use by whichever task comes first, and never destroyed: ids
// are taken by tasks that may outlive the end of main's statics.
UniqueIdCounter& Counter()
{
    static UniqueIdCounter* counter = new UniqueIdCounter;
    return *counter;
}

}  // namespace

std::int32_t FDSRGetOperationCategory(std::uint32_t operationId)
{
    if (operationId <= 3)
        return FDSR_OP_CATEGORY_TILLAGE;
    if (operationId <= 7)
        return FDSR_OP_CATEGORY_SEEDING;
    if (operationId <= 11)
        return FDSR_OP_CATEGORY_PRODUCT_APPLICATION;
    if (operationId <= 15)
        return FDSR_OP_CATEGORY_HARVEST;
    if (operationId <= 19)
        return FDSR_OP_CATEGORY_OTHER;
    return FDSR_OP_CATEGORY_NONE;
}

SyncObjectHandle FDSRCreateUtilityMutex()
{
    UniqueIdCounter& counter = Counter();
    std::lock_guard<std::mutex> guard(counter.nameLock);
    // The object list is rebuilt when the OS wrapper starts again, so the
    // name is entered whenever the current list lacks it.
    if (SyncObjectListFind(kUtilityMutexName) == SYNC_OBJECT_NOT_FOUND)
        SyncObjectListAdd(SyncObjectHandleOf(&counter.lock), kUtilityMutexName);
    return SyncObjectHandleOf(&counter.lock);
}

std::uint32_t FDSRGetNextUniqueID()
{
    UniqueIdCounter& counter = Counter();
    std::lock_guard<std::mutex> guard(counter.lock);
    return ++counter.last;
}
