#include "CormiraKX3UIApp/Pages/Diagnostics/KXGPSDiagnosticsPages.hpp"

#include "CormiraKX3UIApp/Coordinators/KXDiagnosticsCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"

namespace {

namespace pool = kx3::cormira;
using Coordinator = KXDiagnosticsCoordinator;

constexpr std::uint32_t kRefreshMs = 1000;

KXGPSDataModel* Model()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    return main == nullptr ? nullptr : &main->GetGPSDataModel();
}

}  // namespace

KXGPSDiagnostics1::KXGPSDiagnostics1(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXGPSDiagnostics1.id, "KXGPSDiagnostics1",
                         {kRefreshMs, Coordinator::kGPS1, {{5062, "KXGPSDiagnostics2"}}, {5060}, {}}),
      m_receivers{KXGPSDiagnosticsControl1(0), KXGPSDiagnosticsControl1(1)}
{
}

void KXGPSDiagnostics1::Refresh()
{
    KXGPSDataModel* model = Model();
    if (model == nullptr)
        return;
    for (KXGPSDiagnosticsControl1& receiver : m_receivers)
        receiver.Fill(*model);
}

void KXGPSDiagnostics1::RefreshReceiver(std::size_t receiver)
{
    if (KXGPSDataModel* model = Model())
        m_receivers[receiver == 1 ? 1 : 0].UpdateSignal(*model);
}

KXGPSDiagnostics2::KXGPSDiagnostics2(UIHandlerRouter* router)
    : KXDiagnosticsFrame(
          router, pool::KXGPSDiagnostics2.id, "KXGPSDiagnostics2",
          {kRefreshMs, Coordinator::kGPS2, {{5488, "KXGPSDiagnostics3"}, {5486, "KXGPSDiagnostics1"}}, {}, {}}),
      m_receivers{KXGPSDiagnosticsControl2(0), KXGPSDiagnosticsControl2(1)}
{
}

void KXGPSDiagnostics2::Refresh()
{
    if (const KXGPSDataModel* model = Model())
        for (KXGPSDiagnosticsControl2& receiver : m_receivers)
            receiver.Fill(*model);
}

void KXGPSDiagnostics2::InitializePage()
{
    for (KXGPSDiagnosticsControl2& receiver : m_receivers)
        receiver.Reinitialize();
    KXDiagnosticsFrame::InitializePage();
}

KXGPSDiagnostics3::KXGPSDiagnostics3(UIHandlerRouter* router)
    : KXDiagnosticsFrame(router, pool::KXGPSDiagnostics3.id, "KXGPSDiagnostics3",
                         {kRefreshMs, Coordinator::kGPS3, {{5541, "KXGPSDiagnostics2"}}, {5542}, {}}),
      m_receivers{KXGPSDiagnosticsControl3(0), KXGPSDiagnosticsControl3(1)}
{
}

void KXGPSDiagnostics3::Refresh()
{
    if (const KXGPSDataModel* model = Model())
        for (KXGPSDiagnosticsControl3& receiver : m_receivers)
            receiver.Fill(*model);
}
