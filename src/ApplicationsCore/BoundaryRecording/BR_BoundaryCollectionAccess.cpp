/*
 * Gates the collection with two locks: keyLock covers the attempt itself, while collectionLock
 * stays taken for as long as held is 1. Unless forced, an attempt is turned down while busy is
 * nonzero. The destructor gives back what is still held.
 */
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"

BR_BoundaryCollectionAccess::BR_BoundaryCollectionAccess(BoundaryCollectionHandle* handle, std::uint32_t force)
    : handle(handle), force(force)
{
    Acquire();
}

BR_BoundaryCollectionAccess::~BR_BoundaryCollectionAccess()
{
    if (held != 0)
        Release();
}

BR_BoundaryCollection* BR_BoundaryCollectionAccess::GetCollection() const
{
    return held != 0 ? handle->collection : nullptr;
}

StatusCode BR_BoundaryCollectionAccess::Acquire(std::uint32_t forced)
{
    if (handle == nullptr || handle->collection == nullptr || held != 0)
        return SC_FAIL;
    StatusCode status = handle->keyLock.Take();
    if (status != SC_SUCCESS)
        return status;
    status = SC_FAIL;
    if (handle->busy.load() == 0 || forced != 0) {
        if (handle->collectionLock.Take() == SC_SUCCESS) {
            // busy may have been set while collectionLock was being taken, so it is checked again
            // before access is granted; a refusal gives the lock back.
            if (handle->busy.load() == 0 || forced != 0) {
                held = 1;
                status = SC_SUCCESS;
            } else {
                handle->collectionLock.Give();
            }
        }
    }
    handle->keyLock.Give();
    return status;
}

StatusCode BR_BoundaryCollectionAccess::Release()
{
    if (held == 0)
        return SC_FAIL;
    const StatusCode status = handle->collectionLock.Give();
    if (status != SC_SUCCESS)
        return status;
    handle->keyLock.Take();
    held = 0;
    handle->keyLock.Give();
    return SC_SUCCESS;
}
