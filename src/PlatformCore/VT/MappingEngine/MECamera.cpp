/*
 * Supplies the segment, quad and polygon conversions by looping over the point conversions that
 * each concrete camera provides. It also holds the first and last steps of an aerial update,
 * between which the camera computes its own rotation.
 */
#include "MappingEngine/MECamera.hpp"

bool MECamera::SegmentToScreen(const MEPoint world[2], VTPoint screen[2]) const
{
    // Both ends are converted before the results are combined, so a failed first end does not skip
    // the second.
    const bool first = WorldToScreen(world[0], screen[0]);
    const bool second = WorldToScreen(world[1], screen[1]);
    return first && second;
}

void MECamera::SegmentToWorld(const VTPoint screen[2], MEPoint world[2]) const
{
    for (int i = 0; i < 2; ++i)
        ScreenToWorld(screen[i], world[i]);
}

int MECamera::QuadToScreen(const MEPoint world[4], VTPoint screen[5]) const
{
    for (int i = 0; i < 4; ++i)
        WorldToScreen(world[i], screen[i]);
    return 4;
}

void MECamera::QuadToWorld(const VTPoint screen[4], MEPoint world[4]) const
{
    for (int i = 0; i < 4; ++i)
        ScreenToWorld(screen[i], world[i]);
}

int MECamera::PolygonToScreen(const MEPoint* world, int count, VTPoint* screen) const
{
    for (int i = 0; i < count; ++i)
        WorldToScreen(world[i], screen[i]);
    return count < 0 ? 0 : count;
}

void MECamera::UpdateAerialTransform()
{
    // Pixels per metre: a surface 800 pixels wide, zoom 2 and screen width 100 give 16.
    m_scale = static_cast<float>(m_view.surfaceWidth) * m_view.zoom / m_view.screenWidth;
    const double width = m_view.surfaceWidth;
    const double height = m_view.surfaceHeight;
    // Places the point of interest: at width 800, 0 percent gives 400.5 and 10 percent gives
    // 480.5.
    m_offsetX = static_cast<float>(width * m_view.rightPercent * 0.01 + width * 0.5 + 0.5);
    m_offsetY = static_cast<float>(height * m_view.upPercent * 0.01 + height * 0.5 + 0.5);
}

bool MECamera::FinishAerialUpdate()
{
    const std::int32_t w = m_view.surfaceWidth;
    const std::int32_t h = m_view.surfaceHeight;
    const VTPoint corners[4] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        ScreenToWorld(corners[i], m_view.visibleCorners[i]);
        m_view.clipQuad[i] = m_view.visibleCorners[i];
    }
    const float visible = m_view.screenWidth / m_view.zoom;
    // The visible height follows from the surface's proportions: 100 m across 800 x 600 pixels is
    // 7500 square metres, so shapes are drawn.
    const float area = visible * visible * static_cast<float>(h) / static_cast<float>(w);
    const bool shapes = area < kPolygonRenderArea;
    m_view.doPolygonRender = shapes;
    m_view.screenYonY = shapes ? 0 : h;
    return shapes;
}
