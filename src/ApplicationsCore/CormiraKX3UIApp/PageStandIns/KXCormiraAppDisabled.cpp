#include "CormiraKX3UIApp/PageStandIns/KXCormiraAppDisabled.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/UIHandlerRouter.hpp"

KXCormiraAppDisabled::KXCormiraAppDisabled(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXCormiraAppDisabled")
{
    if (router != nullptr)
        m_dataManagementHandle = router->AddHandler(this, &KXCormiraAppDisabled::OnDataManagement,
                                                    kDataManagementButton, GetPageHandle());
}

KXCormiraAppDisabled::~KXCormiraAppDisabled()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_dataManagementHandle);
}

void KXCormiraAppDisabled::OnDataManagement(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event == nullptr || event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    main->GetDataManagerCoordinator().OpenDataManagement();
}
