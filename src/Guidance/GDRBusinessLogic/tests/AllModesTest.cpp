#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "BusinessLogicBench.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLAllModes.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "IPC/IPCMessage.hpp"
#include "SentImages.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using namespace gdrbltest;

constexpr std::uint32_t UI = Task::CLIENT_UI;
constexpr std::uint32_t TE = Task::CLIENT_TRACK_ERROR;
constexpr std::uint32_t TT = Task::CLIENT_TRACK_TONES;
constexpr std::uint32_t TP = Task::CLIENT_TURN_PREDICT;
constexpr std::uint32_t MS = Task::CLIENT_MAP_SUPPORT;
constexpr std::uint32_t NA = Task::CLIENT_NET_ACCESS;

std::string DebugText() { return testsupport::HistoryText(GDRBLAllModes::DebugLog()); }
std::string PeriodicText() { return testsupport::HistoryText(GDRBLAllModes::PeriodicLog()); }
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The guidance pages' event records (event at 20, value at 32) and the
// gateway's and the boundary recording's messages, delivered as the task
// routes them.
class Driver {
public:
    explicit Driver(GDRBLAllModes& modes) : m_modes(modes) {}

    void Event(std::uint32_t event) { UIEvent(ImageBuilder(MT_GDR_UI_UPDATE, 24).Put(20, event)); }
    void Byte(std::uint32_t event, std::uint8_t value) { UIEvent(Record(event).Put(32, value)); }
    void Half(std::uint32_t event, std::uint16_t value) { UIEvent(Record(event).Put(32, value)); }
    void Word(std::uint32_t event, std::uint32_t value) { UIEvent(Record(event).Put(32, value)); }
    void Double(std::uint32_t event, double value) { UIEvent(Record(event).Put(32, value)); }
    void UIEvent(const Bytes& bytes) { m_modes.HandleUIEvent(IPCMessage(bytes.data(), bytes.size())); }

    void Message(const Bytes& bytes) { m_modes.ProcessMessage(IPCMessage(bytes.data(), bytes.size())); }
    void MessageByte(std::uint32_t type, std::uint8_t value) { Message(ImageBuilder(type, 24).Put(20, value)); }
    void MessageWord(std::uint32_t type, std::uint32_t value) { Message(ImageBuilder(type, 24).Put(20, value)); }
    // Curved track, gain adjust, reverse steering, centre-track resume, advanced settings.
    void Capabilities(std::uint8_t curved, std::uint8_t gain, std::uint8_t reverse, std::uint8_t advanced = 0)
    {
        Message(ImageBuilder(MT_RVX_CAPABILITIES, 28)
                    .Put(20, curved)
                    .Put(21, gain)
                    .Put(22, reverse)
                    .Put<std::uint8_t>(23, 1)
                    .Put(24, advanced));
    }
    void Boundaries(const BoundaryCollectionHandle* holder)
    {
        Message(ImageBuilder(MT_BOUNDARY_DATA_CHANGED, 32).Put<const void*>(24, holder));
    }

private:
    static ImageBuilder Record(std::uint32_t event) { return ImageBuilder(MT_GDR_UI_UPDATE, 40).Put(20, event); }
    GDRBLAllModes& m_modes;
};

// A field's boundary collection whose current headland group has its alert
// (the group's use as turn predictor) set or not; without a group the field
// has no headland.
struct Field {
    explicit Field(bool headland)
    {
        if (headland)
            collection.SetCurrentHeadlandGroup(collection.CreateHeadlandGroup());
        holder.collection = &collection;
    }
    void SetAlert(std::uint8_t alert) { collection.GetCurrentHeadlandGroup()->SetUseAsTurnPredictor(alert); }

    BR_BoundaryCollection collection;
    BoundaryCollectionHandle holder;
};

class AllModesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDRBLAllModes::DebugLog().ResetAndStart();
        GDRBLAllModes::PeriodicLog().ResetAndStart();
        modes().SetDefaults();
    }

    GDRBLAllModes& modes() { return task.GetAllModes(); }
    GDRBLLightBar& lightBar() { return task.GetLightBar(); }
    // What a step sent, then a clean journal for the next.
    void Step(const std::vector<Sent>& expected)
    {
        ExpectSent(bench, expected);
        bench.Clear();
    }

    ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
    Driver in{task.GetAllModes()};
};

TEST_F(AllModesTest, ShiftStepsMoveTheLineAndTheLightbarTogether)
{
    struct Row {
        const char* name;
        std::function<void(Driver&)> act;
        std::vector<Sent> expected;
        double increment;
        double filteredError;
    };
    const std::vector<Row> rows = {
        {"right in SHIFT_NONE", [](Driver& d) { d.Event(UI_SHIFT_RIGHT); }, {}, 0.0, 0.0},
        {"left in SHIFT_NONE", [](Driver& d) { d.Event(UI_SHIFT_LEFT); }, {}, 0.0, 0.0},
        {"small state", [](Driver& d) { d.Word(UI_SHIFT_STATE, SHIFT_SMALL); }, {UIShiftState(SHIFT_SMALL)}, 25.4, 0.0},
        {"right", [](Driver& d) { d.Event(UI_SHIFT_RIGHT); }, {ToFloat(TE, MT_SHIFT_TRACK_INCREMENT, 25.4)}, 25.4, 25.4},
        {"right again", [](Driver& d) { d.Event(UI_SHIFT_RIGHT); }, {ToFloat(TE, MT_SHIFT_TRACK_INCREMENT, 25.4)}, 25.4,
         50.8},
        {"left", [](Driver& d) { d.Event(UI_SHIFT_LEFT); }, {ToFloat(TE, MT_SHIFT_TRACK_INCREMENT, -25.4)}, 25.4, 25.4},
        {"large value while small", [](Driver& d) { d.Double(UI_LARGE_SHIFT_VALUE, 609.6); },
         {UILargeShift(609.6, 0)}, 25.4, 25.4},
        {"large state", [](Driver& d) { d.Word(UI_SHIFT_STATE, SHIFT_LARGE); }, {UIShiftState(SHIFT_LARGE)}, 609.6,
         25.4},
        {"small value while large", [](Driver& d) { d.Double(UI_SMALL_SHIFT_VALUE, 12.7); },
         {UIFloat(MT_GDR_UI_UPDATE, UI_SMALL_SHIFT_VALUE, 12.7)}, 609.6, 25.4},
        {"large value while large", [](Driver& d) { d.Double(UI_LARGE_SHIFT_VALUE, 914.4); },
         {UILargeShift(914.4, 0)}, 914.4, 25.4},
        {"unknown state keeps the step", [](Driver& d) { d.Word(UI_SHIFT_STATE, 7); }, {UIShiftState(7)}, 914.4, 25.4},
        {"left in it", [](Driver& d) { d.Event(UI_SHIFT_LEFT); }, {ToFloat(TE, MT_SHIFT_TRACK_INCREMENT, -914.4)},
         914.4, -889.0},
        {"none state", [](Driver& d) { d.Word(UI_SHIFT_STATE, SHIFT_NONE); }, {UIShiftState(SHIFT_NONE)}, 0.0, -889.0},
        {"right in it", [](Driver& d) { d.Event(UI_SHIFT_RIGHT); }, {}, 0.0, -889.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act(in);
        Step(row.expected);
        EXPECT_DOUBLE_EQ(modes().GetShiftTrackData().shiftIncrement, row.increment);
        EXPECT_NEAR(lightBar().GetFilteredError(), row.filteredError, 1e-9);
    }
}

TEST_F(AllModesTest, CentreAndClearMakeTheNextErrorUnfiltered)
{
    task.SetVehicleSpeedValue(1000.0);  // slow: the lightbar filters
    for (std::uint32_t event : {UI_SHIFT_CENTER, UI_SHIFT_CLEAR}) {
        SCOPED_TRACE(event);
        lightBar().HandleTrackData(0.0, true);
        EXPECT_FALSE(lightBar().IsFilterResetPending());
        bench.Clear();
        in.Event(event);
        Step({ToEvent(TE, event == UI_SHIFT_CENTER ? MT_SHIFT_TRACK_CENTER : MT_SHIFT_TRACK_CLEAR)});
        lightBar().HandleTrackData(400.0, true);
        EXPECT_DOUBLE_EQ(lightBar().GetFilteredError(), 400.0);
        bench.Clear();
    }
}

// A step chosen before the settings were read again must not outlive them:
// the restored state decides whether a press moves the line.
TEST_F(AllModesTest, RestoredNoneStateStopsShifting)
{
    in.Word(UI_SHIFT_STATE, SHIFT_SMALL);
    modes().SetDefaults();
    bench.Clear();
    in.Event(UI_SHIFT_RIGHT);
    Step({});

    in.Word(UI_SHIFT_STATE, SHIFT_LARGE);
    GuidanceContextData saved;
    saved.shiftState = SHIFT_NONE;
    modes().LoadContext(saved);
    bench.Clear();
    in.Event(UI_SHIFT_LEFT);
    Step({});

    saved.shiftState = SHIFT_SMALL;
    saved.smallShiftValue = 50.8;
    modes().LoadContext(saved);
    in.Event(UI_SHIFT_LEFT);
    Step({ToFloat(TE, MT_SHIFT_TRACK_INCREMENT, -50.8)});
}

TEST_F(AllModesTest, ToneMinimumSetsTheMaximumAndOnlyTheMinimumIsEchoed)
{
    in.Double(UI_TRACKING_TONES_MIN, 50.0);
    Step({ToFloat(TT, MT_TRACKING_ERROR_MIN, 50.0), ToFloat(TT, MT_TRACKING_ERROR_MAX, 200.0),
          UIFloat(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_MIN, 50.0)});
    in.Double(UI_TRACKING_TONES_MAX, 300.0);
    Step({ToFloat(TT, MT_TRACKING_ERROR_MAX, 300.0)});

    GuidanceContextData saved;
    modes().SaveContext(saved);
    EXPECT_EQ(saved.trackingTonesMinimum, 50.0);
    EXPECT_EQ(saved.trackingTonesMaximum, 300.0);
}

TEST_F(AllModesTest, SettingsEventsReachTheirTasksAndAreKept)
{
    struct Row {
        const char* name;
        std::function<void(Driver&)> act;
        std::vector<Sent> expected;
    };
    const std::vector<Row> rows = {
        {"turning view off", [](Driver& d) { d.Byte(UI_TURNING_VIEW_ENABLE, 0); },
         {ToBool(MS, MT_UI_TURNING_VIEW_ENABLE, false), UIBool(MT_GDR_UI_UPDATE, UI_TURNING_VIEW_ENABLE, false)}},
        {"heading arrow on", [](Driver& d) { d.Byte(UI_HEADING_ARROW_ENABLE, 1); },
         {ToBool(MS, MT_UI_HEADING_ARROW_ENABLE, true), UIBool(MT_GDR_UI_UPDATE, UI_HEADING_ARROW_ENABLE, true)}},
        {"tones off", [](Driver& d) { d.Byte(UI_TRACKING_TONES_ENABLE, 0); },
         {ToBool(TT, MT_TRACKING_TONES_STATE, false), UIBool(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_ENABLE, false)}},
        {"lead compensation", [](Driver& d) { d.Double(UI_LEAD_COMPENSATION, 12.5); },
         {ToFloat(TE, MT_GUIDANCE_LEAD_COMPENSATION, 12.5), UIFloat(MT_GDR_UI_UPDATE, UI_LEAD_COMPENSATION, 12.5)}},
        {"deactivation message off", [](Driver& d) { d.Byte(UI_HELMSURE_DEACTIVATION_MSG_ENABLE, 0); },
         {UIBool(MT_GDR_UI_UPDATE, UI_HELMSURE_DEACTIVATION_MSG_ENABLE, false)}},
        {"smooth tight turns off", [](Driver& d) { d.Byte(UI_SMOOTH_TIGHT_TURNS_STATE, 0); },
         {ToBool(TE, MT_SMOOTH_TIGHT_TURNS_STATE, false),
          UIBool(MT_GDR_UI_UPDATE, UI_SMOOTH_TIGHT_TURNS_STATE, false)}},
        {"turn radius", [](Driver& d) { d.Double(UI_TURN_RADIUS_VALUE, 7000.0); },
         {ToFloat(TE, MT_TURN_RADIUS_VALUE, 7000.0), UIFloat(MT_GDR_UI_UPDATE, UI_TURN_RADIUS_VALUE, 7000.0)}},
        {"zoom is only kept", [](Driver& d) { d.Byte(UI_ZOOM, 9); }, {}},
        {"engage", [](Driver& d) { d.Event(UI_HELMSURE_ENGAGE); }, {ToEvent(TE, MT_RVX_STEER_ENABLE)}},
        {"advanced setting",
         [](Driver& d) {
             d.UIEvent(ImageBuilder(MT_GDR_UI_UPDATE, 48)
                           .Put<std::uint32_t>(20, UI_QJ_ADV_SETTINGS_CHANGED)
                           .Put<std::uint32_t>(24, 4)
                           .Put<std::uint8_t>(28, 0xC8));
         },
         {{NA, ImageBuilder(MT_QJ_ADV_SETTINGS_CHANGED, 28).Put<std::uint32_t>(20, 4).Put<std::uint32_t>(24, 0xC8)}}},
        {"accuracy bar step is not this object's", [](Driver& d) { d.Double(UI_ACCURACY_BAR_STEP_SIZE, 50.0); }, {}},
        {"unknown event", [](Driver& d) { d.Byte(99, 1); }, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.act(in);
        Step(row.expected);
    }
    GuidanceContextData saved;
    modes().SaveContext(saved);
    EXPECT_EQ(saved.turningViewEnabled, 0);
    EXPECT_EQ(saved.headingArrowEnabled, 1);
    EXPECT_EQ(saved.trackingTonesEnabled, 0);
    EXPECT_EQ(saved.leadCompensation, 12.5);
    EXPECT_EQ(saved.deactivationMessageEnabled, 0);
    EXPECT_EQ(saved.smoothTightTurns, 0);
    EXPECT_EQ(saved.turnRadius, 7000.0);
    EXPECT_EQ(saved.zoomLevel, 9);
    const std::string log = DebugText();
    std::size_t unknown = 0;
    for (std::size_t at = log.find("Error: unknown UI event type\n"); at != std::string::npos;
         at = log.find("Error: unknown UI event type\n", at + 1))
        ++unknown;
    EXPECT_EQ(unknown, 2u) << log;
}

TEST_F(AllModesTest, OperatorGainWaitsForTheUnitsAndAutomationGainWins)
{
    in.Half(UI_STEER_VALUE, 150);
    Step({});
    in.MessageByte(MT_RVX_SET_STEERING_GAIN, 120);
    Step({UIUInt16(UI_STEER_VALUE, 120)});
    in.Half(UI_STEER_VALUE, 150);
    Step({ToUInt8(NA, MT_RVX_SET_STEERING_GAIN, 150)});
    in.Half(UI_STEER_VALUE, 300);  // kept, but the unit takes one byte
    Step({});
    EXPECT_EQ(modes().GetSteeringGain(), 300u);
    task.SetAutomationGainInForce(1);
    in.MessageByte(MT_RVX_SET_STEERING_GAIN, 90);
    Step({});
    EXPECT_EQ(modes().GetSteeringGain(), 300u);
}

TEST_F(AllModesTest, SteeringUnitReportsAndHeadlandAlertsAreRelayed)
{
    Bytes stored = ImageBuilder(MT_QJ_ADV_SETTINGS_STORED_DATA_AVAILABLE, 68);
    for (std::size_t i = 20; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(i);
    struct Row {
        const char* name;
        Bytes message;
        std::vector<Sent> expected;
    };
    const std::vector<Row> rows = {
        {"gain limits",
         ImageBuilder(MT_RVX_SET_STEERING_GAIN_LIMIT, 24).Put<std::uint8_t>(20, 10).Put<std::uint8_t>(21, 200),
         {{UI, ImageBuilder(MT_GDR_UI_UPDATE, 48)
                   .Put<std::uint32_t>(20, UI_STEER_LIMITS)
                   .Put<std::uint16_t>(24, 10)
                   .Put<std::uint16_t>(26, 200)}}},
        {"transmission mode",
         ImageBuilder(MT_RVX_TRANSMISSION_MODE, 24).Put<std::uint32_t>(20, 3),
         {{Task::CLIENT_UI_STATUS,
           ImageBuilder(MT_GUIDANCE_STATUS, 40).Put<std::uint32_t>(20, 11).Put<std::uint32_t>(24, 3)},
          {UI, ImageBuilder(MT_GUIDANCE_STATUS, 40).Put<std::uint32_t>(20, 11).Put<std::uint32_t>(24, 3)}}},
        {"sharp curve",
         ImageBuilder(MT_SHARP_CURVE_STATE, 24).Put<std::uint8_t>(20, 1),
         {UIBool(MT_GDR_UI_UPDATE, UI_SHARP_CURVE_STATE, true)}},
        {"end of path",
         ImageBuilder(MT_END_OF_PATH_STATE, 24).Put<std::uint8_t>(20, 1),
         {UIBool(MT_GDR_UI_UPDATE, UI_END_OF_PATH_STATE, true)}},
        {"headland distance",
         ImageBuilder(MT_UI_HEADLAND_ALERT_DISTANCE, 32).Put(24, 1234.5),
         {{UI, ImageBuilder(MT_UI_HEADLAND_ALERT_DISTANCE, 32).Put(24, 1234.5)}}},
        {"headland complete",
         ImageBuilder(MT_UI_HEADLAND_ALERT_COMPLETE, 24).Put<std::uint8_t>(20, 1),
         {{UI, ImageBuilder(MT_UI_HEADLAND_ALERT_COMPLETE, 24).Put<std::uint8_t>(20, 1)}}},
        {"headland text colour",
         ImageBuilder(MT_UI_HEADLAND_ALERT_TEXT_COLOR, 24).Put<std::uint16_t>(20, 0xF800),
         {{UI, ImageBuilder(MT_UI_HEADLAND_ALERT_TEXT_COLOR, 32).Put<std::uint16_t>(20, 0xF800)}}},
        {"security error",
         ImageBuilder(MT_RVX_SECURITY_ERROR, 24).Put<std::uint8_t>(20, 1),
         {UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_RVX_SECURITY_ERR, 1)}},
        {"communication error state 5",
         ImageBuilder(MT_RVX_COMM_ERROR, 24).Put<std::uint8_t>(20, 5),
         {UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_RVX_COMM_ERR, 1)}},
        {"communication error cleared",
         ImageBuilder(MT_RVX_COMM_ERROR, 24),
         {UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_RVX_COMM_ERR, 0)}},
        {"several units",
         ImageBuilder(MT_MULTIPLE_RVX, 24).Put<std::uint8_t>(20, 1),
         {UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_MULTIPLE_RVX, 1)}},
        {"advanced settings stored", stored, {{UI, stored}}},
        {"advanced setting accepted",
         ImageBuilder(MT_QJ_ADV_SETTINGS_CHANGED_ACCEPTED, 24).Put<std::uint8_t>(20, 1),
         {UIBool(MT_GDR_UI_UPDATE, UI_QJ_ADV_SETTINGS_CHANGED_ACCEPTED, true)}},
        {"advanced setting update",
         ImageBuilder(MT_QJ_ADV_SETTINGS_DATA_UPDATE, 28).Put<std::uint32_t>(20, 7).Put<std::uint32_t>(24, 9),
         {{UI, ImageBuilder(MT_QJ_ADV_SETTINGS_DATA_UPDATE, 28).Put<std::uint32_t>(20, 7).Put<std::uint32_t>(24, 9)}}},
        {"not this object's", ImageBuilder(MT_RVX_STATUS, 24).Put<std::uint32_t>(20, 4), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        in.Message(row.message);
        Step(row.expected);
    }
    const std::string log = DebugText();
    EXPECT_TRUE(Contains(log, "ProcessMessage: MT_RVX_COMM_ERROR\n")) << log;
    EXPECT_TRUE(Contains(log, "MT_RVX_COMM_ERROR received from NA (msg->State = 5)")) << log;
    EXPECT_TRUE(Contains(log, "MT_RVX_SECURITY_ERROR received from NA")) << log;
    EXPECT_TRUE(Contains(log, "ProcessMessage: unknown message received")) << log;
    EXPECT_FALSE(Contains(log, "MT_UI_HEADLAND_ALERT_DISTANCE")) << "logged periodically";
    EXPECT_TRUE(Contains(PeriodicText(), "ProcessMessage: MT_UI_HEADLAND_ALERT_DISTANCE"));
}

TEST_F(AllModesTest, DeactivationCodesRaiseTheUnitFaultOnlyOnChange)
{
    const struct {
        std::uint32_t code;
        std::vector<Sent> expected;
    } rows[] = {
        {7, {UIExitCode(7), Status(8, 0)}},
        {7, {UIExitCode(7)}},
        {3, {UIExitCode(3), Status(8, 1)}},
        {3, {UIExitCode(3)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        in.MessageWord(MT_RVX_DEACTIVATION_CODE, row.code);
        Step(row.expected);
    }
}

TEST_F(AllModesTest, CapabilitiesReportChangesAndKeepTheFaultsInLine)
{
    const std::vector<Sent> lockedOn = {UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
                                        UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true),
                                        ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true)};
    auto flags = [](bool curved, bool gain, bool advanced) {
        return std::vector<Sent>{UIBool(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_CAPABLE, curved),
                                 UIBool(MT_GAIN_ADJUST_CAPABLE, UI_GAIN_ADJUST_CAPABLE, gain),
                                 UIBool(MT_GDR_UI_UPDATE, UI_QJ_ADV_SETTINGS_CAPABLE, advanced)};
    };
    auto join = [](std::initializer_list<std::vector<Sent>> parts) {
        std::vector<Sent> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    const Sent button = UIBool(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, true);
    const Sent noButton = UIBool(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, false);

    // Tracking off: a current unit shows the button and raises nothing.
    in.Capabilities(1, 1, 0, 1);
    Step(join({std::vector<Sent>{Status(0, 1), Status(2, 1)}, flags(true, true, true), lockedOn, std::vector<Sent>{button}}));
    EXPECT_TRUE(modes().HasSteeringCapabilities());
    in.Capabilities(1, 1, 0, 1);
    Step(join({flags(true, true, true), lockedOn, std::vector<Sent>{button}}));

    // A mode active: the hazard notice once.
    task.SetTrackingModeValue(TRACKING_MODE_STRAIGHT_TRACK);
    modes().UpdateSteeringFaults();
    Step({UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 0), UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 1),
          button});
    modes().UpdateSteeringFaults();
    Step({button});

    // Old software: neither curved track nor reverse steering.
    in.Capabilities(0, 1, 0);
    Step(join({std::vector<Sent>{Status(0, 0)}, flags(false, true, false), lockedOn,
               std::vector<Sent>{UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 0), UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 1),
                noButton}}));
    modes().UpdateSteeringFaults();
    Step({});

    // Selecting a mode again clears the latches; tracking off raises nothing.
    modes().ClearFaultLatches();
    task.SetTrackingModeValue(TRACKING_MODE_OFF);
    modes().UpdateSteeringFaults();
    Step({noButton});

    // The unit gone: its faults and button are withdrawn and the operator may choose again.
    modes().HandleNoSteeringUnit();
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, true),
          UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_OLD_RVX_SOFTWARE, 0), UIFault(MT_GDR_UI_UPDATE, FAULT_MSG_HAZARD, 0),
          noButton});
    EXPECT_FALSE(modes().HasSteeringCapabilities());
    EXPECT_EQ(modes().GetSteeringGain(), GDRBLAllModes::NO_STEERING_GAIN);
    // The next unit reports its capabilities as new.
    in.Capabilities(1, 1, 0, 1);
    Step(join({std::vector<Sent>{Status(0, 1), Status(2, 1)}, flags(true, true, true), lockedOn, std::vector<Sent>{button}}));
}

TEST_F(AllModesTest, ANewUnitSwitchesTheTurnPredictorOnOnce)
{
    in.MessageByte(MT_RVX_SEAT_SWITCH, 1);
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    bench.Clear();
    ASSERT_FALSE(modes().IsTurnPredictorEnabled());
    // Reverse steering only: no status code for curved track (unchanged 0).
    in.Capabilities(0, 0, 1);
    Step({Status(1, 1), UIBool(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_CAPABLE, false),
          UIBool(MT_GAIN_ADJUST_CAPABLE, UI_GAIN_ADJUST_CAPABLE, false),
          UIBool(MT_GDR_UI_UPDATE, UI_QJ_ADV_SETTINGS_CAPABLE, false), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true),
          ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true), UIBool(MT_GDR_UI_UPDATE, UI_HELMSURE_BTN_STATUS, true)});
    EXPECT_TRUE(modes().IsTurnPredictorAutoEnabled());
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    in.Capabilities(0, 0, 1);
    EXPECT_FALSE(modes().IsTurnPredictorEnabled()) << "only once for a unit";
    modes().Stop();
    EXPECT_FALSE(modes().IsTurnPredictorAutoEnabled());
}

TEST_F(AllModesTest, TurnPredictorFollowsTheSeatSwitchRule)
{
    const std::string refused = "   **Error - unexpected user input when selection should be disabled - attempt to correct\n";
    // No unit: the operator decides.
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    Step({ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, false), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, false)});
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 1);
    Step({ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true)});

    // A unit without seat switch: "off" is refused.
    in.Capabilities(1, 0, 1);
    bench.Clear();
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
          ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true)});
    EXPECT_TRUE(modes().IsTurnPredictorEnabled());
    const std::string log = DebugText();
    EXPECT_TRUE(Contains(log, refused)) << log;
    EXPECT_TRUE(Contains(log, "   **TurnPredictorEnabledState set to true\n")) << log;

    // Its seat switch reported: the choice is the operator's again.
    in.MessageByte(MT_RVX_SEAT_SWITCH, 1);
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, true)});
    EXPECT_TRUE(Contains(DebugText(), "Setting SeatSwitchCapable true\n"));
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    Step({ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, false), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, false)});
    EXPECT_TRUE(Contains(DebugText(),
                         "   **TurnPredictorEnabledState set to false (seat switch capablilty detected)\n"));
}

TEST_F(AllModesTest, HeadlandAlertForcesTheTurnPredictorOffAndItsClearingOn)
{
    Field field(true);
    in.Capabilities(1, 0, 1);  // a unit without seat switch
    bench.Clear();

    field.SetAlert(1);
    in.Boundaries(&field.holder);
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
          ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, false), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, false),
          UIBool(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, true)});
    EXPECT_TRUE(modes().IsHeadlandAlertOn());
    EXPECT_TRUE(Contains(DebugText(), "   **TurnPredictorEnabledState set to false (headland alert turned on)\n"));

    // Under the alert the operator's "off" changes nothing, and a unit does not switch it on.
    in.Byte(UI_TURN_PREDICTOR_ENABLE, 0);
    Step({UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, false)});
    in.Capabilities(1, 0, 1);
    EXPECT_FALSE(modes().IsTurnPredictorEnabled());
    bench.Clear();

    // A field without a headland, or no collection at all, leaves the alert as it was.
    Field plain(false);
    in.Boundaries(&plain.holder);
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
          UIBool(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, true)});
    in.Boundaries(nullptr);
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
          UIBool(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, true)});

    field.SetAlert(0);
    in.Boundaries(&field.holder);
    Step({UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true), ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true),
          UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, false),
          UIBool(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, false)});
    EXPECT_TRUE(Contains(DebugText(),
                         "   **TurnPredictorEnabledState set to true !SeatSwitchCapable (headland alert turned off)\n"));
    in.Boundaries(&field.holder);
    Step({UIBool(MT_GDR_UI_UPDATE_HEADLANDALERT_COMP, UI_HEADLAND_ALERT_ENABLE, false)});
}

TEST_F(AllModesTest, DefaultsArePublishedInOrder)
{
    modes().SetDefaults();
    modes().RestoreTurnPredictorState(1);
    modes().PublishSettings();
    Step({ToFloat(TT, MT_TRACKING_ERROR_MIN, 101.6), ToFloat(TT, MT_TRACKING_ERROR_MAX, 406.4),
          ToBool(TT, MT_TRACKING_TONES_STATE, true), ToFloat(TE, MT_GUIDANCE_LEAD_COMPENSATION, 0.0),
          ToBool(TP, MT_TURN_PREDICTOR_ENABLED_STATE, true), ToBool(TE, MT_SMOOTH_TIGHT_TURNS_STATE, true),
          ToFloat(TE, MT_TURN_RADIUS_VALUE, 9144.0), ToBool(MS, MT_UI_TURNING_VIEW_ENABLE, true),
          ToBool(MS, MT_UI_HEADING_ARROW_ENABLE, false), UILargeShift(304.8, 0),
          UIFloat(MT_GDR_UI_UPDATE, UI_SMALL_SHIFT_VALUE, 25.4), UIShiftState(SHIFT_NONE), UIUInt8(UI_ZOOM, 5),
          UIFloat(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_MIN, 101.6),
          UIFloat(MT_GDR_UI_UPDATE, UI_LEAD_COMPENSATION, 0.0),
          UIBool(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_ENABLE, true),
          UIBool(MT_GDR_UI_UPDATE, UI_TURNING_VIEW_ENABLE, true), UITurnPredictor(UI_TURN_PREDICTOR_ENABLE, true),
          UIBool(MT_GDR_UI_UPDATE, UI_HELMSURE_DEACTIVATION_MSG_ENABLE, true),
          UIBool(MT_GDR_UI_UPDATE, UI_HEADING_ARROW_ENABLE, false),
          UIBool(MT_GDR_UI_UPDATE, UI_SMOOTH_TIGHT_TURNS_STATE, true),
          UIFloat(MT_GDR_UI_UPDATE, UI_TURN_RADIUS_VALUE, 9144.0)});
}

TEST_F(AllModesTest, SavedTurnPredictorStateIsRestoredOnlyUnderItsRule)
{
    const struct Row {
        const char* name;
        std::uint8_t state;
        std::uint8_t saved;
        bool seatSwitch;
        std::uint8_t autoEnabled;
        std::uint8_t timerEnabled;
        bool alert;
        bool expected;
    } rows[] = {
        {"saved off, no seat switch", 1, 0, false, 0, 0, false, true},
        {"saved off, seat switch", 1, 0, true, 0, 0, false, false},
        {"saved off, seat switch, switched on for the unit", 1, 0, true, 1, 0, false, true},
        {"saved off, seat switch, switched on by the timer", 1, 0, true, 0, 1, false, true},
        {"saved on", 0, 1, false, 0, 0, false, true},
        {"saved on under a headland alert", 0, 1, false, 0, 0, true, false},
        {"both off", 0, 0, true, 0, 0, false, false},
        {"both on", 1, 1, true, 0, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GDRBLAllModes modes(&task);
        Driver d(modes);
        Field field(true);
        field.SetAlert(1);
        if (row.seatSwitch)
            d.MessageByte(MT_RVX_SEAT_SWITCH, 1);
        if (row.alert)
            d.Boundaries(&field.holder);
        modes.SetTurnPredictorEnabledState(row.state);
        modes.SetTurnPredictorAutoEnabled(row.autoEnabled);
        modes.SetTurnPredictorTimerEnabled(row.timerEnabled);
        bench.Clear();
        modes.RestoreTurnPredictorState(row.saved);
        EXPECT_EQ(modes.IsTurnPredictorEnabled(), row.expected);
        EXPECT_TRUE(bench.Sent().empty());
    }
}

TEST_F(AllModesTest, SettingsRoundTripThroughTheContextRecord)
{
    GuidanceContextData saved;
    saved.smallShiftValue = 30.0;
    saved.largeShiftValue = 400.0;
    saved.largeShiftFlag = 1;
    saved.shiftState = SHIFT_LARGE;
    saved.turningViewEnabled = 0;
    saved.zoomLevel = 7;
    saved.trackingTonesEnabled = 0;
    saved.trackingTonesMinimum = 80.0;
    saved.trackingTonesMaximum = 320.0;
    saved.leadCompensation = 1.5;
    saved.deactivationMessageEnabled = 0;
    saved.smoothTightTurns = 0;
    saved.turnRadius = 5000.0;
    saved.headingArrowEnabled = 1;
    saved.turnPredictorEnabled = 0;
    modes().LoadContext(saved);
    EXPECT_EQ(modes().GetShiftTrackData().shiftIncrement, 400.0);
    modes().SetTurnPredictorEnabledState(0);

    GuidanceContextData written;
    modes().SaveContext(written);
    EXPECT_TRUE(written == saved);

    // Only the persisted fields change a record.
    GuidanceContextData other;
    other.trackingMode = 3;
    other.lightbarSteerStyle = 4;
    modes().SaveContext(other);
    EXPECT_EQ(other.trackingMode, 3u);
    EXPECT_EQ(other.lightbarSteerStyle, 4u);
}

TEST_F(AllModesTest, StartForgetsTheUnitAndStopItsLatches)
{
    in.MessageByte(MT_RVX_SET_STEERING_GAIN, 50);
    in.MessageByte(MT_RVX_SEAT_SWITCH, 1);
    in.Capabilities(1, 1, 1);
    bench.Clear();
    modes().Start();
    Step({UITurnPredictor(UI_TURN_PREDICT_SELECTION_ENABLE_STATE, true)});
    EXPECT_FALSE(modes().HasSteeringCapabilities());
    EXPECT_EQ(modes().GetSteeringGain(), GDRBLAllModes::NO_STEERING_GAIN);
    EXPECT_TRUE(modes().IsTurnPredictorAutoEnabled()) << "Start keeps the latch";
    modes().Stop();
    EXPECT_FALSE(modes().IsTurnPredictorAutoEnabled());
    const std::string log = DebugText();
    EXPECT_TRUE(Contains(log, "+--------------------------------------+\n")) << log;
    EXPECT_TRUE(Contains(log, "| Guidance Business Logic Common Task Started |\n")) << log;
    EXPECT_TRUE(Contains(log, "| Guidance Business Logic Common Task Stopped |\n")) << log;

    // Under a headland alert Start leaves the selection alone.
    Field field(true);
    field.SetAlert(1);
    in.Boundaries(&field.holder);
    bench.Clear();
    modes().Start();
    Step({});
}

}  // namespace
