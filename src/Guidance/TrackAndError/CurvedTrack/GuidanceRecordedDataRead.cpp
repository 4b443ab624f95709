/*
 * Supplies the empty read side and the one break test that tells usable points from markers and
 * damaged slots.
 */
#include "CurvedTrack/GuidanceRecordedDataRead.hpp"

#include <cmath>

namespace {

// 0.99 of the largest double, and of the end marker widened to double.
constexpr double kEmptySlot = 1.7797162035136925e308;
constexpr double kMarkerTest = 989.9010241699218;

}  // namespace

int GuidanceRecordedDataRead::ReadPointWithEndTest(std::uint32_t, double&, double&, float&, std::uint8_t&) { return 0; }
int GuidanceRecordedDataRead::ReadPoint(std::uint32_t, double&, double&, float&) { return 0; }
int GuidanceRecordedDataRead::GetPointCount(std::uint32_t&) { return 0; }
int GuidanceRecordedDataRead::Unused() { return 0; }

bool GuidanceRecordedDataRead::IsUnusable(double east, double north, float rollCosine)
{
    // Comparisons with NaN are false, so the test below would let it pass. The largest double is
    // finite and is caught there.
    if (!std::isfinite(east) || !std::isfinite(north))
        return true;
    // A real cosine is at most 1, while the marker 999.9 lies above 989.9.
    return (east > kEmptySlot && north > kEmptySlot) || double(rollCosine) > kMarkerTest;
}
