#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Pages/DataManagement/KXBackup.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXCormiraAppDisabled.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXDataManagement.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXDataManagerWarningPage.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXDataTransferInProgress.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXFileAccess.hpp"
#include "CormiraKX3UIApp/Pages/DataManagement/KXImport.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "TimerService/NRVTimer.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPopupPage.hpp"

class IPCMessage;
class UIHandlerRouter;

// The operator's data transfers between the display and the USB medium:
// a backup copies the display's applications data into a named folder of
// "KX2_7700" on the medium after the documentation task has written its
// reports and the task data task its ISO file; an import replaces the
// display's "NRV" folder with one found there after the task data are
// cleared. It drives the file-system service, the task data task and the
// documentation task only by messages and advances a step machine by their
// answers; it also follows the medium's presence (which disables the
// applications on the basic display) and stops a transfer when a recording
// starts. UI task thread only.
class KXDataManagerCoordinator {
public:
    static constexpr const char* kTransferFolder = "KX2_7700";
    static constexpr std::uint32_t kAppsDataLocation = 0;
    static constexpr std::uint32_t kUsbLocation = 2;
    static constexpr std::uint32_t kTimerPeriodMs = 500;
    static constexpr std::uint16_t kProgressBar = KXFileAccess::kProgressBar;

    // The step machine; 0 is also idle.
    enum Step : std::uint32_t {
        kCountSource = 0,
        kDeleteDestination = 1,
        kCopy = 2,
        kDeleteDisplayData = 3,
        kFinishing = 4,
        kTaskDataImport = 5,
        kComplete = 6,
        kReports = 7,
        kReportCleanUp = 8,
        kAfterReportCleanUp = 9,
    };

    explicit KXDataManagerCoordinator(UIHandlerRouter* router);
    virtual ~KXDataManagerCoordinator();
    KXDataManagerCoordinator(const KXDataManagerCoordinator&) = delete;
    KXDataManagerCoordinator& operator=(const KXDataManagerCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void StartDataManagement();
    void StartTransfer();
    void CloseDataManagementPopups();
    void ResetTransfer();
    void EndTransfer();
    void ResetOnTaskStart();
    void RefreshPages();
    // Folders on the medium that hold a backup: for the backup page, or
    // with deeper set for the import page.
    std::vector<std::string> ListBackups(bool forImport) const;
    // A folder of the backup page's name is on the card.
    bool BackupExists() const;
    // The first folder of that name below "KX2_7700", as a path below it.
    std::string ResolveImportFolder(const std::string& name) const;

    bool AreApplicationsDisabled() const;
    bool IsRecordingInProgress() const;
    bool IsTransferInProgress() const { return m_transferActive; }
    bool IsManagementOpen() const { return m_managementOpen; }
    bool IsUsbPresent() const { return m_usbPresent; }
    std::uint32_t GetTransferStep() const { return m_transferStep; }
    std::uint32_t GetProgressPercent() const { return m_progressPercent; }
    // Coverage recording, until its coordinator reports it.
    void SetRecordingInProgress(bool recording) { m_otherRecording = recording; }
    // For the coordinators that test a transfer before it is driven here.
    void SetTransferInProgress(bool active) { m_transferActive = active; }

    KXDataManagement& GetManagementPage() { return m_managementPage; }
    KXBackup& GetBackupPage() { return m_backupPage; }
    KXImport& GetImportPage() { return m_importPage; }
    KXFileAccess& GetFileAccessPage() { return m_fileAccessPage; }

private:
    bool IsImport() const { return m_managementPage.GetSelection() == KXDataManagement::kImport; }
    void OnMediaStatus(std::uint32_t state);
    void SetUsbPresent(bool present);
    void HandleFileSystemUpdate(std::uint32_t report, std::int32_t value);
    void OnTaskDataAnswer(std::uint32_t answer);
    void OnReportAnswer(std::uint32_t answer, std::uint32_t value);
    void OnTransferStarted();
    void RunTransferStep();
    void SetStep(std::uint32_t step);
    void WriteProgress(std::uint32_t percent);
    void ShowWarning(const char* name);
    bool PrepareTransferPaths();

    void SendFileSystemCommand(std::int32_t command, std::uint32_t length);
    void SendCount();
    void SendCopy();
    void SendDelete(std::uint32_t location, const std::string* subPath);
    void SendTaskData(std::uint32_t command);
    // The transfer replaces its destination folder as a whole.
    bool ReplacesDestination() const;
    void SendDocumentation(std::uint32_t command);

    void OnTransferCompleteAccepted(UIButtonActivationEvent* event);
    void OnWizardEnded(UIPageEvent* event);
    void OnTimer(UITimerEvent* event);

    UIHandlerRouter* m_router;
    KXDataManagement m_managementPage;
    KXBackup m_backupPage;
    KXImport m_importPage;
    KXCormiraAppDisabled m_appDisabledPage;
    KXFileAccess m_fileAccessPage;
    std::uint32_t m_progressPercent = 0;
    UIPopupPage m_cardInUsePopup;
    UIGenericPopupPage m_backupFilePopup;
    UIGenericPopupPage m_transferCompletePopup;
    KXDataManagerWarningPage m_usbRemovedWarning;
    KXDataManagerWarningPage m_copyFailedWarning;
    UIGenericWarningPage m_errorOnPowerupWarning;
    KXDataManagerWarningPage m_fileTransferErrorWarning;
    KXDataManagerWarningPage m_cannotImportWarning;
    KXDataManagerWarningPage m_cannotBackupWarning;
    UIGenericWarningPage m_defaultTaskDataWarning;
    KXDataTransferInProgress m_transferInProgressPage;
    std::uint32_t m_transferStep = 0;
    bool m_transferActive = false;
    NRVTimer m_transferTimer;
    std::uint32_t m_transferCompleteHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_timerHandle = UIHandlerKey::kNoHandle;
    std::uint32_t m_wizardEndedHandle = UIHandlerKey::kNoHandle;
    bool m_usbPresent = false;
    std::string m_transferPath;
    std::uint32_t m_sourceLocation = kAppsDataLocation;
    std::uint32_t m_destinationLocation = kUsbLocation;
    // The texts the file-system commands point at; they stay until the next
    // transfer is prepared, long after the service has answered.
    std::string m_sourceSubPath;
    std::string m_destinationSubPath;
    bool m_hasSourceSubPath = false;
    bool m_hasDestinationSubPath = false;
    bool m_managementOpen = false;
    std::uint32_t m_reportCount = 0;
    bool m_otherRecording = false;
    bool m_sessionStarted = false;
    // A copy or delete was sent that the service starts only once the
    // applications data are unloaded.
    bool m_startAwaited = false;
    // The task data command whose answer the transfer waits for, or none:
    // an answer nobody asked for (one after the transfer, or of another
    // sender) must not delete or copy anything.
    std::uint32_t m_taskDataAsked = kNoTaskDataAsked;
    static constexpr std::uint32_t kNoTaskDataAsked = 0xFFFFFFFF;
    // The task data that the import brought were refused.
    bool m_importRefused = false;
};
