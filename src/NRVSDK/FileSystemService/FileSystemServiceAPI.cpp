#include "FileSystemService/FileSystemServiceAPI.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystemService/FileSystemService.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/ServiceTask.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerService.hpp"

#include <atomic>
#include <cfenv>
#include <mutex>
#include <utility>

namespace {

constexpr std::uint32_t kTaskGroup = TASKDB_GROUP_PLATFORM;
constexpr std::uint32_t kTaskId = 6100;

std::mutex g_threadLock;
ServiceThread g_thread;
std::atomic<std::uint32_t> g_queueId{0};

void FileSystemServiceTask(void* argument)
{
    std::fesetround(FE_TOWARDZERO);
    auto* service = static_cast<FileSystemService*>(argument);
    service->Run();
    FileSystemService::DeleteInstance();
}

std::uint32_t SendToService(const void* message, std::uint32_t size)
{
    std::uint32_t queue = g_queueId.load(std::memory_order_acquire);
    if (queue == 0) {
        queue = MsgQFindByName(FILE_SYSTEM_QUEUE_NAME);
        if (queue == MSGQ_NULL_ID)
            return SC_FAIL;
        g_queueId.store(queue, std::memory_order_release);
    }
    if (MsgQSend(queue, message, size, MSGQ_WAIT_FOREVER) == 0)
        return SC_SUCCESS;
    // The queue may have been replaced by a restarted service.
    g_queueId.store(0, std::memory_order_release);
    return SC_FAIL;
}

template <typename T> T Command(std::int32_t command, std::uint32_t length = sizeof(T))
{
    auto msg = IPCMakeMessage<T>(MT_FILE_SYSTEM_COMMAND, length);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.Command = command;
    return msg;
}

std::uint32_t SendPlain(std::int32_t command, std::uint32_t length)
{
    auto msg = Command<FSCommandMessage>(command, length);
    return SendToService(&msg, sizeof msg);
}

} // namespace

std::uint32_t FileSystemServiceStart()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE), CompMaskHigh(COMP_FILE_SYSTEM_SERVICE),
                               SYNC_FLAG_ENABLED);
    FileSystemService* service = FileSystemService::GetInstance();
    if (service == nullptr)
        return SC_FAIL;
    ServiceThread thread;
    if (!thread.Spawn(kTaskGroup, kTaskId, TASKDB_NO_INDEX, FileSystemServiceTask, service))
        return SC_FAIL;
    std::lock_guard<std::mutex> guard(g_threadLock);
    g_thread = std::move(thread);
    return SC_SUCCESS;
}

std::uint32_t FSStartFileSystemService()
{
    return FileSystemServiceStart();
}

void FileSystemServiceWaitForExit()
{
    ServiceThread thread;
    {
        std::lock_guard<std::mutex> guard(g_threadLock);
        thread = std::move(g_thread);
    }
    thread.Join();
    g_queueId.store(0, std::memory_order_release);
}

std::uint32_t FSStartSession()
{
    return SendPlain(FILE_SYSTEM_START_SESSION, 52);
}
std::uint32_t FSStopSession()
{
    return SendPlain(FILE_SYSTEM_STOP_SESSION, 52);
}
std::uint32_t FSPerformRecovery()
{
    return SendPlain(FILE_SYSTEM_PERFORM_RECOVERY, 52);
}
std::uint32_t FSStartTransfer()
{
    return SendPlain(FILE_SYSTEM_START_TRANSFER, 64);
}
std::uint32_t FSCountFilesNext()
{
    return SendPlain(FILE_SYSTEM_COUNT_FILES_NEXT, 64);
}
std::uint32_t FSContinueTransfer()
{
    return SendPlain(FILE_SYSTEM_CONTINUE_TRANSFER, 64);
}
std::uint32_t FSCancelTransfer()
{
    return SendPlain(FILE_SYSTEM_CANCEL_TRANSFER, 64);
}
std::uint32_t FSStopTransfer()
{
    return SendPlain(FILE_SYSTEM_STOP_TRANSFER, 64);
}

std::uint32_t FSCopyFiles(std::int32_t sourceMedium, std::int32_t destinationMedium, const char* pattern,
                          bool recursive, std::uint16_t options, const char* sourceFolder,
                          const char* destinationFolder, bool countFirst)
{
    auto msg = Command<FSCopyFilesMessage>(FILE_SYSTEM_COPY_FILES);
    msg.SourceMedium = sourceMedium;
    msg.DestinationMedium = destinationMedium;
    msg.Pattern = pattern;
    msg.Recursive = recursive ? 1 : 0;
    msg.CopyOptions = options;
    msg.SourceFolder = sourceFolder;
    msg.DestinationFolder = destinationFolder;
    msg.CountFirst = countFirst ? 1 : 0;
    return SendToService(&msg, sizeof msg);
}

namespace {
std::uint32_t SendCopyNext(std::int32_t command, const char* newName, std::uint16_t options)
{
    auto msg = Command<FSCopyNextMessage>(command);
    msg.NewName = newName;
    msg.CopyOptions = options;
    return SendToService(&msg, sizeof msg);
}
} // namespace

std::uint32_t FSCopyNext(const char* newName, std::uint16_t options)
{
    return SendCopyNext(FILE_SYSTEM_COPY_NEXT, newName, options);
}

std::uint32_t FSSkipFile(const char* newName, std::uint16_t options)
{
    return SendCopyNext(FILE_SYSTEM_SKIP_FILE, newName, options);
}

namespace {
std::uint32_t SendCount(std::int32_t command, std::int32_t medium, const char* pattern, bool recursive,
                        const char* folder)
{
    auto msg = Command<FSCountMessage>(command);
    msg.Medium = medium;
    msg.Pattern = pattern;
    msg.Recursive = recursive ? 1 : 0;
    msg.Folder = folder;
    return SendToService(&msg, sizeof msg);
}
} // namespace

std::uint32_t FSCountBytes(std::int32_t medium, const char* pattern, bool recursive, const char* folder)
{
    return SendCount(FILE_SYSTEM_COUNT_BYTES, medium, pattern, recursive, folder);
}

std::uint32_t FSCountFiles(std::int32_t medium, const char* pattern, bool recursive, const char* folder)
{
    return SendCount(FILE_SYSTEM_COUNT_FILES, medium, pattern, recursive, folder);
}

std::uint32_t FSCountBytesNext(std::int32_t medium)
{
    auto msg = Command<FSCommandMessage>(FILE_SYSTEM_COUNT_BYTES_NEXT);
    msg.Medium = medium;
    return SendToService(&msg, sizeof msg);
}

std::uint32_t FSDeleteDirectory(std::int32_t medium, const char* folder, std::uint32_t value1,
                                std::uint8_t value2, bool removeFolder)
{
    auto msg = Command<FSDeleteDirectoryMessage>(FILE_SYSTEM_DELETE_DIRECTORY);
    msg.Medium = medium;
    msg.Folder = folder;
    msg.Value1 = value1;
    msg.Value2 = value2;
    msg.RemoveFolder = removeFolder ? 1 : 0;
    return SendToService(&msg, sizeof msg);
}

std::uint32_t FSSetReservedDataBlock(std::uint32_t blockId, std::uint32_t size)
{
    auto msg = IPCMakeMessage<FSReservedBlockMessage>(MT_FILE_SYSTEM_RESERVED_BLOCK);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.BlockId = blockId;
    msg.Size = size;
    return SendToService(&msg, sizeof msg);
}

FSMediaStats FSGetSystemFlashStats()
{
    return FileSystemService::InstanceSystemFlashStats();
}

FSMediaStats FSGetCardStats()
{
    return FileSystemService::InstanceCardStats();
}

void showAppsDataStats()
{
    const FSMediaStats stats = FSGetSystemFlashStats();
    if (stats.Valid != 0) {
        DebugPrintf("showAppsDataStats:\n");
        DebugPrintf("  Bytes Free = %10u\n", stats.BytesFree);
        DebugPrintf("  Total Size = %10u\n", stats.TotalBytes);
        DebugPrintf("  %% Free     = %10d\n", static_cast<int>(stats.PercentFree));
    } else {
        DebugPrintf("showAppsDataStats: No media available.\n");
    }
    DebugPrintf("\n");
}
