#include "CormiraKX3UIApp/PageStandIns/KXAgreementConfirm.hpp"

#include "CormiraKX3UIApp/Coordinators/KXGeneralCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXAgreementConfirm::KXAgreementConfirm(UIHandlerRouter* router)
    : UIWarningPage(router, kDataMask, "KXAgreementConfirm", 255, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002, "")
{
    if (router != nullptr)
        m_confirmHandle = router->AddHandler(this, &KXAgreementConfirm::OnConfirm, kConfirmButton, GetPageHandle());
}

KXAgreementConfirm::~KXAgreementConfirm()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_confirmHandle);
}

void KXAgreementConfirm::ShowPage()
{
    UIManager::ChangeNumericValueShort(kx3::cormira::AgreementConfirmPointer, kConfirmButton);
    UIWarningPage::ShowPage();
}

void KXAgreementConfirm::OnConfirm(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    // Both warnings go before the coordinator shows the main page.
    Close();
    MaskManagerCloseWarning("KXSoftwareLicenseAgreement");
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetGeneralCoordinator().ConfirmAgreement();
}
