/*
 * Raises the guidance warnings and popups, answers them as the operator would and checks both the
 * visible page and the messages that reach the business logic. Faults arrive as reports built by
 * Update, or a warning is shown directly by name. PageEvent, Release and Check play the operator,
 * and SentToBusinessLogic empties the queue and returns what was sent. As that queue is shared by
 * all steps of a test, it is drained before an action whose messages are to be compared exactly.
 * The last tests cover the general settings wizard in the same way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GuidanceData/GuidanceTypes.hpp"
#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"

using namespace uiapp_test;

namespace {

constexpr std::uint32_t kUpdate = 0x02030008;
// Messages of this type have the same layout as kUpdate here: event at 20, fault number at 24 and
// flag at 32.
constexpr std::uint32_t kHelmsure = 0x0203000F;

// Builds a 40-byte message with the event at 20 and copies value in at the given offset. Update(1,
// 24, {2, 0, 0, 0}) thus puts the word 2 at 24, which selects the straight mode. The value has to
// end by byte 40. With no value the offset is not used.
Bytes Update(std::uint32_t event, std::size_t at = 0, const Bytes& value = {}, std::uint32_t type = kUpdate)
{
    Bytes bytes = Message(type, 40);
    std::memcpy(bytes.data() + 20, &event, 4);
    if (!value.empty())
        std::memcpy(bytes.data() + at, value.data(), value.size());
    return bytes;
}

class GuidanceWarnings : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
        businessLogic = NamedQueue("GdBusinessLogicQ");
        // Empties the queue before the application exists, so nothing left from earlier is counted
        // as its output.
        Drain(businessLogic);
        Create();
        Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        // Creating the application and activating the working set may send messages of their own;
        // dropping them lets a test compare complete lists.
        Drain(businessLogic);
    }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    KXGuidanceWarningCoordinator& Warnings() { return Main().GetGuidanceWarningCoordinator(); }
    // Pumps after the message, so a caller can look at the visible page straight away.
    void Post(const Bytes& bytes)
    {
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Pump();
    }
    void Check(std::uint16_t id, bool on)
    {
        // The terminal's message for a changed value: the object's number low byte first, then the
        // value in four bytes from index 4, also low byte first, so a tick is 1, 0, 0, 0.
        Route({0x05, std::uint8_t(id), std::uint8_t(id >> 8), 0xFF, std::uint8_t(on ? 1 : 0), 0, 0, 0});
    }
    // Each message sent to the business logic: its type, event and the
    // byte at 32 (a flag's value).
    struct Sent {
        std::uint32_t type;
        std::uint32_t event;
        std::uint8_t flag;
        bool operator==(const Sent&) const = default;
    };
    std::vector<Sent> SentToBusinessLogic()
    {
        std::vector<Sent> sent;
        // Reading empties the queue, so each call returns only what was sent since the last one.
        // The local sent hides the fixture's sent, which holds the commands to the terminal.
        for (const Bytes& bytes : Drain(businessLogic)) {
            const IPCMessage message(bytes.data(), bytes.size());
            // 0xEE marks a message that ends at or before byte 32 and so has no flag. This keeps a
            // missing flag apart from a flag of 0.
            sent.push_back({message.Type(), message.Word(20), bytes.size() > 32 ? bytes[32] : std::uint8_t(0xEE)});
        }
        return sent;
    }

    std::uint32_t businessLogic = 0;
};

TEST_F(GuidanceWarnings, EveryWarningIsThereByName)
{
    for (const char* name : {"ABCurveTooFarAlarm",
                             "ABLineDefinitionProblemAlarm1",
                             "ABLineDefinitionProblemAlarm2",
                             "ABLineDefinitionProblemAlarm3",
                             "ApproachingMaximumDistanceAlarm",
                             "HelmsureDisabledAlarm2",
                             "HelmsureRVXSoftwareIncompatibleAlarm",
                             "CircleDefinitionProblemAlarm1",
                             "CircleDefinitionProblemAlarm2",
                             "CurveTrackRecordingAlarm",
                             "GPSCommunicationProblemAlarm",
                             "GPSProblemNoPositionAlarm",
                             "GPSProblemNoDifferentialAlarm",
                             "GPSProblem2DGPSInUseAlarm",
                             "GPSPoorGpsAccuracyAlarm",
                             "RVXSecurityErrorAlarm",
                             "TrackingInaccurateAlarm",
                             "ReceiverRateLowAlarm",
                             "ClearShiftsPopup",
                             "AdaptiveCurveClearDisabledPopup",
                             "HelmsureDetectedHazard",
                             "KXCurveTrackDataExists",
                             "KXConfirmAdaptiveCurveDelete",
                             "MultipleRVXsDetectedAlarm",
                             "OperatorDetectionTimeOutAlarm",
                             "RVXCommunicationErrorAlarm",
                             "TurnPredictorOnAlarm",
                             "UnknownDirectionOfTravelAlarm"}) {
        SCOPED_TRACE(name);
        // 0xFFFF is the answer for a name that is not registered. Without this check a misspelt
        // name could go on to the comparison below.
        ASSERT_NE(Page(name), 0xFFFF);
        // Closes the page of the name before, so a match below comes from this one.
        MaskManagerCloseAllPopupsAndWarnings();
        MaskManagerShowPage(name);
        Pump();
        EXPECT_EQ(Visible(), Page(name));
    }
}

// Positions below 3 Hz (the steering unit's fault 43): with a steering unit
// the steering cannot follow the line; without one the warning names the
// receiver's rate, which is what the operator can change.
TEST_F(GuidanceWarnings, TheSlowReceiverFaultNamesTheRateWhileNoSteeringUnitIsKnown)
{
    struct Case {
        bool qju, compQJ;
        const char* shown;
    };
    const Case cases[] = {{false, false, "ReceiverRateLowAlarm"},
                          {true, false, "TrackingInaccurateAlarm"},
                          {false, true, "TrackingInaccurateAlarm"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SetSteeringUnits(c.qju, c.compQJ);
        // The warning of the last row has to go first, since two of the rows expect the same page.
        MaskManagerCloseAllPopupsAndWarnings();
        Pump();
        // Written from 24, the nine bytes give the fault number 43 at 24 to 27, zeros up to 31 and
        // the flag 1 at 32, which means the fault is present.
        Post(Update(UI_FAULT_MESSAGE, 24, {43, 0, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(Visible(), Page(c.shown));
    }
}

TEST_F(GuidanceWarnings, AcceptingClearShiftsSendsOneClearAndCancelNothing)
{
    // Straight mode with a track chosen: clearing is allowed.
    Post(Update(1, 24, {2, 0, 0, 0}));
    ChooseTrack(Guidance().GetTrackSelectionPage(), 1, BDC_NameIDPair("Line", BDC_ERID()), 2);
    // Setting the mode and choosing a track may send messages too; they must not be counted with
    // the clear.
    Drain(businessLogic);
    Release(2397);
    ASSERT_EQ(Visible(), Page("ClearShiftsPopup"));
    PageEvent(UI_PAGE_CANCEL, "ClearShiftsPopup");
    EXPECT_NE(Visible(), Page("ClearShiftsPopup"));
    EXPECT_TRUE(SentToBusinessLogic().empty());

    Release(2397);
    PageEvent(UI_PAGE_ACCEPT, "ClearShiftsPopup");
    // Comparing the whole list proves that exactly one message went out, even though the popup was
    // opened twice. The 0xEE says that the clear carries no flag byte.
    EXPECT_EQ(SentToBusinessLogic(), (std::vector<Sent>{{kUpdate, UI_SHIFT_CLEAR, 0xEE}}));
    EXPECT_NE(Visible(), Page("ClearShiftsPopup"));
}

TEST_F(GuidanceWarnings, TheTickedAccuracyAlarmSuppressesItForTheRun)
{
    KXGPSDataModel& gps = Main().GetGPSDataModel();
    MaskManagerShowWarning("GPSPoorGpsAccuracyAlarm");
    Pump();
    Check(6645, true);
    // The tick takes effect with the accept: ticked suppresses the alarm, and accepting it
    // unticked later lifts the suppression again.
    PageEvent(UI_PAGE_ACCEPT, "GPSPoorGpsAccuracyAlarm");
    EXPECT_TRUE(gps.IsAccuracyAlarmSuppressed());
    EXPECT_TRUE(Warnings().GetAccuracyAlarmCheck());
    EXPECT_NE(Visible(), Page("GPSPoorGpsAccuracyAlarm"));
    // Accepted unticked: shown again next time.
    MaskManagerShowWarning("GPSPoorGpsAccuracyAlarm");
    Pump();
    Check(6645, false);
    PageEvent(UI_PAGE_ACCEPT, "GPSPoorGpsAccuracyAlarm");
    EXPECT_FALSE(gps.IsAccuracyAlarmSuppressed());
}

TEST_F(GuidanceWarnings, TheOperatorDetectionCountdownRunsDownToZeroAndARefreshRestartsIt)
{
    // Closing a warning never shown does nothing.
    const std::uint16_t before = Visible();
    Warnings().ShowOperatorDetectionTimeOut(0);
    Pump();
    EXPECT_EQ(Visible(), before);
    EXPECT_EQ(Warnings().GetOperatorTimeOutValue(), 0);

    // As the business logic reports the steering unit's fault 48.
    Post(Update(UI_FAULT_MESSAGE, 24, {48, 0, 0, 0, 0, 0, 0, 0, 1}, kHelmsure));
    EXPECT_EQ(Warnings().GetOperatorTimeOutValue(), 1);
    ASSERT_EQ(Visible(), Page("OperatorDetectionTimeOutAlarm"));
    KXOperatorDetectionTimeOut& page = Warnings().GetOperatorDetectionTimeOut();
    EXPECT_EQ(page.GetCountdown(), 15);
    std::vector<std::int32_t> seen;
    // The count starts at 15, so it reaches 0 after 15 seconds. The two extra seconds show that it
    // stays at 0 and does not go negative.
    for (int second = 0; second < 17; ++second) {
        Advance(1000);
        seen.push_back(page.GetCountdown());
    }
    EXPECT_EQ(seen, (std::vector<std::int32_t>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    // The alarm key does not close it; a new report restarts the count.
    Route({UI_PAGE_ALARM_KEY, std::uint8_t(Page("OperatorDetectionTimeOutAlarm")),
           std::uint8_t(Page("OperatorDetectionTimeOutAlarm") >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Visible(), Page("OperatorDetectionTimeOutAlarm"));
    // At this point the count is at 0 with the page still open. The same report starts it again at
    // 15, and the following second shows that it is running and not just set.
    Post(Update(UI_FAULT_MESSAGE, 24, {48, 0, 0, 0, 0, 0, 0, 0, 1}, kHelmsure));
    EXPECT_EQ(page.GetCountdown(), 15);
    Advance(1000);
    EXPECT_EQ(page.GetCountdown(), 14);
    // Accept closes it; the fault cleared closes it too.
    PageEvent(UI_PAGE_ACCEPT, "OperatorDetectionTimeOutAlarm");
    EXPECT_NE(Visible(), Page("OperatorDetectionTimeOutAlarm"));
    Post(Update(UI_FAULT_MESSAGE, 24, {48, 0, 0, 0, 0, 0, 0, 0, 1}, kHelmsure));
    // Only the last byte differs from the report before: the flag at 32 is 0, so the fault is
    // gone. Here the page closes without any action by the operator.
    Post(Update(UI_FAULT_MESSAGE, 24, {48, 0, 0, 0, 0, 0, 0, 0, 0}, kHelmsure));
    EXPECT_NE(Visible(), Page("OperatorDetectionTimeOutAlarm"));
}

TEST_F(GuidanceWarnings, AnUnknownDirectionWithNoSteeringUnitIsAcknowledgedAndNothingSent)
{
    Warnings().ShowUnknownDirectionOfTravel(true);
    Pump();
    ASSERT_EQ(Visible(), Page("UnknownDirectionOfTravelAlarm"));
    // The alarm key cannot close it.
    Route({UI_PAGE_ALARM_KEY, std::uint8_t(Page("UnknownDirectionOfTravelAlarm")),
           std::uint8_t(Page("UnknownDirectionOfTravelAlarm") >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Visible(), Page("UnknownDirectionOfTravelAlarm"));
    Release(2714);
    EXPECT_NE(Visible(), Page("UnknownDirectionOfTravelAlarm"));
    // The acknowledgement stays within the display: the page closes, but the business logic hears
    // nothing.
    EXPECT_TRUE(SentToBusinessLogic().empty());
}

TEST_F(GuidanceWarnings, TheTurnPredictorWarningSendsTheSettingsChoice)
{
    // The choice is not selectable in this mode: the data model's flag,
    // cleared, goes.
    MaskManagerShowWarning("TurnPredictorOnAlarm");
    Pump();
    PageEvent(UI_PAGE_ACCEPT, "TurnPredictorOnAlarm");
    // The flag is 0 and not 0xEE, so the cleared setting is really sent and not left out.
    EXPECT_EQ(SentToBusinessLogic(), (std::vector<Sent>{{kUpdate, UI_TURN_PREDICTOR_ENABLE, 0}}));
    EXPECT_FALSE(Guidance().GetGuidanceDataModel().IsTurnPredictorOn());
    EXPECT_NE(Visible(), Page("TurnPredictorOnAlarm"));

    // Straight mode with the selection enabled: the page's check.
    Post(Update(1, 24, {2, 0, 0, 0}));
    Post(Update(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, 32, {1}));
    // Drops what the mode and selection reports caused, so the list below holds the accept alone.
    Drain(businessLogic);
    Check(4397, true);
    MaskManagerShowWarning("TurnPredictorOnAlarm");
    Pump();
    PageEvent(UI_PAGE_ACCEPT, "TurnPredictorOnAlarm");
    // Now the check is selectable, so its tick decides. The 1 goes out although the model's own
    // flag was off before the accept.
    EXPECT_EQ(SentToBusinessLogic(), (std::vector<Sent>{{kUpdate, UI_TURN_PREDICTOR_ENABLE, 1}}));
    EXPECT_TRUE(Guidance().GetGuidanceDataModel().IsTurnPredictorOn());
}

TEST_F(GuidanceWarnings, CurveDataExistPageKeepsAddsOrDeletesAfterConfirmation)
{
    const std::uint32_t kAdaptive = 0x0203000E;
    Guidance().ShowCurveTrackDataExistsAlarm();
    Pump();
    ASSERT_EQ(Visible(), Page("KXCurveTrackDataExists"));
    Release(5769);
    EXPECT_EQ(Visible(), Page("KXConfirmAdaptiveCurveDelete"));
    PageEvent(UI_PAGE_CANCEL, "KXConfirmAdaptiveCurveDelete");
    // Cancelling the confirmation leads back to the question and not out of it, and nothing has
    // been erased.
    EXPECT_EQ(Visible(), Page("KXCurveTrackDataExists"));
    EXPECT_TRUE(SentToBusinessLogic().empty());

    Release(5769);
    PageEvent(UI_PAGE_ACCEPT, "KXConfirmAdaptiveCurveDelete");
    // The erase, then repeat mode off.
    EXPECT_EQ(SentToBusinessLogic(),
              (std::vector<Sent>{{kAdaptive, UI_CURVED_TRACK_DATA_ERASE, 0}, {kAdaptive, UI_CURVE_REPEAT_MODE, 0}}));
    // Both pages have to be gone after the accept; the question must not come back from under the
    // confirmation.
    EXPECT_NE(Visible(), Page("KXConfirmAdaptiveCurveDelete"));
    EXPECT_NE(Visible(), Page("KXCurveTrackDataExists"));

    Guidance().ShowCurveTrackDataExistsAlarm();
    Pump();
    Release(5770);
    // This choice erases nothing and switches repeat mode on, the opposite of the 0 sent after an
    // erase.
    EXPECT_EQ(SentToBusinessLogic(), (std::vector<Sent>{{kAdaptive, UI_CURVE_REPEAT_MODE, 1}}));
    EXPECT_NE(Visible(), Page("KXCurveTrackDataExists"));
    Guidance().ShowCurveTrackDataExistsAlarm();
    Pump();
    Release(5776);
    // The third choice closes the page without a message, so the recorded data and the repeat mode
    // stay as they are.
    EXPECT_TRUE(SentToBusinessLogic().empty());
    EXPECT_NE(Visible(), Page("KXCurveTrackDataExists"));
}

TEST_F(GuidanceWarnings, SeveralSteeringControllersCannotBeAcknowledged)
{
    Post(Update(UI_FAULT_MESSAGE, 24, {44, 0, 0, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(Visible(), Page("MultipleRVXsDetectedAlarm"));
    Route({UI_PAGE_ALARM_KEY, std::uint8_t(Page("MultipleRVXsDetectedAlarm")),
           std::uint8_t(Page("MultipleRVXsDetectedAlarm") >> 8), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(Visible(), Page("MultipleRVXsDetectedAlarm"));
    Post(Update(UI_FAULT_MESSAGE, 24, {44, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The alarm key left the page open, and the report with flag 0 closes it. The fault itself has
    // to end.
    EXPECT_NE(Visible(), Page("MultipleRVXsDetectedAlarm"));
}

// The general settings wizard

TEST_F(GuidanceWarnings, GeneralSettingsInABCurveModeSendTheModelsTurningView)
{
    // AB curves; the data model's turning view on.
    Post(Update(1, 24, {4, 0, 0, 0}));
    Post(Update(UI_TURNING_VIEW_ENABLE, 32, {1}));
    ASSERT_TRUE(Guidance().GetGuidanceDataModel().IsTurningViewEnabled());
    KXGuidanceGeneralSettings1& page1 = Guidance().GetGuidanceGeneralSettings1();
    sent.clear();
    page1.RefreshData();
    Pump();
    // The check is disabled (Enable/Disable Object, 0xA1, with 0).
    bool disabled = false;
    // Goes through all commands in order and overwrites the result each time, so the last one sent
    // to object 2562 counts.
    for (const Bytes& c : sent)
        if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, 2562))
            disabled = c[3] == 0;
    EXPECT_TRUE(disabled);
    // The operator cannot have ticked it, but a stray change must not count.
    Check(2562, false);
    Drain(businessLogic);
    // Accepted on the second page without distances typed.
    MaskManagerClearWizardPages();
    // Only the first page is added here; the step to the next page still has to arrive at the
    // second one.
    MaskManagerAddWizardPage("KXGuidanceGeneralSettings1");
    MaskManagerStartWizard();
    Pump();
    MaskManagerNextWizardPage();
    Pump();
    ASSERT_EQ(Visible(), Page("KXGuidanceGeneralSettings2"));
    Guidance().GetGuidanceGeneralSettings2().AcceptEvent();
    Pump();
    const std::vector<Sent> flags = SentToBusinessLogic();
    // Stops the test before flags[4] is read from a shorter list. Messages after the first five
    // are allowed, as the distances may follow.
    ASSERT_GE(flags.size(), 5u);
    EXPECT_EQ(flags[0], (Sent{kUpdate, UI_TURN_PREDICTOR_ENABLE, 0}));
    // Check(2562, false) took the tick away, yet 1 goes out: while the check is disabled its state
    // is ignored and the model's value is sent.
    EXPECT_EQ(flags[1], (Sent{kUpdate, UI_TURNING_VIEW_ENABLE, 1}));
    EXPECT_EQ(flags[2].event, UI_HELMSURE_DEACTIVATION_MSG_ENABLE);
    EXPECT_EQ(flags[3].event, UI_HEADING_ARROW_ENABLE);
    EXPECT_EQ(flags[4].event, UI_TRACKING_TONES_ENABLE);
}

TEST_F(GuidanceWarnings, AnEmptyDistanceIsLeftOutOfTheGeneralSettings)
{
    // Neither page refreshed: the inputs hold nothing.
    Guidance().GetGuidanceGeneralSettings2().AcceptEvent();
    std::vector<std::uint32_t> events;
    for (const Sent& s : SentToBusinessLogic())
        events.push_back(s.event);
    // Exactly five flags and no distance: an input without a value leaves its message out, so no
    // zero or stale distance goes to the business logic.
    EXPECT_EQ(events, (std::vector<std::uint32_t>{UI_TURN_PREDICTOR_ENABLE, UI_TURNING_VIEW_ENABLE,
                                                  UI_HELMSURE_DEACTIVATION_MSG_ENABLE, UI_HEADING_ARROW_ENABLE,
                                                  UI_TRACKING_TONES_ENABLE}));
    // Once shown, both distances go too; a cancel sends nothing.
    Guidance().GetGuidanceGeneralSettings2().RefreshData();
    // Cancelling comes after the refresh, when the inputs do hold distances, so the empty queue is
    // due to the cancel and not to missing values.
    Guidance().GetGuidanceGeneralSettings2().CancelEvent();
    EXPECT_TRUE(SentToBusinessLogic().empty());
    Guidance().GetGuidanceGeneralSettings2().AcceptEvent();
    // Five flags and two distances make 7. It also shows that the cancel did not empty the inputs
    // again.
    EXPECT_EQ(SentToBusinessLogic().size(), 7u);
}

TEST_F(GuidanceWarnings, TheTonesCheckEnablesTheMinimumAtOnce)
{
    sent.clear();
    Check(2548, true);
    Check(2548, false);
    std::vector<std::uint8_t> states;
    for (const Bytes& c : sent)
        if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, 2549))
            states.push_back(c[3]);
    // The tick gives 1 and its removal 0, each at the moment of the change: neither a Pump nor an
    // accept lies in between. One command per change is expected, in that order.
    EXPECT_EQ(states, (std::vector<std::uint8_t>{1, 0}));
}

}  // namespace
