#include "OSWrapper/TaskDB.hpp"

#include <pthread.h>

// First cut: the interface only; the table and the spawning follow.
const TaskDBRow TaskDBPlatformTasks[] = {{0, 0, "", 0, 0, 0}};
const TaskDBRow TaskDBApplicationTasks[] = {{0, 0, "", 0, 0, 0}};
const TaskDBRow TaskDBPlowTask = {2, 1, "tPlow", 200, 32000, 1};
const TaskDBRow TaskDBHealthRAMTask = {2, 654, "healthRAM", 230, 4096, 0};

StatusCode TaskDBLoadTaskParams(std::uint32_t, const TaskDBRow*) { return SC_FAIL; }
StatusCode TaskDBAddTask(const TaskDBRow*) { return SC_FAIL; }
StatusCode TaskDBGetTaskParams(std::uint32_t, std::uint32_t, TaskDBRow*) { return SC_PARAMETER_ERROR; }
ThreadHandle TaskDBSpawnTask(std::uint32_t, std::uint32_t, int, TaskEntryFunction, int, void*) { return nullptr; }
void TaskDBShow() {}
StatusCode TaskDBTaskName(ThreadHandle, char*, std::size_t) { return SC_FAIL; }
void TaskDBRecordFailure(std::uint32_t, int) {}
std::uint32_t TaskDBGetFailure(int* line)
{
    if (line)
        *line = 0;
    return 0;
}
void TaskDBLogTaskNames() {}
ThreadHandle GetCurrentThreadHandle() { return nullptr; }
std::uint32_t GetCurrentThreadIdCE() { return 0; }
std::uint32_t GetThreadIdOf(ThreadHandle) { return 0; }
StatusCode TerminateTaskThread(ThreadHandle) { return SC_UNSUPPORTED_OPERATION_ERROR; }
StatusCode WaitForThreadExit(ThreadHandle) { return SC_PARAMETER_ERROR; }
StatusCode GetThreadPriorityCE(ThreadHandle, std::uint8_t*) { return SC_PARAMETER_ERROR; }
StatusCode SetThreadPriorityCE(ThreadHandle, std::uint32_t) { return SC_PARAMETER_ERROR; }
void ExitCurrentThread() { pthread_exit(nullptr); }
