#include "MappingSupport/StraightTrack.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"

namespace {

constexpr float kKept = 3.0f;
constexpr MEPLineStyle kCurrentLine{3, 0xFFFFFFFFu, 1};
constexpr MEPLineStyle kOtherLines{1, 0xFFFFFFFFu, 9};

void LogPoint(const GPSPosition& point, const char* latText, const char* lonText, const char* invalidText)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (!point.GetLatitude(latitude) || !point.GetLongitude(longitude)) {
        DebugHistoryLog(GuidanceMappingLog(), invalidText);
        return;
    }
    DebugHistoryLog(GuidanceMappingLog(), latText, DoubleIntegerPart(latitude), DoubleFractionE7(latitude));
    DebugHistoryLog(GuidanceMappingLog(), lonText, DoubleIntegerPart(longitude), DoubleFractionE7(longitude));
}

}  // namespace

void StraightTrack::CreateLayers(MappingEngineProxyAPI* api)
{
    if (api == nullptr)
        return;
    const MEPABLine line{m_a, m_b, kKept, m_shared.trackSpacing, kCurrentLine, kOtherLines};
    m_layer = api->CreateABLineLayer(line, "GuidanceABLineLayer");
    if (m_layer == nullptr || !m_layer->SelectLine(0))
        DebugHistoryLog(GuidanceMappingLog(), "StraightTrack ctor: could not SelectLine");
}

bool StraightTrack::SendLine(const MEPLineStyle& current)
{
    const MEPABLine line{m_a, m_b, kKept, m_shared.trackSpacing, current, kOtherLines};
    return m_layer->ModifyABLineLayer(line);
}

void StraightTrack::ModifyLineStyle(std::int32_t width, std::uint32_t pattern, std::int32_t colour)
{
    if (m_layer != nullptr && !SendLine(MEPLineStyle{width, pattern, colour}))
        DebugHistoryLog(GuidanceMappingLog(), "StraightTrack ModifyLineStyle: could not ModifyABLineLayer");
}

void StraightTrack::SetTrackWidth(double spacing)
{
    m_shared.trackSpacing = static_cast<float>(spacing);
    if (m_layer != nullptr && !SendLine(kCurrentLine))
        DebugHistoryLog(GuidanceMappingLog(), "SetTrackWidth: could not ModifyABLineLayer");
}

bool StraightTrack::SetCurrentTrackNumber(std::int32_t track)
{
    if (track != m_currentTrackNumber) {
        m_currentTrackNumber = track;
        DebugHistoryLog(GuidanceMappingLog(), "SetCurrentTrackNumber (ST): CurrentTrackNumber = %d", track);
    }
    return false;
}

void StraightTrack::NewABLine(const GPSPosition& a, const GPSPosition& b)
{
    if (a.IsLatLonSet() && b.IsLatLonSet()) {
        const MapCoordinates::Point pa = Convert(a, true);
        const MapCoordinates::Point pb = Convert(b, false);
        m_a = MEPPoint{pa.x, pa.y};
        m_b = MEPPoint{pb.x, pb.y};
        if (m_layer != nullptr && !SendLine(kCurrentLine))
            DebugHistoryLog(GuidanceMappingLog(), "NewABLine: could not ModifyABLineLayer");
    }
    LogPoint(a, "NewABLine: latA  = %d.%07u", "NewABLine: longA = %d.%07u", "NewABLine: pointA is invalid");
    LogPoint(b, "NewABLine: latB  = %d.%07u", "NewABLine: longB = %d.%07u", "NewABLine: pointB is invalid");
}

void StraightTrack::SetCurrentLine(const GPSPosition& position, double crossTrackErrorMm)
{
    if (!position.IsLatLonSet() || m_layer == nullptr)
        return;
    const MapCoordinates::Point p = Convert(position, false);
    m_layer->SetCurrentLine(p.x, p.y, static_cast<float>(crossTrackErrorMm * 0.001));
}
