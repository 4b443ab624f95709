/*
 * Drives the user interface with hand-built byte messages and checks how it reacts to soft keys
 * and to answers from the business logic. A test starts the application, sets mode, shift or GPS
 * state by posting messages, then presses keys or posts answers. Results are read back in three
 * ways: the events queued for the business logic, the page at the front, and the page state
 * requests at three levels. Reading the queue also empties it, so the place of each drain decides
 * which events a later check sees. Table-driven tests that need a fresh state delete the main
 * coordinator after each case and start again.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXTrackModeHandlers.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"

using namespace uiapp_test;

namespace {

// Several kinds of report share this type, so the word at byte 20 has to tell them apart: the
// fixture sends 1, 7 and 13 there for mode, shift state and helmsure state.
constexpr std::uint32_t kUpdate = 0x02030008;
constexpr std::uint32_t kGuidanceGPSState = 0x02030055;
constexpr std::uint32_t kRowFinder = 0x0203000A;
constexpr std::uint32_t kStraight = 0x0203000B;
constexpr std::uint32_t kCircle = 0x0203000C;
constexpr std::uint32_t kABCurve = 0x0203000D;
constexpr std::uint32_t kAdaptive = 0x0203000E;

// The sixteen bytes all differ, so an id read from a wrong offset cannot compare equal to this
// one.
const std::uint8_t kTrackId[16] = {0x10, 0x21, 0x32, 0x43, 0x54, 0x65, 0x76, 0x87,
                                   0x98, 0xA9, 0xBA, 0xCB, 0xDC, 0xED, 0xFE, 0x0F};

// A business logic answer: the event at 20, values where they go.
class Answer {
public:
    // The length must be at least 24, because the event fills bytes 20 to 23 and Put does not
    // check the bounds.
    Answer(std::uint32_t type, std::uint32_t length, std::uint32_t event) : m_bytes(Message(type, length))
    {
        Put(20, event);
    }
    // The width written comes from T, so Put(24, 7u) fills four bytes while Put<std::uint8_t>(32,
    // 1) fills one. Name the type where a plain literal would have the wrong width. The caller
    // must keep the offset plus the value's size within the length.
    template <typename T>
    Answer& Put(std::size_t at, T value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
        return *this;
    }
    // Lets an Answer go straight into Post or a Bytes field. The reference lives only as long as
    // the Answer, which for a temporary means until the end of the full expression; a Bytes field
    // in a table takes its own copy.
    operator const Bytes&() const { return m_bytes; }

private:
    Bytes m_bytes;
};

// The straight mode's track update, as the business logic sends it: 96
// bytes, the problem code at 24 and the auto-B distance at 88.
Answer StraightUpdate(std::uint32_t event, std::uint32_t problem, double distance = 0.0)
{
    // The distance is an eight-byte double, so it fills bytes 88 to 95 and ends exactly at the
    // length of 96.
    return Answer(kStraight, 96, event).Put(24, problem).Put(88, distance);
}
// A track's name and id, as the business logic reports a new, saved,
// changed or deleted track.
Bytes NameId(std::uint32_t type, std::uint32_t event, std::uint32_t problem, const char* name)
{
    // The sender's own builder makes the message, so the offsets of id and name follow the real
    // structure and are not repeated here.
    const GuidanceEventNameIdMessage message =
        GuidanceMessageSender::MakeEventNameIdMessage(type, event, problem, BDC_ERID(kTrackId), name);
    // The message is a local object, so its bytes are copied into the returned vector before it
    // goes out of scope.
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&message);
    return Bytes(bytes, bytes + sizeof message);
}

// Fixture shared by the tests below. It holds the business logic queue and wraps the messages that
// set up a state, so a test can read as a list of states, keys and expected results.
class HomeKeys : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        // The auto-B distance is shown in the operator's units.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        // Emptied at once, so messages left from the base set-up are not counted as a test's own.
        businessLogic = NamedQueue("GdBusinessLogicQ");
        Drain(businessLogic);
    }
    // Creates the application and, unless told otherwise, reports its own working set as active.
    // That choice decides where some notices appear: as a full popup when active, in the left
    // region when not. The final drain drops what starting up sent, so the first Sent of a test
    // begins empty.
    void Start(bool ownWorkingSetActive = true)
    {
        Create();
        if (ownWorkingSetActive)
            Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Drain(businessLogic);
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    KXGuidanceDataModel& Model() { return Guidance().GetGuidanceDataModel(); }
    KXPageStateController& States() { return Main().GetPageStateController(); }
    // Gives the bytes directly to the main coordinator, without a queue in between, and pumps
    // before returning, so a check can follow on the next line.
    void Post(const Bytes& bytes)
    {
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Pump();
    }
    // Mode and shift state are signed words at 24, while the helmsure state is a single byte at
    // 32. The message is 40 bytes long in these three cases.
    void SetMode(std::int32_t mode) { Post(Answer(kUpdate, 40, 1).Put<std::int32_t>(24, mode)); }
    void SetShiftState(std::int32_t state) { Post(Answer(kUpdate, 40, 7).Put<std::int32_t>(24, state)); }
    void SetHelmsureState(std::uint8_t state) { Post(Answer(kUpdate, 40, 13).Put<std::uint8_t>(32, state)); }
    // Here the state itself sits at byte 20, where the other messages carry their event, so 24
    // bytes are enough.
    void SetGPSState(std::uint32_t state) { Post(Answer(kGuidanceGPSState, 24, state)); }
    // Builds a soft key message with the key number low byte first: 2027 is 0x07EB and goes out as
    // 0xEB, 0x07. Code 0 is a release, 1 a press and 2 a key held down.
    void Key(std::uint16_t key, std::uint8_t code)
    {
        Route({0x01, code, std::uint8_t(key), std::uint8_t(key >> 8), 0xFF, 0xFF, 0x01, 0xFF});
    }
    // The events sent to the business logic since the last look, with
    // their message types.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Sent()
    {
        // Draining takes the messages off the queue, so a second call returns just what was sent
        // after the first. The order of sending is kept, and tests compare against it.
        std::vector<std::pair<std::uint32_t, std::uint32_t>> events;
        for (const Bytes& bytes : Drain(businessLogic)) {
            const IPCMessage message(bytes.data(), bytes.size());
            events.emplace_back(message.Type(), message.Word(20));
        }
        return events;
    }
    // A snapshot of the requests at the three levels, taken before an action to prove afterwards
    // that none of them moved.
    std::array<std::int32_t, 3> Requests()
    {
        return {States().GetRequest(0), States().GetRequest(1), States().GetRequest(2)};
    }
    // Whether the page state was requested at its level.
    bool Requested(std::int32_t state)
    {
        // The state is an index into the table, so it must not be negative: -1 would become a huge
        // index. ExpectAnswer handles its -1 before it gets here.
        return States().GetRequest(KXPageStateController::PageStateInfoArray[std::size_t(state)].Level) == state;
    }

    // Posts the answer; the page state it must request (-1: none) and the
    // page it must bring to the front (null: any).
    void ExpectAnswer(const Bytes& answer, std::int32_t state, const char* shown)
    {
        // The snapshot and the drain both come before the post. A caller that reads Sent
        // afterwards therefore sees what the answer caused and nothing from its own set-up.
        const auto before = Requests();
        Drain(businessLogic);
        Post(answer);
        if (state < 0) {
            // With no state expected, the three levels are compared together, so a request at any
            // of them fails the test. With a state expected, just that state's own level is looked
            // at.
            EXPECT_EQ(Requests(), before);
        } else {
            EXPECT_TRUE(Requested(state));
        }
        if (shown != nullptr) {
            EXPECT_EQ(Visible(), Page(shown));
        }
    }

    // Handle of the business logic queue, looked up again by the test that deletes the queue.
    std::uint32_t businessLogic = 0;
};

using Events = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

TEST_F(HomeKeys, KeysActOnReleaseTheSteerSensitivityKeysOnEveryOtherCode)
{
    Start();
    SetGPSState(1);
    // The codes other than release must send nothing. GPS is on already, since without it the
    // engage key would show a notice and the empty queue would prove nothing about the codes.
    for (std::uint8_t code : {1, 2, 3})
        Key(2027, code);
    EXPECT_TRUE(Sent().empty());
    Key(5996, 0);
    EXPECT_EQ(Sent(), (Events{{kUpdate, UI_HELMSURE_ENGAGE}}));

    KXSteerSensitivityControl& sensitivity = Guidance().GetSteerSensitivityControl();
    const std::uint16_t start = sensitivity.GetRequestedValue();
    // Pressed, then held twice: three steps; the release adds none.
    for (std::uint8_t code : {1, 2, 2, 0})
        Key(6073, code);
    EXPECT_EQ(sensitivity.GetRequestedValue(), start + 3);
    // This key steps down, and a press alone is enough: three up and one down leaves start + 2.
    Key(2021, 1);
    EXPECT_EQ(sensitivity.GetRequestedValue(), start + 2);
    // Within the limits.
    sensitivity.SetLimits(50, start + 2);
    // The value already stands at the upper limit of start + 2, so one more held step, which would
    // give start + 3, has to be dropped.
    Key(6073, 2);
    EXPECT_EQ(sensitivity.GetRequestedValue(), start + 2);
}

// With the guidance GPS state at 0 the release leads to a notice in place of a command, so both
// the empty queue and the visible page are checked.
TEST_F(HomeKeys, WithoutGuidanceGPSTheEngageKeyExplainsAndSendsNothing)
{
    Start();
    SetGPSState(0);
    Key(2027, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Visible(), Page("NotAvailableWithNoGPS"));
}

TEST_F(HomeKeys, ShiftKeysExplainWhyTheyCannotShift)
{
    struct Case {
        std::int32_t mode;
        std::int32_t shiftState;
        std::uint8_t helmsure;
        const char* notice;  // null: the shift is sent
    };
    // Modes 1 and 0 are refused even with the shift state at 1. In mode 2, shift state 0 is
    // refused, and so is shift state 2 together with helmsure 4. Either half of that pair alone,
    // {2, 2, 0} or {2, 1, 4}, still lets the shift through.
    const Case cases[] = {
        {1, 1, 0, "ShiftTrackDisabledForModePopup"},
        {0, 1, 0, "ShiftTrackDisabledForModePopup"},
        {2, 0, 0, "ShiftTrackDisabledForOffPopup"},
        {2, 2, 4, "ShiftTrackDisabledForLargeWithQJPopup"},
        {2, 2, 0, nullptr},
        {2, 1, 4, nullptr},
        {2, 1, 0, nullptr},
    };
    // The table runs twice because the notice goes to a different place: the popup itself when the
    // own working set is active, otherwise the left region page of the same name with "Left" in
    // front.
    for (bool own : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "own " << own << " mode " << c.mode << " shift " << c.shiftState
                                            << " helmsure " << c.helmsure);
            Start(own);
            SetMode(c.mode);
            SetShiftState(c.shiftState);
            SetHelmsureState(c.helmsure);
            // Clears what the set-up messages may have brought up. The left region is given handle
            // 0xFFFF so that the page left by an earlier case cannot pass for this one's notice.
            MaskManagerCloseAllPopupsAndWarnings();
            MaskManagerShowLeftRegionPageById(0xFFFF);
            Drain(businessLogic);
            Key(1544, 0);
            if (c.notice == nullptr) {
                EXPECT_EQ(Sent(), (Events{{kUpdate, UI_SHIFT_LEFT}}));
            } else {
                EXPECT_TRUE(Sent().empty());
                if (own)
                    EXPECT_EQ(Visible(), Page(c.notice));
                else
                    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), Page(std::string("Left") + c.notice));
            }
            // The next case starts from a new coordinator, so no mode, shift or helmsure state
            // carries over.
            KXMainCoordinator::Delete();
            Pump();
        }
    }
}

TEST_F(HomeKeys, TheOtherShiftKeysSendTheirShift)
{
    Start();
    SetMode(2);
    SetShiftState(1);
    Drain(businessLogic);
    // The expected list follows the order of the presses: 5994 and 1547 shift right, 1538 and 5995
    // to the centre, 5993 left. Mode 2 with shift state 1 is a combination in which shifting is
    // allowed.
    for (std::uint16_t key : {5994, 1547, 1538, 5995, 5993})
        Key(key, 0);
    EXPECT_EQ(Sent(), (Events{{kUpdate, UI_SHIFT_RIGHT},
                              {kUpdate, UI_SHIFT_RIGHT},
                              {kUpdate, UI_SHIFT_CENTER},
                              {kUpdate, UI_SHIFT_CENTER},
                              {kUpdate, UI_SHIFT_LEFT}}));
}

TEST_F(HomeKeys, ClearShiftsIsRefusedByModeSteeringAndTrack)
{
    struct Case {
        std::int32_t mode;
        std::uint8_t helmsure;
        std::int32_t trackIndex;
        const char* popup;
    };
    // The first three rows have a track index of 3 and no steering, so the mode alone refuses
    // them. Helmsure 4 refuses in mode 2. A track index of 0 refuses in modes 2 and 4 but not in
    // mode 3, where the last row still reaches ClearShiftsPopup.
    const Case cases[] = {
        {5, 0, 3, "ClearShiftsDisabledForModePopup"},
        {1, 0, 3, "ClearShiftsDisabledForModePopup"},
        {0, 0, 3, "ClearShiftsDisabledForModePopup"},
        {2, 4, 3, "ClearShiftsDisabledForQJPopup"},
        {2, 0, 0, "CannotClearShiftsPopup"},
        {4, 0, 0, "CannotClearShiftsPopup"},
        {2, 0, 3, "ClearShiftsPopup"},
        {3, 0, 0, "ClearShiftsPopup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " helmsure " << c.helmsure << " track "
                                        << c.trackIndex);
        // Not the own working set: these popups show anyway.
        Start(false);
        SetMode(c.mode);
        SetHelmsureState(c.helmsure);
        ChooseTrack(Guidance().GetTrackSelectionPage(), 1, BDC_NameIDPair("Line", BDC_ERID(kTrackId)), c.trackIndex);
        MaskManagerCloseAllPopupsAndWarnings();
        Key(2397, 0);
        EXPECT_EQ(Visible(), Page(c.popup));
        // Holds for the accepted rows too: the key opens the popup and sends no clear by itself.
        EXPECT_TRUE(Sent().empty());
        KXMainCoordinator::Delete();
        Pump();
    }
}

TEST_F(HomeKeys, TheOtherKeysReachTheirCoordinators)
{
    Start();
    // Both section control keys ask the section control task to switch on
    // when released, not when pressed: the state changes only once the task
    // reports it.
    const std::uint32_t sectionControl = NamedQueue("FdBSCQ");
    Drain(sectionControl);
    Key(2029, 0);
    Key(6198, 1);
    Key(6198, 0);
    const std::vector<Bytes> toggles = Drain(sectionControl);
    // Two messages from three key events: one for each release. A message sent on the press of
    // 6198 would make it three.
    ASSERT_EQ(toggles.size(), 2u);
    for (const Bytes& toggle : toggles) {
        // Stops the test on a short message, because the next checks index bytes 20 and 32
        // directly.
        ASSERT_EQ(toggle.size(), 40u);
        EXPECT_EQ(toggle[20], 3);
        EXPECT_EQ(toggle[32], 1);
    }
    // No report from the task has been posted, so the flag must still be off after both requests.
    EXPECT_FALSE(Main().GetSwathControlCoordinator().IsStatusFlagSet());

    // With no steering kit the direction toggle goes to the GPS decode task.
    const std::uint32_t gpsDecode = NamedQueue("AcGpsDecodeQ");
    Drain(gpsDecode);
    Key(4412, 0);
    Key(6158, 0);
    EXPECT_EQ(Drain(gpsDecode).size(), 2u);

    // Cancelling a curve recording sends the cancel and completes the line.
    Guidance().SetCurveRecordingActive(true);
    Guidance().SetLineComplete(false);
    Key(4770, 0);
    const Events sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second, UI_CANCEL_TRACK);
    EXPECT_TRUE(Guidance().IsLineComplete());
    // The same key with no recording active has nothing to cancel and must stay silent.
    Guidance().SetCurveRecordingActive(false);
    Key(4770, 0);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HomeKeys, TheGuidanceGPSStateSetsTheMapsLayerAndTheRunPage)
{
    Start();
    SetMode(4);
    KXMapView& view = Main().GetMappingCoordinator().GetMapView();
    SetGPSState(1);
    // Bit 0x1000 of the visible mask is the map layer that follows the guidance GPS state. The
    // page state controller keeps its own copy of the state, so both are checked after each
    // change.
    EXPECT_NE(view.GetVisibleMask() & 0x1000u, 0u);
    EXPECT_TRUE(States().GetGuidanceGPSState());
    SetGPSState(0);
    EXPECT_EQ(view.GetVisibleMask() & 0x1000u, 0u);
    EXPECT_FALSE(States().GetGuidanceGPSState());
}

// The track-mode handlers

TEST_F(HomeKeys, TheModeKeysSendTheirCommandsInTheModesMessage)
{
    Start();
    struct Case {
        std::uint16_t key;
        std::uint32_t type;
        std::uint32_t event;
    };
    // Several keys share one command, such as 4125 and 6000. The same event can also travel under
    // different types: UI_START_RECORDING goes out as kABCurve, kCircle or kAdaptive depending on
    // the key, so the type matters as much as the event.
    const Case cases[] = {
        {2168, kStraight, UI_A_POINT},         {2169, kStraight, UI_B_POINT},
        {2170, kStraight, UI_AUTO_B_POINT},    {4125, kRowFinder, UI_ROW_FINDER},
        {6000, kRowFinder, UI_ROW_FINDER},     {2409, kABCurve, UI_START_RECORDING},
        {2191, kABCurve, UI_PAUSE_RECORDING},  {2410, kABCurve, UI_STOP_RECORDING},
        {2188, kCircle, UI_START_RECORDING},   {2189, kCircle, UI_STOP_RECORDING},
        {1587, kAdaptive, UI_START_RECORDING}, {5997, kAdaptive, UI_START_RECORDING},
        {1589, kAdaptive, UI_PAUSE_RECORDING}, {5998, kAdaptive, UI_PAUSE_RECORDING},
        {1594, kAdaptive, UI_STOP_RECORDING},  {5999, kAdaptive, UI_STOP_RECORDING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The queue is checked between press and release, so a command sent too early is not
        // mistaken for the one due on release.
        Key(c.key, 1);
        EXPECT_TRUE(Sent().empty());
        Key(c.key, 0);
        const std::vector<Bytes> sent = Drain(businessLogic);
        ASSERT_EQ(sent.size(), 1u);
        // 24 bytes: the header and the event.
        EXPECT_EQ(sent[0], Message(c.type, 24, {std::uint8_t(c.event), 0, 0, 0}));
    }
    // These four keys open an entry page and send nothing; the queue is checked once, after the
    // last of them.
    for (const auto& [key, popup] :
         std::vector<std::pair<std::uint16_t, const char*>>{{2171, "KXEnterALatitudeAndLongitude"},
                                                            {2172, "KXEnterBLatitudeAndLongitude"},
                                                            {2173, "KXEnterHeading"},
                                                            {2190, "KXEnterCenterPoint"}}) {
        // Closes the entry page of the previous key, so each key has to bring up its own.
        MaskManagerCloseAllPopupsAndWarnings();
        Key(key, 0);
        EXPECT_EQ(Visible(), Page(popup)) << key;
    }
    EXPECT_TRUE(Sent().empty());
}

TEST_F(HomeKeys, AModeCommandThatCannotBeQueuedIsLogged)
{
    Start();
    Drain(businessLogic);
    // With the queue gone the send fails, and the handlers must log it. The two keys belong to
    // different handlers, and each log line names its handler and its event.
    MsgQDelete(businessLogic);
    Key(2168, 0);
    Key(2410, 0);
    // The old handle refers to a deleted queue, so the member is renewed before anything else uses
    // it.
    businessLogic = NamedQueue("GdBusinessLogicQ");
    EXPECT_EQ(Count("KXStraightTrackHandlers UI_A_POINT failed to send"), 1u);
    EXPECT_EQ(Count("KXABCurveTrackHandlers UI_STOP_RECORDING failed to send"), 1u);
}

TEST_F(HomeKeys, AdaptiveRecordingDisabledSendsNoStart)
{
    Start();
    SetMode(3);
    Post(Answer(kAdaptive, 40, UI_CURVE_REPEAT_MODE).Put<std::uint8_t>(32, 1));
    // Without repeat mode on, the refused start below would test nothing, so the test stops here
    // if the answer was not taken over.
    ASSERT_TRUE(Model().GetCurveRepeatMode());
    Drain(businessLogic);
    Key(1587, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(TheUIPageManager().GetLastLeftRegionHandle(), Page("LeftAdaptiveCurveRecordingDisabledPopup"));
    // Repeat mode holds back the start but not the stop, which is still sent.
    Key(1594, 0);
    EXPECT_EQ(Sent(), (Events{{kAdaptive, UI_STOP_RECORDING}}));
}

// A start refused for want of GPS leaves the recording where it was; the
// track details switch the curve's line layers on both maps with the GPS.
TEST_F(HomeKeys, AdaptiveStartWithoutGPSAndTheCurveLayers)
{
    Start();
    SetMode(3);
    KXLeftMapDataMask& left = Main().GetMappingCoordinator().GetLeftMapMask();
    const std::array<std::int32_t, 3> before = Requests();
    // Cleared after the set-up, so the search for command 0xA8 to object 6149 covers what the
    // refused start caused and not earlier traffic.
    sent.clear();
    Post(Answer(kAdaptive, 80, UI_START_RECORDING).Put(24, 19u));
    EXPECT_EQ(Visible(), Page("NotAvailableWithNoGPS"));
    EXPECT_FALSE(Guidance().IsCurveRecordingActive());
    EXPECT_EQ(Requests(), before);
    EXPECT_EQ(left.GetLeftPageState(), 0);
    EXPECT_FALSE(AnyAddresses(sent, 0xA8, 6149));

    // Pause, then stop: the left region ends stopped, the indicator off.
    Post(Answer(kAdaptive, 80, UI_PAUSE_RECORDING));
    EXPECT_EQ(left.GetLeftPageState(), 2);
    Post(Answer(kAdaptive, 80, UI_STOP_RECORDING));
    EXPECT_EQ(left.GetLeftPageState(), 0);
    EXPECT_FALSE(Guidance().IsCurveRecordingActive());

    KXMapView& big = Main().GetMappingCoordinator().GetMapView();
    SetGPSState(1);
    Post(Answer(kAdaptive, 40, UI_TRACK_DETAILS).Put(24, 7u));
    // Mask 0x1F0 picks out bits 4 to 8. The value 0x1C0 means bits 6, 7 and 8 are on while 4 and 5
    // are off, so a layer too many fails as well as one missing.
    EXPECT_EQ(left.GetMapView().GetVisibleMask() & 0x1F0u, 0x1C0u);
    EXPECT_EQ(big.GetVisibleMask() & 0x1F0u, 0x1C0u);
    SetGPSState(0);
    // The details are posted again after the GPS change, as it is this answer whose handling of
    // the layers is under test.
    Post(Answer(kAdaptive, 40, UI_TRACK_DETAILS).Put(24, 7u));
    EXPECT_EQ(left.GetMapView().GetVisibleMask() & 0x1F0u, 0u);
    EXPECT_EQ(big.GetVisibleMask() & 0x1F0u, 0u);
}

// The curve layers follow the GPS; the message area follows the caller, not
// the GPS.
TEST_F(HomeKeys, TheCurveLayersWithTheMessageAreaTakeTheAreaGiven)
{
    Start();
    SetMode(3);
    KXAdaptiveCurveTrackHandlers& adaptive = Guidance().GetHomePageSoftKeyMask().GetAdaptiveCurveTrackHandlers();
    KXLeftMapDataMask& left = Main().GetMappingCoordinator().GetLeftMapMask();
    KXMapView& big = Main().GetMappingCoordinator().GetMapView();
    // GPS and message area are given opposite values in both halves, on with false and then off
    // with true. An area derived from the GPS would fail each time.
    SetGPSState(1);
    adaptive.UpdateCurveLayersAndMessageArea(false);
    EXPECT_EQ(big.GetVisibleMask() & 0x1F0u, 0x1C0u);
    EXPECT_FALSE(left.IsMessageAreaActive());
    SetGPSState(0);
    adaptive.UpdateCurveLayersAndMessageArea(true);
    EXPECT_EQ(big.GetVisibleMask() & 0x1F0u, 0u);
    EXPECT_TRUE(left.IsMessageAreaActive());
}

TEST_F(HomeKeys, StraightAnswersRequestTheirPageStates)
{
    struct Case {
        const char* what;
        bool autoB;     // an auto-B point was answered first
        bool editCopy;  // the edit copy is in use
        Answer answer;
        std::int32_t state;  // -1: none requested
        const char* shown;   // null: nothing shown
        bool saved;
    };
    // The problem code is read together with the event and the search. UI_AUTO_B_DISTANCE with
    // code 4 requests state 2 when no search is running, but state 5 after an auto-B point. A
    // finished line sends a save unless an edit copy is in use; then the overwrite popup comes up
    // and nothing is sent.
    const Case cases[] = {
        {"A point", false, false, StraightUpdate(UI_A_POINT, 0), 2, nullptr, false},
        {"A point without GPS", false, false, StraightUpdate(UI_A_POINT, 2), -1, "NotAvailableWithNoGPS", false},
        {"B point too close", false, false, StraightUpdate(UI_B_POINT, 9), -1, "ABLineDefinitionProblemAlarm2", false},
        {"B point", false, false, StraightUpdate(UI_B_POINT, 0), 3, nullptr, true},
        {"B point, editing", false, true, StraightUpdate(UI_B_POINT, 0), 3, "OverwriteExistingTrackPopup", false},
        {"B entered, invalid", false, false, StraightUpdate(UI_B_LATLONG, 8), -1, "InvalidTrackPopup", false},
        {"heading", false, false, StraightUpdate(UI_HEADING, 0), -1, nullptr, true},
        {"heading, editing", false, true, StraightUpdate(UI_HEADING, 0), -1, "OverwriteExistingTrackPopup", false},
        {"auto-B distance 4", false, false, StraightUpdate(UI_AUTO_B_DISTANCE, 4), 2, nullptr, false},
        {"auto-B distance", false, false, StraightUpdate(UI_AUTO_B_DISTANCE, 0), 3, nullptr, false},
        {"auto-B distance, searching", true, false, StraightUpdate(UI_AUTO_B_DISTANCE, 4, 12.5), 5, nullptr, false},
        {"auto-B distance, lost", true, false, StraightUpdate(UI_AUTO_B_DISTANCE, 3), -1,
         "ABLineDefinitionProblemAlarm1", false},
        {"auto-B error", false, false, StraightUpdate(UI_AUTO_B_ERROR, 13), 1, "ABLineDefinitionProblemAlarm3", false},
        {"A entered", false, false, StraightUpdate(UI_A_LATLONG, 0), 4, nullptr, false},
        {"auto-B point set", true, false, StraightUpdate(UI_AUTO_B_POINT_SET, 0), -1, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        SetMode(2);
        // Clears the requests made while setting the mode, so they cannot satisfy the check for
        // the answer's own request.
        States().Reset();
        if (c.autoB)
            Post(StraightUpdate(UI_AUTO_B_POINT, 0));
        Model().SaveEditCopy(c.editCopy);
        MaskManagerCloseAllPopupsAndWarnings();
        ExpectAnswer(c.answer, c.state, c.shown);
        const Events sent = Sent();
        EXPECT_EQ(sent.size(), c.saved ? 1u : 0u);
        // A failed EXPECT does not end the test, so the first element is read only when there is
        // one.
        if (c.saved && !sent.empty()) {
            EXPECT_EQ(sent[0].second, UI_SAVE_TRACK);
        }
        KXMainCoordinator::Delete();
        Pump();
    }
}

TEST_F(HomeKeys, TheAutoBDistanceFollowsTheSearch)
{
    Start();
    SetMode(2);
    KXStraightTrackHandlers& straight = Guidance().GetHomePageSoftKeyMask().GetStraightTrackHandlers();
    Post(StraightUpdate(UI_AUTO_B_POINT, 0));
    EXPECT_TRUE(straight.IsAutoBActive());
    // Code 4 while searching keeps the search going: the distance of 12.5 is shown and state 5
    // requested.
    Post(StraightUpdate(UI_AUTO_B_DISTANCE, 4, 12.5));
    EXPECT_TRUE(Guidance().GetMessageControl().IsCurveValueShown());
    EXPECT_TRUE(Requested(5));
    // A message cut before the distance keeps the value shown.
    Post(Answer(kStraight, 40, UI_AUTO_B_DISTANCE));
    EXPECT_TRUE(Guidance().GetMessageControl().IsCurveValueShown());
    // A new A point ends the search, which must also take the distance off the screen.
    Post(StraightUpdate(UI_A_POINT, 0));
    EXPECT_FALSE(straight.IsAutoBActive());
    EXPECT_FALSE(Guidance().GetMessageControl().IsCurveValueShown());
}

TEST_F(HomeKeys, TrackAnswersSelectTheTrackAndShowItsLines)
{
    Start();
    SetMode(2);
    // The lines need the GPS, so it is switched on first. Otherwise their absence during recording
    // would not show that recording hides them.
    SetGPSState(1);
    KXMappingCoordinator& mapping = Main().GetMappingCoordinator();
    Post(NameId(kStraight, UI_ADD_TRACK, 0, "Headland"));
    EXPECT_EQ(Model().GetSelectedTrack().GetName(), "Headland");
    EXPECT_EQ(Model().GetSelectedTrack().GetID(), BDC_ERID(kTrackId));
    EXPECT_TRUE(Guidance().IsCurveRecordingActive());
    EXPECT_TRUE(Requested(1));
    // While recording, no lines.
    EXPECT_EQ(mapping.GetMapView().GetVisibleMask() & KXMappingCoordinator::kGuidanceLineLayers, 0u);

    // Set by hand so that the save answer has something to clear; the delayed reset below is
    // prepared the same way for the delete answer.
    Guidance().GetMessageControl().SetFadePending(true);
    Post(NameId(kStraight, UI_SAVE_TRACK, 0, "Headland"));
    EXPECT_FALSE(Guidance().IsCurveRecordingActive());
    EXPECT_FALSE(Guidance().GetMessageControl().IsFadePending());
    EXPECT_GE(Count("KXGuidanceMessageControl set fade pending 0"), 1u);
    // The recording has ended and the GPS is on, so the straight line is drawn again.
    EXPECT_NE(mapping.GetMapView().GetVisibleMask() & KXMappingCoordinator::kStraightLineLayer, 0u);

    Guidance().GetMessageControl().SetPageStateResetDelayed(true);
    Post(NameId(kStraight, UI_DELETE_TRACK, 0, ""));
    EXPECT_FALSE(Guidance().GetMessageControl().IsPageStateResetDelayed());
    EXPECT_GE(Count("KXGuidanceMessageControl page state reset delayed 0"), 1u);

    Post(NameId(kStraight, UI_CHANGE_TRACK, 0, "Second"));
    EXPECT_EQ(Model().GetSelectedTrack().GetName(), "Second");
    Post(StraightUpdate(UI_EDIT_TRACK, 0));
    EXPECT_TRUE(Guidance().IsCurveRecordingActive());
    // Losing the GPS during the edit must not drop the requested page state 1.
    SetGPSState(0);
    EXPECT_TRUE(Requested(1));
    EXPECT_EQ(mapping.GetMapView().GetVisibleMask() & KXMappingCoordinator::kGuidanceLineLayers, 0u);
}

TEST_F(HomeKeys, ATrackNameIsReadToItsZeroAtMost25BytesAndNeverPastTheMessage)
{
    struct Case {
        const char* what;
        std::size_t length;
        std::string text;  // written from byte 48, no zero added
        std::string name;
        bool id;
    };
    // The text starts at byte 48, so 76 bytes leave room for 28 characters, of which 25 are kept.
    // At 52 bytes four remain, and at 48 none, though the id in bytes 32 to 47 is complete. At 40
    // the id is cut off halfway and must not be reported.
    const Case cases[] = {
        {"terminated", 76, std::string("North\0junk", 10), "North", true},
        {"unterminated", 76, std::string(28, 'x'), std::string(25, 'x'), true},
        {"cut", 52, "abcd", "abcd", true},
        {"no name", 48, "", "", true},
        {"no id", 40, "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Message(kStraight, std::uint32_t(c.length));
        const std::uint32_t event = UI_CHANGE_TRACK;
        std::memcpy(bytes.data() + 20, &event, 4);
        if (c.length >= 48)
            std::memcpy(bytes.data() + 32, kTrackId, 16);
        // Copies no more than the message has room for after byte 48, so the test does not write
        // past its own buffer.
        std::memcpy(bytes.data() + 48, c.text.data(),
                    std::min(c.text.size(), c.length >= 48 ? c.length - 48 : std::size_t(0)));
        const KXTrackModeAnswer answer(IPCMessage(bytes.data(), bytes.size()));
        EXPECT_EQ(answer.name, c.name);
        EXPECT_EQ(answer.hasId, c.id);
        // The longest case has 76 bytes, which ends before the distance at 88.
        EXPECT_FALSE(answer.hasAutoBDistance);
    }
}

TEST_F(HomeKeys, ABCurveAndCircleAnswers)
{
    struct Case {
        const char* what;
        std::int32_t mode;
        Bytes answer;
        std::int32_t state;
        const char* shown;
        std::uint32_t sent;  // 0: nothing
    };
    // A problem code normally means state -1 and a page to explain it. The invalid curve also
    // sends UI_EDIT_TRACK, where the valid one sends UI_SAVE_TRACK. For the generating answer it
    // is the byte at 32, set to 1, that goes with state 10.
    const Case cases[] = {
        {"curve invalid", 4, Answer(kABCurve, 80, UI_AB_CURVE_VALIDATED).Put(24, 7u), -1, "InvalidTrackPopup",
         UI_EDIT_TRACK},
        {"curve valid", 4, Answer(kABCurve, 80, UI_AB_CURVE_VALIDATED), -1, nullptr, UI_SAVE_TRACK},
        {"generating", 4, Answer(kABCurve, 40, UI_AB_CURVE_GENERATING_PATH).Put<std::uint8_t>(32, 1), 10, nullptr, 0},
        {"too far", 4, Answer(kABCurve, 80, UI_AB_CURVE_TOO_FAR), -1, "ABCurveTooFarAlarm", 0},
        {"curve start", 4, Answer(kABCurve, 28, UI_START_RECORDING), 8, nullptr, 0},
        {"curve start, no memory", 4, Answer(kABCurve, 28, UI_START_RECORDING).Put(24, 9u), -1, "NoMemoryAlarm", 0},
        {"curve pause", 4, Answer(kABCurve, 28, UI_PAUSE_RECORDING), 9, nullptr, 0},
        {"curve added", 4, NameId(kABCurve, UI_ADD_TRACK, 0, "C"), 7, nullptr, 0},
        {"curve added, no GPS", 4, NameId(kABCurve, UI_ADD_TRACK, 2, "C"), -1, "NotAvailableWithNoGPS", 0},
        {"stop ready", 5, Answer(kCircle, 80, UI_CIRCLE_DEFINITION_STOP_READY), 17, nullptr, 0},
        {"circle stop", 5, Answer(kCircle, 80, UI_STOP_RECORDING), -1, nullptr, UI_SAVE_TRACK},
        {"circle stop, problem", 5, Answer(kCircle, 80, UI_STOP_RECORDING).Put(24, 8u), -1,
         "CircleDefinitionProblemAlarm2", 0},
        {"centre entered", 5, Answer(kCircle, 80, UI_CENTER_LATLONG).Put(24, 3u), -1, "CircleDefinitionProblemAlarm1",
         0},
        {"circle start", 5, Answer(kCircle, 80, UI_START_RECORDING), 16, nullptr, 0},
        {"circle start, no GPS", 5, Answer(kCircle, 80, UI_START_RECORDING).Put(24, 1u), -1, "NotAvailableWithNoGPS",
         0},
        {"circle added", 5, NameId(kCircle, UI_ADD_TRACK, 0, "R"), 15, nullptr, 0},
        {"circle edit", 5, Answer(kCircle, 80, UI_EDIT_TRACK), 15, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start();
        SetMode(c.mode);
        States().Reset();
        MaskManagerCloseAllPopupsAndWarnings();
        ExpectAnswer(c.answer, c.state, c.shown);
        const Events sent = Sent();
        if (c.sent == 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            // Must stop the test when the count is wrong, because the next line reads the first
            // element.
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].second, c.sent);
        }
        KXMainCoordinator::Delete();
        Pump();
    }
}

TEST_F(HomeKeys, AdaptiveCurveAnswers)
{
    Start();
    SetMode(3);
    KXLeftMapDataMask& left = Main().GetMappingCoordinator().GetLeftMapMask();
    // The answers build on one another in a single run: start gives state 13 and left page 1,
    // pause gives 14 and 2, and stop brings the left page back to 0.
    Post(Answer(kAdaptive, 80, UI_START_RECORDING));
    EXPECT_TRUE(Guidance().IsCurveRecordingActive());
    EXPECT_TRUE(Requested(13));
    EXPECT_EQ(left.GetLeftPageState(), 1);
    Post(Answer(kAdaptive, 80, UI_PAUSE_RECORDING));
    EXPECT_TRUE(Requested(14));
    EXPECT_EQ(left.GetLeftPageState(), 2);
    Post(Answer(kAdaptive, 80, UI_STOP_RECORDING));
    EXPECT_FALSE(Guidance().IsCurveRecordingActive());
    EXPECT_EQ(left.GetLeftPageState(), 0);

    // The memory warnings follow the fault's flag.
    Post(Answer(kAdaptive, 40, UI_FAULT_MESSAGE).Put(24, 4u).Put<std::uint8_t>(32, 1));
    EXPECT_EQ(Visible(), Page("LowMemoryAlarm"));
    Post(Answer(kAdaptive, 40, UI_FAULT_MESSAGE).Put(24, 4u).Put<std::uint8_t>(32, 0));
    EXPECT_NE(Visible(), Page("LowMemoryAlarm"));

    // Recording mode: a new mode clears the popup-shown flag.
    Model().SetPopupShown(true);
    // Posts the mode already in force, which counts as no change and leaves the flag set. The next
    // answer carries 2, which has to differ from the current mode for the flag to be cleared.
    Post(Answer(kAdaptive, 40, UI_CURVED_TRACK_RECORDING_MODE).Put(24, std::uint32_t(Model().GetCurveRecordingMode())));
    EXPECT_TRUE(Model().IsPopupShown());
    Post(Answer(kAdaptive, 40, UI_CURVED_TRACK_RECORDING_MODE).Put(24, 2u));
    EXPECT_EQ(Model().GetCurveRecordingMode(), 2);
    EXPECT_FALSE(Model().IsPopupShown());
}

TEST_F(HomeKeys, ExistingCurveDataAsksUnlessRepeatModeIsOn)
{
    Start();
    SetMode(3);
    // Repeat on: nothing shown.
    Post(Answer(kAdaptive, 40, UI_CURVE_REPEAT_MODE).Put<std::uint8_t>(32, 1));
    MaskManagerCloseAllPopupsAndWarnings();
    // The page in front is remembered after the popups are closed, so "nothing shown" means that
    // this page stays, whichever it is.
    const std::uint16_t shown = Visible();
    Model().SetPopupShown(true);
    Drain(businessLogic);
    Post(Answer(kAdaptive, 40, UI_TRACK_EXISTS).Put<std::uint8_t>(32, 1));
    EXPECT_EQ(Visible(), shown);
    // The flag is cleared even though repeat mode kept the page from being shown.
    EXPECT_FALSE(Model().IsPopupShown());
    EXPECT_TRUE(Sent().empty());
    // Repeat off: the data-exists page.
    Post(Answer(kAdaptive, 40, UI_CURVE_REPEAT_MODE).Put<std::uint8_t>(32, 0));
    Post(Answer(kAdaptive, 40, UI_TRACK_EXISTS).Put<std::uint8_t>(32, 1));
    EXPECT_EQ(Visible(), Page("KXCurveTrackDataExists"));
    // No data: repeat mode off is sent.
    Post(Answer(kAdaptive, 40, UI_TRACK_EXISTS).Put<std::uint8_t>(32, 0));
    // Covers the three answers posted since the last look at the queue. Exactly one event means
    // that neither switching repeat mode off nor the data-exists page sent anything.
    EXPECT_EQ(Sent(), (Events{{kAdaptive, UI_CURVE_REPEAT_MODE}}));
}

TEST_F(HomeKeys, ARowFinderAnswerWithoutGPSShowsTheNotice)
{
    Start();
    // Code 1 brings no notice here, while code 2 does. The code for a missing GPS depends on the
    // message: a circle start uses 1 and an adaptive start 19, so the handlers cannot share one
    // test for it.
    Post(Answer(kRowFinder, 28, UI_ROW_FINDER).Put(24, 1u));
    EXPECT_NE(Visible(), Page("NotAvailableWithNoGPS"));
    Post(Answer(kRowFinder, 28, UI_ROW_FINDER).Put(24, 2u));
    EXPECT_EQ(Visible(), Page("NotAvailableWithNoGPS"));
}

}  // namespace
