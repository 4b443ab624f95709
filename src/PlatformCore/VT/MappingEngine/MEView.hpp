#pragma once

#include "MappingEngine/MEAerialMovingCamera.hpp"
#include "MappingEngine/MEFixedAerialCamera.hpp"
#include "MappingEngine/MEPerspectiveCamera.hpp"

#include <cstdint>

// Where a map looks and how: its parameters and the three cameras, of which
// the view mode picks the current one. Layers project only through the
// forwarders here, so they draw alike under every camera.
class MEView {
public:
    enum ViewMode : std::int32_t {
        VIEW_AERIAL_FIXED = 0,
        VIEW_AERIAL_MOVING = 1,
        VIEW_PERSPECTIVE = 2,
        VIEW_AERIAL_FIXED_SET = 3,  // what SetViewMode 0 and 3 store
    };

    MEView();
    virtual ~MEView() = default;
    MEView(const MEView&) = delete;
    MEView& operator=(const MEView&) = delete;

    bool WorldToScreen(const MEPoint& world, VTPoint& screen) const { return m_camera->WorldToScreen(world, screen); }
    bool ScreenToWorld(const VTPoint& screen, MEPoint& world) const { return m_camera->ScreenToWorld(screen, world); }
    bool SegmentToScreen(const MEPoint world[2], VTPoint screen[2]) const
    {
        return m_camera->SegmentToScreen(world, screen);
    }
    int QuadToScreen(const MEPoint world[4], VTPoint screen[5]) const { return m_camera->QuadToScreen(world, screen); }
    float GetScaleAt(const MEPoint& world) const { return m_camera->GetScaleAt(world); }
    bool Update() { return m_camera->Update(); }
    int PolygonToScreen(const MEPoint* world, int count, VTPoint* screen) const
    {
        return m_camera->PolygonToScreen(world, count, screen);
    }

    // 0 and 3 fixed aerial, 1 moving aerial, 2 perspective; others change
    // nothing.
    void SetViewMode(std::int32_t mode);
    // The pan offsets keep pointing at the same ground.
    void SetScreenWidth(float width);
    void SetZoom(float zoom);
    void Pan(float right, float up);
    void SetOffsets(float right, float up);
    void SetPointOfInterest(float x, float y);
    void SetCenter(float x, float y);
    void SetHeading(double heading);
    void SetSurfaceSize(std::int32_t width, std::int32_t height);

    float GetVisibleWidth() const { return m_params.screenWidth / m_params.zoom; }
    std::int32_t GetSkyHeight() const { return m_viewMode == VIEW_PERSPECTIVE ? MECamera::kSkyRows : 0; }
    std::int32_t GetViewMode() const { return m_viewMode; }
    std::int32_t GetScreenYonY() const { return m_params.screenYonY; }
    bool GetDoPolygonRender() const { return m_params.doPolygonRender; }
    void GetVisibleCorners(MEPoint corners[4]) const;
    void GetClipQuad(MEPoint quad[4]) const;
    std::int32_t GetActivePathLayer() const { return m_activePathLayer; }
    void SetActivePathLayer(std::int32_t layerId) { m_activePathLayer = layerId; }
    const MEViewParams& GetParams() const { return m_params; }
    const MECamera& GetCamera() const { return *m_camera; }

    // The one background raster layer every map draws first (0: none).
    static std::int32_t GetBackgroundRasterLayer();
    static void SetBackgroundRasterLayer(std::int32_t layerId);

    void Dump() const;

private:
    MEViewParams m_params;
    MEFixedAerialCamera m_fixed{m_params, true};
    MEAerialMovingCamera m_moving{m_params};
    MEPerspectiveCamera m_perspective{m_params};
    MECamera* m_camera = &m_fixed;
    std::int32_t m_viewMode = VIEW_AERIAL_FIXED;
    std::int32_t m_activePathLayer = 0;
};
