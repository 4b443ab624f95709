#pragma once

#include "OSWrapper/SemaphoreBase.hpp"

#include <memory>

struct SemaphoreObject;

// A semaphore of maximum count 1 for signalling between tasks: any task may
// give it, another takes it. Semaphores created with the same name share one
// object, as the device's named semaphores do; a default-constructed one has
// its own, unnamed.
class BinarySemaphore : public SemaphoreBase {
public:
    BinarySemaphore();
    BinarySemaphore(bool initiallySignalled, const char* name);
    ~BinarySemaphore() override;

    // SC_SEMA_GIVE_ERROR when already signalled.
    StatusCode Give() override;
    // SC_SEMA_TIMEOUT_STATUS when the wait timed out, SC_SEMA_TAKE_ERROR for
    // any other failure.
    StatusCode Take(std::uint32_t timeoutMs = SEMAPHORE_WAIT_FOREVER) override;

private:
    std::shared_ptr<SemaphoreObject> m_object;
};
