#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "BusinessLogicTaskFixture.hpp"
#include "BusinessLogicClock.hpp"
#include "CurrentSetup.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "NetworkAccess/NetworkAccessMessages.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialCatalogSystem.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "TimerService/TimerService.hpp"
#include "GDRBusinessLogic/GDRBLHelmsure.hpp"
#include <algorithm>

namespace {

using namespace gdrbltest;

TEST(BusinessLogicTrackDirection, RowsOfTheHeadingTable)
{
    struct Case {
        bool complete;
        float heading;
        std::int32_t track;
        std::uint32_t direction;
    } cases[] = {
        {true, 100.0f, -3, 2}, {true, 100.0f, 3, 1},  {true, 45.0f, 1, 4},   {true, 45.0f, -1, 3},
        {true, 45.01f, 1, 1},  {true, 135.0f, 1, 1},  {true, 135.1f, 1, 3},  {true, 225.0f, -1, 4},
        {true, 226.0f, 1, 2},  {true, 315.0f, -1, 1}, {true, 315.5f, 1, 4},  {true, 0.0f, 2, 4},
        {true, 100.0f, 0, 0},  {false, 100.0f, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.heading << " " << c.track);
        EXPECT_EQ(Task::TrackDirection(c.complete, c.heading, c.track), c.direction);
    }
}

TEST_F(BusinessLogicTaskTest, TrackDataDriveValidityGPSStateTracksAndSpeed)
{
    TrackData data;
    // The first position reports valid track data once; speed at the top of the range is in range.
    Post(data.Publish({.speed = 8750.0}).data(), sizeof(IPCDataObjectUpdateMessage));
    auto sent = Take();
    EXPECT_EQ(OfType(sent, MT_GPS_TRACK_DATA_VALID, 20), (std::vector<Seen>{{7, 1}}));
    // Item 36 of the automation follows the GPS validity: before the position is taken and after.
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{10, 0}, {36, 0}, {12, 1}, {36, 0}}))
        << "gear forward, speed in range";
    Post(data.Publish({.speed = 8750.1}).data(), sizeof(IPCDataObjectUpdateMessage));
    sent = Take();
    EXPECT_TRUE(OfType(sent, MT_GPS_TRACK_DATA_VALID, 20).empty());
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{12, 0}}));

    // A copy that was written again since changes only the validity.
    const auto stale = data.Publish({});
    for (int i = 0; i < TrackData::COPIES; ++i)
        data.Publish({});
    Post(stale.data(), stale.size());
    sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(OfType(sent, MT_GPS_TRACK_DATA_VALID, 20), (std::vector<Seen>{{7, 0}}));

    // Without a position the no-GPS timer runs 1000 ms; the display is told
    // that no error is known.
    Post(data.Publish({.position = false}).data(), sizeof(IPCDataObjectUpdateMessage));
    sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(ValueAt<std::uint32_t>(sent[0], 20), UI_LATERAL_TRACK_ERROR);
    EXPECT_TRUE(std::isnan(ValueAt<double>(sent[0], 24)));
    Advance(999, 0);
    EXPECT_TRUE(Take().empty());
    Advance(1, 1);
    sent = Take();
    EXPECT_EQ(OfType(sent, MT_GUIDANCE_GPS_STATE, 20), (std::vector<Seen>{{7, 0}, {2, 0}, {4, 0}}));
    EXPECT_EQ(OfType(sent, MT_UI_TRACK_CHANGE, 20, 4), (std::vector<Seen>{{7, 0}}));

    // The next position brings the GPS state back to the three.
    Post(data.Publish({}).data(), sizeof(IPCDataObjectUpdateMessage));
    sent = Take();
    EXPECT_EQ(OfType(sent, MT_GUIDANCE_GPS_STATE, 20), (std::vector<Seen>{{7, 1}, {2, 1}, {4, 1}}));
    EXPECT_EQ(OfType(sent, MT_GPS_TRACK_DATA_VALID, 20), (std::vector<Seen>{{7, 1}}));

    // Track -3 on a straight line heading 100.0 degrees: track 3, direction 2.
    {
        ABLineMasterWriter line(&task->GetStraightMode().GetMaster());
        ASSERT_EQ(line.SetAPointLatLon(45.0, -93.0), ABLINE_SAVE_SUCCESS);
        ASSERT_EQ(line.SetHeading(100.0f), ABLINE_SAVE_SUCCESS);
        ASSERT_EQ(line.SetMethod(ABLINE_METHOD_HEADING), ABLINE_SAVE_SUCCESS);
        ASSERT_EQ(line.Complete(), ABLINE_SAVE_SUCCESS);
    }
    TrackingMode(2.0);
    Take();
    Post(data.Publish({.track = -3}).data(), sizeof(IPCDataObjectUpdateMessage));
    sent = Take();
    const auto changes = OfType(sent, MT_UI_TRACK_CHANGE, 20, 4);
    ASSERT_EQ(changes, (std::vector<Seen>{{7, 3}}));
    EXPECT_EQ(OfType(sent, MT_UI_TRACK_CHANGE, 24, 4), (std::vector<Seen>{{7, 2}}));
}

TEST_F(BusinessLogicTaskTest, SteeringStateLocksTheSetupAndPlaysTones)
{
    auto status = [this](std::uint32_t state) {
        auto m = IPCMakeMessage<IPCUInt32Message>(MT_RVX_STATUS);
        m.Value = state;
        Post(m);
    };
    status(4);
    auto sent = Take();
    EXPECT_EQ(OfType(sent, MT_CSDR_LOCK_DATA, 20, 4), (std::vector<Seen>{{0, 0}}));
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{9, 1}}));
    EXPECT_TRUE(OfType(sent, MT_GUIDANCE_TONE_EVENT_NOTIFY, 20, 4).empty());
    Advance(500, 1);
    EXPECT_EQ(OfType(Take(), MT_GUIDANCE_TONE_EVENT_NOTIFY, 20, 4), (std::vector<Seen>{{5, 8}}));

    // The same state again changes and logs nothing.
    const std::uint32_t logged = BusinessLogicDebugLog().GetCount();
    status(4);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(BusinessLogicDebugLog().GetCount(), logged + 1) << "only the dispatch line";

    // Leaving 4 unlocks and plays the disengaged tone.
    status(3);
    sent = Take();
    EXPECT_EQ(OfType(sent, MT_CSDR_UNLOCK_DATA, 20, 4), (std::vector<Seen>{{0, 0}}));
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{9, 1}}));
    Advance(500, 1);
    EXPECT_EQ(OfType(Take(), MT_GUIDANCE_TONE_EVENT_NOTIFY, 20, 4), (std::vector<Seen>{{5, 11}}));

    // Without a current setup data task the lock cannot be sent: the fault shows.
    bench->Answer(Task::CLIENT_DATA_RULES, SC_OBJ_NAME_GET_ERROR);
    status(4);
    sent = Take();
    std::vector<Seen> faults;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE && ValueAt<std::uint32_t>(r, 20) == UI_FAULT_MESSAGE)
            faults.push_back({ValueAt<std::uint32_t>(r, 24), ValueAt<std::uint8_t>(r, 32)});
    EXPECT_EQ(faults, (std::vector<Seen>{{FAULT_MSG_CFFTW_ERROR, 1}}));
    Advance(500, 1);
}

TEST_F(BusinessLogicTaskTest, TrackingModeRequestsOutsideTheModesResendTheCurrentOne)
{
    TrackingMode(2.0);
    auto sent = Take();
    EXPECT_EQ(OfType(sent, MT_GUIDANCE_TRACKING_MODE, 20, 4), (std::vector<Seen>{{6, 2}, {4, 2}, {2, 2}}));
    EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{38, 1}}));
    for (double mode : {6.0, 7.0, -1.0, std::nan(""), 1e20, std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(mode);
        TrackingMode(mode);
        sent = Take();
        EXPECT_EQ(OfType(sent, MT_GUIDANCE_TRACKING_MODE, 20, 4), (std::vector<Seen>{{6, 2}, {4, 2}, {2, 2}}));
        EXPECT_EQ(Statuses(sent), (std::vector<Seen>{{38, 1}}));
    }
    TrackingMode(5.0);
    EXPECT_EQ(Statuses(Take()), (std::vector<Seen>{{38, 0}}));
}

TEST_F(BusinessLogicTaskTest, TheAutomationSettingsEventsReachTheAutomation)
{
    // The page's machine settings: event 116 with the radius at 24 and the sensitivity at 32.
    std::uint8_t m[40] = {};
    const std::uint32_t type = MT_GDR_UI_UPDATE, length = sizeof m, event = UI_MA_MACHINE_SETTINGS;
    const double radius = 7500.0;
    std::memcpy(m, &type, 4);
    std::memcpy(m + 4, &length, 4);
    std::memcpy(m + 20, &event, 4);
    std::memcpy(m + 24, &radius, 8);
    m[32] = 90;
    Post(m, sizeof m);
    EXPECT_EQ(task->GetMissionAutomationSettings().GetTurnRadius(), 7500.0);
    EXPECT_EQ(task->GetMissionAutomationSettings().GetTurnSensitivity(), 90);
    EXPECT_EQ(testsupport::HistoryText(BusinessLogicDebugLog()).find("Error: unknown UI event type"), std::string::npos);
}

TEST_F(BusinessLogicTaskTest, WorkingWidthChangesBelowATenthOfAFootAreIgnored)
{
    setup.EquipmentChanged(true).Widths(9144.0, 9144.0);
    SetupData();
    Take();
    setup.Widths(9144.3, 9144.0);
    SetupData();
    EXPECT_TRUE(OfType(Take(), MT_TRACK_SPACING, 24).empty());
    setup.Widths(9144.31, 9144.0);
    SetupData();
    std::vector<std::uint32_t> clients;
    for (const SentRecord& r : Take()) {
        if (r.type == MT_TRACK_SPACING) {
            clients.push_back(r.client);
            EXPECT_DOUBLE_EQ(ValueAt<double>(r, 24), 9144.31);
        }
    }
    EXPECT_EQ(clients, (std::vector<std::uint32_t>{2, 4, 6}));
}

TEST_F(BusinessLogicTaskTest, MemoryFaultsFollowTheCard)
{
    auto memory = [this](std::uint8_t card, std::uint8_t percent) {
        std::uint8_t m[36] = {};
        const std::uint32_t type = MT_SYS_MGR_APPSDATA_STATISTICS, length = sizeof m;
        std::memcpy(m, &type, 4);
        std::memcpy(m + 4, &length, 4);
        m[20] = card;
        m[32] = percent;
        Post(m, sizeof m);
    };
    memory(1, 0);
    EXPECT_TRUE(Take().empty()) << "no line or circle was being defined";
    memory(1, 50);
    std::vector<Seen> cleared;
    for (const SentRecord& r : Take())
        cleared.push_back({r.type, ValueAt<std::uint32_t>(r, 24)});
    EXPECT_EQ(cleared, (std::vector<Seen>{{MT_GDR_UI_UPDATE_STRAIGHT_COMP, FAULT_MSG_AB_MEM_NONE},
                                          {MT_GDR_UI_UPDATE_CIRCLE_COMP, FAULT_MSG_CIRCLE_MEM_NONE}}));
}

TEST_F(BusinessLogicTaskTest, SettingsComeBackFromTheContextFile)
{
    // An earlier file holds values of settings this test does not touch: the
    // task keeps them.
    {
        GuidanceContextData earlier;
        earlier.machineTurnRadius = 5000.0;
        earlier.lightbarDayBalance = 60;
        earlier.reservedWord312 = 77;
        earlier.curveRecordingMode = 2;
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &earlier);
        ASSERT_EQ(store.Save(true), SC_SUCCESS);
    }
    AppsData(0);
    Take();
    setup.EquipmentChanged(true).Widths(12192.0, 9144.0).LateralOffset(304.8, 2);
    SetupData();
    TrackingMode(2.0);
    AppsData(2);
    QuitTask();

    {
        GuidanceContextData saved;
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &saved);
        ASSERT_EQ(store.Load(true), SC_SUCCESS);
        EXPECT_EQ(saved.trackingMode, 2u);
        EXPECT_EQ(saved.trackSpacing, 12192.0);
        EXPECT_EQ(saved.machineTurnRadius, 5000.0);
        EXPECT_EQ(saved.lightbarDayBalance, 60);
        EXPECT_EQ(saved.reservedWord312, 77u);
        EXPECT_EQ(saved.curveRecordingMode, 2u);
    }

    StartTask();
    AppsData(0);
    const auto sent = Take();
    std::vector<double> spacing;
    for (const SentRecord& r : sent)
        if (r.type == MT_TRACK_SPACING)
            spacing.push_back(ValueAt<double>(r, 24));
    EXPECT_EQ(spacing, (std::vector<double>{12192.0, 12192.0, 12192.0}));
    const auto offsets = OfType(sent, MT_GUIDANCE_LATERAL_OFFSET, 32, 4);
    ASSERT_EQ(offsets, (std::vector<Seen>{{4, 2}}));
    // The next setup-data update restores the saved tracking mode.
    SetupData();
    EXPECT_EQ(OfType(Take(), MT_GUIDANCE_TRACKING_MODE, 20, 4), (std::vector<Seen>{{6, 2}, {4, 2}, {2, 2}}));
}

TEST_F(BusinessLogicTaskTest, WithoutAContextFileTheDefaultsApply)
{
    AppsData(0);
    const auto sent = Take();
    std::vector<Seen> availability;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE && ValueAt<std::uint32_t>(r, 20) == UI_TRACKING_AVAILABLE)
            availability.push_back({ValueAt<std::uint32_t>(r, 24), ValueAt<std::uint8_t>(r, 28)});
    EXPECT_EQ(availability, (std::vector<Seen>{{1, 1}, {2, 1}, {3, 1}, {5, 1}, {4, 1}}));
    for (const SentRecord& r : sent) {
        if (r.type == MT_TRACK_SPACING) {
            EXPECT_EQ(ValueAt<double>(r, 24), 9144.0);
        }
    }
    const std::string log = testsupport::HistoryText(BusinessLogicDebugLog());
    EXPECT_NE(log.find("Context did not load"), std::string::npos) << log;
    EXPECT_NE(log.find("Context.Load returned failure code"), std::string::npos) << log;
}

// The start waits until the user interface runs.
TEST_F(BusinessLogicTaskTest, StartWaitsForTheUserInterface)
{
    QuitTask();
    ResetBits(COMP_APPCORE_KX_KX3 | COMP_GUID_DATA_RULES, SYNC_FLAG_RUNNING);
    BusinessLogicDebugLog().ResetAndStart();
    StartDriver();
    task = std::make_unique<Task>();
    thread = std::make_unique<testsupport::TaskThread>(*task);
    ASSERT_TRUE(testsupport::WaitFor([this] { return task->GetState() == IPC_TASK_INITIALIZED; }));
    ASSERT_TRUE(testsupport::WaitFor([this] { return driver->GetSimpleDataConsumerListSize() == 4; }));
    driver->SendSimpleMessage(MT_TASK_START_COMMAND);
    // The command was taken: the task now waits in its start.
    ASSERT_TRUE(testsupport::WaitFor([this] { return MsgQGetCount(task->GetQueueId()) == 0; }));
    EXPECT_EQ(task->GetState(), IPC_TASK_INITIALIZED);
    EXPECT_EQ(testsupport::HistoryText(BusinessLogicDebugLog()).find("Task Started"), std::string::npos);
    SetBits(COMP_APPCORE_KX_KX3, SYNC_FLAG_RUNNING);
    // The running bit is set once the start, banner included, has returned.
    ASSERT_TRUE(testsupport::WaitFor(
        [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_GUID_DATA_RULES) != 0; }));
    EXPECT_NE(testsupport::HistoryText(BusinessLogicDebugLog()).find("| Guidance Business Logic Task Started |"),
              std::string::npos);
}

// The lightbar and the common mode logic as the running task drives them.

class LightbarSink : public ExternalLightbar::Sink {
public:
    LightbarSink() : m_replaced(ExternalLightbar::GetInstance().SetSink(this)) {}
    ~LightbarSink() override { ExternalLightbar::GetInstance().SetSink(m_replaced); }
    void Show(const ExternalLightbar::LedPattern& pattern) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_patterns.push_back(pattern);
    }
    std::vector<ExternalLightbar::LedPattern> Take()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return std::exchange(m_patterns, {});
    }

private:
    std::mutex m_lock;
    std::vector<ExternalLightbar::LedPattern> m_patterns;
    ExternalLightbar::Sink* m_replaced;
};

TEST_F(BusinessLogicTaskTest, EachTrackDataDrivesTheLightbarOnceOneIsPresent)
{
    using Pattern = ExternalLightbar::LedPattern;
    using Kind = ExternalLightbar::PatternKind;
    LightbarSink sink;
    AppsData(0);  // the lightbar's defaults reach the driver: step 101, enabled
    TrackingMode(2.0);
    Take();
    TrackData data;
    Post(data.Publish({.speed = 5000.0, .error = -350.0}).data(), sizeof(IPCDataObjectUpdateMessage));
    EXPECT_TRUE(sink.Take().empty()) << "no lightbar has reported itself";

    auto present = IPCMakeMessage<IPCUInt8Message>(MT_EXTERNAL_LIGHTBAR_STATUS);
    present.Value = 1;
    Post(present);
    Take();
    Post(data.Publish({.speed = 5000.0, .error = -350.0}).data(), sizeof(IPCDataObjectUpdateMessage));
    EXPECT_EQ(sink.Take(), (std::vector<Pattern>{{Kind::Error, ExternalLightbar::Side::Right, 3, 1, 75}}));
    std::vector<double> shown;
    for (const SentRecord& r : Take())
        if (r.type == MT_GDR_UI_UPDATE && ValueAt<std::uint32_t>(r, 20) == UI_LATERAL_TRACK_ERROR)
            shown.push_back(ValueAt<double>(r, 24));
    EXPECT_EQ(shown, (std::vector<double>{-350.0}));

    // Slow: a quarter of the way towards the new error.
    Post(data.Publish({.speed = 1000.0, .error = 450.0}).data(), sizeof(IPCDataObjectUpdateMessage));
    EXPECT_EQ(sink.Take(), (std::vector<Pattern>{{Kind::Error, ExternalLightbar::Side::Right, 1, 1, 75}}));
    EXPECT_DOUBLE_EQ(task->GetLightBar().GetFilteredError(), -150.0);

    // Track data without a guided track's error: the display is told none is known.
    Take();
    Post(data.Publish({.computed = 0, .speed = 5000.0}).data(), sizeof(IPCDataObjectUpdateMessage));
    shown.clear();
    for (const SentRecord& r : Take())
        if (r.type == MT_GDR_UI_UPDATE && ValueAt<std::uint32_t>(r, 20) == UI_LATERAL_TRACK_ERROR)
            shown.push_back(ValueAt<double>(r, 24));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(std::isnan(shown[0]));
}

TEST_F(BusinessLogicTaskTest, AnEmptySeatForSevenSecondsSwitchesTheTurnPredictorBackOn)
{
    auto byteMessage = [this](std::uint32_t type, std::uint8_t value) {
        auto m = IPCMakeMessage<IPCUInt8Message>(type);
        m.Value = value;
        Post(m);
    };
    auto operatorChoice = [this](std::uint8_t on) {
        auto m = IPCMakeMessage<GuidanceEventUInt8Message>(MT_GDR_UI_UPDATE);
        m.Event = UI_TURN_PREDICTOR_ENABLE;
        m.Payload = on;
        Post(m);
    };
    auto capabilities = IPCMakeMessage<RVXCapabilitiesMessage>(MT_RVX_CAPABILITIES);
    capabilities.CurvedTrack = 1;
    TrackingMode(2.0);
    Post(capabilities);
    byteMessage(MT_RVX_SEAT_SWITCH, 0);  // a seat switch, the seat empty
    operatorChoice(0);
    ASSERT_FALSE(task->GetAllModes().IsTurnPredictorEnabled());
    Take();
    Advance(6999, 0);
    EXPECT_TRUE(Take().empty());
    Advance(1, 1);
    const auto sent = Take();
    EXPECT_EQ(OfType(sent, MT_TURN_PREDICTOR_ENABLED_STATE, 20), (std::vector<Seen>{{6, 1}}));
    std::vector<Seen> page;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP)
            page.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint8_t>(r, 32)});
    EXPECT_EQ(page, (std::vector<Seen>{{UI_TURN_PREDICTOR_ENABLE, 1}, {UI_FAULT_MESSAGE, 1}}));
    EXPECT_TRUE(task->GetAllModes().IsTurnPredictorEnabled());

    // The operator back in the seat stops the timer.
    operatorChoice(0);
    byteMessage(MT_RVX_SEAT_SWITCH, 0);
    Advance(3000, 0);
    byteMessage(MT_RVX_SEAT_SWITCH, 1);
    Advance(7000, 0);
    byteMessage(MT_SHARP_CURVE_STATE, 0);  // handled alone: no expiry came before it
    EXPECT_FALSE(task->GetAllModes().IsTurnPredictorEnabled());
}

TEST_F(BusinessLogicTaskTest, WithoutAContextFileTheCommonDefaultsArePublished)
{
    AppsData(0);
    struct Shown {
        std::uint32_t event;
        double value;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    for (const SentRecord& r : Take()) {
        if (r.client != Task::CLIENT_UI ||
            (r.type != MT_GDR_UI_UPDATE && r.type != MT_GDR_UI_UPDATE_TURNPREDICTOR_COMP))
            continue;
        const std::uint32_t event = ValueAt<std::uint32_t>(r, 20);
        switch (event) {
        case UI_LARGE_SHIFT_VALUE: shown.push_back({event, ValueAt<double>(r, 24)}); break;
        case UI_SHIFT_STATE: shown.push_back({event, double(ValueAt<std::uint32_t>(r, 24))}); break;
        case UI_SMALL_SHIFT_VALUE:
        case UI_TRACKING_TONES_MIN:
        case UI_LEAD_COMPENSATION:
        case UI_TURN_RADIUS_VALUE: shown.push_back({event, ValueAt<double>(r, 32)}); break;
        case UI_ZOOM:
        case UI_TRACKING_TONES_ENABLE:
        case UI_TURNING_VIEW_ENABLE:
        case UI_TURN_PREDICTOR_ENABLE:
        case UI_HELMSURE_DEACTIVATION_MSG_ENABLE:
        case UI_HEADING_ARROW_ENABLE:
        case UI_SMOOTH_TIGHT_TURNS_STATE: shown.push_back({event, double(ValueAt<std::uint8_t>(r, 32))}); break;
        default: break;
        }
    }
    EXPECT_EQ(shown, (std::vector<Shown>{{UI_LARGE_SHIFT_VALUE, 304.8},
                                         {UI_SMALL_SHIFT_VALUE, 25.4},
                                         {UI_SHIFT_STATE, SHIFT_NONE},
                                         {UI_ZOOM, 5},
                                         {UI_TRACKING_TONES_MIN, 101.6},
                                         {UI_LEAD_COMPENSATION, 0.0},
                                         {UI_TRACKING_TONES_ENABLE, 1},
                                         {UI_TURNING_VIEW_ENABLE, 1},
                                         {UI_TURN_PREDICTOR_ENABLE, 1},
                                         {UI_HELMSURE_DEACTIVATION_MSG_ENABLE, 1},
                                         {UI_HEADING_ARROW_ENABLE, 0},
                                         {UI_SMOOTH_TIGHT_TURNS_STATE, 1},
                                         {UI_TURN_RADIUS_VALUE, 9144.0}}));
}

// Straight tracking selected in a field with one line makes that line current,
// whatever tag was in use before.
TEST_F(BusinessLogicTaskTest, EnteringStraightTrackingInAFieldWithOneLineUsesIt)
{
    testsupport::CatalogRoot catalogRoot(false);
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    DefinedTypeValue method;
    ASSERT_EQ(method.SetValue(1005, 5014), SC_SUCCESS);
    BDC_ERID tag;
    ASSERT_EQ(catalog.AddABLine(BDC_ERID(), method, &tag), 1u);  // no field chosen yet: the undefined one
    SpatialItemsCollection* lines = nullptr;
    ASSERT_EQ(catalog.GetABLineCollection(BDC_ERID(), lines), SC_SUCCESS);
    lines->Lock();
    lines->Reset();
    auto* item = dynamic_cast<ABLineSpatialItem*>(lines->GetNext());
    if (item != nullptr) {
        item->SetName("Only");
        item->SetAPointLatitude(45.0);
        item->SetAPointLongitude(-93.0);
        item->SetBPointLatitude(45.01);
        item->SetBPointLongitude(-93.0);
    }
    lines->Release();
    ASSERT_NE(item, nullptr);

    AppsData(0);
    task->GetStraightMode().CurrentTag() = BDC_ERID::FromWords(1, 1, 1, 1);  // as a saved context would
    Take();
    TrackingMode(2.0);
    EXPECT_EQ(task->GetStraightMode().CurrentTag(), tag);
    EXPECT_TRUE(ABLineMasterReader(&task->GetStraightMode().GetMaster()).IsLineValid());
    std::vector<BDC_ERID> tags;
    for (const SentRecord& r : Take())
        if (r.type == MT_GUIDANCE_AB_LINE_TAG_ID && r.client == Task::CLIENT_TURN_PREDICT)
            tags.push_back(BDC_ERID(r.bytes.data() + 20));
    EXPECT_EQ(tags, std::vector<BDC_ERID>{tag});
    AppsData(2);  // the mode lets go of the field's lines
}

}  // namespace

namespace {

// A message of a type with bytes from offset 20 on, as long as given.
std::vector<std::uint8_t> Raw(std::uint32_t type, std::uint32_t length, std::initializer_list<std::uint8_t> body = {})
{
    std::vector<std::uint8_t> m(length, 0);
    std::memcpy(m.data(), &type, 4);
    std::memcpy(m.data() + 4, &length, 4);
    std::size_t at = 20;
    for (std::uint8_t b : body)
        m[at++] = b;
    return m;
}

template <typename T>
void PutAt(std::vector<std::uint8_t>& m, std::size_t offset, T value)
{
    std::memcpy(m.data() + offset, &value, sizeof value);
}

// The steering unit's relays and the operator-presence confirmation, with
// the terminal's activity time in the runtime registry.
class SteeringUnitTest : public BusinessLogicTaskTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(RuntimeRegistryInit());
        BusinessLogicTaskTest::SetUp();
    }
    void TearDown() override
    {
        BusinessLogicTaskTest::TearDown();
        RuntimeRegistryExit();
    }
    void Post(const std::vector<std::uint8_t>& m) { BusinessLogicTaskTest::Post(m.data(), m.size()); }
    void SoftwareType(std::uint32_t type)
    {
        auto m = Raw(MT_QJ_SOFTWARE_TYPE, 24);
        PutAt(m, 20, type);
        Post(m);
        gdrbltest::Clock().Settle();
    }
    // What the terminal does on a touch.
    static void Touch()
    {
        const std::uint32_t now = TimerServiceGetTimestamp();
        ASSERT_TRUE(RuntimeRegistrySet("UserActivityTime", &now, sizeof now));
    }
    // Ticks of the activity timer from the software type on, touching before
    // every tick that touch says; the ticks (from 1) after which a
    // confirmation went to the unit.
    template <typename Touches>
    std::vector<int> Confirmations(int ticks, Touches touch)
    {
        std::vector<int> at;
        for (int tick = 1; tick <= ticks; ++tick) {
            if (touch(tick))
                Touch();
            Advance(GDRBLHelmsure::TICK_MS, 1);
            for (const SentRecord& r : Take())
                if (r.type == MT_QJ_OPERATOR_TIMEOUT_ACCEPT) {
                    EXPECT_EQ(r.client, Task::CLIENT_NET_ACCESS);
                    EXPECT_EQ(r.length, 24u);
                    EXPECT_EQ(ValueAt<std::uint8_t>(r, 20), 1);
                    at.push_back(tick);
                }
        }
        return at;
    }
};

TEST_F(SteeringUnitTest, WithATouchEverySecondPresenceIsConfirmedEveryFifteenAndAHalfSeconds)
{
    SoftwareType(3);
    const auto sent = Take();
    ASSERT_EQ(OfType(sent, MT_GDR_UI_UPDATE, 24, 4), (std::vector<Seen>{{Task::CLIENT_UI, 3}}));
    EXPECT_EQ(ValueAt<std::uint32_t>(sent[0], 20), static_cast<std::uint32_t>(UI_QJ_SOFTWARE_TYPE));
    // 30 ticks count the 15 s down; the 31st sends and starts again.
    EXPECT_EQ(Confirmations(93, [](int tick) { return tick % 2 == 0; }), (std::vector<int>{31, 62, 93}));
}

TEST_F(SteeringUnitTest, WithoutTouchesNothingIsConfirmedAndTheFirstTickAfterATouchConfirms)
{
    SoftwareType(3);
    Take();
    EXPECT_TRUE(Confirmations(40, [](int) { return false; }).empty());
    // A touch at 20 s: the next tick confirms; 15.5 s later the touch is too old.
    EXPECT_EQ(Confirmations(70, [](int tick) { return tick == 1; }), (std::vector<int>{1}));
}

TEST_F(SteeringUnitTest, SoftwareTypes254And255AreShownButConfirmNothing)
{
    for (std::uint32_t type : {255u, 254u}) {
        SCOPED_TRACE(type);
        SoftwareType(type);
        EXPECT_EQ(OfType(Take(), MT_GDR_UI_UPDATE, 24, 4), (std::vector<Seen>{{Task::CLIENT_UI, type}}));
        // No timer runs: time passes without an expiry reaching the task.
        Touch();
        Advance(20000, 0);
        EXPECT_TRUE(Take().empty());
    }
}

TEST_F(SteeringUnitTest, OnlyTheActivityTimerIsTheSteeringUnitsOwn)
{
    // 5 belongs to no mode object.
    for (std::uint32_t id : {4u, 5u}) {
        auto m = Raw(MT_TIMER_EXPIRED, 24);
        PutAt(m, 20, id);
        BusinessLogicDebugLog().ResetAndStart();
        Post(m);
        const bool passedOn =
            testsupport::HistoryText(BusinessLogicDebugLog()).find("Unknown timer event: ID = 0x" + std::to_string(id)) !=
            std::string::npos;
        EXPECT_EQ(passedOn, id != 4) << id;
    }
}

TEST_F(SteeringUnitTest, EachSteeringSettingGoesToTheUnit)
{
    struct Case {
        std::uint32_t event;
        std::uint32_t message;
        std::uint32_t client;
    };
    const Case cases[] = {
        {UI_QJ_VEHICLE_TYPE, MT_QJ_VEHICLE_TYPE, Task::CLIENT_NET_ACCESS},
        {UI_QJ_OPERATOR_PRESENCE, MT_QJ_OPERATOR_PRESENCE, Task::CLIENT_NET_ACCESS},
        {UI_QJ_SKYVANE_HEIGHT, MT_QJ_SKYVANE_HEIGHT, Task::CLIENT_NET_ACCESS},
        {UI_QJ_SKYVANE_FORE_AFT, MT_QJ_SKYVANE_FOREAFT, Task::CLIENT_NET_ACCESS},
        {UI_QJ_SET_DIRECTION, MT_QJ_SET_DIRECTION, Task::CLIENT_GPS_DECODE},
        {UI_QJU_TURNMOTORCOMMAND, MT_QJU_TURN_MOTOR_COMMAND, Task::CLIENT_NET_ACCESS},
        {UI_QJU_STEERING_WHEEL_SPEED, MT_QJU_STEERING_WHEEL_SPEED, Task::CLIENT_NET_ACCESS},
        {UI_QJU_ACQUIRE_SENSITIVITY, MT_QJU_ACQUIRE_SENSITIVITY, Task::CLIENT_NET_ACCESS},
        {UI_QJU_LINE_SENSITIVITY_TRACKING, MT_QJU_LINE_SENSITIVITY_TRACKING, Task::CLIENT_NET_ACCESS},
        {UI_QJU_LINE_SENSITIVITY_HEADING, MT_QJU_LINE_SENSITIVITY_HEADING, Task::CLIENT_NET_ACCESS},
        {UI_QJU_CURVE_SENSITIVITY, MT_QJU_CURVE_SENSITIVITY, Task::CLIENT_NET_ACCESS},
        {UI_QJU_STEER_PLAY, MT_QJU_STEER_PLAY, Task::CLIENT_NET_ACCESS},
        {UI_QJU_ASYMMETRIC_STEERING_RATIO, MT_QJU_ASYMMETRIC_STEERING_RATIO, Task::CLIENT_NET_ACCESS},
        {UI_COMP_QJ_STEER_OVERRIDE, MT_COMP_QJ_STEER_OVERRIDE, Task::CLIENT_NET_ACCESS},
        {UI_COMP_QJ_WAS_TYPE, MT_COMP_QJ_WAS_TYPE, Task::CLIENT_NET_ACCESS},
    };
    std::uint16_t value = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        auto m = Raw(MT_GDR_UI_UPDATE_HELMSURE_COMP, 40);
        PutAt(m, 20, c.event);
        PutAt(m, 32, ++value);
        Post(m);
        const auto sent = Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].type, c.message);
        EXPECT_EQ(sent[0].client, c.client);
        EXPECT_EQ(sent[0].length, 24u);
        EXPECT_EQ(ValueAt<std::uint16_t>(sent[0], 20), value);
    }
    auto unknown = Raw(MT_GDR_UI_UPDATE_HELMSURE_COMP, 40);
    PutAt(unknown, 20, std::uint32_t(UI_QJ_OAM_BUTTON_PRESSED));
    Post(unknown);
    EXPECT_TRUE(Take().empty());
}

TEST_F(SteeringUnitTest, TheUnitsReportsReachTheUserInterface)
{
    struct Case {
        std::uint32_t type;
        std::vector<std::uint8_t> body;  // from 20
        std::vector<Seen> statuses;      // guidance status code and byte 24, by destination below
        std::vector<std::uint32_t> clients;
    };
    const Case statusCases[] = {
        {MT_QJ_SEAT_SWITCH, {1}, {{15, 1}}, {Task::CLIENT_UI_STATUS}},
        {MT_QJ_RESUME_SWITCH, {1}, {{16, 1}}, {Task::CLIENT_UI_STATUS}},
        {MT_QJ_TOTAL_HOURS_X10, {0x39, 0x30}, {{18, 0x39}}, {Task::CLIENT_UI_STATUS}},
        {MT_QJ_HELMSURE_HOURS_X10, {0x07}, {{19, 0x07}}, {Task::CLIENT_UI_STATUS}},
        {MT_QJ_SERIAL_NUMBER, {'A', 'B', 'C', 'D', 'E', 'F', 'G'}, {{20, 'A'}, {20, 'A'}},
         {Task::CLIENT_UI_STATUS, Task::CLIENT_UI}},
        {MT_QJ_SOFTWARE_VERSION, {'1'}, {{21, '1'}, {21, '1'}}, {Task::CLIENT_UI_STATUS, Task::CLIENT_UI}},
        {MT_QJ_HARDWARE_VERSION, {'2'}, {{22, '2'}, {22, '2'}}, {Task::CLIENT_UI_STATUS, Task::CLIENT_UI}},
    };
    for (const Case& c : statusCases) {
        SCOPED_TRACE(c.type);
        auto m = Raw(c.type, 32);
        std::memcpy(m.data() + 20, c.body.data(), std::min<std::size_t>(c.body.size(), 12));
        Post(m);
        const auto sent = Take();
        EXPECT_EQ(Statuses(sent), c.statuses);
        std::vector<std::uint32_t> clients;
        for (const SentRecord& r : sent)
            clients.push_back(r.client);
        EXPECT_EQ(clients, c.clients);
        if (c.type == MT_QJ_SERIAL_NUMBER) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(sent[0].bytes.data() + 24), 6), "ABCDEF");
            EXPECT_EQ(ValueAt<std::uint8_t>(sent[0], 30), 0) << "six bytes only";
        }
    }

    // Faults and values shown on the steering pages.
    struct Shown {
        std::uint32_t type;
        std::uint32_t uiType;
        std::uint32_t event;
        std::size_t at;
        std::uint32_t value;
    };
    const Shown shown[] = {
        {MT_QJ_OPERATOR_ACTIVITY, MT_GDR_UI_UPDATE_HELMSURE_COMP, UI_FAULT_MESSAGE, 24, FAULT_MSG_QJ_OPERATOR_ACTIVITY},
        {MT_QJ_DIRECTION_UNKNOWN_STATUS, MT_GDR_UI_UPDATE_HELMSURE_COMP, UI_FAULT_MESSAGE, 24,
         FAULT_MSG_QJ_UNKNOWN_DIRECTION},
        {MT_QJ_ALLOW_DIRECTION_CHANGE, MT_GDR_UI_UPDATE, UI_QJ_ALLOW_DIRECTION_CHANGE, 24, 1},
        {MT_QJU_ENCODER, MT_GDR_UI_UPDATE, UI_QJU_ENCODER_VALUE, 32, 1},
        {MT_COMP_QJ_WAS_TYPE, MT_GDR_UI_UPDATE, UI_COMP_QJ_WAS_TYPE, 32, 1},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.type);
        Post(Raw(s.type, 24, {1}));
        const auto sent = Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].client, Task::CLIENT_UI);
        EXPECT_EQ(sent[0].type, s.uiType);
        EXPECT_EQ(ValueAt<std::uint32_t>(sent[0], 20), s.event);
        EXPECT_EQ(s.at == 24 ? ValueAt<std::uint32_t>(sent[0], 24) : ValueAt<std::uint16_t>(sent[0], 32), s.value);
    }

    // Records passed on as they came, cut to their length.
    struct Forwarded {
        std::uint32_t type;
        std::uint32_t length;
        std::size_t copied;
        std::uint32_t client;
    };
    const Forwarded forwarded[] = {
        {MT_QJU_STORED_DATA, 132, 110, Task::CLIENT_UI},
        {MT_COMP_QJ_CALIBRATION_STATUS, 36, 16, Task::CLIENT_UI},
        {MT_COMP_QJ_STORED_DATA, 84, 64, Task::CLIENT_UI},
        {MT_VIVI_STORED_DATA, 48, 26, Task::CLIENT_UI},
        {MT_COMP_QJ_CALIBRATION_COMMAND, 36, 16, Task::CLIENT_NET_ACCESS},
    };
    for (const Forwarded& f : forwarded) {
        SCOPED_TRACE(f.type);
        auto m = Raw(f.type, 136);
        for (std::size_t i = 20; i < m.size(); ++i)
            m[i] = static_cast<std::uint8_t>(i);
        Post(m);
        const auto sent = Take();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].client, f.client);
        EXPECT_EQ(sent[0].type, f.type);
        ASSERT_EQ(sent[0].length, f.length);
        auto expected = Raw(f.type, f.length);
        for (std::size_t i = 20; i < 20 + f.copied; ++i)
            expected[i] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(sent[0].bytes, expected);
    }
}

}  // namespace

namespace {

// Implement guidance's settings and switch-off, with the implement guidance
// mode as a saved context brings it.
class ImplementGuidanceTest : public BusinessLogicTaskTest {
protected:
    void Post(const std::vector<std::uint8_t>& m) { BusinessLogicTaskTest::Post(m.data(), m.size()); }
    void LoadMode(std::uint32_t mode)
    {
        GuidanceContextData saved;
        saved.implementGuidanceMode = mode;
        PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
        ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &saved);
        ASSERT_EQ(store.Save(true), SC_SUCCESS);
        AppsData(0);
        Take();
    }
    void Event(std::uint32_t event, const void* value = nullptr, std::size_t size = 0)
    {
        auto m = Raw(MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP, 40);
        PutAt(m, 20, event);
        if (size != 0)
            std::memcpy(m.data() + 32, value, size);
        Post(m);
    }
    void Steering(std::uint32_t state)
    {
        auto m = Raw(MT_RVX_STATUS, 24);
        PutAt(m, 20, state);
        Post(m);
    }
    void Availability(std::uint8_t available) { Post(Raw(MT_IMPLEMENT_RECEIVER_AVAILABILITY, 24, {available})); }
    // The switch-off as it shows: (client, mode) of each mode announcement.
    static std::vector<Seen> Announcements(const std::vector<SentRecord>& sent)
    {
        return OfType(sent, MT_IMPLEMENT_GUIDANCE_MODE, 20, 4);
    }
};

const std::vector<Seen> kSwitchedOff = {{Task::CLIENT_TRACK_ERROR, 0},
                                        {Task::CLIENT_TRACK_TONES, 0},
                                        {Task::CLIENT_MAPPLICATION, 0},
                                        {Task::CLIENT_UI, 0}};

TEST_F(ImplementGuidanceTest, WithoutAContextTheDefaultSettingsGoOut)
{
    AppsData(0);
    std::vector<std::pair<std::uint32_t, double>> toTrackError;
    for (const SentRecord& r : Take()) {
        if (r.client != Task::CLIENT_TRACK_ERROR)
            continue;
        switch (r.type) {
        case MT_STEER_LIMITATION_STATE:
        case MT_SLOPE_COMPENSATION_STATE: toTrackError.push_back({r.type, ValueAt<std::uint8_t>(r, 20)}); break;
        case MT_STEER_LIMITATION_VALUE:
        case MT_SLOPE_COMPENSATION_VALUE: toTrackError.push_back({r.type, ValueAt<double>(r, 24)}); break;
        case MT_IMPLEMENT_CONTROL_IGAIN:
        case MT_IMPLEMENT_CONTROL_PGAIN: toTrackError.push_back({r.type, ValueAt<std::uint32_t>(r, 20)}); break;
        default: break;
        }
    }
    EXPECT_EQ(toTrackError, (std::vector<std::pair<std::uint32_t, double>>{{MT_STEER_LIMITATION_STATE, 0},
                                                                           {MT_STEER_LIMITATION_VALUE, 101.6},
                                                                           {MT_SLOPE_COMPENSATION_STATE, 1},
                                                                           {MT_SLOPE_COMPENSATION_VALUE, 0.0},
                                                                           {MT_IMPLEMENT_CONTROL_IGAIN, 20},
                                                                           {MT_IMPLEMENT_CONTROL_PGAIN, 0}}));
}

TEST_F(ImplementGuidanceTest, ChoosingAModeSwitchesImplementGuidanceOffEverywhere)
{
    LoadMode(IMPLEMENT_MODE_CLOSED_LOOP);
    const std::uint32_t anyValue = 2;
    Event(UI_IMPLEMENT_GUIDANCE_MODE, &anyValue, sizeof anyValue);
    const auto sent = Take();
    EXPECT_EQ(Announcements(sent), kSwitchedOff);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().type, MT_GDR_UI_UPDATE_IMPLEMENTGUIDANCE_COMP) << "the receiver fault is cleared first";
    EXPECT_EQ(ValueAt<std::uint32_t>(sent.front(), 24), static_cast<std::uint32_t>(FAULT_MSG_IMPLEMENT_RECEIVER_FOUND));
    EXPECT_EQ(OfType(sent, MT_IMPLEMENT_GUIDANCE_STATE, 20, 4), (std::vector<Seen>{{Task::CLIENT_TRACK_ERROR, 0}}));
    EXPECT_EQ(sent.back().type, MT_IMPLEMENT_GUIDANCE_STATE);
}

TEST_F(ImplementGuidanceTest, RemovingTheSelectionWhileSteeringWaitsForTheSteeringToLetGo)
{
    struct Case {
        std::uint32_t mode;
        bool switchedOff;
    };
    for (const Case& c : {Case{IMPLEMENT_MODE_CLOSED_LOOP, true}, Case{IMPLEMENT_MODE_OPEN_LOOP, false},
                          Case{IMPLEMENT_MODE_HELMSURE, false}}) {
        SCOPED_TRACE(c.mode);
        LoadMode(c.mode);
        Steering(HELMSURE_ACTIVE);
        Take();
        Event(UI_ITROVA_SELECTION_REMOVED);
        EXPECT_TRUE(Announcements(Take()).empty());
        Steering(HELMSURE_ENABLED);
        EXPECT_EQ(Announcements(Take()), c.switchedOff ? kSwitchedOff : std::vector<Seen>{});
        AppsData(2);
        Steering(HELMSURE_NONE);
    }
    // Not steering: at once.
    LoadMode(IMPLEMENT_MODE_CLOSED_LOOP);
    Event(UI_ITROVA_SELECTION_REMOVED);
    EXPECT_EQ(Announcements(Take()), kSwitchedOff);
}

TEST_F(ImplementGuidanceTest, OnlyANewlyAvailableReceiverSwitchesClosedLoopGuidanceOff)
{
    LoadMode(IMPLEMENT_MODE_CLOSED_LOOP);
    Availability(0);
    EXPECT_TRUE(Take().empty()) << "the start said not available already";
    Availability(1);
    EXPECT_EQ(Announcements(Take()), kSwitchedOff);
    Availability(1);
    EXPECT_TRUE(Take().empty());
}

TEST_F(ImplementGuidanceTest, SettingsGoToTrackAndErrorAndDoublesThatAreNotNumbersAreRefused)
{
    const double limit = 250.5;
    Event(UI_STEER_LIMITATION_VALUE, &limit, sizeof limit);
    auto sent = Take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].client, Task::CLIENT_TRACK_ERROR);
    EXPECT_EQ(sent[0].type, MT_STEER_LIMITATION_VALUE);
    EXPECT_EQ(ValueAt<double>(sent[0], 24), limit);
    const std::uint32_t gain = 33;
    Event(UI_IMPLEMENT_CONTROL_PGAIN, &gain, sizeof gain);
    EXPECT_EQ(OfType(Take(), MT_IMPLEMENT_CONTROL_PGAIN, 20, 4), (std::vector<Seen>{{Task::CLIENT_TRACK_ERROR, 33}}));
    const std::uint8_t on = 1;
    Event(UI_IG_CAN_TRACK_ENABLED_STATE, &on, 1);
    EXPECT_EQ(OfType(Take(), MT_IG_CAN_TRACK_ENABLED_STATE, 20), (std::vector<Seen>{{Task::CLIENT_NET_ACCESS, 1}}));

    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        Event(UI_STEER_LIMITATION_VALUE, &bad, sizeof bad);
        Event(UI_SLOPE_COMPENSATION_VALUE, &bad, sizeof bad);
        EXPECT_TRUE(Take().empty());
    }
    EXPECT_EQ(task->GetITrovaMode().GetSteerLimitationValue(), limit);
    EXPECT_EQ(task->GetITrovaMode().GetSlopeCompensationValue(), 0.0);
    // Nothing that was refused reaches the context file.
    AppsData(2);
    QuitTask();
    GuidanceContextData saved;
    PowerDownContextKey query(POWER_DOWN_KEY_GUIDANCE), file(POWER_DOWN_KEY_GUIDANCE);
    ComponentContextData store(CONTEXT_DATA_GDR, &query, &file, &saved);
    ASSERT_EQ(store.Load(true), SC_SUCCESS);
    EXPECT_EQ(saved.steerLimitationValue, limit);
    EXPECT_EQ(saved.slopeCompensationValue, 0.0);
    EXPECT_EQ(saved.implementControlPGain, 33u);
}

}  // namespace
