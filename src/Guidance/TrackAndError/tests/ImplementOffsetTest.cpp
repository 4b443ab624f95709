#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPositions.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/Filter.hpp"
#include "TrackAndError/ImplementOffset.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The lines of "T&E Periodic" logged since the test cleared it, in order,
// without their time stamps.
std::vector<std::string> PeriodicLines()
{
    std::vector<std::string> lines;
    const std::string text = testsupport::HistoryText(TrackAndErrorPeriodicLog());
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(begin, end - begin);
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos)
            line = line.substr(colon + 2);
        if (!line.empty())
            lines.push_back(line);
        begin = end + 1;
    }
    return lines;
}

std::vector<std::string> StateLines()
{
    std::vector<std::string> states;
    for (const std::string& line : PeriodicLines())
        if (line.rfind("State ", 0) == 0)
            states.push_back(line);
    return states;
}

bool Logged(const std::string& text)
{
    for (const std::string& line : PeriodicLines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

TEST(FilterTest, DifferentiatorSettlesAtTheRatePerSecond)
{
    // One degree per fix of 0.2 s is 5 degrees per second.
    Filter filter;
    double y = 0.0;
    for (int i = 0; i < 40; ++i)
        y = filter.Step(i);
    EXPECT_NEAR(y, 5.0, 1e-12);
}

TEST(FilterTest, LowPassIsTheBilinearTransformOfTheFirstOrderLag)
{
    // H(s) = w / (s + w) with w = 2 pi rad/s (1 Hz) and s = 2 fs (z - 1) / (z + 1)
    // at fs = 5 Hz gives b = w / (2 fs + w) (both taps) and the feedback
    // (2 fs - w) / (2 fs + w): the coefficients scipy.signal.bilinear gives.
    const double w = 2.0 * kPi;
    const double twoFs = 10.0;
    Filter filter;
    filter.LowPass(1.0, 0.0);
    EXPECT_NEAR(filter.GetB0(), w / (twoFs + w), 1e-11);
    EXPECT_NEAR(filter.GetA1(), (twoFs - w) / (twoFs + w), 1e-11);
    EXPECT_NEAR(filter.GetB0(), 0.38586954, 1e-8);
    EXPECT_NEAR(filter.GetA1(), 0.22826090, 1e-8);
    EXPECT_EQ(filter.GetB1(), -5.714285714285714);  // left as it was

    // Unit DC gain: a step settles at the step.
    double y = 0.0;
    for (int i = 0; i < 60; ++i)
        y = filter.LowPass(1.0, 1.0);
    EXPECT_NEAR(y, 1.0, 1e-12);
}

TEST(ImplementOffsetTest, YawRateFollowsAContinuousHeadingAndIgnoresJumps)
{
    TrackAndErrorPeriodicLog().Clear();
    ImplementOffset rig;
    // Ten degrees a fix past north: the heading runs on past 360.
    double rate = 0.0;
    for (int heading = 10; heading <= 350; heading += 10)
        rate = rig.UpdateYawRate(static_cast<float>(heading));
    EXPECT_NEAR(rate, 50.0, 1e-6);
    rig.UpdateYawRate(359.0f);
    const double before = rig.UpdateYawRate(1.0f);
    EXPECT_TRUE(Logged("Heading  361.0000000")) << "a step of 2.0 from 359.0";
    EXPECT_LT(before, 50.0);

    // A 25-degree jump between two fixes is not a turn.
    EXPECT_EQ(rig.UpdateYawRate(26.0f), before);
    EXPECT_TRUE(Logged("Heading  386.0000000"));
    // Turning back below north gives negative continuous headings.
    ImplementOffset left;
    left.UpdateYawRate(355.0f);
    EXPECT_TRUE(Logged("Heading  -5.0000000"));
    left.UpdateYawRate(359.5f);
    EXPECT_TRUE(Logged("Heading -0.5000000"));
}

TEST(ImplementOffsetTest, ArticulationSolvesTheSteadyStateOfTheRig)
{
    struct Case {
        double radius;
    };
    const Case cases[] = {{20000.0}, {-20000.0}, {8000.0}, {-6000.0}, {50000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        ImplementOffset rig;
        rig.SetMachineOffsets(1000.0, 500.0);
        rig.SetImplementOffsets(2000.0, 0.0, 1);
        for (int i = 0; i < 80; ++i)
            ASSERT_TRUE(rig.EstimateArticulationAngle(c.radius, 3000.0));
        // Independent root of R sin u = ICP + MCP cos u by bisection around
        // the small-angle guess.
        const auto g = [&](double u) { return c.radius * std::sin(u) - 2000.0 - 1000.0 * std::cos(u); };
        double lo = c.radius > 0.0 ? 0.0 : -kPi / 2.0;
        double hi = c.radius > 0.0 ? kPi / 2.0 : 0.0;
        for (int i = 0; i < 200; ++i) {
            const double mid = 0.5 * (lo + hi);
            if ((g(mid) > 0.0) == (g(hi) > 0.0))
                hi = mid;
            else
                lo = mid;
        }
        EXPECT_NEAR(rig.GetArticulationAngle(), 0.5 * (lo + hi), 0.01);
    }

    ImplementOffset noArm;
    EXPECT_FALSE(noArm.EstimateArticulationAngle(20000.0, 3000.0));
    ImplementOffset rig;
    rig.SetImplementOffsets(2000.0, 0.0, 1);
    EXPECT_FALSE(rig.EstimateArticulationAngle(0.0, 3000.0));
}

TEST(ImplementOffsetTest, StraightDrivingLetsTheArticulationDecay)
{
    ImplementOffset rig;
    rig.SetMachineOffsets(1000.0, 500.0);
    rig.SetImplementOffsets(3000.0, 0.0, 1);
    for (int i = 0; i < 40; ++i)
        rig.EstimateArticulationAngle(8000.0, 3000.0);
    const double turning = rig.GetArticulationAngle();
    ASSERT_GT(turning, 0.1);

    // A constant heading gives a yaw rate of 0, a radius of 1000000 (straight)
    // and a target angle of 0.
    const GPSPosition machine = [] {
        GPSPosition p = MillimetrePosition(45.0, -93.0);
        p.SetHeading(0.0f);
        return p;
    }();
    GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(rig.CalculateImplementPosition(machine, 0.0f, 3000.0, implement));
    EXPECT_NEAR(rig.GetArticulationAngle(), turning * std::exp(-0.4 * 3000.0 / 3000.0), 1e-12);

    // At 138.9 mm/s the rig is left alone.
    const double held = rig.GetArticulationAngle();
    ASSERT_TRUE(rig.CalculateImplementPosition(machine, 0.0f, 138.9, implement));
    EXPECT_EQ(rig.GetArticulationAngle(), held);
}

TEST(ImplementOffsetTest, ImplementLiesBehindTheHitchAlongTheRig)
{
    TrackAndErrorPeriodicLog().Clear();
    ImplementOffset rig;
    rig.SetMachineOffsets(1000.0, 500.0);  // hitch 1500 behind the receiver
    rig.SetImplementOffsets(3000.0, 0.0, 1);
    for (float heading : {90.0f, 200.0f}) {
        SCOPED_TRACE(heading);
        GPSPosition machine = MillimetrePosition(45.0, -93.0);
        machine.SetHeading(heading);
        GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
        ImplementOffset fresh = rig;
        ASSERT_TRUE(fresh.CalculateImplementPosition(machine, 0.0f, 0.0, implement));
        EXPECT_NEAR(machine.GetDistanceTo(implement), 4500.0, 0.01);
        EXPECT_NEAR(machine.GetHeadingTo(implement), std::fmod(heading + 180.0, 360.0), 0.01);
        float implementHeading = 0.0f;
        ASSERT_TRUE(implement.GetHeading(implementHeading));
        EXPECT_NEAR(implementHeading, heading, 1e-3);
    }
    EXPECT_TRUE(Logged("hitchHeading  270.0002500, implementAngle  0.0000000"));

    GPSPosition unset(GPSPosition::UNITS_MILLIMETRES);
    GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_FALSE(rig.CalculateImplementPosition(unset, 0.0f, 0.0, implement));
    EXPECT_TRUE(Logged("Failed to Calculate Implement Position"));
}

TEST(ImplementOffsetTest, ReceiverOnTheImplementGivesTheControlPoint)
{
    ImplementOffset rig;
    rig.SetMachineOffsets(1000.0, 0.0);
    rig.SetImplementOffsets(3000.0, 0.0, 1);
    rig.SetImplementReceiverOffsets(2000.0, 0.0, 1);
    GPSPosition machine = MillimetrePosition(45.0, -93.0);
    machine.SetHeading(0.0f);
    // The receiver 2000 behind the hitch, straight behind a machine heading
    // north: the control point lies 1000 further back.
    GPSPosition hitch(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(machine.OffsetBy(hitch, -1000.0, 0.0));
    GPSPosition receiver(GPSPosition::UNITS_MILLIMETRES);
    ASSERT_TRUE(hitch.OffsetBy(receiver, -2000.0, 0.0));
    ASSERT_TRUE(rig.ComputeImplementFromReceiver(machine, receiver));
    EXPECT_NEAR(hitch.GetDistanceTo(receiver), 3000.0, 0.01);
    EXPECT_NEAR(hitch.GetHeadingTo(receiver), 180.0, 0.01);
    EXPECT_NEAR(rig.GetHitchInlineOffset(), 4000.0, 1e-9);

    GPSPosition unset(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_FALSE(rig.ComputeImplementFromReceiver(machine, unset));
    EXPECT_FALSE(rig.ComputeImplementFromReceiver(unset, receiver));
}

TEST(ImplementOffsetTest, OffsetsOnCurves)
{
    ImplementOffset rig;
    rig.SetMachineOffsets(1000.0, 500.0);
    rig.SetImplementOffsets(3000.0, 0.0, 1);
    // The rig's far end is sqrt(R^2 + L^2) from the turning centre.
    ASSERT_TRUE(rig.ComputeGeometricOffset(10000.0));
    EXPECT_NEAR(rig.GetLateralOffset(), 10000.0 - std::hypot(10000.0, 4500.0), 1e-9);
    ASSERT_TRUE(rig.ComputeGeometricOffset(-10000.0));
    EXPECT_NEAR(rig.GetLateralOffset(), -10000.0 + std::hypot(10000.0, 4500.0), 1e-9);
    EXPECT_FALSE(rig.ComputeGeometricOffset(0.0));
    EXPECT_EQ(rig.GetLateralOffset(), 0.0);

    double angle = 1.0;
    ASSERT_TRUE(rig.ComputeSteadyStateOffset(2.0e6, angle));
    EXPECT_TRUE(rig.IsOffsetSettled());
    EXPECT_EQ(rig.GetLateralOffset(), 0.0);
    EXPECT_EQ(angle, 0.0);
    ASSERT_TRUE(rig.ComputeSteadyStateOffset(30000.0, angle));
    EXPECT_TRUE(rig.IsOffsetSettled());
    EXPECT_GT(angle, 0.0);
    EXPECT_FALSE(rig.ComputeSteadyStateOffset(0.0, angle));
    EXPECT_FALSE(rig.IsOffsetSettled());

    // Vectors: heading north (mathematical angle pi/2), the rig points north.
    double east = 0.0;
    double north = 0.0;
    rig.ComputeRigVector(0.0f, east, north);
    EXPECT_NEAR(east, 0.0, 1e-6);
    EXPECT_NEAR(north, 4500.0, 1e-6);
    rig.ComputeImplementVector(0.0f, 0.0, east, north);
    EXPECT_NEAR(east, 0.0, 1e-6);
    EXPECT_NEAR(north, -4500.0, 1e-6);
}

TEST(ImplementOffsetTest, InsertPointCountIsBoundedAndDefined)
{
    struct Case {
        double arm, distance;
        std::uint32_t count;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {2000.0, 25000.0, 10}, {2000.0, 3900.0, 3}, {2000.0, 10000.0, 10}, {2000.0, 9999.0, 9},
        {2000.0, 0.0, 0},      {2000.0, -5.0, 0},   {2000.0, nan, 0},      {0.0, 100.0, 0},
        {0.0, 0.0, 0},         {0.0, -100.0, 0},
    };
    for (const Case& c : cases) {
        ImplementOffset rig;
        rig.SetImplementOffsets(c.arm, 0.0, 1);
        EXPECT_EQ(rig.GetInsertPointCount(c.distance), c.count) << c.arm << " " << c.distance;
    }
}

class SteeringControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        TrackAndErrorPeriodicLog().Clear();
        rig.SetControllerEnabled(1);
    }
    double Run(double e, double h, double cv = 0.0, double f = 0.0, double k = 0.0, double speed = 3000.0,
               double lower = -1000.0, double upper = 1000.0)
    {
        double u = 0.0;
        rig.RunSteeringController(e, u, speed, lower, upper, h, cv, f, k);
        return u;
    }
    ImplementOffset rig;
};

TEST_F(SteeringControllerTest, AScriptedApproachWalksTheStates)
{
    rig.SetProportionalGain(30);
    rig.SetIntegralGain(5);
    Run(500.0, 1.0, 0.0, 1.0, 100.0);  // near: start gains, then holding
    EXPECT_EQ(rig.GetControllerState(), 2);
    Run(100.0, 0.3, 0.0, 0.3, 20.0);   // lined up: integrator activated
    EXPECT_EQ(rig.GetControllerState(), 2);
    EXPECT_EQ(rig.GetIntegratorValue(), 100.0f);
    const double u = Run(30.0, 0.3, 0.0, 0.3, 20.0);  // settled
    EXPECT_EQ(rig.GetControllerState(), 3);
    EXPECT_NEAR(u, 30 * 30.0 * 0.01 + 5 * 130.0 * 0.002, 1e-12);
    Run(2000.0, 0.3);                  // far off
    EXPECT_EQ(rig.GetControllerState(), 4);
    EXPECT_EQ(rig.GetProportionalGain(), 20);

    const std::vector<std::string> expected = {
        "State 0 P 0 I 0",
        "State 1 P 15 I 25",
        "State 2 Holding Integrator P 40 I 25",
        "State 2 P 40 I 25",
        "State 2 Activate Integrator P 40 I 25",
        "State 2 P 40 I 5",
        "State 3 P 30 I 5",
        "State 4 P 20 I 5",
    };
    EXPECT_EQ(StateLines(), expected);
}

TEST_F(SteeringControllerTest, GainsFeedForwardAndSaturation)
{
    rig.SetProportionalGain(20);
    rig.SetIntegralGain(0);
    // Heading off by 2 degrees or more: far gains 20 and the configured 0.
    EXPECT_DOUBLE_EQ(Run(100.0, 3.0), 20.0);
    EXPECT_EQ(rig.GetControllerState(), 4);
    EXPECT_DOUBLE_EQ(Run(49.0, 3.0, 10.0), 9.8);  // inside the dead band: no feed-forward
    EXPECT_NEAR(Run(50.0, 3.0, 10.0), 10.0 + 98.0 * 10.0 * 0.25125628140703515, 1e-9);
    EXPECT_NEAR(Run(-50.0, 3.0, -10.0), -10.0 - 98.0 * 10.0 * 0.25125628140703515, 1e-9);
    EXPECT_FALSE(rig.IsSaturated());
    EXPECT_DOUBLE_EQ(Run(100.0, 3.0, 0.0, 0.0, 0.0, 3000.0, -5.0, 5.0), 5.0);
    EXPECT_TRUE(rig.IsSaturated());
    EXPECT_DOUBLE_EQ(Run(-100.0, 3.0, 0.0, 0.0, 0.0, 3000.0, -5.0, 5.0), -5.0);
    EXPECT_TRUE(rig.IsSaturated());
}

TEST_F(SteeringControllerTest, SaturationTakesBackOnlyThisCallsIntegration)
{
    rig.SetProportionalGain(100);
    rig.SetIntegralGain(0);
    Run(30.0, 0.1, 0.0, 0.1);  // settled: integrating
    ASSERT_EQ(rig.GetControllerState(), 3);
    ASSERT_EQ(rig.GetIntegratorValue(), 30.0f);
    // 100 x 30 x 0.01 = 30: exactly the upper limit counts as saturated.
    EXPECT_DOUBLE_EQ(Run(30.0, 0.1, 0.0, 0.1, 0.0, 3000.0, -30.0, 30.0), 30.0);
    EXPECT_TRUE(rig.IsSaturated());
    EXPECT_EQ(rig.GetIntegratorValue(), 30.0f);
    EXPECT_DOUBLE_EQ(Run(30.0, 0.1, 0.0, 0.1, 0.0, 3000.0, -30.0, 30.0001), 30.0);
    EXPECT_FALSE(rig.IsSaturated());
    EXPECT_EQ(rig.GetIntegratorValue(), 60.0f);

    // Far off the integrator is off: a saturated output leaves it alone.
    Run(2000.0, 0.1, 0.0, 0.0, 0.0, 3000.0, -30.0, 30.0);
    ASSERT_EQ(rig.GetControllerState(), 4);
    EXPECT_TRUE(rig.IsSaturated());
    EXPECT_EQ(rig.GetIntegratorValue(), 60.0f);
}

TEST_F(SteeringControllerTest, TooSlowOrDisabledRunsNoState)
{
    rig.SetProportionalGain(30);
    Run(100.0, 0.3, 0.0, 0.3, 0.0, 138.9);
    EXPECT_TRUE(StateLines().empty());
    EXPECT_EQ(rig.GetControllerState(), 0);
    EXPECT_TRUE(Logged("u 0.0000000 IValue 0.0000000"));

    rig.SetControllerEnabled(0);
    Run(100.0, 0.3, 0.0, 0.3, 0.0, 3000.0);
    EXPECT_TRUE(StateLines().empty());
    // Enabled again: the first call starts at state 0.
    rig.SetControllerEnabled(1);
    Run(100.0, 0.3, 0.0, 0.3, 0.0, 3000.0);
    ASSERT_FALSE(StateLines().empty());
    EXPECT_EQ(StateLines().front(), "State 0 P 0 I 0");
}

}  // namespace
