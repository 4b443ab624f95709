/*
 * Draws a square grid that is worked out anew from the view on each Draw; the layer keeps only the
 * size and origin of its last create or modify request. Draw boxes the visible corners, finds the
 * first line with Phase, and steps across the box in both directions through DrawGridLine.
 */
#include "MappingEngine/MEGridLayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <algorithm>
#include <cmath>

namespace {

// How far the first grid line lies below a multiple of the size.
double Phase(float origin, float size)
{
    // fmod takes the sign of the origin. With size 10, origin 3 gives 7 and origin -3 gives 3, so
    // 30 less the phase is 23 or 27, each on its grid.
    const double rest = std::fmod(static_cast<double>(origin), static_cast<double>(size));
    return origin < 0.0f ? -rest : size - rest;
}

void DrawGridLine(MEView& view, VTGALWin32& surface, double x0, double y0, double x1, double y1)
{
    const MEPoint world[2] = {{static_cast<float>(x0), static_cast<float>(y0)},
                              {static_cast<float>(x1), static_cast<float>(y1)}};
    VTPoint screen[2];
    // A segment the view cannot bring to the screen is left out, and the others are still drawn.
    if (view.SegmentToScreen(world, screen))
        surface.Line(MEGridLayer::kLineColour, screen[0].x, screen[0].y, screen[1].x, screen[1].y, 1, 0xFFFFFFFFu);
}

}  // namespace

void MEGridLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (request.command != ME_CMD_CREATE_GRID_LAYER && request.command != ME_CMD_MODIFY_GRID) {
        MELayer::HandleMessage(request, reply);
        return;
    }
    m_size = request.F32(16);
    m_stored = request.F32(20);
    m_originX = request.F32(24);
    m_originY = request.F32(28);
}

void MEGridLayer::Draw(MEView& view, VTGALWin32& surface)
{
    // A size of 0 (or less) fails this test too.
    if (!(view.GetVisibleWidth() / m_size < kMaxLines) || !(m_size > 0.0f))
        return;
    MEPoint corners[4];
    view.GetVisibleCorners(corners);
    // The view may be turned, so no corner can be taken as the lowest or highest; all four are
    // compared.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const MEPoint& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    const double size = m_size;
    const double firstX = size * std::ceil(minX / size) - Phase(m_originX, m_size);
    const double firstY = size * std::ceil(minY / size) - Phase(m_originY, m_size);
    // The end lies at least one size beyond the box: maxX 47 with size 10 gives 60, and with
    // origin 3 the last line is at 53.
    const double endX = (std::ceil(maxX / size) + 1.0) * size;
    const double endY = (std::ceil(maxY / size) + 1.0) * size;
    for (double y = firstY; y < endY; y += size)
        DrawGridLine(view, surface, firstX, y, endX, y);
    for (double x = firstX; x < endX; x += size)
        DrawGridLine(view, surface, x, firstY, x, endY);
}

void MEGridLayer::Dump() const
{
    MELayer::Dump();
    DebugPrintf("Origin(%0.2f,%0.2f)\n", static_cast<double>(m_originX), static_cast<double>(m_originY));
    DebugPrintf("GridSize %0.2f\n", static_cast<double>(m_size));
}
