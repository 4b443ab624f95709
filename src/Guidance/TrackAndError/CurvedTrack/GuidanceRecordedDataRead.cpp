#include "CurvedTrack/GuidanceRecordedDataRead.hpp"

int GuidanceRecordedDataRead::ReadPointWithEndTest(std::uint32_t, double&, double&, float&, std::uint8_t&) { return 0; }
int GuidanceRecordedDataRead::ReadPoint(std::uint32_t, double&, double&, float&) { return 0; }
int GuidanceRecordedDataRead::GetPointCount(std::uint32_t&) { return 0; }
int GuidanceRecordedDataRead::Unused() { return 0; }
