// Implement guidance beside the machine's line: its settings, its alternate
// track on straight lines, the curved step that finds nothing to follow, the
// turn conversion for the boundary-turn paths, and its outputs in the task's
// track data.
#include "TrackAndErrorTaskFixture.hpp"

#include <limits>

#include "CurvedTrack/CurveTrackSegmentContainer.hpp"
#include "TrackAndError/ImplementGuidanceTask.hpp"

namespace {

GPSPosition At(double north, double east, float heading)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    PointA().OffsetBy(p, north, east);
    p.SetHeading(heading);
    return p;
}

// The task around implement guidance, as far as implement guidance sees it.
class Owner final : public ImplementGuidanceParent {
public:
    bool GetGuidancePosition(GPSPosition& out, bool preferMachine) const override
    {
        out = preferMachine ? machine : receiver;
        return out.IsLatLonSet();
    }
    bool IsImplementReceiverAvailable() const override { return receiverAvailable; }
    int SetCurvedPredictedSegments(const SegmentListMessage& segments) override
    {
        ++handedOver;
        lastCount = segments.count;
        return 1;
    }
    const GPSPosition* GetCurvedReferencePosition() const override { return withFrame ? &reference : nullptr; }
    const CurvedTrackOrigin* GetCurvedTrackOrigin() const override { return nullptr; }

    GPSPosition machine{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition receiver{GPSPosition::UNITS_MILLIMETRES};
    bool receiverAvailable = false;
    bool withFrame = false;
    GPSPosition reference = PointA();
    int handedOver = 0;
    std::uint32_t lastCount = 99;
};

template <typename T>
Bytes Setting(std::uint32_t type, std::size_t offset, T value, Bytes m = Bytes(80, 0))
{
    IPCMessageHeader header{};
    header.MessageType = type;
    header.MessageLength = std::uint32_t(m.size());
    std::memcpy(m.data(), &header, sizeof header);
    std::memcpy(m.data() + offset, &value, sizeof value);
    return m;
}

class ImplementGuidanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSystemTrackAndErrorData().Reset();
        TrackingModeTask::VehicleSpeed = 0.0;
        guidance.SetOwner(&owner);
        TrackAndErrorPeriodicLog().ResetAndStart();
    }
    void TearDown() override
    {
        GetSystemTrackAndErrorData().Reset();
        GetSystemTrackAndErrorData().SetTrackSpacing(0.0);
        TrackingModeTask::VehicleSpeed = 0.0;
    }

    // The machine on the example's line, 3 m tracks, navigated at a point.
    static void MachineAt(double north, double east, float heading = 0.0f)
    {
        TrackAndErrorData& machine = GetSystemTrackAndErrorData();
        machine.SetLine(NorthThroughA());
        machine.SetTrackSpacing(3000.0);
        ASSERT_TRUE(machine.SetCurrentPosition(At(north, east, heading)));
        ASSERT_TRUE(machine.CalculateTrackData());
    }

    void Apply(const Bytes& m) { ASSERT_TRUE(guidance.ApplySettingMessage(m.data())); }

    Owner owner;
    ImplementGuidanceTask guidance;
};

TEST_F(ImplementGuidanceTest, InCircleModeItCalculatesWithoutDetermineOrCheck)
{
    guidance.SetTrackingMode(5);
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_ALTERNATE);
    // No machine line at all: a determine step would fail.
    TrackAndErrorData& alternate = guidance.GetAlternateCalculation();
    alternate.SetLine(NorthThroughA());
    alternate.SetTrackSpacing(3000.0);
    EXPECT_TRUE(guidance.Navigate(At(0.0, 1000.0, 0.0f)));
    EXPECT_NEAR(alternate.GetCrossTrackError(), -1000.0, 1.0);
    EXPECT_EQ(alternate.GetOnLine(), 0) << "no check step";
    EXPECT_EQ(guidance.GetLateralError(), 0.0) << "no control data";
}

TEST_F(ImplementGuidanceTest, OnStraightLinesTheOutputsFollowTheMode)
{
    // Mode 1: the alternate track's own values, exactly.
    MachineAt(0.0, 4000.0, 10.0f);  // track -1
    guidance.SetTrackingMode(2);
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_ALTERNATE);
    guidance.PrepareStraightTrack();
    ASSERT_TRUE(guidance.Navigate(At(0.0, 2000.0, 10.0f)));
    const TrackAndErrorData& alternate = guidance.GetAlternateCalculation();
    EXPECT_EQ(alternate.GetTrackNumber(), -1) << "the machine's track, not the nearest";
    EXPECT_NEAR(alternate.GetCrossTrackError(), 1000.0, 1.0);
    EXPECT_EQ(guidance.GetLateralError(), alternate.GetCrossTrackError());
    EXPECT_EQ(guidance.GetHeadingError(), alternate.GetHeadingError());
    EXPECT_EQ(guidance.GetCurvature(), alternate.GetCurvature());
    EXPECT_EQ(alternate.GetOnLine(), 1);

    // Mode 2: with the controller's correction, the one a controller of the
    // same settings gives for the same errors.
    ImplementOffset twin;
    for (ImplementOffset* rig : {&guidance.GetImplementOffset(), &twin}) {
        rig->SetProportionalGain(40);
        rig->SetIntegralGain(10);
        rig->SetControllerEnabled(1);
    }
    guidance.SetSteeringActive(true);
    TrackingModeTask::VehicleSpeed = 1388.9;
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_CONTROLLED);
    const double previous = guidance.GetLateralError();
    ASSERT_TRUE(guidance.Navigate(At(0.0, 2000.0, 10.0f)));
    const TrackAndErrorData& machine = GetSystemTrackAndErrorData();
    double u = 0.0;
    twin.RunSteeringController(machine.GetCrossTrackError(), u, 1388.9, -9144.0, 9144.0, machine.GetHeadingError(),
                               alternate.GetCurvature(), alternate.GetHeadingError(), previous);
    ASSERT_NE(u, 0.0);
    EXPECT_DOUBLE_EQ(guidance.GetLateralError(), alternate.GetCrossTrackError() + u);
    EXPECT_EQ(guidance.GetHeadingError(), alternate.GetHeadingError());
    EXPECT_EQ(guidance.GetControlState(), twin.GetControllerState());

    // Without a machine line the determine step fails and the outputs stay.
    const double kept = guidance.GetLateralError();
    GetSystemTrackAndErrorData().SetLine(ABLine());
    EXPECT_FALSE(guidance.Navigate(At(0.0, 500.0, 10.0f)));
    EXPECT_EQ(guidance.GetLateralError(), kept);
}

TEST_F(ImplementGuidanceTest, OnCurvesEveryFixFailsAndKeepsTheOutputs)
{
    MachineAt(0.0, 1000.0);
    guidance.SetTrackingMode(2);
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_ALTERNATE);
    guidance.SetImplementGuidanceState(ImplementGuidanceTask::STATE_ENGAGED);
    guidance.PrepareStraightTrack();
    ASSERT_TRUE(guidance.Navigate(At(0.0, 1000.0, 0.0f)));
    const double lateral = guidance.GetLateralError();
    const double heading = guidance.GetHeadingError();
    ASSERT_NEAR(lateral, -1000.0, 1.0);

    // The curved mode's frame around A; the machine keeps its line.
    owner.withFrame = true;
    guidance.SetTrackingMode(3);
    guidance.ResetAlternateHistory(true);
    for (int fix = 0; fix < 3; ++fix) {
        SCOPED_TRACE(fix);
        const int handed = owner.handedOver;
        EXPECT_FALSE(guidance.Navigate(At(5000.0 + fix, 1000.0, 0.0f)));
        const TrackAndErrorData& alternate = guidance.GetAlternateCalculation();
        EXPECT_EQ(alternate.GetTrackSpacing(), 9000.0) << "three machine spacings";
        EXPECT_FALSE(alternate.IsLineValid());
        EXPECT_EQ(alternate.GetTrackNumber(), TrackAndErrorData::NO_TRACK);
        EXPECT_EQ(guidance.GetLateralError(), lateral);
        EXPECT_EQ(guidance.GetHeadingError(), heading);
        EXPECT_NEAR(guidance.GetLocalNorth(), 5000.0 + fix, 1.0);
        EXPECT_NEAR(guidance.GetLocalEast(), 1000.0, 1.0);
        EXPECT_EQ(owner.handedOver, handed + 1) << "an empty list for the map";
        EXPECT_EQ(owner.lastCount, 0u);
        EXPECT_FALSE(guidance.AreSegmentsChanged());
    }
    const std::string periodic = testsupport::HistoryText(TrackAndErrorPeriodicLog());
    std::size_t failures = 0;
    for (auto at = periodic.find("Navigate: Could not DetermineAlternateTrack"); at != std::string::npos;
         at = periodic.find("Navigate: Could not DetermineAlternateTrack", at + 1))
        ++failures;
    EXPECT_EQ(failures, 3u);
    // No origin to make the alternate line of.
    EXPECT_NE(testsupport::HistoryText(ImplementGuidanceLog()).find("DSGCV027"), std::string::npos);

    // Without a machine line the alternate keeps no line and no track.
    GetSystemTrackAndErrorData().SetLine(ABLine());
    EXPECT_FALSE(guidance.Navigate(At(6000.0, 1000.0, 0.0f)));
    EXPECT_FALSE(guidance.GetAlternateCalculation().IsLineValid());
    EXPECT_EQ(guidance.GetAlternateCalculation().GetTrackNumber(), TrackAndErrorData::NO_TRACK);

    // Without the curved mode's frame nothing is reset: the step just fails.
    owner.withFrame = false;
    guidance.GetAlternateCalculation().SetTrackSpacing(1.0);
    EXPECT_FALSE(guidance.Navigate(At(7000.0, 1000.0, 0.0f)));
    EXPECT_EQ(guidance.GetAlternateCalculation().GetTrackSpacing(), 1.0);
}

TEST_F(ImplementGuidanceTest, SettingsReachTheImplementModel)
{
    const ImplementOffset& rig = guidance.GetImplementOffset();
    struct Case {
        const char* what;
        std::uint32_t type;
        std::size_t lateralAt;
        std::size_t sideAt;
        std::uint32_t side;
        double expected;
    } cases[] = {
        {"implement, same side", MT_MA_IMPLEMENT_OFFSET, 40, 72, 0, 250.0},
        {"implement, other side", MT_MA_IMPLEMENT_OFFSET, 40, 72, 2, -250.0},
        {"implement, a side word whose low byte is 2", MT_MA_IMPLEMENT_OFFSET, 40, 72, 258, 250.0},
        {"receiver, same side", MT_MA_IMPLEMENT_RECEIVER_OFFSET, 24, 40, 1, 250.0},
        {"receiver, other side", MT_MA_IMPLEMENT_RECEIVER_OFFSET, 24, 40, 2, -250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes m = Setting(c.type, c.lateralAt, 250.0);
        std::memcpy(m.data() + c.sideAt, &c.side, sizeof c.side);
        Apply(m);
        EXPECT_EQ(c.type == MT_MA_IMPLEMENT_OFFSET ? rig.GetImplementLateralOffset()
                                                   : rig.GetImplementReceiverLateralOffset(),
                  c.expected);
    }

    // Values that are not numbers change nothing.
    Apply(Setting(MT_MA_IMPLEMENT_OFFSET, 40, std::numeric_limits<double>::infinity()));
    EXPECT_EQ(rig.GetImplementLateralOffset(), 250.0);
    Apply(Setting(MT_STEER_LIMITATION_VALUE, 24, 300.0));
    Apply(Setting(MT_STEER_LIMITATION_VALUE, 24, std::nan("")));
    EXPECT_EQ(guidance.GetSteerLimitationValue(), 300.0);

    Apply(Setting(MT_IMPLEMENT_GUIDANCE_STATE, 20, std::uint32_t{1}));
    Apply(Setting(MT_IMPLEMENT_GUIDANCE_MODE, 20, std::uint32_t{2}));
    Apply(Setting(MT_MA_MACHINE_CONNECTION_TYPE, 20, std::uint32_t{3}));
    Apply(Setting(MT_SLOPE_COMPENSATION_STATE, 20, std::uint8_t{1}));
    Apply(Setting(MT_STEER_LIMITATION_STATE, 20, std::uint8_t{1}));
    EXPECT_EQ(guidance.GetImplementGuidanceState(), 1u);
    EXPECT_EQ(guidance.GetImplementGuidanceMode(), 2u);
    EXPECT_EQ(guidance.GetMachineConnectionType(), 3);
    EXPECT_TRUE(guidance.GetSlopeCompensationState());
    EXPECT_TRUE(guidance.GetSteerLimitationState());
    EXPECT_FALSE(guidance.ApplySettingMessage(Setting(MT_TRACK_SPACING, 24, 3000.0).data()));
}

TEST_F(ImplementGuidanceTest, TheImplementsLocalOffsetsReplaceTheMachinesOnlyWhileEngaged)
{
    owner.withFrame = true;
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_ALTERNATE);
    owner.machine = At(10000.0, 0.0, 0.0f);
    guidance.GetImplementOffset().SetImplementOffsets(4000.0, 0.0, 0);
    GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
    TrackingModeTask::VehicleSpeed = 0.0;
    ASSERT_TRUE(guidance.UpdateImplementPosition(0.0, implement));
    double north = 1.0, east = 2.0;
    guidance.GetImplementLocalOffsets(north, east);
    EXPECT_EQ(north, 1.0) << "not engaged";
    EXPECT_EQ(east, 2.0);

    guidance.SetImplementGuidanceState(ImplementGuidanceTask::STATE_ENGAGED);
    guidance.GetImplementLocalOffsets(north, east);
    EXPECT_NEAR(north, 6000.0, 1.0) << "the implement 4 m behind the machine";
    EXPECT_NEAR(east, 0.0, 1.0);

    // A mode with its own steering law leaves the machine's offsets.
    guidance.SetImplementGuidanceMode(ImplementGuidanceTask::MODE_CONTROLLED);
    north = 1.0;
    guidance.GetImplementLocalOffsets(north, east);
    EXPECT_EQ(north, 1.0);
}

TEST_F(ImplementGuidanceTest, TurnPathsBecomeConnectedImplementPaths)
{
    // A right-hand turn of three pieces.
    auto Piece = [](double e0, double n0, double e1, double n1) {
        CurvedTrackLineSegment s;
        s.SetStart(e0, n0);
        s.SetEnd(e1, n1);
        return s;
    };
    CurveTrackSegmentContainer targets;
    targets.PushBack(Piece(0.0, 0.0, 0.0, 5000.0));
    targets.PushBack(Piece(0.0, 5000.0, 3000.0, 9000.0));
    targets.PushBack(Piece(3000.0, 9000.0, 8000.0, 10000.0));
    guidance.GetImplementOffset().SetMachineOffsets(1000.0, 1500.0);
    guidance.GetImplementOffset().SetImplementOffsets(4000.0, 0.0, 0);

    for (std::uint32_t connection : {0u, 1u}) {
        SCOPED_TRACE(connection);
        guidance.SetMachineConnectionType(connection);
        CurveTrackSegmentContainer out;
        out.PushBack(Piece(1.0, 1.0, 2.0, 2.0));  // emptied first
        guidance.ConvertToImplementPath(targets, out);
        ASSERT_EQ(out.Size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(out.IdAt(i), CurvedTrackLineSegment::NoSegmentId);
            if (connection == 0) {
                EXPECT_EQ(out.At(i).GetStartEast(), targets.At(i).GetStartEast()) << i;
                EXPECT_EQ(out.At(i).GetStartNorth(), targets.At(i).GetStartNorth()) << i;
            }
            if (i + 1 < 3) {
                EXPECT_EQ(out.At(i).GetEndEast(), out.At(i + 1).GetStartEast()) << i;
                EXPECT_EQ(out.At(i).GetEndNorth(), out.At(i + 1).GetStartNorth()) << i;
            }
        }
        EXPECT_EQ(out.At(0).GetStartEast(), 0.0);
        EXPECT_EQ(out.At(0).GetStartNorth(), 0.0);
        EXPECT_EQ(out.Back().GetEndEast(), 8000.0);
        EXPECT_EQ(out.Back().GetEndNorth(), 10000.0);
    }
}

// Implement guidance in the running task beside its own straight mode.
class ImplementGuidanceTaskTest : public TrackAndErrorTaskTest {
protected:
    ImplementGuidanceTaskTest() { testModes = false; }

    ABLineMaster master;
};

TEST_F(ImplementGuidanceTaskTest, WhileEngagedTheSteeringValuesAreImplementGuidances)
{
    ASSERT_NO_FATAL_FAILURE(SendStraightLine(master));
    // Hitch 1 m and receiver 1.5 m: the hitch 2.5 m behind the machine's
    // receiver, the implement 4 m behind the hitch.
    Bytes machine = Command(MT_MA_MACHINE_OFFSET, 32, 1000.0, 80);
    const double receiver = 1500.0;
    std::memcpy(machine.data() + 40, &receiver, sizeof receiver);
    Send(machine);
    Send(Command(MT_MA_IMPLEMENT_OFFSET, 48, 4000.0, 80));
    Send(Command(MT_IMPLEMENT_GUIDANCE_MODE, 20, std::uint32_t{1}));
    Fix heading45;
    heading45.course = 45.0f;

    // Not engaged: the machine's own values. (A reader holds its copy locked.)
    {
        const Bytes m = Cycle(heading45);
        GuidanceTrackDataReader before(m.data());
        EXPECT_EQ(before.GetSteeringCrossTrackError(), before.GetCrossTrackError());
    }

    // Engaged with a receiver on the implement: the machine's line is
    // navigated at the implement, implement guidance at the machine on the
    // machine's track.
    Send(Command(MT_IMPLEMENT_GUIDANCE_STATE, 20, std::uint32_t{1}));
    Fix implement = heading45;
    implement.implement = true;
    SendFix(implement);
    // One fix: on the next the rig's yaw-rate filter sees the turn to 45
    // degrees and the implement swings out.
    const Bytes m = Cycle(heading45);
    ASSERT_FALSE(m.empty());
    GuidanceTrackDataReader reader(m.data());
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
    EXPECT_EQ(reader.GetSteeringCrossTrackError(), reader.GetAlternateCrossTrackError());
    EXPECT_EQ(reader.GetSteeringHeadingError(), reader.GetAlternateHeadingError());
    EXPECT_EQ(reader.GetSteeringCurvature(), reader.GetAlternateCurvature());
    // The implement 6.5 m behind the machine along 225 degrees lies 4.6 m
    // west of it, nearest to track 2; implement guidance keeps that track for
    // the machine's own position on track 0.
    EXPECT_EQ(reader.GetTrackNumber(), 2);
    EXPECT_NEAR(reader.GetCrossTrackError(), 4596.2 - 6000.0, 2.0);
    EXPECT_EQ(reader.GetAlternateTrackNumber(), 2);
    EXPECT_NEAR(reader.GetAlternateCrossTrackError(), -6000.0, 2.0);
}

TEST_F(ImplementGuidanceTaskTest, BackingATowedImplementIsToldToTheUserInterfaceOnce)
{
    constexpr std::size_t kUserInterface = 5;
    ASSERT_NO_FATAL_FAILURE(SendStraightLine(master));
    Send(Command(MT_IMPLEMENT_GUIDANCE_STATE, 20, std::uint32_t{1}));
    Send(Command(MT_MA_MACHINE_CONNECTION_TYPE, 20, std::uint32_t{2}));
    Send(Command(MT_RVX_STATUS, 20, std::uint32_t{4}));
    auto told = [this] {
        std::vector<std::uint8_t> values;
        while (MsgQGetCount(queues[kUserInterface]) > 0) {
            const Bytes m = Receive(kUserInterface);
            if (TypeOf(m) == MT_IG_NO_REVERSE_STATE) {
                EXPECT_EQ(m.size(), 24u);
                values.push_back(m[20]);
            }
        }
        return values;
    };
    Fix forward;
    Fix reverse;
    reverse.gear = 1;
    struct Step {
        const char* what;
        Fix fix;
        std::vector<std::uint8_t> told;
        std::uint8_t steerReady;
    } steps[] = {
        {"forward", forward, {}, 1},
        {"backing", reverse, {1}, 0},
        {"still backing", reverse, {}, 0},
        {"forward again", forward, {0}, 1},
    };
    ASSERT_FALSE(Cycle(forward).empty());  // mode and spacing just changed
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const Bytes m = Cycle(s.fix);
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(told(), s.told);
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetSteerReady(), s.steerReady);
    }
}

}  // namespace
