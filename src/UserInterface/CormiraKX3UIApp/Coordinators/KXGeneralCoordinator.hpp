#pragma once

#include <cstdint>
#include <functional>

#include "CormiraKX3UIApp/KXAppsSettings.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDataCleanupManager.hpp"
#include "CormiraKX3UIApp/Coordinators/KXReportTexts.hpp"
#include "CormiraKX3UIApp/Pages/Home/KXAgreementConfirm.hpp"
#include "CormiraKX3UIApp/Pages/Home/KXCormiraMain.hpp"
#include "CormiraKX3UIApp/Pages/Home/KXSoftwareLicenseAgreement.hpp"
#include "CormiraKX3UIApp/Pages/Home/KXAccuracyLoss.hpp"
#include "CormiraKX3UIApp/Pages/Settings/KXPortSettings.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTranslationStringContainer.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "IPC/ClientAssociation.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIGenericPopupPage.hpp"
#include "UISupport/UIGenericWarningPage.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

class IPCMessage;
class UIHandlerRouter;

// The operator-interface state no single application owns: the watch on the
// applications' flash memory and its two alarms, the accuracy-loss popups,
// the end-user agreement, the serial ports' uses, the texts of the reports
// and the default names, and general popups and alarms that other parts
// show by name.
class KXGeneralCoordinator {
public:
    static constexpr std::uint8_t kGuidanceCheck = 0x01;
    static constexpr std::uint8_t kCoverageCheck = 0x02;
    // 2,000 miles: farther from a reference point than this is a loss.
    static constexpr double kAccuracyLossMetres = 3218688.0;

    // The applications-data statistics of the file-system service.
    using StatisticsSource = std::function<FSMediaStats()>;

    explicit KXGeneralCoordinator(UIHandlerRouter* router);
    virtual ~KXGeneralCoordinator();
    KXGeneralCoordinator(const KXGeneralCoordinator&) = delete;
    KXGeneralCoordinator& operator=(const KXGeneralCoordinator&) = delete;

    int ProcessMessage(const IPCMessage& message);
    void ResetOnTaskStart();
    void CheckFlashMemory();
    void ShowAccuracyLossAlarms(std::uint8_t checks);

    // Until the next start only.
    void AcceptAgreementUntilRestart();
    // For good: stored, and not asked again.
    void AcceptAgreement();
    void DeclineAgreement();
    void ApplyAgreementState();
    void ShowApplicationDisabledPage();

    // Asks the serial-port task to give a port (0 or 1) to a use; the
    // port's use changes here only when the task reports it.
    void SendPortSetting(std::uint8_t port, std::uint32_t use);
    std::uint32_t GetPortAssignment(std::uint8_t port) const { return m_portAssignment[port == 0 ? 0 : 1]; }
    // True while an application is busy: a boundary or coverage recording,
    // or automatic steering engaged.
    bool IsApplicationEnabled() const;

    // The clean-up lists of the setup kinds: all of a kind, or (from the
    // field page's lists) the farms of its client and the fields of its farm.
    void OpenClientCleanup();
    void OpenFarmCleanup();
    void OpenFarmCleanupFromList();
    void OpenFieldCleanup();
    void OpenFieldCleanupFromList();

    bool IsAccuracyCheckedSinceStart() const { return m_accuracyCheckedSinceStart != 0; }
    void SetAccuracyCheckedSinceStart(bool checked) { m_accuracyCheckedSinceStart = checked ? 1 : 0; }
    std::uint8_t GetPendingAccuracyChecks() const { return m_pendingAccuracyChecks; }
    std::uint32_t GetFreeMegabytes() const { return m_freeMegabytes; }
    std::uint8_t GetUsedPercent() const { return m_usedPercent; }

    KXAppsSettings& GetAppsSettings() { return m_appsSettings; }
    KXCormiraMain& GetMainPage() { return m_mainPage; }
    KXPortSettings& GetPortSettingsPage() { return m_portSettings; }
    KXSoftwareLicenseAgreement& GetAgreementPage() { return m_agreement; }
    KXAgreementConfirm& GetAgreementConfirmPage() { return m_agreementConfirm; }
    KXDataCleanupManager& GetDataCleanupManager() { return m_dataCleanup; }
    // A copy: the strings change whenever the terminal answers.
    void GetTranslationStrings(KXTranslationStringContainer::Map& out) const { out = m_translations.GetStrings(); }
    const KXReportTexts& GetReportTexts() const { return m_reportTexts; }

    // Where every coordinator made from now on reads the statistics (the
    // file-system service's when none is given).
    static void SetStatisticsSource(StatisticsSource source);

    // Metres from a reference point to a position, each as latitude and
    // longitude scaled by the metres per degree of each axis; -1 (no loss)
    // when the position is not valid or any coordinate is exactly 0.
    static double ReferenceDistance(bool positionValid, double latitude, double longitude,
                                    double metresPerDegreeLatitude, double metresPerDegreeLongitude,
                                    double referenceLatitude, double referenceLongitude);

private:
    void OnDefaultName(UIStringValueEvent* event);
    void SendReportTexts();

    UIHandlerRouter* m_router;
    std::uint8_t m_accuracyCheckedSinceStart = 0;
    std::uint8_t m_statsInvalidLogged = 0;
    std::uint8_t m_lowAlarmShown = 0;
    std::uint8_t m_fullAlarmShown = 0;
    std::uint8_t m_pendingAccuracyChecks = 0;
    std::uint32_t m_freeMegabytes = 0;
    std::uint8_t m_usedPercent = 0;
    KXAppsSettings m_appsSettings;
    UIGenericPopupPage m_restoreDefaultsPopup;
    UIGenericPopupPage m_listFullPopup;
    UIGenericPopupPage m_duplicateEntryPopup;
    KXCormiraMain m_mainPage;
    KXPortSettings m_portSettings;
    UIGenericWarningPage m_almostFullAlarm;
    UIGenericWarningPage m_fullAlarm;
    KXSoftwareLicenseAgreement m_agreement;
    KXAgreementConfirm m_agreementConfirm;
    KXDataCleanupManager m_dataCleanup;
    KXReportTexts m_reportTexts;
    KXTranslationStringContainer m_translations;
    KXAccuracyLoss m_combinedAccuracyLoss;
    KXAccuracyLoss m_coverageAccuracyLoss;
    KXAccuracyLoss m_guidanceAccuracyLoss;
    UIGenericWarningPage m_duplicateEntryAlarm;
    UIGenericWarningPage m_mobileProcessorAlarm;
    UIGenericWarningPage m_incompleteTransferAlarm;
    std::uint32_t m_portAssignment[2] = {0, 0};
    std::uint32_t m_defaultNameDelegate = UIHandlerKey::kNoHandle;
    StatisticsSource m_statistics;
    static StatisticsSource s_statistics;
    ClientAssociation m_portControl;
    ClientAssociation m_documentation;
};
