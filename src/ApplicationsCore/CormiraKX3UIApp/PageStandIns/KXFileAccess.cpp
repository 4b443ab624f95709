#include "CormiraKX3UIApp/PageStandIns/KXFileAccess.hpp"

#include "CormiraKX3UIApp/KXMainCoordinator.hpp"

KXFileAccess::KXFileAccess(UIHandlerRouter* router)
    : UIPopupPage(router, kDataMask, "KXFileAccess", kCancelButton, 0xFFFF, 0xFFFF)
{
}

void KXFileAccess::CancelEvent()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetDataManagerCoordinator().CancelTransfer();
    UIPopupPage::CancelEvent();
}
