#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

// The one limit of a test's wait for what another thread or process does.
// It never decides a passing test's outcome, only how long a broken one
// hangs, so it is sized for the slowest machine the suite runs on: two cores
// running the tests in parallel beside a build, where a status that comes in
// milliseconds on a quiet machine was seen to take over ten seconds.
inline constexpr std::chrono::milliseconds kWaitBound = std::chrono::seconds(60);

// Polls until another thread's effect shows. The bound only keeps a broken
// build from hanging and is never what a test waits for: time-outs of the code
// under test run on a hand-stepped clock. A check that costs the code under
// test something (a history dump drops what is logged while it runs) asks
// for a longer pause between checks.
template <typename Pred>
bool WaitFor(Pred pred, std::chrono::milliseconds bound = kWaitBound,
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
