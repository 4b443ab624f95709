#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TurnPredictor/TPMode.hpp"

#include "TurnPredictorTestSupport.hpp"

namespace {

using namespace tptest;

TurnPointList List(std::initializer_list<TurnPoint> points)
{
    TurnPointList list{};
    std::size_t i = 0;
    for (const TurnPoint& p : points)
        list[i++] = p;
    return list;
}

TurnPointSet WithLine(std::initializer_list<TurnPoint> points)
{
    TurnPointSet set;
    set.withLine = List(points);
    return set;
}

TurnPointSet AgainstLine(std::initializer_list<TurnPoint> points)
{
    TurnPointSet set;
    set.againstLine = List(points);
    return set;
}

// The machine on a track, driving with the line, forward.
void StandOn(Rig& rig, std::int32_t track) { rig.Drive({.track = track, .along = 1.0, .speed = 0.0}); }

TEST(TurnPrediction, NearestPointsAndThePredictedTurn)
{
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::int32_t track;
        std::initializer_list<TurnPoint> points;
        std::vector<std::int32_t> order;  // tracks of the nearest points
        double expected;
    } cases[] = {
        // 6 and 9 lie on a line through 5's point: 5 and 6 are extended to 4.
        {"on one line", 2, 4, {{90000.0, 9}, {50000.0, 5}, {60000.0, 6}}, {5, 6, 9}, 40000.0},
        // The line through 6 and 9 gives 50000 at 5; 5's point is 10000 off it.
        {"10000 off the line", 2, 4, {{90000.0, 9}, {60000.0, 5}, {60000.0, 6}}, {5, 6, 9}, 60000.0},
        {"just within the line", 2, 4, {{90000.0, 9}, {59999.5, 5}, {60000.0, 6}}, {5, 6, 9}, 59999.0},
        {"two tracks behind", 2, 4, {{10000.0, 1}, {12000.0, 2}}, {2, 1}, 16000.0},
        {"8 tracks away is ignored", 2, 4, {{99000.0, 12}, {30000.0, 3}}, {3}, 30000.0},
        {"7 tracks away is used", 2, 4, {{99000.0, 11}, {30000.0, 3}}, {3, 11}, 30000.0 + 69000.0 / 8.0},
        {"the track's own point", 2, 4, {{30000.0, 3}, {41000.0, 4}, {50000.0, 5}}, {4}, 41000.0},
        {"circle tie: the higher ring first", 5, 4, {{30.0, 3}, {50.0, 5}}, {5, 3}, 0.0},
        {"straight tie: the earlier point first", 2, 4, {{30000.0, 3}, {50000.0, 5}}, {3, 5}, 40000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.mode);
        StandOn(rig, c.track);
        rig.Mode().SetTurnPoints(WithLine(c.points));
        const std::uint32_t n = rig.Mode().FindNearestTurnPoints();
        ASSERT_EQ(n, c.order.size());
        std::vector<std::int32_t> order;
        for (std::uint32_t i = 0; i < n; ++i)
            order.push_back(rig.Mode().GetNearest()[i].track);
        EXPECT_EQ(order, c.order);
        if (c.mode == 2) {
            EXPECT_DOUBLE_EQ(rig.Mode().CalculateDistanceFromTurn(n), c.expected);
        }
    }
}

TEST(TurnPrediction, APointJustRecordedOnThisTrackIsNotUsed)
{
    Rig rig;
    StandOn(rig, 4);
    rig.Mode().SetTurnPoints(WithLine({{41000.0, 4}, {50000.0, 5}}));
    rig.Mode().SetLastRecordedTrack(4);
    ASSERT_EQ(rig.Mode().FindNearestTurnPoints(), 1u);
    EXPECT_EQ(rig.Mode().GetNearest()[0].track, 5);
}

TEST(TurnPrediction, NoListForAnUnknownSenseOfTravel)
{
    Rig rig;
    rig.Drive({.track = 4, .along = 1.0, .reverse = 2});
    rig.Mode().SetTurnPoints(WithLine({{50000.0, 5}}));
    EXPECT_EQ(rig.Mode().FindNearestTurnPoints(), 0u);
    EXPECT_NE(testsupport::HistoryText(TurnPredictorPeriodicLog()).find("ptTPArray is NULL"), std::string::npos);
}

// Drives steadily on the track for 5 s, so that the next update predicts and
// the one after reports.
void Predict(Rig& rig, const Fix& fix)
{
    rig.Drive(fix);
    Clock().Jump(TPMode::STEADY_MS);
    rig.Drive(fix);
    ASSERT_EQ(rig.Mode().GetPredictState(), 2);
    rig.Drive(fix);
    ASSERT_EQ(rig.Mode().GetPredictState(), 3);
}

TEST(TurnPrediction, TheApproachReportsDistanceWarningTurnPointAndCompletion)
{
    Rig rig;
    rig.Mode().SetTurnPoints(WithLine({{100000.0, 3}}));
    const double speed = 2000.0;
    Predict(rig, {.track = 3, .along = 50000.0, .speed = speed});
    EXPECT_TRUE(rig.journal.sent.empty());

    rig.Drive({.track = 3, .along = 50000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{Distance(50000.0)}) << "the first distance is always sent";
    rig.journal.sent.clear();
    rig.Drive({.track = 3, .along = 50000.0, .speed = speed});
    EXPECT_TRUE(rig.journal.sent.empty()) << "an equal distance is not sent again";

    // 20 m at 2 m/s: ten seconds to go.
    rig.Drive({.track = 3, .along = 80000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, (std::vector<Sent>{Distance(20000.0), ToneEvent(7),
                                                   UIEvent(MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED)}));
    rig.journal.sent.clear();
    rig.Drive({.track = 3, .along = 90000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{Distance(10000.0)}) << "the warning comes once";
    rig.journal.sent.clear();
    rig.Drive({.track = 3, .along = 100000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, (std::vector<Sent>{Distance(0.0), ToneEvent(6),
                                                   UIEvent(MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED)}));
    rig.journal.sent.clear();
    rig.Drive({.track = 3, .along = 101000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{Distance(-1000.0)});
    rig.journal.sent.clear();
    rig.Drive({.track = 4, .along = 101000.0, .speed = speed});
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{UIEvent(MT_UI_TURN_PREDICTOR_TURN_COMPLETED)});
    EXPECT_EQ(rig.Mode().GetPredictState(), 1);
}

TEST(TurnPrediction, PastThePointTheTurnPointComesOnTheUpdateAfterTheWarning)
{
    Rig rig;
    rig.Mode().SetTurnPoints(WithLine({{100000.0, 3}}));
    Predict(rig, {.track = 3, .along = 120000.0});
    rig.Drive({.track = 3, .along = 120000.0});
    EXPECT_EQ(rig.journal.sent, (std::vector<Sent>{Distance(-20000.0), ToneEvent(7),
                                                   UIEvent(MT_UI_TURN_PREDICTOR_TEN_SECS_REACHED)}));
    rig.journal.sent.clear();
    rig.Drive({.track = 3, .along = 120000.0});
    EXPECT_EQ(rig.journal.sent,
              (std::vector<Sent>{ToneEvent(6), UIEvent(MT_UI_TURN_PREDICTOR_TURN_POINT_REACHED)}));
}

TEST(TurnPrediction, DistanceToGoBySenseOfTravelAndGear)
{
    struct Case {
        std::int32_t reverse;
        std::uint32_t gear;
        TurnPointSet set;
        double expected;
    } cases[] = {
        {0, 0, WithLine({{100000.0, 3}}), 40000.0},
        {1, 0, AgainstLine({{20000.0, 3}}), 40000.0},
        // Reversing along the line uses the other list and negates the distance.
        {0, 1, AgainstLine({{100000.0, 3}}), -40000.0},
        {1, 1, WithLine({{20000.0, 3}}), -40000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reverse << " " << c.gear);
        Rig rig;
        rig.Mode().SetTurnPoints(c.set);
        const Fix fix{.track = 3, .along = 60000.0, .reverse = c.reverse, .gear = c.gear, .speed = 500.0};
        Predict(rig, fix);
        rig.Drive(fix);
        ASSERT_FALSE(rig.journal.sent.empty());
        EXPECT_EQ(rig.journal.sent[0], Distance(c.expected));
    }
}

TEST(TurnPrediction, NothingToPredictReturnsToWaiting)
{
    Rig rig;
    rig.Mode().SetTurnPoints(WithLine({{100000.0, 13}}));
    rig.Drive({.track = 3, .along = 1.0});
    Clock().Jump(TPMode::STEADY_MS);
    rig.Drive({.track = 3, .along = 1.0});
    rig.Drive({.track = 3, .along = 1.0});
    EXPECT_EQ(rig.Mode().GetPredictState(), 1);
    EXPECT_TRUE(rig.journal.sent.empty());
}

// ---- Recording ----

// Arms the recorder: 10 s near the track at speed.
void Arm(Rig& rig, const Fix& fix)
{
    rig.Drive(fix);
    Clock().Jump(TPMode::ARM_MS);
    rig.Drive(fix);
    ASSERT_EQ(rig.Mode().GetRecordState(), 2);
}

TEST(TurnRecording, AHeadingTurnedAwayStoresThePointHalfASpacingBack)
{
    const double offset = std::sin(45.0 / 57.29577951307855) * 10000.0 * 0.5;
    struct Case {
        std::int32_t reverse;
        std::uint32_t gear;
        bool withLine;
        double stored;
    } cases[] = {
        {0, 0, true, 80000.0 - offset},
        {1, 0, false, 80000.0 + offset},
        {0, 1, false, 80000.0 - offset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.reverse << " " << c.gear);
        Rig rig;
        Arm(rig, {.track = 3, .along = 70000.0, .reverse = c.reverse, .gear = c.gear});
        rig.Drive({.track = 3, .along = 80000.0, .headingError = 45.0, .reverse = c.reverse, .gear = c.gear});
        EXPECT_EQ(rig.Mode().GetRecordState(), 2) << "45 degrees is not yet a turn";
        rig.Drive({.track = 3, .along = 80000.0, .headingError = -45.5, .reverse = c.reverse, .gear = c.gear});
        EXPECT_EQ(rig.Mode().GetRecordState(), 1);
        const TurnPointSet& set = rig.Mode().GetTurnPoints();
        const TurnPointList& used = c.withLine ? set.withLine : set.againstLine;
        const TurnPointList& other = c.withLine ? set.againstLine : set.withLine;
        EXPECT_EQ(used[0].track, 3);
        EXPECT_DOUBLE_EQ(used[0].distance, c.stored);
        EXPECT_TRUE(used[1].IsEmpty());
        EXPECT_EQ(other, TurnPointList{});
        EXPECT_EQ(rig.Mode().GetLastRecordedTrack(), 3);
    }
}

TEST(TurnRecording, ATrackChangeWhileArmedStoresThePointOfTheTrackLeft)
{
    Rig rig;
    Arm(rig, {.track = 3, .along = 70000.0});
    rig.Drive({.track = 3, .along = 75000.0});
    rig.Drive({.track = 4, .along = 76000.0});
    const TurnPointList& list = rig.Mode().GetTurnPoints().withLine;
    EXPECT_EQ(list[0].track, 3);
    EXPECT_DOUBLE_EQ(list[0].distance, 76000.0 - std::sin(45.0 / 57.29577951307855) * 5000.0);
}

TEST(TurnRecording, ASteeringDisengagementStoresTheExactPositionOnlyGoingForward)
{
    for (std::uint32_t gear : {0u, 1u}) {
        SCOPED_TRACE(gear);
        Rig rig;
        rig.Drive({.track = 3, .along = 65432.0, .gear = gear});
        rig.Send(Message(MT_RVX_STATUS, 24, 20, std::int32_t{4}));
        rig.Send(Message(MT_RVX_STATUS, 24, 20, std::int32_t{3}));
        const TurnPointSet& set = rig.Mode().GetTurnPoints();
        if (gear == 0) {
            EXPECT_EQ(set.withLine[0], (TurnPoint{65432.0, 3}));
            EXPECT_NE(testsupport::HistoryText(TurnPredictorPeriodicLog()).find("DSGTP001"), std::string::npos);
        } else {
            EXPECT_EQ(set, TurnPointSet{}) << "reversing records nothing";
        }
    }
}

TEST(TurnRecording, AFullListOverwritesTheFarthestTrack)
{
    Rig rig;
    TurnPointSet set;
    for (std::int32_t i = 0; i < 15; ++i)
        set.withLine[std::size_t(i)] = {1000.0 + i, i - 7};
    rig.Mode().SetTurnPoints(set);
    rig.Drive({.track = 20, .along = 5000.0});
    rig.Send(Message(MT_RVX_STATUS, 24, 20, std::int32_t{4}));
    rig.Send(Message(MT_RVX_STATUS, 24, 20, std::int32_t{3}));
    EXPECT_EQ(rig.Mode().GetTurnPoints().withLine[0], (TurnPoint{5000.0, 20})) << "track -7 was the farthest";
}

// ---- What empties the points ----

TEST(TurnPointResets, MessagesThatKeepOrEmptyThePoints)
{
    const BDC_ERID tag = BDC_ERID::FromWords(1, 2, 3, 4);
    const auto tagMessage = [](std::uint32_t type, const BDC_ERID& id) {
        Bytes m = Message(type, 36, 20, std::uint8_t{0});
        std::memcpy(m.data() + 20, id.GetID(), 16);
        return m;
    };
    struct Case {
        const char* name;
        std::vector<Bytes> messages;
        bool kept;
    } cases[] = {
        {"the same AB line tag", {tagMessage(MT_GUIDANCE_AB_LINE_TAG_ID, tag)}, true},
        {"another AB line tag", {tagMessage(MT_GUIDANCE_AB_LINE_TAG_ID, BDC_ERID::FromWords(9, 9, 9, 9))}, false},
        {"the same spacing", {Message(MT_TRACK_SPACING, 32, 24, 10000.0)}, true},
        {"another spacing", {Message(MT_TRACK_SPACING, 32, 24, 12000.0)}, false},
        {"a spacing that is not a number", {Message(MT_TRACK_SPACING, 32, 24, std::nan(""))}, true},
        {"another field", {tagMessage(MT_FIELD_TAGID, BDC_ERID::FromWords(6, 6, 6, 6))}, false},
        {"the same field", {tagMessage(MT_FIELD_TAGID, BDC_ERID::FromWords(5, 5, 5, 5))}, true},
        {"the same tracking mode", {Message(MT_GUIDANCE_TRACKING_MODE, 24, 20, std::uint32_t{2})}, true},
        {"the same enabled state", {Message(MT_TURN_PREDICTOR_ENABLED_STATE, 24, 20, std::uint8_t{1})}, true},
        {"a repeated override of 0", {Message(MT_MA_BOUNDARY_DISTANCE_OVERRIDE, 24, 20, std::uint8_t{0})}, false},
        {"an inline offset", {Message(MT_GUIDANCE_INLINE_OFFSET, 24, 20, std::uint8_t{0})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.Send(tagMessage(MT_GUIDANCE_AB_LINE_TAG_ID, tag));
        rig.Send(tagMessage(MT_FIELD_TAGID, BDC_ERID::FromWords(5, 5, 5, 5)));
        TurnPointSet set = WithLine({{100000.0, 3}});
        set.abLineTag = tag;
        rig.Mode().SetTurnPoints(set);
        rig.journal.sent.clear();
        for (const Bytes& m : c.messages)
            rig.Send(m);
        if (c.kept) {
            EXPECT_EQ(rig.Mode().GetTurnPoints(), set);
            EXPECT_TRUE(rig.journal.sent.empty());
        } else {
            EXPECT_TRUE(rig.Mode().GetTurnPoints().withLine[0].IsEmpty());
        }
        EXPECT_EQ(rig.task.GetModeIndex(), TurnPredictorTask::MODE_PREDICT);
    }
}

TEST(TurnPointResets, ANewTagEmptiesThePointsAndTheSetCarriesIt)
{
    Rig rig;
    rig.Mode().SetTurnPoints(WithLine({{100000.0, 3}}));
    const BDC_ERID tag = BDC_ERID::FromWords(7, 0, 0, 1);
    Bytes m = Message(MT_GUIDANCE_AB_LINE_TAG_ID, 36, 20, std::uint8_t{0});
    std::memcpy(m.data() + 20, tag.GetID(), 16);
    rig.Send(m);
    TurnPointSet expected;
    expected.abLineTag = tag;
    EXPECT_EQ(rig.Mode().GetTurnPoints(), expected);
}

TEST(TurnPointResets, ARepeatedOverrideSendsTurnCompletedAndChoosesPredictionAgain)
{
    Rig rig;
    rig.Mode().SetTurnPoints(WithLine({{100000.0, 3}}));
    rig.Send(Message(MT_MA_BOUNDARY_DISTANCE_OVERRIDE, 24, 20, std::uint8_t{0}));
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{UIEvent(MT_UI_TURN_PREDICTOR_TURN_COMPLETED)});
    EXPECT_EQ(rig.Mode().GetTurnPoints(), TurnPointSet{});
    EXPECT_EQ(rig.task.GetCurrentMode(), &rig.task.GetPredictMode());
    rig.journal.sent.clear();
    rig.Send(Message(MT_MA_BOUNDARY_DISTANCE_OVERRIDE, 24, 20, std::uint8_t{1}));
    EXPECT_EQ(rig.task.GetCurrentMode(), &rig.task.GetBaseMode());
    EXPECT_EQ(rig.journal.sent, std::vector<Sent>{UIEvent(MT_UI_TURN_PREDICTOR_TURN_COMPLETED)});
}

TEST(TurnPointResets, OnlyStraightAndCircleTracksPredict)
{
    for (std::uint32_t mode : {0u, 1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(mode);
        Rig rig(mode);
        const bool predicts = mode == 2 || mode == 5;
        EXPECT_EQ(rig.task.GetModeIndex(), predicts ? 1u : 0u);
        EXPECT_EQ(rig.Mode().IsActive(), predicts);
        EXPECT_EQ(rig.task.GetTrackState().trackingModeShared, std::int32_t(mode));
    }
}

TEST(TurnPointResets, ACircleShiftThatChangesTheRingEmptiesThePoints)
{
    Rig rig(5);
    const TurnPointSet set = WithLine({{90.0, 3}});
    rig.Drive({.track = 3, .along = 10.0});
    rig.Mode().SetTurnPoints(set);
    rig.Send(Message(MT_RADIUS_OFFSET, 32, 24, std::nan("")));
    rig.Send(Message(MT_RADIUS_OFFSET, 32, 24, 500.0));
    rig.Drive({.track = 3, .along = 12.0});
    EXPECT_EQ(rig.Mode().GetTurnPoints(), set) << "the ring did not change";
    rig.Send(Message(MT_RADIUS_OFFSET, 32, 24, 9000.0));
    rig.Drive({.track = 4, .along = 12.0});
    EXPECT_EQ(rig.Mode().GetTurnPoints(), TurnPointSet{});
}

TEST(TurnPointResets, ACircleCentreOfOtherValuesEmptiesThePoints)
{
    Rig rig(5);
    const auto centre = [](double latitude, double longitude, double offset) {
        Bytes m = Message(MT_CIRCLE_CENTER_SAVE, 56, 24, latitude);
        std::memcpy(m.data() + 32, &longitude, 8);
        std::memcpy(m.data() + 40, &offset, 8);
        const float heading = 90.0f;
        std::memcpy(m.data() + 48, &heading, 4);
        return m;
    };
    rig.Send(centre(45.0, -93.0, 0.0));
    const TurnPointSet set = WithLine({{90.0, 3}});
    rig.Mode().SetTurnPoints(set);
    rig.Send(centre(45.0, -93.0, 0.0));
    rig.Send(centre(std::nan(""), -93.0, 0.0));
    EXPECT_EQ(rig.Mode().GetTurnPoints(), set);
    rig.Send(centre(45.0, -93.0, 100.0));
    EXPECT_EQ(rig.Mode().GetTurnPoints(), TurnPointSet{});
}

}  // namespace
