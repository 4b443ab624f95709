#include "CormiraKX3UIApp/PageStandIns/KXDataManagerWarningPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

KXDataManagerWarningPage::KXDataManagerWarningPage(UIHandlerRouter* router, const std::string& name,
                                                   std::uint16_t firstText, std::uint16_t secondText)
    : UIGenericWarningPage(router, name, firstText, secondText, 128, 1143, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002)
{
}

void KXDataManagerWarningPage::EndTransfer()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    main->GetDataManagerCoordinator().ResetTransfer();
    main->GetUICoordinator().ShowRunPage();
}

void KXDataManagerWarningPage::AcceptEvent()
{
    UIGenericWarningPage::AcceptEvent();
    EndTransfer();
}

void KXDataManagerWarningPage::ACKEvent()
{
    UIGenericWarningPage::ACKEvent();
    EndTransfer();
}
