#pragma once

// Programming errors are reported through one installable handler. The
// default handler prints "Assertion Failed.  %s  File: %s, Line  %d\n",
// records the failing task and stops the calling thread (see
// ExitCurrentThread): a task leaves the running list and is unwound, which
// releases the locks it holds, so it holds up neither shut-down nor the other
// tasks. A thread that cannot be unwound is parked with what it holds, so
// code still keeps no lock across a check that may fail where it can help it.
using AssertionHandler = void (*)(const char* expression, const char* file, int line);

void AssertionFailed(const char* expression, const char* file, int line);
AssertionHandler SetAssertionHandler(AssertionHandler handler);
void DefaultAssertionHandler(const char* expression, const char* file, int line);

// Checks a condition; on failure reports its text with the module's source
// path (given without drive and extension, e.g. "BoardServices\\OSWrapper\\MsgQ").
#define NRV_ASSERT(cond, file)                                                                               \
    do {                                                                                                     \
        if (!(cond))                                                                                         \
            AssertionFailed(#cond, file, __LINE__);                                                          \
    } while (0)
