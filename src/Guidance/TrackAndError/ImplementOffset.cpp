/*
 * Models a towed implement as a rigid arm hinged behind the machine and turns heading, speed and
 * setup lengths into positions, offsets and a steering correction. CalculateImplementPosition runs
 * per fix: it filters the yaw rate, derives a turn radius, updates the hinge angle, then places
 * the implement behind the hitch. The curve helpers compute a lateral offset for a given radius,
 * and FilterOffset smooths the one from the computation before. RunSteeringController is a
 * separate gain-scheduled PI loop that shares just the enable flag, gains and integrator state.
 * Lengths are millimetres and the setters must have supplied them before any geometry is asked
 * for.
 */
#include "TrackAndError/ImplementOffset.hpp"

#include <algorithm>
#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "NRVUtilities/RangeHelpers.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr double kRadiansPerDegree = 0.017453292519944444;
constexpr double kDegreesPerRadian = 57.29577951307855;
constexpr double kFullTurnRadians = 6.28318530718;
constexpr double kQuarterTurnRadians = 1.570796326795;
// 0.5 km/h: below it the rig's geometry and the controller are left alone.
constexpr double kMinimumSpeed = 138.9;
// Radii beyond a kilometre count as straight.
constexpr double kStraightRadius = 1000000.0;
// A heading change this large between two fixes is a fix jump, not a turn.
constexpr double kHeadingJump = 20.0;
constexpr double kYawRateCutoffHz = 1.0;
constexpr int kSolverSteps = 10;
// Multiplies the solver's residual, which is in 1/mm, into a step in radians. The tolerance below
// is checked against that multiplied step, so changing the gain also changes how close to the root
// the loops stop.
constexpr double kSolverGain = 1000.0;
constexpr double kSolverTolerance = 0.01;
// Largest error, in millimetres, between the wanted radius and the one the implement would run on
// for ComputeSteadyStateOffset to count as settled.
constexpr double kOffsetTolerance = 2.0;
constexpr std::uint32_t kMaxInsertPoints = 10;

// Controller tuning; heading bands are in hundredths of a degree.
constexpr std::uint32_t kStartPGain = 15;
constexpr std::uint32_t kStartIGain = 25;
constexpr std::uint32_t kSettledCrossTrackBand = 50;
constexpr std::uint32_t kSettledHeadingBand = 75;
constexpr std::uint32_t kNearCrossTrackBand = 1270;
constexpr std::uint32_t kNearHeadingBand = 200;
constexpr std::uint32_t kFarPGain = 20;
constexpr std::uint32_t kIntegratorOnWhenSettled = 1;
constexpr std::uint32_t kActivationCrossTrackBand = 40;
constexpr std::uint32_t kActivationHeadingBand = 50;
constexpr std::uint32_t kFeedForwardDeadBand = 50;
constexpr std::uint32_t kFeedForwardBase = 100;
constexpr std::uint32_t kIntegratorResetHeading = 300;
constexpr std::uint32_t kIntegratorResetBand = 75;
constexpr std::uint32_t kHoldingPhaseEnabled = 1;
constexpr std::uint32_t kHoldingPIncrease = 10;
constexpr std::uint32_t kCounterResetHeading = 100;
constexpr std::uint32_t kSettleCount = 10;
// Serves two scalings: gains given in percent, and heading bands in hundredths of a degree, so a
// band of 75 becomes 0.75 degrees.
constexpr double kPercent = 0.01;
constexpr double kFeedForwardScale = 0.25125628140703515;

// "%c%d.%07u": the integer part of a value between -1 and 0 shows no sign,
// so the sign goes in front.
struct SignedNumber {
    // For -0.25 the integer part is 0 and the minus has to come from sign; for -3.5 the integer
    // part already carries it, so sign stays a blank.
    explicit SignedNumber(double value)
        : integer(static_cast<std::int32_t>(DoubleIntegerPart(value))), fraction(DoubleFractionE7(value)),
          sign(value < 0.0 && integer == 0 ? '-' : ' ')
    {
    }
    std::int32_t integer;
    std::uint32_t fraction;
    char sign;
};

// A compass heading as a mathematical angle (counter-clockwise from east),
// in radians within one turn.
double MathAngle(float heading)
{
    double s = (360.0 - heading + 90.0) * kRadiansPerDegree;
    if (s > kFullTurnRadians)
        s -= kFullTurnRadians;
    return s;
}

double ClampRadius(double r) { return std::clamp(r, -kStraightRadius, kStraightRadius); }

double NormalisedHeading(double degrees)
{
    double h = std::fmod(degrees, 360.0);
    if (h < 0.0)
        h += 360.0;
    // Adding 360 to a tiny negative remainder can round to exactly 360, which has to come back as
    // 0 to keep the result below a full turn.
    return h >= 360.0 ? 0.0 : h;
}

}  // namespace

void ImplementOffset::SetMachineOffsets(double connectionOffset, double receiverOffset)
{
    m_machineConnectionOffset = connectionOffset;
    m_machineReceiverOffset = receiverOffset;
}

void ImplementOffset::SetImplementOffsets(double inlineOffset, double lateralOffsetValue, std::uint8_t lateralType)
{
    m_implementArm = inlineOffset;
    // Type 2 mirrors the side, so 150 is stored as -150; every other type keeps the sign it came
    // with.
    m_implementLateralOffset = lateralType == 2 ? -lateralOffsetValue : lateralOffsetValue;
}

void ImplementOffset::SetImplementReceiverOffsets(double inlineOffset, double lateralOffsetValue,
                                                  std::uint8_t lateralType)
{
    m_implementReceiverInline = inlineOffset;
    m_implementReceiverLateral = lateralType == 2 ? -lateralOffsetValue : lateralOffsetValue;
}

// Takes a compass heading in degrees and returns the filtered rate in degrees, which the caller
// converts to radians. The heading is unwrapped first, so that crossing north does not look like a
// turn of nearly 360 degrees: from 359 to 2 the raw step of -357 wraps to 3 and the continuous
// heading becomes 362.
double ImplementOffset::UpdateYawRate(float heading)
{
    double step = heading - m_previousHeading;
    WrapDoubleIntoRange(step, -180.0, 180.0);
    const double continuous = static_cast<float>(m_previousHeading + step);
    // A jump keeps both filters untouched and the last rate in force. The previous heading still
    // moves on below, so the next fix is compared with the new heading and not with the one before
    // the jump.
    if (std::fabs(step) < kHeadingJump) {
        const double rate = m_headingRateFilter.Step(continuous);
        m_filteredYawRate = m_yawRateFilter.LowPass(kYawRateCutoffHz, rate);
    }
    m_previousHeading = continuous;
    const SignedNumber rate(m_filteredYawRate);
    const SignedNumber shown(continuous);
    DebugHistoryLog(&TrackAndErrorPeriodicLog(), "Filtered Yaw Rate %c%d.%07u, Heading %c%d.%07u", rate.sign,
                    rate.integer, rate.fraction, shown.sign, shown.integer, shown.fraction);
    return m_filteredYawRate;
}

// Finds the hinge angle, in radians, at which the rig would settle on radius r, then moves the
// smoothed angle towards it. The result is false for a zero radius or arm, but the smoothing still
// runs, with a target of 0. A straight radius also has target 0 and returns true.
bool ImplementOffset::EstimateArticulationAngle(double r, double speed)
{
    double u = 0.0;
    bool solved = false;
    if (r == 0.0 || m_implementArm == 0.0) {
        m_solverRadius = 0.0;
    } else {
        r = ClampRadius(r);
        solved = true;
        if (std::fabs(r) < kStraightRadius) {
            // The small-angle solution is the starting point. With connection 1000, arm 5000 and r
            // 20000 it is 0.3; the first step is about 0.00045, below the tolerance, so the loop
            // ends at 0.30045.
            u = (m_machineConnectionOffset + m_implementArm) / r;
            for (int i = 0; i < kSolverSteps; ++i) {
                // Zero when r * sin(u) = arm + connection * cos(u), the condition for the arm to
                // stand square to the implement's own turning circle.
                const double f = (1.0 + (m_machineConnectionOffset / m_implementArm) * std::cos(u)) / r -
                                 std::sin(u) / m_implementArm;
                const double step = kSolverGain * f;
                u += step;
                if (std::fabs(step) < kSolverTolerance)
                    break;
            }
        }
    }
    // Without an arm there is nothing to lag behind: the angle follows at once.
    const double k = m_implementArm == 0.0 ? 0.0 : std::exp(-0.4 * speed / m_implementArm);
    // The implement swings into a turn gradually as it is pulled along. At 2000 mm/s with an arm
    // of 5000, k is exp(-0.16) = 0.85, so one call closes about 15 percent of the gap to u.
    m_smoothedArticulation = k * m_smoothedArticulation + (1.0 - k) * u;
    m_articulationAngle = m_smoothedArticulation;
    return solved;
}

// Steps back from the machine's position along the given compass heading, in millimetres, and
// converts to degrees with the machine's local scale. It fails on a missing position or a zero
// scale; ComputeImplementFromReceiver relies on that check for its own divisions.
bool ImplementOffset::HitchPoint(const GPSPosition& machine, double heading, GPSPosition& hitch) const
{
    double latitude = 0.0;
    double longitude = 0.0;
    double perLatitude = 0.0;
    double perLongitude = 0.0;
    if (!machine.GetLatitude(latitude) || !machine.GetLongitude(longitude) ||
        !machine.GetDistancePerDegreeLatitude(perLatitude) || !machine.GetDistancePerDegreeLongitude(perLongitude) ||
        perLatitude == 0.0 || perLongitude == 0.0)
        return false;
    const double behind = m_machineReceiverOffset + m_machineConnectionOffset;
    const double a = heading * kRadiansPerDegree;
    const double hitchLongitude = (longitude * perLongitude - behind * std::sin(a)) / perLongitude;
    const double hitchLatitude = (latitude * perLatitude - behind * std::cos(a)) / perLatitude;
    hitch = GPSPosition(GPSPosition::UNITS_MILLIMETRES);
    return hitch.SetLatitude(hitchLatitude) && hitch.SetLongitude(hitchLongitude);
}

bool ImplementOffset::CalculateImplementPosition(const GPSPosition& machine, float heading, double speed,
                                                 GPSPosition& implement)
{
    // The yaw filter is fed on every call, even below the minimum speed and before the machine's
    // heading is checked, so its history has no gaps when the rig moves off.
    m_yawRate = UpdateYawRate(heading) * kRadiansPerDegree;
    double r = kStraightRadius;
    // A rising compass heading, a right turn, gives a negative radius: 2000 mm/s at 0.1 rad/s is
    // -20000. Standing still with a yaw rate left in the filter gives 0, which the hitch
    // correction below must skip because it divides by r.
    if (m_yawRate != 0.0)
        r = ClampRadius(-(speed / m_yawRate));
    if (speed > kMinimumSpeed)
        EstimateArticulationAngle(r, speed);

    float machineHeading = 0.0f;
    if (!machine.GetHeading(machineHeading)) {
        DebugHistoryLog(&TrackAndErrorPeriodicLog(), "Failed to Calculate Implement Position");
        return false;
    }
    double hitchHeading = machineHeading;
    // The turn correction of the hitch heading comes out of a length ratio and
    // is added to the heading in degrees as it stands, without a conversion:
    // the rig's behaviour has always been tuned with it that way.
    if (r != 0.0 && m_machineReceiverOffset != 0.0)
        hitchHeading += (1.0 - std::cos(m_machineReceiverOffset / r)) * r / m_machineReceiverOffset;

    GPSPosition hitch(GPSPosition::UNITS_MILLIMETRES);
    const double back = std::fmod(hitchHeading + 180.0, 360.0);
    // Points from the hitch to the implement, and the opposite direction is the implement's
    // heading. With a hitch heading of 90 and an articulation of 0.3 rad, back is 270, direction
    // 287.19 and the implement heads 107.19: in a left turn it still points to the right of the
    // machine.
    const double direction = m_articulationAngle * kDegreesPerRadian + back;
    bool formed = HitchPoint(machine, hitchHeading, hitch) &&
                  hitch.OffsetAlongHeading(implement, m_implementArm, static_cast<float>(direction));
    if (formed)
        formed = implement.SetHeading(static_cast<float>(NormalisedHeading(direction + 180.0)));
    if (!formed)
        DebugHistoryLog(&TrackAndErrorPeriodicLog(), "Failed to Calculate Implement Position");
    const SignedNumber shownBack(back);
    const SignedNumber shownAngle(m_articulationAngle);
    DebugHistoryLog(&TrackAndErrorPeriodicLog(), "hitchHeading %c%d.%07u, implementAngle %c%d.%07u", shownBack.sign,
                    shownBack.integer, shownBack.fraction, shownAngle.sign, shownAngle.integer, shownAngle.fraction);
    return formed;
}

// Finds how far off the wanted curve r the machine must run for the implement to follow r once the
// rig has settled. Returns true even when the rounds run out; m_offsetSettled tells whether the
// tolerance was met. On a straight radius both offset and angle are 0.
bool ImplementOffset::ComputeSteadyStateOffset(double r, double& angle)
{
    // Kept before the new value is computed because FilterOffset smooths towards this older offset
    // and so lags one computation behind.
    m_previousOffset = m_lateralOffset;
    m_lateralOffset = 0.0;
    angle = 0.0;
    if (r == 0.0 || m_implementArm == 0.0) {
        m_solverRadius = 0.0;
        m_offsetSettled = false;
        return false;
    }
    r = ClampRadius(r);
    m_radius = r;
    m_solverRadius = r;
    m_offsetSettled = false;
    double w = (m_machineConnectionOffset + m_implementArm) / r;
    if (std::fabs(r) >= kStraightRadius) {
        m_offsetSettled = true;
        m_lateralOffset = 0.0;
        return true;
    }
    for (int round = 0; round < kSolverSteps; ++round) {
        // The inner loop solves the hinge angle for the current machine radius, starting from the
        // last round's angle.
        for (int i = 0; i < kSolverSteps; ++i) {
            const double step = kSolverGain * ((1.0 + (m_machineConnectionOffset / m_implementArm) * std::cos(w)) /
                                                   m_solverRadius -
                                               std::sin(w) / m_implementArm);
            w += step;
            if (std::fabs(step) < kSolverTolerance)
                break;
        }
        angle = w;
        // The first two terms are the radius the implement runs on; e is its error against r and
        // is taken off the machine's radius. With connection 1000, arm 5000 and r 20000 the first
        // e is about -600, so the next round tries a machine radius of 20600.
        const double e = m_machineConnectionOffset * std::sin(w) + m_solverRadius * std::cos(w) - r;
        m_solverRadius -= e;
        if (std::fabs(e) < kOffsetTolerance) {
            m_offsetSettled = true;
            break;
        }
    }
    // Adds the bulge from the receiver's distance along the machine to the difference between the
    // two radii.
    m_lateralOffset = (1.0 - std::cos(m_machineReceiverOffset / m_solverRadius)) * m_solverRadius + (m_solverRadius - r);
    return true;
}

// Closed-form alternative that treats the whole rig as one straight bar, without the hinge.
bool ImplementOffset::ComputeGeometricOffset(double r)
{
    m_previousOffset = m_lateralOffset;
    m_lateralOffset = 0.0;
    r = ClampRadius(r);
    if (r == 0.0)
        return false;
    const double rig = m_machineReceiverOffset + m_implementArm + m_machineConnectionOffset;
    // Equals the hypotenuse of rig and radius. A rig of 3000 on radius 4000 reaches 5000, giving
    // an offset of -1000, or +1000 for radius -4000.
    const double reach = rig / std::sin(std::atan(rig / std::fabs(r)));
    m_lateralOffset = r > 0.0 ? r - reach : r + reach;
    return true;
}

// Smooths over travelled distance instead of time, so standing still changes nothing. With
// distance 1000, arm 5000 and gain 1 the filtered offset closes 18 percent of its gap. The result
// is split into east and north, a positive offset lying to the right of the heading.
void ImplementOffset::FilterOffset(double distance, float heading, double& east, double& north, double gain)
{
    const double k = std::exp(-(distance / m_implementArm) * gain);
    m_filteredOffset += (m_previousOffset - m_filteredOffset) * (1.0 - k);
    const double a = heading * kRadiansPerDegree;
    east = m_filteredOffset * std::cos(a);
    north = -(m_filteredOffset * std::sin(a));
}

// Clears the filter along with both offsets, so the next curve starts from zero; the articulation
// angle is kept.
void ImplementOffset::ResetOffset()
{
    m_lateralOffset = 0.0;
    m_filteredOffset = 0.0;
    m_previousOffset = 0.0;
}

// Vector from the machine's receiver to the implement: back to the hitch along the heading, then
// back along the arm turned by angle (radians). Heading north with angle 0, 3000 to the hitch and
// an arm of 5000 give east 0 and north -8000.
void ImplementOffset::ComputeImplementVector(float heading, double angle, double& east, double& north) const
{
    const double s = MathAngle(heading);
    const double b = angle + kQuarterTurnRadians;
    const double behind = m_machineReceiverOffset + m_machineConnectionOffset;
    east = m_implementArm * std::sin(s - b) - behind * std::cos(s);
    north = -m_implementArm * std::cos(s - b) - behind * std::sin(s);
}

// Points forwards along the heading, so for a straight rig it is the exact opposite of
// ComputeImplementVector.
void ImplementOffset::ComputeRigVector(float heading, double& east, double& north) const
{
    const double s = MathAngle(heading);
    const double rig = m_machineReceiverOffset + m_implementArm + m_machineConnectionOffset;
    east = rig * std::cos(s);
    north = rig * std::sin(s);
}

// One point per half arm length, rounded down and capped at 10: a distance of 12000 with an arm of
// 5000 gives 4.
std::uint32_t ImplementOffset::GetInsertPointCount(double distance) const
{
    // An arm of 0 or a distance of 0 or below gives no sensible count (and a
    // quotient no integer can hold).
    const double n = distance / (m_implementArm / 2.0);
    if (!std::isfinite(n) || n < 0.0)
        return 0;
    if (n > kMaxInsertPoints)
        return kMaxInsertPoints;
    return static_cast<std::uint32_t>(n);
}

// Uses the measured receiver position instead of the articulation estimate and overwrites it with
// the implement's control point. On failure the receiver's position is left as it came.
bool ImplementOffset::ComputeImplementFromReceiver(const GPSPosition& machine, GPSPosition& receiver)
{
    float heading = 0.0f;
    double perLatitude = 0.0;
    double perLongitude = 0.0;
    GPSPosition hitch(GPSPosition::UNITS_MILLIMETRES);
    if (!machine.GetHeading(heading) || !machine.GetDistancePerDegreeLatitude(perLatitude) ||
        !machine.GetDistancePerDegreeLongitude(perLongitude) || !HitchPoint(machine, heading, hitch))
        return false;
    // Without the receiver's position there is no bearing to the implement.
    double latitude = 0.0;
    double longitude = 0.0;
    if (!receiver.GetLatitude(latitude) || !receiver.GetLongitude(longitude))
        return false;
    const double back = std::fmod(heading + 180.0, 360.0);
    const double bearing = hitch.GetHeadingTo(receiver);
    // Angle by which a receiver mounted off the arm's centre line is seen from the hitch. Without
    // taking it out, a straight rig would appear articulated.
    const double c =
        m_implementReceiverInline != 0.0 ? std::atan(m_implementReceiverLateral / m_implementReceiverInline) * kDegreesPerRadian
                                       : 0.0;
    double angle = bearing - back - c;
    WrapDoubleIntoRange(angle, -180.0, 180.0);
    const double direction = (angle + heading) * kRadiansPerDegree;

    // A positive lateral means a receiver left of the arm. Heading north, with inline 4000,
    // lateral 400 and arm 5000, a receiver 400 west and 4000 south of the hitch gives angle 0 and
    // moves 400 east and 1000 south, ending straight behind the hitch at arm length.
    const double alongArm = m_implementReceiverInline - m_implementArm;
    const double east = alongArm * std::sin(direction) + m_implementReceiverLateral * std::cos(direction);
    const double north = alongArm * std::cos(direction) - m_implementReceiverLateral * std::sin(direction);
    receiver.SetLatitude(latitude + north / perLatitude);
    receiver.SetLongitude(longitude + east / perLongitude);

    // The machine receiver's distance ahead of the implement, measured along the implement's own
    // heading.
    m_hitchInlineOffset = (m_machineReceiverOffset + m_machineConnectionOffset) * std::cos(angle * kRadiansPerDegree) +
                        m_implementArm;
    return true;
}

// Schedules the gains by how near the line the implement is, then forms the PI output with
// feed-forward. When disabled or too slow, state, gains and integrator stay as they were and the
// correction is still formed from them, without feed-forward.
void ImplementOffset::RunSteeringController(double e, double& correction, double speed, double lowerLimit,
                                            double upperLimit, double h, double cv, double f, double k)
{
    DebugHistory* log = &TrackAndErrorPeriodicLog();
    double feedForward = 0.0;
    bool integrated = false;
    if (m_controllerEnabled == 1 && speed > kMinimumSpeed) {
        if (!m_wasEnabled) {
            DebugHistoryLog(log, "State 0 P %u I %u", m_pGain, m_iGain);
            // States 0 and 1 last just for the log: the branches below always replace them with 2,
            // 3 or 4 in the same call.
            m_controllerState = 0;
            m_acquiring = true;
            m_integratorActive = false;
            m_holdIntegrator = false;
            m_settleCounter = 0;
            m_integrator = 0.0;
            if (std::fabs(e) < kNearCrossTrackBand) {
                m_controllerState = 1;
                m_pGain = kStartPGain;
                m_iGain = kStartIGain;
                DebugHistoryLog(log, "State 1 P %u I %u", m_pGain, m_iGain);
            }
        }
        if (std::fabs(e) < kNearCrossTrackBand && std::fabs(h) < kNearHeadingBand * kPercent) {
            // Settled, state 3: within 50 of the line and both angles below 0.75 degrees. The
            // operator's gains apply, the integrator runs, and m_acquiring stays cleared until the
            // controller is next engaged.
            if (std::fabs(e) < kSettledCrossTrackBand && std::fabs(h) < kSettledHeadingBand * kPercent &&
                std::fabs(f) < kSettledHeadingBand * kPercent) {
                m_pGain = m_pGainSetting;
                m_iGain = m_iGainSetting;
                m_holdIntegrator = kIntegratorOnWhenSettled != 0;
                m_acquiring = false;
                m_integratorActivated = false;
                m_integratorActive = true;
                DebugHistoryLog(log, "State 3 P %u I %u", m_pGain, m_iGain);
                m_controllerState = 3;
                m_settleCounter = 0;
            } else {
                // The first pass after leaving state 3 freezes the integrator and raises the P
                // gain by 10. The sum already collected still acts on the output; it just stops
                // growing.
                if (!m_integratorActivated && m_settleCounter == 0 && kHoldingPhaseEnabled != 0) {
                    m_holdIntegrator = false;
                    m_integratorActive = false;
                    m_pGain = m_pGainSetting + kHoldingPIncrease;
                    DebugHistoryLog(log, "State 2 Holding Integrator P %u I %u", m_pGain, m_iGain);
                } else if (m_settleCounter >= kSettleCount && !m_acquiring) {
                    m_holdIntegrator = true;
                } else if (std::fabs(h) > kCounterResetHeading * kPercent) {
                    m_settleCounter = 0;
                }
                if (!m_holdIntegrator)
                    ++m_settleCounter;
                // While still acquiring, the integrator starts only when the rig is close to the
                // line and nearly parallel to it; afterwards the release above is enough.
                if ((std::fabs(k) < kActivationCrossTrackBand && std::fabs(h) < kActivationHeadingBand * kPercent &&
                     std::fabs(f) < kActivationHeadingBand * kPercent && m_acquiring) ||
                    m_holdIntegrator) {
                    DebugHistoryLog(log, "State 2 Activate Integrator P %u I %u", m_pGain, m_iGain);
                    m_integratorActive = true;
                    m_iGain = m_iGainSetting;
                    m_integratorActivated = true;
                }
                DebugHistoryLog(log, "State 2 P %u I %u", m_pGain, m_iGain);
                m_controllerState = 2;
            }
        } else {
            m_pGain = kFarPGain;
            m_iGain = m_iGainSetting;
            DebugHistoryLog(log, "State 4 P %u I %u", m_pGain, m_iGain);
            m_controllerState = 4;
            m_integratorActive = false;
        }

        const bool nearAndSameSide = (e > 0.0 && e < kIntegratorResetBand && m_integrator > 0.0) ||
                                     (e < 0.0 && e > -static_cast<double>(kIntegratorResetBand) && m_integrator < 0.0);
        // A heading error above 3 degrees always means state 4, so the integrator is not running
        // here. Dropping a sum that pushes the same way as e keeps it from acting on through the
        // crossing.
        if (nearAndSameSide && std::fabs(h) > kIntegratorResetHeading * kPercent && !m_acquiring)
            m_integrator = 0.0;
        if (m_integratorActive) {
            m_integrator += e;
            integrated = true;
        }
        if (std::fabs(e) >= kFeedForwardDeadBand) {
            const double sign = e >= 0.0 ? 1.0 : -1.0;
            // Takes its side from e and its size from the curvature: a cv of 2 gives about 49
            // towards the side of e.
            feedForward = (kFeedForwardBase - 2.0) * std::fabs(cv) * sign * kFeedForwardScale;
        }
    }
    m_wasEnabled = m_controllerEnabled != 0;

    double u = m_pGain * e * kPercent + m_iGain * m_integrator * 0.002 + feedForward;
    m_saturated = false;
    // Reaching the upper limit exactly counts as saturated, reaching the lower one exactly does
    // not.
    if (u >= upperLimit || u < lowerLimit) {
        u = u >= upperLimit ? upperLimit : lowerLimit;
        // Anti-windup: take back this call's integration. A call that did not
        // integrate has nothing to take back.
        if (integrated)
            m_integrator -= e;
        m_saturated = true;
    }
    DebugHistoryLog(log, "u %d.%07u IValue %d.%07u", DoubleIntegerPart(u), DoubleFractionE7(u),
                    DoubleIntegerPart(m_integrator), DoubleFractionE7(m_integrator));
    correction = u;
}
