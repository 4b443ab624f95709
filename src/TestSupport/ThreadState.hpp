#pragma once

#include <chrono>
#include <string>
#include <sys/types.h>

#include "TestSupport/WaitFor.hpp"

namespace testsupport {

// The kernel's id of the calling thread.
pid_t CurrentThreadId();

// Waits until the thread sleeps in the kernel (blocked on a lock, a condition
// variable or I/O), read from /proc. A test that expects a call to block
// learns so from the thread's state instead of sleeping and hoping the thread
// ran meanwhile. False when the bound passes first.
bool WaitUntilBlocked(pid_t threadId, std::chrono::milliseconds bound = kWaitBound);

// True while a thread of this process bears that name (the kernel's, of at
// most 15 characters, as the task database names the threads it starts).
bool ThreadNamed(const std::string& name);

}  // namespace testsupport
