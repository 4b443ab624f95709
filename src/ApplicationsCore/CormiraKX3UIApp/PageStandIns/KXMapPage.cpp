#include "CormiraKX3UIApp/PageStandIns/KXMapPage.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"

KXMapPage::KXMapPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name,
                     const std::string& mapName, KXMapViewSettings& settings, std::int32_t viewKind,
                     std::uint16_t picture, std::uint16_t width, std::uint16_t height, const std::string& nextView,
                     const std::string& otherSize)
    : UIWizardPage(router, dataMask, name, ""),
      m_name(name),
      m_mapName(mapName),
      m_settings(settings),
      m_viewKind(viewKind),
      m_picture(picture),
      m_width(width),
      m_height(height),
      m_nextView(nextView),
      m_otherSize(otherSize)
{
    CreatePageTimer(kRefreshMs);
}

void KXMapPage::ShowPage()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->GetMappingCoordinator().OnMapPageShown(GetPageHandle());
    UIWizardPage::ShowPage();
}

void KXMapPage::OnTimer()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return;
    const double error = main->GetGuidanceCoordinator().GetGuidanceDataModel().GetLateralTrackError();
    main->GetLightbarCoordinator().GetLightbarControl().Update(error);
}
