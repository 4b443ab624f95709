#pragma once

#include "OSWrapper/StatusCodes.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Every thread of the program is started from a row of the task table, chosen
// by task group and task id. The row fixes the thread's name, priority, stack
// size and floating-point use.

constexpr std::uint32_t TASKDB_NAME_LENGTH = 11; // 10 characters and a terminator
constexpr std::uint32_t TASKDB_NUM_GROUPS = 3;
constexpr std::uint32_t TASKDB_MAX_ROWS_PER_GROUP = 100;
constexpr std::uint32_t MAX_RUNNING_TASKS = 300;

// Groups: the platform tasks (loaded by the board start-up), the application
// tasks (loaded by the application launcher) and rows added at run time.
constexpr std::uint32_t TASKDB_GROUP_PLATFORM = 0;
constexpr std::uint32_t TASKDB_GROUP_APPLICATION = 1;
constexpr std::uint32_t TASKDB_GROUP_RUNTIME = 2;

// Index value for a thread name without a numeric suffix.
constexpr int TASKDB_NO_INDEX = -1;
// Failed-task word of a thread that is not in the running list.
constexpr std::uint32_t TASKDB_UNKNOWN_TASK = 0x30000;

struct TaskDBRow {
    std::uint32_t group;
    std::uint16_t taskId; // 0 ends a table
    char name[TASKDB_NAME_LENGTH];
    std::uint8_t priority; // 0..255, lower is more urgent
    std::uint32_t stackSize;
    std::uint8_t usesFloatingPoint;
};

// The two tables, each ended by a row with task id 0.
extern const TaskDBRow TaskDBPlatformTasks[];
extern const TaskDBRow TaskDBApplicationTasks[];
// Rows added at run time: 2/1 "tPlow" (history viewer) and 2/654 "healthRAM"
// (RAM monitor).
extern const TaskDBRow TaskDBPlowTask;
extern const TaskDBRow TaskDBHealthRAMTask;

struct TaskThread;
// A started thread. Valid until WaitForThreadExit closes it; the running list
// keeps its own reference.
using ThreadHandle = TaskThread*;
using TaskEntryFunction = void (*)(void* argument);

StatusCode TaskDBLoadTaskParams(std::uint32_t group, const TaskDBRow* rows);
StatusCode TaskDBAddTask(const TaskDBRow* row);
StatusCode TaskDBGetTaskParams(std::uint32_t taskDBGroup, std::uint32_t taskDBId, TaskDBRow* row);

// Starts the thread of that row running entry(argument); index -1 means no
// name suffix; argumentCount is 0 (entry gets nullptr) or 1. Returns the
// thread handle, or nullptr on failure.
ThreadHandle TaskDBSpawnTask(std::uint32_t taskDBGroup, std::uint32_t taskDBId, int index,
                             TaskEntryFunction entry, int argumentCount = 0, void* argument = nullptr);

void TaskDBShow();
// A task that has reported its end to the system manager may still be
// releasing what it holds. Whoever takes the services down after the system
// manager has ended marks the tasks spawned before it (the services' own,
// which end with their services), and waits up to bound for every task
// spawned since to end; the names of those still running then.
std::uint64_t TaskDBSpawnMark();
std::vector<std::string> TaskDBWaitForTasksSpawnedSince(std::uint64_t mark, std::chrono::milliseconds bound);
// The name (row name plus index) of a running thread; "0x%08X" of the handle
// and SC_FAIL when it is not in the running list; SC_FAIL for no buffer.
StatusCode TaskDBTaskName(ThreadHandle thread, char* text, std::size_t textSize);
void TaskDBRecordFailure(std::uint32_t threadId, int line);
// The failed-task word ((group << 16) | id, or 0x30000, 0 when none) and its line.
std::uint32_t TaskDBGetFailure(int* line);
// There is no event log on this host: nothing is written.
void TaskDBLogTaskNames();

// Thread helpers.
ThreadHandle GetCurrentThreadHandle(); // a pseudo handle meaning "the calling thread"
std::uint32_t GetCurrentThreadIdCE();
std::uint32_t GetThreadIdOf(ThreadHandle thread);
StatusCode TerminateTaskThread(ThreadHandle thread);
// Waits for ever until the thread has ended, then closes its handle.
StatusCode WaitForThreadExit(ThreadHandle thread);
StatusCode GetThreadPriorityCE(ThreadHandle thread, std::uint8_t* priority);
StatusCode SetThreadPriorityCE(ThreadHandle thread, std::uint32_t priority);
// Ends the calling thread (the one path the assertion handler uses). A task
// thread is marked ended, so WaitForThreadExit returns, and unwound to its
// start, so that the locks it holds are released. A thread that cannot be
// unwound (not a task of the table, or unwinding already) is parked for good
// and keeps what it holds.
[[noreturn]] void ExitCurrentThread();
// The calling task is being unwound by ExitCurrentThread: a check that fails
// on the way out has been reported already and must not stop the unwind.
bool TaskDBCurrentTaskEnding();

// For tests: the pause between the checks for a group that is not loaded yet
// (100 ms on the device), and forgetting all rows, running tasks and the
// failure record.
void TaskDBSetLoadPollInterval(int milliseconds);
void TaskDBUnloadForTest();
