#include "TestSupport/RecordedTrack.hpp"

namespace testsupport {

RecordedTrack RecordedTrack::Pass(const std::vector<std::pair<double, double>>& points)
{
    RecordedTrack track;
    track.AddMarker();
    for (const auto& [east, north] : points)
        track.Add(east, north);
    return track;
}

RecordedTrack RecordedTrack::NorthLine(std::size_t n, double step)
{
    RecordedTrack track;
    track.AddMarker();
    for (std::size_t i = 1; i < n; ++i)
        track.Add(0.0, step * static_cast<double>(i - 1));
    return track;
}

void RecordedTrack::Add(double east, double north, float rollCosine)
{
    m_points.push_back(Point{east, north, rollCosine, false});
}

void RecordedTrack::AddMarker()
{
    Point marker;
    if (!m_points.empty()) {
        marker.east = m_points.back().east;
        marker.north = m_points.back().north;
    }
    marker.rollCosine = 999.9f;
    marker.marker = true;
    m_points.push_back(marker);
}

int RecordedTrack::ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                                        std::uint8_t& unusable)
{
    unusable = 0;
    if (ReadPoint(index, east, north, rollCosine) != 1)
        return 0;
    unusable = m_points[index].marker ? 1 : 0;
    return 1;
}

int RecordedTrack::ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine)
{
    ++m_reads;
    m_readIndexes.push_back(index);
    if (index >= m_points.size())
        return 0;
    east = m_points[index].east;
    north = m_points[index].north;
    rollCosine = m_points[index].rollCosine;
    return 1;
}

int RecordedTrack::GetPointCount(std::uint32_t& count)
{
    if (!m_countKnown)
        return 0;
    count = static_cast<std::uint32_t>(m_points.size());
    return 1;
}

} // namespace testsupport
