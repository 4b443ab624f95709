/*
 * Draws an implement as one blended rectangle on the side of its position that the hitch side
 * selects, and offers a request to HandleImplementRequest before the base class gets it.
 */
#include "MappingEngine/MEMovingIconImplement.hpp"

#include "MappingEngine/MEView.hpp"

void MEMovingIconImplement::HandleRequest(const MapEngineRequest& request, MapEngineReply& reply)
{
    if (!HandleImplementRequest(request))
        MEMovingIcon::HandleRequest(request, reply);
}

void MEMovingIconImplement::Draw(MEView& view, VTGALWin32& surface)
{
    const double half = m_width / 2.0;
    // With length 6, hitch side 1 spans -6 to 0 along; otherwise the span is 0 to 6.
    const double front = m_hitchSide == 1 ? 0.0 : m_length;
    const double rear = m_hitchSide == 1 ? -static_cast<double>(m_length) : 0.0;
    const double body[4][2] = {{front, half}, {front, -half}, {rear, half}, {rear, -half}};
    DrawQuad(view, surface, body, m_colour1, FILL_BLEND, 15);
    if (view.GetScaleAt(GetPosition()) < 1.0f)
        DrawMarker(view, surface, kMarkerRadius, m_colour1);
}
