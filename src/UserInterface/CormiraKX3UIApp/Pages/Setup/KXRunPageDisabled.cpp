#include "CormiraKX3UIApp/Pages/Setup/KXRunPageDisabled.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

// Tracking modes (the guidance coordinator's numbering) that cannot guide
// without a line chosen; every mode above the last known one counts too.
bool ModeNeedsALine(std::int32_t mode) { return mode == 2 || mode == 4 || mode == 5 || mode > 7; }

}  // namespace

KXRunPageDisabled::KXRunPageDisabled(UIHandlerRouter* router)
    : KXInteractivePopupPage(router, "KXRunPageDisabled", kTitle, kMessage, kSetupWizard | kGuidanceQuickChange, 0xFFFF,
                             0xFFFF)
{
    if (router != nullptr)
        m_acceptHandle = router->AddHandler(this, &KXRunPageDisabled::OnAccept, kAcceptButton, GetPageHandle());
}

KXRunPageDisabled::~KXRunPageDisabled()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_acceptHandle);
}

bool KXRunPageDisabled::IsRunPageDisabled() const
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr || !main->GetSetupCoordinator().IsSetupComplete())
        return true;
    const KXGuidanceDataModel& guidance = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    if (!guidance.GetSelectedTrack().GetID().IsUndefined())
        return false;
    return ModeNeedsALine(guidance.GetTrackingMode());
}

void KXRunPageDisabled::ShowPage()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main != nullptr && main->GetSetupCoordinator().IsSetupComplete())
        SetExtraButton1(kGuidanceQuickChangeButton, kGuidanceQuickChangeText);
    else
        SetExtraButton1(kSetupWizardButton, kSetupWizardText);
    UIGenericPopupPage::ShowPage();
}

void KXRunPageDisabled::OnAccept(UIButtonActivationEvent* event)
{
    // The accept button is shared: act only for a release on this popup.
    if (event->GetKeyActivationCode() != 0 || !IsShown())
        return;
    MaskManagerEndWizard();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance()) {
        main->GetUICoordinator().LeaveEasyStart();
        main->GetUICoordinator().ShowMainPage();
    }
}
