/*
 * Checks how extent paths, which run beside a control path at a fixed offset, are derived and kept
 * up to date. The offset tests use a creator without a manager and compare the numbers it works
 * out from implement and machine dimensions and from the correction class. The flow tests lay a
 * control path on list 1 of a PathManager, run the creator's Update and read the extents back at
 * the same positions of other lists. To test a later change they call ClearPending, alter the
 * control path and call Update again. Lengths are in millimetres, and north comes before east
 * except in the segments' own setters.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestPositions.hpp"

#include "CurvedTrack/CurvedSegmentGeometry.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/AssertionRecorder.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

namespace {

// The fixture gives its control paths this same reference, so the numbers passed to Offset and to
// the turn segments share one frame: 50000, 6000 is the same spot in both.
const GPSPosition kReference = MillimetrePosition(45.0, -93.0);

GPSPosition Offset(double north, double east)
{
    // EXPECT is used because ASSERT cannot return from a function with a result. A failed offset
    // marks the test as failed, but the caller still goes on with the returned position.
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_TRUE(kReference.OffsetBy(p, north, east));
    return p;
}

// Within 0.1 mm: a point offset from another uses that point's own scale
// factors, which differ from the frame's by a few parts in a million 50 m away.
void ExpectAt(const PathBase& frame, const GPSPosition& p, double north, double east, const char* what)
{
    double n = 0.0, e = 0.0;
    // ASSERT leaves only this helper, so after a failure here the calling test carries on with its
    // next statement.
    ASSERT_TRUE(frame.GetOffsetFromReference(p, n, e)) << what;
    EXPECT_NEAR(n, north, 0.1) << what;
    EXPECT_NEAR(e, east, 0.1) << what;
}

// Takes north before east like the other helpers, while SetStart and SetEnd take east first; the
// swap below must stay, or the segments would be mirrored about the north-east diagonal.
CurvedTrackLineSegment SegmentBetween(double n0, double e0, double n1, double e1)
{
    CurvedTrackLineSegment s;
    s.SetStart(e0, n0);
    s.SetEnd(e1, n1);
    return s;
}

TEST(ExtentPathCreatorOffsetsTest, OffsetsFollowTheDimensionsAndTheMargin)
{
    // No paths are touched when offsets are computed from dimensions, so a null manager is enough
    // for these tests.
    ExtentPathCreator creator(nullptr);
    for (std::size_t i = 0; i < ExtentPathCreator::AssociationCount; ++i) {
        EXPECT_EQ(creator.GetAssociation(i).OffsetInline, 0.0) << i;
        EXPECT_EQ(creator.GetAssociation(i).OffsetLateral, 0.0) << i;
    }
    // The machine-to-implement link leads from control list 1 to extent list 0, which the flow
    // test sees in the log as "1->0".
    EXPECT_EQ(creator.GetMachineToImplement().OffsetInline, 0.0);
    EXPECT_EQ(creator.GetMachineToImplement().controlPathList, 1);
    EXPECT_EQ(creator.GetMachineToImplement().extentPathList, 0);
    EXPECT_EQ(ExtentPathAssociation().controlPathList, 12);

    for (std::uint32_t lateralType : {0u, 1u}) {
        ExtentPathCreator zero(nullptr);
        ImplementDimensions implement;
        implement.lateralControlPointOffsetType = lateralType;
        zero.SetImplementDimensions(implement);
        zero.SetMachineDimensions(MachineDimensions{});
        // Each row holds an association index and its lateral offset. With default dimensions only
        // the margin is left, positive for 5, 6 and 8 and negative for 4, 7 and 9, whichever
        // lateral type is set. The starting margin is exactly 3419.87, slightly more than the
        // 3419.86712 that SetCorrectionClass later gives for codes 4 and 9.
        const double expected[][2] = {{6, 3419.87}, {8, 3419.87}, {7, -3419.87}, {9, -3419.87},
                                      {4, -3419.87}, {5, 3419.87}};
        for (const auto& e : expected)
            EXPECT_EQ(zero.GetAssociation(std::size_t(e[0])).OffsetLateral, e[1]) << e[0] << " type " << lateralType;
    }

    ImplementDimensions implement;
    implement.inlineFrontOffset = 1000.0;
    implement.length = 2000.0;
    implement.inlineControlPointOffset = 3000.0;
    implement.workingWidth = 6000.0;
    implement.inlineControlPointOffsetType = 0;
    MachineDimensions machine;
    machine.inlineConnectionPointOffset = 500.0;
    machine.inlineReceiverOffset = 200.0;
    creator.SetImplementDimensions(implement);
    creator.SetMachineDimensions(machine);
    EXPECT_EQ(creator.GetAssociation(0).OffsetInline, 2000.0);
    // Half the working width of 6000, to the right here and to the left for association 2 below;
    // no margin is added to these two.
    EXPECT_EQ(creator.GetAssociation(0).OffsetLateral, 3000.0);
    EXPECT_EQ(creator.GetAssociation(2).OffsetInline, 0.0);
    EXPECT_EQ(creator.GetAssociation(2).OffsetLateral, -3000.0);
    // 3500 is the control point's 3000 plus the connection point's 500. The inline distance below
    // also includes the receiver's 200, giving 3700.
    EXPECT_EQ(creator.GetMachineToImplement().OffsetInline, 3500.0);
    EXPECT_EQ(creator.GetMachineToImplement().OffsetLateral, 0.0);
    EXPECT_EQ(creator.GetMachineToImplementInlineDistance(), 3700.0);
    EXPECT_EQ(creator.GetImplementInlineControlPointOffset(), 3000.0);
    implement.inlineControlPointOffsetType = 1;
    // Only the implement is set again, so the machine's 500 and 200 must have been kept. Type 1
    // turns the sign and counts the receiver too: -(3000 + 500 + 200) = -3700.
    creator.SetImplementDimensions(implement);
    EXPECT_EQ(creator.GetMachineToImplement().OffsetInline, -3700.0);
}

TEST(ExtentPathCreatorOffsetsTest, TheMarginFollowsTheCorrectionClass)
{
    ExtentPathCreator creator(nullptr);
    struct Case {
        std::int32_t code;
        double margin;
        // The rows share one creator and depend on their order. Offsets are worked out again when
        // the code differs from the previous one, even if the margin stays the same, as from 6 to
        // 7 or 4 to 9; repeating 5 or 9 logs nothing.
        bool logged;
    } cases[] = {{5, 944.99339, true}, {5, 944.99339, false}, {6, 626.79533, true}, {7, 626.79533, true},
                 {4, 3419.86712, true}, {9, 3419.86712, true}, {9, 3419.86712, false}};
    for (const auto& c : cases) {
        // Cleared for each row, so that a message found below can only come from this call.
        PathHandlingLog().Clear();
        creator.SetCorrectionClass(c.code);
        EXPECT_NEAR(creator.GetMargin(), c.margin, 1e-5) << c.code;
        EXPECT_EQ(testsupport::HistoryText(PathHandlingLog()).find(
                      "ExtentPathCreator::SetImplementDimensions was called") != std::string::npos,
                  c.logged)
            << c.code;
        EXPECT_EQ(creator.GetAssociation(6).OffsetLateral, creator.GetMargin());
        EXPECT_EQ(creator.GetAssociation(4).OffsetLateral, -creator.GetMargin());
    }
}

TEST(ExtentPathCreatorOffsetsTest, DimensionsAreReadFromTheMessageBodies)
{
    std::uint8_t message[24 + 64];
    // The filler makes a read from the 24 bytes before the body, or past the fields written below,
    // show up as a wrong value.
    std::memset(message, 0xEE, sizeof message);
    const double doubles[6] = {1.0, 2.0, 3.0, 4.0, 5.0, 6.0};
    const std::uint32_t types[3] = {0, 7, 9};
    std::memcpy(message + 24, doubles, sizeof doubles);
    std::memcpy(message + 72, types, sizeof types);
    const ImplementDimensions implement = ImplementDimensions::FromMessage(message);
    EXPECT_EQ(implement.inlineFrontOffset, 1.0);
    EXPECT_EQ(implement.inlineControlPointOffset, 4.0);
    EXPECT_EQ(implement.physicalWidth, 6.0);
    EXPECT_EQ(implement.lateralControlPointOffsetType, 0u);
    EXPECT_EQ(implement.inlineControlPointOffsetType, 7u);
    EXPECT_EQ(implement.inlineFrontOffsetType, 9u);
    const MachineDimensions machine = MachineDimensions::FromMessage(message);
    EXPECT_EQ(machine.inlineReceiverOffset, 2.0);
    EXPECT_EQ(machine.inlineConnectionPointOffset, 3.0);
    // The two words of 4.0: the machine record ends where the implement's fourth double lies.
    EXPECT_EQ(machine.lateralReceiverOffsetType, 0u);
    // Both records start at byte 24, but the machine's has only three doubles before its types, so
    // its types overlap the fourth double. 4.0 is 0x4010000000000000, stored low word first: 0,
    // then 0x40100000.
    EXPECT_EQ(machine.inlineReceiverOffsetType, 0x40100000u);
}

TEST(ExtentPathCreatorOffsetsTest, OffsetsTurnRoundWithTheDirectionOfTravel)
{
    ExtentPathAssociation right;
    right.OffsetLateral = 1000.0;
    struct Case {
        float heading;
        bool forward;
        // The offset is 1000 to the right of travel, not of the heading. Driving backwards on
        // heading 0 means moving south, so right is west, or -1000 east. Backwards on 270 is
        // moving east, the same as forwards on 90, and right is south.
        double north, east;
    } cases[] = {{0.0f, true, 0.0, 1000.0}, {0.0f, false, 0.0, -1000.0}, {90.0f, true, -1000.0, 0.0},
                 {270.0f, false, -1000.0, 0.0}};
    for (const auto& c : cases) {
        GPSPosition out(GPSPosition::UNITS_MILLIMETRES);
        ASSERT_TRUE(ExtentPathCreator::OffsetPosition(kReference, out, c.heading, c.forward, right));
        PathStraight frame;
        ASSERT_TRUE(frame.SetReferencePosition(kReference));
        ExpectAt(frame, out, c.north, c.east, "offset");
    }
    // Starts out as a valid position, to show that a failed call clears the output instead of
    // leaving the old point in it.
    GPSPosition out = kReference;
    EXPECT_FALSE(ExtentPathCreator::OffsetPosition(GPSPosition(GPSPosition::UNITS_MILLIMETRES), out, 0.0f, true,
                                                   right));
    EXPECT_FALSE(out.IsLatLonSet());
}

TEST(ExtentPathCreatorOffsetsTest, CornerCrossings)
{
    ExtentPathCreator creator(nullptr);
    ImplementDimensions implement;
    implement.inlineFrontOffset = 1000.0;
    implement.length = 2000.0;
    implement.inlineControlPointOffset = 3000.0;
    implement.workingWidth = 6000.0;
    creator.SetImplementDimensions(implement);
    // Square on: only the inline term of the edge.
    EXPECT_NEAR(creator.GetCornerCrossingDistance(90.0, false), -2000.0, 1e-9);
    EXPECT_NEAR(creator.GetCornerCrossingDistance(90.0, true), 0.0, 1e-9);
    for (double a : {30.0, 60.0, 89.0}) {
        for (bool trailing : {false, true}) {
            double lateral = 0.0, inlineTerm = 0.0, mirroredLateral = 0.0, mirroredInline = 0.0;
            creator.GetCornerCrossingOffsets(a, trailing, lateral, inlineTerm);
            creator.GetCornerCrossingOffsets(180.0 - a, trailing, mirroredLateral, mirroredInline);
            // The lateral shift is half the working width times the tangent of the angle away from
            // square: at 30 degrees 3000 * tan(60) = 5196.15, negative for the leading edge.
            // Angles of 30 and 150 must give the same result.
            const double expected = (trailing ? 3000.0 : -3000.0) * std::tan((90.0 - a) / (180.0 / 3.14159265359));
            EXPECT_NEAR(lateral, expected, 1e-6) << a;
            EXPECT_NEAR(mirroredLateral, expected, 1e-6) << a;
            EXPECT_EQ(inlineTerm, trailing ? -0.0 : -2000.0);
            EXPECT_EQ(mirroredInline, inlineTerm);
        }
    }
}

// A machine path of pass, turn, pass: north from the reference to 50 m, a
// turn to the right across 6 m, and back south on the next track.
class ExtentPathFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setting even default dimensions matters: until then the lateral offsets are zero,
        // afterwards they are plus or minus the margin, which the expected extent positions rely
        // on.
        creator.SetImplementDimensions(ImplementDimensions{});
        creator.SetMachineDimensions(MachineDimensions{});
        // In mode 2, positions 0 and 2 hold straights and position 1 a boundary turn, as the casts
        // in Pass and Turn require.
        manager.SetTrackingMode(2);
        auto* first = Pass(0);
        ASSERT_TRUE(first->SetReferencePosition(kReference));
        ASSERT_TRUE(first->SetLine(kReference, Offset(100000.0, 0.0), true, 0.0f, 0));
        ASSERT_TRUE(first->SetStart(kReference));
        ASSERT_TRUE(first->SetEnd(Offset(50000.0, 0.0)));
        auto* turn = Turn(1);
        ASSERT_TRUE(turn->SetReferencePosition(kReference));
        ASSERT_TRUE(turn->AppendSegment(SegmentBetween(50000.0, 0.0, 52000.0, 1500.0), true));
        ASSERT_TRUE(turn->AppendSegment(SegmentBetween(52000.0, 1500.0, 52000.0, 4500.0), true));
        ASSERT_TRUE(turn->AppendSegment(SegmentBetween(52000.0, 4500.0, 50000.0, 6000.0), true));
        auto* second = Pass(2);
        ASSERT_TRUE(second->SetReferencePosition(kReference));
        // The line itself still points north; the false makes the pass run south along it, so its
        // start lies at 50 m and its end at 0.
        ASSERT_TRUE(second->SetLine(Offset(0.0, 6000.0), Offset(100000.0, 6000.0), false, 0.0f, 1));
        ASSERT_TRUE(second->SetStart(Offset(50000.0, 6000.0)));
        ASSERT_TRUE(second->SetEnd(Offset(0.0, 6000.0)));
    }
    PathStraight* Pass(int position, int list = 1)
    {
        return dynamic_cast<PathStraight*>(manager.GetPath(list, position));
    }
    PathBoundaryTurn* Turn(int position, int list = 1)
    {
        return dynamic_cast<PathBoundaryTurn*>(manager.GetPath(list, position));
    }

    // Declared before the creator, which holds its address, so that it is constructed first and
    // destroyed last.
    PathManager manager;
    ExtentPathCreator creator{&manager};
};

TEST_F(ExtentPathFlowTest, ExtentsAreCreatedFollowTheirControlAndJoinTheirTurns)
{
    testsupport::AssertionRecorder asserts;
    creator.ProcessMachineToImplement(1);
    // Cleared after the first step, so the creation messages checked below come from Update.
    PathHandlingLog().Clear();
    EXPECT_TRUE(creator.Update());
    EXPECT_TRUE(asserts.Empty());
    const std::string log = testsupport::HistoryText(PathHandlingLog());
    EXPECT_NE(log.find("Create new straight. pathId: 1, 1->0"), std::string::npos);
    EXPECT_NE(log.find("Create new straight. pathId: 3, 1->0"), std::string::npos);
    EXPECT_NE(log.find("PathBoundaryTurnExtentPathCreated pathId: 2"), std::string::npos);
    for (int list : {0, 10, 11, 7, 6})
        for (int position = 0; position < 3; ++position)
            EXPECT_NE(manager.GetValidPath(list, position), nullptr) << list << " " << position;

    const double margin = creator.GetMargin();
    // Entry 4 runs left of the machine, entry 5 right of it, turning with the travel.
    ExpectAt(*Pass(0, 10), Pass(0, 10)->GetEndPosition(), 50000.0, -margin, "list 10 pass 1 end");
    ExpectAt(*Pass(0, 11), Pass(0, 11)->GetEndPosition(), 50000.0, margin, "list 11 pass 1 end");
    // Travelling south, right is west: 6000 - 3419.87 = 2580.13 east, whereas the same list lies
    // at +3419.87 beside the northbound pass.
    ExpectAt(*Pass(2, 11), Pass(2, 11)->GetStartPosition(), 50000.0, 6000.0 - margin, "list 11 pass 2 start");
    EXPECT_FALSE(Pass(2, 11)->IsForward());
    EXPECT_EQ(Pass(2, 11)->GetTrackNumber(), 1);

    // The extent turn starts exactly on its preceding pass's end and ends on
    // the following pass's start.
    for (int list : {10, 11, 7, 6}) {
        PathBoundaryTurn* turn = Turn(1, list);
        ASSERT_NE(turn, nullptr);
        EXPECT_EQ(turn->GetAheadCount(), 3u);
        double north = 0.0, east = 0.0;
        // The pass's end is converted into the turn's own frame and compared exactly, so even a
        // rounding gap at the joint fails.
        ASSERT_TRUE(turn->GetOffsetFromReference(Pass(0, list)->GetEndPosition(), north, east));
        EXPECT_EQ(turn->GetFirstSegment().GetStartNorth(), north) << list;
        EXPECT_EQ(turn->GetFirstSegment().GetStartEast(), east) << list;
        ASSERT_TRUE(turn->GetOffsetFromReference(Pass(2, list)->GetStartPosition(), north, east));
        EXPECT_EQ(turn->GetLastSegment().GetEndNorth(), north) << list;
        EXPECT_EQ(turn->GetLastSegment().GetEndEast(), east) << list;
    }

    // A moved end of the machine's pass moves its extents' ends.
    manager.ClearPending();
    ASSERT_TRUE(Pass(0)->SetEnd(Offset(60000.0, 0.0)));
    Pass(0)->SetAlongDistance(1234.0);
    creator.Update();
    ExpectAt(*Pass(0, 10), Pass(0, 10)->GetEndPosition(), 60000.0, -margin, "moved end");
    EXPECT_EQ(Pass(0, 10)->GetAlongDistance(), 1234.0);

    // A machine pass that is no longer valid takes its extents with it.
    manager.ClearPending();
    Pass(2)->Reset();
    creator.Update();
    for (int list : {10, 11})
        EXPECT_EQ(manager.GetValidPath(list, 2), nullptr) << list;
    EXPECT_TRUE(asserts.Empty());
}

TEST_F(ExtentPathFlowTest, ATurnExtentKeepsInStepWithItsControl)
{
    testsupport::AssertionRecorder asserts;
    PathBoundaryTurn* control = Turn(1);
    control->ClearAhead();
    double north = 50000.0;
    for (int i = 0; i < 8; ++i, north += 1000.0)
        ASSERT_TRUE(control->AppendSegment(SegmentBetween(north, 0.0, north + 1000.0, 0.0), true));
    // The control has already passed three segments before its extents exist. The new extent still
    // receives all eight as ahead, numbered from 0, with none passed.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(control->Advance());
    creator.ProcessMachineToImplement(1);
    creator.Update();
    PathBoundaryTurn* extent = Turn(1, 10);
    ASSERT_EQ(extent->GetAheadCount(), 8u);
    EXPECT_EQ(extent->GetPassedCount(), 0u);
    CurveTrackSegmentContainer segments;
    ASSERT_TRUE(extent->CopyAheadSegments(segments));
    for (std::size_t i = 0; i < segments.Size(); ++i)
        EXPECT_EQ(segments.IdAt(i), std::int32_t(i));
    asserts.Clear();

    manager.ClearPending();
    ASSERT_TRUE(control->Advance());
    ASSERT_TRUE(control->Advance());
    creator.Update();
    // The extent makes up the three earlier advances together with the two new ones: 3 + 2 = 5.
    EXPECT_EQ(extent->GetPassedCount(), 5u);
    EXPECT_EQ(Turn(1, 11)->GetPassedCount(), 5u);
    EXPECT_TRUE(asserts.Empty());
}

TEST_F(ExtentPathFlowTest, ASynchronisationThatCannotFinishStopsAtTheBound)
{
    PathBoundaryTurn* control = Turn(1);
    // Three more segments make six, so the control can advance five times and still have one
    // ahead.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(control->AppendSegment(SegmentBetween(50000.0 + i, 6000.0, 50001.0 + i, 6000.0), true));
    creator.ProcessMachineToImplement(1);
    creator.Update();
    // List 10's extent is left with a single segment and cannot follow.
    PathBoundaryTurn* stuck = Turn(1, 10);
    stuck->Reset();
    ASSERT_TRUE(stuck->SetReferencePosition(kReference));
    ASSERT_TRUE(stuck->AppendSegment(SegmentBetween(0.0, 0.0, 1000.0, 0.0), true));
    PathBoundaryTurn* follows = Turn(1, 11);
    manager.ClearPending();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(control->Advance());

    testsupport::AssertionRecorder asserts;
    creator.Update();
    // One assertion is expected in total: the stuck extent passes its only segment and runs into
    // the loop bound, while list 11 still reaches five.
    EXPECT_EQ(asserts.TakeWithSource(),
              (std::vector<std::string>{"currentCountOfLoopsMade < Max_Number_of_Loops_Allowed @ "
                                        "Guidance/TrackAndError/ExtentPathCreator"}));
    EXPECT_EQ(stuck->GetPassedCount(), 1u);
    EXPECT_EQ(follows->GetPassedCount(), 5u);
}

TEST_F(ExtentPathFlowTest, AlongTheCurrentTurnScalesWithTheSegmentLengths)
{
    // In this mode position 0 is a turn, so both turns are laid by hand instead of being created
    // by the creator.
    manager.SetTrackingMode(6);
    PathBoundaryTurn* control = Turn(0);
    PathBoundaryTurn* extent = Turn(0, 10);
    control->ClearAhead();
    ASSERT_TRUE(control->AppendSegment(SegmentBetween(0.0, 0.0, 2000.0, 0.0), true));
    ASSERT_TRUE(extent->SetReferencePosition(kReference));
    ASSERT_TRUE(extent->AppendSegment(SegmentBetween(0.0, 0.0, 2500.0, 0.0), true));
    manager.ClearPending();
    control->SetAlongDistance(800.0);
    testsupport::AssertionRecorder asserts;
    creator.Update();
    // 800 of 2000 is 0.4 of the control's segment, and 0.4 of the extent's 2500 is 1000.
    EXPECT_EQ(extent->GetAlongDistance(), 1000.0);
}

}  // namespace
