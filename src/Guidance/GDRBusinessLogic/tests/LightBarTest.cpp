#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "GDRBusinessLogic/GDRBLLightBar.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "IPC/IPCMessage.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "SentImages.hpp"

namespace {

using namespace gdrbltest;
using Pattern = ExternalLightbar::LedPattern;
using Kind = ExternalLightbar::PatternKind;
using Side = ExternalLightbar::Side;

constexpr std::uint32_t UI = Task::CLIENT_UI;
constexpr std::uint32_t MS = Task::CLIENT_MAP_SUPPORT;
constexpr double kFast = 4023.36;  // 9 mph
constexpr double kSlow = 1000.0;

class RecordingSink : public ExternalLightbar::Sink {
public:
    void Show(const Pattern& pattern) override { patterns.push_back(pattern); }
    std::vector<Pattern> patterns;
};

// The lightbar of a task on the bench, driving the program's one lightbar
// driver into a recording sink.
class LightBarTest : public ::testing::Test {
public:
    void SetUp() override
    {
        m_replaced = Driver().SetSink(&sink);
        Driver().SetAccuracyStep(101.6);
        Driver().SetSteerStyle(1);
        Driver().SetReversed(false);
        Driver().SetBalances(75, 25);
        Driver().SetNightMode(0);
        task.SetTrackingModeValue(TRACKING_MODE_STRAIGHT_TRACK);
        task.SetVehicleSpeedValue(kFast);
    }
    void TearDown() override { Driver().SetSink(m_replaced); }

    static ExternalLightbar& Driver() { return ExternalLightbar::GetInstance(); }
    GDRBLLightBar& lightBar() { return task.GetLightBar(); }
    bool Deliver(const Bytes& bytes) { return lightBar().ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    bool DeliverByte(std::uint32_t type, std::uint8_t value) { return Deliver(ImageBuilder(type, 24).Put(20, value)); }
    bool DeliverWord(std::uint32_t type, std::uint32_t value) { return Deliver(ImageBuilder(type, 24).Put(20, value)); }
    void Step(const std::vector<Sent>& expected)
    {
        ExpectSent(bench, expected);
        bench.Clear();
    }
    std::vector<Pattern> TakePatterns()
    {
        std::vector<Pattern> taken;
        taken.swap(sink.patterns);
        return taken;
    }
    static Pattern Off() { return {Kind::AllOff, Side::None, 0, 1, 75}; }
    static Pattern Error(Side side, std::uint32_t index) { return {Kind::Error, side, index, 1, 75}; }

    ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
    RecordingSink sink;

private:
    ExternalLightbar::Sink* m_replaced = nullptr;
};

TEST_F(LightBarTest, ShownErrorIsFilteredBelowNineMph)
{
    const struct Row {
        const char* name;
        double speed;
        std::vector<double> raw;
        std::vector<double> shown;
    } rows[] = {
        {"at 9 mph", kFast, {400.0, -50.0, 1200.0}, {400.0, -50.0, 1200.0}},
        {"above", 20000.0, {-350.0, 10.0}, {-350.0, 10.0}},
        {"below, from 0", kSlow, {400.0, 400.0, 400.0}, {100.0, 175.0, 231.25}},
        {"just below 9 mph", std::nextafter(GDRBLLightBar::UNFILTERED_SPEED, 0.0), {400.0}, {100.0}},
        {"standing", 0.0, {-400.0, 0.0}, {-100.0, -75.0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GDRBLLightBar bar(&task);
        task.SetVehicleSpeedValue(row.speed);
        std::vector<Sent> expected;
        for (std::size_t i = 0; i < row.raw.size(); ++i) {
            bar.HandleTrackData(row.raw[i], true);
            EXPECT_DOUBLE_EQ(bar.GetFilteredError(), row.shown[i]);
            expected.push_back(UILateralError(row.shown[i]));
        }
        Step(expected);
    }
}

TEST_F(LightBarTest, AfterATrackChangeTheFirstSlowErrorIsShownUnfiltered)
{
    task.SetVehicleSpeedValue(kSlow);
    lightBar().HandleTrackData(400.0, true);
    lightBar().HandleTrackData(400.0, true);
    ASSERT_DOUBLE_EQ(lightBar().GetFilteredError(), 175.0);
    // The task announces the track change and resets the filter.
    task.SendTrackChangeMessage(3, 1);
    lightBar().HandleTrackData(-800.0, true);
    EXPECT_DOUBLE_EQ(lightBar().GetFilteredError(), -800.0);
    lightBar().HandleTrackData(0.0, true);
    EXPECT_DOUBLE_EQ(lightBar().GetFilteredError(), -600.0) << "filtering resumes";

    lightBar().ShiftFilteredError(50.8);
    EXPECT_DOUBLE_EQ(lightBar().GetFilteredError(), -549.2);
}

TEST_F(LightBarTest, DisplayModeFollowsPresenceEnableAndOrientationCheck)
{
    struct Row {
        const char* name;
        std::function<void(LightBarTest&)> act;
        std::vector<Sent> expected;
        GDRBLLightBar::DisplayMode mode;
        std::vector<Pattern> patterns;  // of one track data with error -350
    };
    const std::vector<Row> rows = {
        {"no lightbar", [](LightBarTest&) {}, {}, GDRBLLightBar::DISPLAY_NONE, {}},
        {"present, not enabled",
         [](LightBarTest& t) { EXPECT_TRUE(t.DeliverByte(MT_EXTERNAL_LIGHTBAR_STATUS, 1)); },
         {ToBool(UI, MT_EXTERNAL_LIGHTBAR_STATUS, true)}, GDRBLLightBar::DISPLAY_ALL_OFF, {Off()}},
        {"present again", [](LightBarTest& t) { t.DeliverByte(MT_EXTERNAL_LIGHTBAR_STATUS, 1); }, {},
         GDRBLLightBar::DISPLAY_ALL_OFF, {Off()}},
        {"enabled", [](LightBarTest& t) { t.DeliverByte(MT_EXTERNAL_LIGHTBAR_ENABLED, 1); },
         {ToBool(UI, MT_EXTERNAL_LIGHTBAR_ENABLED, true)}, GDRBLLightBar::DISPLAY_ERROR,
         {Error(Side::Right, 3)}},
        {"tracking off", [](LightBarTest& t) { t.task.SetTrackingModeValue(TRACKING_MODE_OFF); }, {},
         GDRBLLightBar::DISPLAY_ERROR, {Off()}},
        {"orientation check",
         [](LightBarTest& t) {
             t.task.SetTrackingModeValue(TRACKING_MODE_STRAIGHT_TRACK);
             t.DeliverByte(MT_EXTERNAL_LIGHTBAR_CHECK_ORIENTATION_MODE, 1);
         },
         {}, GDRBLLightBar::DISPLAY_ORIENTATION_CHECK, {{Kind::OrientationCheck, Side::None, 0, 1, 75}}},
        {"check ends", [](LightBarTest& t) { t.DeliverByte(MT_EXTERNAL_LIGHTBAR_CHECK_ORIENTATION_MODE, 0); }, {},
         GDRBLLightBar::DISPLAY_ERROR, {Error(Side::Right, 3)}},
        {"disabled", [](LightBarTest& t) { t.DeliverByte(MT_EXTERNAL_LIGHTBAR_ENABLED, 0); },
         {ToBool(UI, MT_EXTERNAL_LIGHTBAR_ENABLED, false)}, GDRBLLightBar::DISPLAY_ALL_OFF, {Off()}},
        {"gone", [](LightBarTest& t) { t.DeliverByte(MT_EXTERNAL_LIGHTBAR_STATUS, 0); },
         {ToBool(UI, MT_EXTERNAL_LIGHTBAR_STATUS, false)}, GDRBLLightBar::DISPLAY_NONE, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act(*this);
        Step(row.expected);
        EXPECT_EQ(lightBar().GetDisplayMode(), row.mode);
        for (int track = 0; track < 2; ++track) {
            lightBar().HandleTrackData(-350.0, true);
            bench.Clear();
            EXPECT_EQ(TakePatterns(), row.patterns) << "track data " << track;
        }
    }
    // Track data that could not be read shows all LEDs off while the error is shown.
    DeliverByte(MT_EXTERNAL_LIGHTBAR_STATUS, 1);
    DeliverByte(MT_EXTERNAL_LIGHTBAR_ENABLED, 1);
    lightBar().HandleTrackData(0.0, false);
    EXPECT_EQ(TakePatterns(), std::vector<Pattern>{Off()});
}

TEST_F(LightBarTest, SettingsReachTheUserInterfaceAndTheDriver)
{
    EXPECT_TRUE(Deliver(ImageBuilder(MT_ACCURACY_BAR_STEP_SIZE, 32).Put(24, 152.4)));
    Step({ToFloat(UI, MT_ACCURACY_BAR_STEP_SIZE, 152.4), ToFloat(MS, MT_ACCURACY_BAR_STEP_SIZE, 152.4)});
    EXPECT_EQ(Driver().GetAccuracyStep(), 152u);
    Deliver(ImageBuilder(MT_ACCURACY_BAR_STEP_SIZE, 32).Put(24, 101.6));
    Step({ToFloat(UI, MT_ACCURACY_BAR_STEP_SIZE, 101.6), ToFloat(MS, MT_ACCURACY_BAR_STEP_SIZE, 101.6)});
    EXPECT_EQ(Driver().GetAccuracyStep(), 101u);

    EXPECT_TRUE(DeliverWord(MT_EXTERNAL_LIGHTBAR_STEER_STYLE, 2));
    Step({ToUInt32(UI, MT_EXTERNAL_LIGHTBAR_STEER_STYLE, 2)});
    EXPECT_EQ(Driver().GetSteerStyle(), 2u);

    const struct {
        std::uint32_t orientation;
        bool reversed;
    } orientations[] = {{5, true}, {1, false}, {5, true}, {4, false}, {6, false}};
    for (const auto& o : orientations) {
        SCOPED_TRACE(o.orientation);
        DeliverWord(MT_EXTERNAL_LIGHTBAR_ORIENTATION, o.orientation);
        Step({ToUInt32(UI, MT_EXTERNAL_LIGHTBAR_ORIENTATION, o.orientation)});
        EXPECT_EQ(Driver().IsReversed(), o.reversed);
    }

    EXPECT_TRUE(DeliverByte(MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, 80));
    Step({ToUInt8(UI, MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, 80)});
    EXPECT_EQ(Driver().GetBalanceInForce(), 80);
    EXPECT_TRUE(DeliverByte(MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, 20));
    Step({ToUInt8(UI, MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, 20)});
    Driver().SetNightMode(1);
    EXPECT_EQ(Driver().GetBalanceInForce(), 20) << "both balances reach the driver";

    EXPECT_FALSE(DeliverWord(MT_RVX_STATUS, 4));
    Step({});
}

TEST_F(LightBarTest, DefaultsAreSentWhenTheAppsDataBecomeReady)
{
    Driver().SetAccuracyStep(10.0);
    Driver().SetSteerStyle(3);
    Driver().SetReversed(true);
    Driver().SetBalances(1, 2);
    lightBar().SetDefaults();
    EXPECT_EQ(lightBar().GetDisplayMode(), GDRBLLightBar::DISPLAY_NONE) << "no lightbar has reported itself";
    lightBar().SendAllSettings();
    Step({ToFloat(MS, MT_ACCURACY_BAR_STEP_SIZE, 101.6), ToFloat(UI, MT_ACCURACY_BAR_STEP_SIZE, 101.6),
          ToBool(UI, MT_EXTERNAL_LIGHTBAR_ENABLED, true), ToUInt32(UI, MT_EXTERNAL_LIGHTBAR_STEER_STYLE, 1),
          ToUInt8(UI, MT_EXTERNAL_LIGHTBAR_DAY_MODE_BALANCE, 75), ToUInt8(UI, MT_EXTERNAL_LIGHTBAR_NIGHT_MODE_BALANCE, 25),
          ToUInt32(UI, MT_EXTERNAL_LIGHTBAR_ORIENTATION, 1)});
    EXPECT_EQ(Driver().GetAccuracyStep(), 101u);
    EXPECT_EQ(Driver().GetSteerStyle(), 1u);
    EXPECT_FALSE(Driver().IsReversed());
    EXPECT_EQ(Driver().GetBalanceInForce(), 75);

    // A present lightbar is driven as the restored settings say.
    DeliverByte(MT_EXTERNAL_LIGHTBAR_STATUS, 1);
    EXPECT_EQ(lightBar().GetDisplayMode(), GDRBLLightBar::DISPLAY_ERROR);
    GuidanceContextData saved;
    saved.lightbarEnabled = 0;
    lightBar().LoadContext(saved);
    EXPECT_EQ(lightBar().GetDisplayMode(), GDRBLLightBar::DISPLAY_ALL_OFF);
}

TEST_F(LightBarTest, SettingsRoundTripThroughTheContextRecord)
{
    GuidanceContextData saved;
    saved.lightbarEnabled = 0;
    saved.accuracyBarStepSize = 203.2;
    saved.lightbarSteerStyle = 2;
    saved.lightbarDayBalance = 90;
    saved.lightbarNightBalance = 10;
    saved.lightbarOrientation = 5;
    lightBar().LoadContext(saved);
    GuidanceContextData written;
    lightBar().SaveContext(written);
    EXPECT_TRUE(written == saved);
}

}  // namespace
