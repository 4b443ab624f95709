/*
 * Packs the arguments of grid, icon, AB line and circle calls into engine requests at offsets that
 * depend on the command. The methods store nothing in the handle, so a caller has to supply the
 * values again for each change. Only AddIcon reads an answer from the engine, the index that
 * UpdateIcon and MoveIcon then need.
 */
#include "MappingEngineProxy/SimpleLayers.hpp"

#include "MappingEngineProxy/MEPSender.hpp"

bool GridLayer::ModifyGrid(float gridSize, float second, float originX, float originY)
{
    MapEngineRequest request = Make(ME_CMD_MODIFY_GRID);
    request.SetF32(16, gridSize);
    request.SetF32(20, second);
    request.SetF32(24, originX);
    request.SetF32(28, originY);
    return Send(request);
}

std::int32_t IconLayer::AddIcon(std::uint32_t icon, std::uint8_t colour, float x, float y, std::uint8_t iconByte)
{
    MapEngineRequest request = Make(ME_CMD_ADD_ICON);
    request.SetU32(16, icon);
    request.SetU8(20, colour);
    request.SetF32(24, x);
    request.SetF32(28, y);
    request.SetU8(32, iconByte);
    MapEngineReply reply;
    return SendLocked(request, reply) ? reply.result : kNoIcon;
}

// The index takes offset 16, so the other fields lie elsewhere than in AddIcon: icon moves from 16
// to 28 and x from 24 to 20. The two layouts can't share packing code.
bool IconLayer::UpdateIcon(std::int32_t index, float x, float y, std::uint32_t icon, std::uint8_t colour,
                           std::uint8_t iconByte)
{
    MapEngineRequest request = Make(ME_CMD_UPDATE_ICON);
    request.SetI32(16, index);
    request.SetF32(20, x);
    request.SetF32(24, y);
    request.SetU32(28, icon);
    request.SetU8(32, colour);
    request.SetU8(33, iconByte);
    return Send(request);
}

bool IconLayer::MoveIcon(std::int32_t index, float x, float y)
{
    MapEngineRequest request = Make(ME_CMD_MOVE_ICON);
    request.SetI32(16, index);
    request.SetF32(20, x);
    request.SetF32(24, y);
    return Send(request);
}

// Fills offsets 16 to 63 only, with the two styles 12 bytes apart. The word at 64 is left to the
// caller.
void MEPSetABLine(MapEngineRequest& request, const MEPABLine& line)
{
    request.SetF32(16, line.a.x);
    request.SetF32(20, line.a.y);
    request.SetF32(24, line.b.x);
    request.SetF32(28, line.b.y);
    request.SetF32(32, line.kept);
    request.SetF32(36, line.spacing);
    MEPSetStyle(request, 40, line.main);
    MEPSetStyle(request, 52, line.others);
}

bool ABLineLayer::ModifyABLineLayer(const MEPABLine& line)
{
    MapEngineRequest request = Make(ME_CMD_MODIFY_AB_LINE_LAYER);
    MEPSetABLine(request, line);
    request.SetU32(64, 63);
    return Send(request);
}

// Sends the same command as ModifyABLineLayer but writes neither kept nor the two styles. The word
// at 64 is 11 here and 63 there, which tells the partial request from the full one.
bool ABLineLayer::ModifyABLinePoints(MEPPoint a, MEPPoint b, float spacing)
{
    MapEngineRequest request = Make(ME_CMD_MODIFY_AB_LINE_LAYER);
    request.SetF32(16, a.x);
    request.SetF32(20, a.y);
    request.SetF32(24, b.x);
    request.SetF32(28, b.y);
    request.SetF32(36, spacing);
    request.SetU32(64, 11);
    return Send(request);
}

bool ABLineLayer::SelectLine(std::int32_t line)
{
    MapEngineRequest request = Make(ME_CMD_SELECT_LINE);
    request.SetI32(16, line);
    return Send(request);
}

bool ABLineLayer::SetCurrentLine(float x, float y, float offset)
{
    MapEngineRequest request = Make(ME_CMD_SET_CURRENT_LINE);
    // The offset goes first in the request although it is the last parameter.
    request.SetF32(16, offset);
    request.SetF32(20, x);
    request.SetF32(24, y);
    return Send(request);
}

bool CircleLayer::ModifyCircleLayer(const MEPCircle& circle)
{
    MapEngineRequest request = Make(ME_CMD_MODIFY_CIRCLE_LAYER);
    request.SetF32(16, circle.a.x);
    request.SetF32(20, circle.a.y);
    request.SetF32(24, circle.b.x);
    request.SetF32(28, circle.b.y);
    request.SetF32(32, circle.spacing);
    request.SetF32(36, circle.innerRadius);
    request.SetF32(40, circle.outerRadius);
    request.SetF32(44, circle.xFactor);
    request.SetF32(48, circle.yFactor);
    return Send(request);
}

// Uses the same command and layout as ABLineLayer::SelectLine, so a change to either has to be
// made in both.
bool CircleLayer::SelectLine(std::int32_t line)
{
    MapEngineRequest request = Make(ME_CMD_SELECT_LINE);
    request.SetI32(16, line);
    return Send(request);
}
