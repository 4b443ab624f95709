#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

// The data updater's stop request: every wait of the updater's loop ends
// as soon as it is set, so that a suspend never has to kill the task.
class CStopFlag {
public:
    void Set();
    void Clear();
    bool IsSet() const;
    // Waits ms of the time base; true when the flag was set (at once or
    // during the wait).
    bool Wait(std::uint32_t ms) const;

private:
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};
