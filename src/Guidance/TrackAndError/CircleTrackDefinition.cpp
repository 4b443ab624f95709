#include "TrackAndError/CircleTrackDefinition.hpp"

#include <bit>
#include <cmath>
#include <limits>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// 2 mph, the double just below 894.08: a fix must be strictly faster.
constexpr double kStartSpeed = 894.0799999999999;
// The reference point is the fix that takes the count of consecutive fast
// fixes above this.
constexpr std::uint8_t kFastFixesBeforeReference = 10;
// About 10 ft: positions nearer the reference point say little about the
// circle.
constexpr double kMinimumDistance = 3048.0000031089603;
static_assert(std::bit_cast<std::uint64_t>(kStartSpeed) == 0x408BF0A3D70A3D70ull);
static_assert(kStartSpeed < 894.08);
constexpr double kSufficientHeadingChange = 40.0;
constexpr std::uint16_t kSufficientPoints = 4;

DebugHistory* Log() { return &TrackAndErrorCircleTrackLog(); }

}  // namespace

CircleTrackDefinition::CircleTrackDefinition() { reference.Invalidate(); }

bool CircleTrackDefinition::Update(const GPSPosition& position, double speed, double trackSpacing)
{
    const bool referenceTaken = reference.IsLatLonSet();
    if (state == StartRequested) {
        DebugHistoryLog(Log(), "DSGTE024");
        Reset();
        state = WaitingForMotion;
        return false;
    }
    if (state == WaitingForMotion) {
        DebugHistoryLog(Log(), "DSGTE025");
        WaitForMotion(position, speed);
        return false;
    }
    if (state == Recording && referenceTaken) {
        AddPoint(position);
        return false;
    }
    if (state == EndRequested && referenceTaken) {
        DebugHistoryLog(Log(), "DSGTE026");
        ComputeCenter();
        ComputeRadiusOffset(trackSpacing);
        state = StartRequested;
        return true;
    }
    DebugHistoryLog(Log(), state == Idle ? "DSGTE027" : "DSGTE028");
    return false;
}

void CircleTrackDefinition::Reset()
{
    *this = CircleTrackDefinition();
    // Assignment marks a position valid; the reference is not taken yet.
    reference.Invalidate();
}

void CircleTrackDefinition::WaitForMotion(const GPSPosition& position, double speed)
{
    movingFixCount = speed > kStartSpeed ? static_cast<std::uint8_t>(movingFixCount + 1) : 0;
    DebugHistoryLog(Log(), "DSGTE031 %d", movingFixCount);
    if (movingFixCount <= kFastFixesBeforeReference)
        return;
    reference = position;
    position.GetLatitude(referenceLatitude);
    position.GetLongitude(referenceLongitude);
    reference.ComputeDistancePerDegree(referenceLatitude, longitudeScale, latitudeScale);
    position.GetHeading(referenceHeading);
    state = Recording;
    DebugHistoryLog(Log(), "DSGTE032 %d.%07u", DoubleIntegerPart(referenceLatitude),
                    DoubleFractionE7(referenceLatitude));
    DebugHistoryLog(Log(), "DSGTE033 %d.%07u", DoubleIntegerPart(referenceLongitude),
                    DoubleFractionE7(referenceLongitude));
}

void CircleTrackDefinition::AddPoint(const GPSPosition& position)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude))
        return;
    const double y = (latitude - referenceLatitude) * latitudeScale;
    const double x = (longitude - referenceLongitude) * longitudeScale;
    if (std::sqrt(x * x + y * y) < kMinimumDistance)
        return;
    sumY += y;
    sumX += x;
    sumY2 += y * y;
    sumX2 += x * x;
    sumY3 += y * y * y;
    sumX3 += x * x * x;
    sumXY += x * y;
    sumX2Y += x * x * y;
    sumXY2 += x * y * y;
    ++pointCount;
}

void CircleTrackDefinition::SolveCenter()
{
    if (centerEast != 0.0 && centerNorth != 0.0)
        return;
    const double n = pointCount;
    const double sxx = n * sumX2 - sumX * sumX;
    const double sxy = n * sumXY - sumY * sumX;
    const double syy = n * sumY2 - sumY * sumY;
    const double d = syy * sxx - sxy * sxy;

    // First pass for the centre's latitude only, where the longitude scale
    // is then taken.
    double north1 = 0.0;
    if (d != 0.0) {
        const double ry = 0.5 * (n * sumX2Y - sumY * sumX2 + n * sumY3 - sumY2 * sumY);
        const double rx = 0.5 * (n * sumXY2 - sumY2 * sumX + n * sumX3 - sumX * sumX2);
        north1 = (ry * sxx - rx * sxy) / d;
    }
    const double latitude1 = referenceLatitude + north1 / latitudeScale;
    double perDegreeLongitude = 0.0;
    double perDegreeLatitude = 0.0;
    reference.ComputeDistancePerDegree(latitude1, perDegreeLongitude, perDegreeLatitude);
    const double k = perDegreeLongitude / longitudeScale;
    fittedLongitudeScale = perDegreeLongitude;

    sumX *= k;
    sumX2 *= k * k;
    sumX3 *= k * k * k;
    sumXY2 *= k;
    sumX2Y *= k * k;
    sumXY *= k;

    const double sxx2 = k * k * sxx;
    const double sxy2 = k * sxy;
    const double d2 = syy * sxx2 - sxy2 * sxy2;
    if (d2 != 0.0) {
        const double ry = 0.5 * (n * sumX2Y - sumY * sumX2 + n * sumY3 - sumY2 * sumY);
        const double rx = 0.5 * (n * sumXY2 - sumY2 * sumX + n * sumX3 - sumX * sumX2);
        centerEast = (rx * syy - ry * sxy2) / d2;
        centerNorth = (ry * sxx2 - rx * sxy2) / d2;
    } else {
        centerEast = 0.0;
        centerNorth = 0.0;
    }
}

void CircleTrackDefinition::ComputeCenter()
{
    SolveCenter();
    centerLatitude = referenceLatitude + centerNorth / latitudeScale;
    // The east offset is measured with the longitude scale the sums were
    // brought to; the reference latitude's scale would misplace a centre to
    // the north-east by millimetres to decimetres at high latitudes.
    centerLongitude = referenceLongitude + centerEast / fittedLongitudeScale;
    DebugHistoryLog(Log(), "CircleTrackDefinition: CenterLatitude = %d.%07u", DoubleIntegerPart(centerLatitude),
                    DoubleFractionE7(centerLatitude));
    DebugHistoryLog(Log(), "CircleTrackDefinition: CenterLongitude = %d.%07u", DoubleIntegerPart(centerLongitude),
                    DoubleFractionE7(centerLongitude));
}

void CircleTrackDefinition::ComputeRadiusOffset(double spacing)
{
    SolveCenter();
    // No position far enough from the reference, or no spacing to divide
    // by: there is no radius to round.
    if (pointCount == 0 || !(spacing > 0.0)) {
        radiusOffset = 0.0;
        DebugHistoryLog(Log(), "CircleTrackDefinition: no radius offset (points %d, spacing %d.%07u)", pointCount,
                        DoubleIntegerPart(spacing), DoubleFractionE7(spacing));
        return;
    }
    const double n = pointCount;
    const double a = centerEast;
    const double b = centerNorth;
    const double r = std::sqrt((n * (a * a + b * b) + sumX2 + sumY2 - 2.0 * (a * sumX + b * sumY)) / n);
    const double spacings = std::trunc(r / spacing);
    radiusOffset = spacings * spacing - r;
    const double shownSpacings =
        std::fmin(std::fmax(spacings, 0.0), static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    DebugHistoryLog(Log(), "DSGTE019, %d", static_cast<std::int32_t>(shownSpacings));
    DebugHistoryLog(Log(), "DSGTE020, %d.%07u", DoubleIntegerPart(spacing), DoubleFractionE7(spacing));
    DebugHistoryLog(Log(), "DSGTE021, %d.%07u", DoubleIntegerPart(r), DoubleFractionE7(r));
    DebugHistoryLog(Log(), "DSGTE022, %d.%07u", DoubleIntegerPart(spacings * spacing),
                    DoubleFractionE7(spacings * spacing));
    DebugHistoryLog(Log(), "DSGTE023, %d.%07u", DoubleIntegerPart(radiusOffset), DoubleFractionE7(radiusOffset));
}

bool CircleTrackDefinition::IsArcSufficient(const GPSPosition& position) const
{
    float heading = 0.0f;
    if (!reference.IsLatLonSet() || !position.GetHeading(heading))
        return false;
    if (std::fabs(heading - referenceHeading) > kSufficientHeadingChange && pointCount >= kSufficientPoints) {
        DebugHistoryLog(Log(), "DSGTE029 %d", pointCount);
        DebugHistoryLog(Log(), "DSGTE030 %d", 1);
        return true;
    }
    return false;
}
