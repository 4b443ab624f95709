/*
 * Drives the tracking tones task without its thread: message images go straight into
 * ProcessMessage, and the outcome is read from the recorded sound calls, the task's getters and
 * its log. A Rig holds one task with its own recorder and track data producer, so the cases of a
 * table start fresh. The dim state, the claimed network address and the log are shared by the
 * whole process, and the fixture sets them again before each test.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/MessageImage.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/TrackDataPublisher.hpp"
#include "TrackingTones/TrackingTones.hpp"

#include "RecordingSound.hpp"

namespace {

// Registered during static initialization, before the tests run. googletest sets environments up
// in the order of registration and tears them down in reverse, so the platform is there before the
// histories and outlives them. It also owns and deletes both objects.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using Bytes = std::vector<std::uint8_t>;
using Fix = testsupport::TrackDataPublisher::Fix;
using Play = RecordingSound::Play;

constexpr std::uint8_t kNode = 0x26;

using testsupport::MessageImage;

// A failed ASSERT leaves only this helper; the calling test goes on.
void SetDimmed(std::uint8_t dimmed) { ASSERT_TRUE(RuntimeRegistrySet("DimModeState", &dimmed, 1)); }

// The request expected for a tracking tone. Its node is the address claimed in SetUp for
// SOUND_NODE_FUNCTION, so a match also shows that the address was looked up.
Play Tracking(std::uint16_t id) { return {id, 0xFFFF, 60, 4, 0, kNode}; }

// One task with its recorder and its track data producer.
struct Rig {
    // Must stand before tones, which is constructed with a reference to it and is destroyed first.
    RecordingSound sound;
    TrackingTones tones{sound};
    testsupport::TrackDataPublisher data;

    void Send(const Bytes& m) { tones.ProcessMessage(IPCMessage(m.data(), m.size())); }
    void Drive(const Fix& fix) { Send(data.Publish(fix)); }
    void Limits(double minimum, double maximum)
    {
        Send(MessageImage(MT_TRACKING_ERROR_MIN, 32, 24, minimum));
        Send(MessageImage(MT_TRACKING_ERROR_MAX, 32, 24, maximum));
    }
    void Switch(std::uint8_t on) { Send(MessageImage(MT_TRACKING_TONES_STATE, 24, 20, on)); }
    void Event(std::int32_t id) { Send(MessageImage(MT_GUIDANCE_TONE_EVENT_NOTIFY, 24, 20, id)); }
    // Starts the tracking tone with a positive error and forgets the calls.
    void Sounding()
    {
        // At this point the error is still the initial 0, below the minimum of 4, so the switch
        // alone plays nothing. The error of 100 then starts the one tone. Clearing the lists
        // afterwards leaves serial 1 in the playing set, so a later stop still finds it.
        Switch(1);
        Drive({.error = 100.0});
        ASSERT_EQ(sound.plays, std::vector<Play>{Tracking(TrackingTones::SOUND_ERROR_POSITIVE)});
        sound.plays.clear();
        sound.stops.clear();
    }
};

class TrackingTonesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RuntimeRegistryInit(); }
    static void TearDownTestSuite() { RuntimeRegistryExit(); }

    void SetUp() override
    {
        // The address and the dim state must be in place before a test sends its first message.
        NetworkSettingsSetClaimedAddress(TrackingTones::SOUND_NODE_FUNCTION, kNode);
        SetDimmed(0);
        TrackingTonesLog().Clear();
    }

    static std::string Log() { return testsupport::HistoryText(TrackingTonesLog()); }

    Rig rig;
};

TEST_F(TrackingTonesTest, ErrorBetweenTheLimitsSoundsTheToneOfItsSign)
{
    // The lower speed bound is inclusive too: 134.112 equals SLOWEST_SPEED and sounds, 134.0 does
    // not. The sign picks only the sound; the limits apply to the magnitude, so -4.0 sounds and
    // -1000.001 does not.
    struct Case {
        double error;
        double speed;
        std::vector<Play> plays;
    } cases[] = {
        {4.0, 134.112, {Tracking(142)}},  // both limits sound: the tests are strict
        {1000.0, 134.112, {Tracking(142)}},
        {-4.0, 2000.0, {Tracking(141)}},
        {-500.0, 2000.0, {Tracking(141)}},
        {0.0, 2000.0, {}},
        {3.999, 2000.0, {}},
        {-1000.001, 2000.0, {}},
        {500.0, 134.0, {}},  // slower than 0.3 mph
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.error << " at " << c.speed);
        // A new task for each case, because a tone left running by the case before would keep the
        // next one from starting.
        Rig r;
        r.Switch(1);
        r.Drive({.error = c.error, .speed = c.speed});
        EXPECT_EQ(r.sound.plays, c.plays);
        EXPECT_EQ(r.tones.IsTonesOff(), c.plays.empty());
    }
}

TEST_F(TrackingTonesTest, NothingSoundsUntilTheOperatorSwitchesTonesOn)
{
    rig.Drive({.error = 100.0});
    EXPECT_TRUE(rig.sound.plays.empty());
    EXPECT_TRUE(rig.tones.IsTonesOff());
    EXPECT_EQ(rig.tones.GetTrackingToneSerial(), -1);
    // No track data follows the switch. The stored error of 100 lies between the default limits of
    // 4 and 1000, so the tone starts at once.
    rig.Switch(1);
    EXPECT_EQ(rig.sound.plays, std::vector<Play>{Tracking(142)}) << "the switch re-evaluates the last error";
}

TEST_F(TrackingTonesTest, ARunningToneIsNeitherRestartedNorSwitchedBySign)
{
    rig.Sounding();
    // All three errors have a magnitude from 4 to 1000, so the silent state never changes. The
    // tone of the positive sign keeps running even at -300.
    rig.Drive({.error = 200.0});
    rig.Drive({.error = -300.0});
    rig.Drive({.error = 4.0});
    EXPECT_TRUE(rig.sound.plays.empty());
    EXPECT_TRUE(rig.sound.stops.empty());
    EXPECT_EQ(rig.tones.GetTrackingToneSerial(), 1);
}

TEST_F(TrackingTonesTest, SlownessDimmingAndInvalidDataStopTheTone)
{
    struct Case {
        const char* name;
        std::function<void(Rig&)> act;
        // Serial 1 is the tone that Sounding started, so one stop of it is the normal outcome.
        std::vector<std::int32_t> stops = {1};
    } cases[] = {
        {"134.0 mm/s", [](Rig& r) { r.Drive({.error = 100.0, .speed = 134.0}); }},
        {"dimmed",
         [](Rig& r) {
             // Stays set after the case; the loop clears it again before the next Rig is built.
             SetDimmed(1);
             r.Drive({.error = 100.0});
         }},
        {"invalid track data", [](Rig& r) { r.Drive({.valid = 0, .error = 100.0}); }},
        {"no track data object", [](Rig& r) { r.Send(MessageImage(MT_GUIDANCE_TRACK_DATA, 32, 24, std::uint64_t{0})); }},
        {"error above the maximum", [](Rig& r) { r.Drive({.error = 1000.5}); }},
        {"maximum lowered", [](Rig& r) { r.Limits(4.0, 50.0); }},
        // The switch stops the tone, then the silent state stops it again.
        {"tones switched off", [](Rig& r) { r.Switch(0); }, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDimmed(0);
        Rig r;
        r.Sounding();
        c.act(r);
        EXPECT_EQ(r.sound.stops, c.stops);
        EXPECT_TRUE(r.sound.plays.empty());
        EXPECT_TRUE(r.tones.IsTonesOff());
        // A stopped tone leaves serial 0, unlike the -1 of a task that has not yet played one.
        EXPECT_EQ(r.tones.GetTrackingToneSerial(), 0);
    }
    SetDimmed(0);
}

TEST_F(TrackingTonesTest, TheImplementsErrorRulesInImplementGuidance)
{
    rig.Switch(1);
    rig.Send(MessageImage(MT_IMPLEMENT_GUIDANCE_MODE, 24, 20, std::uint32_t{1}));
    // The machine's own error of 0 would be silent, so the tone can come only from the implement's
    // -250. Once the mode is back at 0, the same data stops it.
    rig.Drive({.error = 0.0, .implementError = -250.0});
    EXPECT_EQ(rig.sound.plays, std::vector<Play>{Tracking(141)});
    EXPECT_DOUBLE_EQ(rig.tones.GetCurrentError(), -250.0);
    rig.Send(MessageImage(MT_IMPLEMENT_GUIDANCE_MODE, 24, 20, std::uint32_t{0}));
    rig.Drive({.error = 0.0, .implementError = -250.0});
    EXPECT_EQ(rig.sound.stops, std::vector<std::int32_t>{1});
}

TEST_F(TrackingTonesTest, LimitsThatAreNotNumbersAreRefused)
{
    rig.Limits(4.0, 1000.0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A comparison with NaN is false, so a NaN minimum would never find an error too small.
    for (double bad : {nan, inf, -inf})
        rig.Limits(bad, bad);
    EXPECT_EQ(rig.tones.GetMinimum(), 4.0);
    EXPECT_EQ(rig.tones.GetMaximum(), 1000.0);
    rig.Switch(1);
    rig.Drive({.error = 1.0});
    EXPECT_TRUE(rig.sound.plays.empty()) << "a NaN minimum would have let any error sound";
    EXPECT_NE(Log().find("TrackingTones::TrackingErrorMinimumValue not finite, ignored"), std::string::npos);
}

TEST_F(TrackingTonesTest, EventTonesPlayTheirRowsWhileTheDisplayIsBright)
{
    // The tones are not switched on here, so event tones do not depend on the operator's switch.
    // It also keeps ids 8 to 10 to a single play, with no tracking tone after them. An unknown id
    // is not silent: 12 plays sound 0 with the advance tones' interval and priority, and gets a
    // serial.
    struct Case {
        std::int32_t id;
        Play play;
        const char* line;
    } cases[] = {
        {1, {146, 0, 0, 12, 3, kNode}, "Tracking Tones:: NRV_HEADLAND_IMM_SEQ_ID"},
        {2, {145, 0, 60, 8, 0, kNode}, "Tracking Tones:: NRV_HEADLAND_ADV_SEQ_ID"},
        {3, {148, 0, 0, 12, 3, kNode}, "Tracking Tones:: NRV_END_PATH_IMM_SEQ_ID"},
        {4, {147, 0, 60, 8, 0, kNode}, "Tracking Tones:: NRV_END_PATH_ADV_SEQ_ID"},
        {5, {149, 0, 0, 12, 0, kNode}, "Tracking Tones:: NRV_SHARP_CURVE_SEQ_ID"},
        {6, {140, 0, 0, 12, 3, kNode}, "Tracking Tones:: NRV_TURN_IMM_SEQ_ID"},
        {7, {139, 0, 60, 8, 0, kNode}, "Tracking Tones:: NRV_TURN_ADV_SEQ_ID"},
        {8, {137, 0, 0, 16, 3, kNode}, "Tracking Tones:: NRV_HELMSURE_ON_SEQ_ID"},
        {9, {150, 0, 0, 16, 3, kNode}, "Tracking Tones:: NRV_IVRA_ON_SEQ_ID"},
        {10, {151, 0, 0, 16, 3, kNode}, "Tracking Tones:: NRV_IVRA_AND_QJ_ON_SEQ_ID"},
        {11, {138, 0, 0, 12, 3, kNode}, "Tracking Tones:: NRV_HELMSURE_OFF_SEQ_ID"},
        {12, {0, 0, 60, 8, 0, kNode}, "HandleToneEventNotify(): ToneEvent received with unrecognized ID: 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared for each case so that the line found below was written by this event.
        TrackingTonesLog().Clear();
        Rig r;
        r.Event(c.id);
        EXPECT_EQ(r.sound.plays, std::vector<Play>{c.play});
        EXPECT_EQ(r.tones.GetEventToneSerial(), 1);
        EXPECT_NE(Log().find(c.line), std::string::npos) << Log();
    }
}

TEST_F(TrackingTonesTest, WhileDimmedOnlyTheSteeringOffToneSounds)
{
    SetDimmed(1);
    for (std::int32_t id = 1; id <= 10; ++id)
        rig.Event(id);
    // The fallback for an unknown id is held back by the dimmed display as well.
    rig.Event(99);
    EXPECT_TRUE(rig.sound.plays.empty());
    rig.Event(11);
    EXPECT_EQ(rig.sound.plays, (std::vector<Play>{{138, 0, 0, 12, 3, kNode}}));
    SetDimmed(0);
}

TEST_F(TrackingTonesTest, AnEngagementToneLetsTheTrackingToneStartAgain)
{
    rig.Sounding();
    rig.Event(8);
    // Tones off was forced to 1, so the error within the limits starts the tone again.
    EXPECT_EQ(rig.sound.plays, (std::vector<Play>{{137, 0, 0, 16, 3, kNode}, Tracking(142)}));
    // The serials follow the order of the calls: 1 was the first tracking tone, 2 the event tone,
    // 3 the tracking tone started again.
    EXPECT_EQ(rig.tones.GetTrackingToneSerial(), 3);
    EXPECT_EQ(rig.tones.GetEventToneSerial(), 2);
}

TEST_F(TrackingTonesTest, AnAutoTonesChangeStopsTheToneButKeepsTheSilentState)
{
    rig.Sounding();
    // The mode change stops serial 1 and leaves serial 0, while the silent state still says that a
    // tone sounds. Only a pass through silence, as with the error of 1.0 below, lets a new tone
    // start.
    rig.Send(MessageImage(MT_TRACKING_TONES_MODE, 24, 20, std::uint8_t{1}));
    EXPECT_EQ(rig.sound.stops, std::vector<std::int32_t>{1});
    EXPECT_STREQ(rig.tones.GetLastTone().text, "Tone 1 Killed");
    EXPECT_FALSE(rig.tones.IsTonesOff());
    rig.Drive({.error = 100.0});
    EXPECT_TRUE(rig.sound.plays.empty()) << "the silent state did not change";
    // Out of the limits and back: stopping the stopped tone fails, then it sounds.
    rig.Drive({.error = 1.0});
    rig.Drive({.error = -100.0});
    EXPECT_EQ(rig.sound.stops, (std::vector<std::int32_t>{1, 0}));
    EXPECT_EQ(rig.sound.plays, std::vector<Play>{Tracking(141)});
    EXPECT_NE(Log().find("ManageTones(): Auto tones were enabled improperly"), std::string::npos);
}

TEST_F(TrackingTonesTest, StoppingAStoppedToneLogsItsSerial)
{
    rig.Sounding();
    // A switch message stops the tone even when the tones were on already. The first one stops
    // serial 1, the second tries the serial 0 left behind.
    rig.Switch(1);
    rig.Switch(1);
    EXPECT_EQ(rig.sound.stops, (std::vector<std::int32_t>{1, 0}));
    EXPECT_NE(Log().find("KillTone(): Unable to stop sound serial #0:"), std::string::npos) << Log();
}

TEST_F(TrackingTonesTest, ASoundNotResidentIsLoggedAndItsSerialKept)
{
    // Sounding still passes its check, since the recorder keeps the refused request; the answer of
    // -1 becomes the tone's serial.
    rig.sound.notResident.insert(142);
    rig.Sounding();
    EXPECT_EQ(rig.tones.GetTrackingToneSerial(), -1);
    EXPECT_NE(Log().find("SetTone(): Unable to play toneID #142:\n  --Sound not resident"), std::string::npos);
    rig.Drive({.error = 1.0});
    EXPECT_TRUE(rig.sound.stops.empty()) << "-1 is never stopped";
}

}  // namespace
