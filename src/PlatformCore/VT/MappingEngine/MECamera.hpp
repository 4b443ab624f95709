#pragma once

#include "MappingEngine/MEGeometry.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cstdint>

// The part of a view its cameras read and write. The view owns it; each of
// its cameras keeps a reference.
struct MEViewParams {
    float screenWidth = 1.0f;  // metres across the surface at zoom 1
    std::int32_t surfaceWidth = 1;
    std::int32_t surfaceHeight = 0;
    double heading = 0.0;  // radians counter-clockwise from east
    MEPoint pointOfInterest;
    MEPoint anchor;
    float zoom = 1.0f;
    float rightPercent = 0.0f;
    float upPercent = 0.0f;
    // Written by the camera's Update.
    std::int32_t screenYonY = 0;
    bool doPolygonRender = true;
    MEPoint visibleCorners[4];  // top-left, top-right, bottom-left, bottom-right
    MEPoint clipQuad[4];        // the same order (triangle strip)
};

// Maps between the map frame and the pixels of a view's surface. Quads pass
// in triangle-strip order (their boundary runs P0, P1, P3, P2).
class MECamera {
public:
    // The height of the perspective view's sky band, in rows.
    static constexpr std::int32_t kSkyRows = 32;
    // A view that shows this much ground (square metres) or more is drawn
    // from its thumbnail instead of shape by shape.
    static constexpr float kPolygonRenderArea = 50000.0f;

    explicit MECamera(MEViewParams& view) : m_view(view) {}
    virtual ~MECamera() = default;
    MECamera(const MECamera&) = delete;
    MECamera& operator=(const MECamera&) = delete;

    // False when the point cannot be seen (behind the perspective eye).
    virtual bool WorldToScreen(const MEPoint& world, VTPoint& screen) const = 0;
    virtual bool ScreenToWorld(const VTPoint& screen, MEPoint& world) const = 0;
    virtual bool SegmentToScreen(const MEPoint world[2], VTPoint screen[2]) const;
    virtual void SegmentToWorld(const VTPoint screen[2], MEPoint world[2]) const;
    // Up to five points (a strip) into screen; the number of points.
    virtual int QuadToScreen(const MEPoint world[4], VTPoint screen[5]) const;
    virtual void QuadToWorld(const VTPoint screen[4], MEPoint world[4]) const;
    virtual float GetScaleAt(const MEPoint& world) const = 0;
    // Recomputes the transform from the view and writes the view's outputs.
    virtual bool Update() = 0;
    // A closed ring of count points; screen has room for 2 x count points.
    // The number of points written.
    virtual int PolygonToScreen(const MEPoint* world, int count, VTPoint* screen) const;

    float GetScale() const { return m_scale; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }

protected:
    // The shared steps of both aerial cameras: scale and offsets from the
    // view, then (after the camera's own trigonometry) the visible area and
    // the choice between shapes and thumbnail.
    void UpdateAerialTransform();
    bool FinishAerialUpdate();

    MEViewParams& m_view;
    float m_scale = 1.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
};
