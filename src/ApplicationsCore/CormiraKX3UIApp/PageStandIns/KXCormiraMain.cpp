#include "CormiraKX3UIApp/PageStandIns/KXCormiraMain.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXSetupCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {
constexpr std::uint16_t kSetupWizardLabel = 5930;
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
    if (router == nullptr)
        return;
    m_runPageHandle = router->AddHandler(this, &KXCormiraMain::OnRunPage, kRunPageButton, GetPageHandle());
    m_guidanceSettingsHandle =
        router->AddHandler(this, &KXCormiraMain::OnGuidanceSettings, kGuidanceSettingsButton, GetPageHandle());
}

KXCormiraMain::~KXCormiraMain()
{
    if (GetRouter() == nullptr)
        return;
    GetRouter()->RemoveHandler(m_runPageHandle);
    GetRouter()->RemoveHandler(m_guidanceSettingsHandle);
}

void KXCormiraMain::SetTaskDataReady(bool ready)
{
    m_taskDataReady = ready;
    UpdateTaskLine();
}

void KXCormiraMain::UpdateTaskLine() {}

void KXCormiraMain::DropTaskData() { SetTaskDataReady(false); }

void KXCormiraMain::OnRunPage(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    if (main->GetSetupCoordinator().GetRunPageDisabledPage().IsRunPageDisabled()) {
        MaskManagerShowPopup("KXRunPageDisabled");
        return;
    }
    main->GetMappingCoordinator().ShowRunPage();
}

void KXCormiraMain::OnGuidanceSettings(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        MaskManagerShowPopup("KXGuidanceSettings");
}
