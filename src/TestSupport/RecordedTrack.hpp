#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "CurvedTrack/GuidanceRecordedDataRead.hpp"

namespace testsupport {

// A recorded track in memory, read the way the recorded-data stores are: by
// index, with end markers reported as unusable. It counts the reads so that a
// test can see how much of the recording an operation looked at.
class RecordedTrack : public GuidanceRecordedDataRead {
public:
    struct Point {
        double east = 0.0;
        double north = 0.0;
        float rollCosine = 1.0f;
        bool marker = false;
    };

    RecordedTrack() = default;
    // A pass as the recorder leaves it: an end marker at index 0, then the
    // points (east, north pairs).
    static RecordedTrack Pass(const std::vector<std::pair<double, double>>& points);
    // n points, the marker included, due north from (0, 0), step mm apart:
    // segment k runs from north step (k - 1) to step k.
    static RecordedTrack NorthLine(std::size_t n, double step);

    void Add(double east, double north, float rollCosine = 1.0f);
    // The recorder's end-of-line marker, repeating the last position.
    void AddMarker();
    Point& At(std::size_t index) { return m_points[index]; }
    std::size_t Size() const { return m_points.size(); }
    // Answers GetPointCount with "not known" from now on.
    void HideCount() { m_countKnown = false; }

    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                             std::uint8_t& unusable) override;
    int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine) override;
    int GetPointCount(std::uint32_t& count) override;

    std::uint64_t Reads() const { return m_reads; }
    // The indexes read, in order.
    const std::vector<std::uint32_t>& ReadIndexes() const { return m_readIndexes; }
    void ResetReads()
    {
        m_reads = 0;
        m_readIndexes.clear();
    }

private:
    std::vector<Point> m_points;
    bool m_countKnown = true;
    std::uint64_t m_reads = 0;
    std::vector<std::uint32_t> m_readIndexes;
};

} // namespace testsupport
