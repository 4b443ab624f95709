/*
 * Draws a small triangle at each end of the row unit's width. Draw then measures the right one on
 * the screen and adds a marker when it falls below a limit. The measuring relies on DrawTriangle
 * leaving the projected points in the caller's array.
 */
#include "MappingEngine/MEMovingIconRowUnit.hpp"

#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <cmath>

namespace {

// Single-precision constants widened, as the shape was drawn up.
constexpr double kTip = static_cast<double>(2.794f);
constexpr double kBase = static_cast<double>(1.0668f);
constexpr double kDepth = static_cast<double>(0.5334f);
constexpr double kFullSize = static_cast<double>(3.048f);

}  // namespace

void MEMovingIconRowUnit::HandleRequest(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!HandleImplementRequest(request))
        MEMovingIcon::HandleRequest(request, reply);
}

int MEMovingIconRowUnit::DrawTriangle(MEView& view, VTGALWin32& surface, double side, VTPoint screen[6]) const
{
    // With width 6 and side 1 the tip and the inner base corner lie 3 across and the outer corner
    // 3.5334; side -1 mirrors them.
    const double edge = side * m_width / 2.0;
    const MEPoint world[3] = {LocalToWorld(kTip, edge), LocalToWorld(kBase, edge),
                              LocalToWorld(kBase, edge + side * kDepth)};
    const int n = view.PolygonToScreen(world, 3, screen);
    if (n < 3)
        return n;
    surface.AlphaBlendTriangle(m_colour1, n, screen);
    for (int i = 0; i < n; ++i) {
        const VTPoint& a = screen[i];
        const VTPoint& b = screen[(i + 1) % n];
        surface.Line(m_colour1, a.x, a.y, b.x, b.y, 1, kSolid);
    }
    return n;
}

void MEMovingIconRowUnit::Draw(MEView& view, VTGALWin32& surface)
{
    VTPoint left[6] = {};
    VTPoint right[6] = {};
    DrawTriangle(view, surface, -1.0, left);
    // Without two projected points there is nothing to measure.
    if (DrawTriangle(view, surface, 1.0, right) < 2)
        return;
    const std::int64_t dx = static_cast<std::int64_t>(right[1].x) - right[0].x;
    const std::int64_t dy = static_cast<std::int64_t>(right[1].y) - right[0].y;
    // The distance in whole pixels.
    double d = std::floor(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
    // Below a width of 3.048 the distance is scaled up, so a narrow unit gets its marker later: at
    // width 1.524, 6 pixels count as 12 and no marker is drawn.
    if (m_width < kFullSize)
        d = d * kFullSize / m_width;
    if (d < 10.0)
        DrawMarker(view, surface, kMarkerRadius, kMarkerColour);
}
