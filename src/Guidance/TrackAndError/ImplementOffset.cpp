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
constexpr double kSolverGain = 1000.0;
constexpr double kSolverTolerance = 0.01;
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
constexpr double kPercent = 0.01;
constexpr double kFeedForwardScale = 0.25125628140703515;

// "%c%d.%07u": the integer part of a value between -1 and 0 shows no sign,
// so the sign goes in front.
struct SignedNumber {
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
    return h >= 360.0 ? 0.0 : h;
}

}  // namespace

void ImplementOffset::SetMachineOffsets(double connectionOffset, double receiverOffset)
{
    machineConnectionOffset = connectionOffset;
    machineReceiverOffset = receiverOffset;
}

void ImplementOffset::SetImplementOffsets(double inlineOffset, double lateralOffsetValue, std::uint8_t lateralType)
{
    implementArm = inlineOffset;
    implementLateralOffset = lateralType == 2 ? -lateralOffsetValue : lateralOffsetValue;
}

void ImplementOffset::SetImplementReceiverOffsets(double inlineOffset, double lateralOffsetValue,
                                                  std::uint8_t lateralType)
{
    implementReceiverInline = inlineOffset;
    implementReceiverLateral = lateralType == 2 ? -lateralOffsetValue : lateralOffsetValue;
}

double ImplementOffset::UpdateYawRate(float heading)
{
    double step = heading - previousHeading;
    WrapDoubleIntoRange(step, -180.0, 180.0);
    const double continuous = static_cast<float>(previousHeading + step);
    if (std::fabs(step) < kHeadingJump) {
        const double rate = headingRateFilter.Step(continuous);
        filteredYawRate = yawRateFilter.LowPass(kYawRateCutoffHz, rate);
    }
    previousHeading = continuous;
    const SignedNumber rate(filteredYawRate);
    const SignedNumber shown(continuous);
    DebugHistoryLog(&TrackAndErrorPeriodicLog(), "Filtered Yaw Rate %c%d.%07u, Heading %c%d.%07u", rate.sign,
                    rate.integer, rate.fraction, shown.sign, shown.integer, shown.fraction);
    return filteredYawRate;
}

bool ImplementOffset::EstimateArticulationAngle(double r, double speed)
{
    double u = 0.0;
    bool solved = false;
    if (r == 0.0 || implementArm == 0.0) {
        solverRadius = 0.0;
    } else {
        r = ClampRadius(r);
        solved = true;
        if (std::fabs(r) < kStraightRadius) {
            u = (machineConnectionOffset + implementArm) / r;
            for (int i = 0; i < kSolverSteps; ++i) {
                const double f = (1.0 + (machineConnectionOffset / implementArm) * std::cos(u)) / r -
                                 std::sin(u) / implementArm;
                const double step = kSolverGain * f;
                u += step;
                if (std::fabs(step) < kSolverTolerance)
                    break;
            }
        }
    }
    // Without an arm there is nothing to lag behind: the angle follows at once.
    const double k = implementArm == 0.0 ? 0.0 : std::exp(-0.4 * speed / implementArm);
    smoothedArticulation = k * smoothedArticulation + (1.0 - k) * u;
    articulationAngle = smoothedArticulation;
    return solved;
}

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
    const double behind = machineReceiverOffset + machineConnectionOffset;
    const double a = heading * kRadiansPerDegree;
    const double hitchLongitude = (longitude * perLongitude - behind * std::sin(a)) / perLongitude;
    const double hitchLatitude = (latitude * perLatitude - behind * std::cos(a)) / perLatitude;
    hitch = GPSPosition(GPSPosition::UNITS_MILLIMETRES);
    return hitch.SetLatitude(hitchLatitude) && hitch.SetLongitude(hitchLongitude);
}

bool ImplementOffset::CalculateImplementPosition(const GPSPosition& machine, float heading, double speed,
                                                 GPSPosition& implement)
{
    yawRate = UpdateYawRate(heading) * kRadiansPerDegree;
    double r = kStraightRadius;
    if (yawRate != 0.0)
        r = ClampRadius(-(speed / yawRate));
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
    if (r != 0.0 && machineReceiverOffset != 0.0)
        hitchHeading += (1.0 - std::cos(machineReceiverOffset / r)) * r / machineReceiverOffset;

    GPSPosition hitch(GPSPosition::UNITS_MILLIMETRES);
    const double back = std::fmod(hitchHeading + 180.0, 360.0);
    const double direction = articulationAngle * kDegreesPerRadian + back;
    bool formed = HitchPoint(machine, hitchHeading, hitch) &&
                  hitch.OffsetAlongHeading(implement, implementArm, static_cast<float>(direction));
    if (formed)
        formed = implement.SetHeading(static_cast<float>(NormalisedHeading(direction + 180.0)));
    if (!formed)
        DebugHistoryLog(&TrackAndErrorPeriodicLog(), "Failed to Calculate Implement Position");
    const SignedNumber shownBack(back);
    const SignedNumber shownAngle(articulationAngle);
    DebugHistoryLog(&TrackAndErrorPeriodicLog(), "hitchHeading %c%d.%07u, implementAngle %c%d.%07u", shownBack.sign,
                    shownBack.integer, shownBack.fraction, shownAngle.sign, shownAngle.integer, shownAngle.fraction);
    return formed;
}

bool ImplementOffset::ComputeSteadyStateOffset(double r, double& angle)
{
    previousOffset = lateralOffset;
    lateralOffset = 0.0;
    angle = 0.0;
    if (r == 0.0 || implementArm == 0.0) {
        solverRadius = 0.0;
        offsetSettled = false;
        return false;
    }
    r = ClampRadius(r);
    radius = r;
    solverRadius = r;
    offsetSettled = false;
    double w = (machineConnectionOffset + implementArm) / r;
    if (std::fabs(r) >= kStraightRadius) {
        offsetSettled = true;
        lateralOffset = 0.0;
        return true;
    }
    for (int round = 0; round < kSolverSteps; ++round) {
        for (int i = 0; i < kSolverSteps; ++i) {
            const double step = kSolverGain * ((1.0 + (machineConnectionOffset / implementArm) * std::cos(w)) /
                                                   solverRadius -
                                               std::sin(w) / implementArm);
            w += step;
            if (std::fabs(step) < kSolverTolerance)
                break;
        }
        angle = w;
        const double e = machineConnectionOffset * std::sin(w) + solverRadius * std::cos(w) - r;
        solverRadius -= e;
        if (std::fabs(e) < kOffsetTolerance) {
            offsetSettled = true;
            break;
        }
    }
    lateralOffset = (1.0 - std::cos(machineReceiverOffset / solverRadius)) * solverRadius + (solverRadius - r);
    return true;
}

bool ImplementOffset::ComputeGeometricOffset(double r)
{
    previousOffset = lateralOffset;
    lateralOffset = 0.0;
    r = ClampRadius(r);
    if (r == 0.0)
        return false;
    const double rig = machineReceiverOffset + implementArm + machineConnectionOffset;
    const double reach = rig / std::sin(std::atan(rig / std::fabs(r)));
    lateralOffset = r > 0.0 ? r - reach : r + reach;
    return true;
}

void ImplementOffset::FilterOffset(double distance, float heading, double& east, double& north, double gain)
{
    const double k = std::exp(-(distance / implementArm) * gain);
    filteredOffset += (previousOffset - filteredOffset) * (1.0 - k);
    const double a = heading * kRadiansPerDegree;
    east = filteredOffset * std::cos(a);
    north = -(filteredOffset * std::sin(a));
}

void ImplementOffset::ResetOffset()
{
    lateralOffset = 0.0;
    filteredOffset = 0.0;
    previousOffset = 0.0;
}

void ImplementOffset::ComputeImplementVector(float heading, double angle, double& east, double& north) const
{
    const double s = MathAngle(heading);
    const double b = angle + kQuarterTurnRadians;
    const double behind = machineReceiverOffset + machineConnectionOffset;
    east = implementArm * std::sin(s - b) - behind * std::cos(s);
    north = -implementArm * std::cos(s - b) - behind * std::sin(s);
}

void ImplementOffset::ComputeRigVector(float heading, double& east, double& north) const
{
    const double s = MathAngle(heading);
    const double rig = machineReceiverOffset + implementArm + machineConnectionOffset;
    east = rig * std::cos(s);
    north = rig * std::sin(s);
}

std::uint32_t ImplementOffset::GetInsertPointCount(double distance) const
{
    // An arm of 0 or a distance of 0 or below gives no sensible count (and a
    // quotient no integer can hold).
    const double n = distance / (implementArm / 2.0);
    if (!std::isfinite(n) || n < 0.0)
        return 0;
    if (n > kMaxInsertPoints)
        return kMaxInsertPoints;
    return static_cast<std::uint32_t>(n);
}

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
    const double c =
        implementReceiverInline != 0.0 ? std::atan(implementReceiverLateral / implementReceiverInline) * kDegreesPerRadian
                                       : 0.0;
    double angle = bearing - back - c;
    WrapDoubleIntoRange(angle, -180.0, 180.0);
    const double direction = (angle + heading) * kRadiansPerDegree;

    const double alongArm = implementReceiverInline - implementArm;
    const double east = alongArm * std::sin(direction) + implementReceiverLateral * std::cos(direction);
    const double north = alongArm * std::cos(direction) - implementReceiverLateral * std::sin(direction);
    receiver.SetLatitude(latitude + north / perLatitude);
    receiver.SetLongitude(longitude + east / perLongitude);

    hitchInlineOffset = (machineReceiverOffset + machineConnectionOffset) * std::cos(angle * kRadiansPerDegree) +
                        implementArm;
    return true;
}

void ImplementOffset::RunSteeringController(double e, double& correction, double speed, double lowerLimit,
                                            double upperLimit, double h, double cv, double f, double k)
{
    DebugHistory* log = &TrackAndErrorPeriodicLog();
    double feedForward = 0.0;
    bool integrated = false;
    if (controllerEnabled == 1 && speed > kMinimumSpeed) {
        if (!wasEnabled) {
            DebugHistoryLog(log, "State 0 P %u I %u", pGain, iGain);
            controllerState = 0;
            acquiring = true;
            integratorActive = false;
            holdIntegrator = false;
            settleCounter = 0;
            integrator = 0.0;
            if (std::fabs(e) < kNearCrossTrackBand) {
                controllerState = 1;
                pGain = kStartPGain;
                iGain = kStartIGain;
                DebugHistoryLog(log, "State 1 P %u I %u", pGain, iGain);
            }
        }
        if (std::fabs(e) < kNearCrossTrackBand && std::fabs(h) < kNearHeadingBand * kPercent) {
            if (std::fabs(e) < kSettledCrossTrackBand && std::fabs(h) < kSettledHeadingBand * kPercent &&
                std::fabs(f) < kSettledHeadingBand * kPercent) {
                pGain = pGainSetting;
                iGain = iGainSetting;
                holdIntegrator = kIntegratorOnWhenSettled != 0;
                acquiring = false;
                integratorActivated = false;
                integratorActive = true;
                DebugHistoryLog(log, "State 3 P %u I %u", pGain, iGain);
                controllerState = 3;
                settleCounter = 0;
            } else {
                if (!integratorActivated && settleCounter == 0 && kHoldingPhaseEnabled != 0) {
                    holdIntegrator = false;
                    integratorActive = false;
                    pGain = pGainSetting + kHoldingPIncrease;
                    DebugHistoryLog(log, "State 2 Holding Integrator P %u I %u", pGain, iGain);
                } else if (settleCounter >= kSettleCount && !acquiring) {
                    holdIntegrator = true;
                } else if (std::fabs(h) > kCounterResetHeading * kPercent) {
                    settleCounter = 0;
                }
                if (!holdIntegrator)
                    ++settleCounter;
                if ((std::fabs(k) < kActivationCrossTrackBand && std::fabs(h) < kActivationHeadingBand * kPercent &&
                     std::fabs(f) < kActivationHeadingBand * kPercent && acquiring) ||
                    holdIntegrator) {
                    DebugHistoryLog(log, "State 2 Activate Integrator P %u I %u", pGain, iGain);
                    integratorActive = true;
                    iGain = iGainSetting;
                    integratorActivated = true;
                }
                DebugHistoryLog(log, "State 2 P %u I %u", pGain, iGain);
                controllerState = 2;
            }
        } else {
            pGain = kFarPGain;
            iGain = iGainSetting;
            DebugHistoryLog(log, "State 4 P %u I %u", pGain, iGain);
            controllerState = 4;
            integratorActive = false;
        }

        const bool nearAndSameSide = (e > 0.0 && e < kIntegratorResetBand && integrator > 0.0) ||
                                     (e < 0.0 && e > -static_cast<double>(kIntegratorResetBand) && integrator < 0.0);
        if (nearAndSameSide && std::fabs(h) > kIntegratorResetHeading * kPercent && !acquiring)
            integrator = 0.0;
        if (integratorActive) {
            integrator += e;
            integrated = true;
        }
        if (std::fabs(e) >= kFeedForwardDeadBand) {
            const double sign = e >= 0.0 ? 1.0 : -1.0;
            feedForward = (kFeedForwardBase - 2.0) * std::fabs(cv) * sign * kFeedForwardScale;
        }
    }
    wasEnabled = controllerEnabled != 0;

    double u = pGain * e * kPercent + iGain * integrator * 0.002 + feedForward;
    saturated = false;
    if (u >= upperLimit || u < lowerLimit) {
        u = u >= upperLimit ? upperLimit : lowerLimit;
        // Anti-windup: take back this call's integration. A call that did not
        // integrate has nothing to take back.
        if (integrated)
            integrator -= e;
        saturated = true;
    }
    DebugHistoryLog(log, "u %d.%07u IValue %d.%07u", DoubleIntegerPart(u), DoubleFractionE7(u),
                    DoubleIntegerPart(integrator), DoubleFractionE7(integrator));
    correction = u;
}
