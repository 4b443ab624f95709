#pragma once

#include "OSWrapper/SemaphoreBase.hpp"

#include <mutex>

// The ordinary lock of shared data: recursive (the owner may take it again and
// gives it as often), given by the thread that took it, and Take waits for ever
// whatever time-out it is given.
class MutualExclusionSemaphore : public SemaphoreBase {
public:
    MutualExclusionSemaphore();
    explicit MutualExclusionSemaphore(const char* name);
    ~MutualExclusionSemaphore() override;

    StatusCode Give() override;
    StatusCode Take(std::uint32_t timeoutMs = SEMAPHORE_WAIT_FOREVER) override;

private:
    std::recursive_mutex CriticalSection;
};
