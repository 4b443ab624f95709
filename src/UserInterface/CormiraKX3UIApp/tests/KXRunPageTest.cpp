/*
 * Drives the run page through the UIApp fixture and checks it from two sides: the getters of the
 * page-state, message and run-page controllers, and the raw command bytes that reach the terminal.
 * Most tests follow one path: Create(), a call to terminal.Sent() that empties the list of
 * commands, one action, then a second Sent() that holds only what the action caused. What goes out
 * while Advance() moves the clock is looked up in sent instead. Within a test the steps build on
 * each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;
using uisupport_test::Attribute;

namespace {

// Attribute number given to Attribute(). With object 2285 its value is the text to show, and
// 0xFFFF stands for no text.
constexpr std::uint8_t kVariableReference = 6;
constexpr std::uint8_t kFontAttributes = 4;

class RunPage : public UIApp {
protected:
    // Language and unit system are set through static functions, so they are not tied to one
    // instance. Setting them before every test body keeps a test independent of what an earlier
    // one left behind.
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    }
    // This accessor and the next go through Main(), so a test calls Create() before it uses them.
    KXPageStateController& PageState() { return Main().GetPageStateController(); }
    KXGuidanceMessageControl& Messages() { return Main().GetGuidanceCoordinator().GetMessageControl(); }
    // The soft key mask each run-page mask was last given.
    std::map<std::uint16_t, std::uint16_t> SoftKeys(const std::vector<Bytes>& commands)
    {
        std::map<std::uint16_t, std::uint16_t> keys;
        // Ids and masks travel low byte first: the bytes 07 10 give 0x1007 = 4103, and 90 0F give
        // 0x0F90 = 3984. The size check guards the read of c[5]. When a mask is set twice, the
        // later command overwrites the earlier one, so the map holds the final state.
        for (const Bytes& c : commands)
            if (c.size() >= 6 && c[0] == 0xAE && c[1] == 1)
                keys[std::uint16_t(c[2] | c[3] << 8)] = std::uint16_t(c[4] | c[5] << 8);
        return keys;
    }
    static Bytes ShowHide(std::uint16_t id, bool show)
    {
        // The layout must match to the last byte, since Contains() compares whole commands.
        // ShowHide(1461, true) gives A0 B5 05 01 and four bytes of FF, because 1461 is 0x05B5.
        return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
    }
    static bool Contains(const std::vector<Bytes>& commands, const Bytes& command)
    {
        // Neither position nor number of occurrences counts. A false result means that this exact
        // command was not sent; another command for the same object may still be in the list.
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
    // The four normal run-page masks and their full twins.
    static std::map<std::uint16_t, std::uint16_t> AllEight(std::uint16_t softKeys)
    {
        // Compared with SoftKeys() as a whole map, so a mask that was left out fails the test just
        // as a wrong value does.
        return {{4103, softKeys}, {2077, softKeys}, {1338, softKeys}, {4240, softKeys},
                {4123, softKeys}, {4231, softKeys}, {4234, softKeys}, {4237, softKeys}};
    }
};

TEST_F(RunPage, TheHighestPriorityRequestWinsAndAWithdrawalBringsBackTheNext)
{
    Create();
    // The lower level number has the higher priority. A new page holds state 0 as its request at
    // level 2, and levels 0 and 1 are empty.
    EXPECT_EQ(PageState().CurrentState(), 0);
    EXPECT_EQ(PageState().CurrentLevel(), 2);
    EXPECT_EQ(PageState().GetRequest(0), KXPageStateController::kNoState);
    EXPECT_EQ(PageState().GetRequest(1), KXPageStateController::kNoState);
    EXPECT_EQ(PageState().GetRequest(2), 0);
    // Without guidance GPS object 2285 gets the default 1472, as the end of this test checks, so
    // validity is set before the texts of the single states are expected there.
    PageState().SetGuidanceGPSState(true);
    terminal.Sent();

    // Level 0 (state 21: its message does not fade) wins at once.
    PageState().SetState(21);
    std::vector<Bytes> commands = terminal.Sent();
    EXPECT_EQ(SoftKeys(commands), AllEight(3984));
    EXPECT_TRUE(Contains(commands, Attribute(2285, kVariableReference, 3483)));
    // A level-1 request under it is kept and shows nothing.
    PageState().SetState(5);
    EXPECT_TRUE(terminal.Sent().empty());
    EXPECT_EQ(PageState().CurrentState(), 21);
    EXPECT_EQ(PageState().GetRequest(1), 5);
    // The same state again changes nothing on the screen.
    PageState().SetState(21);
    EXPECT_TRUE(terminal.Sent().empty());
    // Withdrawn: the level-1 request comes through.
    PageState().ClearLevel(0);
    // The level is cleared within the call because no text is fading. During a fade, ClearLevel(1)
    // is put off until the fade ends.
    commands = terminal.Sent();
    EXPECT_EQ(PageState().CurrentState(), 5);
    EXPECT_EQ(SoftKeys(commands), AllEight(1397));
    EXPECT_TRUE(Contains(commands, Attribute(2285, kVariableReference, 2277)));
    // Withdrawing a level that does not win shows nothing.
    PageState().ClearLevel(2);
    EXPECT_TRUE(terminal.Sent().empty());
    // With nothing requested at any level the base state wins again.
    PageState().ClearLevel(1);
    for (int level = 0; level < 3; ++level)
        EXPECT_EQ(PageState().GetRequest(level), KXPageStateController::kNoState) << level;
    // State 0 comes back although level 2 was cleared too and its request is kNoState, so the base
    // state is a fallback and does not depend on a stored request.
    EXPECT_EQ(PageState().CurrentState(), 0);
    EXPECT_EQ(SoftKeys(terminal.Sent()), AllEight(1336));

    // Without a valid guidance GPS the default message shows.
    PageState().SetGuidanceGPSState(false);
    EXPECT_TRUE(Contains(terminal.Sent(), Attribute(2285, kVariableReference, 1472)));
    EXPECT_FALSE(Main().GetMappingCoordinator().GetLeftMapMask().IsMessageAreaActive());
}

TEST_F(RunPage, AStateWithoutARowIsRefusedAndLogged)
{
    Create();
    PageState().SetState(3);
    terminal.Sent();
    // A refused state leaves both the current state and the screen as they were; the extreme
    // negative value must not get through any more than -1 does.
    for (std::int32_t state : {23, -1, 1000, std::numeric_limits<std::int32_t>::min()}) {
        PageState().SetState(state);
        EXPECT_EQ(PageState().CurrentState(), 3) << state;
    }
    EXPECT_TRUE(terminal.Sent().empty());
    // Each refused call logs once. The full text matches the entry for 23 alone, the shorter
    // prefix the entries of all four.
    EXPECT_EQ(Count("KXPageStateController::SetState ERROR! state 23"), 1u);
    EXPECT_EQ(Count("KXPageStateController::SetState ERROR!"), 4u);
}

TEST_F(RunPage, TheModeChoosesTheRunPagesSoftKeys)
{
    Create();
    // The state stays at 12 through all cases, so the differences in soft keys come from the mode
    // alone.
    PageState().SetState(12);
    struct Case {
        std::int32_t mode;
        std::map<std::uint16_t, std::uint16_t> softKeys;
    };
    // In mode 1 the masks differ among themselves, but each full mask gets the value of its normal
    // twin, for example 5662 for both 4103 and 4123. Modes 4 and -1 are not refused as an unknown
    // state is: GetMode() returns them and all eight masks get 65535.
    const Case cases[] = {
        {0, AllEight(4205)},
        {1,
         {{4103, 5662},
          {2077, 5693},
          {1338, 5693},
          {4240, 6205},
          {4123, 5662},
          {4231, 5693},
          {4234, 5693},
          {4237, 6205}}},
        {2, AllEight(5708)},
        {3, AllEight(7685)},
        {4, AllEight(65535)},
        {-1, AllEight(65535)},
    };
    for (const Case& c : cases) {
        terminal.Sent();
        PageState().SetMode(c.mode);
        EXPECT_EQ(SoftKeys(terminal.Sent()), c.softKeys) << c.mode;
        EXPECT_EQ(PageState().GetMode(), c.mode);
    }
}

TEST_F(RunPage, AWithdrawalWhileTheTextFadesWaitsForTheFadeAndThenClearsLevelOne)
{
    Create();
    PageState().SetGuidanceGPSState(true);
    PageState().SetState(1);  // message 2226, fading
    EXPECT_EQ(Messages().GetOnScreenText(), 2226);
    EXPECT_TRUE(Messages().IsFadePending());
    // The request must outlive this call: it stays at level 1 and only a delayed reset is noted,
    // so the page does not change under a text that is still fading.
    PageState().ClearLevel(1);
    EXPECT_EQ(PageState().GetRequest(1), 1);
    EXPECT_TRUE(Messages().IsPageStateResetDelayed());
    EXPECT_EQ(Count("KXGuidanceMessageControl page state reset delayed 1"), 1u);

    // After 9000 ms the fade still runs, and after 9000 + 1500 = 10500 ms it is over. The end of
    // the fade carries out the noted reset and empties the text.
    Advance(9000);
    EXPECT_EQ(PageState().GetRequest(1), 1);
    Advance(1500);
    EXPECT_EQ(PageState().GetRequest(1), KXPageStateController::kNoState);
    EXPECT_EQ(PageState().CurrentState(), 0);
    EXPECT_FALSE(Messages().IsPageStateResetDelayed());
    EXPECT_FALSE(Messages().IsFadePending());
    EXPECT_EQ(Count("KXGuidanceMessageControl reset page state by priority in on screen text timer event"), 1u);
    EXPECT_EQ(Messages().GetOnScreenText(), 0xFFFF);
}

TEST_F(RunPage, ARepeatedTextDoesNotRestartTheFade)
{
    Create();
    Messages().SetOnScreenText(2275, true);
    EXPECT_EQ(Messages().GetFadeTimerStarts(), 1u);
    Advance(6000);
    Messages().SetOnScreenText(2275, true);
    EXPECT_EQ(Messages().GetFadeTimerStarts(), 1u);
    // This is 6000 + 4500 = 10500 ms after the first call but only 4500 ms after the repeat. A
    // fade restarted by the repeat would still be showing 2275 here.
    Advance(4500);
    EXPECT_EQ(Messages().GetOnScreenText(), 0xFFFF);
    EXPECT_TRUE(Contains(sent, Attribute(2285, kVariableReference, 0xFFFF)));
    // A text that does not fade stops the fade and stays.
    Messages().SetOnScreenText(2276, true);
    Messages().SetOnScreenText(2277, false);
    EXPECT_FALSE(Messages().IsFadePending());
    // Longer than a whole fade, so a timer left over from 2276 would have replaced 2277 with
    // 0xFFFF by now.
    Advance(12000);
    EXPECT_EQ(Messages().GetOnScreenText(), 2277);
}

TEST_F(RunPage, TheTrackChangeNumberShowsThreeDigitsAndMinusOneHidesIt)
{
    Create();
    terminal.Sent();
    // The field has three digits, so 1000 is limited to 999.
    Messages().SetTrackChange(1000, 2);
    std::vector<Bytes> commands = terminal.Sent();
    EXPECT_EQ(Messages().GetTrackChangeNumberField().GetValueAsDouble(), 999.0);
    EXPECT_TRUE(Contains(commands, ShowHide(1461, true)));
    EXPECT_TRUE(Contains(commands, ShowHide(1473, true)));
    EXPECT_TRUE(Contains(commands, Attribute(1475, kVariableReference, 4643)));
    Messages().SetTrackChange(12, 2);
    commands = terminal.Sent();
    EXPECT_EQ(Messages().GetTrackChangeNumberField().GetValueAsDouble(), 12.0);
    // The number is already visible, so a new value changes the field without a second show
    // command.
    EXPECT_FALSE(Contains(commands, ShowHide(1461, true)));
    Messages().SetTrackChange(-1, 0);
    commands = terminal.Sent();
    EXPECT_TRUE(Contains(commands, ShowHide(1461, false)));
    EXPECT_TRUE(Contains(commands, ShowHide(1473, false)));
    // The field keeps the -1 itself; hiding is done by the two commands and not by a special value
    // on the display.
    EXPECT_EQ(Messages().GetTrackChangeNumberField().GetValueAsDouble(), -1.0);
}

TEST_F(RunPage, APersistentExitTextWinsOverTheTimedOne)
{
    Create();
    terminal.Sent();
    Messages().SetPersistentExitText(2396);
    EXPECT_TRUE(Contains(terminal.Sent(), ShowHide(1489, true)));
    // While a persistent text is set, neither setting nor clearing the timed text may reach the
    // terminal, hence the empty list below.
    Messages().SetExitCodeText(5602);
    EXPECT_EQ(Messages().GetShownExitText(), 2396);
    Messages().SetExitCodeText(0xFFFF);
    EXPECT_EQ(Messages().GetShownExitText(), 2396);
    EXPECT_TRUE(terminal.Sent().empty());

    // Without it the timed text shows and goes when its 3 s are over.
    Messages().SetPersistentExitText(0xFFFF);
    Messages().SetExitCodeText(7658);
    Messages().StartExitTextTimer();
    std::vector<Bytes> commands = terminal.Sent();
    EXPECT_TRUE(Contains(commands, Attribute(1824, kVariableReference, 7658)));
    EXPECT_TRUE(Contains(commands, Attribute(6139, kVariableReference, 7658)));
    // 500 ms past the 3 s of the timer. The hide command is sent when it runs out, so it is looked
    // up in sent.
    Advance(3500);
    EXPECT_EQ(Messages().GetShownExitText(), 0xFFFF);
    EXPECT_TRUE(Contains(sent, ShowHide(1489, false)));
}

TEST_F(RunPage, TheTurnPredictorsStateSwitchesItsIndicatorsAndFont)
{
    Create();
    struct Case {
        std::int32_t state;
        std::uint16_t font;  // 0: unchanged
        std::vector<std::uint16_t> shown;
        std::vector<std::uint16_t> hidden;
    };
    // An empty list makes no claim: the rows for states 3 and 4 check the font and leave the
    // indicators open. States 5 and 6 share a font and differ in which of 1497 and 1498 is shown.
    const Case cases[] = {
        {2, 0, {1494, 1495, 1496}, {1497, 1498}},
        {3, 5738, {}, {}},
        {4, 5744, {}, {}},
        {5, 5735, {1494, 1496, 1497}, {1495, 1498}},
        {6, 5735, {1494, 1496, 1498}, {1495, 1497}},
        {1, 0, {}, {1494}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        terminal.Sent();
        Messages().ShowTurnPredictor(25000.0, c.state, false);
        const std::vector<Bytes> commands = terminal.Sent();
        EXPECT_EQ(Messages().GetTurnPredictorState(), c.state);
        for (std::uint16_t id : {1572, 1586, 1559})
            EXPECT_EQ(Contains(commands, Attribute(id, kFontAttributes, c.font)), c.font != 0) << id;
        for (std::uint16_t id : c.shown)
            EXPECT_TRUE(Contains(commands, ShowHide(id, true))) << id;
        for (std::uint16_t id : c.hidden)
            EXPECT_TRUE(Contains(commands, ShowHide(id, false))) << id;
        // With the predictor off the distance is left as it was.
        EXPECT_FALSE(Messages().GetTurnPredictorDistanceField().IsDrawn());
    }
    // The distance goes in as millimetres: 25000.0 / 1000 reads back as 25 m.
    Messages().ShowTurnPredictor(25000.0, 1, true);
    EXPECT_EQ(Messages().GetTurnPredictorDistanceField().GetDomainTag(), 95u);
    double metres = 0.0;
    EXPECT_TRUE(const_cast<UINumberField&>(Messages().GetTurnPredictorDistanceField()).GetValueInUnit("m", metres));
    EXPECT_DOUBLE_EQ(metres, 25.0);
}

TEST_F(RunPage, EqualDoublesHasNoTolerance)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero and minus zero differ in their sign bit and NaN is unequal even to itself, so the
    // function has to behave like == and not like a comparison of bytes. The nextafter() case is
    // the smallest step above 1.0.
    EXPECT_TRUE(EqualDoubles(0.0, -0.0));
    EXPECT_TRUE(EqualDoubles(1.5, 1.5));
    EXPECT_FALSE(EqualDoubles(1.0, std::nextafter(1.0, 2.0)));
    EXPECT_FALSE(EqualDoubles(nan, nan));
}

TEST_F(RunPage, ModeZeroSetsTheGuidanceShortcutsAndModesOneAndTwoLeaveThem)
{
    KXMainCoordinator& main = Create();
    KXRunPageController& run = main.GetRunPageController();
    std::int32_t value = 0;
    // These modes run before mode 0 has stored anything, so a false from GetShortcut() shows that
    // neither of them sets a shortcut itself.
    for (std::int32_t mode : {1, 2}) {
        PageState().SetMode(mode);
        run.UpdateShortcutDispositions();
        for (std::int32_t shortcut : {1, 2, 3, 4, 6, 7, 9, 11, 13})
            EXPECT_FALSE(run.GetShortcut(shortcut, value)) << mode << " " << shortcut;
    }
    PageState().SetMode(0);
    terminal.Sent();
    run.UpdateShortcutDispositions();
    const std::vector<Bytes> commands = terminal.Sent();
    // The values checked here are the shortcut number times 1000 plus a variant: 3 * 1000 + 1 =
    // 3001, and 6003 for the row finder's icon below.
    const std::map<std::int32_t, std::int32_t> expected = {{1, 1000}, {3, 3001}, {6, 6000}, {7, 7001}, {13, 13000}};
    for (const auto& [shortcut, v] : expected) {
        // ASSERT and not EXPECT, because value has a meaning only when the lookup succeeds.
        ASSERT_TRUE(run.GetShortcut(shortcut, value)) << shortcut;
        EXPECT_EQ(value, v) << shortcut;
    }
    EXPECT_TRUE(Contains(commands, uisupport_test::Numeric(4200, 7693)));
    EXPECT_TRUE(Contains(commands, uisupport_test::Numeric(1486, 65535)));
    EXPECT_FALSE(run.GetShortcut(11, value));
    // Row finder: its icon on shortcut 6.
    const Bytes rowFinder = Message(0x02030008, 40, {1, 0, 0, 0, 1, 0, 0, 0});
    Main().ProcessMessage(IPCMessage(rowFinder.data(), rowFinder.size()));
    // The message alone is not expected to move the shortcut; it is read again only after this
    // update.
    run.UpdateShortcutDispositions();
    ASSERT_TRUE(run.GetShortcut(6, value));
    EXPECT_EQ(value, 6003);
}

TEST_F(RunPage, TheToggleDirectionShortcutFollowsTheSteeringUnit)
{
    using S = KXSteeringAvailability;
    struct Case {
        const char* what;
        S steering;
        std::int32_t expected;
    };
    // Builds a row from a default S, so each row names just the fields that differ from the
    // defaults.
    auto make = [](auto change) {
        S s;
        change(s);
        return s;
    };
    // 11000 hides the toggle and 11003 marks it unusable. Where it can be used, direction 0 gives
    // 11001 and directions 1 and 2 give 11002.
    const Case cases[] = {
        {"no unit, guidance off, direction unknown", make([](S& s) { s.vehicleDirection = 0; }), 11001},
        {"no unit, reversing", make([](S& s) { s.vehicleDirection = 2; }), 11002},
        {"no unit, direction unknown to it", make([](S&) {}), 11003},
        {"the GPS knows the direction: hidden", make([](S& s) { s.navigationDirection = 1; }), 11000},
        {"integrated steering: hidden", make([](S& s) { s.qji = true; }), 11000},
        {"retrofit kit that allows it", make([](S& s) {
             s.qju = true;
             s.qjuAllowsToggle = true;
             s.trackingMode = 2;
             s.vehicleDirection = 1;
         }),
         11002},
        {"retrofit kit that does not", make([](S& s) {
             // Without qjuAllowsToggle even direction 0 ends in 11003, where the units that allow
             // the toggle give 11001.
             s.qju = true;
             s.trackingMode = 2;
             s.vehicleDirection = 0;
         }),
         11003},
        {"compensation unit that allows it", make([](S& s) {
             s.compQJ = true;
             s.compQJAllowsToggle = true;
             s.trackingMode = 4;
             s.vehicleDirection = 0;
         }),
         11001},
        {"steering controller, not engaged", make([](S& s) {
             s.vivi = true;
             s.trackingMode = 2;
             s.vehicleDirection = 0;
         }),
         11001},
        {"steering controller, engaged", make([](S& s) {
             s.vivi = true;
             // The only difference from the row above, and it turns 11001 into 11003.
             s.helmsureEngaged = true;
             s.trackingMode = 2;
             s.vehicleDirection = 0;
         }),
         11003},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KXRunPageController::ToggleDirectionValue(c.steering), c.expected) << c.what;

    struct Sensitivity {
        const char* what;
        S steering;
        bool shown;
    };
    // The kit takes the sensitivity away from integrated steering only while guidance is off; with
    // trackingMode 2 it shows again. On its own the kit never brings it up.
    const Sensitivity sensitivity[] = {
        {"nothing", S{}, false},
        {"integrated, guidance off, no kit", make([](S& s) { s.qji = true; }), true},
        {"integrated, guidance off, with kit", make([](S& s) {
             s.qji = true;
             s.qju = true;
         }),
         false},
        {"integrated, guiding, with kit", make([](S& s) {
             s.qji = true;
             s.qju = true;
             s.trackingMode = 2;
         }),
         true},
        {"compensation unit", make([](S& s) { s.compQJ = true; }), true},
        {"steering controller", make([](S& s) { s.vivi = true; }), true},
        {"retrofit kit alone", make([](S& s) { s.qju = true; }), false},
    };
    for (const Sensitivity& c : sensitivity)
        EXPECT_EQ(KXRunPageController::ShowsSteeringSensitivity(c.steering), c.shown) << c.what;

    // In mode 3 the visible toggle first shows its forward icon, then the
    // final state: here both icons unusable. A key has no enabled state on
    // the terminal: their labels are greyed over instead, and no Enable or
    // Disable Object is sent for a key.
    Create();
    Main().GetGPSDataModel().SetDirectionOfTravel(3);
    PageState().SetMode(3);
    terminal.Sent();
    Main().GetRunPageController().UpdateShortcutDispositions();
    const std::vector<Bytes> commands = terminal.Sent();
    EXPECT_TRUE(Contains(commands, uisupport_test::Numeric(7687, 4412)));
    EXPECT_TRUE(Contains(commands, uisupport_test::ShowHide(kx3::cormira::VehicleForwardKeyUnusable.id, true)));
    EXPECT_TRUE(Contains(commands, uisupport_test::ShowHide(kx3::cormira::VehicleReverseKeyUnusable.id, true)));
    // Checks every command of the update, whatever object it is for: none may start with 0xA1, the
    // Enable/Disable Object command.
    for (const Bytes& c : commands)
        EXPECT_NE(c[0], 0xA1) << ::testing::PrintToString(c);
    // Going forward, the forward key's label is whole again.
    Main().GetGPSDataModel().SetSteeringUnitGear(0);
    Main().GetRunPageController().UpdateShortcutDispositions();
    const std::vector<Bytes> forward = terminal.Sent();
    EXPECT_TRUE(Contains(forward, uisupport_test::ShowHide(kx3::cormira::VehicleForwardKeyUnusable.id, false)));
    for (const Bytes& c : forward)
        EXPECT_NE(c[0], 0xA1) << ::testing::PrintToString(c);
    // These two look at the commands of the first update, taken before the gear was set, and not
    // at those in forward.
    EXPECT_TRUE(Contains(commands, uisupport_test::Numeric(7691, 65535)));
    EXPECT_TRUE(Contains(commands, uisupport_test::Numeric(7692, 65535)));
}

}  // namespace
