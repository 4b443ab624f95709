#pragma once

#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/PageStandIns/KXMapView.hpp"
#include "UISupport/UIWizardPage.hpp"

// Stands in for a run page with its map: the mask, the map's picture and its
// view. While shown it moves the lightbar with the cross-track error five
// times a second. The map itself is not drawn into the picture yet.
class KXMapPage : public UIWizardPage {
public:
    static constexpr std::uint32_t kRefreshMs = 200;
    static constexpr std::uint16_t kMapHeight = 359;

    enum ViewKind : std::int32_t { kMovingView = 1, kPerspectiveView = 2, kFixedView = 3 };

    KXMapPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name, const std::string& mapName,
              KXMapViewSettings& settings, std::int32_t viewKind, std::uint16_t picture, std::uint16_t width,
              std::uint16_t height, const std::string& nextView, const std::string& otherSize);

    void ShowPage() override;
    void OnTimer() override;

    const std::string& GetName() const { return m_name; }
    const std::string& GetMapName() const { return m_mapName; }
    std::int32_t GetViewKind() const { return m_viewKind; }
    std::uint16_t GetPicture() const { return m_picture; }
    std::uint16_t GetWidth() const { return m_width; }
    double GetAspectRatio() const { return double(m_width) / double(m_height); }
    const std::string& GetNextView() const { return m_nextView; }
    const std::string& GetOtherSize() const { return m_otherSize; }
    KXMapViewSettings& GetViewSettings() { return m_settings; }

private:
    std::string m_name;
    std::string m_mapName;
    KXMapViewSettings& m_settings;
    std::int32_t m_viewKind;
    std::uint16_t m_picture;
    std::uint16_t m_width;
    std::uint16_t m_height;
    std::string m_nextView;
    std::string m_otherSize;
};
