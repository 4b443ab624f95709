#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/DirectorySearcher.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ISOTaskData/ImportErrorList.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr IPCId_T kTaskDataQueue = 0x0401002D;       // "ISOTaskDataQ"
constexpr IPCId_T kDocumentationQueue = 0x04020009;  // "FdISODocBLQ"

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;
constexpr std::uint8_t kPriority = 128;
constexpr std::uint8_t kWizardEnded = 124;
constexpr std::uint32_t kPeriodic = 2;
constexpr std::uint32_t kWatchdog = 4;
constexpr std::uint32_t kMostPercent = 95;

// Task data commands and answers.
constexpr std::uint16_t kTaskDataRefused = 7;
constexpr std::uint32_t kClearBeforeImport = 4;
constexpr std::uint32_t kWriteIsoFile = 5;
constexpr std::uint32_t kClearAfterBackup = 6;
// Documentation commands.
constexpr std::uint32_t kCollectReports = 0;
constexpr std::uint32_t kFirstReport = 2;
constexpr std::uint32_t kNextReport = 4;
constexpr std::uint32_t kCleanUpReports = 7;
constexpr std::uint32_t kResetReports = 8;

constexpr std::size_t kSearchDepthImport = 3;
constexpr std::size_t kSearchDepthList = 2;

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }
KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

ClientAssociation& FileSystemQueue()
{
    static ClientAssociation queue(FILE_SYSTEM_QUEUE_ID);
    return queue;
}

template <typename T>
T Stamped(std::uint32_t type, std::uint32_t length)
{
    T message;
    std::memset(&message, 0, sizeof message);
    message.BasicMessage.Header.MessageType = type;
    message.BasicMessage.Header.MessageLength = length;
    return message;
}

// "\Hard Disk\KX2_7700", or empty without the medium.
std::string TransferRoot()
{
    char root[kFSMaxPath];
    if (FSGetMediaRootPath(KXDataManagerCoordinator::kUsbLocation, root, sizeof root, false) < 0)
        return {};
    std::string path = root;
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path + KXDataManagerCoordinator::kTransferFolder;
}

// A folder name from the operator or found on the medium is one plain name:
// it must not reach another folder when it is joined below "KX2_7700".
bool IsPlainName(const std::string& name) { return name.find('\0') == std::string::npos && FSIsPathPart(name.c_str()); }

bool IsPlainPath(const std::string& path)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = path.find('\\', start);
        if (!IsPlainName(path.substr(start, end - start)))
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

// A longer name would be cut somewhere on its way to the card and name
// another folder than the one chosen.
bool FitsDevicePath(const std::string& path) { return path.size() < kFSMaxPath; }

bool IsBackupName(const std::string& name) { return IsPlainName(name) && name.size() <= KXBackup::kMaxNameLength; }

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The path of the searcher's current entry below its start folder.
std::string PathBelowStart(const DirectorySearcher& searcher)
{
    std::vector<std::string> names;
    for (std::size_t level = 0; searcher.HasLevel(level); ++level)
        if (const char* name = searcher.GetNameAtLevel(level))
            names.emplace_back(name);
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "" : "\\") + *it;
    return path;
}

}  // namespace

KXDataManagerCoordinator::KXDataManagerCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_managementPage(router),
      m_backupPage(router, *this),
      m_importPage(router, *this),
      m_appDisabledPage(router, *this),
      m_fileAccessPage(router),
      m_cardInUsePopup(router, pool::KXCardInUse.id, "KXCardInUse", kAccept, kNoButton, kNoButton),
      m_backupFilePopup(router, "BackupFilePopup", 1422, 1423, kAccept, kNoButton, kNoButton),
      m_transferCompletePopup(router, "TransferCompletePopup", 1282, 1283, kAccept, kNoButton, kNoButton),
      m_usbRemovedWarning(router, *this, "USBRemovedWarning", 1373, 1378, FS_STATUS_TRANSFER_ABORTED),
      m_copyFailedWarning(router, *this, "CopyFailedWarning", 7698, 7699, FS_STATUS_COPY_FAILED),
      m_errorOnPowerupWarning(router, "ErrorOnPowerupWarning", 1416, 1417, kPriority, kAccept, kNoButton, kNoButton,
                              0xFFFF, FS_STATUS_CANCELLED_WHILE_SUSPENDED, 1002),
      m_fileTransferErrorWarning(router, *this, "FileTransferErrorWarning", 1422, 1423, FS_STATUS_MEDIA_NOT_READY),
      m_cannotImportWarning(router, *this, "CannotImportFileWarning", 6214, 6215, FS_STATUS_NO_SPACE),
      m_cannotBackupWarning(router, *this, "CannotBackupFileWarning", 1422, 1423, FS_STATUS_NO_SPACE),
      m_defaultTaskDataWarning(router, "DefaultISOTaskDataCreation", 7536, 7537, kPriority, kAccept, kNoButton,
                               kNoButton, 0xFFFF, kTaskDataRefused, 1002),
      m_transferInProgressPage(router),
      m_transferTimer(router != nullptr ? router->GetQueue() : 0)
{
    if (m_router != nullptr) {
        m_transferCompleteHandle = m_router->AddHandler(this, &KXDataManagerCoordinator::OnTransferCompleteAccepted,
                                                        kAccept, m_transferCompletePopup.GetPageHandle());
        m_wizardEndedHandle =
            m_router->AddPageEventHandler(this, &KXDataManagerCoordinator::OnWizardEnded, kWizardEnded, UI_ANY_ID);
        m_timerHandle =
            m_router->AddTimerHandler(this, &KXDataManagerCoordinator::OnTimer, m_managementPage.GetPageHandle());
    }
    UIManager::ChangeVariableReference(UIManager::OutputString{pool::CardInUseMessage.id},
                                       UIManager::StringVariable{pool::CardInUseText.id});
    UIManager::ChangeNumericValueShort(pool::CardInUseAccept.id, kAccept);
    UIManager::ChangeMaskObjectAttribute(pool::KXCardInUse, kAccept, 'F');
}

KXDataManagerCoordinator::~KXDataManagerCoordinator()
{
    m_transferTimer.Stop();
    if (m_router != nullptr)
        for (std::uint32_t handle : {m_transferCompleteHandle, m_wizardEndedHandle, m_timerHandle})
            m_router->RemoveHandler(handle);
}

// ---- Messages ----

int KXDataManagerCoordinator::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_SYS_MGR_EXTMEDIA_STATUS:
        OnMediaStatus(message.Word(20));
        return 1;
    case MT_FILE_SYSTEM_STATUS:
        HandleFileSystemUpdate(message.Word(20), static_cast<std::int32_t>(message.Word(24)));
        return 1;
    case MT_ISO_TASKDATA_COMMAND:
        OnTaskDataAnswer(message.Word(20));
        return 1;
    case MT_ISODOC_REPORTS:
        OnReportAnswer(message.Word(20), message.Word(24));
        return 1;
    default:
        return 0;
    }
}

void KXDataManagerCoordinator::OnMediaStatus(std::uint32_t state)
{
    if (state == 1 || state == 3) {
        SetUsbPresent(true);
        return;
    }
    if (m_transferActive) {
        m_transferActive = false;
        ShowWarning("USBRemovedWarning");
    }
    SetUsbPresent(false);
}

void KXDataManagerCoordinator::SetUsbPresent(bool present)
{
    if (present == m_usbPresent)
        return;
    m_usbPresent = present;
    KXMainCoordinator* main = Main();
    if (KXMainCoordinator::IsAdvancedDisplay()) {
        UIManager::ChangeNumericValueShort(pool::MediumIndicator.id, present ? pool::DataManagementButton.id : 0xFFFF);
        if (present || !m_managementOpen)
            return;
    } else if (present) {
        if (IsRecordingInProgress()) {
            MaskManagerShowPopup("KXCardInUse");
            return;
        }
        MaskManagerEndWizard();
        if (main != nullptr)
            main->GetUICoordinator().LeaveEasyStart();
        MaskManagerShowPage("KXCormiraAppDisabled");
        return;
    }
    ResetTransfer();
    if (main != nullptr)
        main->GetUICoordinator().ShowRunPage();
}

bool KXDataManagerCoordinator::AreApplicationsDisabled() const
{
    return m_transferActive || (!KXMainCoordinator::IsAdvancedDisplay() && m_usbPresent && !IsRecordingInProgress());
}

bool KXDataManagerCoordinator::IsRecordingInProgress() const
{
    KXMainCoordinator* main = Main();
    return m_otherRecording || (main != nullptr && (main->GetBoundaryCoordinator().IsRecording() ||
                                                    main->GetGuidanceCoordinator().IsCurveRecordingActive()));
}

// ---- Opening and starting ----

void KXDataManagerCoordinator::StartDataManagement()
{
    m_managementOpen = true;
    KXMainCoordinator* main = Main();
    if (main != nullptr)
        main->GetMappingCoordinator().UpdateLeftMapMode();
    MaskManagerClearWizardPages();
    if (main != nullptr)
        main->RefreshAllPages();
    MaskManagerAddWizardPage("KXDataManagement");
    MaskManagerStartWizard();
}

bool KXDataManagerCoordinator::PrepareTransferPaths()
{
    const std::string root = TransferRoot();
    std::string folder;
    if (IsImport()) {
        if (IsPlainName(m_importPage.GetSelectedName()))
            folder = ResolveImportFolder(m_importPage.GetSelectedName()) + "\\NRV";
    } else if (IsBackupName(m_backupPage.GetSelectedName())) {
        folder = m_backupPage.GetSelectedName();
    }
    if (root.empty() || folder.empty() || !IsPlainPath(folder)) {
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::StartTransfer ERROR! - folder name refused\n");
        return false;
    }
    m_transferPath = std::string(kTransferFolder) + "\\" + folder;
    const std::string resolved = root + "\\" + folder;
    if (!FitsDevicePath(resolved)) {
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::StartTransfer ERROR! - folder name too long\n");
        return false;
    }
    // Whatever a folder on the medium links to, the copy must stay on it.
    if (FSPathExists(resolved.c_str()) && !FSIsInsideMedium(kUsbLocation, resolved.c_str())) {
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::StartTransfer ERROR! - folder leaves the medium\n");
        return false;
    }
    if (IsImport()) {
        m_sourceLocation = kUsbLocation;
        m_sourceSubPath = m_transferPath;
        m_hasSourceSubPath = true;
        m_destinationLocation = kAppsDataLocation;
        m_destinationSubPath = "NRV";
        m_hasDestinationSubPath = true;
    } else {
        m_sourceLocation = kAppsDataLocation;
        m_sourceSubPath.clear();
        m_hasSourceSubPath = false;
        m_destinationLocation = kUsbLocation;
        m_destinationSubPath = m_transferPath;
        m_hasDestinationSubPath = true;
    }
    return true;
}

void KXDataManagerCoordinator::StartTransfer()
{
    // A refused name sends nothing at all.
    if (!PrepareTransferPaths()) {
        ShowWarning(IsImport() ? "CannotImportFileWarning" : "CannotBackupFileWarning");
        return;
    }
    SendFileSystemCommand(FILE_SYSTEM_START_SESSION, 52);
    m_sessionStarted = true;
    m_importRefused = false;
    m_taskDataAsked = kNoTaskDataAsked;
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_PLATFORM_UI), CompMaskHigh(COMP_PLATFORM_UI),
                               SYNC_FLAG_WAIT_FOR_SHUTDOWN);
    m_transferTimer.Start(kPeriodic, kTimerPeriodMs, m_managementPage.GetPageHandle());
    m_transferStep = IsImport() ? kCountSource : kReports;
    OnTransferStarted();
    RunTransferStep();
}

std::string KXDataManagerCoordinator::ResolveImportFolder(const std::string& name) const
{
    const std::string root = TransferRoot();
    DirectorySearcher searcher(true, kSearchDepthImport);
    if (!root.empty() && searcher.FindFirst(root.c_str()) == SC_SUCCESS) {
        do {
            if (searcher.IsDirectory() && searcher.GetFileName() != nullptr && name == searcher.GetFileName())
                return PathBelowStart(searcher);
        } while (searcher.FindNext() == SC_SUCCESS);
    }
    return name;
}

std::vector<std::string> KXDataManagerCoordinator::ListBackups(bool forImport) const
{
    std::vector<std::string> folders;
    const std::string root = TransferRoot();
    DirectorySearcher searcher(true, kSearchDepthList + (forImport ? 1 : 0));
    if (root.empty() || searcher.FindFirst(root.c_str()) != SC_SUCCESS)
        return folders;
    do {
        const char* file = searcher.GetFileName();
        if (file == nullptr || searcher.IsDirectory())
            continue;
        if (Lower(file) != "setup.fds" && std::strcmp(file, "TASKDATA.XML") != 0)
            continue;
        const char* folder = searcher.GetNameAtLevel(2);
        if (folder != nullptr && std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.emplace_back(folder);
    } while (searcher.FindNext() == SC_SUCCESS);
    return folders;
}

bool KXDataManagerCoordinator::BackupExists() const
{
    const std::string root = TransferRoot();
    const std::string name = m_backupPage.GetSelectedName();
    if (root.empty() || !IsBackupName(name) || !FitsDevicePath(root + "\\" + name))
        return false;
    return FSPathExists((root + "\\" + name).c_str());
}

void KXDataManagerCoordinator::OnTransferStarted()
{
    m_transferActive = true;
    WriteProgress(0);
    MaskManagerCloseAllPopupsAndWarnings();
    MaskManagerShowPopup("KXFileAccess");
}

// ---- The step machine ----

void KXDataManagerCoordinator::SetStep(std::uint32_t step)
{
    m_transferStep = step;
    RunTransferStep();
}

void KXDataManagerCoordinator::RunTransferStep()
{
    m_fileAccessPage.SetState(m_transferStep);
    KXMainCoordinator* main = Main();
    switch (m_transferStep) {
    case kCountSource:
        SendCount();
        break;
    case kCopy:
        // An import that replaces the display's folder starts the
        // applications afresh on what it brings.
        if (IsImport() && ReplacesDestination() && main != nullptr) {
            main->GetGeneralCoordinator().GetAppsSettings().SetSelectAFieldState(true);
            main->GetGeneralCoordinator().GetAppsSettings().SetStandardModeState(true);
        }
        SendCopy();
        break;
    case kDeleteDisplayData:
        if (main != nullptr)
            main->GetGeneralCoordinator().GetAppsSettings().SetSelectAFieldState(true);
        SendDelete(m_sourceLocation, nullptr);
        break;
    case kFinishing:
        // The service keeps the applications data unloaded for the whole
        // transfer; the end of its session loads them again (report 21),
        // while an import still waits for its task data.
        if (!IsImport() && !m_backupPage.IsDeleteAfterBackup())
            EndTransfer();
        else if (m_sessionStarted)
            SendFileSystemCommand(FILE_SYSTEM_STOP_TRANSFER, 64);
        break;
    case kComplete:
        MaskManagerShowPopup("TransferCompletePopup");
        m_transferStep = 0;
        break;
    case kReports:
        WriteProgress(0);
        SendDocumentation(kCollectReports);
        break;
    case kReportCleanUp:
        SendDocumentation(kCleanUpReports);
        break;
    case kAfterReportCleanUp:
        if (!IsImport() && m_backupPage.IsDeleteAfterBackup()) {
            SendTaskData(kClearAfterBackup);
            SendDocumentation(kResetReports);
        } else {
            SetStep(kFinishing);
        }
        break;
    default:
        break;
    }
}

void KXDataManagerCoordinator::WriteProgress(std::uint32_t percent)
{
    if (percent == m_progressPercent)
        return;
    m_progressPercent = percent;
    UIManager::ChangeNumericValue(kProgressBar, KXFileAccess::ShownPercent(percent));
}

void KXDataManagerCoordinator::ShowWarning(const char* name)
{
    MaskManagerCloseWarning(name);
    MaskManagerShowWarning(name);
}

void KXDataManagerCoordinator::HandleFileSystemUpdate(std::uint32_t report, std::int32_t value)
{
    if (report == FS_STATUS_CANCELLED_WHILE_SUSPENDED) {
        ShowWarning("ErrorOnPowerupWarning");
        return;
    }
    if (report == FS_STATUS_APPS_DATA_LOADED && m_transferStep == kFinishing) {
        // An import that replaced the display's data is complete once its
        // task data are imported (answers 8 and 1), not before.
        if (!(IsImport() && ReplacesDestination() && m_transferActive))
            SetStep(kComplete);
        return;
    }
    if (!m_transferActive)
        return;
    KXMainCoordinator* main = Main();
    switch (report) {
    case FS_STATUS_SESSION_READY:
        // The service ends the session on a start with nothing to start,
        // and gives the applications data back: only a copy or delete that
        // waited for the unload is started.
        // One start for each: the system manager may say more than once that
        // the data are unloaded.
        if (m_startAwaited) {
            m_startAwaited = false;
            SendFileSystemCommand(FILE_SYSTEM_START_TRANSFER, 64);
        }
        break;
    case FS_STATUS_TRANSFER_STARTED:
        m_startAwaited = false;
        OnTransferStarted();
        break;
    case FS_STATUS_FILE_COPIED:
        if (value >= 0)
            WriteProgress(static_cast<std::uint32_t>(value));
        break;
    case FS_STATUS_COUNTING:
        WriteProgress(0);
        break;
    case FS_STATUS_TRANSFER_FINISHED:
        // The task data are cleared only now that the imported files are in
        // place; the applications data stay unloaded until step 4.
        if (IsImport() && ReplacesDestination())
            SendTaskData(kClearBeforeImport);
        else
            SetStep(kReportCleanUp);
        break;
    case FS_STATUS_TRANSFER_CANCELLED:
        ResetTransfer();
        if (main != nullptr)
            main->GetUICoordinator().ShowRunPage();
        break;
    case FS_STATUS_TRANSFER_SUSPENDED:
        SendFileSystemCommand(FILE_SYSTEM_CONTINUE_TRANSFER, 64);
        ShowWarning("DataTransferInProgressAlarm");
        break;
    case FS_STATUS_NO_SPACE:
    case 15:
        ShowWarning(IsImport() ? "CannotImportFileWarning" : "CannotBackupFileWarning");
        break;
    case FS_STATUS_COPY_FAILED:
        ShowWarning("CopyFailedWarning");
        break;
    case FS_STATUS_MEDIA_NOT_READY:
        // With the card in, the applications data were not out of use.
        ShowWarning(m_usbPresent ? "FileTransferErrorWarning" : "USBRemovedWarning");
        break;
    case FS_STATUS_FOLDER_DELETED:
        m_startAwaited = false;
        // Only the display's data after a backup are deleted: a destination
        // is replaced by the staged copy, never emptied first.
        SetStep(kFinishing);
        break;
    case FS_STATUS_NO_TRANSFER:
    case FS_STATUS_APPS_DATA_LOADED:
        break;
    case FS_STATUS_COUNTING_FINISHED:
        if (!IsImport())
            SendTaskData(kWriteIsoFile);
        else
            SetStep(kCopy);
        break;
    default:
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::HandleFileSystemUpdate - default case %d\n",
                        static_cast<int>(report));
        ShowWarning("USBRemovedWarning");
        break;
    }
}

bool KXDataManagerCoordinator::ReplacesDestination() const
{
    return IsImport() ? m_importPage.IsOverwriteAccepted() : m_backupPage.IsOverwriteAccepted();
}

void KXDataManagerCoordinator::OnTaskDataAnswer(std::uint32_t answer)
{
    // The answers that move the transfer on count only for the command this
    // transfer sent: a late or foreign one would delete or copy the
    // display's data after the transfer is over.
    const auto asked = [&](std::uint32_t command) {
        if (!m_transferActive || m_taskDataAsked != command) {
            DebugHistoryLog(Log(), "KXDataManagerCoordinator: task data answer %u not asked for\n", answer);
            return false;
        }
        m_taskDataAsked = kNoTaskDataAsked;
        return true;
    };
    switch (answer) {
    case 0:
        // An existing backup is replaced as a whole by the staged copy.
        if (asked(kWriteIsoFile))
            SetStep(kCopy);
        break;
    case 1:
        if (!m_transferActive)
            break;
        if (!m_importRefused) {
            MaskManagerShowPopup("TransferCompletePopup");
            EndTransfer();
            break;
        }
        // A refused file has had its warning: no success follows it, and
        // its acknowledgement leaves the run page.
        ResetTransfer();
        if (KXMainCoordinator* main = Main())
            main->GetUICoordinator().ShowRunPage();
        break;
    case 2:
        if (asked(kClearBeforeImport))
            SetStep(kReportCleanUp);
        break;
    case 3:
        if (asked(kClearAfterBackup))
            SetStep(kDeleteDisplayData);
        break;
    case 7:
        // The first reason the reader gave; the log file keeps them all.
        m_importRefused = m_transferActive;
        m_defaultTaskDataWarning.SetText(LastImportErrorLogFirstReason());
        ShowWarning("DefaultISOTaskDataCreation");
        break;
    case 8:
        if (m_transferActive)
            SetStep(kTaskDataImport);
        break;
    case 9:
        if (m_transferActive)
            ShowWarning("CannotBackupFileWarning");
        break;
    default:
        break;
    }
}

void KXDataManagerCoordinator::OnReportAnswer(std::uint32_t answer, std::uint32_t value)
{
    const std::uint32_t share = m_reportCount == 0 ? 0 : kMostPercent / m_reportCount;
    switch (answer) {
    case 1:
        WriteProgress(0);
        m_reportCount = value;
        SendDocumentation(kFirstReport);
        break;
    case 3:
    case 5:
        WriteProgress(share * value);
        SendDocumentation(kNextReport);
        break;
    case 6:
        WriteProgress(kMostPercent);
        SetStep(kCountSource);
        break;
    case 8:
        SetStep(kAfterReportCleanUp);
        break;
    default:
        break;
    }
}

void KXDataManagerCoordinator::OnTimer(UITimerEvent* event)
{
    if (event == nullptr || event->GetTimerId() != m_managementPage.GetPageHandle())
        return;
    SysMgrResetWatchdog(kWatchdog);
    if (m_managementOpen && IsRecordingInProgress()) {
        ResetTransfer();
        if (KXMainCoordinator* main = Main())
            main->GetUICoordinator().ShowRunPage();
        MaskManagerShowPopup("KXCardInUse");
    }
}

// ---- Ending ----

void KXDataManagerCoordinator::EndTransfer()
{
    m_transferActive = false;
    // Only a session this coordinator opened is stopped: a stop without one
    // would have the service hand the applications data back to the system
    // manager at every start of the user interface task.
    if (m_sessionStarted) {
        SendFileSystemCommand(FILE_SYSTEM_STOP_TRANSFER, 64);
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_PLATFORM_UI), CompMaskHigh(COMP_PLATFORM_UI),
                                     SYNC_FLAG_WAIT_FOR_SHUTDOWN);
    }
    m_sessionStarted = false;
    m_startAwaited = false;
    m_taskDataAsked = kNoTaskDataAsked;
    m_transferTimer.Stop();
}

void KXDataManagerCoordinator::ResetTransfer()
{
    m_transferStep = 0;
    EndTransfer();
    CloseDataManagementPopups();
    m_managementOpen = false;
    if (KXMainCoordinator* main = Main())
        main->GetMappingCoordinator().UpdateLeftMapMode();
}

void KXDataManagerCoordinator::CloseDataManagementPopups()
{
    for (const char* popup : {"KXCardInUse", "KXFileAccess", "BackupFilePopup", "TransferCompletePopup"})
        MaskManagerClosePopup(popup);
    for (const char* warning : {"FileTransferErrorWarning", "CannotImportFileWarning", "CannotBackupFileWarning",
                                "DataTransferInProgressAlarm"})
        MaskManagerCloseWarning(warning);
    for (const char* popup :
         {"KXImportOverwriteExistingDataPopup", "KXBackupOverwriteExistingDataPopup", "KXDeleteAfterBackupPopup"})
        MaskManagerClosePopup(popup);
}

void KXDataManagerCoordinator::ResetOnTaskStart()
{
    m_transferStep = 0;
    EndTransfer();
    SetUsbPresent(false);
}

void KXDataManagerCoordinator::RefreshPages()
{
    m_managementPage.RequestRefresh(false);
    m_backupPage.RequestRefresh(false);
    m_importPage.RequestRefresh(false);
    m_fileAccessPage.RequestRefresh(false);
}

void KXDataManagerCoordinator::OnTransferCompleteAccepted(UIButtonActivationEvent* event)
{
    if (event == nullptr || event->GetKeyActivationCode() != 0)
        return;
    ResetTransfer();
    if (KXMainCoordinator* main = Main())
        main->GetUICoordinator().ShowRunPage();
}

void KXDataManagerCoordinator::OnWizardEnded(UIPageEvent*)
{
    if (!m_managementOpen)
        return;
    ResetTransfer();
    if (KXMainCoordinator* main = Main())
        main->GetUICoordinator().EndWizardAndShowMainPage();
}

// ---- Commands ----

void KXDataManagerCoordinator::SendFileSystemCommand(std::int32_t command, std::uint32_t length)
{
    auto message = Stamped<FSCommandMessage>(MT_FILE_SYSTEM_COMMAND, length);
    message.Command = command;
    if (FileSystemQueue().SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendFileSystemCommand ERROR! - command %d\n",
                        static_cast<int>(command));
}

void KXDataManagerCoordinator::SendCount()
{
    auto message = Stamped<FSCountMessage>(MT_FILE_SYSTEM_COMMAND, sizeof(FSCountMessage));
    message.Command = FILE_SYSTEM_COUNT_BYTES;
    message.Medium = static_cast<std::int32_t>(m_sourceLocation);
    message.Recursive = 1;
    message.Folder = m_hasSourceSubPath ? m_sourceSubPath.c_str() : nullptr;
    if (FileSystemQueue().SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendFileSystemCommand ERROR! - command %d\n",
                        static_cast<int>(message.Command));
}

void KXDataManagerCoordinator::SendCopy()
{
    auto message = Stamped<FSCopyFilesMessage>(MT_FILE_SYSTEM_COMMAND, sizeof(FSCopyFilesMessage));
    message.Command = FILE_SYSTEM_COPY_FILES;
    message.SourceMedium = static_cast<std::int32_t>(m_sourceLocation);
    message.DestinationMedium = static_cast<std::int32_t>(m_destinationLocation);
    message.Recursive = 1;
    message.CopyOptions = static_cast<std::uint16_t>(1 | (ReplacesDestination() ? FS_COPY_STAGED : 0));
    message.SourceFolder = m_hasSourceSubPath ? m_sourceSubPath.c_str() : nullptr;
    message.DestinationFolder = m_hasDestinationSubPath ? m_destinationSubPath.c_str() : nullptr;
    m_startAwaited = true;
    if (FileSystemQueue().SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendFileSystemCommand ERROR! - command %d\n",
                        static_cast<int>(message.Command));
}

void KXDataManagerCoordinator::SendDelete(std::uint32_t location, const std::string* subPath)
{
    auto message = Stamped<FSDeleteDirectoryMessage>(MT_FILE_SYSTEM_COMMAND, sizeof(FSDeleteDirectoryMessage));
    message.Command = FILE_SYSTEM_DELETE_DIRECTORY;
    message.Medium = static_cast<std::int32_t>(location);
    message.Folder = subPath != nullptr ? subPath->c_str() : nullptr;
    message.Value2 = 1;
    message.RemoveFolder = 0;
    m_startAwaited = true;
    if (FileSystemQueue().SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendFileSystemCommand ERROR! - command %d\n",
                        static_cast<int>(message.Command));
}

void KXDataManagerCoordinator::SendTaskData(std::uint32_t command)
{
    static ClientAssociation queue(kTaskDataQueue);
    struct {
        IPCMessageHeader Header;
        std::uint32_t Command;
    } message{};
    static_assert(sizeof message == 24);
    message.Header.MessageType = MT_ISO_TASKDATA_COMMAND;
    message.Header.MessageLength = sizeof message;
    message.Command = command;
    m_taskDataAsked = command;
    if (queue.SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendTaskData ERROR! - command %u\n", command);
}

void KXDataManagerCoordinator::SendDocumentation(std::uint32_t command)
{
    static ClientAssociation queue(kDocumentationQueue);
    struct {
        IPCMessageHeader Header;
        std::uint32_t Command;
        std::uint32_t Value;
    } message{};
    static_assert(sizeof message == 28);
    message.Header.MessageType = MT_ISODOC_REPORTS;
    message.Header.MessageLength = sizeof message;
    message.Command = command;
    if (queue.SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXDataManagerCoordinator::SendDocumentation ERROR! - command %u\n", command);
}
