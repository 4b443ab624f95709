#include "OSWrapper/Assert.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/TaskDB.hpp"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<AssertionHandler> g_handler{&DefaultAssertionHandler};
}

void AssertionFailed(const char* expression, const char* file, int line)
{
    g_handler.load()(expression, file, line);
}

AssertionHandler SetAssertionHandler(AssertionHandler handler)
{
    return g_handler.exchange(handler ? handler : &DefaultAssertionHandler);
}

void DefaultAssertionHandler(const char* expression, const char* file, int line)
{
    std::uint32_t threadId = GetCurrentThreadIdCE();
    DebugPrintf("Assertion Failed.  %s  File: %s, Line  %d\n", expression ? expression : "", file ? file : "",
                line);
    // A check failing while the task is unwound from an earlier one (in a
    // destructor, say) lets the unwind go on: stopping there would keep the
    // locks the unwind is about to give back, and the record keeps the first
    // failure.
    if (TaskDBCurrentTaskEnding())
        return;
    TaskDBRecordFailure(threadId, line);
    // Gives the debug output time to leave the device before the task stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ExitCurrentThread();
}
