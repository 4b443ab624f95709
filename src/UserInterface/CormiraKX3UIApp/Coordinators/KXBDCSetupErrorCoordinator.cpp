#include "CormiraKX3UIApp/Coordinators/KXBDCSetupErrorCoordinator.hpp"

#include <cstring>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr std::uint8_t kPriority = 128;
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;

// Error bits of the setup task's report and its load statuses.
constexpr std::uint32_t kLoadFailed = 0x1;
constexpr std::uint32_t kBackupUsed = 0x2;
constexpr std::uint32_t kEncoding = 0x4;
constexpr std::uint32_t kNeedsNewerSoftware = 35;
constexpr std::uint32_t kWrittenByOlderDesktop = 36;
constexpr std::size_t kFileNameOffset = 28;

}  // namespace

KXSetupErrorAlarm::KXSetupErrorAlarm(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                                     std::uint16_t acceptPointer)
    : UIWarningPage(router, dataMask, name, kPriority, kAccept, kNoButton, kNoButton, 0xFFFF, 1010, 1002, ""),
      m_acceptPointer(acceptPointer)
{
}

void KXSetupErrorAlarm::ShowPage()
{
    UIManager::ChangeNumericValueShort(m_acceptPointer, kAccept);
    UIWarningPage::ShowPage();
}

KXBDCSetupErrorCoordinator::KXBDCSetupErrorCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_corruptCardAlarm(router, pool::NoSetupDataCorruptCardAlarm, "NoSetupDataCorruptCardAlarm",
                         pool::CorruptCardAccept),
      m_backupSwappedAlarm(router, pool::NoSetupDataBackupFileSwappedAlarm, "NoSetupDataBackupFileSwappedAlarm",
                           pool::BackupSwappedAccept),
      m_oldDisplaySoftwareAlarm(router, "NoSetupDataOldNRVSoftwareAlarm", 1044, 7084, kPriority, kAccept, kNoButton,
                                kNoButton, 0xFFFF, 1010, 1002),
      m_oldDesktopSoftwareAlarm(router, "NoSetupDataOldDesktopSoftwareAlarm", 1044, 7085, kPriority, kAccept, kNoButton,
                                kNoButton, 0xFFFF, 1010, 1002),
      m_encodingAlarm(router, "EncodingDoesNotMatchLanguageAlarm", 1073, 1138, kPriority, kAccept, kNoButton, kNoButton,
                      0xFFFF, 1010, 1002),
      m_recoveryInProgressAlarm(router, "RecoveryInProgressAlarm", 7851, 7862, kPriority, kNoButton, kNoButton,
                                kNoButton, 0xFFFF, 1010, 1002),
      m_recoveryPerformedAlarm(router, pool::RecoveryPerformedAlarm, "RecoveryPerformedAlarm",
                               pool::RecoveryPerformedAccept),
      m_fileNameText(7844)
{
    if (m_router != nullptr)
        m_recoverDelegate = m_router->AddHandler(this, &KXBDCSetupErrorCoordinator::OnRecoverButton, kRecoverButton,
                                                 m_corruptCardAlarm.GetPageHandle());
}

KXBDCSetupErrorCoordinator::~KXBDCSetupErrorCoordinator()
{
    if (m_router != nullptr)
        m_router->RemoveHandler(m_recoverDelegate);
}

void KXBDCSetupErrorCoordinator::ResetOnTaskStart()
{
    m_recoveryRequested = false;
    m_recoveryInProgress = false;
    m_sessionBusy = false;
}

int KXBDCSetupErrorCoordinator::ProcessMessage(const IPCMessage& message)
{
    if (message.Type() == MT_BDC_SETUP_FILE_STATUS) {
        OnSetupErrorReport(message);
        return 1;
    }
    if (message.Type() == MT_FILE_SYSTEM_STATUS) {
        OnFileSystemReport(message);
        return 1;
    }
    return 0;
}

void KXBDCSetupErrorCoordinator::Show(const char* name)
{
    MaskManagerCloseWarning(name);
    MaskManagerShowWarning(name);
}

void KXBDCSetupErrorCoordinator::OnSetupErrorReport(const IPCMessage& message)
{
    const std::uint32_t bits = message.Word(20);
    if (bits == 0)
        return;
    if ((bits & kLoadFailed) != 0 && !m_recoveryInProgress && !m_recoveryRequested) {
        const std::uint32_t status = message.Word(24);
        if (status == kNeedsNewerSoftware)
            Show("NoSetupDataOldNRVSoftwareAlarm");
        else if (status == kWrittenByOlderDesktop)
            Show("NoSetupDataOldDesktopSoftwareAlarm");
        else
            Show("NoSetupDataCorruptCardAlarm");
    }
    if ((bits & kBackupUsed) != 0) {
        std::string name;
        if (message.Size() > kFileNameOffset) {
            const char* text = reinterpret_cast<const char*>(message.Bytes() + kFileNameOffset);
            const std::size_t room = std::min(kFileNameLength, message.Size() - kFileNameOffset);
            name.assign(text, strnlen(text, room));
        }
        m_fileName = name;
        m_fileNameText.SetValue(m_fileName);
        Show("NoSetupDataBackupFileSwappedAlarm");
    }
    if ((bits & kEncoding) != 0)
        Show("EncodingDoesNotMatchLanguageAlarm");
}

void KXBDCSetupErrorCoordinator::OnRecoverButton(UIButtonActivationEvent* event)
{
    if (event == nullptr || event->GetKeyActivationCode() != 0)
        return;
    RequestRecovery();
}

void KXBDCSetupErrorCoordinator::RequestRecovery()
{
    if (m_recoveryInProgress)
        return;
    if (m_sessionBusy) {
        m_recoveryRequested = true;
        return;
    }
    m_recoveryInProgress = true;
    SendFileSystemCommand(FILE_SYSTEM_START_SESSION);
    Show("RecoveryInProgressAlarm");
}

void KXBDCSetupErrorCoordinator::OnFileSystemReport(const IPCMessage& message)
{
    const auto report = message.As<FSStatusMessage>();
    switch (report.Status) {
    case FS_STATUS_SESSION_READY:
        if (m_recoveryInProgress)
            SendFileSystemCommand(FILE_SYSTEM_PERFORM_RECOVERY);
        else
            m_sessionBusy = true;
        break;
    case FS_STATUS_RECOVERY_MADE:
        // The folder's name is the service's text, which may be absent.
        m_fileName = report.Text != nullptr ? std::string(report.Text) : std::string();
        m_fileNameText.SetValue(m_fileName);
        Show("RecoveryPerformedAlarm");
        MaskManagerCloseWarning("RecoveryInProgressAlarm");
        break;
    case FS_STATUS_RECOVERY_ON_COMMAND:
        if (m_recoveryInProgress)
            SendFileSystemCommand(FILE_SYSTEM_STOP_SESSION);
        break;
    case FS_STATUS_APPS_DATA_LOADED:
        m_sessionBusy = false;
        if (m_recoveryRequested) {
            m_recoveryRequested = false;
            m_recoveryInProgress = true;
            SendFileSystemCommand(FILE_SYSTEM_START_SESSION);
        } else {
            m_recoveryInProgress = false;
        }
        break;
    default:
        break;
    }
}

void KXBDCSetupErrorCoordinator::SendFileSystemCommand(std::int32_t command)
{
    static ClientAssociation queue(FILE_SYSTEM_QUEUE_ID);
    FSCommandMessage message;
    std::memset(&message, 0, sizeof message);
    message.BasicMessage.Header.MessageType = MT_FILE_SYSTEM_COMMAND;
    message.BasicMessage.Header.MessageLength = 52;
    message.Command = command;
    if (queue.SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(),
                        "KXBDCSetupErrorCoordinator::SendFileSystemCommand ERROR! - command %d\n",
                        static_cast<int>(command));
}
