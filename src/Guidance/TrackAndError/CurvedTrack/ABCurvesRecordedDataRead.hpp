#pragma once

#include <cstdint>

#include "CurvedTrack/ABCurvesSpatialInterface.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"

// The read side of an AB curve: the points of the selected (current) track,
// or of the read track where the caller asks for it.
class ABCurvesRecordedDataRead : public GuidanceRecordedDataRead {
public:
    ABCurvesRecordedDataRead() = default;
    virtual ~ABCurvesRecordedDataRead() = default;

    // From the current track.
    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                             std::uint8_t& unusable) override;
    int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine) override;
    // The current track's count; 0 without a current track.
    int GetPointCount(std::uint32_t& count) override;

    // With readTrack from the track SelectReadTrack chose.
    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                             std::uint8_t& unusable, bool readTrack);
    int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine, bool readTrack);
    // The count of the track being written; 0 without one.
    int GetWritePartPointCount(std::uint32_t& count);

    bool SelectReadTrack(std::int32_t track) { return m_storage.SelectReadTrack(track); }
    double GetStoredTrackSpacing() const { return m_storage.GetStoredTrackSpacing(); }

protected:
    ABCurvesSpatialInterface m_storage;
    std::uint32_t m_reserved = 0;
};
