#include "CormiraKX3UIApp/Pages/Setup/KXModeSetup.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kCancel = 1141;
constexpr std::uint16_t kNone = 0xFFFF;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

KXModeSetup::KXModeSetup(UIHandlerRouter* router)
    : KXEasyStartPage(router, kDataMask, "KXModeSetup", {}),
      m_startedPopup(router, "SetupWizardStartedPopup", 7566, 7567, kAccept, kCancel, kNone)
{
    m_delegates = {
        router->AddHandler(this, &KXModeSetup::OnBasicSetup, kBasicSetupButton, UI_ANY_ID),
        router->AddHandler(this, &KXModeSetup::OnFullSetup, kFullSetupButton, UI_ANY_ID),
        router->AddPageEventHandler(this, &KXModeSetup::OnStartedAccepted, UI_PAGE_ACCEPT,
                                    m_startedPopup.GetPageHandle()),
    };
}

KXModeSetup::~KXModeSetup()
{
    if (GetRouter() != nullptr)
        for (std::uint32_t handle : m_delegates)
            GetRouter()->RemoveHandler(handle);
}

void KXModeSetup::ShowPage()
{
    if (KXMainCoordinator* main = Main())
        m_standardMode = main->GetGeneralCoordinator().GetAppsSettings().GetStandardModeState();
    KXEasyStartPage::ShowPage();
}

void KXModeSetup::PreviousEvent()
{
    // Back from the first step ends the wizard, so easy start ends with it
    // and nothing shows the main page over the page from before.
    if (KXMainCoordinator* main = Main())
        main->GetUICoordinator().LeaveEasyStart();
    CommitWizardValues();
    UIWizardPage::PreviousEvent();
}

void KXModeSetup::StoreStandardMode(bool standard)
{
    m_standardMode = standard;
    if (KXMainCoordinator* main = Main())
        main->GetGeneralCoordinator().GetAppsSettings().SetStandardModeState(standard);
}

void KXModeSetup::OnBasicSetup(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    if (main->GetDataManagerCoordinator().AreApplicationsDisabled()) {
        MaskManagerShowPopup("SetupWizardDisabledPopup");
        PreviousEvent();
        return;
    }
    if (m_standardMode && main->GetSetupCoordinator().IsAnySetupDone()) {
        MaskManagerShowPopup("SetupWizardStartedPopup");
        return;
    }
    RunBasicSetup();
}

void KXModeSetup::OnStartedAccepted(UIPageEvent*)
{
    StoreStandardMode(false);
    RunBasicSetup();
}

void KXModeSetup::RunBasicSetup()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXSetupCoordinator& setup = main->GetSetupCoordinator();
    if (!setup.CommitBasicWizardValues()) {
        MaskManagerShowPopup("BasicSetupFailedPopup");
        return;
    }
    setup.BuildWizard(KXSetupCoordinator::kBasicSetupSteps);
    NextEvent();
}

void KXModeSetup::OnFullSetup(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().BuildWizard(KXSetupCoordinator::kMachineSteps);
    StoreStandardMode(true);
    NextEvent();
}
