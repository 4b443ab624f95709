/*
 * Adapts the stored AB curve to the recorded-data interface, turning the storage's true and false
 * into 1 and 0; the overloads without readTrack pass false and so read the current track, and each
 * ReadPointWithEndTest goes through ReadPoint.
 */
#include "CurvedTrack/ABCurvesRecordedDataRead.hpp"

int ABCurvesRecordedDataRead::ReadPointWithEndTest(std::uint32_t index, double& east, double& north,
                                                   float& rollCosine, std::uint8_t& unusable)
{
    return ReadPointWithEndTest(index, east, north, rollCosine, unusable, false);
}

int ABCurvesRecordedDataRead::ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine)
{
    return ReadPoint(index, east, north, rollCosine, false);
}

int ABCurvesRecordedDataRead::ReadPointWithEndTest(std::uint32_t index, double& east, double& north,
                                                   float& rollCosine, std::uint8_t& unusable, bool readTrack)
{
    const int read = ReadPoint(index, east, north, rollCosine, readTrack);
    // A failed read also gives unusable = 0, so the flag means something only when the return
    // value is 1. The short circuit keeps IsUnusable away from values that were not filled in.
    unusable = read == 1 && IsUnusable(east, north, rollCosine) ? 1 : 0;
    return read;
}

int ABCurvesRecordedDataRead::ReadPoint(std::uint32_t index, double& east, double& north, float& rollCosine,
                                        bool readTrack)
{
    return m_storage.GetPoint(index, east, north, rollCosine, readTrack) ? 1 : 0;
}

int ABCurvesRecordedDataRead::GetPointCount(std::uint32_t& count)
{
    return m_storage.GetCurrentPartPointCount(count) ? 1 : 0;
}

int ABCurvesRecordedDataRead::GetWritePartPointCount(std::uint32_t& count)
{
    return m_storage.GetWritePartPointCount(count) ? 1 : 0;
}
