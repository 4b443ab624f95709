/*
 * Draws the bar as one line between its stored map points.
 */
#include "MappingEngine/MEMovingIconDrawBar.hpp"

#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

void MEMovingIconDrawBar::Draw(MEView& view, VTGALWin32& surface)
{
    const MEPoint world[2] = {m_start, m_end};
    VTPoint screen[2] = {};
    // Drawn whatever the projection reports.
    view.SegmentToScreen(world, screen);
    // The range check comes before the cast, which is undefined for values an int cannot hold. 2.7
    // becomes 2; below 1, NaN or too large becomes 0.
    const std::int32_t width = m_width >= 1.0f && m_width < 2147483647.0f ? static_cast<std::int32_t>(m_width) : 0;
    surface.Line(m_colour1, screen[0].x, screen[0].y, screen[1].x, screen[1].y, width, kSolid);
}
