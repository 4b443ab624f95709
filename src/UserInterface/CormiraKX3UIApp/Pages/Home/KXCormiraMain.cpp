#include "CormiraKX3UIApp/Pages/Home/KXCormiraMain.hpp"

#include <string>

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kNoVariable = 0xFFFF;
constexpr std::uint16_t kSetupWizardLabel = 5930;

// The layout's pointers and what they point at: the farm and field lines,
// the guidance line and the documentation quick change.
constexpr std::uint16_t kFarmFieldPointer = 3488;
constexpr std::uint16_t kFarmFieldLines = 1295;
constexpr std::uint16_t kGuidancePointer = 3489;
constexpr std::uint16_t kGuidanceLines = 1296;
constexpr std::uint16_t kDocumentationPointer = 2730;
constexpr std::uint16_t kTaskLines = 7218;

// Tracking modes of the guidance business logic.
constexpr std::int32_t kRowFinder = 1;
constexpr std::int32_t kStraight = 2;
constexpr std::int32_t kCurved = 3;
constexpr std::int32_t kABCurves = 4;
constexpr std::int32_t kCircle = 5;

bool Released(const UIButtonActivationEvent* event) { return event->GetKeyActivationCode() == 0; }

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXCormiraMain::KXCormiraMain(UIHandlerRouter* router)
    : UIPage(router, kDataMask, "KXCormiraMain"),
      m_fieldQuickChange(router, "QuickChangeFieldPopup", 5638, 5639, KXInteractivePopupPage::kSetupWizard,
                         KXInteractivePopupPage::kSetupWizardButton, kSetupWizardLabel),
      m_guidanceQuickChange(router, "QuickChangeGuidancePopup", 5640, 5641, KXInteractivePopupPage::kSetupWizard,
                            KXInteractivePopupPage::kSetupWizardButton, kSetupWizardLabel),
      m_widthQuickChange(router, "QuickChangeWidthPopup", 7554, 7555, KXInteractivePopupPage::kSetupWizard,
                         KXInteractivePopupPage::kSetupWizardButton, kSetupWizardLabel),
      m_documentationQuickChange(router, "QuickChangeDocPopup", 7544, 7545, KXInteractivePopupPage::kSetupWizard,
                                 KXInteractivePopupPage::kSetupWizardButton, kSetupWizardLabel)
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    if (router != nullptr) {
        const std::uint16_t page = GetPageHandle();
        m_handles = {
            router->AddHandler(this, &KXCormiraMain::OnDataManagement, kDataManagementButton, page),
            router->AddHandler(this, &KXCormiraMain::OnSetupWizard, kSetupWizardButton, page),
            router->AddHandler(this, &KXCormiraMain::OnWidthQuickChange, kWidthQuickChangeButton, page),
            router->AddHandler(this, &KXCormiraMain::OnFieldQuickChange, kFieldQuickChangeButton, page),
            router->AddHandler(this, &KXCormiraMain::OnRunPage, kRunPageButton, page),
            router->AddHandler(this, &KXCormiraMain::OnGuidanceSettings, kGuidanceSettingsButton, page),
            router->AddHandler(this, &KXCormiraMain::OnGuidanceQuickChange, kGuidanceQuickChangeButton, page),
            router->AddHandler(this, &KXCormiraMain::OnDiagnostics, kDiagnosticsButton, page),
            router->AddHandler(this, &KXCormiraMain::OnDocumentationQuickChange, kDocumentationQuickChangeButton, page),
        };
    }
    // The page has its help: the key is there from the start, before any
    // showing points it again.
    UIManager::ChangeNumericValueShort(kx3::cormira::MainHelpKeyPointer.id, kx3::cormira::HelpKey.id);
    SetHelpKeyPointer(kx3::cormira::MainHelpKeyPointer.id);
    for (UIStringField* line : {&m_farmLine, &m_fieldLine, &m_guidanceLine, &m_taskLine})
        line->SetVariableReference(kNoVariable);
    // Both layouts are the same today; the value still follows the setup so
    // that a layout of its own for an incomplete setup needs no new code.
    for (std::int32_t value : {kSetupIncomplete, kSetupComplete}) {
        m_layout.AddNumericValue(value, kFarmFieldPointer, kFarmFieldLines);
        m_layout.AddNumericValue(value, kGuidancePointer, kGuidanceLines);
        m_layout.AddNumericValue(value, kDocumentationPointer, kDocumentationQuickChangeButton);
        m_layout.AddShowObject(value, kTaskLines);
    }
}

KXCormiraMain::~KXCormiraMain()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXCormiraMain::ShowPage()
{
    RequestRefresh(false);
    KXMainCoordinator* main = Main();
    if (main != nullptr && main->GetUICoordinator().IsHelpPending() &&
        main->GetGeneralCoordinator().GetAppsSettings().IsAgreementAccepted())
        MaskManagerSetLeftRegionVisible(true);
    UIPage::ShowPage();
}

void KXCormiraMain::HidePage()
{
    if (KXMainCoordinator* main = Main())
        main->GetUICoordinator().SetHelpPending(false);
    UIPage::HidePage();
}

void KXCormiraMain::RefreshData()
{
    UpdateLayout();
    UpdateFarmAndField();
    UpdateGuidanceLine();
    UpdateTaskLine();
    UIPage::RefreshData();
}

void KXCormiraMain::SetTaskDataReady(bool ready)
{
    m_taskDataReady = ready;
    UpdateTaskLine();
}

void KXCormiraMain::UpdateLayout()
{
    KXMainCoordinator* main = Main();
    const bool complete = main != nullptr && main->GetSetupCoordinator().IsSetupComplete();
    m_layout.SetValue(complete ? kSetupComplete : kSetupIncomplete);
}

void KXCormiraMain::UpdateFarmAndField()
{
    KXMainCoordinator* main = Main();
    std::string farm;
    std::string field;
    if (main != nullptr && main->HasBDCSetupData() && main->HasCSDRSetupData() &&
        main->GetSetupCoordinator().GetSelectedFarmName(farm) &&
        main->GetSetupCoordinator().GetCurrentFieldName(field)) {
        m_farmLine.SetVariableReference(kNoVariable);
        m_farmLine.SetValue(farm);
        m_fieldLine.SetValue(field);
        return;
    }
    m_farmLine.SetVariableReference(kNoSetupText);
    m_fieldLine.SetValue(std::string());
}

std::uint16_t KXCormiraMain::GuidanceLineText(std::int32_t trackingMode, bool trackDefined)
{
    switch (trackingMode) {
    case kRowFinder:
        return kRowFinderText;
    case kStraight:
    case kABCurves:
    case kCircle:
        return trackDefined ? kNoVariable : kNoTrackText;
    case kCurved:
        return kCurvedText;
    default:
        return kNoGuidanceText;
    }
}

void KXCormiraMain::UpdateGuidanceLine()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    const BDC_NameIDPair& track = model.GetSelectedTrack();
    m_guidanceLine.SetVariableReference(GuidanceLineText(model.GetTrackingMode(), !track.GetID().IsUndefined()));
    // Refused while a fixed text shows, which is what the line wants then.
    m_guidanceLine.SetValue(track.GetName());
}

void KXCormiraMain::UpdateTaskLine()
{
    TaskConfigDataObject* config = TaskConfigDataObject::GetInstance();
    if (config == nullptr) {
        m_taskLine.SetVariableReference(kNoTaskText);
        return;
    }
    std::string designator;
    bool named = false;
    {
        // The configuration record first, then the database: the one order
        // every task that takes both keeps.
        TaskConfigDataObjectLock lock(config);
        if (config->taskId != 0 && m_taskDataReady)
            named = KXTaskDataAccess::Get().GetTaskDesignator(config->taskId, designator);
    }
    if (!named) {
        m_taskLine.SetVariableReference(kNoTaskText);
        return;
    }
    m_taskLine.SetVariableReference(kNoVariable);
    m_taskLine.SetValue(designator);
}

void KXCormiraMain::OnDataManagement(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = Main();
    if (!Released(event) || main == nullptr)
        return;
    if (main->GetGeneralCoordinator().IsApplicationEnabled()) {
        MaskManagerShowPopup("KXCardInUse");
        return;
    }
    main->GetDataManagerCoordinator().StartDataManagement();
}

void KXCormiraMain::OnSetupWizard(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetUICoordinator().OpenSetupWizard();
}

void KXCormiraMain::OnWidthQuickChange(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetUICoordinator().ShowQuickChangeWidth();
}

void KXCormiraMain::OnFieldQuickChange(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetUICoordinator().ShowQuickChangeField();
}

void KXCormiraMain::OnRunPage(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = Main();
    if (!Released(event) || main == nullptr)
        return;
    if (main->GetSetupCoordinator().GetRunPageDisabledPage().IsRunPageDisabled()) {
        MaskManagerShowPopup("KXRunPageDisabled");
        return;
    }
    main->GetMappingCoordinator().ShowRunPage();
}

void KXCormiraMain::OnGuidanceSettings(UIButtonActivationEvent* event)
{
    if (Released(event))
        MaskManagerShowPopup("KXGuidanceSettings");
}

void KXCormiraMain::OnGuidanceQuickChange(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetUICoordinator().ShowQuickChangeGuidance();
}

void KXCormiraMain::OnDiagnostics(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetDiagnosticsCoordinator().ShowCurrentPage();
}

void KXCormiraMain::OnDocumentationQuickChange(UIButtonActivationEvent* event)
{
    if (Released(event) && Main() != nullptr)
        Main()->GetUICoordinator().ShowQuickChangeDoc();
}
