#include "CormiraKX3UIApp/Pages/Map/KXMapPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXLightbarCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMappingCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXUICoordinator.hpp"

KXMapPage::KXMapPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name, const std::string&,
                     MapViewState& state, std::int32_t viewMode, std::uint16_t picture, std::uint16_t width,
                     std::uint16_t, const std::string& togglePage, const std::string& fullPage,
                     const std::string& helpPage)
    : UIWizardPage(router, dataMask, name, helpPage),
      m_name(name),
      m_viewMode(viewMode),
      m_picture(picture),
      m_width(width),
      m_control(router, GetPageHandle(), kMapName, state, picture, width, kMapHeight, viewMode, togglePage, fullPage)
{
    CreatePageTimer(kRefreshMs);
}

KXMapPage::~KXMapPage() = default;

void KXMapPage::ShowPage()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main != nullptr)
        main->GetMappingCoordinator().GetMapView().Update();
    m_control.ApplyView();
    if (m_control.GetViewState().FitPending != 0)
        m_control.ApplyView();
    m_control.Redraw();
    if (main != nullptr)
        main->GetMappingCoordinator().NoteMapPageShown(GetPageHandle());
    UIWizardPage::ShowPage();
}

void KXMapPage::OnTimer()
{
    if (m_control.GetViewState().FitPending != 0)
        m_control.ApplyView();
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    // While another working set is in front the map is not on the screen,
    // and the terminal would take the redraw for the screen it shows.
    if (main->GetUICoordinator().IsOwnWorkingSetActive())
        m_control.Redraw();
    main->GetMappingCoordinator().GetRecordingControl().Tick();
    const double error = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetLateralTrackError();
    main->GetLightbarCoordinator().GetLightbarControl().Update(error);
    UIWizardPage::OnTimer();
}
