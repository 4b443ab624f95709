#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"

class MappingEngineProxyAPI;
class MEPMap;
class UIButtonActivationEvent;
class UIHandlerRouter;

// Controls one view of an engine map shown inside one picture graphic: it
// applies a view state (zoom, pan, visible width, fit pending) to the engine
// and owns the zoom, pan, fit and view-switching buttons of its page. The
// view state is the embedder's; without a map the handlers still keep it
// right, so the view is right once a map exists.
class KXMapControl {
public:
    static constexpr std::uint16_t kNoPage = 0xFFFF;
    static constexpr float kMaxZoom = 20.0f;
    static constexpr float kMinZoom = 0.01f;
    static constexpr float kPanStep = 10.0f;
    // Camera modes.
    enum ViewMode : std::int32_t { kFitView = 0, kMovingView = 1, kPerspectiveView = 2, kFixedView = 3 };

    KXMapControl(UIHandlerRouter* router, std::uint16_t pageHandle, const std::string& mapName, MapViewState& state,
                 std::uint16_t picture, std::uint16_t width, std::uint16_t height, std::int32_t viewMode,
                 const std::string& togglePage, const std::string& fullPage);
    virtual ~KXMapControl();
    KXMapControl(const KXMapControl&) = delete;
    KXMapControl& operator=(const KXMapControl&) = delete;

    void ApplyView();
    void Redraw();
    void ZoomIn();
    void ZoomOut();
    void FitToExtents();
    void SetZoom(float zoom);
    void SetPan(float leftRight, float upDown);

    MEPMap* GetMap() const { return m_map; }
    std::int32_t GetMapId() const { return m_mapId; }
    std::uint16_t GetPicture() const { return m_picture; }
    float GetAspect() const { return m_aspect; }
    std::int32_t GetViewMode() const { return m_viewMode; }
    MapViewState& GetViewState() { return *m_state; }
    const std::string& GetTogglePage() const { return m_togglePage; }
    const std::string& GetFullPage() const { return m_fullPage; }

private:
    static constexpr std::size_t kHandlerCount = 25;

    void OnPress(UIButtonActivationEvent* event);
    void OnRelease(UIButtonActivationEvent* event);
    void OnSoftKeyMode(UIButtonActivationEvent* event);
    void Add(void (KXMapControl::*member)(UIButtonActivationEvent*), std::uint16_t object, std::uint16_t page);

    UIHandlerRouter* m_router;
    std::uint16_t m_picture;
    MappingEngineProxyAPI* m_proxy;
    MEPMap* m_map = nullptr;
    std::int32_t m_mapId = 0;
    float m_aspect;
    std::int32_t m_viewMode;
    MapViewState* m_state;
    std::string m_togglePage;
    std::string m_fullPage;
    std::array<std::uint32_t, kHandlerCount> m_handles;
    std::size_t m_handleCount = 0;
};
