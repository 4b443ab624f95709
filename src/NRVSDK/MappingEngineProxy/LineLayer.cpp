#include "MappingEngineProxy/LineLayer.hpp"

#include "MappingEngineProxy/MEPSender.hpp"

bool LineLayer::ChangeLineStyle(const MEPLineStyle& line, const MEPLineStyle& closing, std::uint32_t which)
{
    MapEngineRequest request = Make(ME_CMD_CHANGE_LINE_STYLE);
    MEPSetStyle(request, 16, line);
    MEPSetStyle(request, 28, closing);
    request.SetU32(40, which);
    return Send(request);
}

bool LineLayer::ChangeLineStyle(const MEPLineStyle& style) { return ChangeLineStyle(style, style, 1); }

bool LineLayer::AddPoint(float x, float y)
{
    MapEngineRequest request = Make(ME_CMD_ADD_POINT);
    request.SetF32(16, x);
    request.SetF32(20, y);
    return Send(request);
}

bool LineLayer::AddPoints(const std::vector<MEPPoint>& points)
{
    MEPLockGuard guard(MEPSender::Lock());
    for (std::size_t i = 0; i < points.size(); ++i) {
        MapEngineRequest request = Make(ME_CMD_ADD_POINT);
        request.SetF32(16, points[i].x);
        request.SetF32(20, points[i].y);
        request.SetI32(44, static_cast<std::int32_t>(points.size()));
        request.SetI32(48, static_cast<std::int32_t>(i));
        if (!Send(request))
            return false;
    }
    return true;
}

bool LineLayer::MovePoint(float x, float y)
{
    MapEngineRequest request = Make(ME_CMD_MOVE_POINT);
    request.SetF32(16, x);
    request.SetF32(20, y);
    return Send(request);
}

bool LineLayer::EndLine()
{
    MapEngineRequest request = Make(ME_CMD_END_LINE);
    return Send(request);
}

bool LineLayer::ReplaceLine(const std::vector<MEPPoint>& points) { return Clear() && AddPoints(points); }

bool PolygonLayer::ChangePolygonStyle(const MEPLineStyle& line, const MEPLineStyle& closing)
{
    return ChangeLineStyle(line, closing, 3);
}
