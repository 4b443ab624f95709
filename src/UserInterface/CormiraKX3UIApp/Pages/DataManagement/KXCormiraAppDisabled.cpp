#include "CormiraKX3UIApp/Pages/DataManagement/KXCormiraAppDisabled.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDataManagerCoordinator.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"

KXCormiraAppDisabled::KXCormiraAppDisabled(UIHandlerRouter* router, KXDataManagerCoordinator& data)
    : UIPage(router, kDataMask, "KXCormiraAppDisabled"), m_data(data)
{
    if (router != nullptr)
        m_dataManagementHandle =
            router->AddHandler(this, &KXCormiraAppDisabled::OnDataManagement, kDataManagementButton, GetPageHandle());
}

KXCormiraAppDisabled::~KXCormiraAppDisabled()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_dataManagementHandle);
}

void KXCormiraAppDisabled::OnDataManagement(UIButtonActivationEvent* event)
{
    if (event == nullptr || event->GetKeyActivationCode() != 0)
        return;
    m_data.StartDataManagement();
}
