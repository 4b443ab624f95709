/*
 * Draws the arrow as two separately projected polygons, a triangular head and a shaft, filled in
 * the first colour and outlined in the second.
 */
#include "MappingEngine/MEMovingIconArrow.hpp"

#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

void MEMovingIconArrow::Draw(MEView& view, VTGALWin32& surface)
{
    const double w = m_width;
    const double l = m_length;
    // With width 14 and length 100, the head spans 90 to 100 along and 7 to either side, while the
    // shaft reaches 1 to either side.
    const double base = l - 0.1 * l;
    const MEPoint head[3] = {LocalToWorld(l, 0.0), LocalToWorld(base, w / 2.0), LocalToWorld(base, -w / 2.0)};
    VTPoint screen[6];
    const int n = view.PolygonToScreen(head, 3, screen);
    DrawPolygon(FILL_SOLID, surface, screen, 0xFF, n, m_colour1, m_colour2);
    const double shaft = w * (1.0 / 14.0);
    const MEPoint body[4] = {LocalToWorld(base, shaft), LocalToWorld(base, -shaft), LocalToWorld(0.0, shaft),
                             LocalToWorld(0.0, -shaft)};
    VTPoint quad[5];
    const int m = view.QuadToScreen(body, quad);
    DrawPolygon(FILL_SOLID, surface, quad, 0xFF, m, m_colour1, m_colour2);
}
