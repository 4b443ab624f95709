#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Polls until another thread's effect shows. The bound only keeps a broken
// build from hanging and is never what a test waits for: time-outs of the code
// under test run on a hand-stepped clock.
template <typename Pred> bool WaitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace testsupport
