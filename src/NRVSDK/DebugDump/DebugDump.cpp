#include "DebugDump/DebugDump.hpp"

#include <atomic>
#include <cfenv>
#include <mutex>
#include <string>
#include <vector>

#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "ADCServ/ADCServ.hpp"
#include "CANLogger/CanLogger.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/ISOStack.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/EventLog.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/MemoryStatus.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/SyncObjectList.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "ScreenCapture/ScreenCapture.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemState/SysLED.hpp"
#include "SystemState/TimeBaseWait.hpp"

namespace {

constexpr std::uint32_t kScreenCaptureTaskGroup = 0;
constexpr std::uint32_t kScreenCaptureTaskId = 5400;
constexpr std::uint64_t kSnapshotFreeBytes = 2000000;
constexpr std::uint64_t kDumpCaptureFreeBytes = 200000;

bool HostFreeSpaceOfMedium0(std::uint64_t* bytesFree)
{
    char root[kFSMaxPath];
    if (FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof(root), false) <= 0)
        return false;
    return HostFreeSpace(FSHostPath(root).c_str(), bytesFree);
}

void TimeBasePause(std::uint32_t ms)
{
    TimeBaseSleep(ms);
}

std::mutex g_settingsLock;  // guards the three settings below
DebugDumpHooks g_hooks;
DebugDumpFreeSpaceFunction g_freeSpace = HostFreeSpaceOfMedium0;
DebugDumpPauseFunction g_pause = TimeBasePause;

DebugDumpHooks Hooks()
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    return g_hooks;
}

void Pause(std::uint32_t ms)
{
    DebugDumpPauseFunction pause;
    {
        std::lock_guard<std::mutex> guard(g_settingsLock);
        pause = g_pause;
    }
    pause(ms);
}

// The local time of one reading of the clock, "yyyymmdd-hhmmss".
std::string TimeStamp()
{
    const DateTime now = DateTime::Now();
    char text[32];
    std::snprintf(text, sizeof(text), "%04u%02u%02u-%02u%02u%02u", unsigned{now.GetLocalYear()},
                  unsigned{now.GetLocalMonth()}, unsigned{now.GetLocalDay()}, unsigned{now.GetLocalHour()},
                  unsigned{now.GetLocalMinute()}, unsigned{now.GetLocalSecond()});
    return text;
}

// Captures under the terminal's graphics lock, so that a frame is not half drawn.
void CaptureUnderGraphicsLock(const std::string& devicePath)
{
    const DebugDumpHooks hooks = Hooks();
    if (hooks.graphicsLock != nullptr)
        hooks.graphicsLock();
    CaptureScreenToFile(FSHostPath(devicePath).c_str());
    if (hooks.graphicsUnlock != nullptr)
        hooks.graphicsUnlock();
}

// --- The snapshot task ---

std::mutex g_snapshotLock;  // guards the task's start and end
ServiceThread g_snapshotThread;
BinarySemaphore* g_snapshotSemaphore = nullptr;
std::atomic<bool> g_snapshotQuit{false};

void TakeSnapshot()
{
    SysLED_SetColor(LED_COLOR_B);
    SysLED_SetOnOff(true);
    const DebugDumpHooks hooks = Hooks();
    if (hooks.isAutomatedTestMode != nullptr && hooks.isAutomatedTestMode()) {
        // The test tools collect their pictures from drive X, which is the
        // top of the data root here.
        const std::string path = FSGetDataRoot() + "/xyz.bmp";
        if (hooks.graphicsLock != nullptr)
            hooks.graphicsLock();
        CaptureScreenToFile(path.c_str());
        if (hooks.graphicsUnlock != nullptr)
            hooks.graphicsUnlock();
    } else if (!HasFreeSpace(kSnapshotFreeBytes)) {
        DebugPrintf("ERROR - Not enough free space for screenshot.\n");
        DebugPrintf("ERROR - Can't find media to save screen snapshot to.\n");
    } else {
        CaptureUnderGraphicsLock(DebugFilesFolder() + "/snap_" + TimeStamp() + ".bmp");
    }
    Pause(200);
    SysLED_SetColor(LED_COLOR_A);
}

void SnapshotTask(void* argument)
{
    std::fesetround(FE_TOWARDZERO);
    auto* semaphore = static_cast<BinarySemaphore*>(argument);
    for (;;) {
        semaphore->Take();
        if (g_snapshotQuit.load())
            return;
        TakeSnapshot();
    }
}

}  // namespace

std::string DebugFilesFolder()
{
    char root[kFSMaxPath];
    if (FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof(root), false) <= 0)
        root[0] = '\0';
    const std::string folder = std::string(root) + "\\DebugFiles";
    FSCreateDirectoryTree(folder.c_str(), false);
    return folder;
}

bool HasFreeSpace(std::uint64_t bytes)
{
    DebugDumpFreeSpaceFunction freeSpace;
    {
        std::lock_guard<std::mutex> guard(g_settingsLock);
        freeSpace = g_freeSpace;
    }
    std::uint64_t bytesFree = 0;
    return freeSpace != nullptr && freeSpace(&bytesFree) && bytesFree >= bytes;
}

DebugDumpHooks DebugDumpGetHooks() { return Hooks(); }

void DebugDumpSetHooks(const DebugDumpHooks& hooks)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_hooks = hooks;
}

void DebugDumpSetFreeSpaceFunction(DebugDumpFreeSpaceFunction function)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_freeSpace = function != nullptr ? function : HostFreeSpaceOfMedium0;
}

void DebugDumpSetPauseFunction(DebugDumpPauseFunction function)
{
    std::lock_guard<std::mutex> guard(g_settingsLock);
    g_pause = function != nullptr ? function : TimeBasePause;
}

void RequestScreenSnapshot()
{
    std::lock_guard<std::mutex> guard(g_snapshotLock);
    if (g_snapshotThread.Started()) {
        // Fails while a request is pending: the semaphore counts at most one.
        g_snapshotSemaphore->Give();
        return;
    }
    if (g_snapshotSemaphore == nullptr) {
        // Created available: the new task takes its first snapshot at once.
        g_snapshotSemaphore = new BinarySemaphore(true, "semScreenCapture");
    }
    g_snapshotQuit.store(false);
    g_snapshotThread.Spawn(kScreenCaptureTaskGroup, kScreenCaptureTaskId, TASKDB_NO_INDEX, SnapshotTask,
                           g_snapshotSemaphore);
}

void ScreenSnapshotShutdown()
{
    std::lock_guard<std::mutex> guard(g_snapshotLock);
    if (!g_snapshotThread.Started()) {
        delete g_snapshotSemaphore;
        g_snapshotSemaphore = nullptr;
        return;
    }
    g_snapshotQuit.store(true);
    g_snapshotSemaphore->Give();
    g_snapshotThread.Join();
    delete g_snapshotSemaphore;
    g_snapshotSemaphore = nullptr;
}

void IgnitionLogDump(std::FILE* file)
{
    BoardDevice ignition;
    if (!ignition.Open("IGN1:")) {
        DebugPrintf("IgnitionLogDump: ERROR - couldn't open IGN1:\n");
        return;
    }
    std::uint32_t size = 0;
    if (ignition.IoControl(IOCTL_IGN_READ_LOG, nullptr, 0, nullptr, 0, &size) && size > 0) {
        std::vector<char> log(size);
        std::uint32_t read = 0;
        if (ignition.IoControl(IOCTL_IGN_READ_LOG, nullptr, 0, log.data(), size, &read) && file != nullptr)
            std::fwrite(log.data(), 1, read < size ? read : size, file);
    }
    ignition.IoControl(IOCTL_IGN_CLEAR_LOG, nullptr, 0, nullptr, 0);
}

void DebugStatusDump()
{
    const DebugDumpHooks hooks = Hooks();
    DebugPrintf("\n\n---- RUNNING TASKS ---------------\n");
    TaskDBShow();
    Pause(20);
    DebugPrintf("\n\n---- MEMORY USAGE ----------------\n\n");
    MemShow(1);
    Pause(20);
    DebugPrintf("\n\n---- NAME TABLE ------------------\n");
    ISODumpNameTable();
    Pause(20);
    DebugPrintf("\n\n---- ANALOG INPUTS ---------------\n");
    ADC_Show();
    Pause(20);
    DebugPrintf("\n\n---- APPS DATA STATS -------------\n");
    if (hooks.showAppsDataStats != nullptr)
        hooks.showAppsDataStats();
    Pause(20);
    DebugPrintf("\n\n---- SYSTEM OBJECT IDS -----------\n");
    MsgQShowAll();
    SyncObjectListShow();
    SharedData_PartitionShow();
    Pause(20);
    DebugPrintf("\n\n---- MANUFACTURING INFO ----------\n");
    MfgInfoShow();
    Pause(20);
    DebugPrintf("\n\n---- MAPPING LAYERS ---------------\n");
    if (hooks.showMappingLayers != nullptr)
        hooks.showMappingLayers();
    Pause(20);
}

void DebugDumpToFile()
{
    const ThreadHandle self = GetCurrentThreadHandle();
    std::uint8_t priority = 0;
    const bool havePriority = GetThreadPriorityCE(self, &priority) == SC_SUCCESS;
    SetThreadPriorityCE(self, 0);
    WVOff();
    CanLogger(0);

    SysLED_SetColor(LED_COLOR_B);
    SysLED_SetOnOff(true);
    Pause(300);
    SysLED_SetOnOff(false);
    Pause(200);
    SysLED_SetOnOff(true);
    Pause(300);
    SysLED_SetOnOff(false);
    Pause(200);
    SysLED_SetOnOff(true);

    SysMgrRequestRebootAtNextKeyOn();

    const std::string stamp = TimeStamp();
    const std::string folder = DebugFilesFolder();
    const std::string logPath = folder + "\\KXDDBG_" + stamp + ".log";
    std::FILE* file = FSOpenFile(logPath.c_str(), "wb");
    if (file == nullptr) {
        DebugPrintf("DebugDumpToFile: ERROR - couldn't open file '%s'\n", logPath.c_str());
    } else {
        IgnitionLogDump(file);
        Pause(20);
        // On the device the console is captured with the file; here the
        // status sections go to both, so the file holds what it announces.
        std::string status;
        {
            DebugOutputCopy copy(status);
            DebugStatusDump();
        }
        std::fwrite(status.data(), 1, status.size(), file);
        std::fputs("\n\n---- SCREEN CAPTURE --------------\n", file);
        if (HasFreeSpace(kDumpCaptureFreeBytes))
            CaptureUnderGraphicsLock(folder + "\\KXDDBG_" + stamp + ".bmp");
        else
            std::fputs("  Not enough free space to store screen capture\n", file);
        std::fputs("\n\n---- SAVE APPS DEBUG HISTORY -----\n", file);
        HistoryDumpAllToFile(FSHostPath(folder + "\\KXDDBGHSTY_" + stamp + ".log").c_str());
        std::fputs("\n\n---- DONE ------------------------\n\n\n", file);
        std::fflush(file);
        std::fflush(stderr);
        Pause(1500);
        IgnitionLogDump(file);
        Pause(20);
        std::fclose(file);
    }

    SysLED_SetColor(LED_COLOR_A);
    if (havePriority)
        SetThreadPriorityCE(self, priority);
}
