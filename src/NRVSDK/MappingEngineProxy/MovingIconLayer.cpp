/*
 * Keeps a local copy of the type, position and heading of moving icons and packs icon changes into
 * engine requests. The index that the engine returns for a new icon addresses both the three
 * parallel arrays and the later requests. A pose is written to the arrays first and then sent from
 * them, while size, colours, offsets and visibility go straight to the engine and leave no copy
 * here. The getters answer from the arrays alone.
 */
#include "MappingEngineProxy/MovingIconLayer.hpp"

// The three arrays get the same length as m_capacity, which is why the other methods test an index
// against m_capacity alone. Resizing one array separately would make that test meaningless. With
// capacity 0 no pose is stored and the getters give their defaults.
void MovingIconLayer::Allocate(std::uint32_t capacity)
{
    m_capacity = capacity;
    m_types.assign(capacity, kUnknownType);
    m_positions.assign(capacity, MEPPoint{});
    m_headings.assign(capacity, 0.0);
}

// Puts the icon index at offset 72, clear of the fields the callers add. Those fields sit where
// AddMovingIcon puts them, such as the width at 40, so an offset has to be changed in both places.
MapEngineRequest MovingIconLayer::MakeIcon(std::uint32_t command, std::uint32_t index) const
{
    MapEngineRequest request = Make(command);
    request.SetU32(72, index);
    return request;
}

std::uint32_t MovingIconLayer::AddMovingIcon(const MEPMovingIcon& icon)
{
    MapEngineRequest request = Make(ME_CMD_ADD_MOVING_ICON);
    request.SetU8(16, icon.visible);
    request.SetF32(20, icon.position.x);
    request.SetF32(24, icon.position.y);
    MEPSetF64(request, 32, icon.heading);
    request.SetF32(40, icon.width);
    request.SetF32(44, icon.length);
    request.SetU8(48, icon.colour1);
    request.SetU8(49, icon.colour2);
    request.SetU32(52, icon.type);
    request.SetF32(56, icon.offsetAlong);
    request.SetF32(60, icon.offsetAcross);
    request.SetF32(64, icon.hitchDistance);
    request.SetU8(68, icon.hitchSide);
    request.SetI32(76, icon.attachIndex);
    MapEngineReply reply;
    // Leaves before the arrays are touched, so a failed add changes no mirrored icon.
    if (!SendLocked(request, reply))
        return kNoIcon;
    const auto index = static_cast<std::uint32_t>(reply.result);
    // An icon beyond the capacity still exists in the engine and its index is still returned, but
    // it has no mirror. With capacity 4 and index 4, MoveMovingIcon returns false without sending,
    // whereas SetMovingIconVisible still sends.
    if (index < m_capacity) {
        m_types[index] = icon.type;
        m_positions[index] = icon.position;
        m_headings[index] = icon.heading;
    }
    return index;
}

void MovingIconLayer::SetIconPose(std::uint32_t index, MEPPoint position, double heading)
{
    if (index >= m_capacity)
        return;
    m_positions[index] = position;
    m_headings[index] = heading;
}

// The stored pose stays in place when the send fails, so calling this again sends the same pose
// once more.
bool MovingIconLayer::MoveMovingIcon(std::uint32_t index)
{
    if (index >= m_capacity)
        return false;
    MapEngineRequest request = MakeIcon(ME_CMD_MOVE_MOVING_ICON, index);
    request.SetF32(20, m_positions[index].x);
    request.SetF32(24, m_positions[index].y);
    MEPSetF64(request, 32, m_headings[index]);
    return Send(request);
}

bool MovingIconLayer::UpdateIconPose(std::uint32_t index, MEPPoint position, double heading)
{
    // Must come first, because MoveMovingIcon reads the pose back from the arrays.
    SetIconPose(index, position, heading);
    return MoveMovingIcon(index);
}

bool MovingIconLayer::ChangeMovingIconType(std::uint32_t index, std::uint32_t type)
{
    // Only the mirror depends on the capacity here. The type to send comes from the argument, so
    // the request goes out for a larger index too.
    if (index < m_capacity)
        m_types[index] = type;
    MapEngineRequest request = MakeIcon(ME_CMD_CHANGE_MOVING_ICON_TYPE, index);
    request.SetU32(52, type);
    return Send(request);
}

bool MovingIconLayer::SetMovingIconVisible(std::uint32_t index, bool visible)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SET_MOVING_ICON_VISIBLE, index);
    request.SetU8(16, visible ? 1 : 0);
    return Send(request);
}

bool MovingIconLayer::SetMovingIconSize(std::uint32_t index, float width, float length)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SET_MOVING_ICON_SIZE, index);
    request.SetF32(40, width);
    request.SetF32(44, length);
    return Send(request);
}

bool MovingIconLayer::SetMovingIconOffsets(std::uint32_t index, float along, float across, float hitchDistance)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SET_MOVING_ICON_OFFSETS, index);
    request.SetF32(56, along);
    request.SetF32(60, across);
    request.SetF32(64, hitchDistance);
    return Send(request);
}

bool MovingIconLayer::SetMovingIconColors(std::uint32_t index, std::uint8_t colour1, std::uint8_t colour2)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SET_MOVING_ICON_COLORS, index);
    request.SetU8(48, colour1);
    request.SetU8(49, colour2);
    return Send(request);
}

bool MovingIconLayer::SetMovingIconHitchSide(std::uint32_t index, std::uint8_t side)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SET_MOVING_ICON_HITCH_SIDE, index);
    request.SetU8(68, side);
    return Send(request);
}

bool MovingIconLayer::AttachMovingIcon(std::uint32_t index, std::uint32_t attachTo)
{
    if (index >= m_capacity)
        return false;
    MapEngineRequest request = MakeIcon(ME_CMD_ATTACH_MOVING_ICON, index);
    request.SetU32(76, attachTo);
    return Send(request);
}

bool MovingIconLayer::SwitchTractorIcon(std::uint32_t index, bool flag)
{
    MapEngineRequest request = MakeIcon(ME_CMD_SWITCH_TRACTOR_ICON, index);
    request.SetU8(69, flag ? 1 : 0);
    return Send(request);
}

// Names a map as well as this layer, so the request is built with MEPMakeRequest instead of
// MakeIcon, and the icon index goes to offset 16, not 72.
bool MovingIconLayer::FollowIconPosition(std::int16_t mapId, std::uint32_t index)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_FOLLOW_ICON_POSITION, GetLayerId(), mapId);
    request.SetU32(16, index);
    return Send(request);
}

bool MovingIconLayer::FollowIconHeading(std::int16_t mapId, std::uint32_t index)
{
    MapEngineRequest request = MEPMakeRequest(ME_CMD_FOLLOW_ICON_HEADING, GetLayerId(), mapId);
    request.SetU32(16, index);
    return Send(request);
}

std::uint32_t MovingIconLayer::GetIconType(std::uint32_t index) const
{
    return index < m_capacity ? m_types[index] : kUnknownType;
}

MEPPoint MovingIconLayer::GetIconPosition(std::uint32_t index) const
{
    return index < m_capacity ? m_positions[index] : MEPPoint{};
}

double MovingIconLayer::GetIconHeading(std::uint32_t index) const
{
    return index < m_capacity ? m_headings[index] : 0.0;
}
