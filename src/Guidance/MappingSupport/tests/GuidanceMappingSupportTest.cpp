#include <gtest/gtest.h>

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "MappingSupport/MappingSupportMessages.hpp"
#include "MappingSupportTestRig.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"

using namespace mstest;

namespace {

constexpr double kLat = 52.1;
constexpr double kLon = 5.2;

Fix OnTrack(std::int32_t track, double headingError, std::int32_t mode = 2)
{
    Fix fix;
    fix.track = track;
    fix.headingError = headingError;
    fix.trackingMode = mode;
    fix.latitude = kLat;
    fix.longitude = kLon;
    fix.lineA[0] = kLat;
    fix.lineA[1] = kLon;
    fix.lineB[0] = kLat + 0.001;
    fix.lineB[1] = kLon;
    fix.speed = 2000.0;
    return fix;
}

// Track 0 of the AB line, as track and error publishes it for the map.
class TrackZeroPublisher {
public:
    Bytes Publish(bool valid)
    {
        GuidanceMappingTrackZero* copy = m_container.GetCurrentObject();
        {
            GuidanceMappingTrackZeroWriter writer(copy);
            ABLine line;
            if (valid) {
                GPSPosition a;
                a.SetLatitude(kLat);
                a.SetLongitude(kLon);
                GPSPosition b;
                b.SetLatitude(kLat + 0.001);
                b.SetLongitude(kLon);
                line.SetAPoint(a);
                line.SetBPoint(b);
            }
            writer.SetLine(line);
        }
        copy->Publish(-1, 0, nullptr);
        const std::uint8_t* m = copy->GetUpdateMessage();
        return Bytes(m, m + sizeof(IPCDataObjectUpdateMessage));
    }

private:
    IPCDataObjectContainer<GuidanceMappingTrackZero, 3> m_container{MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0};
};

Bytes Byte(std::uint32_t type, std::uint8_t value) { return Message(type, 24, 20, value); }

// ---- Turning view ----

struct Step {
    double headingError;
    bool cancelFirst;
    bool expected;
};

struct TurningCase {
    const char* name;
    std::int32_t mode;
    bool enabled;
    bool lineInTrackData;
    bool trackZero;  // a valid AB line announced first
    std::vector<Step> steps;
};

TEST(TurningView, FollowsTheHeadingErrorPerMode)
{
    const TurningCase cases[] = {
        {"straight: on above 45, off only below 13", 2, true, true, false,
         {{44.0, false, false}, {46.0, false, true}, {20.0, false, true}, {12.9, false, false}, {-46.0, false, true}}},
        {"straight: not enabled stays off", 2, false, true, false, {{60.0, false, false}}},
        {"straight: a cancel holds until the view went off", 2, true, true, false,
         {{50.0, false, true}, {50.0, true, false}, {20.0, false, false}, {50.0, false, false}, {10.0, false, false},
          {50.0, false, true}}},
        {"curved: on at 60", 3, true, true, false, {{59.0, false, false}, {61.0, false, true}}},
        {"no line keeps it off", 2, true, false, false, {{80.0, false, false}}},
        {"row finder with a valid line is forced on", 1, false, true, true, {{0.0, false, true}, {90.0, false, true}}},
        {"mode 9 has no angle", 9, true, true, false, {{80.0, false, false}}},
    };
    TrackZeroPublisher trackZero;
    for (const TurningCase& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(false);
        rig.Mode(c.mode);
        rig.Send(Byte(MT_UI_TURNING_VIEW_ENABLE, c.enabled ? 1 : 0));
        if (c.trackZero)
            rig.Send(trackZero.Publish(true));
        for (const Step& s : c.steps) {
            if (s.cancelFirst)
                rig.Send(Byte(MT_UI_TURNING_VIEW_CANCEL, 1));
            Fix fix = OnTrack(3, s.headingError, c.mode);
            if (!c.lineInTrackData)
                fix.lineA[0] = fix.lineB[0] = 0.0;
            rig.Drive(fix);
            EXPECT_EQ(rig.task->GetTurningViewState(), s.expected) << "heading error " << s.headingError;
        }
    }
}

TEST(TurningView, AnUnknownModeTakesTheNeutralObjectAndSaysWhy)
{
    Rig rig(false);
    rig.Mode(2);
    rig.Mode(9);
    EXPECT_EQ(rig.task->GetCurrentTrack(), &rig.task->GetNeutralTrack());
    const std::string log = Mapping();
    EXPECT_NE(log.find("HandleTrackingMode: unknown tracking mode"), std::string::npos);
    EXPECT_NE(log.find("SetTrackingMode: no activation angle for this mode"), std::string::npos);
}

TEST(TurningView, AChangeIsSentOnceToTheUserInterfaceAndTheGateway)
{
    Rig rig(false);
    rig.Mode(2);
    rig.Send(Byte(MT_UI_TURNING_VIEW_ENABLE, 1));
    rig.Drive(OnTrack(1, 50.0));
    rig.journal.sent.clear();
    // The state decided in one cycle is sent with the next one.
    rig.Drive(OnTrack(1, 50.0));
    rig.Drive(OnTrack(1, 50.0));
    const std::vector<Journal::Sent> expected{{"UIKX3Task", MT_UI_TURNING_VIEW_STATE, 1},
                                              {"GdNetAccessQ", MT_TURNING_VIEW_STATUS, 1}};
    EXPECT_EQ(rig.journal.sent, expected);
}

// ---- Heading arrow ----

struct ArrowRig : Rig {
    ArrowRig()
    {
        Mode(2);
        Send(Byte(MT_UI_HEADING_ARROW_ENABLE, 1));
        Requests();
    }
    // Colours sent to the arrow, in order.
    std::vector<int> Colours()
    {
        std::vector<int> out;
        for (const auto& r : Only(Requests(), ME_CMD_SET_MOVING_ICON_COLORS))
            out.push_back(r.U8(48));
        return out;
    }
};

TEST(HeadingArrow, ASameTrackColourChangeWaitsTenCyclesATrackChangeDoesNot)
{
    ArrowRig rig;
    rig.Drive(OnTrack(4, 0.3));
    EXPECT_EQ(rig.Colours(), std::vector<int>{2});
    for (int i = 1; i <= 10; ++i) {
        rig.Drive(OnTrack(4, 0.8));
        EXPECT_TRUE(rig.Colours().empty()) << "message " << i;
    }
    rig.Drive(OnTrack(4, 0.8));
    EXPECT_EQ(rig.Colours(), std::vector<int>{14}) << "the eleventh message";

    rig.Drive(OnTrack(5, 0.2));
    EXPECT_EQ(rig.Colours(), std::vector<int>{2}) << "a track change turns it at once";
}

TEST(HeadingArrow, IsHiddenTenSecondsAfterComingOnLine)
{
    ArrowRig rig;
    const std::uint32_t queue = MsgQCreate(4, 64);
    ASSERT_NE(queue, 0u);
    rig.task->BindHeadingArrowTimer(queue);
    rig.Drive(OnTrack(1, 0.1));
    ASSERT_TRUE(rig.task->IsHeadingArrowTimerRunning());
    rig.Requests();

    testsupport::SteppedTimerClock().Advance(GuidanceMappingSupport::kHeadingArrowVisibleMs);
    std::uint8_t expiry[64] = {};
    const int length = MsgQReceive(queue, expiry, sizeof expiry, 5000);
    ASSERT_EQ(length, static_cast<int>(TIMER_EXPIRED_MESSAGE_SIZE));
    std::uint32_t id = 0;
    std::memcpy(&id, expiry + TIMER_EXPIRED_TIMER_ID_OFFSET, 4);
    EXPECT_EQ(id, GuidanceMappingSupport::kHeadingArrowTimerId);

    rig.Send(Bytes(expiry, expiry + length));
    const auto visible = Only(rig.Requests(), ME_CMD_SET_MOVING_ICON_VISIBLE);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].U8(16), 0);
    EXPECT_FALSE(rig.task->IsHeadingArrowTimerRunning());
    MsgQDelete(queue);
}

TEST(HeadingArrow, BelowTheSpeedTheTimerIsLeftAlone)
{
    ArrowRig rig;
    const std::uint32_t queue = MsgQCreate(4, 64);
    rig.task->BindHeadingArrowTimer(queue);
    Fix slow = OnTrack(1, 0.1);
    slow.speed = 1341.0;
    rig.Drive(slow);
    EXPECT_FALSE(rig.task->IsHeadingArrowTimerRunning()) << "not started when slow";

    rig.Drive(OnTrack(2, 0.1));
    ASSERT_TRUE(rig.task->IsHeadingArrowTimerRunning());
    Fix slowOff = OnTrack(3, 5.0);
    slowOff.speed = 1000.0;
    rig.Drive(slowOff);
    EXPECT_TRUE(rig.task->IsHeadingArrowTimerRunning()) << "not stopped when slow";
    MsgQDelete(queue);
}

TEST(HeadingArrow, NoTrackHidesIt)
{
    ArrowRig rig;
    rig.Drive(OnTrack(1, 0.1));
    rig.Requests();
    rig.Drive(OnTrack(0x7fffffff, 0.1));
    const auto visible = Only(rig.Requests(), ME_CMD_SET_MOVING_ICON_VISIBLE);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0].U8(16), 0);
}

// ---- Messages ----

TEST(Messages, RefusedValuesAndModesAreLoggedAndChangeNothing)
{
    Rig rig(false);
    rig.Mode(2);
    rig.Send(Message(MT_TRACK_SPACING, 32, 24, 12000.0));
    rig.Send(Message(MT_TRACK_SPACING, 32, 24, 0.0));
    EXPECT_DOUBLE_EQ(rig.task->GetTrackSpacing(), 12.0);
    std::string log = Mapping();
    EXPECT_NE(log.find("HandleTrackSpacing: msg value is <= 0.0"), std::string::npos);
    EXPECT_NE(log.find("HandleTrackSpacing: CurrentTrackSpacing_M = 12.0000000"), std::string::npos);

    TrackZeroPublisher trackZero;
    rig.Mode(3);
    rig.Send(trackZero.Publish(true));
    EXPECT_FALSE(rig.task->IsABLineValid());
    EXPECT_NE(Mapping().find("HandleABLineTrackZero: incorrect tracking mode"), std::string::npos);
}

TEST(Messages, AMessageShorterThanItsLayoutIsLoggedAndIgnored)
{
    Rig rig(false);
    rig.Mode(5);
    const struct {
        std::uint32_t type;
        std::uint32_t length;
    } cases[] = {
        {MT_TRACK_SPACING, 28}, {MT_CIRCLE_CENTER_SAVE, 40}, {MT_FIELD_TAGID, 30}, {MT_GUIDANCE_TRACK_DATA, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        Bytes m = Message(c.type, c.length, 20, std::uint8_t{0xFF});
        rig.Send(m);
    }
    EXPECT_DOUBLE_EQ(rig.task->GetTrackSpacing(), 9.144);
    const std::string log = Mapping();
    EXPECT_NE(log.find("MT_TRACK_SPACING is too short (28 bytes), ignored"), std::string::npos);
    EXPECT_NE(log.find("MT_CIRCLE_CENTER_SAVE is too short (40 bytes), ignored"), std::string::npos);
}

TEST(Messages, AValidABLineIsDrawnAndAnnounced)
{
    Rig rig;
    TrackZeroPublisher trackZero;
    rig.Mode(2);
    rig.Send(Byte(MT_GUIDANCE_GPS_STATE, 1));
    rig.journal.sent.clear();
    rig.Requests();
    rig.Send(trackZero.Publish(true));
    EXPECT_TRUE(rig.task->IsABLineValid());
    EXPECT_EQ(Only(rig.Requests(), ME_CMD_MODIFY_AB_LINE_LAYER).size(), 1u);
    const std::vector<Journal::Sent> expected{{"UIKX3Task", MT_ABLINE_LAYER_STATE, 1}};
    EXPECT_EQ(rig.journal.sent, expected);

    rig.journal.sent.clear();
    rig.Send(trackZero.Publish(false));
    EXPECT_FALSE(rig.task->IsABLineValid());
    const std::vector<Journal::Sent> hidden{{"UIKX3Task", MT_ABLINE_LAYER_STATE, 0}};
    EXPECT_EQ(rig.journal.sent, hidden);
}

}  // namespace
