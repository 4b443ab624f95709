/*
 * Turns coverage path calls into engine requests, one request per point, section value or legend
 * entry. The point-adding methods fill a PointRequest and pass it through MakePoint, so plain,
 * valued and sectional points share one layout. Sequences of points are sent under the sender's
 * lock to keep them together. Storing, finding and loading a layer go through SendTagged, which
 * hands the engine's reply back for the caller to judge.
 */
#include "MappingEngineProxy/PathLayer.hpp"

#include "MappingEngineProxy/MEPSender.hpp"
#include "OSWrapper/DebugPrint.hpp"

bool PathLayer::EndLine()
{
    MapEngineRequest request = Make(ME_CMD_END_LINE);
    return Send(request);
}

bool PathLayer::SetSingleColourMode(bool on)
{
    MapEngineRequest request = Make(ME_CMD_SET_SINGLE_COLOUR_MODE);
    request.SetU8(16, on ? 1 : 0);
    return Send(request);
}

bool PathLayer::SetPathWidth(float width)
{
    MapEngineRequest request = Make(ME_CMD_SET_PATH_WIDTH);
    request.SetF32(16, width);
    return Send(request);
}

// Fields a caller leaves alone go out with the PointRequest defaults. A plain AddPoint therefore
// sends series count 0, width 0 and no heading flag.
MapEngineRequest PathLayer::MakePoint(const PointRequest& point) const
{
    MapEngineRequest request = Make(ME_CMD_ADD_POINT);
    request.SetF32(16, point.x);
    request.SetF32(20, point.y);
    request.SetF32(24, point.headingX);
    request.SetF32(28, point.headingY);
    request.SetU8(32, point.headingGiven ? 1 : 0);
    request.SetF32(36, point.width);
    request.SetF32(40, point.value);
    request.SetI32(44, point.seriesCount);
    request.SetI32(48, point.seriesIndex);
    request.SetU32(52, point.mark);
    return request;
}

bool PathLayer::AddPoint(float x, float y)
{
    PointRequest point;
    point.x = x;
    point.y = y;
    MapEngineRequest request = MakePoint(point);
    MEPLockGuard guard(MEPSender::Lock());
    return Send(request);
}

bool PathLayer::AddPointWithValue(float x, float y, float value)
{
    PointRequest point;
    point.x = x;
    point.y = y;
    point.value = value;
    // Marks the point as a series of one value, with the index left at 0. AddPoint leaves the
    // count at 0 and so sends no value series.
    point.seriesCount = 1;
    MapEngineRequest request = MakePoint(point);
    return Send(request);
}

bool PathLayer::AddPoints(const std::vector<ValuePoint>& points)
{
    // Held over the whole loop, so no other sender that takes this lock can slip a request between
    // two points.
    MEPLockGuard guard(MEPSender::Lock());
    for (const ValuePoint& p : points) {
        PointRequest point;
        point.x = p.x;
        point.y = p.y;
        point.value = p.value;
        point.seriesCount = 1;
        MapEngineRequest request = MakePoint(point);
        // Points already sent are not taken back. If the third of five fails, two have gone out
        // and the last two are never tried.
        if (!Send(request))
            return false;
    }
    return true;
}

bool PathLayer::MovePoint(float x, float y)
{
    MapEngineRequest request = Make(ME_CMD_MOVE_POINT);
    request.SetF32(16, x);
    request.SetF32(20, y);
    return Send(request);
}

// Same command as MovePoint, plus the heading and a 1 at offset 32, the place where MakePoint puts
// its heading flag.
bool PathLayer::MovePointWithDirection(float x, float y, float headingX, float headingY)
{
    MapEngineRequest request = Make(ME_CMD_MOVE_POINT);
    request.SetF32(16, x);
    request.SetF32(20, y);
    request.SetF32(24, headingX);
    request.SetF32(28, headingY);
    request.SetU8(32, 1);
    return Send(request);
}

// Each request carries its entry's position and the total, so three entries go out as 0 of 3, 1 of
// 3 and 2 of 3. A failure midway leaves the earlier entries sent, and an empty list sends nothing.
bool PathLayer::SetLegend(const std::vector<MEPLegendEntry>& entries)
{
    for (std::size_t i = 0; i < entries.size(); ++i) {
        MapEngineRequest request = Make(ME_CMD_SET_LEGEND);
        request.SetI32(16, static_cast<std::int32_t>(i));
        request.SetI32(20, static_cast<std::int32_t>(entries.size()));
        request.SetF32(24, entries[i].lower);
        request.SetF32(28, entries[i].upper);
        request.SetU8(32, entries[i].colour);
        if (!Send(request))
            return false;
    }
    return true;
}

// The return value tells whether the call succeeded, while the engine's answer is left in reply
// for those callers that need it.
bool PathLayer::SendTagged(std::uint32_t command, const char* farmTag, const char* fieldTag, MapEngineReply& reply)
{
    MapEngineRequest request = Make(command);
    MEPSetTags(request, farmTag, fieldTag);
    return SendLocked(request, reply);
}

bool PathLayer::StoreLayer(const char* farmTag, const char* fieldTag)
{
    MapEngineReply reply;
    return SendTagged(ME_CMD_STORE_LAYER, farmTag, fieldTag, reply);
}

bool PathLayer::StoredLayerExists(const char* farmTag, const char* fieldTag)
{
    MapEngineReply reply;
    // The result is looked at only after a successful call, so false can mean either no stored
    // layer or a failed call.
    return SendTagged(ME_CMD_STORED_LAYER_EXISTS, farmTag, fieldTag, reply) && reply.result == 1;
}

bool PathLayer::LoadLayer(const char* farmTag, const char* fieldTag)
{
    MapEngineReply reply;
    SendTagged(ME_CMD_LOAD_LAYER, farmTag, fieldTag, reply);
    return reply.status == 0;
}

std::int32_t PathLayer::GetFillPercentage()
{
    MapEngineRequest request = Make(ME_CMD_GET_FILL_PERCENTAGE);
    MapEngineReply reply;
    return SendLocked(request, reply) ? reply.result : 0;
}

// Takes the point by value because index and value are rewritten for each section. Three values
// give three requests with count 3 and indices 0, 1 and 2, all with the same position, heading,
// mark and width.
bool SectionalPathLayer::SendSeries(PointRequest point, const std::vector<float>& values)
{
    // Besides enforcing the limit, this guarantees that the loop runs at least once, so ok comes
    // from a real send.
    if (values.empty() || values.size() > kMaxSections)
        return false;
    point.seriesCount = static_cast<std::int32_t>(values.size());
    MEPLockGuard guard(MEPSender::Lock());
    bool ok = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
        point.seriesIndex = static_cast<std::int32_t>(i);
        point.value = values[i];
        MapEngineRequest request = MakePoint(point);
        ok = Send(request);
    }
    return ok;
}

bool SectionalPathLayer::AddSectionPoint(float x, float y, float headingX, float headingY,
                                         const std::vector<float>& values, std::uint32_t mark, float width)
{
    PointRequest point;
    point.x = x;
    point.y = y;
    point.headingX = headingX;
    point.headingY = headingY;
    point.headingGiven = true;
    point.mark = mark;
    point.width = width;
    return SendSeries(point, values);
}

// Leaves the heading flag off and the width at 0, which keeps the current width.
bool SectionalPathLayer::AddSectionPointNoDirection(float x, float y, const std::vector<float>& values)
{
    PointRequest point;
    point.x = x;
    point.y = y;
    return SendSeries(point, values);
}

bool SectionalPathLayer::ChangeSections(float width, std::uint32_t count, const MEPSectionOffset* offsets)
{
    if (count > kMaxSections) {
        DebugPrintf("SectionalPathLayer:  Maximum number of supported sections exceeded (%u > %u)\n", count,
                    kMaxSections);
        // Has to happen before count is used, since both the field at offset 20 and MEPSetSections
        // take it. A count of 20 becomes 16, and the offsets from index 16 on are not sent.
        count = kMaxSections;
    }
    MapEngineRequest request = Make(ME_CMD_CHANGE_SECTIONS);
    request.SetF32(16, width);
    request.SetU32(20, count);
    MEPSetSections(request, offsets, count);
    MEPLockGuard guard(MEPSender::Lock());
    return Send(request);
}

bool SectionalPathLayer::SetShowMarks(bool on)
{
    MapEngineRequest request = Make(ME_CMD_SET_SHOW_MARKS);
    request.SetU8(16, on ? 1 : 0);
    MEPLockGuard guard(MEPSender::Lock());
    return Send(request);
}
