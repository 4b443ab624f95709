/*
 * Builds business logic messages byte by byte, hands them straight to the main coordinator and
 * checks what the guidance data model and its controls make of them. Report writes values at
 * chosen offsets, Post delivers the bytes through ProcessMessage, and the expectations read the
 * model, the controls or the visible page. Each test calls Create before its first Post. State
 * builds up from one message to the next, so the order of posts within a test matters. Many
 * message lengths are chosen to end exactly at the end of a value or just short of it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "UIAppFixture.hpp"
#include "UISupport/UINumericField.hpp"
#include "UISupport/UIGenericWarningPage.hpp"

using namespace uiapp_test;

namespace {

constexpr std::uint32_t kUpdate = 0x02030008;

// A business logic report: the event at 20 and values put where they go.
class Report {
public:
    Report(std::uint32_t type, std::uint32_t length, std::uint32_t event) : m_bytes(Message(type, length))
    {
        // The event takes bytes 20 to 23, so a report is at least 24 bytes long. Some message
        // types use that word for the value itself, such as the track number 4 in type 0x02030048.
        Put(20, event);
    }
    // The type of the value decides how many bytes are written: Put(24, 1250.5) fills bytes 24 to
    // 31 with a double, while a std::uint8_t at 32 touches one byte. The caller keeps the offset
    // plus that size within the length given to the constructor.
    template <typename T>
    Report& Put(std::size_t at, T value)
    {
        std::memcpy(m_bytes.data() + at, &value, sizeof value);
        return *this;
    }
    const Bytes& Get() const { return m_bytes; }

private:
    Bytes m_bytes;
};

class GuidanceDataModel : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        // Track answers reach the run page's number fields.
        UINumericField::SetGlobalLanguage("en");
        UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    }
    KXGuidanceDataModel& Model() { return Main().GetGuidanceCoordinator().GetGuidanceDataModel(); }
    KXGuidanceCoordinator& Guidance() { return Main().GetGuidanceCoordinator(); }
    // Delivers the message directly, without the task's queue and without a Pump, so a test can
    // check the model on the next line.
    void Post(const Report& report)
    {
        const Bytes& bytes = report.Get();
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
    }
    void Post(const Bytes& bytes) { Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    void SetHelmsureState(std::uint8_t state) { Post(Report(kUpdate, 40, 13).Put<std::uint8_t>(32, state)); }
    std::uint32_t ShortcutUpdates() { return Main().GetMappingCoordinator().GetLeftMapMask().GetIndicatorUpdates(); }
};

TEST_F(GuidanceDataModel, EachValueIsReadWhereTheBusinessLogicPutsIt)
{
    Create();
    // Each report carries a decoy where a careless reader would look.
    Post(Report(kUpdate, 40, 6).Put(24, 1250.5).Put(32, 9.0));                       // large shift: 24
    Post(Report(kUpdate, 40, 5).Put(24, 9.0).Put(32, 125.25));                       // small shift: 32
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 3).Put<std::int32_t>(32, 5));  // tracking mode: word at 24
    Post(Report(kUpdate, 40, 7).Put<std::int32_t>(24, 2).Put<std::int32_t>(32, 7));  // shift state: word at 24
    Post(Report(kUpdate, 40, 23).Put(24, 1.0).Put(32, 40.0));                        // tones minimum: 32
    Post(Report(kUpdate, 40, 25).Put(32, 0.75));
    Post(Report(kUpdate, 40, 63).Put(32, 8000.0));
    Post(Report(kUpdate, 40, 159).Put(24, -0.125).Put(32, 5.0));  // lateral error: 24
    Post(Report(kUpdate, 40, 22).Put<std::uint8_t>(32, 1));
    // These values have exact binary forms, so EXPECT_EQ on doubles is enough. Reading the large
    // shift at 32 instead of 24 would give the decoy 9.0.
    EXPECT_EQ(Model().GetLargeShift(), 1250.5);
    EXPECT_EQ(Model().GetSmallShift(), 125.25);
    EXPECT_EQ(Model().GetTrackingMode(), 3);
    EXPECT_EQ(Model().GetShiftState(), 2);
    EXPECT_EQ(Model().GetTrackingTonesMinimum(), 40.0);
    EXPECT_EQ(Model().GetLeadCompensation(), 0.75);
    EXPECT_EQ(Model().GetTurnRadius(), 8000.0);
    EXPECT_EQ(Model().GetLateralTrackError(), -0.125);
    EXPECT_TRUE(Model().IsTrackingTonesEnabled());
    // The steer limits are two 16-bit values at 24 and 26.
    Post(Report(kUpdate, 40, 15).Put<std::uint16_t>(24, 40).Put<std::uint16_t>(26, 250));
    // Read as one 32-bit value on a little-endian machine, the limits would come out as 250 *
    // 65536 + 40 = 16384040, so these checks also fix the width.
    EXPECT_EQ(Guidance().GetSteerSensitivityControl().GetMinimum(), 40);
    EXPECT_EQ(Guidance().GetSteerSensitivityControl().GetMaximum(), 250);
    // The heading error meter: three doubles from 24.
    Post(Report(kUpdate, 48, 162).Put(24, 1.5).Put(32, 2.5).Put(40, 3.5));
    EXPECT_EQ(Guidance().GetHeadingErrorMeterControl().GetHeadingError(), 1.5);
    EXPECT_EQ(Guidance().GetHeadingErrorMeterControl().GetSecondBar(), 3.5);
    // The track change: the word at 20 is the number, the one at 24 the arrow.
    Post(Report(0x02030048, 28, 4).Put<std::int32_t>(24, 1));
    Guidance().UpdateTrackChangeIndicator();
    EXPECT_EQ(Model().GetTrackChangeNumber(), 4);
    EXPECT_EQ(Model().GetTrackChangeArrow(), 1);
}

TEST_F(GuidanceDataModel, AReportTooShortForItsValueChangesNothing)
{
    Create();
    Post(Report(kUpdate, 40, 5).Put(32, 125.25));
    // The small shift needs bytes 32 to 39. In 36 bytes only half of the double is there, so the
    // 125.25 has to survive. The next message ends at 24, just where the mode word would start.
    Post(Report(kUpdate, 36, 5));
    Post(Report(kUpdate, 24, 1));
    EXPECT_EQ(Model().GetSmallShift(), 125.25);
    EXPECT_EQ(Model().GetTrackingMode(), 0);
}

TEST_F(GuidanceDataModel, TrackRecordsAreTakenOnlyFromMessagesThatHoldThemWhole)
{
    Create();
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 2));
    // A straight track's details: the record from 32 to 87, the distance at 88.
    Report details(0x0203000B, 96, 150);
    // Each record byte first gets its own message offset as value, so a shifted or shortened copy
    // shows: record byte 55 comes from message byte 32 + 55 = 87 and must read 87.
    for (std::size_t at = 32; at < 88; ++at)
        details.Put<std::uint8_t>(at, static_cast<std::uint8_t>(at));
    // The coordinates replace the pattern in bytes 32 to 47 only. The distance ends at byte 95 and
    // so fills the 96 bytes exactly.
    details.Put(32, 52.5).Put(40, -1.25).Put(88, 1234.0);
    Post(details);
    double latitude = 0.0;
    double longitude = 0.0;
    Model().GetTrackOrigin(latitude, longitude);
    EXPECT_EQ(latitude, 52.5);
    EXPECT_EQ(longitude, -1.25);
    EXPECT_EQ(Model().GetStraightTrackRecord()[55], 87);
    double distance = 0.0;
    EXPECT_TRUE(Model().GetTrackDetailDistance(distance));
    EXPECT_EQ(distance, 1234.0);
    // One byte short of the record: neither the record nor the distance move.
    Report shortDetails(0x0203000B, 87, 150);
    shortDetails.Put(32, 10.0).Put(40, 10.0);
    // A message of 87 bytes ends at byte 86. Both new coordinates are inside it, yet nothing is
    // taken from a partial record.
    Post(shortDetails);
    Model().GetTrackOrigin(latitude, longitude);
    EXPECT_EQ(latitude, 52.5);
    EXPECT_EQ(Model().GetStraightTrackRecord()[55], 87);
    // The record whole without the distance: the record only.
    Post(Report(0x0203000B, 88, 28).Put(32, 11.0).Put(40, 12.0));
    Model().GetTrackOrigin(latitude, longitude);
    // 88 bytes hold the record to its end at 87, but the distance would need 96, so the latitude
    // moves and the distance stays at 1234.0. Event 28 is accepted here as well as 150.
    EXPECT_EQ(latitude, 11.0);
    EXPECT_TRUE(Guidance().IsLineComplete());
    EXPECT_TRUE(Model().GetTrackDetailDistance(distance));
    EXPECT_EQ(distance, 1234.0);

    // The curve kinds: 32 bytes from 32, the distance at 72.
    struct Case {
        std::uint32_t type;
        std::uint32_t event;
        std::int32_t mode;
    };
    // Each message type is paired with its tracking mode, because the origin is looked up by the
    // current mode. The event that carries the record differs too.
    const Case curves[] = {{0x0203000C, 150, 5}, {0x0203000D, 58, 4}, {0x0203000E, 150, 3}};
    for (const Case& c : curves) {
        SCOPED_TRACE(c.type);
        Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, c.mode));
        Post(Report(c.type, 63, c.event).Put(32, 1.0).Put(40, 2.0));
        Model().GetTrackOrigin(latitude, longitude);
        // The record runs from 32 to 63, so 63 bytes are one short. Reading 0.0 also shows that
        // nothing of the track kind before, such as the straight track's 11.0, comes through.
        EXPECT_EQ(latitude, 0.0);
        Post(Report(c.type, 64, c.event).Put(32, 1.0).Put(40, 2.0));
        Model().GetTrackOrigin(latitude, longitude);
        EXPECT_EQ(latitude, 1.0);
        EXPECT_EQ(longitude, 2.0);
        Post(Report(c.type, 80, c.event).Put(32, 3.0).Put(72, -1.0));
        // 80 bytes reach the end of the distance at 79. The record is taken, which the 3.0 below
        // relies on, but a distance of -1.0 stands for none.
        EXPECT_FALSE(Model().GetTrackDetailDistance(distance));
        // An event the kind does not carry its record in.
        Post(Report(c.type, 80, 146).Put(32, 4.0));
        Model().GetTrackOrigin(latitude, longitude);
        EXPECT_EQ(latitude, 3.0);
    }
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 0));
    Model().GetTrackOrigin(latitude, longitude);
    EXPECT_EQ(latitude, 0.0);
    EXPECT_EQ(longitude, 0.0);
}

TEST_F(GuidanceDataModel, OnlyExactlyMinusOneIsNoDistance)
{
    Create();
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 5));
    // Starting from 7.0 shows that the getter writes its argument even when it returns false.
    double distance = 7.0;
    EXPECT_FALSE(Model().GetTrackDetailDistance(distance));
    EXPECT_EQ(distance, -1.0);
    // The nextafter values are the doubles directly beside -1.0, so a comparison with a tolerance
    // would fail here. Zero counts as a distance, and as 0.0 equals -0.0 the check does not tell
    // their signs apart.
    for (double value : {std::nextafter(-1.0, 0.0), std::nextafter(-1.0, -2.0), 0.0, -0.0}) {
        Post(Report(0x0203000C, 80, 150).Put(72, value));
        EXPECT_TRUE(Model().GetTrackDetailDistance(distance)) << value;
        EXPECT_EQ(distance, value);
    }
}

TEST_F(GuidanceDataModel, ARepeatedSteeringStateChangesNothing)
{
    Create();
    Post(Report(kUpdate, 40, 55).Put<std::uint8_t>(32, 1));
    SetHelmsureState(2);
    EXPECT_EQ(Model().GetHelmsureState(), 2);
    EXPECT_EQ(Guidance().GetPieControl().GetHelmsureState(), 2);
    const std::uint32_t updates = ShortcutUpdates();
    // The 9 is a marker. Passing on the repeated state 2 would overwrite it, as the new state 4
    // does further down.
    Guidance().GetPieControl().SetHelmsureState(9);
    SetHelmsureState(2);
    EXPECT_EQ(ShortcutUpdates(), updates);
    EXPECT_EQ(Guidance().GetPieControl().GetHelmsureState(), 9);
    SetHelmsureState(4);
    EXPECT_GT(ShortcutUpdates(), updates);
    EXPECT_EQ(Guidance().GetPieControl().GetHelmsureState(), 4);
    EXPECT_TRUE(Guidance().IsHelmsureEngaged());
}

TEST_F(GuidanceDataModel, ADisconnectWithoutASteeringStateLeavesThePagesAndAlarmsAlone)
{
    Create();
    const std::uint16_t alarm = Page("MultipleRVXsDetectedAlarm");
    const Report multiple = Report(kUpdate, 40, 37).Put<std::uint32_t>(24, 44).Put<std::uint8_t>(32, 1);
    const Report disconnected(kUpdate, 24, 64);
    Post(multiple);
    EXPECT_EQ(Visible(), alarm);
    Post(disconnected);
    // No steering state has been reported so far, so the disconnect leaves the alarm in front.
    EXPECT_EQ(Visible(), alarm);
    // With a state, everything about the unit goes.
    SetHelmsureState(3);
    Post(Report(kUpdate, 40, 56).Put<std::uint32_t>(24, 12));
    Post(Report(0x02030074, 40, 0).Put<std::uint8_t>(32, 1));
    EXPECT_TRUE(Model().IsGainAdjustCapable());
    Post(disconnected);
    EXPECT_NE(Visible(), alarm);
    EXPECT_EQ(Model().GetHelmsureState(), 0);
    EXPECT_EQ(Model().GetExitCode(), 0u);
    EXPECT_FALSE(Model().IsGainAdjustCapable());
    EXPECT_FALSE(Guidance().IsHelmsureAvailable());
    // Cleared, the fault closes it too.
    Post(multiple);
    EXPECT_EQ(Visible(), alarm);
    // The flag at 32 is not written this time, and the report then counts as fault 44 being gone.
    Post(Report(kUpdate, 40, 37).Put<std::uint32_t>(24, 44));
    EXPECT_NE(Visible(), alarm);
}

TEST_F(GuidanceDataModel, ACompletedTurnGivesFiveOrSixByThePredictorAtThatMoment)
{
    Create();
    const Report completed(0x0203004E, 24, 0);
    EXPECT_EQ(Model().GetTurnPredictorState(), 1);
    Post(Report(0x02030045, 32, 0).Put(24, 35.5));
    EXPECT_EQ(Model().GetTurnPredictorState(), 2);
    EXPECT_EQ(Model().GetTurnPredictorDistance(), 35.5);
    Post(completed);
    // The predictor is not on yet, so the turn ends in state 5. After event 21 of type 0x02030012
    // has switched it on, the same message gives 6.
    EXPECT_EQ(Model().GetTurnPredictorState(), 5);
    Post(Report(0x02030012, 40, 21).Put<std::uint8_t>(32, 1));
    EXPECT_TRUE(Model().IsTurnPredictorOn());
    Post(Report(0x02030046, 24, 0));
    EXPECT_EQ(Model().GetTurnPredictorState(), 3);
    Post(Report(0x02030047, 24, 0));
    EXPECT_EQ(Model().GetTurnPredictorState(), 4);
    Post(completed);
    EXPECT_EQ(Model().GetTurnPredictorState(), 6);
}

TEST_F(GuidanceDataModel, ExitCodesZeroAndEightRestartTheTimerWithoutAText)
{
    Create();
    KXGuidanceMessageControl& messages = Guidance().GetMessageControl();
    SetHelmsureState(3);
    Post(Report(kUpdate, 40, 40).Put<std::uint8_t>(32, 1));
    struct Case {
        std::uint32_t code;
        std::uint16_t text;
    };
    // The text stays what the last code worth one showed.
    const Case cases[] = {{4, 1703}, {8, 1703}, {0, 1703}, {83, 5602}, {12, 1727}};
    // The order of the rows matters: code 4 comes first so that 8 and 0 have its text 1703 to
    // leave in place. The count is read after the setup posts, so each row has to add exactly one
    // start.
    std::uint32_t starts = messages.GetExitTextTimerStarts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Post(Report(kUpdate, 40, 56).Put(24, c.code));
        EXPECT_EQ(Model().GetExitCode(), c.code);
        // The settings page follows every code, 8 and 0 included, while the on-screen message
        // skips those two.
        EXPECT_EQ(Guidance().GetQJUSettings1().GetExitCodeText(),
                  KXGuidanceCoordinator::GetExitCodeTextObject(c.code, false));
        EXPECT_EQ(messages.GetExitCodeText(), c.text);
        EXPECT_EQ(messages.GetExitTextTimerStarts(), ++starts);
        EXPECT_TRUE(messages.IsExitTextTimerRunning());
    }
    // Without the deactivation message nothing is shown.
    Post(Report(kUpdate, 40, 40).Put<std::uint8_t>(32, 0));
    EXPECT_EQ(messages.GetExitCodeText(), 0xFFFF);
}

TEST_F(GuidanceDataModel, TheModeTextNeedsTheGPSStateAndACurveMode)
{
    Create();
    KXGuidanceMessageControl& messages = Guidance().GetMessageControl();
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 3));
    Post(Report(kUpdate, 40, 161).Put<std::uint8_t>(32, 1));
    // The flag of event 161 is on, but no GPS state has arrived, so there is no text yet; 0xFFFF
    // means none.
    EXPECT_EQ(messages.GetModeText(), 0xFFFF);
    Post(Report(0x02030055, 24, 1));
    EXPECT_EQ(messages.GetModeText(), 1654);
    EXPECT_EQ(Guidance().GetGuidanceDataModel().GetGuidanceGPSState(), 1);
    Post(Report(kUpdate, 40, 160).Put<std::uint8_t>(32, 1));
    // With both flags on, event 160 wins over 161 and 1648 replaces 1654.
    EXPECT_EQ(messages.GetModeText(), 1648);
    // Straight track keeps what the texts were.
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 2));
    Post(Report(kUpdate, 40, 160).Put<std::uint8_t>(32, 0));
    EXPECT_EQ(messages.GetOnScreenText(), 0xFFFF);
    // Event 161 is never switched off, so it is mode 2 that keeps its text 1654 away.
    EXPECT_EQ(messages.GetModeText(), 0xFFFF);
}

TEST_F(GuidanceDataModel, ATrackingModeChangeEmptiesTheSelectedTrack)
{
    Create();
    const std::uint8_t id[16] = {1, 2, 3};
    Model().SetSelectedTrack(BDC_NameIDPair("Line 7", BDC_ERID(id)));
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 4));
    EXPECT_EQ(Model().GetSelectedTrack().GetName(), "");
    // The track selection page shows the AB curves row.
    EXPECT_EQ(Guidance().GetTrackSelectionPage().GetModeRow(), 2);
    // Guidance on: the base state's message (none); off: the default one.
    KXGuidanceMessageControl& messages = Guidance().GetMessageControl();
    EXPECT_EQ(messages.GetOnScreenText(), 0xFFFF);
    Post(Report(kUpdate, 40, 1).Put<std::int32_t>(24, 0));
    EXPECT_EQ(messages.GetOnScreenText(), KXPageStateController::kNoGuidanceMessage);
}

}  // namespace
