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
    TaskDBRecordFailure(threadId, line);
    // Gives the debug output time to leave the device before the task stops.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ExitCurrentThread();
}
