// The headland alarms on the business logic task: the time to the turn, the
// turn indicator's announcement and the operator's answer, the collision
// alarm's line style, and the warning tone that escalates while an alarm
// shows.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GDRBusinessLogic/GDRBLMissionAutomationSettings.hpp"
#include "GDRBusinessLogic/IVRABoundaryAlarm.hpp"
#include "HeadlandFixture.hpp"

namespace {

using namespace gdrbltest;

// The end-turn offset puts the implement's end this far behind the turn point.
constexpr double kEndTurnOffset = 1000.0;
// Also the factor with which TurnIn turns seconds into a distance, so at this speed a distance in
// mm divided by 1000 is the time in seconds.
constexpr double kSpeed = 1000.0;  // mm/s: 1 m per second

// Tests start with ActivateWithPattern, move the machine with Drive and then read what was sent,
// logged or sounded. The Take calls empty their recorder, so an expectation covers what happened
// since the previous Take, and moving one changes what the next expectation sees.
class HeadlandAlarmsTest : public HeadlandFixture {
protected:
    // Active with the steering engaged and the turn pattern 1 of the
    // implement; the alarm constant as given.
    void ActivateWithPattern(std::uint32_t alarmConstant)
    {
        // A fatal assertion inside a helper returns from that helper alone. Without this wrapper
        // the setup would carry on in a state that was never reached; the tests wrap
        // ActivateWithPattern for the same reason.
        ASSERT_NO_FATAL_FAILURE(ReachEnabled());
        MAImplementSettings settings;
        settings.skipPattern = 1;
        settings.endTurnOffset = kEndTurnOffset;
        // The settings start at byte 24 of a 56 byte message, right behind the event number at 20,
        // which leaves them 32 bytes.
        Message(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 56)
                    .Put<std::uint32_t>(20, UI_MA_AUTOMATION_SETTINGS)
                    .Put(24, settings));
        ASSERT_EQ(task->GetIVRAMode().GetTurnPattern().GetPatternType(), 1);
        Steering(HELMSURE_ACTIVE);
        ASSERT_EQ(State(), ACTIVE) << AutomationLog();
        // Time passes before the recorders are emptied below, so that what the activation still
        // causes in this step is dropped too and can't slip into the exact lists the tests
        // compare.
        Advance(Task::TONE_DELAY_MS, 1);
        task->GetIVRAMode().SetAlarmConstantForTest(alarmConstant);
        Take();
        journal.Take();
        sound.Take();
    }
    // A fix whose turn point the implement's end reaches in that many seconds.
    static TrackData::Fix TurnIn(double seconds, double speed = kSpeed)
    {
        // The offset is taken off because the implement's end reaches the turn point later than
        // the position does. For 30 s: 30 * 1000 - 1000 = 29000 mm ahead, and 29000 + 1000 mm at
        // 1000 mm/s gives 30 s again. The distance uses kSpeed and not the speed argument, so a
        // fix at speed 0 still has a defined place.
        TrackData::Fix fix = At(Ahead(HEADLAND_ENTRY, seconds * kSpeed - kEndTurnOffset));
        fix.speed = speed;
        return fix;
    }
    // Tracks come first here and in this message, side second. The confirmation sent to track and
    // error has them the other way round: side at 20, tracks at 24.
    void Confirm(std::uint32_t tracks, std::uint32_t side)
    {
        Message(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48)
                    .Put<std::uint32_t>(20, UI_MA_TURN_INDICATOR_CONFIRMATION)
                    .Put(24, tracks)
                    .Put(28, side));
    }
    const IVRABoundaryAlarmWrapper& Alarms() { return task->GetIVRAMode().GetBoundaryAlarms(); }
    const IVRATurnIndicatorAlarm& TurnIndicator() { return Alarms().GetTurnIndicatorAlarm(); }
    // Keeps the records of one type in the order sent. Event 0 means no filter on the event and
    // also keeps the word at 20 from being read, which matters for types that hold something else
    // there, such as the line style.
    static std::vector<SentRecord> Of(const std::vector<SentRecord>& sent, std::uint32_t type, std::uint32_t event)
    {
        std::vector<SentRecord> out;
        for (const SentRecord& r : sent)
            if (r.type == type && (event == 0 || ValueAt<std::uint32_t>(r, 20) == event))
                out.push_back(r);
        return out;
    }
    // The status byte of each turn status message: 1 once a turn is announced, 0 after the
    // operator chose straight on. An empty result means that no status was sent.
    static std::vector<std::uint32_t> TurnStatuses(const std::vector<SentRecord>& sent)
    {
        std::vector<std::uint32_t> out;
        for (const SentRecord& r : Of(sent, MT_GDR_UI_UPDATE, UI_MA_TURN_STATUS))
            out.push_back(ValueAt<std::uint8_t>(r, 32));
        return out;
    }
};

TEST_F(HeadlandAlarmsTest, TheTimeToTheTurnStandsStillAtSpeedZeroAndAnUnknownTurnPointCountsAsNear)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    // The steps run in order on the same task and build on each other: the time of 30 s in the
    // second is carried over from the first, and the last needs the indicator that the fourth made
    // show.
    struct Step {
        const char* name;
        TrackData::Fix fix;
        double time;
        bool shown, near;
    };
    TrackData::Fix unknown = TurnIn(15.0);
    // This field alone makes the turn point unknown. The position still lies 15 s away, so a time
    // worked out from it would be 15 and not the expected -1.
    unknown.transitions[0].futureTransition = 32;
    const Step steps[] = {
        {"30 s away", TurnIn(30.0), 30.0, false, false},
        {"standing still", TurnIn(12.0, 0.0), 30.0, false, false},
        {"unknown turn point, not posted", unknown, -1.0, false, false},
        {"19 s away: shown", TurnIn(19.0), 19.0, true, false},
        {"unknown turn point while shown: near", unknown, -1.0, true, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        Drive(s.fix);
        EXPECT_DOUBLE_EQ(TurnIndicator().GetTimeToTurn(), s.time);
        EXPECT_EQ(TurnIndicator().IsShown(), s.shown);
        EXPECT_EQ(TurnIndicator().IsTurnNear(), s.near);
    }
}

TEST_F(HeadlandAlarmsTest, TheTurnIsAnnouncedToTrackAndErrorAndTheWarningToneEscalatesUntilConfirmed)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    // 24 s and 23 s lie on either side of the announcement, so this pair fixes where it starts.
    Drive(TurnIn(24.0));
    EXPECT_TRUE(TurnStatuses(Take()).empty());
    // At 23 s: the turn is announced and its side and step go to track and error.
    Drive(TurnIn(23.0));
    auto sent = Take();
    EXPECT_EQ(TurnStatuses(sent), (std::vector<std::uint32_t>{1}));
    const auto confirmation = Of(sent, MT_MA_TURN_CONFIRMATION, 0);
    ASSERT_EQ(confirmation.size(), 1u);
    EXPECT_EQ(confirmation[0].client, Task::CLIENT_TRACK_ERROR);
    EXPECT_EQ(confirmation[0].bytes, Bytes(ImageBuilder(MT_MA_TURN_CONFIRMATION, 48)
                                               .Put<std::uint32_t>(20, 2)  // side
                                               .Put<std::uint32_t>(24, 1)  // tracks
                                               .Put(32, kEndTurnOffset)));
    // Announcing and showing are separate: at 23 s the messages have gone out but the alarm isn't
    // shown yet.
    EXPECT_FALSE(Alarms().IsAnyAlarmShown());

    struct Step {
        double seconds;
        std::vector<std::string> sounds;
        std::uint32_t level;
    };
    // Each step up lies between two neighbouring rows: 15 to 14 s, 11 to 10 s and 7 to 6 s. Rows
    // with no sounds but a level above 0 prove that a running tone isn't started again while its
    // level holds. No stop call is expected between levels either.
    const Step steps[] = {
        {20.0, {}, 0}, {15.0, {}, 0}, {14.0, {"tone 1661"}, 1}, {11.0, {}, 1},
        {10.0, {"tone 1661"}, 2}, {7.0, {}, 2}, {6.0, {"tone 1661"}, 3}, {3.0, {}, 3},
    };
    // Taking the sounds per step empties the recorder, so the calls are gathered here for the
    // checks on their parameters and for the serial that the stop must name.
    std::vector<SoundRecorder::Call> tones;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.seconds);
        Drive(TurnIn(s.seconds));
        EXPECT_TRUE(TurnIndicator().IsShown());
        const auto calls = sound.Take();
        EXPECT_EQ(SoundRecorder::What(calls), s.sounds);
        EXPECT_EQ(Alarms().GetToneLevel(), s.level);
        tones.insert(tones.end(), calls.begin(), calls.end());
    }
    ASSERT_EQ(tones.size(), 3u);
    for (std::size_t i = 0; i < tones.size(); ++i) {
        EXPECT_EQ(tones[i].count, 0xFFFF);
        EXPECT_EQ(tones[i].on, 400);
        EXPECT_EQ(tones[i].off, 300);
        EXPECT_EQ(tones[i].priority, 24);
        // The volume is what tells the levels apart, 10, 20 and 30; count, on and off times and
        // priority stay the same.
        EXPECT_EQ(tones[i].volume, static_cast<std::int32_t>(10 * (i + 1))) << "the volume of level " << i + 1;
        EXPECT_EQ(tones[i].node, GuidanceSoundNode());
    }
    // The shown details of the last update: distance, step, side, near.
    const auto details = Of(Take(), MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_TURN_INDICATION_DETAILS);
    ASSERT_FALSE(details.empty());
    // The distance is in mm here, 3 s * 1000 mm/s = 3000, while the collision details further down
    // carry metres.
    EXPECT_EQ(details.back().bytes, Bytes(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 72)
                                              .Put<std::uint32_t>(20, UI_MA_TURN_INDICATION_DETAILS)
                                              .Put<std::uint8_t>(24, 0)
                                              .Put(32, 3.0 * kSpeed)
                                              .Put<std::uint8_t>(40, 1)
                                              .Put<std::uint32_t>(60, 1)
                                              .Put<std::uint32_t>(64, 2)
                                              .Put<std::uint8_t>(68, 0)));

    // Confirmed within 10 s of the turn: the answer is only logged.
    Confirm(2, 1);
    sent = Take();
    EXPECT_TRUE(Of(sent, MT_MA_TURN_CONFIRMATION, 0).empty());
    // The time in the log is that of the last fix, 3 s. The alarm closes although nothing goes to
    // track and error.
    EXPECT_NE(testsupport::HistoryText(BusinessLogicHistory("Business logic Debug Log"))
                  .find("Ignore Boundary Alarm accept, Time to reach turn point (s)= 3.0000000"),
              std::string::npos);
    EXPECT_FALSE(Alarms().IsAnyAlarmShown());
    // Nothing shows: the tone stops.
    Drive(TurnIn(2.0));
    EXPECT_EQ(SoundRecorder::What(sound.Take()), (std::vector<std::string>{"stop " + std::to_string(tones[2].serial)}));
    EXPECT_EQ(Alarms().GetToneLevel(), 0u);
}

TEST_F(HeadlandAlarmsTest, AShownTurnIndicatorHidesWhileTheAutomationIsOutOfActiveAndShowsAgainOnItsReturn)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    Drive(TurnIn(19.0));
    ASSERT_TRUE(TurnIndicator().IsShown());
    // New machine settings: the automation falls back to enabled.
    MachineSettings(7000.0, 70);
    ASSERT_EQ(State(), ENABLED);
    Drive(TurnIn(18.0));
    EXPECT_FALSE(TurnIndicator().IsShown());
    // Hidden but still posted, and that is what lets it return: an unknown turn point doesn't show
    // an indicator that isn't posted, as the first test proves.
    EXPECT_EQ(TurnIndicator().GetState(), IVRABoundaryAlarm::POSTED);
    // Back in Active with the turn point unknown for the moment: counted as
    // near enough, it shows again.
    Advance(Task::TONE_DELAY_MS, 1);
    Resume();
    ASSERT_EQ(State(), ACTIVE) << AutomationLog();
    TrackData::Fix unknown = TurnIn(17.0);
    unknown.transitions[0].futureTransition = 32;
    Drive(unknown);
    EXPECT_TRUE(TurnIndicator().IsShown());
}

TEST_F(HeadlandAlarmsTest, ConfirmingStraightOnSkipsTheHeadlandSequence)
{
    // The sequence is stored before the root is handed over and is tied to the headland only after
    // the activation.
    const BDC_ERID entry = setupRoot->Store("entry", {Facility(2000.0)});
    GiveRoot();
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    Associate(0, entry);
    Drive(TurnIn(19.0));
    ASSERT_TRUE(TurnIndicator().IsShown());
    // Makes sure the headland's sequence is the current one, since the empty slot after the answer
    // would otherwise prove nothing.
    ASSERT_EQ(Slot(SequenceManager::SLOT_CURRENT).tagId, entry);
    Take();
    Events();
    // Side 0 is the answer for straight on; the track count of 1 doesn't make it a turn.
    Confirm(1, 0);
    EXPECT_EQ(Events(), (std::vector<std::string>{"error 4/4 exit 63", "ui-execute 0", "execute 0"}));
    EXPECT_TRUE(Slot(SequenceManager::SLOT_CURRENT).tagId.IsUndefined());
    const auto sent = Take();
    EXPECT_EQ(TurnStatuses(sent), (std::vector<std::uint32_t>{0}));
    // Far enough from the turn: track and error is told to drive on.
    const auto confirmation = Of(sent, MT_MA_TURN_CONFIRMATION, 0);
    // Answered 19 s before the turn, so the confirmation is sent, unlike the answer at 3 s above.
    ASSERT_EQ(confirmation.size(), 1u);
    EXPECT_EQ(ValueAt<std::uint32_t>(confirmation[0], 20), 0u);
    EXPECT_FALSE(TurnIndicator().IsShown());
}

TEST_F(HeadlandAlarmsTest, AnImpassableBoundaryAheadMarksTheLineUntilANewTurnIsBuilt)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    TrackData::Fix fix = At({});
    fix.speed = kSpeed;
    fix.collision.collisionFound = 1;
    fix.collision.computed = 1;
    fix.collision.insideField = 0;
    fix.collision.collisionDistance = 25000.0;
    fix.collision.turnEndDistance = 40000.0;
    Drive(fix);
    EXPECT_FALSE(Alarms().GetCollisionAlarm().IsShown());
    fix.collision.collisionDistance = 15000.0;
    Drive(fix);
    EXPECT_TRUE(Alarms().GetCollisionAlarm().IsShown());
    auto sent = Take();
    // Byte 28 differs between the two styles: 12 while the collision marks the line, 1 once it is
    // normal again.
    const Bytes collisionStyle = ImageBuilder(MT_GUIDANCE_MAPPING_LINESTYLE, 32)
                                     .Put<std::uint8_t>(20, 3)
                                     .Put<std::uint32_t>(24, 0xFFFFFFFF)
                                     .Put<std::uint8_t>(28, 12);
    const auto styles = Of(sent, MT_GUIDANCE_MAPPING_LINESTYLE, 0);
    // Covers both fixes so far, at 25 m and at 15 m: a single style message between them.
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(styles[0].client, Task::CLIENT_MAP_SUPPORT);
    EXPECT_EQ(styles[0].bytes, collisionStyle);
    const auto details = Of(sent, MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_COLLISION_DETECTION_DETAILS);
    ASSERT_EQ(details.size(), 1u);
    // The distance goes out in metres: 15000 mm becomes 15.0.
    EXPECT_EQ(details[0].bytes, Bytes(ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 40)
                                          .Put<std::uint32_t>(20, UI_MA_COLLISION_DETECTION_DETAILS)
                                          .Put<std::uint8_t>(24, 0)
                                          .Put(32, 15.0)));
    // The shown collision sounds the tone at once when it is near enough.
    fix.collision.collisionDistance = 13000.0;
    Drive(fix);
    // The sounds weren't read since the activation, so this is the one call for the fixes at 25,
    // 15 and 13 m together.
    EXPECT_EQ(SoundRecorder::What(sound.Take()), (std::vector<std::string>{"tone 1661"}));

    // Track and error builds a new turn: the alarm clears and the line is normal again.
    fix.marker = 1;
    Drive(fix);
    EXPECT_FALSE(Alarms().GetCollisionAlarm().IsShown());
    EXPECT_EQ(Alarms().GetCollisionAlarm().GetState(), IVRABoundaryAlarm::IDLE);
    sent = Take();
    const auto normal = Of(sent, MT_GUIDANCE_MAPPING_LINESTYLE, 0);
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_EQ(ValueAt<std::uint8_t>(normal[0], 28), 1);
    EXPECT_EQ(ValueAt<std::uint8_t>(Of(sent, MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP,
                                       UI_MA_COLLISION_DETECTION_DETAILS)
                                        .at(0),
                                    24),
              1)
        << "hidden";
}

TEST_F(HeadlandAlarmsTest, AConfirmedTurnMarksTheCollisionItBringsWithoutShowingIt)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(IVRABoundaryAlarm::ALARMS_SHOWN));
    // The turn 22 s ahead is imminent; the boundary lies before the turn's end.
    TrackData::Fix fix = TurnIn(22.0);
    // The collision at 30 m lies before the turn's end at 40 m. It is too far off to show but is
    // enough to arm the alarm.
    fix.collision.collisionFound = 1;
    fix.collision.computed = 1;
    fix.collision.collisionDistance = 30000.0;
    fix.collision.turnEndDistance = 40000.0;
    Drive(fix);
    ASSERT_FALSE(Alarms().GetCollisionAlarm().IsShown());
    ASSERT_TRUE(Alarms().GetCollisionAlarm().IsArmed());
    // The operator answers the turn indicator: the collision is known, the
    // alarm disarms and only the map marks the line.
    Confirm(1, 2);
    EXPECT_FALSE(Alarms().GetCollisionAlarm().IsArmed());
    // Drops what the answer itself sent, so that the messages checked below come from the repeated
    // fix.
    Take();
    Drive(fix);
    EXPECT_EQ(Alarms().GetCollisionAlarm().GetState(), IVRABoundaryAlarm::POSTED);
    EXPECT_FALSE(Alarms().GetCollisionAlarm().IsShown());
    const auto sent = Take();
    const auto styles = Of(sent, MT_GUIDANCE_MAPPING_LINESTYLE, 0);
    ASSERT_EQ(styles.size(), 1u);
    EXPECT_EQ(ValueAt<std::uint8_t>(styles[0], 28), 12);
    EXPECT_TRUE(Of(sent, MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_COLLISION_DETECTION_DETAILS).empty());
}

TEST_F(HeadlandAlarmsTest, WithTheBuiltInAlarmConstantTheTurnIsOnlyHeard)
{
    ASSERT_NO_FATAL_FAILURE(ActivateWithPattern(192));
    TrackData::Fix collision = TurnIn(21.0);
    // Filled by position, so the values depend on the order in which the collision's fields are
    // declared.
    collision.collision = {5000.0, 1, 40000.0, 1, 0, 1};
    Drive(collision);
    EXPECT_TRUE(sound.Take().empty());
    Drive(TurnIn(20.0));
    const auto calls = sound.Take();
    // One sound with count 0 at priority 20, in place of the escalating tone with count 0xFFFF at
    // priority 24.
    ASSERT_EQ(SoundRecorder::What(calls), (std::vector<std::string>{"sound 139"}));
    EXPECT_EQ(calls[0].priority, 20);
    EXPECT_EQ(calls[0].count, 0);
    EXPECT_EQ(calls[0].node, GuidanceSoundNode());
    // With the alarms shown, tones would have started at 14, 10 and 6 s; here the way down to 5 s
    // stays silent.
    Drive(TurnIn(5.0));
    EXPECT_TRUE(sound.Take().empty()) << "once per turn";
    // Nothing was taken since the activation, so the empty results below hold for the three fixes
    // together, the one with the collision included.
    const auto sent = Take();
    EXPECT_TRUE(Of(sent, MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_TURN_INDICATION_DETAILS).empty());
    EXPECT_TRUE(Of(sent, MT_GUIDANCE_MAPPING_LINESTYLE, 0).empty());
    EXPECT_TRUE(TurnStatuses(sent).empty());
    EXPECT_FALSE(Alarms().IsAnyAlarmShown());
}

} // namespace
