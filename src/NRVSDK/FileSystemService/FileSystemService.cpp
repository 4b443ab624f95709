#include "FileSystemService/FileSystemService.hpp"

#include "DebugHistory/DebugHistKeepText.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "NRVUtilities/DateTime.hpp"
#include "OSWrapper/HostFile.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TimerService/TimerService.hpp"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr std::int32_t kQueueDepth = 30;
constexpr std::uint8_t kCopyDepth = 50;
constexpr std::uint32_t kCountBytesPerStep = 20;
constexpr std::uint32_t kCountFilesPerStep = 100;
constexpr int kCopyRetries = 3;
constexpr const char* kAppsRoot = "\\NAND Flash\\apps";
constexpr const char* kNrvFolder = "\\NAND Flash\\apps\\NRV";
constexpr const char* kSysFlashRoot = "\\NAND Flash\\sys";
constexpr const char* kCardRoot = "\\Hard Disk";
constexpr const char* kSettingsSection = "FileSystemService";
constexpr const char* kErrorCounterKey = "FileSystemDataErrorCounter";
constexpr const char* kServiceErrorKey = "FileSystemServiceError";
constexpr std::uint16_t kMaxFailedStarts = 3;

std::mutex g_instanceLock;
FileSystemService* g_instance = nullptr;

std::int32_t Clamp32(std::uint64_t value)
{
    // Status values are 32-bit words; receivers read byte counts unsigned.
    return static_cast<std::int32_t>(value > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(value));
}

void SetSync(std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE), CompMaskHigh(COMP_FILE_SYSTEM_SERVICE),
                               flag);
}

void ResetSync(std::uint32_t flag)
{
    SyncComponent::ResetSyncFlag(CompMaskLow(COMP_FILE_SYSTEM_SERVICE),
                                 CompMaskHigh(COMP_FILE_SYSTEM_SERVICE), flag);
}

} // namespace

DebugHistory& FileSystemService::Log()
{
    static DebugHistory history("FileSystemService Debug Log", 1024, true, true);
    return history;
}

FileSystemService::FileSystemService()
    : IPCTaskBase(COMP_FILE_SYSTEM_SERVICE, kQueueDepth, 1, FILE_SYSTEM_QUEUE_NAME, -1,
                  FILE_SYSTEM_MAX_MESSAGE),
      m_lock(false, "semFileSys"), m_copier(0)
{
    m_copier.SetDepthLimit(true, kCopyDepth);
    m_counter.SetDepthLimit(true, kCopyDepth);
}

FileSystemService::~FileSystemService()
{
    if (m_timer)
        m_timer->Stop();
}

FileSystemService* FileSystemService::GetInstance()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    if (g_instance == nullptr) {
        g_instance = new (std::nothrow) FileSystemService();
        if (g_instance == nullptr)
            DebugHistoryLog(DebugHistorySevereLog(),
                            "FileSystemService: DESIGN ERROR - couldn't allocate FileSystemService.");
    }
    return g_instance;
}

void FileSystemService::DeleteInstance()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    delete g_instance;
    g_instance = nullptr;
}

// Held while reading, so that the task's end cannot delete the object under
// a reader. A reader never makes the service: one made after the task's end
// would keep its lock until a task that never comes gave it.
FSMediaStats FileSystemService::InstanceSystemFlashStats()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    return g_instance != nullptr ? g_instance->GetSystemFlashStats() : FSMediaStats{};
}

FSMediaStats FileSystemService::InstanceCardStats()
{
    std::lock_guard<std::mutex> guard(g_instanceLock);
    return g_instance != nullptr ? g_instance->GetCardStats() : FSMediaStats{};
}

FSMediaStats FileSystemService::GetSystemFlashStats()
{
    SemaphoreGuard guard(m_lock);
    return m_quit ? FSMediaStats{} : m_systemFlash;
}

FSMediaStats FileSystemService::GetCardStats()
{
    SemaphoreGuard guard(m_lock);
    return m_quit ? FSMediaStats{} : m_card;
}

// --- Task life ---

std::uint32_t FileSystemService::InitializeTask()
{
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&Log()); });
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    m_timer = std::make_unique<NRVTimer>(GetQueueId());
    m_timer->Start(TIMER_PERIODIC, FILE_SYSTEM_TIMER_PERIOD_MS, FILE_SYSTEM_TIMER_ID);
    const std::uint32_t published[] = {MT_FILE_SYSTEM_STATUS, MT_SYS_MGR_APPSDATA_STATISTICS};
    AddSimpleDataMessageTypes(published, 2);
    RegisterForSimpleData(FILE_SYSTEM_COMMAND_PRODUCER, MT_FILE_SYSTEM_COMMAND, 0);
    const char* systemManager = IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID);
    RegisterForSimpleData(systemManager, MT_SYS_MGR_APPSDATA_AVAILABILITY, 0);
    RegisterForSimpleData(systemManager, MT_SYS_MGR_EXTMEDIA_STATUS, 0);
    RegisterForSimpleData(systemManager, MT_SYS_MGR_SHUTDOWN_PENDING, 0);
    FinishInitialization();
    return status;
}

void FileSystemService::FinishInitialization()
{
    // Before anything else makes or reads the applications data folder: a
    // replacement cut short is completed or rolled back first.
    FSStagedTransfer::Recover(false);
    FSCreateDirectory(kNrvFolder, false);
    DebugHistoryLog(Log(), "FileSystemService initialized");
    m_lock.Give();
}

void FileSystemService::Start()
{
    DebugHistoryLog(Log(), "FileSystemService::Start");
    IPCTaskBase::Start();
    StartService();
}

void FileSystemService::StartService()
{
    m_copier.Reset();
    m_transferActive = false;
    m_transferSuspended = false;
    m_recoveryDone = false;
    UpdateStatistics();
    if (!SysMgrIsSleepRequestActive()) {
        CheckStartupCounter();
        CheckAndRecoverFromFatalError();
        CheckServiceError();
    }
    if (m_recoveryDone)
        FSCreateDirectory(kNrvFolder, false);
    DebugHistoryLog(Log(), "FileSystemService started");
}

void FileSystemService::Stop()
{
    if (m_transferActive || m_transferSuspended || m_copier.IsActive())
        EndTransfer();
    DebugHistoryLog(Log(), "FileSystemService stopped");
    IPCTaskBase::Stop();
}

void FileSystemService::Quit()
{
    {
        // Readers of the statistics still inside see the old values; later
        // ones get empty statistics instead of waiting for ever on a lock
        // that is never given again.
        SemaphoreGuard guard(m_lock);
        m_quit = true;
    }
    if (m_timer) {
        m_timer->Stop();
        m_timer.reset();
    }
    IPCTaskBase::Quit();
}

void FileSystemService::ProcessMessage(const IPCMessage& message)
{
    // A test pretended the power went in the middle of a replacement.
    if (m_staged.IsCutOff())
        return;
    switch (message.Type()) {
    case MT_FILE_SYSTEM_COMMAND:
        HandleCommand(message);
        break;
    case MT_FILE_SYSTEM_RESERVED_BLOCK:
        HandleReservedBlock(message.Word(20), message.Word(24));
        break;
    case MT_SYS_MGR_APPSDATA_AVAILABILITY:
        HandleAvailability(message);
        break;
    case MT_SYS_MGR_EXTMEDIA_STATUS:
        HandleExtMedia(message);
        break;
    case MT_SYS_MGR_SHUTDOWN_PENDING:
        HandleShutdownPending();
        break;
    case MT_TIMER_EXPIRED:
        if (message.Word(TIMER_EXPIRED_TIMER_ID_OFFSET) == FILE_SYSTEM_TIMER_ID)
            UpdateStatistics();
        break;
    default:
        IPCTaskBase::ProcessMessage(message);
        break;
    }
}

// --- Outputs ---

void FileSystemService::ReportStatus(std::int32_t status, std::int32_t value1, std::int32_t value2,
                                     const char* text)
{
    auto msg = IPCMakeMessage<FSStatusMessage>(MT_FILE_SYSTEM_STATUS);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.Status = status;
    msg.Value1 = value1;
    msg.Value2 = value2;
    msg.Text = text != nullptr ? text : "";
    DebugHistoryLog(Log(), "Send MT_FILE_SYSTEM_STATUS: status=%d, value1=%d, value2=%d",
                    static_cast<int>(status), static_cast<int>(value1), static_cast<int>(value2));
    PublishSimpleData(&msg, 0, 0);
}

void FileSystemService::PostToSelf(const void* message, std::uint32_t size)
{
    // Never wait here: this task is the only reader of its queue.
    if (MsgQSend(GetQueueId(), message, size, 0) != 0)
        DebugHistoryLog(DebugHistorySevereLog(), "FileSystemService: ERROR - couldn't post the next step");
}

void FileSystemService::PublishStatistics(const FSAppsDataStatisticsMessage& message)
{
    FSAppsDataStatisticsMessage copy = message;
    PublishSimpleData(&copy, 0, 0);
}

void FileSystemService::PostCommand(std::int32_t command, std::int32_t medium)
{
    auto msg = IPCMakeMessage<FSCommandMessage>(MT_FILE_SYSTEM_COMMAND);
    msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    msg.BasicMessage.Header.SenderQueueId = GetQueueId();
    msg.Command = command;
    msg.Medium = medium;
    PostToSelf(&msg, sizeof msg);
}

// --- Commands ---

void FileSystemService::HandleCommand(const IPCMessage& message)
{
    const auto command = static_cast<std::int32_t>(message.Word(20));
    switch (command) {
    case FILE_SYSTEM_START_SESSION:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_START_SESSION command");
        m_sessionForWork = false;
        StartSession();
        break;
    case FILE_SYSTEM_STOP_SESSION:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_STOP_SESSION command");
        EndSession();
        break;
    case FILE_SYSTEM_PERFORM_RECOVERY:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_PERFORM_RECOVERY command");
        // A failed recovery must not read as one made.
        ReportStatus(PerformRecovery() ? FS_STATUS_RECOVERY_ON_COMMAND : FS_STATUS_COPY_FAILED);
        break;
    case FILE_SYSTEM_START_TRANSFER:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_START_TRANSFER command");
        StartTransferCommand();
        break;
    case FILE_SYSTEM_COPY_FILES:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_COPY_FILES command");
        BeginCopy(message.As<FSCopyFilesMessage>());
        break;
    case FILE_SYSTEM_COPY_NEXT: {
        const auto next = message.As<FSCopyNextMessage>();
        CopyNext(next.NewName, next.CopyOptions);
        break;
    }
    case FILE_SYSTEM_SKIP_FILE: {
        const auto next = message.As<FSCopyNextMessage>();
        SkipFile(next.NewName, next.CopyOptions);
        break;
    }
    case FILE_SYSTEM_COUNT_BYTES:
        BeginCount(message.As<FSCountMessage>(), true);
        break;
    case FILE_SYSTEM_COUNT_BYTES_NEXT:
        CountStep(true, static_cast<std::int32_t>(message.Word(24)));
        break;
    case FILE_SYSTEM_COUNT_FILES:
        BeginCount(message.As<FSCountMessage>(), false);
        break;
    case FILE_SYSTEM_COUNT_FILES_NEXT:
        CountStep(false, m_countMedium);
        break;
    case FILE_SYSTEM_CONTINUE_TRANSFER:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_CONTINUE_TRANSFER command");
        m_transferSuspended = false;
        CopyNext(nullptr, 0);
        break;
    case FILE_SYSTEM_DELETE_DIRECTORY:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_DELETE_DIRECTORY command");
        DeleteDirectory(message.As<FSDeleteDirectoryMessage>());
        break;
    case FILE_SYSTEM_CANCEL_TRANSFER:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_CANCEL_TRANSFER command");
        CancelTransfer();
        break;
    case FILE_SYSTEM_STOP_TRANSFER:
        DebugHistoryLog(Log(), "Received FILE_SYSTEM_STOP_TRANSFER command");
        EndTransfer();
        break;
    default:
        DebugHistoryLog(Log(), "Error: Received unknown command %d", static_cast<int>(command));
        break;
    }
}

std::string FileSystemService::SafeFolderPath(std::int32_t medium, const char* folder, bool allowRoot,
                                              const char* what)
{
    char root[kFSMaxPath];
    if (FSGetMediaRootPath(medium, root, sizeof root, false) < 0) {
        DebugHistoryLog(Log(), "FileSystemService: ERROR - %s refused: no medium %d", what,
                        static_cast<int>(medium));
        return "";
    }
    if (folder == nullptr || folder[0] == '\0') {
        if (!allowRoot)
            DebugHistoryLog(Log(), "FileSystemService: ERROR - %s refused: no folder given", what);
        return allowRoot ? root : "";
    }
    char path[kFSMaxPath];
    if (FSGetSafePath(medium, FS_PATH_MEDIA_ROOT, folder, nullptr, path, sizeof path, true) <= 0) {
        DebugHistoryLog(Log(), "FileSystemService: ERROR - %s refused: it is not a folder inside medium %d",
                        what, static_cast<int>(medium));
        return "";
    }
    std::size_t length = std::strlen(path);
    while (length > 0 && path[length - 1] == '\\')
        path[--length] = '\0';
    return path;
}

void FileSystemService::StartSession()
{
    m_session = true;
    SetSync(SYNC_FLAG_EXT_MEDIA_IN_USE);
    SetSync(SYNC_FLAG_WAIT_FOR_SHUTDOWN);
    SysMgrResetWatchdog(SMW_WAIT_FOR_SLEEP);
    if (m_appsDataState == ADAS_NO_DATA_LOADED) {
        ReportStatus(FS_STATUS_SESSION_READY);
    } else {
        SysMgrForceUnload(1, ADNLRC_FORCED_UNLOAD);
        SysMgrSetDataErrorFlag(1);
    }
}

void FileSystemService::EndSession()
{
    m_session = false;
    m_sessionForWork = false;
    ResetSync(SYNC_FLAG_EXT_MEDIA_IN_USE);
    ResetSync(SYNC_FLAG_WAIT_FOR_SHUTDOWN);
    SysMgrForceUnload(0, 0);
}

void FileSystemService::OpenSessionForWork()
{
    if (!m_session)
        m_sessionForWork = true;
    StartSession();
}

void FileSystemService::EndTransfer(bool keepAskedSession)
{
    m_transferActive = false;
    m_transferSuspended = false;
    // A replacement that did not finish leaves the destination as it was.
    if (m_staged.IsActive())
        m_staged.Abandon();
    m_copier.Reset();
    if (!keepAskedSession || !m_session || m_sessionForWork)
        EndSession();
}

void FileSystemService::FinishCopy()
{
    if (m_staged.IsActive() && !m_staged.Finish()) {
        if (m_staged.IsCutOff())
            return;
        DebugHistoryLog(Log(), "FileSystemService: ERROR - the copied folder could not replace %s",
                        DebugHistoryKeepText(m_staged.Destination()));
        ReportStatus(FS_STATUS_COPY_FAILED);
        EndTransfer();
        return;
    }
    ReportStatus(FS_STATUS_TRANSFER_FINISHED);
    EndTransfer(true);
}

void FileSystemService::BeginCopy(const FSCopyFilesMessage& command)
{
    m_transferSuspended = false;
    if (!m_copier.IsActive()) {
        const char* pattern = command.Pattern;
        const std::string source =
            SafeFolderPath(command.SourceMedium, command.SourceFolder, true, "source folder");
        const std::string destination =
            SafeFolderPath(command.DestinationMedium, command.DestinationFolder, true, "destination folder");
        const bool patternOk =
            pattern == nullptr || pattern[0] == '\0' || FSCheckPathPart(pattern, "file pattern");
        if (source.empty() || destination.empty() || !patternOk) {
            ReportStatus(FS_STATUS_COPY_FAILED);
            EndTransfer();
            return;
        }
        m_sourceMedium = command.SourceMedium;
        m_destinationMedium = command.DestinationMedium;
        const bool staged = (command.CopyOptions & FS_COPY_STAGED) != 0;
        if (staged && (destination == source || !m_staged.Begin(destination))) {
            if (m_staged.IsCutOff())
                return;
            DebugHistoryLog(Log(), "FileSystemService: ERROR - no staging folder beside %s",
                            DebugHistoryKeepText(destination));
            ReportStatus(FS_STATUS_COPY_FAILED);
            EndTransfer();
            return;
        }
        DebugPrintf("FileSystemService: Copy files from %s to %s\n", source.c_str(), destination.c_str());
        DebugHistoryLog(Log(), "FileSystemService: Copy files from medium %d to medium %d",
                        static_cast<int>(m_sourceMedium), static_cast<int>(m_destinationMedium));
        m_copier.SetOptions(static_cast<std::uint16_t>(command.CopyOptions & ~FS_COPY_STAGED));
        m_copier.SetDepthLimit(true, command.Recursive != 0 ? kCopyDepth : 0);
        const std::string target = staged ? m_staged.StagingPath() : destination;
        if (m_copier.Begin(source.c_str(), target.c_str(), pattern, command.CountFirst != 0) != SC_SUCCESS) {
            m_copier.Reset();
            // A source that is missing or empty never replaces the
            // destination with nothing.
            if (staged) {
                DebugHistoryLog(Log(), "FileSystemService: ERROR - nothing to copy, %s kept",
                                DebugHistoryKeepText(destination));
                ReportStatus(FS_STATUS_COPY_FAILED);
                EndTransfer();
            }
            return;
        }
    }
    if (m_appsDataState != ADAS_NO_DATA_LOADED) {
        OpenSessionForWork();
        return;
    }
    if (MediaCheck(true) && SpaceCheck(true))
        StartTransfer();
}

void FileSystemService::StartTransferCommand()
{
    SysMgrResetWatchdog(SMW_WAIT_FOR_SLEEP);
    if (m_deletePending) {
        DoDelete();
        // A session opened for the delete alone ends with it: left open it
        // would keep the apps data unloaded and every shutdown waiting for
        // it. A copy begun meanwhile still needs it.
        if (m_sessionForWork && !m_copier.IsActive() && !m_transferActive && !m_transferSuspended)
            EndSession();
    } else if (m_transferActive || m_transferSuspended) {
        // A copy that began at once, the data being unloaded already, has
        // its steps under way: a second run of them would end the transfer
        // (and the session) under the first as soon as it reached the end.
    } else if (m_copier.IsActive()) {
        if (MediaCheck(true) && SpaceCheck(true))
            StartTransfer();
    } else {
        ReportStatus(FS_STATUS_NO_TRANSFER);
        EndTransfer(true);
    }
}

void FileSystemService::StartTransfer()
{
    if (m_transferSuspended)
        return;
    m_transferActive = true;
    SysMgrResetWatchdog(SMW_WAIT_FOR_SLEEP);
    SetSync(SYNC_FLAG_EXT_MEDIA_IN_USE);
    SetSync(SYNC_FLAG_WAIT_FOR_SHUTDOWN);
    ReportStatus(FS_STATUS_TRANSFER_STARTED);
    PostCommand(FILE_SYSTEM_COPY_NEXT);
}

void FileSystemService::CopyNext(const char* newName, std::uint16_t options)
{
    if (!m_copier.IsActive()) {
        ReportStatus(FS_STATUS_NO_TRANSFER);
        EndTransfer();
        return;
    }
    if (!m_transferActive) {
        StartTransfer();
        return;
    }
    if (!MediaCheck(false)) {
        // With the card in, it is the applications data loaded again under
        // the copy: that is no removed card.
        ReportStatus(m_extMediaState == 3 ? FS_STATUS_MEDIA_NOT_READY : FS_STATUS_TRANSFER_ABORTED);
        EndTransfer();
        return;
    }
    // A new name replaces the last part of the destination: it must be a
    // plain name, or the copy would land outside the destination folder.
    if (newName != nullptr && newName[0] != '\0' && !FSCheckPathPart(newName, "new name")) {
        DebugHistoryLog(Log(), "FileSystemService: ERROR - new name refused: not a plain name");
        ReportStatus(FS_STATUS_COPY_FAILED);
        EndTransfer();
        return;
    }
    int result = FC_NO_ENTRY;
    for (int attempt = 0; attempt < kCopyRetries && result == FC_NO_ENTRY; ++attempt)
        result = m_copier.CopyCurrent(newName != nullptr && newName[0] != '\0' ? newName : nullptr, options);
    if (m_staged.IsActive() && m_staged.CutHere("copy an entry"))
        return;
    if (result == FC_TARGET_STOPPED) {
        ReportStatus(FS_STATUS_TARGET_EXISTS);
        return;
    }
    // A target kept because the options say keep is what was asked for, not
    // a failure: the transfer goes on with the next entry.
    if (result != FC_DONE && result != FC_TARGET_KEPT) {
        ReportStatus(FS_STATUS_COPY_FAILED);
        EndTransfer();
        return;
    }
    ReportStatus(FS_STATUS_FILE_COPIED, static_cast<std::int32_t>(m_copier.GetPercentComplete()),
                 static_cast<std::int32_t>(m_copier.GetTotalFiles()));
    if (m_copier.FindNext() != SC_SUCCESS) {
        FinishCopy();
        return;
    }
    if (!m_transferSuspended)
        PostCommand(FILE_SYSTEM_COPY_NEXT);
}

void FileSystemService::SkipFile(const char* newName, std::uint16_t options)
{
    if (!m_copier.IsActive()) {
        ReportStatus(FS_STATUS_NO_TRANSFER);
        EndTransfer();
        return;
    }
    if (m_copier.FindNext() != SC_SUCCESS) {
        FinishCopy();
        return;
    }
    CopyNext(newName, options);
}

bool FileSystemService::MediaCheck(bool report)
{
    const bool flashAndCard =
        (m_sourceMedium == FS_MEDIUM_APPS_FLASH && m_destinationMedium == FS_MEDIUM_CARD) ||
        (m_sourceMedium == FS_MEDIUM_CARD && m_destinationMedium == FS_MEDIUM_APPS_FLASH);
    const bool ok = m_appsDataState == ADAS_NO_DATA_LOADED && flashAndCard && m_extMediaState == 3;
    if (!ok && report) {
        ReportStatus(FS_STATUS_MEDIA_NOT_READY);
        EndTransfer();
    }
    return ok;
}

bool FileSystemService::SpaceCheck(bool report)
{
    if (m_transferSuspended)
        return true;
    UpdateStatistics();
    const std::uint64_t needed = m_copier.GetTotalBytes();
    bool ok = false;
    {
        SemaphoreGuard guard(m_lock);
        if (m_destinationMedium == FS_MEDIUM_CARD)
            ok = needed < m_card.BytesFree;
        else if (m_destinationMedium == FS_MEDIUM_APPS_FLASH)
            ok = double(needed) < 0.95 * double(m_systemFlash.BytesFree);
    }
    if (!ok && report) {
        ReportStatus(FS_STATUS_NO_SPACE);
        EndTransfer();
    }
    return ok;
}

void FileSystemService::CancelTransfer()
{
    if (m_transferSuspended)
        StoreGlobalSetting(kServiceErrorKey, 1);
    ReportStatus(FS_STATUS_TRANSFER_CANCELLED);
    EndTransfer();
}

// --- Counting ---

void FileSystemService::BeginCount(const FSCountMessage& command, bool bytes)
{
    m_counter.Clear();
    m_counting = false;
    m_countedBytes = 0;
    m_countedFiles = 0;
    m_copier.SetTotalBytes(0);
    m_copier.SetTotalFiles(0);
    m_countMedium = command.Medium;
    const std::string folder = SafeFolderPath(command.Medium, command.Folder, true, "folder");
    const char* pattern = command.Pattern;
    const bool patternOk =
        pattern == nullptr || pattern[0] == '\0' || FSCheckPathPart(pattern, "file pattern");
    if (folder.empty() || !patternOk) {
        ReportStatus(FS_STATUS_COPY_FAILED);
        return;
    }
    m_counter.SetDepthLimit(true, command.Recursive != 0 ? kCopyDepth : 0);
    m_counting =
        m_counter.FindFirst(folder.c_str(), pattern != nullptr && pattern[0] != '\0' ? pattern : nullptr) ==
        SC_SUCCESS;
    CountStep(bytes, command.Medium);
}

void FileSystemService::CountStep(bool bytes, std::int32_t medium)
{
    const std::uint32_t perStep = bytes ? kCountBytesPerStep : kCountFilesPerStep;
    for (std::uint32_t counted = 0; m_counting && counted < perStep;) {
        if (!m_counter.IsDirectory()) {
            ++m_countedFiles;
            ++counted;
            if (bytes)
                m_countedBytes += m_counter.GetAllocatedSize();
        }
        if (m_counter.FindNext() != SC_SUCCESS)
            m_counting = false;
    }
    m_copier.SetTotalBytes(m_countedBytes);
    m_copier.SetTotalFiles(m_countedFiles);
    if (m_counting) {
        ReportStatus(FS_STATUS_COUNTING, Clamp32(m_countedBytes), static_cast<std::int32_t>(m_countedFiles));
        if (bytes)
            PostCommand(FILE_SYSTEM_COUNT_BYTES_NEXT, medium);
        else
            PostCommand(FILE_SYSTEM_COUNT_FILES_NEXT);
        return;
    }
    if (m_destinationMedium == FS_MEDIUM_CARD && !SpaceCheck(true))
        return;
    ReportStatus(FS_STATUS_COUNTING_FINISHED, Clamp32(m_countedBytes),
                 static_cast<std::int32_t>(m_countedFiles));
}

// --- Deleting ---

void FileSystemService::DeleteDirectory(const FSDeleteDirectoryMessage& command)
{
    // The medium's root itself is never a folder to delete.
    const std::string path = SafeFolderPath(command.Medium, command.Folder, false, "folder to delete");
    if (path.empty()) {
        ReportStatus(FS_STATUS_COPY_FAILED);
        return;
    }
    m_deletePath = path;
    m_removeFolder = command.RemoveFolder != 0;
    if (m_appsDataState == ADAS_NO_DATA_LOADED) {
        DoDelete();
    } else {
        m_deletePending = true;
        OpenSessionForWork();
    }
}

void FileSystemService::DoDelete()
{
    m_deletePending = false;
    bool ok = !FSPathExists(m_deletePath.c_str()) || FSRemoveDirectory(m_deletePath.c_str(), false);
    if (ok && !m_removeFolder)
        ok = FSCreateDirectoryTree(m_deletePath.c_str(), false) || FSPathExists(m_deletePath.c_str());
    // A folder that is still there must not be reported as deleted.
    ReportStatus(ok ? FS_STATUS_FOLDER_DELETED : FS_STATUS_COPY_FAILED);
}

// --- System manager reports ---

void FileSystemService::HandleAvailability(const IPCMessage& message)
{
    m_appsDataState = static_cast<std::int32_t>(message.Word(20));
    m_appsDataReason = static_cast<std::int32_t>(message.Word(24));
    if (m_appsDataState == ADAS_DATA_LOADED) {
        if (m_recoveryDone) {
            ReportStatus(FS_STATUS_RECOVERY_MADE, 0, 0, m_recoveryFolder.c_str());
            m_recoveryDone = false;
        }
        StoreGlobalSetting(kErrorCounterKey, 0);
        if (m_serviceError) {
            m_serviceError = false;
            ReportStatus(FS_STATUS_CANCELLED_WHILE_SUSPENDED);
        }
        ReportStatus(FS_STATUS_APPS_DATA_LOADED);
        SysMgrSetDataErrorFlag(0);
        m_copier.Reset();
    } else if (m_appsDataState == ADAS_NO_DATA_LOADED) {
        ReportStatus(FS_STATUS_SESSION_READY);
    }
}

void FileSystemService::HandleExtMedia(const IPCMessage& message)
{
    m_extMediaState = static_cast<std::int32_t>(message.Word(20));
    // A replacement on the card cut short waits for the card's return.
    if (m_extMediaState == 3 && !m_transferActive && !m_transferSuspended && !m_staged.IsActive())
        FSStagedTransfer::Recover(true);
    if ((m_transferActive || m_transferSuspended) && (m_extMediaState == 0 || m_extMediaState == 2)) {
        ReportStatus(FS_STATUS_TRANSFER_ABORTED);
        EndTransfer();
    }
    UpdateStatistics();
}

void FileSystemService::HandleShutdownPending()
{
    if (m_transferActive) {
        m_transferSuspended = true;
        ReportStatus(FS_STATUS_TRANSFER_SUSPENDED);
        return;
    }
    // The system manager unloads the apps data before it announces the
    // shutdown, and a load still under way is not unloaded: a session still
    // waiting for the unload gets none before this shutdown, and held it
    // would keep the shutdown waiting until its limit.
    if (m_sessionForWork && m_appsDataState != ADAS_NO_DATA_LOADED)
        EndSession();
}

// --- Reserved blocks and statistics ---

void FileSystemService::HandleReservedBlock(std::uint32_t blockId, std::uint32_t size)
{
    if (blockId == 0)
        return; // 0 marks a free entry
    {
        SemaphoreGuard guard(m_lock);
        int index = -1;
        for (std::size_t i = 0; i < m_reserved.size(); ++i)
            if (m_reserved[i].id == blockId)
                index = static_cast<int>(i);
        if (index >= 0 && size != 0) {
            m_reserved[index].size = size;
            DebugHistoryLog(Log(), "Update reserved data block %u (size=%u, idx=%d)\n", blockId, size, index);
        } else if (index >= 0) {
            DebugHistoryLog(Log(), "Delete reserved data block %u (size=%u, idx=%d)\n", blockId,
                            m_reserved[index].size, index);
            m_reserved[index] = ReservedBlock{};
        } else if (size != 0) {
            for (std::size_t i = 0; i < m_reserved.size() && index < 0; ++i)
                if (m_reserved[i].id == 0)
                    index = static_cast<int>(i);
            if (index < 0) {
                DebugHistoryLog(DebugHistorySevereLog(),
                                "FileSystem: DESIGN ERROR - need to increase MAX_RESERVED_DATA_BLOCKS\n");
                return;
            }
            m_reserved[index] = ReservedBlock{blockId, size};
            DebugHistoryLog(Log(), "Add reserved data block %u (size=%u, idx=%d)\n", blockId, size, index);
        }
    }
    UpdateStatistics();
}

bool FileSystemService::QueryMediaSpace(const char* path, std::uint64_t& bytesFree, std::uint64_t& totalBytes)
{
    return HostFreeSpace(FSHostPath(path).c_str(), &bytesFree, &totalBytes);
}

bool FileSystemService::ReadMediaStats(const char* path, FSMediaStats& stats)
{
    stats = FSMediaStats{};
    if (path == nullptr) {
        DebugHistoryLog(Log(), "ERROR: ReadMediaStats - NULL pointer check failed");
        return false;
    }
    std::uint64_t bytesFree = 0;
    std::uint64_t totalBytes = 0;
    if (!QueryMediaSpace(path, bytesFree, totalBytes))
        return false;
    stats.Valid = 1;
    stats.BytesFree = bytesFree > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(bytesFree);
    stats.TotalBytes = totalBytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : std::uint32_t(totalBytes);
    if (stats.TotalBytes != 0)
        stats.PercentFree =
            static_cast<std::uint8_t>(float(stats.BytesFree) / float(stats.TotalBytes) * 100.0f);
    return true;
}

void FileSystemService::UpdateStatistics()
{
    auto msg = IPCMakeMessage<FSAppsDataStatisticsMessage>(MT_SYS_MGR_APPSDATA_STATISTICS);
    bool publish = false;
    {
        SemaphoreGuard guard(m_lock);
        if ((m_extMediaState & 1) != 0) {
            ReadMediaStats(kCardRoot, m_card);
            m_cardStatsCleared = false;
        } else if (!m_cardStatsCleared) {
            m_card = FSMediaStats{};
            m_cardStatsCleared = true;
        }
        FSMediaStats flash{};
        ReadMediaStats(kSysFlashRoot, flash);
        std::uint64_t reserved = 0;
        for (const ReservedBlock& block : m_reserved)
            reserved += block.size;
        flash.BytesFree = reserved >= flash.BytesFree ? 0 : std::uint32_t(flash.BytesFree - reserved);
        publish = !m_statisticsPublished || flash.BytesFree != m_systemFlash.BytesFree;
        m_systemFlash = flash;
        m_statisticsPublished = true;
        msg.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
        msg.BasicMessage.Header.SenderQueueId = GetQueueId();
        msg.ValidData = flash.Valid;
        msg.BytesFree = flash.BytesFree;
        msg.TotalBytes = flash.TotalBytes;
        msg.PercentFree = flash.PercentFree;
    }
    if (!publish)
        return;
    DebugHistoryLog(
        Log(),
        "Send MT_SYS_MGR_APPSDATA_STATISTICS: validData=%d, bytesFree=%u, totalBytes=%u, percentFree=%u\n",
        static_cast<int>(msg.ValidData), msg.BytesFree, msg.TotalBytes, msg.PercentFree);
    PublishStatistics(msg);
}

// --- Start-up checks and recovery ---

bool FileSystemService::ReadGlobalSetting(const char* key, std::uint16_t& value)
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                             "GlobalSettings.sdm", 1, 1));
    value = 0;
    return file && SDGetValue(file.Get(), kSettingsSection, key, SD_TYPE_UNSIGNED, &value, 2) == 2;
}

void FileSystemService::StoreGlobalSetting(const char* key, std::uint16_t value)
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications",
                                             "GlobalSettings.sdm", 1, 1));
    if (!file || SDSetValue(file.Get(), kSettingsSection, key, SD_TYPE_UNSIGNED, &value, 2) == 0)
        DebugHistoryLog(Log(), "FileSystemService: ERROR - couldn't store %s", key);
}

void FileSystemService::CheckStartupCounter()
{
    std::uint16_t counter = 0;
    ReadGlobalSetting(kErrorCounterKey, counter);
    if (counter < kMaxFailedStarts) {
        StoreGlobalSetting(kErrorCounterKey, static_cast<std::uint16_t>(counter + 1));
        return;
    }
    DebugHistoryLog(Log(), "Error on last startup.");
    PerformRecovery();
}

void FileSystemService::CheckAndRecoverFromFatalError()
{
    ScopedSettingsFile file(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "FatalErrorTime.sdm", 1, 1));
    std::uint32_t flag = 0;
    if (!file || SDGetValue(file.Get(), "VT", "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &flag, 4) != 4) {
        DebugHistoryLog(
            Log(),
            "FileSystemService::CheckAndRecoverFromFatalError -> Error reading multiple fatal error flag!");
        return;
    }
    if (flag != 1)
        return;
    DebugHistoryLog(Log(), "Multiple Status Errors occurred!");
    PerformRecovery();
    const std::uint32_t zero = 0;
    if (SDSetValue(file.Get(), "VT", "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &zero, 4) == 0)
        DebugHistoryLog(Log(), "FileSystemService::CheckAndRecoverFromFatalError -> Error writing to file!");
}

void FileSystemService::CheckServiceError()
{
    std::uint16_t error = 0;
    if (ReadGlobalSetting(kServiceErrorKey, error) && error != 0) {
        m_serviceError = true;
        StoreGlobalSetting(kServiceErrorKey, 0);
    }
}

bool FileSystemService::PerformRecovery()
{
    if (m_recoveryDone)
        return true;
    DebugHistoryLog(Log(), "Perform recovery");
    SysMgrResetWatchdog(SMW_RUNNING);
    SysMgrResetWatchdog(SMW_WAIT_FOR_SLEEP);
    m_sourceMedium = 0;
    m_destinationMedium = 0;
    const DateTime now = DateTime::Now();
    char name[64];
    std::snprintf(name, sizeof name, "RECOVER%04d%02d%02d_%02d%02d", int(now.GetLocalYear()),
                  int(now.GetLocalMonth()), int(now.GetLocalDay()), int(now.GetLocalHour()),
                  int(now.GetLocalMinute()));
    m_recoveryFolder = name;
    const std::string folder = std::string(kAppsRoot) + "\\RECOVER\\" + name;
    FSCreateDirectoryTree(folder.c_str(), false);
    FSSetReadOnly(folder.c_str(), false);
    static constexpr const char* kFolders[] = {"NRV", "DebugFiles"};
    for (const char* backup : kFolders) {
        const std::string source = std::string(kAppsRoot) + "\\" + backup;
        if (!FSPathExists(source.c_str())) {
            DebugHistoryLog(Log(), "Backup of %s folder skipped", backup);
        } else if (FSMoveFile(source.c_str(), (folder + "\\" + backup).c_str())) {
            DebugHistoryLog(Log(), "Backup of %s folder succeeded", backup);
        } else {
            DebugHistoryLog(Log(), "Backup of %s folder failed!", backup);
            return false;
        }
    }
    DebugHistoryLog(Log(), "Recovery successful");
    StoreGlobalSetting(kErrorCounterKey, 0);
    m_recoveryDone = true;
    return true;
}
