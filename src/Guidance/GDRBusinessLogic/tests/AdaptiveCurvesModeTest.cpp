#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "GDRBusinessLogic/GDRBLAdaptiveCurvesMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "PageEvents.hpp"
#include "SentImages.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::ContextRoot;
using gdrbltest::ImageBuilder;
using gdrbltest::Sent;
using gdrbltest::SentRecord;
using gdrbltest::ValueAt;
using Task = GDRBusinessLogicTask;

constexpr std::uint32_t kPage = MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP;

Sent Answer(std::uint32_t event, std::uint32_t status) { return gdrbltest::RecordStateAnswer(kPage, event, status); }

std::vector<Sent> RecordState(std::uint32_t state) { return gdrbltest::RecordStateSent(state); }

std::vector<Sent> Then(std::vector<Sent> first, const Sent& next)
{
    first.push_back(next);
    return first;
}

Sent ToTrackError16(std::uint32_t type, std::uint16_t value)
{
    return {Task::CLIENT_TRACK_ERROR, ImageBuilder(type, 24).Put(20, value)};
}

// The recording mode echoed to the pages in their own layout (GuidanceMessageSender's value event).
Sent RecordingModeEcho(std::uint32_t mode)
{
    return {Task::CLIENT_UI, ImageBuilder(kPage, 48).Put<std::uint32_t>(20, UI_CURVED_TRACK_RECORDING_MODE).Put(24, mode)};
}

class AdaptiveCurvesModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDRBLAdaptiveCurvesMode::DebugLog().ResetAndStart();
        task.SetMemoryPercentValue(50);
        task.SetGPSInvalidValue(0);
        here.SetLatitude(46.0);
        here.SetLongitude(-93.0);
        task.SetPositionValue(here);
    }

    GDRBLAdaptiveCurvesMode& mode() { return task.GetAdaptiveCurvesMode(); }
    template <typename M>
    void Post(const M& m)
    {
        mode().HandleUIEvent(gdrbltest::AsMessage(m));
    }
    void Event(std::uint32_t event, std::uint32_t value = 0) { Post(gdrbltest::ValueEvent(kPage, event, value)); }
    template <typename T>
    void EventPayload(std::uint32_t event, T value)
    {
        Post(gdrbltest::PayloadEvent(kPage, event, value));
    }

    ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
    GPSPosition here{GPSPosition::UNITS_MILLIMETRES};
};

TEST_F(AdaptiveCurvesModeTest, PauseFlipsARecordingAndDoesNothingWhileStopped)
{
    ExpectRecordSteps(bench, kPage,
                      {
                          {"pause while stopped", UI_PAUSE_RECORDING, false, 0},
                          {"start", UI_START_RECORDING, true, 2},
                          {"start while recording", UI_START_RECORDING, false, 2},
                          {"pause", UI_PAUSE_RECORDING, true, 1},
                          {"pause again resumes", UI_PAUSE_RECORDING, true, 2},
                          {"stop", UI_STOP_RECORDING, true, 0},
                          {"stop while stopped", UI_STOP_RECORDING, false, 0},
                      },
                      [this](std::uint32_t event) { Event(event); }, [this] { return mode().GetRecordingState(); });
}

TEST_F(AdaptiveCurvesModeTest, AStartNeedsGPSAndCurveMemory)
{
    task.SetGPSInvalidValue(1);
    Event(UI_START_RECORDING);
    ExpectSent(bench, {Answer(UI_START_RECORDING, FAULT_MSG_NO_GPS)});
    bench.Clear();
    task.SetGPSInvalidValue(0);
    task.SetMemoryPercentValue(0);
    Event(UI_START_RECORDING);
    ExpectSent(bench, {Answer(UI_START_RECORDING, FAULT_MSG_CT_MEM_NONE)});
    EXPECT_EQ(mode().GetRecordingState(), 0u);
}

TEST_F(AdaptiveCurvesModeTest, LosingGPSPausesARecordingThatTheNextFixResumes)
{
    Event(UI_START_RECORDING);
    bench.Clear();
    mode().HandleNoGPS();
    ExpectSent(bench, Then(RecordState(1), Answer(UI_PAUSE_RECORDING, 0)));
    EXPECT_TRUE(mode().IsPausedForGPS());
    bench.Clear();
    mode().HandleNoGPS();
    EXPECT_TRUE(bench.Sent().empty()) << "already paused";
    mode().HandleGPSRestored();
    ExpectSent(bench, Then(RecordState(2), Answer(UI_START_RECORDING, 0)));
    EXPECT_FALSE(mode().IsPausedForGPS());
    bench.Clear();

    // Paused by the operator: a loss and a return of GPS leave it paused.
    Event(UI_PAUSE_RECORDING);
    bench.Clear();
    mode().HandleNoGPS();
    mode().HandleGPSRestored();
    EXPECT_TRUE(bench.Sent().empty());
    EXPECT_EQ(mode().GetRecordingState(), 1u);
}

TEST_F(AdaptiveCurvesModeTest, TheNoGPSTimerOfTheTaskPausesTheRecording)
{
    Event(UI_START_RECORDING);
    bench.Clear();
    auto expiry = IPCMakeMessage<GuidanceUInt32Message>(MT_TIMER_EXPIRED);
    expiry.Value = Task::TIMER_NO_GPS;
    task.ProcessMessage(gdrbltest::AsMessage(expiry));
    EXPECT_EQ(mode().GetRecordingState(), 1u);
    EXPECT_TRUE(mode().IsPausedForGPS());
}

TEST_F(AdaptiveCurvesModeTest, SettingsReachTrackErrorAndTheSameRecordingModeTwiceSendsOnce)
{
    Event(UI_CURVED_TRACK_RECORDING_MODE, CT_RECORDING_MODE_QJ);
    ExpectSent(bench, {ToTrackError16(MT_CURVE_TRACK_RECORDING_MODE, CT_RECORDING_MODE_QJ),
                       RecordingModeEcho(CT_RECORDING_MODE_QJ)});
    bench.Clear();
    Event(UI_CURVED_TRACK_RECORDING_MODE, CT_RECORDING_MODE_QJ);
    EXPECT_TRUE(bench.Sent().empty());
    EXPECT_EQ(mode().GetRecordingMode(), CT_RECORDING_MODE_QJ);

    EventPayload<std::uint8_t>(UI_CURVE_REPEAT_MODE, 1);
    ExpectSent(bench, {gdrbltest::UIBool(kPage, UI_ADAPTIVE_CURVES_REC_BTNS_ENABLE_STATE, false),
                       gdrbltest::ToBool(Task::CLIENT_TRACK_ERROR, MT_CURVE_REPEAT_MODE, true),
                       gdrbltest::UIBool(kPage, UI_CURVE_REPEAT_MODE, true)});
    bench.Clear();
    EventPayload<std::uint16_t>(UI_END_OF_PATH_TRANSITION_MODE, 2);
    ExpectSent(bench, {ToTrackError16(MT_END_OF_PATH_TRANSITION_MODE, 2)});
    bench.Clear();

    Event(UI_START_RECORDING);
    bench.Clear();
    EventPayload<std::uint8_t>(UI_CURVED_TRACK_DATA_ERASE, 1);
    ExpectSent(bench, Then(Then(RecordState(0), Answer(UI_STOP_RECORDING, 0)),
                           gdrbltest::ToBool(Task::CLIENT_TRACK_ERROR, MT_CURVED_TRACK_CLEAR_DATA, true)));
}

TEST_F(AdaptiveCurvesModeTest, ASavedEndOfPathModeComesBackAsOne)
{
    Event(UI_CURVED_TRACK_RECORDING_MODE, CT_RECORDING_MODE_DOCUMENTATION);
    EventPayload<std::uint8_t>(UI_CURVE_REPEAT_MODE, 1);
    EventPayload<std::uint16_t>(UI_END_OF_PATH_TRANSITION_MODE, 2);
    GuidanceContextData context;
    mode().SaveContext(context);
    EXPECT_EQ(context.endOfPathTransitionMode, 2u);
    mode().SetDefaults();
    EXPECT_EQ(mode().GetRecordingMode(), 0u);
    mode().LoadContext(context);
    EXPECT_EQ(mode().GetEndOfPathTransitionMode(), 1u);
    EXPECT_EQ(mode().GetCurveRepeatMode(), 1);
    EXPECT_EQ(mode().GetRecordingMode(), CT_RECORDING_MODE_DOCUMENTATION);
}

TEST_F(AdaptiveCurvesModeTest, PublishSettingsSendsTrackErrorsThenThePagesInOrder)
{
    Event(UI_CURVED_TRACK_RECORDING_MODE, CT_RECORDING_MODE_DOCUMENTATION);
    bench.Clear();
    mode().PublishSettings();
    ExpectSent(bench,
               {gdrbltest::ToBool(Task::CLIENT_TRACK_ERROR, MT_CURVE_REPEAT_MODE, false),
                ToTrackError16(MT_END_OF_PATH_TRANSITION_MODE, 1),
                ToTrackError16(MT_CURVE_TRACK_RECORDING_MODE, CT_RECORDING_MODE_DOCUMENTATION),
                gdrbltest::UIBool(kPage, UI_ADAPTIVE_CURVES_REC_BTNS_ENABLE_STATE, true),
                gdrbltest::UIBool(kPage, UI_CURVE_REPEAT_MODE, false),
                gdrbltest::UIUInt16(UI_END_OF_PATH_TRANSITION_MODE, 1),
                {Task::CLIENT_UI, ImageBuilder(MT_GDR_UI_UPDATE, 48)
                                      .Put<std::uint32_t>(20, UI_CURVED_TRACK_RECORDING_MODE)
                                      .Put<std::uint32_t>(24, CT_RECORDING_MODE_DOCUMENTATION)},
                RecordingModeEcho(CT_RECORDING_MODE_DOCUMENTATION)});
}

TEST_F(AdaptiveCurvesModeTest, TheSummaryTakesTrackErrorsAPointAndShiftOrClearsWithoutOne)
{
    struct CurvedTrackData {
        IPCMessageHeader Header;
        std::uint32_t Unset;
        double Values[4];  // A latitude, A longitude, north shift, east shift
        std::uint8_t Adaptive;
        std::uint8_t Tail[7];
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double values[4];
        std::uint32_t status;
        double totalShift;
    } rows[] = {
        {"a curve", {46.0, -93.0, 300.0, 400.0}, 1, 500.0},
        {"no A latitude", {0.0, -93.0, 300.0, 400.0}, 7, 0.0},
        {"no A longitude", {46.0, 1e-15, 300.0, 400.0}, 7, 0.0},
        {"a shift not a number", {46.0, -93.0, nan, 400.0}, 7, 0.0},
        {"a latitude not a number", {nan, -93.0, 0.0, 0.0}, 7, 0.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto m = IPCMakeMessage<CurvedTrackData>(MT_GUIDANCE_CURVED_TRACK_DATA);
        std::memcpy(m.Values, row.values, sizeof m.Values);
        m.Adaptive = 1;
        task.ProcessMessage(gdrbltest::AsMessage(m));  // routed by byte 56
        const auto sent = bench.SentTo(Task::CLIENT_UI);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, kPage);
        EXPECT_EQ(ValueAt<std::uint32_t>(sent[0], 20), UI_TRACK_DETAILS);
        EXPECT_EQ(ValueAt<std::uint32_t>(sent[0], 24), row.status);
        EXPECT_EQ(ValueAt<double>(sent[0], 56), row.totalShift);
        EXPECT_EQ(mode().GetCurveSummary().valid, row.status == 1);
        if (row.status == 1) {
            EXPECT_EQ(ValueAt<double>(sent[0], 32), 46.0);
            EXPECT_NEAR(ValueAt<double>(sent[0], 72), 0.0, 1e-6) << "the machine is at the A point";
        }
        bench.Clear();
    }
}

TEST_F(AdaptiveCurvesModeTest, RunningOutOfCardMemoryStopsARecordingWithStatusFive)
{
    task.SetTrackingModeValue(TRACKING_MODE_CURVED_TRACK);
    Event(UI_START_RECORDING);
    bench.Clear();
    struct Statistics {
        IPCMessageHeader Header;
        std::uint8_t CardPresent;
        std::uint8_t Unset[11];
        std::uint8_t Percent;
        std::uint8_t Tail[7];
    };
    auto m = IPCMakeMessage<Statistics>(MT_SYS_MGR_APPSDATA_STATISTICS);
    m.CardPresent = 1;
    m.Percent = 0;
    task.ProcessMessage(gdrbltest::AsMessage(m));
    const std::vector<Sent> stopped = RecordState(0);
    ExpectSent(bench, {gdrbltest::UIFault(kPage, FAULT_MSG_CT_MEM_NONE, 1), stopped[0], stopped[1],
                       Answer(UI_STOP_RECORDING, FAULT_MSG_CT_MEM_NONE)});
    EXPECT_EQ(mode().GetRecordingState(), 0u);
}

}  // namespace
