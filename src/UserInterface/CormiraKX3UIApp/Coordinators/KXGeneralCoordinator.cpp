/*
 * Connects the shared parts of the operator interface to the tasks behind them. Reports enter
 * through ProcessMessage, which checks their length and hands the state to the pages and the
 * clean-up manager; requests leave through two queue associations. The flash-memory and
 * accuracy-loss checks compare a reading with fixed limits and keep small flags between calls, so
 * that alarms are not repeated needlessly and a postponed check is remembered. Agreement changes
 * record the answer first and then apply it to the terminal's regions. Other coordinators are
 * reached through KXMainCoordinator::Instance(), whose result is tested for null before use.
 */
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "AppsPortControlUI/AppsPortControlTask.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CormiraKX3UIApp/Coordinators/KXBoundaryCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGPSDataModel.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystemService/FileSystemService.hpp"
#include "IPC/IPCMessage.hpp"
#include "ISODocumentation/ISODocTask.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint32_t kReportTextsCommand = 6;
constexpr IPCId_T kPortControlQueue = 0x04010028;    // "AppsPortControlUI"
constexpr IPCId_T kDocumentationQueue = 0x04020009;  // "FdISODocBLQ"
// The display's translated name of unassigned entries.
constexpr std::uint16_t kDefaultNameString = 7531;
// Fills the button places that a popup or an alarm leaves empty.
constexpr std::uint16_t kNoObject = 0xFFFF;

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kYes = 4046;
constexpr std::uint16_t kNo = 4045;
constexpr std::uint16_t kWarningNumber = 1010;
constexpr std::uint16_t kWarningLabel = 1002;

// The home page region of the terminal and a second proprietary region.
constexpr std::uint8_t kHomePageRegion = 18;
constexpr std::uint16_t kWorkingSetObject = 256;
constexpr std::uint8_t kSecondRegion = 132;
constexpr std::uint16_t kSecondRegionMask = 2621;

// One layout serves both the request and the report: a 20-byte header, the port at byte 20, three
// fill bytes and the 32-bit use at byte 24, 28 bytes in all. The asserts stop the build if padding
// or field order shifts, since the other task reads the same bytes.
struct PortAssignmentMessage {
    IPCMessageHeader Header;
    std::uint8_t Port;
    std::uint8_t Unused[3];
    std::uint32_t Use;
};
static_assert(sizeof(PortAssignmentMessage) == 28);
static_assert(offsetof(PortAssignmentMessage, Port) == 20);
static_assert(offsetof(PortAssignmentMessage, Use) == 24);

// The report texts go to the documentation task as the address of their
// holder, pointer-wide at 24.
struct ReportTextsMessage {
    IPCMessageHeader Header;
    std::uint32_t Command;
    // Borrowed, not handed over: it points at the coordinator's own m_reportTexts, so it is valid
    // only while that coordinator lives.
    const ReportTextSource* Texts;
};
static_assert(offsetof(ReportTextsMessage, Command) == 20);
static_assert(offsetof(ReportTextsMessage, Texts) == 24);

DebugHistory& Log() { return KXMainCoordinator::GetDebugHistory(); }

}  // namespace

// Read once, by the constructor; a coordinator that already exists keeps the source it copied into
// m_statistics.
KXGeneralCoordinator::StatisticsSource KXGeneralCoordinator::s_statistics;

void KXGeneralCoordinator::SetStatisticsSource(StatisticsSource source) { s_statistics = std::move(source); }

// Member order matters here. The callback given to m_translations writes to m_reportTexts, which
// the class declares earlier, so the texts exist before the callback can run and outlive it on
// destruction.
KXGeneralCoordinator::KXGeneralCoordinator(UIHandlerRouter* router)
    : m_router(router),
      m_restoreDefaultsPopup(router, "RestoreDefaultSettingsPopup", 3364, 3367, kYes, kNoObject, kNo),
      m_listFullPopup(router, "KXAddListItemErrorFullPopup", 2863, 2887, kAccept, kNoObject, kNoObject),
      m_duplicateEntryPopup(router, "KXAddListItemErrorDuplicatePopup", 5410, 5411, kAccept, kNoObject, kNoObject),
      m_mainPage(router),
      m_portSettings(router),
      m_almostFullAlarm(router, "InternalMemoryAlmostFullAlarm", 1401, 1402, 64, kAccept, kNoObject, kNoObject,
                        kNoObject, kWarningNumber, kWarningLabel),
      m_fullAlarm(router, "InternalMemoryFullAlarm", 1404, 1405, 128, kAccept, kNoObject, kNoObject, kNoObject,
                  kWarningNumber, kWarningLabel),
      m_agreement(router),
      m_agreementConfirm(router),
      m_dataCleanup(router),
      m_translations(router, [this](const KXTranslationStringContainer::Map& texts) { m_reportTexts.Replace(texts); }),
      m_combinedAccuracyLoss(router, "CoverageAndGuidanceAccuracyLoss", 6977, 6786, 6782, kNoObject),
      m_coverageAccuracyLoss(router, "CoverageAccuracyLoss", 6774, 6773, 6782, 6768),
      m_guidanceAccuracyLoss(router, "GuidanceAccuracyLoss", 6976, 6778, 6777, kNoObject),
      m_duplicateEntryAlarm(router, "DuplicateEntryAlarm", 1100, 1169, 64, kAccept, kNoObject, kNoObject, kNoObject,
                            kWarningNumber, kWarningLabel),
      m_mobileProcessorAlarm(router, "MobileProcessorDetectedAlarm", 1054, 1167, 128, kAccept, kNoObject, kNoObject,
                             kNoObject, kWarningNumber, kWarningLabel),
      m_incompleteTransferAlarm(router, "IncompleteDataTransferAlarm", 1416, 1417, 128, kAccept, kNoObject, kNoObject,
                                kNoObject, kWarningNumber, kWarningLabel),
      m_statistics(s_statistics ? s_statistics : StatisticsSource(&FileSystemService::InstanceSystemFlashStats)),
      m_portControl(kPortControlQueue),
      m_documentation(kDocumentationQueue)
{
    // The callback covers later changes of the strings; this takes over those already held at
    // construction.
    m_reportTexts.Replace(m_translations.GetStrings());
    // The handle is kept because the destructor needs it to take the handler off the router, which
    // would otherwise go on calling a destroyed object.
    m_defaultNameDelegate =
        m_router->AddHandler(this, &KXGeneralCoordinator::OnDefaultName, kDefaultNameString, UI_ANY_ID);
    MaskManagerSetDefaultPage("KXCormiraMain");
    // Comes after the texts are filled, so the address sent out already leads to usable strings.
    SendReportTexts();
}

KXGeneralCoordinator::~KXGeneralCoordinator() { m_router->RemoveHandler(m_defaultNameDelegate); }

int KXGeneralCoordinator::ProcessMessage(const IPCMessage& message)
{
    // Byte 20 is the first one after the header, so a size above 20 means that the one-byte state
    // read below is really there. The result is 1 for every message, known or not.
    switch (message.Type()) {
    case MT_APPS_PORT_USE_REPORT: {
        // The display has two ports: a report of any other, or one cut
        // short, says nothing about them.
        if (message.Size() < sizeof(PortAssignmentMessage))
            break;
        // Ports 0 and 1 index the two-entry array directly; the test below keeps a port such as 2
        // from writing past its end.
        const auto report = message.As<PortAssignmentMessage>();
        if (report.Port < 2)
            m_portAssignment[report.Port] = report.Use;
        break;
    }
    case MT_ISO_TASKDATA_DB_STATUS: {
        // Unlike a short recording report, which is ignored, a status message without its state
        // byte counts as a closed database.
        const bool open = message.Size() > 20 && message.Bytes()[20] != 0;
        m_mainPage.SetTaskDataReady(open);
        m_dataCleanup.SetTaskDataOpen(open);
        break;
    }
    case MT_RECORD_STATE:
        // A report cut short says nothing about recording.
        if (message.Size() > 20)
            m_dataCleanup.SetRecordingActive(message.Bytes()[20] != 0);
        break;
    default:
        break;
    }
    return 1;
}

void KXGeneralCoordinator::ResetOnTaskStart()
{
    // The alarm flags are cleared before CheckFlashMemory runs, so a memory that is still low
    // raises its alarm again after a restart of the task.
    m_lowAlarmShown = 0;
    m_fullAlarmShown = 0;
    ApplyAgreementState();
    CheckFlashMemory();
    m_appsSettings.ClearAgreementDeclined();
    m_accuracyCheckedSinceStart = 0;
}

// Turns the free percentage into one of three bands: above 15 is normal, 11 to 15 is low, 10 or
// less is full. Each alarm flag clears the other one when its alarm is shown, so crossing from one
// band to the other and back warns again, while staying in the low band warns once.
void KXGeneralCoordinator::CheckFlashMemory()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    // During a transfer the check is left out altogether, so the figures and alarm flags stay as
    // they were.
    if (main != nullptr && main->GetDataManagerCoordinator().IsTransferInProgress())
        return;
    const FSMediaStats stats = m_statistics ? m_statistics() : FSMediaStats{};
    if (stats.Valid == 0) {
        // Logged once per spell of invalid statistics; the next valid reading rearms it. The last
        // good figures remain in place meanwhile.
        if (m_statsInvalidLogged == 0) {
            DebugHistoryLog(Log(), "Flash Memory stats are not valid!\n");
            m_statsInvalidLogged = 1;
        }
        return;
    }
    // Shifting by 20 divides by 1,048,576 and drops the remainder: 52,428,800 free bytes give 50,
    // and anything below 1,048,576 gives 0.
    m_freeMegabytes = stats.BytesFree >> 20;
    m_usedPercent = static_cast<std::uint8_t>(stats.PercentFree > 100 ? 100 : 100 - stats.PercentFree);
    // Leaving both alarm bands rearms both alarms. With 16 percent free nothing is shown, and a
    // later fall to 15 shows the low alarm.
    if (stats.PercentFree > 15) {
        m_fullAlarmShown = 0;
        m_lowAlarmShown = 0;
        m_statsInvalidLogged = 0;
        return;
    }
    m_statsInvalidLogged = 0;
    if (stats.PercentFree > 10) {
        if (m_lowAlarmShown == 0) {
            DebugHistoryLog(Log(), "Flash Memory Low ERROR!\n");
            MaskManagerShowWarning("InternalMemoryAlmostFullAlarm");
            m_lowAlarmShown = 1;
            m_fullAlarmShown = 0;
        }
        return;
    }
    const bool recording = main != nullptr && main->GetDataManagerCoordinator().IsRecordingInProgress();
    // While recording runs, the full alarm comes back at every check even if it was shown before;
    // otherwise it is shown once until the band changes or the task starts again.
    if (m_fullAlarmShown == 0 || recording) {
        DebugHistoryLog(Log(), "Flash Memory Exhausted ERROR!\n");
        MaskManagerShowWarning("InternalMemoryFullAlarm");
        m_fullAlarmShown = 1;
        m_lowAlarmShown = 0;
    }
}

// Treats the ground as flat, with the same metres per degree over the whole distance. At 111,000
// metres per degree, a latitude difference of 30 degrees alone gives 3,330,000 metres, beyond
// kAccuracyLossMetres, while 28 degrees gives 3,108,000 and stays within it.
double KXGeneralCoordinator::ReferenceDistance(bool positionValid, double latitude, double longitude,
                                               double metresPerDegreeLatitude, double metresPerDegreeLongitude,
                                               double referenceLatitude, double referenceLongitude)
{
    // The -1 is below any loss limit, so callers can compare the result without a separate test
    // for missing data.
    if (!positionValid || latitude == 0.0 || longitude == 0.0 || referenceLatitude == 0.0 || referenceLongitude == 0.0)
        return -1.0;
    const double north = (latitude - referenceLatitude) * metresPerDegreeLatitude;
    const double east = (longitude - referenceLongitude) * metresPerDegreeLongitude;
    return std::sqrt(north * north + east * east);
}

// Both distances are computed whatever the bits in checks say. The bits decide which single popup
// may open; popups that no longer apply are closed regardless, and the combined popup opens when
// both references are lost.
void KXGeneralCoordinator::ShowAccuracyLossAlarms(std::uint8_t checks)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    const KXGPSDataModel::Position& position = main->GetGPSDataModel().GetFirstReceiverPosition();
    if (!position.valid) {
        // Without a position the requested checks are remembered, to be read through
        // GetPendingAccuracyChecks and asked for again.
        m_pendingAccuracyChecks |= checks;
        return;
    }
    // Clears just the checks handled now: pending 0x03 with checks 0x01 leaves 0x02.
    m_pendingAccuracyChecks &= static_cast<std::uint8_t>(~checks);
    const auto distanceTo = [&](double referenceLatitude, double referenceLongitude) {
        return ReferenceDistance(position.valid, position.latitude, position.longitude,
                                 position.metresPerDegreeLatitude, position.metresPerDegreeLongitude, referenceLatitude,
                                 referenceLongitude);
    };
    // GetReferencePoint returns by value; binding the result to a const reference keeps it alive
    // to the end of the function.
    const KXGuidanceCoordinator::ReferencePoint& guidance = main->GetGuidanceCoordinator().GetReferencePoint();
    const KXDiagnosticsCoordinator::ReferencePoint& coverage = main->GetDiagnosticsCoordinator().GetCoverageReference();
    const bool guidanceLost = distanceTo(guidance.latitude, guidance.longitude) > kAccuracyLossMetres;
    const bool coverageLost = distanceTo(coverage.latitude, coverage.longitude) > kAccuracyLossMetres;
    if (guidanceLost && coverageLost) {
        // The single popups give way to the combined one, so the operator does not get the same
        // loss twice.
        MaskManagerClosePopup("GuidanceAccuracyLoss");
        MaskManagerClosePopup("CoverageAccuracyLoss");
        MaskManagerShowPopup("CoverageAndGuidanceAccuracyLoss");
        return;
    }
    MaskManagerClosePopup("CoverageAndGuidanceAccuracyLoss");
    if (!guidanceLost)
        MaskManagerClosePopup("GuidanceAccuracyLoss");
    else if ((checks & kGuidanceCheck) != 0)
        MaskManagerShowPopup("GuidanceAccuracyLoss");
    if (!coverageLost)
        MaskManagerClosePopup("CoverageAccuracyLoss");
    else if ((checks & kCoverageCheck) != 0)
        MaskManagerShowPopup("CoverageAccuracyLoss");
}

void KXGeneralCoordinator::AcceptAgreementUntilRestart()
{
    // The answer must be set before ApplyAgreementState, which reads it back to decide on the
    // region masks.
    m_appsSettings.SetAgreementAccepted(true);
    MaskManagerEndWizard();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    }
    ApplyAgreementState();
}

void KXGeneralCoordinator::DeclineAgreement()
{
    m_appsSettings.SetAgreementDeclined();
    ApplyAgreementState();
    // Until now only the agreement, an alarm mask, was in front: without its
    // home page the display's working set would leave the screen to the
    // terminal's own pages, and the operator would not see why.
    UIManager::SetRegionMask(kHomePageRegion, kWorkingSetObject);
    ShowApplicationDisabledPage();
}

void KXGeneralCoordinator::AcceptAgreement()
{
    m_appsSettings.StoreAgreementAccepted();
    ApplyAgreementState();
    MaskManagerEndWizard();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    }
}

// Hands the two regions over once the agreement is accepted, but takes nothing back when it is
// not. The map mode is updated in both cases.
void KXGeneralCoordinator::ApplyAgreementState()
{
    if (m_appsSettings.IsAgreementAccepted()) {
        UIManager::SetRegionMask(kHomePageRegion, kWorkingSetObject);
        UIManager::SetRegionMask(kSecondRegion, kSecondRegionMask);
    }
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetMappingCoordinator().UpdateLeftMapMode();
}

// The one page that says the applications are disabled, whether the
// agreement was declined or data management holds the data.
void KXGeneralCoordinator::ShowApplicationDisabledPage() { MaskManagerShowPage("KXCormiraAppDisabled"); }

// Answers whether work is under way that should not be disturbed, not whether the applications are
// allowed to run. A valve or sensor calibration in progress counts too.
bool KXGeneralCoordinator::IsApplicationEnabled() const
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return false;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    return main->GetBoundaryCoordinator().IsRecording() || main->GetMappingCoordinator().IsCoverageRecording() ||
           guidance.GetCompQJDataModel().IsCalibrationInProgress() || guidance.IsHelmsureEngaged();
}

void KXGeneralCoordinator::SendPortSetting(std::uint8_t port, std::uint32_t use)
{
    // m_portAssignment is left alone on purpose: it follows the report handled in ProcessMessage,
    // so a refused request leaves no wrong value behind.
    auto request = IPCMakeMessage<PortAssignmentMessage>(MT_APPS_PORT_SET_USE);
    request.Port = port;
    request.Use = use;
    if (m_portControl.SendMessage(&request, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXGeneralCoordinator::SendPortSetting ERROR!\n");
}

void KXGeneralCoordinator::SendReportTexts()
{
    auto message = IPCMakeMessage<ReportTextsMessage>(MT_ISODOC_SETUP_STATUS);
    message.Command = kReportTextsCommand;
    // The holder's address stays the same when Replace changes its strings, so new translations
    // need no second message.
    message.Texts = &m_reportTexts;
    if (m_documentation.SendMessage(&message, 0, 0) != 0)
        DebugHistoryLog(Log(), "KXGeneralCoordinator::SendReportTexts ERROR!\n");
}

void KXGeneralCoordinator::OnDefaultName(UIStringValueEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    BDC_SetupRoot* root = main != nullptr && main->HasBDCSetupData() ? main->BDCSetupData() : nullptr;
    if (root != nullptr) {
        // The lock covers the change to the setup data and is released at the end of this block,
        // before the page refresh is requested.
        BDC_SetupRootLock lock(root);
        root->ResolveClientFarmField(std::string(event->GetString(), event->GetLength()));
    }
    m_mainPage.RequestRefresh(false);
}

void KXGeneralCoordinator::OpenClientCleanup() { m_dataCleanup.ShowClients(); }
void KXGeneralCoordinator::OpenFarmCleanup() { m_dataCleanup.ShowAllFarms(); }
void KXGeneralCoordinator::OpenFarmCleanupFromList() { m_dataCleanup.ShowFarmsOfClient(); }
void KXGeneralCoordinator::OpenFieldCleanup() { m_dataCleanup.ShowAllFields(); }
void KXGeneralCoordinator::OpenFieldCleanupFromList() { m_dataCleanup.ShowFieldsOfFarm(); }
