#pragma once

#include <cstdint>

#include "CurvedTrack/CurvedTrackSpatialInterface.hpp"
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"

// The read side of a field's adaptive curved track: its stored points by
// index, the buffered ones included.
class CurvedTrackRecordedDataRead : public GuidanceRecordedDataRead {
public:
    CurvedTrackRecordedDataRead() = default;
    virtual ~CurvedTrackRecordedDataRead() = default;

    int ReadPointWithEndTest(std::uint32_t index, double& east, double& north, float& rollCosine,
                             std::uint8_t& unusable) override;
    int ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine) override;
    // Always answers 1.
    int GetPointCount(std::uint32_t& count) override;

protected:
    CurvedTrackSpatialInterface m_storage;
    std::uint32_t m_reserved = 0;
};
