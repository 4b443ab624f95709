#include <gtest/gtest.h>

#include "SteeringFixture.hpp"

using namespace uiapp_test;

namespace {

TEST_F(Steering, TheRetrofitKitsSoftwareTypeDecidesWhetherAVehicleTypeRequestWaitsForItsSettingsAgain)
{
    Start();
    struct Case {
        std::uint32_t software;
        bool missingAfterwards;
    };
    for (const Case c : {Case{255, false}, Case{0, true}, Case{1, true}}) {
        SCOPED_TRACE(c.software);
        SetSteeringUnits(true, false, c.software);
        EXPECT_TRUE(QJU().IsKitPresent());
        Offer(QJURecord({{1, 4}}));
        ASSERT_FALSE(QJU().IsStoredDataMissing());
        Drain(businessLogic);
        QJU().RequestSettingChange(KXQJUDataModel::kVehicleType, 7);
        EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{SettingRequest(68, 7)});
        EXPECT_EQ(QJU().IsStoredDataMissing(), c.missingAfterwards);
    }
}

TEST_F(Steering, EachModelKeepsOnlyItsOwnKindAndTheIndicatorsFollowThePresentOne)
{
    Start();
    std::int32_t mode = 0;
    std::int32_t change = 0;
    // The unit reports transmission mode 1 and direction change allowed.
    const Bytes transmission = [] {
        Bytes b = Message(0x0201001F, 40, {11, 0, 0, 0, 1});
        return b;
    }();
    Offer(transmission);
    Offer(GuidanceUpdate(80, 1));
    // Neither kind present: both indicators show unknown.
    ASSERT_TRUE(Guidance().GetTransmissionModeDisposition().GetValue(mode));
    ASSERT_TRUE(Guidance().GetDirectionChangeDisposition().GetValue(change));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(change, 3);

    Offer(GuidanceUpdate(76, 16));
    EXPECT_TRUE(CompQJ().IsKitPresent());
    EXPECT_FALSE(QJU().IsKitPresent());
    EXPECT_TRUE(QJU().IsStoredDataMissing());
    Offer(transmission);
    Offer(GuidanceUpdate(80, 1));
    Guidance().GetTransmissionModeDisposition().GetValue(mode);
    Guidance().GetDirectionChangeDisposition().GetValue(change);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(change, 1);
    // A disconnect forgets it again.
    Offer(GuidanceUpdate(64, 0));
    EXPECT_FALSE(CompQJ().IsKitPresent());
    Guidance().UpdateTransmissionModeIndicator();
    Guidance().UpdateDirectionChangeIndicator();
    Guidance().GetTransmissionModeDisposition().GetValue(mode);
    Guidance().GetDirectionChangeDisposition().GetValue(change);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(change, 3);
}

TEST_F(Steering, TheEncoderHoursAndTextsReadAsTheUnitMeantThem)
{
    Start();
    for (const auto& [raw, shown] : {std::pair{30000, 0}, std::pair{29990, -10}, std::pair{30250, 250}}) {
        Offer(GuidanceUpdate(91, 0, std::uint16_t(raw)));
        EXPECT_EQ(QJU().GetEncoderValue(), shown) << raw;
    }
    // Total hours times ten, kept in single precision.
    Offer(Message(0x0201001F, 40, {18, 0, 0, 0, 0x39, 0x30}));
    EXPECT_EQ(QJU().GetStatus().totalHours, 1234.5f);
    EXPECT_EQ(CompQJ().GetStatus().totalHours, 1234.5f);
    // Exactly six characters, whatever follows; a shorter text ends at its NUL.
    Offer(Message(0x0201001F, 40, {20, 0, 0, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}));
    EXPECT_EQ(QJU().GetStatus().serialNumber, "ABCDEF");
    Offer(Message(0x0201001F, 40, {21, 0, 0, 0, 'V', '2', 0, 'X'}));
    EXPECT_EQ(CompQJ().GetStatus().softwareVersion, "V2");
}

TEST_F(Steering, ARecordShorterThanItsKindLeavesTheVariablesItDoesNotHold)
{
    Start();
    Offer(GuidanceUpdate(76, 255));
    Offer(QJURecord({{6, 90}, {7, 20}, {8, 200}, {30, 120}, {31, 50}, {32, 200}}));
    // Only variables 0 to 9 arrive.
    Offer(StoredData(0x02030093, 40, {{6, 95}}));
    KXSteeringSetting wheel;
    KXSteeringSetting ratio;
    ASSERT_TRUE(QJU().GetTriple(KXQJUDataModel::kSteeringWheelSpeed, wheel));
    ASSERT_TRUE(QJU().GetTriple(KXQJUDataModel::kAsymmetricSteeringRatio, ratio));
    EXPECT_EQ(wheel.value, 95);
    EXPECT_EQ(wheel.minimum, 0);  // variable 7 arrived as 0
    EXPECT_EQ(ratio.value, 120);
    EXPECT_EQ(ratio.maximum, 200);
}

TEST_F(Steering, CalibrationValuesOfZeroOrAllOnesAreMissingAndACalibratedStateFallsBack)
{
    ReadyCompQJ();
    ASSERT_TRUE(CompQJ().AreWASValuesPresent());
    EXPECT_FLOAT_EQ(CompQJ().GetWASValue(0), 1.3f);
    CompQJ().StartCalibration();
    ASSERT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kCalibrated);
    ASSERT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kCalibrated);
    Offer(CompQJRecord({{28, 1500}, {29, 0}, {27, 2000}}));
    EXPECT_FALSE(CompQJ().AreWASValuesPresent());
    EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kNotCalibrated);
    EXPECT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kCalibrated);
    Offer(CompQJRecord({{31, 0xFFFF}}));
    EXPECT_FALSE(CompQJ().AreValveValuesPresent());
    EXPECT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kNotCalibrated);
    // An unknown sensor type undoes a calibration too.
    CompQJ().StartCalibration();
    Offer(GuidanceUpdate(93, 0, 0xFFFF));
    EXPECT_EQ(CompQJ().GetWASType(), 0xFFFF);
    EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kNotCalibrated);
}

TEST_F(Steering, RequestsWhileTheSettingsAreMissingOrStaleSendNothing)
{
    Start();
    SetSteeringUnits(true, true);
    Drain(businessLogic);
    QJU().RequestSettingChange(KXQJUDataModel::kSteeringWheelSpeed, 100);
    CompQJ().RequestSettingChange(KXCompQJDataModel::kSteerOverride, 50);
    EXPECT_TRUE(ToBusinessLogic().empty());
    // Once the unit's record is there the change goes, until a new vehicle
    // type makes it stale again.
    Offer(CompQJRecord());
    Drain(businessLogic);
    CompQJ().RequestSettingChange(KXCompQJDataModel::kVehicleType, 3);
    CompQJ().RequestSettingChange(KXCompQJDataModel::kSteerOverride, 50);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{SettingRequest(68, 3)});
    EXPECT_TRUE(CompQJ().IsStale());
}

// Calibration, with the test playing the gateway.

TEST_F(Steering, SixCompletedValveStepsCalibrateTheValveAndAStopKeepsTheStep)
{
    ReadyCompQJ(CompQJRecord({{30, 0}}));
    ASSERT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kNotCalibrated);
    ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 2));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 2)});
    EXPECT_EQ(CompQJ().GetValveStep(), 0);
    Offer(CalibrationStatus(1, 2, 1));
    for (std::uint8_t step = 0; step < 6; ++step) {
        SCOPED_TRACE(int(step));
        EXPECT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kNotCalibrated);
        ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(5, step));
        EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(5, step)});
        Offer(CalibrationStatus(5, step, 0, 40));
        EXPECT_EQ(CompQJ().GetProgress(), 40);
        if (step == 2) {
            // A stop leaves the wizard and the step where they were.
            const std::uint16_t before = Visible();
            Offer(CalibrationStatus(5, step, 3));
            EXPECT_EQ(CompQJ().GetLastResult(), KXCompQJDataModel::kStopped);
            EXPECT_EQ(CompQJ().GetValveStep(), step);
            EXPECT_EQ(Visible(), before);
            ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(5, step));
            CommandsSent();
        }
        Offer(CalibrationStatus(5, step, step % 2 == 0 ? 1 : 4));
        EXPECT_EQ(CompQJ().GetValveStep(), step + 1);
        EXPECT_EQ(CompQJ().GetProgress(), 100);
    }
    EXPECT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kCalibrated);
}

TEST_F(Steering, TheLastWASStepFinishesTheCalibrationWithoutTheOperator)
{
    ReadyCompQJ();
    CompQJ().StartCalibration();
    Pump();
    ASSERT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
    Release(KXCompQJCalibrationStatus::kWASKey);
    ASSERT_EQ(Visible(), Page("KXCompQJWASCalibration1"));
    // Step by step, each advanced by the unit's completion.
    const char* const next[] = {"KXCompQJWASCalibration2", "KXCompQJWASCalibration3", "KXCompQJWASCalibration4"};
    ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 0));
    Offer(CalibrationStatus(1, 0, 1));
    for (std::uint32_t command = 2; command <= 4; ++command) {
        SCOPED_TRACE(command);
        EXPECT_EQ(Visible(), Page(next[command - 2]));
        CommandsSent();
        Release(KXCompQJCalibrationPage::kNextKey);
        EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(command, 0)});
        Offer(CalibrationStatus(command, 0, 0, 50));
        if (command < 4)
            Offer(CalibrationStatus(command, 0, 4));
    }
    sent.clear();
    Offer(CalibrationStatus(4, 0, 1));
    EXPECT_EQ(Visible(), Page("KXCompQJWASCalibration5"));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 1)});
    EXPECT_TRUE(CompQJ().IsCalibrationInProgress());
    EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kNotCalibrated);
    Offer(CalibrationStatus(1, 1, 1));
    EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kCalibrated);
    EXPECT_EQ(CompQJ().GetProgress(), 100);
    // Progress green (Change Attribute 3 of 6020) and the next key enabled.
    EXPECT_TRUE(WasSent({0xAF, 0x84, 0x17, 3, 2, 0, 0, 0}));
    EXPECT_TRUE(WasSent({0xA1, 0xD4, 0x18, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_TRUE(WasSent({0xA8, 0x82, 0x17, 0xFF, 100, 0, 0, 0}));
}

TEST_F(Steering, AFailureOrAStopOtherThanAValveStepsReturnsToTheStatusPage)
{
    struct Case {
        std::uint32_t command;
        std::uint8_t argument;
        std::uint32_t status;
        std::int32_t was;
        std::int32_t valve;
        std::uint16_t wasType;
    };
    const Case cases[] = {
        {1, 0, 2, KXCompQJDataModel::kFailed, KXCompQJDataModel::kCalibrated, 1},
        {1, 3, 5, KXCompQJDataModel::kFailed, KXCompQJDataModel::kCalibrated, 0xFFFF},
        {1, 2, 3, KXCompQJDataModel::kCalibrated, KXCompQJDataModel::kFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.argument));
        ReadyCompQJ();
        CompQJ().StartCalibration();
        Pump();
        Release(KXCompQJCalibrationStatus::kWASKey);
        ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(c.command, c.argument));
        // A start other than the WAS one leaves its state as it was.
        if (c.argument != 0) {
            EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kCalibrated);
        }
        Offer(CalibrationStatus(c.command, c.argument, c.status));
        EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
        EXPECT_EQ(CompQJ().GetWASState(), c.was);
        EXPECT_EQ(CompQJ().GetValveState(), c.valve);
        EXPECT_EQ(CompQJ().GetWASType(), c.wasType);
        EXPECT_FALSE(CompQJ().IsCalibrationInProgress());
        // Reported once the unit is no longer calibrating: ignored.
        Offer(CalibrationStatus(c.command, c.argument, 1));
        EXPECT_EQ(CompQJ().GetLastResult(), c.status == 3 ? KXCompQJDataModel::kStopped : KXCompQJDataModel::kNoResult);
        MaskManagerEndWizard();
        KXMainCoordinator::Delete();
        Pump();
    }
}

TEST_F(Steering, EndingTheWizardStopsAnOutstandingCommandOnce)
{
    ReadyCompQJ();
    CompQJ().StartCalibration();
    Pump();
    // Nothing outstanding: nothing to stop.
    MaskManagerEndWizard();
    Pump();
    EXPECT_TRUE(CommandsSent().empty());
    EXPECT_FALSE(CompQJ().IsStale());

    CompQJ().StartCalibration();
    Pump();
    Release(KXCompQJCalibrationStatus::kWASKey);
    ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 0));
    Offer(CalibrationStatus(1, 0, 1));
    EXPECT_EQ(Visible(), Page("KXCompQJWASCalibration2"));
    // Completed, yet outstanding until a stop.
    EXPECT_TRUE(CompQJ().IsCommandOutstanding());
    CommandsSent();
    MaskManagerEndWizard();
    Pump();
    MaskManagerEndWizard();
    Pump();
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(0, 0)});
    EXPECT_TRUE(CompQJ().IsStale());
    EXPECT_FALSE(CompQJ().IsCommandOutstanding());
    // Stale: the settings wait for the unit's record.
    CompQJ().RequestSettingChange(KXCompQJDataModel::kSteerOverride, 40);
    EXPECT_TRUE(ToBusinessLogic().empty());
}

TEST_F(Steering, AFailedCalibrationSendIsLoggedAndChangesNoFlag)
{
    // The business logic's queue is not there to be found.
    MsgQDelete(businessLogic);
    ReadyCompQJ();
    CompQJ().StartCalibration();
    const auto flags = [this] {
        return std::vector<int>{CompQJ().IsCommandOutstanding(),
                                CompQJ().IsCalibrationInProgress(),
                                CompQJ().IsStale(),
                                CompQJ().GetValveStep(),
                                CompQJ().GetWASState(),
                                CompQJ().GetValveState()};
    };
    const std::vector<int> before = flags();
    EXPECT_FALSE(CompQJ().SendCompQJCalibrationCommand(1, 0));
    EXPECT_FALSE(CompQJ().SendCompQJCalibrationCommand(5, 3));
    // A stop with nothing outstanding needs no send at all.
    EXPECT_TRUE(CompQJ().SendCompQJCalibrationCommand(0, 0));
    EXPECT_EQ(flags(), before);
    EXPECT_EQ(Count("KXGuidanceCoordinator::SendCompQJCalibrationCommand(): ERROR sending "
                    "MT_COMP_QJ_CALIBRATION_COMMAND message!\n"),
              2u);
    // So the next key can be pressed again once the queue is there.
    businessLogic = NamedQueue("GdBusinessLogicQ");
    EXPECT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 0));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 0)});
}

TEST_F(Steering, NoCommandButAStopGoesOutWhileTheUnitCalibrates)
{
    ReadyCompQJ();
    ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 0));
    EXPECT_FALSE(CompQJ().SendCompQJCalibrationCommand(2, 0));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 0)});
    EXPECT_TRUE(CompQJ().SendCompQJCalibrationCommand(0, 0));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(0, 0)});
    // A detection ends with the sensor type instead of a status.
    ReadyCompQJ();
    ASSERT_TRUE(CompQJ().SendCompQJCalibrationCommand(1, 3));
    Offer(GuidanceUpdate(93, 0, 2));
    EXPECT_EQ(CompQJ().GetWASType(), 2);
    EXPECT_FALSE(CompQJ().IsCalibrationInProgress());
}

// Advanced settings

Bytes AdvancedTable(const std::vector<std::uint32_t>& ids)
{
    Bytes bytes = Message(0x020300DA, 68);
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::memcpy(bytes.data() + 20 + 8 * i, &ids[i], 4);
        bytes[24 + 8 * i] = std::uint8_t(100 + i);
        bytes[25 + 8 * i] = 10;
        bytes[26 + 8 * i] = 190;
    }
    return bytes;
}
Bytes AdvancedChange(std::uint32_t id, std::uint8_t value)
{
    Bytes bytes = Message(0x02030008, 48);
    const std::uint32_t event = 139;
    std::memcpy(bytes.data() + 20, &event, 4);
    std::memcpy(bytes.data() + 24, &id, 4);
    bytes[28] = value;
    return bytes;
}
Bytes Accepted(bool accepted) { return GuidanceUpdate(140, 0, accepted ? 1 : 0); }

TEST_F(Steering, AdvancedChangesGoOneAtATimeInTheOrderOfTheirIds)
{
    Start();
    KXQJAdvancedSettingsModel& advanced = Guidance().GetAdvancedSettingsModel();
    Offer(GuidanceUpdate(138, 0, 1));
    Offer(AdvancedTable({4, 8, 16, 32, 64, 128}));
    advanced.RequestChange(64, 150);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{AdvancedChange(64, 150)});
    advanced.RequestChange(32, 120);
    advanced.RequestChange(4, 110);
    advanced.RequestChange(4, 111);
    EXPECT_TRUE(ToBusinessLogic().empty());
    Offer(Accepted(true));
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{AdvancedChange(4, 111)});
    double value = 0;
    float minimum = 0;
    float maximum = 0;
    ASSERT_TRUE(advanced.GetSetting(64, value, minimum, maximum));
    EXPECT_EQ(value, 150.0);
    EXPECT_EQ(minimum, 10.0f);
    EXPECT_EQ(maximum, 190.0f);
    // Refused: the old value stays, the next goes.
    Offer(Accepted(false));
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{AdvancedChange(32, 120)});
    ASSERT_TRUE(advanced.GetSetting(4, value, minimum, maximum));
    EXPECT_EQ(value, 100.0);
    Offer(Accepted(true));
    EXPECT_TRUE(ToBusinessLogic().empty());
    EXPECT_EQ(advanced.GetPendingId(), 0u);
}

TEST_F(Steering, AResetToDefaultsBlocksEverySendUntilTheUnitsTableArrives)
{
    Start();
    KXQJAdvancedSettingsModel& advanced = Guidance().GetAdvancedSettingsModel();
    Offer(GuidanceUpdate(138, 0, 1));
    Offer(AdvancedTable({4, 8}));
    advanced.RequestResetToDefaults();
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{AdvancedChange(256, 0)});
    double value = 0;
    float minimum = 0;
    float maximum = 0;
    EXPECT_FALSE(advanced.GetSetting(4, value, minimum, maximum));
    advanced.RequestChange(8, 50);
    Offer(Accepted(true));
    advanced.RequestChange(4, 60);
    advanced.RequestResetToDefaults();
    EXPECT_TRUE(ToBusinessLogic().empty());
    Offer(AdvancedTable({4, 8}));
    advanced.RequestChange(4, 60);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{AdvancedChange(4, 60)});
}

TEST_F(Steering, AnAdvancedUpdateForAnUnknownIdOrAShortTableChangesNothingElse)
{
    Start();
    KXQJAdvancedSettingsModel& advanced = Guidance().GetAdvancedSettingsModel();
    Offer(GuidanceUpdate(138, 0, 1));
    Offer(AdvancedTable({4, 8, 16}));
    advanced.RequestChange(8, 50);
    ToBusinessLogic();
    // Unknown id: the pending change stays pending.
    Bytes update = Message(0x020300DD, 28, {99, 0, 0, 0, 7});
    Offer(update);
    EXPECT_EQ(advanced.GetPendingId(), 8u);
    double value = 0;
    float minimum = 0;
    float maximum = 0;
    EXPECT_FALSE(advanced.GetSetting(99, value, minimum, maximum));
    // Known id: taken, and the pending change is over.
    update[20] = 16;
    Offer(update);
    ASSERT_TRUE(advanced.GetSetting(16, value, minimum, maximum));
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(advanced.GetPendingId(), 0u);
    // A table of two entries leaves the third as it was.
    Bytes shortTable = AdvancedTable({32, 64});
    shortTable.resize(20 + 16);
    Offer(shortTable);
    EXPECT_TRUE(advanced.GetSetting(16, value, minimum, maximum));
    EXPECT_TRUE(advanced.GetSetting(64, value, minimum, maximum));
    // A disconnect forgets the table.
    Offer(GuidanceUpdate(64, 0));
    EXPECT_FALSE(advanced.IsCapable());
    EXPECT_FALSE(advanced.GetSetting(64, value, minimum, maximum));
}

}  // namespace
