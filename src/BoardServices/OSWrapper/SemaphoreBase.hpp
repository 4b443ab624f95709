#pragma once

#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/SyncObjectList.hpp"

#include <cstdint>

constexpr std::uint32_t SEMAPHORE_WAIT_FOREVER = 0xFFFFFFFFu;

// The lock interface of the OS wrapper. Operations a lock does not support
// answer SC_UNSUPPORTED_OPERATION_ERROR.
class SemaphoreBase {
public:
    SemaphoreBase() = default;
    SemaphoreBase(const SemaphoreBase&) = delete;
    SemaphoreBase& operator=(const SemaphoreBase&) = delete;
    virtual ~SemaphoreBase();

    virtual StatusCode Flush();
    virtual StatusCode Give();
    virtual StatusCode GiveForce();
    virtual StatusCode SetName(const char* name);
    virtual StatusCode Take(std::uint32_t timeoutMs = SEMAPHORE_WAIT_FOREVER);

protected:
    // The object's registration in the object list; 0 when none.
    SyncObjectHandle SemaphoreId = 0;
};

// Holds a lock for one scope. Take's status tells whether the lock is held;
// it is given back only then.
class SemaphoreGuard {
public:
    explicit SemaphoreGuard(SemaphoreBase& lock, std::uint32_t timeoutMs = SEMAPHORE_WAIT_FOREVER)
        : m_lock(lock), m_status(lock.Take(timeoutMs))
    {
    }
    ~SemaphoreGuard()
    {
        if (m_status == SC_SUCCESS)
            m_lock.Give();
    }
    SemaphoreGuard(const SemaphoreGuard&) = delete;
    SemaphoreGuard& operator=(const SemaphoreGuard&) = delete;

    StatusCode Status() const { return m_status; }
    bool Owns() const { return m_status == SC_SUCCESS; }

private:
    SemaphoreBase& m_lock;
    StatusCode m_status;
};
