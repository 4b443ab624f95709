#pragma once

// Programming errors are reported through one installable handler. The
// default handler prints "Assertion Failed.  %s  File: %s, Line  %d\n",
// records the failing task and stops the calling thread. A stopped thread is
// parked, not unwound (see ExitCurrentThread): it leaves the running list and
// does not hold up shut-down, but a lock it holds stays held, so code keeps
// no lock across a check that may fail.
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
