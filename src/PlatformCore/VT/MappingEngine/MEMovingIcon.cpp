/*
 * Holds the state shared by the moving icons and the steps their drawings are built from. An add
 * request is unpacked into a parameter block for the constructor, and GetParams with ToRequest
 * packs the same fields again for a replacement. Later commands update single fields through
 * HandleRequest; a move also passes the new position and heading to follower maps, which are
 * looked up by id in the engine. For drawing, local shapes pass through LocalToWorld, the view's
 * projection and then DrawPolygon. Nothing here locks, so requests and drawings rely on the
 * engine's semaphore to keep them apart.
 */
#include "MappingEngine/MEMovingIcon.hpp"

#include "MappingEngine/MEMap.hpp"
#include "MappingEngine/MEMovingIconDrawBar.hpp"
#include "MappingEngine/MEMapEngine.hpp"
#include "MappingEngine/MEView.hpp"
#include "VTGAL/VTGALWin32.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

// Joins two 32-bit words, low word first, then copies the bits, because reading them through a
// cast pointer would break the aliasing rules. For 1.0 the word at the offset is 0 and the next
// one is 0x3FF00000.
double MERequestDouble(const MapEngineRequest& request, std::uint32_t offset)
{
    const std::uint64_t bits =
        static_cast<std::uint64_t>(request.U32(offset)) | (static_cast<std::uint64_t>(request.U32(offset + 4)) << 32);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void MESetRequestDouble(MapEngineRequest& request, std::uint32_t offset, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    request.SetU32(offset, static_cast<std::uint32_t>(bits));
    request.SetU32(offset + 4, static_cast<std::uint32_t>(bits >> 32));
}

// These offsets must stay equal to those in ToRequest, or an icon rebuilt from its own block comes
// back changed.
MEMovingIconParams MEMovingIconParams::FromRequest(const MapEngineRequest& request)
{
    MEMovingIconParams p;
    p.heading = MERequestDouble(request, 32);
    p.width = request.F32(40);
    p.length = request.F32(44);
    p.colour1 = request.U8(48);
    p.colour2 = request.U8(49);
    p.type = request.I32(52);
    p.offsetAlong = request.F32(56);
    p.offsetAcross = request.F32(60);
    p.hitchDistance = request.F32(64);
    p.hitchSide = request.U8(68);
    p.spare = request.U8(69);
    p.index = request.I32(kIndexOffset);
    p.attachIndex = request.I32(kAttachIndexOffset);
    return p;
}

void MEMovingIconParams::ToRequest(MapEngineRequest& request) const
{
    MESetRequestDouble(request, 32, heading);
    request.SetF32(40, width);
    request.SetF32(44, length);
    request.SetU8(48, colour1);
    request.SetU8(49, colour2);
    request.SetI32(52, type);
    request.SetF32(56, offsetAlong);
    request.SetF32(60, offsetAcross);
    request.SetF32(64, hitchDistance);
    request.SetU8(68, hitchSide);
    request.SetU8(69, spare);
    request.SetI32(kIndexOffset, index);
    request.SetI32(kAttachIndexOffset, attachIndex);
}

MEMovingIcon::MEMovingIcon(std::uint8_t visible, float x, float y, const MEMovingIconParams& p)
    : m_visible(visible),
      m_x(x),
      m_y(y),
      m_heading(p.heading),
      m_width(p.width),
      m_length(p.length),
      m_colour1(p.colour1),
      m_colour2(p.colour2),
      m_type(p.type),
      m_offsetAlong(p.offsetAlong),
      m_offsetAcross(p.offsetAcross),
      m_hitchDistance(p.hitchDistance),
      m_hitchSide(p.hitchSide),
      m_spare(p.spare),
      m_index(p.index),
      m_attachIndex(p.attachIndex)
{
}

// Visibility, position, followers and link are not part of the block: the constructor takes the
// first two as separate arguments, and TakeOverLinks copies the others.
MEMovingIconParams MEMovingIcon::GetParams() const
{
    MEMovingIconParams p;
    p.heading = m_heading;
    p.width = m_width;
    p.length = m_length;
    p.colour1 = m_colour1;
    p.colour2 = m_colour2;
    p.type = m_type;
    p.offsetAlong = m_offsetAlong;
    p.offsetAcross = m_offsetAcross;
    p.hitchDistance = m_hitchDistance;
    p.hitchSide = m_hitchSide;
    p.spare = m_spare;
    p.index = m_index;
    p.attachIndex = m_attachIndex;
    return p;
}

// Copies, so the old icon keeps its own lists and link. Pointers that other icons hold to the old
// one are not redirected here.
void MEMovingIcon::TakeOverLinks(const MEMovingIcon& old)
{
    m_positionFollowers = old.m_positionFollowers;
    m_headingFollowers = old.m_headingFollowers;
    m_linked = old.m_linked;
}

// The handlers are virtual, so a derived class can change one command without replacing the
// switch. Other commands are ignored and the reply stays untouched.
void MEMovingIcon::HandleRequest(const MapEngineRequest& request, MapEngineReply&)
{
    switch (request.command) {
    case ME_CMD_SET_MOVING_ICON_VISIBLE: SetVisible(request); break;
    case ME_CMD_MOVE_MOVING_ICON: Move(request); break;
    case ME_CMD_SET_MOVING_ICON_OFFSETS: SetOffsets(request); break;
    case ME_CMD_SET_MOVING_ICON_COLORS: SetColors(request); break;
    case ME_CMD_FOLLOW_ICON_POSITION: AddPositionFollower(request); break;
    case ME_CMD_FOLLOW_ICON_HEADING: AddHeadingFollower(request); break;
    default: break;
    }
}

void MEMovingIcon::SetVisible(const MapEngineRequest& request) { m_visible = request.U8(16); }

void MEMovingIcon::SetColors(const MapEngineRequest& request)
{
    m_colour1 = request.U8(48);
    m_colour2 = request.U8(49);
}

void MEMovingIcon::SetOffsets(const MapEngineRequest& request)
{
    m_offsetAlong = request.F32(56);
    m_offsetAcross = request.F32(60);
    m_hitchDistance = request.F32(64);
}

// Heading is in radians, counter-clockwise from the map's x axis. At heading 0, along 2 and across
// 1 give (2, -1); at a quarter turn they give (1, 2), so positive across stays on the right.
MEPoint MEMovingIcon::Rotate(double along, double across) const
{
    const double c = std::cos(m_heading);
    const double s = std::sin(m_heading);
    return {static_cast<float>(along * c + across * s), static_cast<float>(along * s - across * c)};
}

MEPoint MEMovingIcon::LocalToWorld(double along, double across) const
{
    const double c = std::cos(m_heading);
    const double s = std::sin(m_heading);
    return {static_cast<float>(m_x + along * c + across * s), static_cast<float>(m_y + along * s - across * c)};
}

void MEMovingIcon::Move(const MapEngineRequest& request)
{
    // The heading must be stored before Rotate, which reads it. With heading 0, offsets 2 along
    // and 1 across and a requested position of (10, 20), the icon lands on (12, 19), and followers
    // receive that shifted point.
    m_heading = MERequestDouble(request, 32);
    const MEPoint d = Rotate(m_offsetAlong, m_offsetAcross);
    m_x = request.F32(20) + d.x;
    m_y = request.F32(24) + d.y;
    MEMapEngine* engine = MEMapEngine::GetEngine();
    if (engine == nullptr)
        return;
    // Maps that went away stay in the lists and are skipped.
    for (const std::int16_t id : m_positionFollowers)
        if (MEMap* map = engine->FindMap(id))
            map->SetVehicleLocation(m_x, m_y);
    for (const std::int16_t id : m_headingFollowers)
        if (MEMap* map = engine->FindMap(id))
            map->SetVehicleHeading(m_heading);
}

namespace {

// Keeps an id from being listed twice, so a repeated follow request does not make every move
// update the same map again.
void AddOnce(std::vector<std::int16_t>& followers, std::int16_t map)
{
    if (std::find(followers.begin(), followers.end(), map) == followers.end())
        followers.push_back(map);
}

}  // namespace

void MEMovingIcon::AddPositionFollower(const MapEngineRequest& request)
{
    AddOnce(m_positionFollowers, request.mapId);
}

void MEMovingIcon::AddHeadingFollower(const MapEngineRequest& request) { AddOnce(m_headingFollowers, request.mapId); }

void MEMovingIcon::ResetClip(MEView&, VTGALWin32& surface)
{
    surface.SetClipRect(0, 0, surface.GetWidth(), surface.GetHeight());
}

bool MEMovingIcon::DrawPolygon(int mode, VTGALWin32& surface, const VTPoint* points, std::uint32_t mask, int count,
                               std::uint8_t fill, std::uint8_t outline)
{
    if (count < 3 || count > 8)
        return false;
    // Tests the rows of the points alone; columns are left to the surface's drawing calls.
    const std::int32_t height = surface.GetHeight();
    if (std::none_of(points, points + count, [height](const VTPoint& p) { return p.y >= 0 && p.y < height; }))
        return false;
    if (mode == FILL_BLEND)
        surface.AlphaBlendTriangle(fill, count, points);
    else
        surface.FillOrAlphaBlendTriangle(fill, count, points);
    // Draws one outline edge when its mask bit is set. Callers leave out the bit of an edge shared
    // by two pieces, so no seam shows inside a joined shape.
    auto edge = [&](std::uint32_t bit, int a, int b) {
        if ((mask & bit) != 0)
            surface.Line(outline, points[a].x, points[a].y, points[b].x, points[b].y, 1, kSolid);
    };
    // Four points are in strip order, so the perimeter runs 0, 1, 3, 2 and the line between points
    // 1 and 2 is an inner diagonal. Five to eight points are filled but get no outline.
    if (count == 3) {
        edge(0x1, 0, 1);
        edge(0x2, 1, 2);
        edge(0x4, 2, 0);
    } else if (count == 4) {
        edge(0x1, 0, 1);
        edge(0x2, 2, 3);
        edge(0x4, 2, 0);
        edge(0x8, 3, 1);
    }
    return true;
}

// The mask is read by the number of projected points, not by the four given: if three come back,
// its bits mean the triangle's edges. Fewer than three draw nothing.
void MEMovingIcon::DrawQuad(MEView& view, VTGALWin32& surface, const double local[4][2], std::uint8_t colour,
                            int mode, std::uint32_t mask) const
{
    MEPoint world[4];
    for (int i = 0; i < 4; ++i)
        world[i] = LocalToWorld(local[i][0], local[i][1]);
    VTPoint screen[5];
    const int n = view.QuadToScreen(world, screen);
    DrawPolygon(mode, surface, screen, mask, n, colour, colour);
}

// The ellipse is given by its top left corner and size: radius 5 around (100, 50) starts at (95,
// 45) and is 10 by 10.
void MEMovingIcon::DrawMarker(MEView& view, VTGALWin32& surface, std::int32_t radius, std::uint8_t colour) const
{
    VTPoint at;
    view.WorldToScreen(GetPosition(), at);
    surface.Ellipse(colour, colour, at.x - radius, at.y - radius, 2 * radius, 2 * radius, 0.0, 360.0, 0, 1, 3, kSolid);
}

// A move must come before UpdateDrawBarEnd, which uses the new position and heading. Size and
// hitch side just store their fields here; the bar's end is worked out from them on a move.
bool MEMovingIcon::HandleImplementRequest(const MapEngineRequest& request)
{
    switch (request.command) {
    case ME_CMD_MOVE_MOVING_ICON:
        Move(request);
        UpdateDrawBarEnd();
        return true;
    case ME_CMD_SET_MOVING_ICON_SIZE:
        m_width = request.F32(40);
        m_length = request.F32(44);
        return true;
    case ME_CMD_SET_MOVING_ICON_HITCH_SIDE: m_hitchSide = request.U8(68); return true;
    default: return false;
    }
}

void MEMovingIcon::UpdateDrawBarEnd()
{
    // The type check guards the cast below, since a linked icon may be of another kind.
    if (m_linked == nullptr || m_linked->GetType() != DRAW_BAR)
        return;
    // At position (10, 20), heading 0 and length 3, hitch side 1 puts the end at (7, 20); other
    // values put it at (13, 20).
    const MEPoint d = Rotate(m_hitchSide == 1 ? -m_length : m_length, 0.0);
    static_cast<MEMovingIconDrawBar*>(m_linked)->SetEnd({m_x + d.x, m_y + d.y});
}
