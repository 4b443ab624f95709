#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "FieldTestSupport.hpp"

#include "SteeringFixture.hpp"

using namespace uiapp_test;

namespace {

class SteeringPages : public Steering {
protected:
    // The last Enable/Disable Object the terminal was sent for the object.
    std::optional<bool> Enabled(std::uint16_t id)
    {
        std::optional<bool> enabled;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xA1 && Addresses(c, id))
                enabled = c[3] == 1;
        return enabled;
    }
    // Whether a Change Numeric Value for the object went out.
    bool ValueSent(std::uint16_t id) { return AnyAddresses(sent, 0xA8, id); }
    // Each steering page is a step of a wizard of its own.
    void Show(const char* page)
    {
        MaskManagerClearWizardPages();
        MaskManagerAddWizardPage(page);
        MaskManagerStartWizard();
        Pump();
    }
};

TEST_F(SteeringPages, TheSteeringWheelSpeedIsOnlyForSoftwareThatHasIt)
{
    Start();
    struct Case {
        std::uint32_t software;
        bool enabled;
    };
    for (const Case c : {Case{0, false}, Case{1, true}, Case{255, true}, Case{0, false}}) {
        SCOPED_TRACE(c.software);
        Offer(GuidanceUpdate(76, c.software));
        Main().RefreshAllPages();
        sent.clear();
        Show("KXQJUSettings1");
        EXPECT_EQ(Enabled(KXQJUSettings1::kSteeringWheelSpeed), c.enabled);
        MaskManagerEndWizard();
    }
}

TEST_F(SteeringPages, TheSteeringWheelSpeedIsShownOnceTheKitIsThereTheOthersOnceItsSettingsAre)
{
    Start();
    Offer(GuidanceUpdate(76, 255));
    sent.clear();
    Guidance().RefreshQJUSettingsPages();
    Keep(terminal.Sent());
    EXPECT_TRUE(ValueSent(KXQJUSettings1::kSteeringWheelSpeed));
    for (std::uint16_t other : {2427, 2361, 2445, 2367, 2451, 2484})
        EXPECT_FALSE(ValueSent(other)) << other;
    sent.clear();
    Offer(QJURecord({{6, 90},
                     {8, 200},
                     {18, 80},
                     {20, 200},
                     {9, 70},
                     {11, 200},
                     {15, 60},
                     {17, 200},
                     {12, 50},
                     {14, 400},
                     {27, 40},
                     {29, 500},
                     {30, 120},
                     {32, 200},
                     {1, 3}}));
    for (std::uint16_t other : {2427, 2361, 2445, 2367, 2451, 2484})
        EXPECT_TRUE(ValueSent(other)) << other;
    // Software 255 shows the vehicle type on its own object.
    EXPECT_TRUE(ValueSent(KXQJUSettings1::kVehicleTypeOtherSoftware));
    EXPECT_FALSE(ValueSent(KXQJUSettings1::kVehicleType));
    // The operator's change goes as the kit's setting.
    Show("KXQJUSettings1");
    Drain(businessLogic);
    Change(2427, 95);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{SettingRequest(87, 95)});
}

TEST_F(SteeringPages, TheLastExitCodeNamesItsTextOrTheUnknownOne)
{
    Start();
    struct Case {
        std::uint32_t code;
        std::uint16_t text;
    };
    for (const Case c : {Case{8, 2396}, Case{83, 5602}, Case{0xFFFFFFFF, 5602}, Case{0, 1691}}) {
        Offer(GuidanceUpdate(56, c.code));
        EXPECT_EQ(Guidance().GetQJUSettings1().GetExitCodeText(), c.text) << c.code;
    }
}

TEST_F(SteeringPages, SteerSensitivityNeverRunsMoreThanOneRequestAheadOfTheUnit)
{
    Start();
    KXSteerSensitivityControl& sensitivity = Guidance().GetSteerSensitivityControl();
    for (int i = 0; i < 3; ++i)
        sensitivity.Increment();
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{GuidanceUpdate(14, 0, 101)});
    EXPECT_EQ(sensitivity.GetRequestedValue(), 103);
    // The unit's 101: the latest request goes.
    Offer(GuidanceUpdate(14, 0, 101));
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{GuidanceUpdate(14, 0, 103)});
    Offer(GuidanceUpdate(14, 0, 103));
    EXPECT_TRUE(ToBusinessLogic().empty());
    EXPECT_FALSE(sensitivity.IsAwaitingConfirmation());
    // Out of range from the unit: ignored.
    Offer(GuidanceUpdate(14, 0, 201));
    EXPECT_EQ(sensitivity.GetConfirmedValue(), 103);

    sensitivity.Reset();
    sensitivity.SetLimits(120, 110);
    EXPECT_EQ(sensitivity.GetMinimum(), 50);
    EXPECT_TRUE(ToBusinessLogic().empty());
    sensitivity.SetLimits(120, 200);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{GuidanceUpdate(14, 0, 120)});
    Offer(GuidanceUpdate(14, 0, 120));
    // The operator's input, even one far beyond any int, stays within limits.
    Change(KXSteerSensitivityControl::kInput, 0xFFFFFFFF);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{GuidanceUpdate(14, 0, 200)});
    EXPECT_EQ(sensitivity.GetRequestedValue(), 200);
}

TEST_F(SteeringPages, TheHeadingErrorNeedleIsGreenWithinHalfAUnitAndTheScaleEndsAtThree)
{
    Start();
    KXHeadingErrorMeterControl& meter = Guidance().GetHeadingErrorMeterControl();
    struct Case {
        double error;
        std::uint16_t value;
        std::uint16_t colour;
    };
    const Case cases[] = {{0.5, 35, 2}, {-0.5, 25, 2}, {0.5000001, 35, 12}, {-4.0, 0, 12}, {3.2, 60, 12}, {0.0, 30, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        Bytes report = Message(0x02030008, 48, {162});
        std::memcpy(report.data() + 24, &c.error, 8);
        const double bar = -c.error;
        std::memcpy(report.data() + 32, &bar, 8);
        Offer(report);
        EXPECT_EQ(meter.GetMeterValue(), c.value);
        EXPECT_EQ(meter.GetNeedleColour(), c.colour);
    }
    EXPECT_EQ(KXHeadingErrorMeterControl::Scale(-3.0), 0);
    EXPECT_EQ(KXHeadingErrorMeterControl::Scale(0.1), 31);
    EXPECT_EQ(KXHeadingErrorMeterControl::Scale(1.5), 45);
}

TEST_F(SteeringPages, TheCompatibleUnitsSettingsWaitForItsRecordAndAKnownVehicle)
{
    Start();
    Offer(GuidanceUpdate(76, 16));
    sent.clear();
    Show("KXCompQJSettings");
    EXPECT_EQ(Enabled(KXCompQJSettings::kSteerOverride), false);
    EXPECT_EQ(Enabled(KXCompQJSettings::kCalibration), false);
    EXPECT_EQ(Enabled(KXCompQJSettings::kVehicleType), false);
    Offer(CompQJRecord({{10, 60}, {11, 0}, {12, 100}}));
    EXPECT_EQ(Enabled(KXCompQJSettings::kSteerOverride), true);
    EXPECT_EQ(Enabled(KXCompQJSettings::kAdvancedSettings), true);
    EXPECT_EQ(Enabled(KXCompQJSettings::kCalibration), true);
    EXPECT_EQ(Enabled(KXCompQJSettings::kVehicleType), true);
    Drain(businessLogic);
    Change(KXCompQJSettings::kSteerOverride, 250);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{SettingRequest(92, 100)});
    // A new vehicle: everything waits for the unit's record again.
    Change(KXCompQJSettings::kVehicleType, 3);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{SettingRequest(68, 3)});
    EXPECT_EQ(Enabled(KXCompQJSettings::kSteerOverride), false);
    EXPECT_EQ(Enabled(KXCompQJSettings::kCalibration), false);
    // While steering, the calibration and the vehicle stay shut.
    Offer(CompQJRecord({{2, 3}}));
    Offer(GuidanceUpdate(13, 0, 4));
    EXPECT_EQ(Enabled(KXCompQJSettings::kSteerOverride), true);
    EXPECT_EQ(Enabled(KXCompQJSettings::kCalibration), false);
    EXPECT_EQ(Enabled(KXCompQJSettings::kVehicleType), false);
}

TEST_F(SteeringPages, AnAdvancedSettingTheUnitDidNotPublishIsDisabled)
{
    Start();
    Bytes table = Message(0x020300DA, 68);
    const std::uint32_t id = 4;
    std::memcpy(table.data() + 20, &id, 4);
    table[24] = 90;
    table[25] = 20;
    table[26] = 180;
    Offer(table);
    sent.clear();
    Show("KXHelmsureAdvancedSettings1");
    EXPECT_EQ(Enabled(4635), true);   // id 4
    EXPECT_EQ(Enabled(4620), false);  // id 8
    EXPECT_EQ(Enabled(KXHelmsureAdvancedSettings1::kResetToDefaults), true);
    Drain(businessLogic);
    Change(4635, 100);
    ASSERT_EQ(ToBusinessLogic().size(), 1u);
    EXPECT_EQ(Guidance().GetAdvancedSettingsModel().GetPendingId(), 4u);
    // The reset empties the table: all disabled until it comes again.
    Offer(GuidanceUpdate(140, 0, 1));
    Release(KXHelmsureAdvancedSettings1::kResetToDefaults);
    Show("KXHelmsureAdvancedSettings1");
    EXPECT_EQ(Enabled(4635), false);
    EXPECT_EQ(Enabled(KXHelmsureAdvancedSettings1::kResetToDefaults), false);
    Release(4628);
    EXPECT_EQ(Visible(), Page("HeadingCorrectionHelpPopUp"));
}

TEST_F(SteeringPages, EachHelpKeyOfTheAdvancedSettingsShowsItsOwnHelp)
{
    Start();
    const std::pair<std::uint16_t, const char*> keys[] = {
        {4609, "LineSensitivityHeadingHelpPopUp"},  {4628, "HeadingCorrectionHelpPopUp"},
        {4642, "LineSensitivityTrackingHelpPopUp"}, {4656, "SteeringWheelSpeedHelpPopUp"},
        {4670, "CurveSensitivityHelpPopUp"},        {4684, "AcquireSensitivityPopUp"}};
    for (const auto& [key, popup] : keys) {
        SCOPED_TRACE(popup);
        Show("KXHelmsureAdvancedSettings1");
        Release(key);
        EXPECT_EQ(Visible(), Page(popup));
        // Its OK leads back to the settings.
        PageEvent(UI_PAGE_ACCEPT, popup);
        EXPECT_EQ(Visible(), Page("KXHelmsureAdvancedSettings1"));
        MaskManagerEndWizard();
    }
}

// The ratio page's lightbar follows the business logic's lateral error on
// the page's own ticks, and only while the page is shown.
TEST_F(SteeringPages, TheRatioPagesLightbarFollowsTheTrackErrorWhileShown)
{
    UINumericField::SetGlobalLanguage("en");
    UINumericField::SetGlobalUnitOfMeasureSystem("umsMetric");
    Start();
    const auto lateralError = [](double millimetres) {
        Bytes bytes = Message(0x02030008, 48);
        const std::uint32_t event = 159;
        std::memcpy(bytes.data() + 20, &event, 4);
        std::memcpy(bytes.data() + 24, &millimetres, 8);
        return bytes;
    };
    const auto segmentFills = [this] {
        Keep(terminal.Sent());
        std::vector<Bytes> fills;
        for (const Bytes& c : sent)
            if (c.size() >= 4 && c[0] == 0xAF && c[3] == 5 &&
                std::any_of(KXLightbarControl::kSegments.begin(), KXLightbarControl::kSegments.end(),
                            [&](std::uint16_t segment) { return Addresses(c, segment); }))
                fills.push_back(c);
        sent.clear();
        return fills;
    };
    // Pages tick only while the display's own working set is the active one.
    Route({UI_PAGE_WORKING_SET_ACTIVE, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Main().GetLightbarCoordinator().GetLightbarControl().SetSteerStyle(true);
    Offer(lateralError(230.0));
    Show("KXQJUSettings2");
    segmentFills();
    Advance(KXQJUSettings2::kLightbarPeriod);
    const std::vector<Bytes> lit = segmentFills();
    ASSERT_EQ(lit.size(), KXLightbarControl::kSegmentCount);
    for (std::size_t i = 0; i < lit.size(); ++i)
        EXPECT_EQ(lit[i],
                  uisupport_test::Attribute(KXLightbarControl::kSegments[i], 5, i >= 12 && i <= 14 ? 4262 : 2637))
            << i;

    // One step nearer, one segment fewer at the next tick.
    Offer(lateralError(160.0));
    EXPECT_TRUE(segmentFills().empty());
    Advance(KXQJUSettings2::kLightbarPeriod);
    EXPECT_EQ(segmentFills(), std::vector<Bytes>{uisupport_test::Attribute(1453, 5, 2637)});

    MaskManagerEndWizard();
    Pump();
    Offer(lateralError(-230.0));
    Advance(5 * KXQJUSettings2::kLightbarPeriod);
    EXPECT_TRUE(segmentFills().empty());
}

// Calibration pages

class CalibrationPages : public SteeringPages {
protected:
    void OpenWAS(const Bytes& record)
    {
        ReadyCompQJ(record);
        // The way in: the calibration key of the unit's settings page.
        Show("KXCompQJSettings");
        Release(KXCompQJSettings::kCalibration);
        ASSERT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
        Release(KXCompQJCalibrationStatus::kWASKey);
        ASSERT_EQ(Visible(), Page("KXCompQJWASCalibration1"));
        Drain(businessLogic);
    }
};

TEST_F(CalibrationPages, AnUnknownSensorTypeBlocksTheWASCalibrationButNotItsDetection)
{
    OpenWAS(CompQJRecord({{17, 0xFFFF}}));
    Release(KXCompQJCalibrationPage::kNextKey);
    EXPECT_TRUE(ToBusinessLogic().empty());
    EXPECT_EQ(Visible(), Page("KXCompQJWASCalibration1"));
    Release(KXCompQJWASCalibration1::kDetectKey);
    EXPECT_EQ(ToBusinessLogic(), std::vector<Bytes>{CalibrationCommand(1, 3)});
    Offer(GuidanceUpdate(93, 0, 2));
    EXPECT_EQ(CompQJ().GetWASType(), 2);
}

TEST_F(CalibrationPages, TheChosenSensorTypeGoesBeforeTheCalibrationStarts)
{
    struct Case {
        std::uint16_t current;
        std::uint32_t listIndex;
        bool check;
        std::vector<Bytes> sent;
    };
    const Case cases[] = {
        {2, 1, false, {SettingRequest(93, 3), CalibrationCommand(1, 0)}},
        {3, 0, true, {SettingRequest(93, 2), CalibrationCommand(1, 0)}},
        {0, 1, true, {CalibrationCommand(1, 0)}},
    };
    OpenWAS(CompQJRecord());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        Offer(CompQJRecord({{17, c.current}}));
        CompQJ().StartCalibration();
        Pump();
        Release(KXCompQJCalibrationStatus::kWASKey);
        ASSERT_EQ(Visible(), Page("KXCompQJWASCalibration1"));
        Change(KXCompQJWASCalibration1::kTypeList, c.listIndex);
        Change(KXCompQJWASCalibration1::kTypeCheck, c.check ? 1 : 0);
        Drain(businessLogic);
        Release(KXCompQJCalibrationPage::kNextKey);
        EXPECT_EQ(ToBusinessLogic(), c.sent);
        // Cancel stops the start and goes back.
        Release(KXCompQJCalibrationPage::kCancelKey);
        EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(0, 0)});
        EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
    }
}

TEST_F(CalibrationPages, TheValvePageCountsItsSixStepsAndLeadsBackToTheStatusPage)
{
    ReadyCompQJ();
    CompQJ().StartCalibration();
    Pump();
    Release(KXCompQJCalibrationStatus::kValveKey);
    ASSERT_EQ(Visible(), Page("KXCompQJValveCalibration1"));
    Release(KXCompQJCalibrationPage::kNextKey);
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 2)});
    Offer(CalibrationStatus(1, 2, 1));
    ASSERT_EQ(Visible(), Page("KXCompQJValveCalibration2"));
    const auto& page = static_cast<const KXCompQJValveCalibration2&>(*Guidance().GetCompQJCalibrationPages()[2]);
    for (std::uint8_t step = 0; step < 6; ++step) {
        SCOPED_TRACE(int(step));
        EXPECT_EQ(page.GetStepNumber().GetValue(), step + 1);
        Release(KXCompQJCalibrationPage::kNextKey);
        EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(5, step)});
        Offer(CalibrationStatus(5, step, 1));
        // The next after a started step offers the following one.
        Release(KXCompQJCalibrationPage::kNextKey);
        EXPECT_TRUE(CommandsSent().empty());
        if (step < 5) {
            EXPECT_EQ(Visible(), Page("KXCompQJValveCalibration2"));
        }
    }
    EXPECT_EQ(CompQJ().GetValveState(), KXCompQJDataModel::kCalibrated);
    EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
}

TEST_F(CalibrationPages, AcceptOnTheStatusPageStopsWhatIsOutstandingAndOpensTheSettings)
{
    ReadyCompQJ();
    CompQJ().StartCalibration();
    Pump();
    PageEvent(UI_PAGE_ACCEPT, "KXCompQJCalibrationStatus");
    EXPECT_TRUE(CommandsSent().empty());
    EXPECT_EQ(Visible(), Page("KXCompQJSettings"));
    EXPECT_FALSE(CompQJ().IsStale());

    CompQJ().StartCalibration();
    Pump();
    Release(KXCompQJCalibrationStatus::kValveKey);
    Release(KXCompQJCalibrationPage::kNextKey);
    Offer(CalibrationStatus(1, 2, 1));
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(1, 2)});
    MaskManagerGoToWizardPage("KXCompQJCalibrationStatus");
    Pump();
    PageEvent(UI_PAGE_ACCEPT, "KXCompQJCalibrationStatus");
    EXPECT_EQ(CommandsSent(), std::vector<Bytes>{CalibrationCommand(0, 0)});
    EXPECT_EQ(Visible(), Page("KXCompQJSettings"));
    EXPECT_TRUE(CompQJ().IsStale());
}

TEST_F(CalibrationPages, TheStatusPageShowsEachCalibrationsResult)
{
    ReadyCompQJ(CompQJRecord({{27, 0}}));
    CompQJ().StartCalibration();
    Pump();
    // No WAS values: no valve calibration, and the page says why.
    EXPECT_EQ(Enabled(KXCompQJCalibrationStatus::kValveKey), false);
    EXPECT_EQ(Guidance().GetCompQJCalibrationPages()[0]->GetPageHandle(), Visible());
    Release(KXCompQJCalibrationStatus::kWASKey);
    Release(KXCompQJCalibrationPage::kNextKey);
    Offer(CalibrationStatus(1, 0, 2));
    EXPECT_EQ(Visible(), Page("KXCompQJCalibrationStatus"));
    EXPECT_EQ(CompQJ().GetWASState(), KXCompQJDataModel::kFailed);
    // Mark 6456 shown for a failure.
    EXPECT_TRUE(WasSent({0xA0, 0x38, 0x19, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
}

}  // namespace
