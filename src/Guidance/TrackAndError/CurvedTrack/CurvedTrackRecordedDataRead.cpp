/*
 * Turns the storage's bool answers into the int results of the read interface and adds the break
 * test to a point that was read.
 */
#include "CurvedTrack/CurvedTrackRecordedDataRead.hpp"

int CurvedTrackRecordedDataRead::ReadPointWithEndTest(std::uint32_t index, double& east, double& north,
                                                      float& rollCosine, std::uint8_t& unusable)
{
    const int read = ReadPoint(index, east, north, rollCosine);
    // The outputs are tested only after a successful read; a failed one reports 0 in unusable, so
    // callers must check the return value first.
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
