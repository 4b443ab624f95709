#include "OSWrapper/TaskDB.hpp"

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"

#include <array>
#include <atomic>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cxxabi.h>
#include <exception>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

// clang-format off
const TaskDBRow TaskDBPlatformTasks[] = {
    {0, 100, "BezelServ", 0, 8192, 0},
    {0, 150, "InfinServ", 80, 8192, 0},
    {0, 500, "CCDTX", 153, 1000, 0},
    {0, 600, "CCDRX", 154, 1000, 0},
    {0, 700, "ISOCANTX", 155, 8192, 0},
    {0, 800, "ISOCANRX", 156, 20000, 0},
    {0, 1000, "VTStatus", 156, 15000, 1},
    {0, 1025, "SSLEDServ", 157, 1500, 0},
    {0, 1050, "SSState", 157, 16384, 0},
    {0, 1100, "TmrService", 189, 5000, 1},
    {0, 1200, "SSHealth", 190, 4096, 1},
    {0, 1300, "SysMgr", 190, 32768, 1},
    {0, 1350, "VIMnPump", 191, 10000, 1},
    {0, 1400, "GPSDISORx", 194, 10240, 1},
    {0, 1500, "ADCServ", 198, 1500, 1},
    {0, 1600, "LCDServ", 198, 1500, 0},
    {0, 1700, "KXD4EAudio", 199, 1000, 1},
    {0, 1750, "ISOFSCANRx", 200, 8192, 1},
    {0, 1800, "OBDTE", 200, 5000, 1},
    {0, 1900, "OBDNE", 201, 5000, 1},
    {0, 2000, "PerfDta", 202, 40000, 1},
    {0, 2100, "PerfDtaCCD", 202, 5000, 1},
    {0, 2200, "BPMISORx", 203, 8192, 1},
    {0, 2300, "KXD4EISORx", 203, 8192, 1},
    {0, 2400, "PerfISORx", 203, 10240, 1},
    {0, 2500, "PlatISORx", 203, 8192, 1},
    {0, 2600, "STestRx", 203, 16384, 1},
    {0, 2700, "VTISORx", 203, 16384, 1},
    {0, 2800, "BezelKb", 204, 1024, 0},
    {0, 2850, "DeviceMon", 204, 1024, 1},
    {0, 2900, "VTCCD", 205, 10000, 1},
    {0, 3000, "VTInput", 205, 10000, 1},
    {0, 3400, "VTSelfDiag", 205, 10000, 1},
    {0, 3500, "RpgPF", 206, 20480, 1},
    {0, 3600, "RS232Ctrl", 206, 10240, 1},
    {0, 3700, "BtnEvntMgr", 210, 5000, 1},
    {0, 3800, "GPSDMain", 210, 10240, 1},
    {0, 3850, "ISOFSComm", 210, 5000, 0},
    {0, 3900, "KXD4EMain", 214, 50000, 1},
    {0, 4000, "CANBypas", 220, 10000, 1},
    {0, 4100, "PlatVIInit", 222, 10000, 1},
    {0, 4200, "BPMApp", 223, 50000, 1},
    {0, 4300, "PlatformUI", 223, 20480, 1},
    {0, 4400, "NIMD", 225, 10000, 1},
    {0, 4500, "OBDToolD", 225, 10000, 1},
    {0, 4600, "NIM", 228, 50000, 1},
    {0, 4700, "OBDTool", 228, 10000, 1},
    {0, 4800, "OBDNode", 229, 50000, 1},
    {0, 4900, "VTReadings", 229, 4096, 1},
    {0, 5000, "VIMsgPmp", 230, 10000, 1},
    {0, 5100, "AudioServ", 236, 2000, 0},
    {0, 5200, "SndMgr", 237, 1000, 1},
    {0, 5250, "VTMsgRes", 250, 30000, 1},
    {0, 5300, "MapMsgHnd", 251, 100000, 1},
    {0, 5400, "ScrnCap", 251, 10240, 1},
    {0, 5500, "VTAuxCtl", 251, 20000, 1},
    {0, 5600, "VTMsgHnd", 251, 30000, 1},
    {0, 5700, "VTTicks", 251, 16384, 1},
    {0, 5800, "VTRender", 252, 100000, 1},
    {0, 5900, "CFEvHnd", 253, 8000, 0},
    {0, 6000, "RpgMain", 253, 50000, 1},
    {0, 6100, "FileSystem", 253, 50000, 1},
    {0, 6600, "ISOFSFIO", 254, 50000, 0},
    {0, 6650, "MapDelete", 255, 8192, 1},
    {0, 6200, "STestInit", 255, 4096, 0},
    {0, 6300, "STestMgr", 255, 8192, 0},
    {0, 6400, "vcleanFFS", 255, 4000, 0},
    {0, 6800, "ISOTCETsk", 200, 5000, 1},
    {0, 6900, "ISOTCCANRx", 200, 50000, 1},
    {0, 7000, "ISOTCESTS", 200, 5000, 0},
    {0, 0, "", 0, 0, 0},
};

const TaskDBRow TaskDBApplicationTasks[] = {
    {1, 100, "tNAMain", 195, 10240, 1},
    {1, 200, "tCANRecv", 196, 10240, 1},
    {1, 300, "tCCDRecv", 196, 10240, 1},
    {1, 400, "tGidTED", 197, 81920, 1},
    {1, 500, "tDispRx", 203, 10240, 1},
    {1, 600, "tImpIntISO", 203, 10240, 1},
    {1, 800, "tGidTone", 210, 10240, 1},
    {1, 900, "tGidTurn", 210, 10240, 1},
    {1, 1000, "tImpIntTsk", 210, 20480, 1},
    {1, 1100, "tRSMain", 210, 10240, 1},
    {1, 1200, "tBSCMain", 211, 40960, 1},
    {1, 1300, "tMBCMain", 212, 20480, 1},
    {1, 1400, "tBRBL", 215, 30720, 1},
    {1, 1500, "tCSDRBL", 215, 40960, 1},
    {1, 1600, "tFDSRBL", 215, 170000, 1},
    {1, 1700, "tFlagsBL", 215, 20480, 1},
    {1, 1800, "tGidSRul", 215, 20480, 1},
    {1, 1900, "tHdAlrt", 215, 10240, 1},
    {1, 2000, "tJOBSBL", 215, 20480, 1},
    {1, 2100, "tMapLog", 215, 20480, 1},
    {1, 2200, "tUnitMgr", 220, 20480, 1},
    {1, 2300, "tGidUI", 223, 40960, 1},
    {1, 2400, "tBRUI", 225, 30720, 1},
    {1, 2500, "tCpyCrdUI", 225, 10240, 1},
    {1, 2600, "tCSDRUI", 225, 25000, 1},
    {1, 2700, "tDiagUI", 225, 10240, 1},
    {1, 2800, "tDispSvc", 225, 102400, 1},
    {1, 2900, "tFlagsUI", 225, 14336, 1},
    {1, 3000, "tJOBSUI", 225, 20480, 1},
    {1, 3200, "tRSUI", 225, 10240, 1},
    {1, 3300, "tTotsBL", 225, 133120, 1},
    {1, 3400, "tTotsUI", 225, 133120, 1},
    {1, 3450, "tMemMngrUI", 225, 20480, 1},
    {1, 3500, "MapApp", 229, 16384, 1},
    {1, 3600, "tGidMapS", 229, 14336, 1},
    {1, 3700, "tNewEdit", 230, 20480, 1},
    {1, 3750, "tSWMApp", 231, 40960, 1},
    {1, 3800, "tBDCML", 250, 25000, 1},
    {1, 3900, "tPortCntUI", 252, 34816, 1},
    {1, 4000, "tVLocate", 252, 10240, 1},
    {1, 4050, "tFLocate", 252, 16384, 1},
    {1, 4075, "tMemMngr", 253, 20480, 1},
    {1, 4100, "tBDCFlash", 254, 20480, 1},
    {1, 4200, "tBDCSetup", 254, 51200, 1},
    {1, 4300, "tCpyCrdBL", 254, 10240, 1},
    {1, 4400, "tSpCatlog", 254, 14336, 1},
    {1, 4500, "tBMPConv", 255, 10240, 1},
    {1, 4600, "tPrinter", 255, 10240, 1},
    {1, 4700, "tSpLib", 255, 10240, 1},
    {1, 4900, "tKXKX3App", 225, 20480, 1},
    {1, 5000, "tTaskData", 254, 10240, 1},
    {1, 5100, "tISODocBL", 254, 10240, 1},
    {1, 0, "", 0, 0, 0},
};

const TaskDBRow TaskDBPlowTask = {2, 1, "tPlow", 200, 32000, 1};
const TaskDBRow TaskDBHealthRAMTask = {2, 654, "healthRAM", 230, 4096, 0};
// clang-format on

enum class TaskState { Starting, Running, Finished, Stopped };

struct TaskThread {
    std::string name;
    TaskEntryFunction entry = nullptr;
    void* argument = nullptr;
    pthread_t thread{};
    std::atomic<std::uint8_t> priority{0};
    std::atomic<std::uint32_t> threadId{0};
    std::uint64_t serial = 0; // the how-manieth spawn

    std::mutex mutex;
    std::condition_variable changed;
    TaskState state = TaskState::Starting; // guarded by mutex
    bool released = false;                 // guarded by mutex: the spawner has listed it

    void SetState(TaskState next)
    {
        {
            std::lock_guard<std::mutex> guard(mutex);
            state = next;
        }
        changed.notify_all();
    }
    bool Ended()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return state == TaskState::Finished || state == TaskState::Stopped;
    }
};

namespace {

// Sanitizers and the C++ runtime need far more stack than the rows ask for
// (many ask 1000-1500 bytes); the row's size is kept and reported, and the
// thread gets at least this. Half of it did not hold a pool's check of its
// deepest allowed nesting under clang's unoptimised AddressSanitizer.
constexpr std::size_t kMinimumHostStack = 1024 * 1024;
// The pseudo handle of the calling thread, as on the device.
constexpr std::uintptr_t kCurrentThreadPseudoHandle = 65;
// The device's default thread priority, for threads not started from the table.
constexpr std::uint8_t kDefaultPriority = 251;
constexpr int kLoadWaitAttempts = 49;

struct RunningTask {
    std::shared_ptr<TaskThread> handle;
    int index;
    TaskDBRow row;
    std::uint32_t threadId;
};

struct TaskDB {
    // The rows; written while loading, read by searches. The lock is taken only
    // around copies, never while waiting for a group to be loaded.
    std::mutex tableMutex;
    std::array<std::array<TaskDBRow, TASKDB_MAX_ROWS_PER_GROUP>, TASKDB_NUM_GROUPS> rows{};
    std::array<std::uint32_t, TASKDB_NUM_GROUPS> loaded{};

    MutualExclusionSemaphore* runningTasksMutex = nullptr;
    MutualExclusionSemaphore* tasksEntryMutex = nullptr;

    std::vector<RunningTask> running; // guarded by runningTasksMutex
    std::uint32_t failedTask = 0;     // guarded by runningTasksMutex
    int failedLine = 0;

    // Open handles: what TaskDBSpawnTask returned and WaitForThreadExit has
    // not yet closed.
    std::mutex handlesMutex;
    std::unordered_map<TaskThread*, std::shared_ptr<TaskThread>> handles;

    std::atomic<std::uint64_t> spawned{0};
    std::atomic<int> loadPollMs{100};
    std::atomic<bool> priorityFailureLogged{false};
};

TaskDB& DB()
{
    // Never destroyed: task threads may outlive main.
    static auto* db = new TaskDB;
    return *db;
}

void CreateLocks()
{
    static std::once_flag once;
    std::call_once(once, [] {
        DB().runningTasksMutex = new MutualExclusionSemaphore("TaskDBRunningTasksMutex");
        DB().tasksEntryMutex = new MutualExclusionSemaphore("TaskDBTasksEntryMutex");
    });
}

MutualExclusionSemaphore& RunningTasksMutex()
{
    CreateLocks();
    return *DB().runningTasksMutex;
}

MutualExclusionSemaphore& TasksEntryMutex()
{
    CreateLocks();
    return *DB().tasksEntryMutex;
}

thread_local TaskThread* t_self = nullptr;
thread_local std::uint8_t t_priority = kDefaultPriority;
// Set while an ending task unwinds; an unwind that cannot finish (through a
// noexcept function, say) parks the thread instead of ending the program.
thread_local bool t_unwindingToEnd = false;

// Thrown to end a task: not a std::exception, so that only the task's own
// start catches it.
struct TaskEnds {};

[[noreturn]] void ParkForGood()
{
    // Never destroyed: parked threads wait on them until the process ends.
    static auto* parkMutex = new std::mutex;
    static auto* park = new std::condition_variable;
    std::unique_lock<std::mutex> lock(*parkMutex);
    for (;;)
        park->wait(lock);
}

std::terminate_handler g_previousTerminate = nullptr;

[[noreturn]] void TerminateOrPark()
{
    if (t_unwindingToEnd)
        ParkForGood();
    if (g_previousTerminate != nullptr)
        g_previousTerminate();
    std::abort();
}

std::uint32_t CurrentThreadId()
{
    return static_cast<std::uint32_t>(::gettid());
}

bool IsPseudoHandle(ThreadHandle thread)
{
    return reinterpret_cast<std::uintptr_t>(thread) == kCurrentThreadPseudoHandle;
}

// The task behind a handle: the calling thread's for the pseudo handle,
// nullptr for a handle that is not open.
std::shared_ptr<TaskThread> Resolve(ThreadHandle thread)
{
    auto& db = DB();
    TaskThread* key = IsPseudoHandle(thread) ? t_self : thread;
    if (key == nullptr)
        return nullptr;
    std::lock_guard<std::mutex> guard(db.handlesMutex);
    auto it = db.handles.find(key);
    return it == db.handles.end() ? nullptr : it->second;
}

// Host mapping of the 0..255 priority: rows more urgent than 200 get a
// negative nice value (-20 at the most). Less urgent rows stay at the normal
// level rather than being niced down: on a shared host a strongly niced thread
// can wait tens of milliseconds for a core, which the tasks' time-outs do not
// allow for. Raising needs a privilege the program usually lacks; that is
// logged once and the row's priority is still recorded.
void ApplyHostPriority(std::uint32_t threadId, std::uint8_t priority)
{
    int nice = (static_cast<int>(priority) - 200) / 3;
    nice = nice < -20 ? -20 : (nice > 0 ? 0 : nice);
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(threadId), nice) != 0) {
        int error = errno;
        if (!DB().priorityFailureLogged.exchange(true))
            DebugPrintf("TaskDB: thread priority %u (nice %d) not applied on this host (errno %d); "
                        "priorities are kept but not enforced.\n",
                        static_cast<unsigned>(priority), nice, error);
    }
}

bool FindTask(const char* caller, std::uint32_t group, std::uint32_t id, TaskDBRow* out)
{
    auto& db = DB();
    if (group >= TASKDB_NUM_GROUPS) {
        DebugPrintf("%s: ERROR - Invalid taskDBGroup (taskDBGroup=%d, taskDBId=%d)\n", caller,
                    static_cast<int>(group), static_cast<int>(id));
        return false;
    }
    if (id == 0) {
        DebugPrintf("%s: ERROR - Invalid taskDBId (taskDBGroup=%d, taskDBId=%d)\n", caller,
                    static_cast<int>(group), static_cast<int>(id));
        return false;
    }
    auto loaded = [&] {
        std::lock_guard<std::mutex> guard(db.tableMutex);
        return db.loaded[group] != 0;
    };
    for (int attempt = 0; attempt < kLoadWaitAttempts && !loaded(); ++attempt) {
        DebugPrintf("Waiting for TaskDB init.\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(db.loadPollMs.load()));
    }
    std::lock_guard<std::mutex> guard(db.tableMutex);
    if (db.loaded[group] == 0) {
        DebugPrintf("%s: ERROR - Parameters for task group %d have not been loaded yet.\n", caller,
                    static_cast<int>(group));
        return false;
    }
    for (std::uint32_t i = 0; i < db.loaded[group]; ++i) {
        if (db.rows[group][i].taskId == id) {
            if (out != nullptr)
                *out = db.rows[group][i];
            return true;
        }
    }
    DebugPrintf("%s: ERROR - Invalid taskDBId (taskDBGroup=%d, taskDBId=%d)\n", caller,
                static_cast<int>(group), static_cast<int>(id));
    return false;
}

std::string MakeTaskName(const TaskDBRow& row, int index)
{
    std::string rowName(row.name, strnlen(row.name, TASKDB_NAME_LENGTH - 1));
    std::string suffix = (index != TASKDB_NO_INDEX && index < 9999) ? std::to_string(index) : std::string();
    if (suffix.size() > 9) {
        DebugPrintf("ERROR - %s%d task name was not created!\n", rowName.c_str(), index);
        return std::string();
    }
    constexpr std::size_t kMaxName = TASKDB_NAME_LENGTH - 1;
    if (rowName.size() + suffix.size() > kMaxName) {
        DebugPrintf("ERROR - Task name %s%d is too long!\n", rowName.c_str(), index);
        rowName.resize(kMaxName - suffix.size());
    }
    return rowName + suffix;
}

void PurgeEndedTasks(std::vector<RunningTask>& running)
{
    std::erase_if(running, [](const RunningTask& task) { return task.handle->Ended(); });
}

// Marks the task ended however its entry is left: a return, a crash caught
// below, or a forced unwind.
struct EndOfTask {
    TaskThread* task;
    ~EndOfTask()
    {
        std::unique_lock<std::mutex> lock(task->mutex);
        if (task->state != TaskState::Stopped) {
            lock.unlock();
            task->SetState(TaskState::Finished);
        }
    }
};

void* TaskThreadStart(void* raw)
{
    std::fesetround(FE_TOWARDZERO);
    std::unique_ptr<std::shared_ptr<TaskThread>> holder(static_cast<std::shared_ptr<TaskThread>*>(raw));
    std::shared_ptr<TaskThread> task = *holder;
    holder.reset();
    t_self = task.get();
    t_priority = task->priority.load();
    pthread_setname_np(pthread_self(), task->name.substr(0, 15).c_str());
    {
        std::unique_lock<std::mutex> lock(task->mutex);
        task->threadId = CurrentThreadId();
        task->state = TaskState::Running;
        task->changed.notify_all();
        // The spawner lists the task before it runs, so that a failure it
        // records at once is found under its row.
        task->changed.wait(lock, [&] { return task->released; });
    }
    EndOfTask end{task.get()};
    try {
        task->entry(task->argument);
    } catch (const TaskEnds&) {
        // Ended by ExitCurrentThread, already marked stopped.
    } catch (abi::__forced_unwind&) {
        throw; // pthread_exit or cancellation: let the thread end
    } catch (...) {
        DebugPrintf("TaskDB: ERROR - Task '%s' crashed. Dr Watson crash dump triggered.\n",
                    task->name.c_str());
        int line = 0;
        if (TaskDBGetFailure(&line) == 0)
            TaskDBRecordFailure(task->threadId.load(), 1);
    }
    return nullptr;
}

} // namespace

StatusCode TaskDBLoadTaskParams(std::uint32_t group, const TaskDBRow* rows)
{
    if (group >= TASKDB_NUM_GROUPS || rows == nullptr)
        return SC_PARAMETER_ERROR;
    CreateLocks();
    auto& db = DB();
    std::lock_guard<std::mutex> guard(db.tableMutex);
    std::uint32_t count = 0;
    for (; rows[count].taskId != 0; ++count) {
        if (count == TASKDB_MAX_ROWS_PER_GROUP) {
            db.loaded[group] = count;
            return SC_PARAMETER_ERROR;
        }
        db.rows[group][count] = rows[count];
    }
    for (std::uint32_t i = count; i < TASKDB_MAX_ROWS_PER_GROUP; ++i)
        db.rows[group][i] = TaskDBRow{};
    db.loaded[group] = count;
    return SC_SUCCESS;
}

StatusCode TaskDBAddTask(const TaskDBRow* row)
{
    if (row == nullptr || row->taskId == 0)
        return SC_PARAMETER_ERROR;
    CreateLocks();
    auto& db = DB();
    std::lock_guard<std::mutex> guard(db.tableMutex);
    std::uint32_t& count = db.loaded[TASKDB_GROUP_RUNTIME];
    if (count >= TASKDB_MAX_ROWS_PER_GROUP)
        return SC_FAIL;
    db.rows[TASKDB_GROUP_RUNTIME][count++] = *row;
    return SC_SUCCESS;
}

StatusCode TaskDBGetTaskParams(std::uint32_t taskDBGroup, std::uint32_t taskDBId, TaskDBRow* row)
{
    if (row == nullptr || !FindTask("TaskDBGetTaskParams", taskDBGroup, taskDBId, row)) {
        DebugPrintf("TaskDBGetTaskParams: ERROR - Couldn't find task params (taskDBGroup=%d, taskDBId=%d)\n",
                    static_cast<int>(taskDBGroup), static_cast<int>(taskDBId));
        return SC_PARAMETER_ERROR;
    }
    return SC_SUCCESS;
}

ThreadHandle TaskDBSpawnTask(std::uint32_t taskDBGroup, std::uint32_t taskDBId, int index,
                             TaskEntryFunction entry, int argumentCount, void* argument)
{
    TaskDBRow row{};
    if (!FindTask("TaskDBSpawnTask", taskDBGroup, taskDBId, &row))
        return nullptr;
    if (argumentCount < 0 || argumentCount >= 2) {
        DebugPrintf(
            "TaskDBSpawnTask: ERROR - Invalid argument count for this O/S (taskDBGroup=%d, taskDBId=%d)\n",
            static_cast<int>(taskDBGroup), static_cast<int>(taskDBId));
        return nullptr;
    }
    if (entry == nullptr)
        return nullptr;

    auto task = std::make_shared<TaskThread>();
    task->name = MakeTaskName(row, index);
    task->entry = entry;
    task->argument = argumentCount == 1 ? argument : nullptr;
    task->priority = row.priority;
    task->serial = ++DB().spawned;

    {
        SemaphoreGuard entryGuard(TasksEntryMutex());
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        std::size_t stack = row.stackSize > kMinimumHostStack ? row.stackSize : kMinimumHostStack;
        stack = (stack + page - 1) / page * page;
        pthread_attr_setstacksize(&attributes, stack);
        // Many tasks just return and are never waited for: a joinable thread
        // would keep its stack until the process ends. WaitForThreadExit
        // waits for the task's end state instead of joining.
        pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
        auto* start = new std::shared_ptr<TaskThread>(task);
        int error = pthread_create(&task->thread, &attributes, &TaskThreadStart, start);
        pthread_attr_destroy(&attributes);
        if (error != 0) {
            delete start;
            return nullptr;
        }
    }

    {
        std::unique_lock<std::mutex> lock(task->mutex);
        task->changed.wait(lock, [&] { return task->state != TaskState::Starting; });
    }
    ApplyHostPriority(task->threadId.load(), row.priority);

    {
        auto& db = DB();
        std::lock_guard<std::mutex> guard(db.handlesMutex);
        db.handles.emplace(task.get(), task);
    }
    {
        SemaphoreGuard runningGuard(RunningTasksMutex());
        auto& running = DB().running;
        PurgeEndedTasks(running);
        if (running.size() >= MAX_RUNNING_TASKS)
            DebugPrintf("TaskDB: ERROR - Running task list full, bump up MAX_RUNNING_TASKS\n");
        else
            running.push_back({task, index, row, task->threadId.load()});
    }
    {
        std::lock_guard<std::mutex> guard(task->mutex);
        task->released = true;
    }
    task->changed.notify_all();
    return task.get();
}

void TaskDBShow()
{
    const DebugWholeOutput whole;
    DebugPrintf("\nTaskDBShow:\n");
    DebugPrintf("      ID:             Name:        Priority:   MaxStack:   Uses FP:\n");
    DebugPrintf("      ----------      ----------   ---------   ---------   --------\n");
    SemaphoreGuard runningGuard(RunningTasksMutex());
    auto& running = DB().running;
    PurgeEndedTasks(running);
    for (const auto& task : running)
        DebugPrintf("      0x%08x      %-10s   %-3d         %-6u      %-s\n", task.threadId,
                    task.handle->name.c_str(), static_cast<int>(task.row.priority), task.row.stackSize,
                    task.row.usesFloatingPoint ? "Yes" : "No");
}

std::uint64_t TaskDBSpawnMark()
{
    return DB().spawned.load();
}

std::vector<std::string> TaskDBWaitForTasksSpawnedSince(std::uint64_t mark, std::chrono::milliseconds bound)
{
    std::vector<std::shared_ptr<TaskThread>> tasks;
    {
        SemaphoreGuard runningGuard(RunningTasksMutex());
        auto& running = DB().running;
        PurgeEndedTasks(running);
        for (const auto& task : running)
            if (task.handle->serial > mark)
                tasks.push_back(task.handle);
    }
    const auto end = std::chrono::steady_clock::now() + bound;
    std::vector<std::string> left;
    for (const auto& task : tasks) {
        std::unique_lock<std::mutex> lock(task->mutex);
        if (!task->changed.wait_until(lock, end, [&] {
                return task->state == TaskState::Finished || task->state == TaskState::Stopped;
            }))
            left.push_back(task->name);
    }
    return left;
}

StatusCode TaskDBTaskName(ThreadHandle thread, char* text, std::size_t textSize)
{
    if (text == nullptr || textSize == 0)
        return SC_FAIL;
    TaskThread* key = IsPseudoHandle(thread) ? t_self : thread;
    {
        SemaphoreGuard runningGuard(RunningTasksMutex());
        for (const auto& task : DB().running) {
            if (key != nullptr && task.handle.get() == key) {
                std::snprintf(text, textSize, "%s", task.handle->name.c_str());
                return SC_SUCCESS;
            }
        }
    }
    std::snprintf(text, textSize, "0x%08zX", reinterpret_cast<std::size_t>(thread));
    return SC_FAIL;
}

void TaskDBRecordFailure(std::uint32_t threadId, int line)
{
    SemaphoreGuard runningGuard(RunningTasksMutex());
    auto& db = DB();
    std::uint32_t word = TASKDB_UNKNOWN_TASK;
    for (const auto& task : db.running) {
        if (task.threadId == threadId) {
            word = (task.row.group << 16) | task.row.taskId;
            break;
        }
    }
    db.failedTask = word;
    db.failedLine = line;
}

std::uint32_t TaskDBGetFailure(int* line)
{
    SemaphoreGuard runningGuard(RunningTasksMutex());
    if (line != nullptr)
        *line = DB().failedLine;
    return DB().failedTask;
}

void TaskDBLogTaskNames()
{
}

void TaskDBSetLoadPollInterval(int milliseconds)
{
    DB().loadPollMs = milliseconds;
}

void TaskDBUnloadForTest()
{
    auto& db = DB();
    {
        std::lock_guard<std::mutex> guard(db.tableMutex);
        db.loaded = {};
        for (auto& group : db.rows)
            group = {};
    }
    SemaphoreGuard runningGuard(RunningTasksMutex());
    db.running.clear();
    db.failedTask = 0;
    db.failedLine = 0;
}

ThreadHandle GetCurrentThreadHandle()
{
    return reinterpret_cast<ThreadHandle>(kCurrentThreadPseudoHandle);
}

std::uint32_t GetCurrentThreadIdCE()
{
    return CurrentThreadId();
}

std::uint32_t GetThreadIdOf(ThreadHandle thread)
{
    if (IsPseudoHandle(thread))
        return CurrentThreadId();
    auto task = Resolve(thread);
    return task ? task->threadId.load() : 0;
}

// Killing a thread from outside would leave whatever it holds locked; the
// host has no safe equivalent, so the request is refused.
StatusCode TerminateTaskThread(ThreadHandle thread)
{
    if (thread == nullptr)
        return SC_PARAMETER_ERROR;
    DebugPrintf("TaskDB: ERROR - TerminateTaskThread is not supported on this host\n");
    return SC_UNSUPPORTED_OPERATION_ERROR;
}

StatusCode WaitForThreadExit(ThreadHandle thread)
{
    if (thread == nullptr || IsPseudoHandle(thread))
        return SC_PARAMETER_ERROR;
    auto& db = DB();
    std::shared_ptr<TaskThread> task;
    {
        std::lock_guard<std::mutex> guard(db.handlesMutex);
        auto it = db.handles.find(thread);
        if (it == db.handles.end())
            return SC_PARAMETER_ERROR;
        task = it->second;
        db.handles.erase(it);
    }
    // The entry has returned (or the task was stopped and parked for good);
    // all the thread does after this is drop its reference to the record.
    std::unique_lock<std::mutex> lock(task->mutex);
    task->changed.wait(lock,
                       [&] { return task->state == TaskState::Finished || task->state == TaskState::Stopped; });
    return SC_SUCCESS;
}

StatusCode GetThreadPriorityCE(ThreadHandle thread, std::uint8_t* priority)
{
    if (thread == nullptr || priority == nullptr)
        return SC_PARAMETER_ERROR;
    if (IsPseudoHandle(thread)) {
        *priority = t_priority;
        return SC_SUCCESS;
    }
    auto task = Resolve(thread);
    if (!task || task->Ended())
        return SC_FAIL;
    *priority = task->priority.load();
    return SC_SUCCESS;
}

StatusCode SetThreadPriorityCE(ThreadHandle thread, std::uint32_t priority)
{
    if (thread == nullptr)
        return SC_PARAMETER_ERROR;
    if (priority > 255)
        return SC_FAIL;
    auto value = static_cast<std::uint8_t>(priority);
    if (IsPseudoHandle(thread)) {
        t_priority = value;
        if (t_self != nullptr)
            t_self->priority = value;
        ApplyHostPriority(CurrentThreadId(), value);
        return SC_SUCCESS;
    }
    auto task = Resolve(thread);
    if (!task || task->Ended())
        return SC_FAIL;
    task->priority = value;
    ApplyHostPriority(task->threadId.load(), value);
    return SC_SUCCESS;
}

// A task that asserted must not keep what it holds: tasks waiting for a lock
// it took would wait for ever, and the stop with them. So the thread is
// marked stopped (a later spawn or TaskDBShow drops it from the running list,
// and WaitForThreadExit returns at once) and unwound to its start, which
// releases its locks on the way. Where unwinding is not possible (a thread
// outside the table, a destructor already unwinding, a noexcept function on
// the way) it is parked for good as on the device, and keeps what it holds.
bool TaskDBCurrentTaskEnding()
{
    return t_unwindingToEnd;
}

void ExitCurrentThread()
{
    if (t_self != nullptr) {
        t_self->SetState(TaskState::Stopped);
        if (!t_unwindingToEnd && std::uncaught_exceptions() == 0) {
            static std::once_flag once;
            std::call_once(once, [] { g_previousTerminate = std::set_terminate(&TerminateOrPark); });
            t_unwindingToEnd = true;
            throw TaskEnds{};
        }
    }
    ParkForGood();
}
