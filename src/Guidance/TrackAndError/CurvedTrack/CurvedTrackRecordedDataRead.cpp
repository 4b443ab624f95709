#include "CurvedTrack/CurvedTrackRecordedDataRead.hpp"

#include <cmath>

namespace {

// 0.99 of the largest double, and of the end marker widened to double.
constexpr double kEmptySlot = 1.7797162035136925e308;
constexpr double kMarkerTest = 989.9010241699218;

}  // namespace

bool CurvedTrackRecordedDataRead::IsUnusable(double east, double north, float rollCosine)
{
    if (!std::isfinite(east) || !std::isfinite(north))
        return true;
    return (east > kEmptySlot && north > kEmptySlot) || double(rollCosine) > kMarkerTest;
}

int CurvedTrackRecordedDataRead::ReadPointWithEndTest(std::uint32_t index, double& east, double& north,
                                                      float& rollCosine, std::uint8_t& unusable)
{
    const int read = ReadPoint(index, east, north, rollCosine);
    unusable = read == 1 && IsUnusable(east, north, rollCosine) ? 1 : 0;
    return read;
}

int CurvedTrackRecordedDataRead::ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine)
{
    return m_storage.GetPoint(index, east, north, rollCosine) ? 1 : 0;
}

int CurvedTrackRecordedDataRead::GetPointCount(std::uint32_t& count)
{
    count = m_storage.GetPointCount();
    return 1;
}
