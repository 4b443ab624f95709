#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "OSWrapper/DebugPrint.hpp"
#include "TimerService/SteppedClock.hpp"

class SysMgrPlatform;

namespace testsupport {

// What a system manager test runs in: the OS wrapper with the platform task
// rows, the timer service on a hand-stepped clock, the given platform
// installed and the debug output collected. The destructor quits a system
// manager still running and takes everything down again.
class SystemManagerHarness {
public:
    // stepPause: real time given to other tasks after each step, for tests
    // whose components are tasks of their own rather than flags.
    explicit SystemManagerHarness(SysMgrPlatform& platform,
                                  std::chrono::microseconds stepPause = std::chrono::microseconds(0));
    ~SystemManagerHarness();
    SystemManagerHarness(const SystemManagerHarness&) = delete;
    SystemManagerHarness& operator=(const SystemManagerHarness&) = delete;

    // Moves the clock on in 20 ms steps until the condition holds or the
    // simulated limit ends. After each step it waits (briefly) until the
    // system manager has taken what the step posted, so simulated time does
    // not run ahead of it on a busy machine. eachStep, when set, runs before
    // every check (a test's components reacting).
    bool DriveUntil(const std::function<bool()>& done, std::uint32_t limitMs,
                    const std::function<void()>& eachStep = {});

    bool Printed(const std::string& text);
    std::string Output();

private:
    SteppedClock m_clock{1000};
    std::chrono::microseconds m_stepPause;
    DebugOutputSink m_previousSink;
    std::mutex m_outputLock;
    std::string m_output;
};

}  // namespace testsupport
