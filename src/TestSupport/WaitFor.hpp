#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// Polls until another thread's effect shows. The bound only keeps a broken
// build from hanging and is never what a test waits for: time-outs of the code
// under test run on a hand-stepped clock. A check that costs the code under
// test something (a history dump drops what is logged while it runs) asks
// for a longer pause between checks.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds bound = std::chrono::seconds(10),
             std::chrono::milliseconds pause = std::chrono::milliseconds(1))
{
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace testsupport
