#pragma once

#include <cstdint>
#include <string>

#include "BDC/BDCMain.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIStringVariable.hpp"
#include "UISupport/UIWarningPage.hpp"

class IPCMessage;
class UIHandlerRouter;

// A setup-error alarm on a mask of its own: an alarm mask holds no button,
// so its pointer is pointed at the Ok button as it shows.
class KXSetupErrorAlarm : public UIWarningPage {
public:
    KXSetupErrorAlarm(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                      std::uint16_t acceptPointer);
    void ShowPage() override;

private:
    std::uint16_t m_acceptPointer;
};

// Tells the operator why the setup data could not be loaded (a damaged card,
// a file of newer display or older desktop software, the backup used
// instead, text in another encoding) and runs the recovery of damaged
// applications data through the file-system service when asked: a request
// made while another session is open waits for that session's end. UI task
// thread only.
class KXBDCSetupErrorCoordinator {
public:
    static constexpr std::uint16_t kRecoverButton = 1143;
    // The report's file name is a fixed field that need not be terminated.
    static constexpr std::size_t kFileNameLength = 64;

    explicit KXBDCSetupErrorCoordinator(UIHandlerRouter* router);
    virtual ~KXBDCSetupErrorCoordinator();
    KXBDCSetupErrorCoordinator(const KXBDCSetupErrorCoordinator&) = delete;
    KXBDCSetupErrorCoordinator& operator=(const KXBDCSetupErrorCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void ResetOnTaskStart();
    void RequestRecovery();

    bool IsRecoveryRequested() const { return m_recoveryRequested; }
    bool IsRecoveryInProgress() const { return m_recoveryInProgress; }
    bool IsSessionBusy() const { return m_sessionBusy; }
    // The name as read; the terminal shows as much of it as its string holds.
    const std::string& GetFileName() const { return m_fileName; }

private:
    void OnSetupErrorReport(const IPCMessage& message);
    void OnFileSystemReport(const IPCMessage& message);
    void OnRecoverButton(UIButtonActivationEvent* event);
    void SendFileSystemCommand(std::int32_t command);
    static void Show(const char* name);

    UIHandlerRouter* m_router;
    bool m_recoveryRequested = false;
    bool m_recoveryInProgress = false;
    bool m_sessionBusy = false;
    std::uint32_t m_recoverDelegate = UIHandlerKey::kNoHandle;
    KXSetupErrorAlarm m_corruptCardAlarm;
    KXSetupErrorAlarm m_backupSwappedAlarm;
    UIGenericWarningPage m_oldDisplaySoftwareAlarm;
    UIGenericWarningPage m_oldDesktopSoftwareAlarm;
    UIGenericWarningPage m_encodingAlarm;
    UIGenericWarningPage m_recoveryInProgressAlarm;
    KXSetupErrorAlarm m_recoveryPerformedAlarm;
    UIStringVariable m_fileNameText;
    std::string m_fileName;
};
