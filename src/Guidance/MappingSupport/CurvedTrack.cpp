#include "MappingSupport/CurvedTrack.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"

namespace {

constexpr std::int32_t kDefaultLineLimit = 250000;

void LogValue(const char* text, double value)
{
    DebugHistoryLog(GuidanceMappingPeriodicLog(), text, DoubleIntegerPart(value), DoubleFractionE7(value));
}

bool IsGap(double latitude, double longitude) { return latitude == 0.0 || longitude == 0.0; }

}  // namespace

void CurvedTrack::CreateLayers(MappingEngineProxyAPI* api)
{
    if (api == nullptr)
        return;
    std::int32_t intervals = kDefaultLineLimit;
    std::int32_t points = kDefaultLineLimit;
    if (!MapCoordinates::ReadHardwareLimits("MaxNumberOfIntervalsLL", &intervals, sizeof intervals,
                                            "MaxNumberOfPointsLL", &points, sizeof points)) {
        intervals = kDefaultLineLimit;
        points = kDefaultLineLimit;
    }
    m_recorded = api->CreateLineLayer(MEPLineStyle{1, 0xFFFFFFFFu, 9}, "GuidanceRecordedLineLayer",
                                      MEPGridCapacities{50.0f, 5000, intervals, points, 2048});
    m_predicted = api->CreateLineLayer(MEPLineStyle{2, 0xFFFFFFFFu, 1}, "GuidancePredictedLineLayer",
                                       MEPGridCapacities{50.0f, 1000, 5000, 5000, 2048});
    m_extension = api->CreateLineLayer(MEPLineStyle{1, 0xFFFFFFFFu, 214}, "GuidanceExtensionLineLayer",
                                       MEPGridCapacities{50.0f, 100, 5000, 5000, 2048});
}

void CurvedTrack::ModifyLineStyle(std::int32_t width, std::uint32_t pattern, std::int32_t colour)
{
    if (m_predicted != nullptr && !m_predicted->ChangeLineStyle(MEPLineStyle{width, pattern, colour}))
        DebugHistoryLog(GuidanceMappingLog(), "CurvedTrack ModifyLineStyle: could not ChangeLineStyle");
}

void CurvedTrack::ClearRecordedPath()
{
    if (m_recorded != nullptr && !m_recorded->Clear())
        DebugHistoryLog(GuidanceMappingLog(), "ClearRecordedPath: could not Clear");
}

void CurvedTrack::AddOrMovePoint(double latitude, double longitude, bool forcedMove, bool add)
{
    if (m_recorded == nullptr)
        return;
    if (IsGap(latitude, longitude)) {
        if (!m_recordedLineEnded) {
            DebugHistoryLog(GuidanceMappingPeriodicLog(), "End line");
            m_recorded->EndLine();
            m_recordedLineEnded = true;
        }
        return;
    }
    const MapCoordinates::Point p = ConvertLatLon(latitude, longitude, true);
    if (add) {
        LogValue("Add Point lat = %d.%07u", latitude);
        LogValue("Add Point lon = %d.%07u", longitude);
        if (forcedMove) {
            DebugHistoryLog(GuidanceMappingPeriodicLog(), "force point move");
            m_recorded->MovePoint(p.x, p.y);
        }
        m_recorded->AddPoint(p.x, p.y);
    } else {
        m_recorded->MovePoint(p.x, p.y);
        LogValue("Move Point lat = %d.%07u", latitude);
        LogValue("Move Point lon = %d.%07u", longitude);
    }
    m_recordedLineEnded = false;
}

void CurvedTrack::SendCollected(std::vector<MEPPoint>& points, bool forcedMove, const char* forcedText)
{
    if (m_recorded != nullptr && !points.empty()) {
        if (forcedMove) {
            DebugHistoryLog(GuidanceMappingPeriodicLog(), forcedText);
            m_recorded->MovePoint(points.front().x, points.front().y);
        }
        m_recorded->AddPoints(points);
    }
    points.clear();
}

void CurvedTrack::SendCachedPoints(const LatLon* cache, std::uint32_t count, bool forcedMove)
{
    DebugHistoryLog(GuidanceMappingPeriodicLog(), "Sending CurvedTrack cached points %u, force move %u", count,
                    forcedMove ? 1u : 0u);
    if (count == 0)
        return;
    std::vector<MEPPoint> collected;
    collected.reserve(kCacheSize);
    for (std::uint32_t i = 0; i < count && i < kCacheSize; ++i) {
        if (IsGap(cache[i].latitude, cache[i].longitude)) {
            if (!m_recordedLineEnded && m_recorded != nullptr) {
                SendCollected(collected, forcedMove, "force point move in cache points");
                m_recorded->EndLine();
                m_recordedLineEnded = true;
            }
            collected.clear();
            continue;
        }
        const MapCoordinates::Point p = ConvertLatLon(cache[i].latitude, cache[i].longitude, true);
        collected.push_back(MEPPoint{p.x, p.y});
        m_recordedLineEnded = false;
    }
    SendCollected(collected, forcedMove, "force point move in cache points");
}

void CurvedTrack::EndRecordedLine()
{
    if (m_recorded != nullptr && !m_recordedLineEnded) {
        m_recorded->EndLine();
        m_recordedLineEnded = true;
    }
}

void CurvedTrack::ReplacePredictedPath(const LatLon* path, std::uint32_t count)
{
    if (count > kPredictedSize)
        count = kPredictedSize;
    std::vector<MEPPoint> points;
    points.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        MEPPoint point;
        if (path[i].latitude != 0.0 && path[i].longitude != 0.0) {
            const MapCoordinates::Point p = ConvertLatLon(path[i].latitude, path[i].longitude, true);
            point = MEPPoint{p.x, p.y};
        }
        points.push_back(point);
    }
    if (m_predicted == nullptr)
        return;
    if (m_predicted->ReplaceLine(points))
        m_predictedPathCleared = false;
    else
        DebugHistoryLog(GuidanceMappingLog(), "ReplacePredictedPath: could not ReplaceLine");
}

void CurvedTrack::ClearPredictedPath()
{
    if (m_predictedPathCleared || m_predicted == nullptr)
        return;
    m_predictedPathCleared = m_predicted->Clear();
    if (!m_predictedPathCleared)
        DebugHistoryLog(GuidanceMappingLog(), "ClearPredictedPath: could not ClearLine");
}

void CurvedTrack::ClearExtensionPath()
{
    if (m_extension != nullptr)
        m_extension->Clear();
}

void CurvedTrack::DrawExtensionPath(const LatLon (*segments)[2], std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i) {
        const MapCoordinates::Point start = ConvertLatLon(segments[i][0].latitude, segments[i][0].longitude, true);
        const MapCoordinates::Point end = ConvertLatLon(segments[i][1].latitude, segments[i][1].longitude, true);
        if (m_extension == nullptr)
            continue;
        m_extension->AddPoints({MEPPoint{start.x, start.y}, MEPPoint{end.x, end.y}});
        m_extension->EndLine();
    }
}
