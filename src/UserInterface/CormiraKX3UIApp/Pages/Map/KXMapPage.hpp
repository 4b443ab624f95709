#pragma once

#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/Pages/Map/KXMapControl.hpp"
#include "UISupport/UIWizardPage.hpp"

// A run page with the guidance map in its picture graphic. While shown it
// redraws the map five times a second, ticks the record button and moves
// the lightbar with the cross-track error.
class KXMapPage : public UIWizardPage {
public:
    static constexpr std::uint32_t kRefreshMs = 200;
    static constexpr std::uint16_t kMapHeight = 359;
    static constexpr const char* kMapName = "GuidanceMap";

    // The map name and the height are not used: every map page shows the
    // guidance map in a picture 359 high.
    KXMapPage(UIHandlerRouter* router, std::uint16_t dataMask, const std::string& name, const std::string& mapName,
              MapViewState& state, std::int32_t viewMode, std::uint16_t picture, std::uint16_t width,
              std::uint16_t height, const std::string& togglePage, const std::string& fullPage,
              const std::string& helpPage = "");
    ~KXMapPage() override;

    void ShowPage() override;
    void OnTimer() override;

    const std::string& GetName() const { return m_name; }
    std::int32_t GetViewMode() const { return m_viewMode; }
    std::uint16_t GetPicture() const { return m_picture; }
    std::uint16_t GetWidth() const { return m_width; }
    const std::string& GetTogglePage() const { return m_control.GetTogglePage(); }
    const std::string& GetFullPage() const { return m_control.GetFullPage(); }
    MapViewState& GetViewState() { return m_control.GetViewState(); }
    KXMapControl& GetMapControl() { return m_control; }

private:
    std::string m_name;
    std::int32_t m_viewMode;
    std::uint16_t m_picture;
    std::uint16_t m_width;
    KXMapControl m_control;
};
