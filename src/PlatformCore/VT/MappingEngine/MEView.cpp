/*
 * Holds one set of view parameters and sends projections to one of three cameras that share it.
 * The setters only store values, rescaling the pan offsets where the visible ground width changes;
 * none of them calls Update, so a caller sets what it needs and then calls Update before
 * projecting. The background raster layer belongs to no single view: it is one value for the whole
 * process, and creating a view sets it to 0.
 */
#include "MappingEngine/MEView.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <atomic>
#include <cstring>

namespace {

// Read and written under "MapEngineSem" only; atomic so that a stray reader
// never tears it.
std::atomic<std::int32_t> g_backgroundRasterLayer{0};

}  // namespace

MEView::MEView()
{
    // A new view starts without the raster background chosen for another.
    g_backgroundRasterLayer = 0;
}

std::int32_t MEView::GetBackgroundRasterLayer() { return g_backgroundRasterLayer; }
void MEView::SetBackgroundRasterLayer(std::int32_t layerId) { g_backgroundRasterLayer = layerId; }

void MEView::SetViewMode(std::int32_t mode)
{
    // Both numbers of the fixed view are stored as VIEW_AERIAL_FIXED_SET, so GetViewMode no longer
    // returns 0 once a known mode has been set.
    switch (mode) {
    case VIEW_AERIAL_FIXED:
    case VIEW_AERIAL_FIXED_SET:
        m_camera = &m_fixed;
        m_viewMode = VIEW_AERIAL_FIXED_SET;
        break;
    case VIEW_AERIAL_MOVING:
        m_camera = &m_moving;
        m_viewMode = VIEW_AERIAL_MOVING;
        break;
    case VIEW_PERSPECTIVE:
        m_camera = &m_perspective;
        m_viewMode = VIEW_PERSPECTIVE;
        break;
    default:
        break;
    }
}

void MEView::SetScreenWidth(float width)
{
    // The offsets are relative to the screen width: going from 1 to 100, an offset of 20 becomes
    // 0.2. The width must not be 0, since it is divided by.
    const float factor = (1.0f / width) * m_params.screenWidth;
    m_params.rightPercent *= factor;
    m_params.upPercent *= factor;
    m_params.screenWidth = width;
}

void MEView::SetZoom(float zoom)
{
    // Zooming in narrows the ground shown, so the offsets grow: from zoom 1 to 2, 10 becomes 20.
    // Zoom 0 gives no ratio, so the offsets then stay as they are.
    if (m_params.zoom > 0.0f) {
        const float factor = zoom / m_params.zoom;
        m_params.rightPercent *= factor;
        m_params.upPercent *= factor;
    }
    m_params.zoom = zoom;
}

void MEView::Pan(float right, float up)
{
    // The two signs differ: with offsets (20, -8), Pan(5, 3) gives (15, -5).
    m_params.rightPercent -= right;
    m_params.upPercent += up;
}

void MEView::SetOffsets(float right, float up)
{
    m_params.rightPercent = right;
    m_params.upPercent = up;
}

// The moving and perspective cameras are placed by the point of interest, the fixed aerial one by
// the anchor that SetCenter stores.
void MEView::SetPointOfInterest(float x, float y) { m_params.pointOfInterest = {x, y}; }
void MEView::SetCenter(float x, float y) { m_params.anchor = {x, y}; }
void MEView::SetHeading(double heading) { m_params.heading = heading; }

void MEView::SetSurfaceSize(std::int32_t width, std::int32_t height)
{
    m_params.surfaceWidth = width;
    m_params.surfaceHeight = height;
}

void MEView::GetVisibleCorners(MEPoint corners[4]) const
{
    // The size is that of the member array; corners is only a pointer here, so the caller must
    // provide room for four points.
    std::memcpy(corners, m_params.visibleCorners, sizeof m_params.visibleCorners);
}

void MEView::GetClipQuad(MEPoint quad[4]) const { std::memcpy(quad, m_params.clipQuad, sizeof m_params.clipQuad); }

void MEView::Dump() const
{
    DebugPrintf("View\n-----------------------------\n");
    switch (m_viewMode) {
    case VIEW_AERIAL_FIXED: DebugPrintf("   ViewMode VIEW_AERIAL_FIXED\n"); break;
    case VIEW_AERIAL_MOVING: DebugPrintf("   ViewMode VIEW_AERIAL_MOVING\n"); break;
    case VIEW_PERSPECTIVE: DebugPrintf("   ViewMode VIEW_PERSPECTIVE\n"); break;
    default: DebugPrintf("   ViewMode UNKNOWN\n"); break;
    }
    DebugPrintf("   DoPolygonRender %s\n", m_params.doPolygonRender ? "True" : "False");
    DebugPrintf("   PointOfInterest (%0.2f,%0.2f)\n", static_cast<double>(m_params.pointOfInterest.x),
                static_cast<double>(m_params.pointOfInterest.y));
    DebugPrintf("   RightPercent %0.2f\n", static_cast<double>(m_params.rightPercent));
    DebugPrintf("   UpPercent %0.2f\n", static_cast<double>(m_params.upPercent));
    DebugPrintf("   ScreenWidth %0.2f\n", static_cast<double>(m_params.screenWidth));
    DebugPrintf("   SurfaceWidth %d\n", m_params.surfaceWidth);
    DebugPrintf("   SurfaceHeight %d\n", m_params.surfaceHeight);
    DebugPrintf("   ScreenYonY %d\n", m_params.screenYonY);
    DebugPrintf("   Zoom %0.2f\n", static_cast<double>(m_params.zoom));
}
