#include "OSWrapper/MutualExclusionSemaphore.hpp"

MutualExclusionSemaphore::MutualExclusionSemaphore() : MutualExclusionSemaphore(nullptr)
{
}

MutualExclusionSemaphore::MutualExclusionSemaphore(const char* name)
{
    SyncObjectListAdd(SyncObjectHandleOf(&CriticalSection), name);
}

MutualExclusionSemaphore::~MutualExclusionSemaphore()
{
    SyncObjectListRemove(SyncObjectHandleOf(&CriticalSection));
}

StatusCode MutualExclusionSemaphore::Give()
{
    CriticalSection.unlock();
    return SC_SUCCESS;
}

// A critical section has no time-out: the wait is for ever whatever is asked.
StatusCode MutualExclusionSemaphore::Take(std::uint32_t)
{
    CriticalSection.lock();
    return SC_SUCCESS;
}
