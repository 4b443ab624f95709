/*
 * Turns a stream of fixes into a circle's centre and radius offset, one fix per Update call. The
 * owner requests start and end through the state, and Update carries out the steps between: clear,
 * wait for steady motion, take the reference, collect. AddPoint stores no positions, just a count
 * and running sums of powers, from which SolveCenter fits the centre once the end is requested.
 * ComputeCenter and ComputeRadiusOffset both build on that centre and on the sums and scales it
 * was solved with.
 */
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
// Pins the literal to that exact double. As WaitForMotion compares strictly, a speed of exactly
// 894.08 still counts as fast.
static_assert(std::bit_cast<std::uint64_t>(kStartSpeed) == 0x408BF0A3D70A3D70ull);
static_assert(kStartSpeed < 894.08);
constexpr double kSufficientHeadingChange = 40.0;
constexpr std::uint16_t kSufficientPoints = 4;

DebugHistory* Log() { return &TrackAndErrorCircleTrackLog(); }

}  // namespace

CircleTrackDefinition::CircleTrackDefinition() { m_reference.Invalidate(); }

// Handles one state per fix, so the fix that starts a definition clears the old one and is not
// counted as motion. An end requested before a reference point exists completes nothing.
bool CircleTrackDefinition::Update(const GPSPosition& position, double speed, double trackSpacing)
{
    const bool referenceTaken = m_reference.IsLatLonSet();
    if (m_state == StartRequested) {
        DebugHistoryLog(Log(), "DSGTE024");
        Reset();
        m_state = WaitingForMotion;
        return false;
    }
    if (m_state == WaitingForMotion) {
        DebugHistoryLog(Log(), "DSGTE025");
        WaitForMotion(position, speed);
        return false;
    }
    if (m_state == Recording && referenceTaken) {
        AddPoint(position);
        return false;
    }
    if (m_state == EndRequested && referenceTaken) {
        DebugHistoryLog(Log(), "DSGTE026");
        ComputeCenter();
        ComputeRadiusOffset(trackSpacing);
        // The results stay readable until the next Update, which finds this state and clears them,
        // so the owner has to fetch them before that.
        m_state = StartRequested;
        return true;
    }
    DebugHistoryLog(Log(), m_state == Idle ? "DSGTE027" : "DSGTE028");
    return false;
}

void CircleTrackDefinition::Reset()
{
    *this = CircleTrackDefinition();
    // Assignment marks a position valid; the reference is not taken yet.
    m_reference.Invalidate();
}

void CircleTrackDefinition::WaitForMotion(const GPSPosition& position, double speed)
{
    // One slow fix starts the count again; the 11th fast fix in a row gets past the check below.
    m_movingFixCount = speed > kStartSpeed ? static_cast<std::uint8_t>(m_movingFixCount + 1) : 0;
    DebugHistoryLog(Log(), "DSGTE031 %d", m_movingFixCount);
    if (m_movingFixCount <= kFastFixesBeforeReference)
        return;
    m_reference = position;
    position.GetLatitude(m_referenceLatitude);
    position.GetLongitude(m_referenceLongitude);
    // Millimetres per degree at the reference latitude. AddPoint uses them for the whole
    // recording; SolveCenter corrects the east one afterwards.
    m_reference.ComputeDistancePerDegree(m_referenceLatitude, m_longitudeScale, m_latitudeScale);
    position.GetHeading(m_referenceHeading);
    m_state = Recording;
    DebugHistoryLog(Log(), "DSGTE032 %d.%07u", DoubleIntegerPart(m_referenceLatitude),
                    DoubleFractionE7(m_referenceLatitude));
    DebugHistoryLog(Log(), "DSGTE033 %d.%07u", DoubleIntegerPart(m_referenceLongitude),
                    DoubleFractionE7(m_referenceLongitude));
}

void CircleTrackDefinition::AddPoint(const GPSPosition& position)
{
    double latitude = 0.0;
    double longitude = 0.0;
    if (!position.GetLatitude(latitude) || !position.GetLongitude(longitude))
        return;
    const double y = (latitude - m_referenceLatitude) * m_latitudeScale;
    const double x = (longitude - m_referenceLongitude) * m_longitudeScale;
    // 4000 east and 3000 north is 5000 away and counts; 2000 and 2000 is about 2828 away and
    // leaves both sums and count alone.
    if (std::sqrt(x * x + y * y) < kMinimumDistance)
        return;
    m_sumY += y;
    m_sumX += x;
    m_sumY2 += y * y;
    m_sumX2 += x * x;
    m_sumY3 += y * y * y;
    m_sumX3 += x * x * x;
    m_sumXY += x * y;
    m_sumX2Y += x * x * y;
    m_sumXY2 += x * y * y;
    ++m_pointCount;
}

// Solves a*sxx + b*sxy = rx and a*sxy + b*syy = ry for the centre, a east and b north. Example in
// units of 10 m with the points (4,0), (0,2) and (4,2): sxx is 32, sxy -8, syy 8, d 192, rx 56 and
// ry -8, which gives a = 2 and b = 1.
void CircleTrackDefinition::SolveCenter()
{
    // The sums are scaled in place below, so a centre already found is kept; solving again for the
    // radius would scale them twice.
    if (m_centerEast != 0.0 && m_centerNorth != 0.0)
        return;
    const double n = m_pointCount;
    const double sxx = n * m_sumX2 - m_sumX * m_sumX;
    const double sxy = n * m_sumXY - m_sumY * m_sumX;
    const double syy = n * m_sumY2 - m_sumY * m_sumY;
    // The determinant is zero when there are no points, and in exact arithmetic when they lie on
    // one line. The divisions are then skipped and the centre falls on the reference point.
    const double d = syy * sxx - sxy * sxy;

    // First pass for the centre's latitude only, where the longitude scale
    // is then taken.
    double north1 = 0.0;
    if (d != 0.0) {
        const double ry = 0.5 * (n * m_sumX2Y - m_sumY * m_sumX2 + n * m_sumY3 - m_sumY2 * m_sumY);
        const double rx = 0.5 * (n * m_sumXY2 - m_sumY2 * m_sumX + n * m_sumX3 - m_sumX * m_sumX2);
        north1 = (ry * sxx - rx * sxy) / d;
    }
    const double latitude1 = m_referenceLatitude + north1 / m_latitudeScale;
    double perDegreeLongitude = 0.0;
    double perDegreeLatitude = 0.0;
    m_reference.ComputeDistancePerDegree(latitude1, perDegreeLongitude, perDegreeLatitude);
    const double k = perDegreeLongitude / m_longitudeScale;
    m_fittedLongitudeScale = perDegreeLongitude;

    // Each sum is scaled by k to the power x has in it, as if every x had been multiplied by k
    // before summing. Sums of y alone do not change.
    m_sumX *= k;
    m_sumX2 *= k * k;
    m_sumX3 *= k * k * k;
    m_sumXY2 *= k;
    m_sumX2Y *= k * k;
    m_sumXY *= k;

    const double sxx2 = k * k * sxx;
    const double sxy2 = k * sxy;
    const double d2 = syy * sxx2 - sxy2 * sxy2;
    if (d2 != 0.0) {
        const double ry = 0.5 * (n * m_sumX2Y - m_sumY * m_sumX2 + n * m_sumY3 - m_sumY2 * m_sumY);
        const double rx = 0.5 * (n * m_sumXY2 - m_sumY2 * m_sumX + n * m_sumX3 - m_sumX * m_sumX2);
        m_centerEast = (rx * syy - ry * sxy2) / d2;
        m_centerNorth = (ry * sxx2 - rx * sxy2) / d2;
    } else {
        m_centerEast = 0.0;
        m_centerNorth = 0.0;
    }
}

void CircleTrackDefinition::ComputeCenter()
{
    SolveCenter();
    m_centerLatitude = m_referenceLatitude + m_centerNorth / m_latitudeScale;
    // The east offset is measured with the longitude scale the sums were
    // brought to; the reference latitude's scale would misplace a centre to
    // the north-east by millimetres to decimetres at high latitudes.
    m_centerLongitude = m_referenceLongitude + m_centerEast / m_fittedLongitudeScale;
    DebugHistoryLog(Log(), "CircleTrackDefinition: CenterLatitude = %d.%07u", DoubleIntegerPart(m_centerLatitude),
                    DoubleFractionE7(m_centerLatitude));
    DebugHistoryLog(Log(), "CircleTrackDefinition: CenterLongitude = %d.%07u", DoubleIntegerPart(m_centerLongitude),
                    DoubleFractionE7(m_centerLongitude));
}

void CircleTrackDefinition::ComputeRadiusOffset(double spacing)
{
    SolveCenter();
    // No position far enough from the reference, or no spacing to divide
    // by: there is no radius to round.
    if (m_pointCount == 0 || !(spacing > 0.0)) {
        m_radiusOffset = 0.0;
        DebugHistoryLog(Log(), "CircleTrackDefinition: no radius offset (points %d, spacing %d.%07u)", m_pointCount,
                        DoubleIntegerPart(spacing), DoubleFractionE7(spacing));
        return;
    }
    const double n = m_pointCount;
    const double a = m_centerEast;
    const double b = m_centerNorth;
    // The mean of (x - a)^2 + (y - b)^2, expanded into the sums, so r is the root mean square
    // distance of the points from the centre.
    const double r = std::sqrt((n * (a * a + b * b) + m_sumX2 + m_sumY2 - 2.0 * (a * m_sumX + b * m_sumY)) / n);
    const double spacings = std::trunc(r / spacing);
    // Lies between minus one spacing and zero: r = 103000 with a spacing of 10000 gives 100000 -
    // 103000 = -3000. A circle smaller than one spacing gives -r.
    m_radiusOffset = spacings * spacing - r;
    // Clamped for the log alone: converting a double beyond the int32 range is undefined.
    const double shownSpacings =
        std::fmin(std::fmax(spacings, 0.0), static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    DebugHistoryLog(Log(), "DSGTE019, %d", static_cast<std::int32_t>(shownSpacings));
    DebugHistoryLog(Log(), "DSGTE020, %d.%07u", DoubleIntegerPart(spacing), DoubleFractionE7(spacing));
    DebugHistoryLog(Log(), "DSGTE021, %d.%07u", DoubleIntegerPart(r), DoubleFractionE7(r));
    DebugHistoryLog(Log(), "DSGTE022, %d.%07u", DoubleIntegerPart(spacings * spacing),
                    DoubleFractionE7(spacings * spacing));
    DebugHistoryLog(Log(), "DSGTE023, %d.%07u", DoubleIntegerPart(m_radiusOffset), DoubleFractionE7(m_radiusOffset));
}

// Changes no state; recording goes on until the owner requests the end.
bool CircleTrackDefinition::IsArcSufficient(const GPSPosition& position) const
{
    float heading = 0.0f;
    if (!m_reference.IsLatLonSet() || !position.GetHeading(heading))
        return false;
    if (std::fabs(heading - m_referenceHeading) > kSufficientHeadingChange && m_pointCount >= kSufficientPoints) {
        DebugHistoryLog(Log(), "DSGTE029 %d", m_pointCount);
        DebugHistoryLog(Log(), "DSGTE030 %d", 1);
        return true;
    }
    return false;
}
