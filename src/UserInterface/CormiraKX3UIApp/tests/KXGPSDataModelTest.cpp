/*
 * Drives the GPS data model inside the whole UI application and checks what comes out: the visible
 * alarm page, the alarm rank, the values the pages read, and the commands and log lines sent. Most
 * tests build a fix by changing a copy of the good one, publish it through the main coordinator
 * and let time advance in steps. Alarm tests need recording on and a running clock, because the
 * page appears only at a timer check after the condition has lasted long enough. The label, pie
 * and unexpected-message tests call the guidance coordinator, the pie control or the model
 * directly.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDataObject/SystemGPSDataObject.hpp"
#include "GPSDataObject/SystemGPSDataObjectWriter.hpp"
#include "TestSupport/HistoryText.hpp"
#include "UIAppFixture.hpp"

using namespace uiapp_test;

namespace {

// One fix as the GPS decode task writes it.
struct Fix {
    // With these defaults no alarm condition is expected. Mode 2 makes a 2D fix, and a latitude
    // and longitude of zero stand for a lost position.
    unsigned mode = 3;
    double latitude = 52.25;
    double longitude = 10.5;
    unsigned quality = 2;
    unsigned differential = 4;
    std::uint8_t satellites = 9;
    std::uint32_t sourceKind = GPSSource::KIND_CAN;
    unsigned gai = 7;
    std::uint32_t navDirection = 0;
    std::uint32_t internalDirection = 0;
};

class GPSModel : public UIApp {
protected:
    void SetUp() override
    {
        UIApp::SetUp();
        Create();
    }
    KXGPSDataModel& Model() { return Main().GetGPSDataModel(); }
    void SetRecording(bool on) { Main().GetDataManagerCoordinator().SetRecordingInProgress(on); }

    // A system GPS update with the fix as the machine receiver (or without
    // machine data), handed to the main coordinator as the task does.
    // Superseded, the update is read after the next one was published.
    void Publish(const Fix* fix, const Fix* implement = nullptr, bool superseded = false)
    {
        // Stays in scope until after Pump, so whatever the message refers to still exists while it
        // is being read.
        SystemGPSDataObject system;
        {
            // The inner scope ends the writer before the message bytes are taken or the data
            // marked invalid.
            SystemGPSDataObjectWriter writer(&system);
            if (fix != nullptr)
                writer.SetMachineGPSData(Record(*fix, false));
            // Implement index 0 is what the model gives back as record 1; record 0 is the machine
            // receiver.
            if (implement != nullptr)
                writer.SetImplementGPSData(Record(*implement, true), 0);
        }
        if (superseded)
            system.MarkInvalid();
        // Stamped with its type as the publication stamps it.
        Bytes bytes(system.UpdateMessageBytes(), system.UpdateMessageBytes() + sizeof(IPCDataObjectUpdateMessage));
        const std::uint32_t type = system.GetMessageType();
        // A failed ASSERT here leaves only Publish, not the calling test, which then runs on
        // without its update.
        ASSERT_EQ(type, 0x020100ADu);
        std::memcpy(bytes.data(), &type, 4);
        Main().ProcessMessage(IPCMessage(bytes.data(), bytes.size()));
        Pump();
    }
    static GPSDataObject Record(const Fix& fix, bool implement)
    {
        GPSDataObject record;
        GPSDataObjectWriter w(&record);
        // Read with the low byte first this is 0x203039. Bit 21 is set on purpose to lie just
        // outside the 21-bit mask 0x1FFFFF, so the identity the model returns is 0x3039.
        const std::uint8_t id[8] = {0x39, 0x30, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00};
        // Only a CAN source carries an identity; other kinds pass null.
        w.SetSource(fix.sourceKind, 1, fix.sourceKind == GPSSource::KIND_CAN ? id : nullptr);
        w.SetImplRcvr(implement);
        w.SetLatitude(fix.latitude);
        w.SetLongitude(fix.longitude);
        w.SetCourse(90.0f);
        w.SetSpeed(8.0f);
        w.SetPositionMode(fix.mode);
        w.SetGPSQuality(fix.quality);
        w.SetDifferentialType(fix.differential);
        w.SetNumberOfSatellites(fix.satellites);
        w.SetGAI(fix.gai);
        w.SetNavDirection(fix.navDirection);
        w.SetIntGear(fix.internalDirection);
        // The same flags are set for every fix, including lost ones, so a loss in these tests
        // shows in the position alone and never in missing validity bits.
        w.SetValid(GPSValid::SERIAL_COMPLETE | GPSValid::CAN_DIFFERENTIAL | GPSValid::CAN_STATUS |
                   GPSValid::CAN_SATELLITES);
        return record;
    }
    // Fixes every 900 ms for the time given, the alarm check running on the
    // main coordinator's 500 ms timer; the first time the page was seen.
    std::int64_t DriveUntilShown(const Fix& fix, std::uint32_t ms, const std::string& page)
    {
        // Stays -1 if the page never appears, which callers test as less than zero. The loop runs
        // its full time even after a sighting, so the clock ends at the same point either way.
        std::int64_t seenAt = -1;
        for (std::uint32_t t = 0; t <= ms; t += 100) {
            // Publishes at 0, 900, 1800 and so on, so the new condition starts at the beginning of
            // the call.
            if (t % 900 == 0)
                Publish(&fix);
            // Looked at before the step is advanced: a page raised between 8400 and 8500 is
            // reported as 8500.
            if (seenAt < 0 && Visible() == Page(page))
                seenAt = t;
            Advance(100);
        }
        return seenAt;
    }

    Fix good;
};

TEST_F(GPSModel, TwoDimensionalFixesShowTheirAlarmAfterEightSecondsOfRecording)
{
    SetRecording(true);
    Publish(&good);
    Fix twoD = good;
    twoD.mode = 2;
    const std::int64_t seen = DriveUntilShown(twoD, 10000, "GPSProblem2DGPSInUseAlarm");
    // The condition starts with the first 2D fix; the check after 8 s shows it.
    ASSERT_GE(seen, 0);
    // Upper bound: 8000 ms of condition, up to 500 ms until the next check, and up to 100 ms until
    // the loop looks again, which makes 8600.
    EXPECT_GT(seen, 8000);
    EXPECT_LE(seen, 8600);
    // Rank 0 belongs to the 2D alarm, so no alarm has to be -1 and zero must not be taken as none.
    EXPECT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), 0);
    // A 3D fix ends it; the next check closes the page.
    Publish(&good);
    // 600 ms contains at least one 500 ms check, whatever the timer's phase.
    Advance(600);
    EXPECT_NE(Visible(), Page("GPSProblem2DGPSInUseAlarm"));
    EXPECT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), -1);
}

TEST_F(GPSModel, WithNoRecordingNoAlarmShows)
{
    SetRecording(false);
    Publish(&good);
    Fix twoD = good;
    twoD.mode = 2;
    // Both drives outlast the delay after which the same fix raises its alarm while recording, 8 s
    // here and 30 s below.
    EXPECT_LT(DriveUntilShown(twoD, 12000, "GPSProblem2DGPSInUseAlarm"), 0);
    Fix lost = good;
    lost.latitude = lost.longitude = 0.0;
    EXPECT_LT(DriveUntilShown(lost, 32000, "GPSCommunicationProblemAlarm"), 0);
}

TEST_F(GPSModel, ACommunicationLossShowsItsAlarmAfterThirtySeconds)
{
    SetRecording(true);
    Publish(&good);
    Fix lost = good;
    lost.latitude = lost.longitude = 0.0;
    lost.mode = 3;
    EXPECT_LT(DriveUntilShown(lost, 25000, "GPSCommunicationProblemAlarm"), 0);
    // The position counts as invalid at once, well before the alarm is due.
    EXPECT_FALSE(Model().IsPositionValid(0));
    // No good fix comes in between, so the loss keeps its first start time across the two calls.
    const std::int64_t later = DriveUntilShown(lost, 6000, "GPSCommunicationProblemAlarm");
    ASSERT_GE(later, 0);
    // The first drive takes 251 steps, 0 to 25000 inclusive, and so advances 25100 ms. The sum is
    // 100 ms short of the real time, which keeps this lower bound strict.
    EXPECT_GT(25000 + later, 30000);
    EXPECT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), 3);
}

TEST_F(GPSModel, ALowerAlarmWaitsWhileTheCommunicationAlarmIsShown)
{
    SetRecording(true);
    Publish(&good);
    Fix lost = good;
    lost.latitude = lost.longitude = 0.0;
    ASSERT_GE(DriveUntilShown(lost, 31000, "GPSCommunicationProblemAlarm"), 0);
    // A 2D condition while it is shown: not shown, however long.
    Fix lostTwoD = lost;
    lostTwoD.mode = 2;
    EXPECT_LT(DriveUntilShown(lostTwoD, 9000, "GPSProblem2DGPSInUseAlarm"), 0);
    // The condition is tracked while the other alarm holds the page; only showing it is put off.
    EXPECT_TRUE(Model().GetAlarm(KXGPSDataModel::k2DInUse).conditionActive);
    // The position comes back in 2D: alarm 3 closes at one check, the 2D
    // alarm shows at the next.
    Fix backTwoD = good;
    backTwoD.mode = 2;
    Publish(&backTwoD);
    Advance(500);
    EXPECT_NE(Visible(), Page("GPSCommunicationProblemAlarm"));
    Advance(500);
    // Shown one second after the position returned, not eight: the 2D condition has been running
    // since the drive above, and its time counts.
    EXPECT_EQ(Visible(), Page("GPSProblem2DGPSInUseAlarm"));
    EXPECT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), 0);
}

// The task started again while an alarm shows: its rank went with the model.
TEST_F(GPSModel, AShownAlarmDoesNotOutliveTheTask)
{
    SetRecording(true);
    Publish(&good);
    Fix lost = good;
    lost.latitude = lost.longitude = 0.0;
    ASSERT_GE(DriveUntilShown(lost, 31000, "GPSCommunicationProblemAlarm"), 0);
    ASSERT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), 3);
    KXMainCoordinator::Delete();
    Create();
    // The rank is read without a model object, so this shows that the restart cleared it.
    EXPECT_EQ(KXGPSDataModel::GetCurrentAlarmRank(), -1);
    SetRecording(true);
    Publish(&good);
    Fix twoD = good;
    twoD.mode = 2;
    // A leftover rank of 3 would hold this lower alarm back, as in the test before.
    EXPECT_GE(DriveUntilShown(twoD, 10000, "GPSProblem2DGPSInUseAlarm"), 0);
}

TEST_F(GPSModel, ReceiverValuesAsThePagesReadThem)
{
    Fix fix = good;
    fix.navDirection = 4;
    Publish(&fix);
    // A navigation direction of 4 reads back as 3, while 1 is passed through unchanged.
    EXPECT_EQ(Model().GetDirectionOfTravel(), 3);
    fix.navDirection = 1;
    Publish(&fix);
    EXPECT_EQ(Model().GetDirectionOfTravel(), 1);
    EXPECT_EQ(Model().GetSourceType(0), GPSSource::KIND_CAN);
    EXPECT_EQ(Model().GetSourceIdentity(0), 0x203039u & 0x1FFFFFu);
    EXPECT_EQ(Model().GetSignalFigure(0), 7);
    EXPECT_DOUBLE_EQ(Model().GetLatitude(0), 52.25);
    EXPECT_TRUE(Model().IsPositionValid(0));
    EXPECT_GT(Model().GetFirstReceiverPosition().metresPerDegreeLatitude, 110000.0);
    EXPECT_LT(Model().GetFirstReceiverPosition().metresPerDegreeLatitude, 112000.0);

    Fix serial = good;
    serial.sourceKind = GPSSource::KIND_SERIAL;
    serial.gai = 9;
    Publish(&serial);
    // A serial source gives 100 whatever its own figure, here 9; a CAN source gives the figure it
    // sent.
    EXPECT_EQ(Model().GetSignalFigure(0), 100);

    // An implement receiver fills record 1 only.
    Fix trailed = good;
    trailed.latitude = 52.3;
    Publish(&good, &trailed);
    EXPECT_DOUBLE_EQ(Model().GetLatitude(1), 52.3);
    EXPECT_DOUBLE_EQ(Model().GetLatitude(0), 52.25);

    // An update without machine data leaves record 0 and the icons alone.
    const KXQJPieGPSStatusControl::GPSIcons icons = Main().GetGuidanceCoordinator().GetPieControl().GetGPSIcons();
    Publish(nullptr);
    EXPECT_DOUBLE_EQ(Model().GetLatitude(0), 52.25);
    EXPECT_EQ(Main().GetGuidanceCoordinator().GetPieControl().GetGPSIcons().differentialType, icons.differentialType);
    EXPECT_EQ(Model().GetDirectionOfTravel(), 3);
}

// On a busy machine the display's task reads an update after the next one
// was published; the copy it names is then being filled again.
TEST_F(GPSModel, AnUpdateReadAfterTheNextWasPublishedChangesNothing)
{
    // Values that differ from what an update without machine data leaves behind, so that a wrongly
    // taken update would show.
    Fix reversing = good;
    reversing.navDirection = 1;
    reversing.internalDirection = 1;
    Publish(&reversing);
    ASSERT_EQ(Model().GetDirectionOfTravel(), 1);
    ASSERT_EQ(Model().GetInternalDirection(), 1);
    ASSERT_TRUE(Model().IsPositionValid(0));

    // Superseded and without machine data: had it been read, the direction would become 3, as it
    // does for the current update below.
    Publish(nullptr, nullptr, true);
    EXPECT_EQ(Model().GetDirectionOfTravel(), 1);
    EXPECT_EQ(Model().GetInternalDirection(), 1);
    EXPECT_TRUE(Model().IsPositionValid(0));

    // A current update without the machine's data does say so.
    Publish(nullptr);
    EXPECT_EQ(Model().GetDirectionOfTravel(), 3);
    EXPECT_NE(Model().GetInternalDirection(), 1);
}

TEST_F(GPSModel, TheSignalLevelFollowsTheCorrectionAndSatellites)
{
    struct Case {
        double latitude;
        unsigned differential;
        std::uint8_t satellites;
        std::uint8_t level;
    };
    // Latitude zero forces level 0 despite a good correction, even though the longitude stays at
    // 10.5. Type 4 reaches level 2 with three satellites; type 6 has it with six and drops to 1
    // with five; type 7 rises from 0 with four to 1 with five.
    const Case cases[] = {{0.0, 4, 9, 0},  {52.0, 4, 3, 2}, {52.0, 6, 6, 2},
                          {52.0, 6, 5, 1}, {52.0, 7, 4, 0}, {52.0, 7, 5, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.latitude << " " << c.differential << " " << int(c.satellites));
        Fix fix = good;
        fix.latitude = c.latitude;
        fix.differential = c.differential;
        fix.satellites = c.satellites;
        Publish(&fix);
        // The update returns the correction type, not the level, and does so for the zero latitude
        // too; the level is read separately afterwards.
        EXPECT_EQ(Model().UpdateSignalLevel(0), std::int32_t(c.differential));
        EXPECT_EQ(Model().GetSignalLevel(0), c.level);
    }
}

TEST_F(GPSModel, TheDifferentialLabelsChangeAtThirtyDegreesWest)
{
    struct Case {
        double longitude;
        std::int32_t differential;
        std::uint16_t label;
    };
    // Exactly -30.0 still counts as east. Only type 3 is tried on both sides, giving 4425 east and
    // 4423 west. Types 1 and 2 follow each other with the same label, and a command is still
    // expected for each.
    const Case cases[] = {
        {-30.0, 3, 4425}, {-30.000001, 3, 4423}, {10.0, 3, 4425}, {-95.0, 3, 4423}, {-95.0, 0, 1691},
        {-95.0, 1, 4855}, {10.0, 2, 4855},       {10.0, 4, 4419}, {-95.0, 5, 3799}, {10.0, 6, 4421},
        {-95.0, 7, 4420}, {10.0, 8, 1247},       {10.0, 9, 1247},
    };
    KXGuidanceCoordinator& guidance = Main().GetGuidanceCoordinator();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.longitude << " " << c.differential);
        // Cleared for each case, so a command from the case before cannot satisfy the search.
        sent.clear();
        guidance.UpdateGPSStatusIcons(c.longitude, 3, c.differential);
        Pump();
        const KXQJPieGPSStatusControl::GPSIcons& icons = guidance.GetPieControl().GetGPSIcons();
        EXPECT_EQ(KXQJPieGPSStatusControl::DifferentialLabel(icons.differentialType, icons.east), c.label);
        // Change Attribute 6 (variable reference) of output string 3797.
        bool found = false;
        // The label travels low byte first: 4425 is 0x1149, sent as 0x49, 0x11. There is no early
        // exit, so the last matching command decides.
        for (const Bytes& command : sent)
            if (command.size() >= 6 && command[0] == 0xAF && Addresses(command, 3797) && command[3] == 6)
                found = command[4] == std::uint8_t(c.label) && command[5] == std::uint8_t(c.label >> 8);
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(KXQJPieGPSStatusControl::ModeLabel(2), 4418);
    EXPECT_EQ(KXQJPieGPSStatusControl::ModeLabel(3), 3796);
    EXPECT_EQ(KXQJPieGPSStatusControl::ModeLabel(7), 1247);
}

TEST_F(GPSModel, ThePieLogsEachNewSteeringStateInTheBusinessLogicsHistory)
{
    // Static because its address is registered and has to stay valid after the test returns.
    static DebugHistory history("Business logic Debug Log", 64, false, true);
    DebugHistoryRegister(&history);
    history.ResetAndStart();
    KXQJPieGPSStatusControl& pie = Main().GetGuidanceCoordinator().GetPieControl();
    sent.clear();
    pie.SetHelmsurePieState(3);
    // Repeating the state must add no second line, hence the count of exactly one below.
    pie.SetHelmsurePieState(3);
    Pump();
    const std::string text = testsupport::HistoryText(history);
    std::size_t lines = 0;
    for (std::size_t at = text.find("Helmsure state is 3"); at != std::string::npos;
         at = text.find("Helmsure state is 3", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_EQ(KXQJPieGPSStatusControl::PiePicture(3), 3606);
    EXPECT_TRUE(AnyAddresses(sent, 0xA8, 2726));
}

TEST_F(GPSModel, AnUnexpectedMessageIsLoggedAndNotTaken)
{
    const Bytes other = Message(0x02030078, 24);
    // Returns 0 for a type it does not take and 1 for one it does; the two types used here differ
    // only in their last digit.
    EXPECT_EQ(Model().ProcessMessage(IPCMessage(other.data(), other.size())), 0);
    EXPECT_EQ(Count("KXGPSDataModel::ProcessMessage ERROR!"), 1u);
    const Bytes valid = Message(0x02030077, 24, {1});
    EXPECT_EQ(Model().ProcessMessage(IPCMessage(valid.data(), valid.size())), 1);
    EXPECT_TRUE(Model().IsGPSTrackDataValid());
}

}  // namespace
