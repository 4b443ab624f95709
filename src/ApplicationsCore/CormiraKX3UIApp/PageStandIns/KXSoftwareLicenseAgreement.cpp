#include "CormiraKX3UIApp/PageStandIns/KXSoftwareLicenseAgreement.hpp"

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

KXSoftwareLicenseAgreement::KXSoftwareLicenseAgreement(UIHandlerRouter* router)
    : UIWarningPage(router, kDataMask, "KXSoftwareLicenseAgreement", 255, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002,
                    "")
{
    if (router != nullptr)
        m_acceptHandle =
            router->AddHandler(this, &KXSoftwareLicenseAgreement::OnAccept, kAcceptButton, GetPageHandle());
}

KXSoftwareLicenseAgreement::~KXSoftwareLicenseAgreement()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_acceptHandle);
}

void KXSoftwareLicenseAgreement::ShowPage()
{
    UIManager::ChangeNumericValueShort(kx3::cormira::AgreementAcceptPointer, kAcceptButton);
    UIWarningPage::ShowPage();
}

void KXSoftwareLicenseAgreement::OnAccept(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        MaskManagerShowWarning("KXAgreementConfirm");
}
