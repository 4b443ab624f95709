/*
 * Decodes map engine requests into a line's direction, spacing and styles, and draws that line and
 * its parallels through a view onto a surface. Creating runs the same path as modifying, with all
 * change bits set, and that path ends by refreshing the unit vector. Drawing works from the unit
 * vector, the reference point and the offset rather than from A and B. Segments stay in map
 * coordinates until DrawSegment has the view convert them.
 */
#include "MappingEngine/MEABLineLayer.hpp"

#include "MappingEngine/MEView.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <algorithm>
#include <cmath>

void MEABLineLayer::HandleMessage(const MapEngineRequest& request, MapEngineReply& reply)
{
    switch (request.command) {
    case ME_CMD_CREATE_AB_LINE_LAYER:
        Modify(request, CHANGE_A | CHANGE_B | CHANGE_STORED | CHANGE_SPACING | CHANGE_MAIN_STYLE |
                            CHANGE_PARALLEL_STYLE);
        return;
    case ME_CMD_MODIFY_AB_LINE_LAYER: Modify(request, request.U32(64)); return;
    case ME_CMD_SELECT_LINE: m_selectedLine = request.I32(16); return;
    case ME_CMD_SET_CURRENT_LINE:
        m_currentOffset = request.F32(16);
        m_referenceX = request.F32(20);
        m_referenceY = request.F32(24);
        return;
    default: MELayer::HandleMessage(request, reply); return;
    }
}

// Each value has a fixed byte offset whatever the mask holds, so a request that changes only the
// spacing still carries it at 36. Groups whose bit is clear keep their values.
void MEABLineLayer::Modify(const MapEngineRequest& request, std::uint32_t mask)
{
    if ((mask & CHANGE_A) != 0) {
        m_ax = request.F32(16);
        m_ay = request.F32(20);
    }
    if ((mask & CHANGE_B) != 0) {
        m_bx = request.F32(24);
        m_by = request.F32(28);
    }
    if ((mask & CHANGE_STORED) != 0)
        m_stored = request.F32(32);
    if ((mask & CHANGE_SPACING) != 0)
        m_spacing = request.F32(36);
    if ((mask & CHANGE_MAIN_STYLE) != 0) {
        m_mainWidth = request.U8(40);
        m_mainPattern = request.U32(44);
        m_mainColour = request.U8(48);
    }
    if ((mask & CHANGE_PARALLEL_STYLE) != 0) {
        // Parallels are always thin, whatever the request asks.
        m_parallelWidth = 1;
        m_parallelPattern = request.U32(56);
        m_parallelColour = request.U8(60);
    }
    UpdateUnitVector();
}

void MEABLineLayer::UpdateUnitVector()
{
    // Widened before subtracting, so the squares of large float differences cannot overflow ahead
    // of the root.
    const double dx = static_cast<double>(m_bx) - m_ax;
    const double dy = static_cast<double>(m_by) - m_ay;
    const auto d = static_cast<float>(std::sqrt(dx * dx + dy * dy));
    // Coinciding points give no direction and would divide by zero, so the previous unit vector
    // stays, at first (0, 1). Otherwise A(0,0) and B(3,4) give d = 5 and the vector (0.6, 0.8).
    if (d == 0.0f) {
        DebugPrintf("MEABLineLayer::UpdateUnitVector() A & B Points are the same\n");
        return;
    }
    m_unitX = (m_bx - m_ax) / d;
    m_unitY = (m_by - m_ay) / d;
}

void MEABLineLayer::DrawSegment(MEView& view, VTGALWin32& surface, double x0, double y0, double x1, double y1,
                                std::uint8_t colour, std::uint8_t width, std::uint32_t pattern) const
{
    const MEPoint world[2] = {{static_cast<float>(x0), static_cast<float>(y0)},
                              {static_cast<float>(x1), static_cast<float>(y1)}};
    VTPoint screen[2];
    if (view.SegmentToScreen(world, screen))
        surface.Line(colour, screen[0].x, screen[0].y, screen[1].x, screen[1].y, width, pattern);
}

void MEABLineLayer::Draw(MEView& view, VTGALWin32& surface)
{
    // A 100 m wide view with spacing 10 holds 10 spacings and gets parallels; with spacing 1 it
    // holds 100 and gets none.
    const bool parallels = !(view.GetVisibleWidth() / m_spacing > kMaxSpacings);
    MEPoint corners[4];
    view.GetVisibleCorners(corners);
    const double ex = static_cast<double>(corners[1].x) - corners[0].x;
    const double ey = static_cast<double>(corners[1].y) - corners[0].y;
    const double e = std::sqrt(ex * ex + ey * ey);
    const double tracks = e / m_spacing;
    const double ux = m_unitX;
    const double uy = m_unitY;
    const double sx = -uy * m_spacing;  // one track to the left
    const double sy = ux * m_spacing;
    // (-uy, ux) is the unit vector turned a quarter left, so a positive offset moves the line
    // left: direction (0, 1) and offset 2 give x = reference - 2.
    const double px = m_referenceX + m_currentOffset * -uy;
    const double py = m_referenceY + m_currentOffset * ux;
    const double x0 = px - e * ux, y0 = py - e * uy;
    const double x1 = px + e * ux, y1 = py + e * uy;
    DrawSegment(view, surface, x0, y0, x1, y1, m_mainColour, m_mainWidth, m_mainPattern);
    // Cleared before the early return, so the getter reports 0 when only the main line was drawn.
    m_parallelsPerSide = 0;
    if (!parallels || !(tracks >= 0.0))
        return;
    // n + 1 lines, at most 50, on each side; a NaN or huge count is capped.
    const std::int32_t count =
        tracks >= kMaxParallels ? kMaxParallels : std::min(static_cast<std::int32_t>(tracks) + 1, kMaxParallels);
    // With e = 100 and spacing 30, tracks is 3.33 and the count 4. Comparing with the cap before
    // the cast keeps a huge value out of the integer conversion.
    m_parallelsPerSide = count;
    // Starts at 1 because 0 would fall on the main line.
    for (std::int32_t k = 1; k <= count; ++k) {
        for (const double side : {-1.0, 1.0}) {
            const double kx = side * k * sx;
            const double ky = side * k * sy;
            DrawSegment(view, surface, x0 + kx, y0 + ky, x1 + kx, y1 + ky, m_parallelColour, m_parallelWidth,
                        m_parallelPattern);
        }
    }
}

void MEABLineLayer::Dump() const
{
    MELayer::Dump();
    DebugPrintf("A(%0.2f,%0.2f)\n", static_cast<double>(m_ax), static_cast<double>(m_ay));
    DebugPrintf("B(%0.2f,%0.2f)\n", static_cast<double>(m_bx), static_cast<double>(m_by));
    DebugPrintf("Spacing %0.2f\n", static_cast<double>(m_spacing));
    DebugPrintf("Selected Line %d\n", m_selectedLine);
}
