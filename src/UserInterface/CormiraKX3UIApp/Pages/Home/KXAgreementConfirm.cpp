#include "CormiraKX3UIApp/Pages/Home/KXAgreementConfirm.hpp"

#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

KXAgreementConfirm::KXAgreementConfirm(UIHandlerRouter* router)
    : UIWarningPage(router, kDataMask, "KXAgreementConfirm", 255, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002, "")
{
    SetHelpKeyPointer(kx3::cormira::AgreementConfirmHelpKeyPointer.id);
    // Accepting is for good: a stray Enter must not be what accepts.
    SetInputObject(kBackButton);
    m_handles = {
        router->AddHandler(this, &KXAgreementConfirm::OnConfirm, kConfirmButton, GetPageHandle()),
        router->AddHandler(this, &KXAgreementConfirm::OnBack, kBackButton, GetPageHandle()),
    };
}

KXAgreementConfirm::~KXAgreementConfirm()
{
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

void KXAgreementConfirm::ShowPage()
{
    // The mask may not hold its buttons itself (see the pool).
    UIManager::ChangeNumericValueShort(kx3::cormira::AgreementConfirmButtonsPointer.id,
                                       kx3::cormira::AgreementConfirmButtons.id);
    UIWarningPage::ShowPage();
}

void KXAgreementConfirm::OnConfirm(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    // Both warnings go before the coordinator shows the main page, which
    // would otherwise wait behind them.
    Close();
    MaskManagerCloseWarning("KXSoftwareLicenseAgreement");
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGeneralCoordinator().AcceptAgreement();
}

void KXAgreementConfirm::OnBack(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        Close();
}
