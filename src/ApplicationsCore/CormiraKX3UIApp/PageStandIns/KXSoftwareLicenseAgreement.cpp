#include "CormiraKX3UIApp/PageStandIns/KXSoftwareLicenseAgreement.hpp"

#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"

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

void KXSoftwareLicenseAgreement::OnAccept(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() == 0)
        MaskManagerShowWarning("KXAgreementConfirm");
}
