#pragma once

#include <memory>
#include <mutex>

#include "OSWrapper/MutualExclusionSemaphore.hpp"

// The named lock of an API callable from any thread: created on first use,
// destroyed when its owner task ends and created anew by a later caller.
// Each call holds a reference, so destroying it while another thread is
// inside only forgets it.
class UIApiLock {
public:
    explicit UIApiLock(const char* name) : m_name(name) {}
    UIApiLock(const UIApiLock&) = delete;
    UIApiLock& operator=(const UIApiLock&) = delete;

    // Runs work under the lock; false (work not run) without a lock.
    template <class Work> bool Run(Work work)
    {
        const std::shared_ptr<MutualExclusionSemaphore> lock = Get();
        if (!lock || lock->Take(SEMAPHORE_WAIT_FOREVER) != SC_SUCCESS)
            return false;
        work();
        lock->Give();
        return true;
    }

    void Destroy()
    {
        std::shared_ptr<MutualExclusionSemaphore> lock;
        {
            std::lock_guard guard(m_guard);
            lock = std::move(m_lock);
        }
        // Whoever still holds it finishes first; the last reference frees it.
        if (lock && lock->Take(SEMAPHORE_WAIT_FOREVER) == SC_SUCCESS)
            lock->Give();
    }

private:
    std::shared_ptr<MutualExclusionSemaphore> Get()
    {
        std::lock_guard guard(m_guard);
        if (!m_lock)
            m_lock = std::make_shared<MutualExclusionSemaphore>(m_name);
        return m_lock;
    }

    const char* m_name;
    std::mutex m_guard;
    std::shared_ptr<MutualExclusionSemaphore> m_lock;
};
