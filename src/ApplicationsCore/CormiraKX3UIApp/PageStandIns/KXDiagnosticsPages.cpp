#include "CormiraKX3UIApp/PageStandIns/KXDiagnosticsPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

KXDiagnosticsPage::KXDiagnosticsPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                                     std::uint32_t type)
    : UIPage(router, dataMask, name), m_type(type)
{
}

void KXDiagnosticsPage::ShowPage()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetDiagnosticsCoordinator().SetCurrentPage(m_type);
    UIPage::ShowPage();
}

void KXDiagnosticsPage::Refresh()
{
    ++m_refreshes;
    RequestRefresh(false);
}

KXGPSDiagnostics1::KXGPSDiagnostics1(UIHandlerRouter* router)
    : KXDiagnosticsPage(router, kx3::cormira::KXGPSDiagnostics1.id, "KXGPSDiagnostics1", 0)
{
}

void KXGPSDiagnostics1::RefreshReceiver(std::size_t receiver)
{
    ++m_receiverRefreshes[receiver < 2 ? receiver : 0];
    Refresh();
}
