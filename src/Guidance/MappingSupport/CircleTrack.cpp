#include "MappingSupport/CircleTrack.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "MappingEngineProxy/MappingEngineProxyAPI.hpp"
#include "MappingSupport/MappingSupportLog.hpp"

namespace {

constexpr MEPLineStyle kSelectedLine{3, 0xFFFFFFFFu, 1};
constexpr MEPLineStyle kOtherLines{1, 0xFFFFFFFFu, 9};
constexpr std::int32_t kGrowthMargin = 20;
constexpr std::int32_t kGrowthStep = 50;

void LogValue(const char* text, double value)
{
    DebugHistoryLog(GuidanceMappingLog(), text, DoubleIntegerPart(value), DoubleFractionE7(value));
}

}  // namespace

CircleTrack::CircleTrack(TrackMapShared& shared)
    : TrackMapBase(shared),
      m_innerRadius(shared.trackSpacing),
      m_outerRadius(shared.trackSpacing * static_cast<float>(kInitialTracks))
{
}

MEPCircle CircleTrack::Circle() const
{
    MEPCircle circle;
    circle.a = m_centre;
    circle.b = m_centre;
    circle.kept = 3;
    circle.spacing = m_shared.trackSpacing;
    circle.innerRadius = m_innerRadius;
    circle.outerRadius = m_outerRadius;
    circle.selected = kSelectedLine;
    circle.others = kOtherLines;
    circle.xFactor = m_xFactor;
    circle.yFactor = m_yFactor;
    return circle;
}

void CircleTrack::ComputeRadii()
{
    const double spacing = m_shared.trackSpacing;
    m_innerRadius = static_cast<float>(spacing - m_radiusOffset);
    m_outerRadius = static_cast<float>(m_numberOfTracks * spacing - m_radiusOffset);
}

void CircleTrack::CreateLayers(MappingEngineProxyAPI* api)
{
    if (api == nullptr)
        return;
    m_layer = api->CreateCircleLayer(Circle(), "GuidanceCircleLayer", MEPGridCapacities{100.0f, 2500, 75000, 75000, 2048});
    if (m_layer == nullptr)
        DebugHistoryLog(GuidanceMappingLog(), "CircleTrack ctor: no Circle layer");
    else if (!m_layer->SelectLine(0))
        DebugHistoryLog(GuidanceMappingLog(), "CircleTrack ctor: could not SelectLine");
}

void CircleTrack::SetTrackWidth(double spacing)
{
    m_shared.trackSpacing = static_cast<float>(spacing);
    ComputeRadii();
    m_currentTrackNumber = kNoTrack;
    m_modified = true;
}

void CircleTrack::NewCircle(const GPSPosition& centre, double radiusOffset, float radialHeading, bool newCircle)
{
    if (!centre.IsLatLonSet()) {
        DebugHistoryLog(GuidanceMappingLog(), "NewCircle: centerPoint is invalid");
        return;
    }
    m_modified = true;
    if (newCircle)
        m_numberOfTracks = kInitialTracks;
    m_currentTrackNumber = kNoTrack;
    DebugHistoryLog(GuidanceMappingLog(), "NewCircle: newCircle = %d", newCircle ? 1 : 0);
    m_centrePosition = centre;
    m_radiusOffset = radiusOffset;
    m_radialHeading = radialHeading;
    ComputeRadii();
    const MapCoordinates::Point c = Convert(centre, true);
    m_centre = MEPPoint{c.x, c.y};
    ComputeScaleFactors(centre, m_xFactor, m_yFactor);
    double latitude = 0.0;
    double longitude = 0.0;
    centre.GetLatitude(latitude);
    centre.GetLongitude(longitude);
    LogValue("NewCircle: latCenter  = %d.%07u", latitude);
    LogValue("NewCircle: longCenter = %d.%07u", longitude);
    LogValue("NewCircle: CurrentRadiusOffset_M = %d.%07u", m_radiusOffset);
    LogValue("NewCircle: CurrentRadialHeading_S = %d.%07u", m_radialHeading);
    LogValue("NewCircle: CurrentInnerRadius_M = %d.%07u", m_innerRadius);
    LogValue("NewCircle: CurrentOuterRadius_M = %d.%07u", m_outerRadius);
}

bool CircleTrack::SetCurrentTrackNumber(std::int32_t track)
{
    bool selected = false;
    if (track != m_currentTrackNumber) {
        m_currentTrackNumber = track;
        if (m_layer != nullptr) {
            selected = m_layer->SelectLine(track - 1);
            if (!selected)
                DebugHistoryLog(GuidanceMappingLog(), "SetCurrentTrackNumber (CT): could not SelectLine");
        }
        DebugHistoryLog(GuidanceMappingLog(), "SetCurrentTrackNumber (CT): CurrentTrackNumber = %d", track);
    }
    // No track (the largest number) is no reason to grow.
    if (m_currentTrackNumber != kNoTrack && m_currentTrackNumber >= m_numberOfTracks - kGrowthMargin) {
        m_numberOfTracks = m_currentTrackNumber < m_numberOfTracks ? m_numberOfTracks + kGrowthStep
                                                                  : m_currentTrackNumber + kGrowthStep;
        ComputeRadii();
        m_modified = true;
        DebugHistoryLog(GuidanceMappingLog(), "SetCurrentTrackNumber (CT): CurrentNumberOfTracks = %d",
                        m_numberOfTracks);
        LogValue("SetCurrentTrackNumber (CT): CurrentOuterRadius_M = %d.%07u", m_outerRadius);
    }
    if (m_modified) {
        m_modified = false;
        if (m_layer != nullptr && !m_layer->ModifyCircleLayer(Circle()))
            DebugHistoryLog(GuidanceMappingLog(), "SetCurrentTrackNumber (CT): could not ModifyCircleLayer");
    }
    return selected;
}
