#include "OSWrapper/SemaphoreBase.hpp"

SemaphoreBase::~SemaphoreBase()
{
    if (SemaphoreId != 0) {
        SyncObjectListRemove(SemaphoreId);
        SemaphoreId = 0;
    }
}

StatusCode SemaphoreBase::Flush()
{
    return SC_UNSUPPORTED_OPERATION_ERROR;
}
StatusCode SemaphoreBase::Give()
{
    return SC_UNSUPPORTED_OPERATION_ERROR;
}
StatusCode SemaphoreBase::GiveForce()
{
    return SC_UNSUPPORTED_OPERATION_ERROR;
}
StatusCode SemaphoreBase::SetName(const char*)
{
    return SC_UNSUPPORTED_OPERATION_ERROR;
}
StatusCode SemaphoreBase::Take(std::uint32_t)
{
    return SC_UNSUPPORTED_OPERATION_ERROR;
}
