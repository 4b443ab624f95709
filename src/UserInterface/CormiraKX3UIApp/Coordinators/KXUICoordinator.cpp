#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXPageStateController.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskControllerCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kEasyStartCancelKey = 2174;
// The help mask and the left region's popup mask.
constexpr std::uint16_t kHelpMask = 3833;
constexpr std::uint16_t kLeftRegionPopupMask = 5888;
constexpr std::uint8_t kLeftRegionMaskExtra = 101;

struct ObjectPointer {
    std::uint16_t pointer;
    std::uint16_t value;
};
constexpr ObjectPointer kPointers[] = {{6997, 6995}, {6998, 6996}, {6989, 6985}, {6991, 6986}};
// What the advanced model shows differently from the pool.
constexpr std::uint16_t kBasicOnlyObject = 7048;
constexpr std::uint16_t kAdvancedOnlyObject = 7049;
constexpr std::uint16_t kAdvancedEmptyPointers[] = {3102, 3353, 2492, 3646};

KXMainCoordinator& Main() { return *KXMainCoordinator::Instance(); }

}  // namespace

KXUICoordinator::KXUICoordinator(UIHandlerRouter* router) : m_router(router), m_settingsSoftKeyMask(router)
{
    m_workingSetActiveHandle = m_router->AddPageEventHandler(this, &KXUICoordinator::OnWorkingSetActive,
                                                             UI_PAGE_WORKING_SET_ACTIVE, UI_ANY_ID);
    m_terminalStateHandle =
        m_router->AddPageEventHandler(this, &KXUICoordinator::OnTerminalState, UI_PAGE_TERMINAL_STATE, UI_ANY_ID);
}

KXUICoordinator::~KXUICoordinator()
{
    for (std::uint32_t handle : {m_easyStartCancelHandle, m_workingSetActiveHandle, m_workingSetInactiveHandle,
                                 m_terminalStateHandle, m_wizardEndedHandle})
        m_router->RemoveHandler(handle);
}

void KXUICoordinator::Initialize()
{
    m_initialized = true;
    Main().GetGeneralCoordinator().GetAppsSettings().SetAgreementAccepted(false);
}

void KXUICoordinator::InitializeHandlers()
{
    m_easyStartCancelHandle =
        m_router->AddHandler(this, &KXUICoordinator::OnEasyStartCancel, kEasyStartCancelKey, UI_ANY_ID);
    m_workingSetInactiveHandle = m_router->AddPageEventHandler(this, &KXUICoordinator::OnWorkingSetInactive,
                                                               UI_PAGE_WORKING_SET_INACTIVE, UI_ANY_ID);
    m_wizardEndedHandle =
        m_router->AddPageEventHandler(this, &KXUICoordinator::OnWizardEnded, UI_PAGE_WIZARD_ENDED, UI_ANY_ID);

    UIManager::ChangeMaskSize(kHelpMask, 160, 400, kLeftRegionMaskExtra);
    UIManager::ChangeMaskSize(kLeftRegionPopupMask, 160, 480, kLeftRegionMaskExtra);
    for (const ObjectPointer& p : kPointers)
        UIManager::ChangeNumericValueShort(p.pointer, p.value);
    if (!KXMainCoordinator::IsAdvancedDisplay())
        return;
    UIManager::ShowHideObject(kBasicOnlyObject, false);
    UIManager::ShowHideObject(kAdvancedOnlyObject, true);
    for (std::uint16_t pointer : kAdvancedEmptyPointers)
        UIManager::ChangeNumericValueShort(pointer, 0xFFFF);
}

bool KXUICoordinator::CheckBlockingPage()
{
    KXGeneralCoordinator& general = Main().GetGeneralCoordinator();
    if (general.GetAppsSettings().IsAgreementDeclined()) {
        general.ShowApplicationDisabledPage();
        return false;
    }
    if (!general.GetAppsSettings().IsAgreementAccepted()) {
        MaskManagerShowPage("KXSoftwareLicenseAgreement");
        return false;
    }
    if (Main().GetDataManagerCoordinator().AreApplicationsDisabled()) {
        MaskManagerShowPage("KXCormiraAppDisabled");
        return false;
    }
    return true;
}

void KXUICoordinator::ShowMainPage()
{
    if (CheckBlockingPage())
        MaskManagerShowPage("KXCormiraMain");
}

void KXUICoordinator::EndWizardAndShowMainPage()
{
    MaskManagerEndWizard();
    LeaveEasyStart();
    ShowMainPage();
}

int KXUICoordinator::ShowRunPage()
{
    LeaveEasyStart();
    if (!CheckBlockingPage())
        return 0;
    MaskManagerEndWizard();
    if (Main().GetSetupCoordinator().GetRunPageDisabledPage().IsRunPageDisabled()) {
        ShowMainPage();
        MaskManagerShowPopup("KXRunPageDisabled");
        return 1;
    }
    MaskManagerCloseAllPopups();
    Main().GetPageStateController().SetMode(0);
    Main().GetPageStateController().ApplySoftKeyMasks();
    KXMappingCoordinator& mapping = Main().GetMappingCoordinator();
    mapping.ClearViewFlag();
    mapping.ShowRunPage();
    mapping.RefreshMap();
    return 1;
}

void KXUICoordinator::OpenSetupWizard()
{
    if (Main().GetDataManagerCoordinator().AreApplicationsDisabled()) {
        MaskManagerShowPopup("SetupWizardDisabledPopup");
        return;
    }
    MaskManagerSetLeftRegionVisible(true);
    Main().GetSetupCoordinator().BuildWizard(KXSetupCoordinator::kEasyStartModeSetup);
    m_easyStartActive = true;
    Main().GetGuidanceCoordinator().NotifyEasyStart(true);
}

void KXUICoordinator::LeaveEasyStart()
{
    m_easyStartActive = false;
    Main().GetGuidanceCoordinator().NotifyEasyStart(false);
    MaskManagerSetLeftRegionVisible(false);
}

void KXUICoordinator::ShowQuickChange(std::uint32_t wizardType, const char* popup)
{
    if (Main().GetDataManagerCoordinator().AreApplicationsDisabled())
        return;
    if (!IsSetupComplete()) {
        MaskManagerShowPopup(popup);
        return;
    }
    MaskManagerSetLeftRegionVisible(true);
    Main().GetSetupCoordinator().BuildWizard(wizardType);
}

void KXUICoordinator::ShowQuickChangeWidth() { ShowQuickChange(1, "QuickChangeWidthPopup"); }
void KXUICoordinator::ShowQuickChangeField() { ShowQuickChange(2, "QuickChangeFieldPopup"); }
void KXUICoordinator::ShowQuickChangeGuidance() { ShowQuickChange(3, "QuickChangeGuidancePopup"); }
void KXUICoordinator::ShowQuickChangeDoc() { ShowQuickChange(4, "QuickChangeDocPopup"); }

bool KXUICoordinator::IsSetupComplete() const { return Main().GetSetupCoordinator().IsSetupComplete(); }

void KXUICoordinator::ShowPopupOrLeftRegionPage(const std::string& popup, const std::string& leftRegionPage)
{
    if (m_easyStartActive)
        MaskManagerShowPopup(popup);
    else
        MaskManagerShowLeftRegionPage(leftRegionPage);
}

void KXUICoordinator::OnWorkingSetActive(UIPageEvent* event)
{
    m_ownWorkingSetActive = true;
    MaskManagerShowLeftRegionPageById(0xFFFF);
    KXGeneralCoordinator& general = Main().GetGeneralCoordinator();
    if (!general.IsAccuracyCheckedSinceStart()) {
        general.ShowAccuracyLossAlarms(KXGeneralCoordinator::kGuidanceCheck | KXGeneralCoordinator::kCoverageCheck);
        general.SetAccuracyCheckedSinceStart(true);
    }
    Main().GetMappingCoordinator().OnWorkingSetChange(event->GetId());
}

void KXUICoordinator::OnTerminalState(UIPageEvent*) { ShowRunPage(); }

void KXUICoordinator::OnEasyStartCancel(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        LeaveEasyStart();
}

void KXUICoordinator::OnWorkingSetInactive(UIPageEvent* event)
{
    m_ownWorkingSetActive = false;
    Main().GetMappingCoordinator().OnWorkingSetChange(event->GetId());
}

void KXUICoordinator::OnWizardEnded(UIPageEvent*) { LeaveEasyStart(); }
