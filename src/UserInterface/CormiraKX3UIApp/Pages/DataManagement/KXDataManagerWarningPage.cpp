#include "CormiraKX3UIApp/Pages/DataManagement/KXDataManagerWarningPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

KXDataManagerWarningPage::KXDataManagerWarningPage(UIHandlerRouter* router, KXDataManagerCoordinator& data,
                                                   const std::string& name, std::uint16_t firstText,
                                                   std::uint16_t secondText, std::uint16_t code)
    : UIGenericWarningPage(router, name, firstText, secondText, 128, 1143, 0xFFFF, 0xFFFF, 0xFFFF, code, 1002),
      m_data(data)
{
}

void KXDataManagerWarningPage::EndTransfer()
{
    m_data.ResetTransfer();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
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
