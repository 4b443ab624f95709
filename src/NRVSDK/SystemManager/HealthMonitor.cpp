#include "SystemManager/HealthMonitor.hpp"

#include <atomic>
#include <condition_variable>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <utility>
#include <thread>

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "OSWrapper/TaskDB.hpp"

namespace {

std::mutex g_lock;
std::atomic<std::uint32_t> g_errors{0};
std::atomic<int> g_debugLevel{1};

std::atomic<bool> g_stopHeartbeat{false};
std::atomic<bool> g_alive{false};
ServiceThread g_heartbeat;
// The heartbeat's pause, cut short by the stop so the shut-down need not wait it out.
std::mutex g_heartbeatLock;
std::condition_variable g_heartbeatStop;

std::atomic<bool> g_stopRAM{false};
ServiceThread g_ramMonitor;
bool g_ramRowAdded = false;

void HeartbeatThread(void*)
{
    std::unique_lock<std::mutex> pause(g_heartbeatLock);
    while (!g_stopHeartbeat.load()) {
        g_alive = true;
        g_heartbeatStop.wait_for(pause, std::chrono::milliseconds(211), [] { return g_stopHeartbeat.load(); });
    }
}

void PrintRAM()
{
    std::uint64_t total = 0, available = 0;
    OSGetPhysicalMemory(&total, &available);
    unsigned percent = total != 0 ? static_cast<unsigned>((total - available) * 100 / total) : 0;
    DebugPrintf("RAMMonitor: Free Heap = %9llu bytes (%u%% full)\n", static_cast<unsigned long long>(available), percent);
}

void RAMMonitorThread(void*)
{
    PrintRAM();
    int ticks = 0;
    while (!g_stopRAM.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (++ticks == 100) {
            ticks = 0;
            PrintRAM();
        }
    }
    DebugPrintf("RAMMonitor: Done.\n");
}

}  // namespace

std::uint32_t HealthMonStart()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_heartbeat.Started())
        return 0;
    g_stopHeartbeat = false;
    if (!g_heartbeat.Spawn(TASKDB_GROUP_PLATFORM, 1200, TASKDB_NO_INDEX, &HeartbeatThread)) {
        DebugHistoryLog(DebugHistorySevereLog(), "ERROR - couldn't launch system state health monitor.\n");
        return 81;
    }
    return 0;
}

void HealthMonStop()
{
    ServiceThread thread;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        thread = std::move(g_heartbeat);
    }
    {
        std::lock_guard<std::mutex> pause(g_heartbeatLock);
        g_stopHeartbeat = true;
    }
    g_heartbeatStop.notify_all();
    thread.Join();
}

void HealthMonSetError(std::uint32_t bits)
{
    std::uint32_t before = g_errors.fetch_or(bits);
    std::uint32_t added = bits & ~before;
    if (added != 0 && g_debugLevel.load() >= 1)
        DebugHistoryLog(DebugHistorySevereLog(), "Health Monitor - error 0x%08x detected.\n", added);
}

void HealthMonClearError(std::uint32_t bits) { g_errors.fetch_and(~bits); }

void HealthMonResetErrors() { g_errors = 0; }

std::uint32_t HealthMonGetErrors()
{
    if (TaskDBGetFailure(nullptr) != 0)
        g_errors.fetch_or(HEALTH_ERROR_TASK_FAILED);
    return g_errors.load();
}

std::uint32_t HealthMonGetTaskFailure(int* line) { return TaskDBGetFailure(line); }

void HealthMonSetDebugLevel(int level) { g_debugLevel = level; }

void HealthMonRAMMonitorOn()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_ramMonitor.Started())
        return;
    if (!g_ramRowAdded) {
        TaskDBAddTask(&TaskDBHealthRAMTask);
        g_ramRowAdded = true;
    }
    g_stopRAM = false;
    g_ramMonitor.Spawn(TASKDB_GROUP_RUNTIME, 654, TASKDB_NO_INDEX, &RAMMonitorThread);
}

void HealthMonRAMMonitorOff()
{
    ServiceThread thread;
    {
        std::lock_guard<std::mutex> guard(g_lock);
        thread = std::move(g_ramMonitor);
    }
    g_stopRAM = true;
    thread.Join();
}
