#include "MissionAutomationFixture.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CurrentSetup.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBLiVRAMode.hpp"
#include "GDRBusinessLogic/SequenceManager.hpp"
#include "IPC/ClientAssociation.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "SentImages.hpp"
#include "TestSupport/HistoryText.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace gdrbltest;

constexpr std::uint32_t UI = Task::CLIENT_UI;
constexpr std::uint32_t NA = Task::CLIENT_NET_ACCESS;
constexpr std::uint32_t TE = Task::CLIENT_TRACK_ERROR;
constexpr std::uint32_t TP = Task::CLIENT_TURN_PREDICT;
constexpr std::uint32_t TT = Task::CLIENT_TRACK_TONES;


// ---- What the automation sends, as its destinations receive it ----

Sent UIStateChange(std::uint32_t state)
{
    return {UI, ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48)
                    .Put<std::uint32_t>(20, UI_MA_STATE_CHANGE)
                    .Put(24, state)};
}
Sent UIProhibited(std::uint32_t reason)
{
    return {UI, ImageBuilder(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, 48)
                    .Put<std::uint32_t>(20, UI_MA_ACTIVE_STATE_PROHIBITED)
                    .Put(24, reason)};
}
Sent StateChange(std::uint32_t client, std::uint32_t state, std::uint8_t changed)
{
    return {client, ImageBuilder(MT_MA_STATE_CHANGE, 28).Put(20, state).Put(24, changed)};
}
Sent Override(std::uint8_t value)
{
    return ToUInt8(TP, MT_MA_BOUNDARY_DISTANCE_OVERRIDE, value);
}
// A new state as the user interface, the gateway and track and error get it.
std::vector<Sent> NewState(std::uint32_t state, std::uint8_t changed = 0)
{
    return {UIStateChange(state), StateChange(NA, state, changed), StateChange(TE, state, changed)};
}
std::vector<Sent> operator+(std::vector<Sent> a, const std::vector<Sent>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The states reported to the user interface, in order.
std::vector<std::uint32_t> States(const std::vector<SentRecord>& sent)
{
    std::vector<std::uint32_t> out;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP &&
            ValueAt<std::uint32_t>(r, 20) == UI_MA_STATE_CHANGE)
            out.push_back(ValueAt<std::uint32_t>(r, 24));
    return out;
}
std::vector<Seen> Reasons(const std::vector<SentRecord>& sent)
{
    std::vector<Seen> out;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP &&
            ValueAt<std::uint32_t>(r, 20) == UI_MA_ACTIVE_STATE_PROHIBITED)
            out.push_back({r.client, ValueAt<std::uint32_t>(r, 24)});
    return out;
}

class MissionAutomationTest : public MissionAutomationFixture {};

TEST_F(MissionAutomationTest, NothingHappensUntilTheVehicleOffersTheAutomation)
{
    AllButFacilities(0, GDRBLiVRAMode::EXIT_CODE_UNKNOWN);
    EnableButton();
    auto sent = Take();
    EXPECT_EQ(State(), MISSIONAUTOMATION_UNAVAILABLE);
    EXPECT_TRUE(States(sent).empty());
    EXPECT_EQ(AutomationLog().find("Cannot transition"), std::string::npos);

    Facilities(1);
    ExpectSent(Take(), NewState(DISABLED) + std::vector<Sent>{Status(40, 0), Status(42, 0), Status(30, 1)});
    // The next input finds all it needs.
    Validity(2);
    EXPECT_EQ(States(Take()), (std::vector<std::uint32_t>{READY}));
}

TEST_F(MissionAutomationTest, TheEnableButtonEnablesAndDisables)
{
    ASSERT_NO_FATAL_FAILURE(ReachReady());
    struct Press {
        const char* name;
        std::function<void()> before;
        std::vector<std::uint32_t> states;
    };
    const std::vector<Press> presses = {
        {"ready to enable", [] {}, {ENABLED}},
        // Disabled, and at once ready again: everything it needs is there.
        {"enabled", [] {}, {DISABLED, READY}},
        {"active",
         [this] {
             EnableButton();
             Resume();
             ASSERT_EQ(State(), ACTIVE);
             Take();
         },
         {DISABLED, READY}},
    };
    for (const Press& press : presses) {
        SCOPED_TRACE(press.name);
        press.before();
        EnableButton();
        EXPECT_EQ(States(Take()), press.states);
    }
}

TEST_F(MissionAutomationTest, WithoutThePermissionEnabledNeverBecomesActive)
{
    // Permission 3 with exit code 3 (too fast) may get ready, not active.
    ASSERT_NO_FATAL_FAILURE(ReachReady(3, 3));
    EnableButton();
    ASSERT_EQ(State(), ENABLED);
    Take();
    Resume();
    ExpectSent(Take(), {UIProhibited(GDRBLiVRAMode::PROHIBITED_TOO_FAST),
                        UIBool(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP, UI_MA_RESUME_BTN_PRESSED, true)});
    EXPECT_EQ(State(), ENABLED);

    struct Case {
        std::uint32_t exitCode;
        std::vector<Seen> reasons;
    } cases[] = {{1, {{UI, GDRBLiVRAMode::PROHIBITED_STEERING_WHEEL_MOVED}}}, {4, {}}, {3, {{UI, 2}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exitCode);
        ExitCode(3, c.exitCode);
        Take();
        // The steering engaging asks for Active just as the resume button does.
        Steering(HELMSURE_ACTIVE);
        EXPECT_EQ(Reasons(Take()), c.reasons);
        Steering(HELMSURE_ENABLED);
        Take();
        EXPECT_EQ(State(), ENABLED);
    }
}

TEST_F(MissionAutomationTest, EnteringAndLeavingActiveAreReportedByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(ReachEnabled());
    Resume();
    ExpectSent(Take(), NewState(ACTIVE) + std::vector<Sent>{Override(1), Status(40, 1), Status(42, 1),
                                                            UIBool(MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP,
                                                                   UI_MA_RESUME_BTN_PRESSED, true)});
    // The engaged tone plays once, 500 ms later: iVRA's own, the steering not engaged.
    Advance(Task::TONE_DELAY_MS - 1, 0);
    EXPECT_TRUE(Take().empty());
    Advance(1, 1);
    ExpectSent(Take(), {ToUInt32(TT, MT_GUIDANCE_TONE_EVENT_NOTIFY, 9)});

    // New machine settings leave Active; the change travels with the state.
    MachineSettings(7000.0, 70);
    ExpectSent(Take(), NewState(ENABLED, 1) + std::vector<Sent>{Override(0), Status(40, 1), Status(42, 0)});
    // The same values again are no change; other ones while enabled go to track and error only.
    MachineSettings(7000.0, 70);
    EXPECT_TRUE(Take().empty());
    MachineSettings(7000.0, 71, MT_GDR_UI_UPDATE_MISSIONAUTOMATION_COMP);
    ExpectSent(Take(), {StateChange(TE, ENABLED, 1)});
    EXPECT_EQ(task->GetMissionAutomationSettings().GetTurnSensitivity(), 71);
}

TEST_F(MissionAutomationTest, TheSteeringEngagingActivatesWithOneEngagedTone)
{
    ASSERT_NO_FATAL_FAILURE(ReachEnabled());
    Steering(HELMSURE_ACTIVE);
    EXPECT_EQ(States(Take()), (std::vector<std::uint32_t>{ACTIVE}));
    Advance(Task::TONE_DELAY_MS, 1);
    // Both engaged together: the automation's tone.
    EXPECT_EQ(OfType(Take(), MT_GUIDANCE_TONE_EVENT_NOTIFY, 20, 4), (std::vector<Seen>{{TT, 10}}));
    // The steering letting go leaves Active.
    Steering(HELMSURE_ENABLED);
    EXPECT_EQ(States(Take()), (std::vector<std::uint32_t>{ENABLED}));
    EXPECT_EQ(State(), ENABLED);
}

TEST_F(MissionAutomationTest, TooSlowForThirtySecondsFallsBackToEnabled)
{
    ASSERT_NO_FATAL_FAILURE(ReachActive());
    ExitCode(0, 2);
    auto sent = Take();
    EXPECT_TRUE(States(sent).empty());
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{31, 1}, {41, 1}, {32, 1}, {28, 2}}));
    Advance(GDRBLiVRAMode::VEHICLE_TOO_SLOW_MS - 1, 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(State(), ACTIVE);
    Advance(1, 1);
    ExpectSent(Take(), std::vector<Sent>{UIProhibited(GDRBLiVRAMode::PROHIBITED_TOO_SLOW)} +
                           NewState(ENABLED) +
                           std::vector<Sent>{Override(0), Status(40, 1), Status(42, 0), Status(44, 0)});
    EXPECT_FALSE(task->GetIVRAMode().IsVehicleSpeedTimedOut());
}

TEST_F(MissionAutomationTest, AnExitCodeOtherThanTooSlowStopsTheCount)
{
    ASSERT_NO_FATAL_FAILURE(ReachActive());
    ExitCode(0, 2);
    Advance(10000, 0);
    Take();
    ExitCode(0, 63);
    EXPECT_EQ(Statuses(Take()), (std::vector<Seen>{{44, 1}, {31, 1}, {41, 1}, {32, 1}, {28, 63}}));
    Advance(GDRBLiVRAMode::VEHICLE_TOO_SLOW_MS, 0);
    EXPECT_EQ(State(), ACTIVE);
}

TEST_F(MissionAutomationTest, TheOperatorLeavingCountsOnlySevenSecondsLater)
{
    ASSERT_NO_FATAL_FAILURE(ReachActive());
    Presence(0);
    EXPECT_TRUE(Take().empty());
    Advance(GDRBLiVRAMode::OPERATOR_PRESENCE_MS - 1, 0);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(State(), ACTIVE);
    Advance(1, 1);
    auto sent = Take();
    EXPECT_EQ(States(sent), (std::vector<std::uint32_t>{ENABLED}));
    EXPECT_TRUE(Reasons(sent).empty());
    EXPECT_EQ(Statuses(sent).back(), (Seen{43, 0}));
    EXPECT_FALSE(task->GetIVRAMode().IsOperatorPresent());

    // Back in the seat the operator resumes.
    Presence(1);
    EXPECT_EQ(Statuses(Take()), (std::vector<Seen>{{43, 1}}));
    Resume();
    ASSERT_EQ(State(), ACTIVE);
    // The tones of leaving and entering Active.
    Advance(Task::TONE_DELAY_MS, 2);
    // Back in the seat before the count ends: nothing changes.
    Presence(0);
    Advance(5000, 0);
    Presence(1);
    Take();
    Advance(GDRBLiVRAMode::OPERATOR_PRESENCE_MS, 0);
    EXPECT_EQ(State(), ACTIVE);
}

TEST_F(MissionAutomationTest, ARepeatedNetworkReportDoesNotStep)
{
    ASSERT_NO_FATAL_FAILURE(ReachReady());
    struct Report {
        std::uint8_t lost;
        std::vector<std::uint32_t> states;
    } reports[] = {{0, {}}, {1, {DISABLED}}, {1, {}}, {0, {READY}}};
    for (const Report& r : reports) {
        SCOPED_TRACE(int(r.lost));
        NetworkLost(r.lost);
        const auto sent = Take();
        EXPECT_EQ(States(sent), r.states);
        if (r.states.empty()) {
            EXPECT_TRUE(sent.empty());
        }
    }
}

TEST_F(MissionAutomationTest, ACircleTrackDisablesFromAnyStateButUnavailable)
{
    AllButFacilities(0, GDRBLiVRAMode::EXIT_CODE_UNKNOWN);
    TrackingMode(5.0);
    EXPECT_EQ(State(), MISSIONAUTOMATION_UNAVAILABLE);
    TrackingMode(2.0);
    Facilities(1);
    Validity(2);
    ASSERT_EQ(State(), READY);
    struct From {
        std::uint32_t state;
        std::function<void()> reach;
    };
    const std::vector<From> froms = {
        {DISABLED, [this] { NetworkLost(1); }},
        {READY, [] {}},
        {ENABLED, [this] { EnableButton(); }},
        {ACTIVE,
         [this] {
             EnableButton();
             Resume();
         }},
    };
    for (const From& from : froms) {
        SCOPED_TRACE(from.state);
        from.reach();
        ASSERT_EQ(State(), from.state);
        TrackingMode(5.0);
        EXPECT_EQ(State(), DISABLED);
        NetworkLost(0);
        TrackingMode(2.0);
        ASSERT_EQ(State(), READY) << AutomationLog();
        Take();
    }
    EXPECT_NE(AutomationLog().find("   CurrentTrackingMode = 5"), std::string::npos);
}

TEST_F(MissionAutomationTest, AMissingInputIsExplainedAndEachChangeReported)
{
    Facilities(1);
    Take();
    // A differential, not RTK, fix without boundaries or selections.
    auto fix = Good();
    fix.differentialType = 1;
    fix.fieldBoundary = 0;
    fix.headlandBoundary = 0;
    Drive(fix);
    EXPECT_EQ(State(), DISABLED);
    const std::string log = AutomationLog();
    const auto at = log.rfind("Cannot transition from Disabled to Ready-to-Enable:");
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* line :
         {"   GPSIsMACompatible = 0", "   ParentTask->GetGPSInvalid() = 0", "   HeadlandBoundaryIsValid = 0",
          "   FieldBoundaryIsValid = 0", "   ParentTask->GetLateralErrorValid() = 1",
          "   AssociatedSequenceIsValid = 0", "   ActiveStatePermission = 3", "   VehicleExitCode = 63",
          "   CurrentTrackingMode = 0", "   Machine Name TagId: 0x0000", "   Implement Name TagId: 0x0000"}) {
        EXPECT_NE(log.find(line, at), std::string::npos) << line;
    }
    Take();
    // Each input's item goes out when it changes, and only then.
    fix.differentialType = 4;
    fix.fieldBoundary = 1;
    Drive(fix);
    auto statuses = Statuses(Take());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), Seen{33, 1}), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), Seen{36, 1}), statuses.end());
    EXPECT_EQ(std::find(statuses.begin(), statuses.end(), Seen{34, 0}), statuses.end());
    Drive(fix);
    statuses = Statuses(Take());
    for (std::uint32_t item : {33u, 34u, 36u, 39u})
        EXPECT_TRUE(
            std::none_of(statuses.begin(), statuses.end(), [&](const Seen& s) { return s.client == item; }));
    EXPECT_TRUE(task->GetIVRAMode().IsGPSMACompatible()) << "an RTK float class type";

    SelectNames();
    EXPECT_EQ(Statuses(Take()).back(), (Seen{35, 1}));
    Validity(2);
    EXPECT_EQ(Statuses(Take()).back(), (Seen{37, 1}));
    Validity(7);
    EXPECT_EQ(Statuses(Take()).back(), (Seen{37, 1})) << "not a validity report";
    Validity(1);
    EXPECT_EQ(Statuses(Take()).back(), (Seen{37, 0}));
    EXPECT_FALSE(task->GetIVRAMode().AreAssociatedSequencesValid());
}

TEST_F(MissionAutomationTest, TheSequencesTakeTheStateOnlyFromTheAutomation)
{
    // What the vehicle offers makes the sequences check their associations
    // and report on the queue: not valid, then (having none) valid.
    Facilities(0x7E000000);
    EXPECT_EQ(ownQueue.Reports(), (std::vector<std::uint32_t>{1, 2}));
    AllButFacilities(0, GDRBLiVRAMode::EXIT_CODE_UNKNOWN);
    ASSERT_EQ(State(), READY);
    EXPECT_EQ(Sequences().GetAutomationState(), READY);
    EnableButton();
    Resume();
    ASSERT_EQ(State(), ACTIVE);
    EXPECT_EQ(Sequences().GetAutomationState(), ACTIVE);
    Take();
    // A validity report on the queue, as the end of learning sends one, is
    // the automation's input alone: the running sequences are not cancelled.
    Validity(2);
    EXPECT_EQ(Statuses(Take()), (std::vector<Seen>{{37, 1}}));
    EXPECT_EQ(Sequences().GetAutomationState(), ACTIVE);
    Validity(1);
    EXPECT_EQ(State(), DISABLED);
    EXPECT_EQ(Sequences().GetAutomationState(), DISABLED);
}

TEST_F(MissionAutomationTest, AChangeOfTheBoundariesLeavesActive)
{
    ASSERT_NO_FATAL_FAILURE(ReachActive());
    auto fix = Good();
    fix.boundariesChanged = 1;
    Drive(fix);
    auto sent = Take();
    EXPECT_EQ(States(sent), (std::vector<std::uint32_t>{ENABLED}));
    EXPECT_EQ(OfType(sent, MT_MA_STATE_CHANGE, 24), (std::vector<Seen>{{NA, 1}, {TE, 1}}));
    // While the change flag lasts each track data tells track and error again.
    Drive(fix);
    EXPECT_EQ(OfType(Take(), MT_MA_STATE_CHANGE, 24), (std::vector<Seen>{{TE, 1}}));
    Drive(Good());
    EXPECT_TRUE(OfType(Take(), MT_MA_STATE_CHANGE, 24).empty());
}

TEST_F(MissionAutomationTest, TheTrackDataMarkerChangesOnlyWithANewWord)
{
    struct Case {
        std::uint32_t marker;
        bool changed;
    } cases[] = {{5, true}, {5, false}, {6, true}, {0, true}, {0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        auto fix = Good();
        fix.marker = c.marker;
        Drive(fix);
        EXPECT_EQ(task->GetIVRAMode().HasTrackDataMarkerChanged(), c.changed);
    }
}

TEST_F(MissionAutomationTest, BoundaryTurnTrackingPutsTheAutomationsGainInForce)
{
    // The steering unit's own gain.
    Message(ImageBuilder(MT_RVX_SET_STEERING_GAIN, 24).Put<std::uint8_t>(20, 120));
    Take();
    auto gainSwitch = [](std::uint8_t on, std::uint16_t gain) {
        return std::vector<Sent>{UIUInt8(UI_MA_TURN_STATUS, on), UIUInt16(UI_STEER_VALUE, gain),
                                 ToUInt8(NA, MT_RVX_SET_STEERING_GAIN, static_cast<std::uint8_t>(gain)),
                                 ToBool(NA, MT_TURNING_VIEW_STATUS, on != 0)};
    };
    auto ofGain = [](const std::vector<SentRecord>& sent) {
        std::vector<SentRecord> out;
        for (const SentRecord& r : sent) {
            const std::uint32_t event = ValueAt<std::uint32_t>(r, 20);
            if ((r.type == MT_GDR_UI_UPDATE && (event == UI_MA_TURN_STATUS || event == UI_STEER_VALUE)) ||
                r.type == MT_RVX_SET_STEERING_GAIN || r.type == MT_TURNING_VIEW_STATUS)
                out.push_back(r);
        }
        return out;
    };
    auto fix = Good();
    fix.boundaryTurn = 1;
    Drive(fix);
    ExpectSent(ofGain(Take()), gainSwitch(1, GDRBLMissionAutomationSettings::DEFAULT_TURN_SENSITIVITY));
    Drive(fix);
    EXPECT_TRUE(ofGain(Take()).empty());

    // The page's sensitivity steers at once while the automation's gain is in force.
    MachineSettings(GDRBLMissionAutomationSettings::DEFAULT_TURN_RADIUS, 90);
    ExpectSent(ofGain(Take()), {UIUInt16(UI_STEER_VALUE, 90), ToUInt8(NA, MT_RVX_SET_STEERING_GAIN, 90)});

    Drive(Good());
    ExpectSent(ofGain(Take()), gainSwitch(0, 120));
    // Out of boundary-turn tracking the page's sensitivity only becomes the setting.
    MachineSettings(GDRBLMissionAutomationSettings::DEFAULT_TURN_RADIUS, 95);
    EXPECT_TRUE(ofGain(Take()).empty());
    EXPECT_EQ(task->GetMissionAutomationSettings().GetTurnSensitivity(), 95);
}

TEST_F(MissionAutomationTest, TheAutomationsAndTheSequencesTimersAreTakenBeforeTheTasks)
{
    struct Case {
        std::uint32_t id;
        bool taken;
    } cases[] = {{GDRBLiVRAMode::TIMER_VEHICLE_TOO_SLOW, true},
                 {GDRBLiVRAMode::TIMER_OPERATOR_PRESENCE, true},
                 {25, true},
                 {26, true},
                 {3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BusinessLogicDebugLog().ResetAndStart();
        Message(ImageBuilder(MT_TIMER_EXPIRED, 24).Put(20, c.id));
        const bool passedOn =
            testsupport::HistoryText(BusinessLogicDebugLog()).find("Unknown timer event") != std::string::npos;
        EXPECT_EQ(passedOn, !c.taken);
    }
}

// ---- The distances the headland alarms use, on the task without its thread ----

class MissionAutomationDistanceTest : public ::testing::Test {
protected:
    void Publish(std::uint32_t connectionMember)
    {
        setup.EquipmentChanged(true).Write([&](CSDRDataObjectWriter& w) {
            w.SetConnectionType(CSDRMakeDefined(1009, connectionMember));
            MachineOffsetSettings machine;
            machine.receiverInlineOffset = Distance(1.0, "ft");
            machine.receiverInlineOffsetDirection = Direction(0);
            machine.connectionInlineOffset = Distance(2.0, "in");
            machine.connectionInlineOffsetDirection = Direction(2);
            w.SetMachineOffsetSettings(machine);
            ImplementOffsetSettings offsets;
            offsets.controlPointInlineOffset = Distance(200.0, "mm");
            offsets.controlPointInlineOffsetDirection = Direction(2);
            offsets.frontOffset = Distance(300.0, "mm");
            offsets.frontOffsetDirection = Direction(0);
            offsets.implementLength = Distance(4.0, "m");
            w.SetImplementOffsetSettings(offsets, 1);
        });
        const auto update = setup.Update();
        task.ProcessMessage(IPCMessage(&update, sizeof update));
    }
    // The page's implement block: headland coverage and end-turn offset.
    void ImplementSettings(std::uint8_t headlandCoverage, double endTurnOffset)
    {
        MAImplementSettings block;
        block.skipPattern = 1;
        block.skippedTracks = 1;
        block.headlandCoverage = headlandCoverage;
        block.endTurnOffset = endTurnOffset;
        const Bytes m = ImageBuilder(MT_GDR_UI_UPDATE, 56)
                            .Put<std::uint32_t>(20, UI_MA_AUTOMATION_SETTINGS)
                            .Put(24, block);
        task.ProcessMessage(IPCMessage(m.data(), m.size()));
    }
    GDRBLiVRAMode& mode() { return task.GetIVRAMode(); }

    ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
    CurrentSetup setup;
};

TEST_F(MissionAutomationDistanceTest, TheTurnOffsetFollowsTheHitchAndTheCoverage)
{
    struct Case {
        const char* name;
        std::uint32_t connection;
        std::uint8_t headland;
        double endTurnOffset;
        double turnOffset;
    } cases[] = {
        // 300 front; 4000 long; 304.8 + 50.8 from the receiver to the hitch.
        {"drawbar, headland coverage clear", 5032, 0, 500.0, 300.0 + 500.0},
        {"drawbar, headland coverage set", 5032, 1, 500.0, 300.0 + 4000.0 + 500.0},
        {"self-propelled", 5148, 0, -250.0, 300.0 + 304.8 + 50.8 - 250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Publish(c.connection);
        ImplementSettings(c.headland, c.endTurnOffset);
        EXPECT_DOUBLE_EQ(mode().GetEndTurnOffset(), c.endTurnOffset);
        EXPECT_DOUBLE_EQ(mode().GetTurnOffsetDistance(), c.turnOffset);
        EXPECT_DOUBLE_EQ(mode().GetReceiverToControlPointDistance(), 304.8 + 50.8 + 200.0);
    }
    // The page's pattern reaches the turn pattern; an offset that is no
    // number is refused with the rest of the block.
    EXPECT_EQ(mode().GetTurnPattern().GetPatternType(), 1);
    EXPECT_EQ(mode().GetTurnPattern().GetStep(), 2);
    ImplementSettings(0, std::numeric_limits<double>::quiet_NaN());
    EXPECT_DOUBLE_EQ(mode().GetEndTurnOffset(), -250.0);
}

} // namespace
