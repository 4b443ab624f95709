#include "OSWrapper/Assert.hpp"

#include <atomic>

#include "OSWrapper/DebugPrint.hpp"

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
    DebugPrintf("Assertion Failed.  %s  File: %s, Line  %d\n", expression, file, line);
}
