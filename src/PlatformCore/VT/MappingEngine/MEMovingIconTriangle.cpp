/*
 * Draws a filled triangle whose corners GetCorners works out in the map frame and PolygonToScreen
 * projects; a size request is handled here and others go to the base class.
 */
#include "MappingEngine/MEMovingIconTriangle.hpp"

#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

void MEMovingIconTriangle::HandleRequest(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (request.command == ME_CMD_SET_MOVING_ICON_SIZE) {
        m_width = request.F32(40);
        m_length = request.F32(44);
        return;
    }
    MEMovingIcon::HandleRequest(request, reply);
}

void MEMovingIconTriangle::GetCorners(MEPoint corners[3]) const
{
    const double half = m_width / 2.0;
    corners[0] = LocalToWorld(0.0, 0.0);
    // Width 4 and length 6 put the base corners at (-6, 2) and (-6, -2).
    corners[1] = LocalToWorld(-m_length, half);
    corners[2] = LocalToWorld(-m_length, -half);
}

void MEMovingIconTriangle::Draw(MEView& view, VTGALWin32& surface)
{
    MEPoint world[3];
    GetCorners(world);
    VTPoint screen[6];
    const int n = view.PolygonToScreen(world, 3, screen);
    DrawPolygon(FILL_SOLID, surface, screen, 0xFF, n, m_colour1, m_colour2);
}
