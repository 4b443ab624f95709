#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "CatalogItems.hpp"
#include "GDRBusinessLogic/GDRBLABCurvesMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "PageEvents.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SentImages.hpp"
#include "SpatialCatalog/ABCurveSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::ContextRoot;
using gdrbltest::ImageBuilder;
using gdrbltest::Sent;
using gdrbltest::SentRecord;
using gdrbltest::ValueAt;
using Task = GDRBusinessLogicTask;

constexpr std::uint32_t kPage = MT_GDR_UI_UPDATE_ABCURVE_COMP;

// An AB-curve report (SendUI_ABCurveUpdate) as the pages read it.
struct Report {
    std::uint32_t event;
    std::uint32_t status;
    double totalShift;
    double value;
};

std::vector<Report> Reports(const std::vector<SentRecord>& sent)
{
    std::vector<Report> out;
    for (const SentRecord& r : sent)
        if (r.type == kPage && r.client == Task::CLIENT_UI && r.length == 80)
            out.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint32_t>(r, 24), ValueAt<double>(r, 56),
                           ValueAt<double>(r, 72)});
    return out;
}

Sent RecordStateAnswer(std::uint32_t event, std::uint32_t status)
{
    return gdrbltest::RecordStateAnswer(kPage, event, status);
}

using gdrbltest::RecordStateSent;

struct CurvedTrackData {
    IPCMessageHeader Header;
    std::uint32_t Unset;
    double ALatitude;
    double ALongitude;
    double NorthShift;
    double EastShift;
    std::uint8_t Adaptive;
    std::uint8_t Tail[7];
};
static_assert(offsetof(CurvedTrackData, ALatitude) == 24 && offsetof(CurvedTrackData, EastShift) == 48 &&
              offsetof(CurvedTrackData, Adaptive) == 56);

class ABCurvesModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDRBLABCurvesMode::DebugLog().ResetAndStart();
        task.SetFieldIdValue(field);
        task.SetMemoryPercentValue(50);
        task.SetGPSInvalidValue(0);
        here.SetLatitude(46.0);
        here.SetLongitude(-93.0);
        task.SetPositionValue(here);
    }
    void TearDown() override { mode().GetCatalog().ReleaseFieldItems(); }

    GDRBLABCurvesMode& mode() { return task.GetABCurvesMode(); }
    template <typename M>
    void Post(const M& m)
    {
        mode().HandleUIEvent(gdrbltest::AsMessage(m));
    }
    void Event(std::uint32_t event) { Post(gdrbltest::ValueEvent(kPage, event)); }
    void EventByte(std::uint32_t event, std::uint8_t value) { Post(gdrbltest::PayloadEvent(kPage, event, value)); }
    void FromTrackError(std::uint32_t type, std::uint32_t word = 0)
    {
        auto m = IPCMakeMessage<GuidanceUInt32Message>(type);
        m.Value = word;
        mode().ProcessMessage(gdrbltest::AsMessage(m));
    }
    void TrackSpacing(double spacing)
    {
        auto m = IPCMakeMessage<GuidanceEventFloat64Message>(MT_AB_CURVE_TRACK_SPACING);
        std::memcpy(reinterpret_cast<std::uint8_t*>(&m) + 24, &spacing, sizeof spacing);
        mode().ProcessMessage(gdrbltest::AsMessage(m));
    }
    void CurveData(double latitude, double longitude, double north, double east)
    {
        auto m = IPCMakeMessage<CurvedTrackData>(MT_GUIDANCE_CURVED_TRACK_DATA);
        m.ALatitude = latitude;
        m.ALongitude = longitude;
        m.NorthShift = north;
        m.EastShift = east;
        mode().ProcessMessage(gdrbltest::AsMessage(m));
    }
    std::vector<Report> TakeReports()
    {
        auto reports = Reports(bench.Sent());
        bench.Clear();
        return reports;
    }
    // A curve of the field with an A point and a shift as track and error stores them.
    BDC_ERID StoredCurve(const char* name, double eastShiftCm)
    {
        Post(gdrbltest::NameIdEvent(kPage, UI_ADD_TRACK, BDC_ERID(), name));
        const BDC_ERID tag = mode().CurrentTag();
        SpatialItemsCollection* collection = nullptr;
        SpatialCatalogManager::GetInstance().GetABCurveCollection(field, collection);
        auto* item = gdrbltest::ItemOf<ABCurveSpatialItem>(collection, tag);
        EXPECT_NE(item, nullptr);
        if (item != nullptr) {
            VariableNumber latitude, longitude, shift;
            EXPECT_EQ(latitude.SetValueWithUnitId(76, "arcdeg", 46.0), SC_SUCCESS);
            EXPECT_EQ(shift.SetValueWithUnitId(127, "cm", eastShiftCm), SC_SUCCESS);
            EXPECT_TRUE(item->SetAPointLatitude(latitude));
            EXPECT_TRUE(item->SetEastShiftComponent(shift));
        }
        bench.Clear();
        return tag;
    }

    ContextRoot root;
    testsupport::CatalogRoot catalogRoot{false};
    Task task;
    BusinessLogicBench bench{task};
    const BDC_ERID field = catalogRoot.Field();
    GPSPosition here{GPSPosition::UNITS_MILLIMETRES};
};

TEST_F(ABCurvesModeTest, RecordStatesReachMapSupportAndTrackErrorOnlyWhenTheyChange)
{
    ExpectRecordSteps(bench, kPage,
                      {
                          {"start", UI_START_RECORDING, true, 2},
                          {"pause", UI_PAUSE_RECORDING, true, 1},
                          {"start again", UI_START_RECORDING, true, 2},
                          {"start while recording", UI_START_RECORDING, false, 2},
                          {"stop", UI_STOP_RECORDING, true, 0},
                          {"pause while stopped", UI_PAUSE_RECORDING, false, 0},
                          {"stop while stopped", UI_STOP_RECORDING, false, 0},
                      },
                      [this](std::uint32_t event) { Event(event); }, [this] { return mode().GetRecordState(); });
}

TEST_F(ABCurvesModeTest, WithoutGPSAStartIsRefusedAndARecordingStops)
{
    task.SetGPSInvalidValue(1);
    Event(UI_START_RECORDING);
    ExpectSent(bench, {RecordStateAnswer(UI_START_RECORDING, 2)});
    EXPECT_FALSE(mode().IsRecording());
    bench.Clear();

    task.SetGPSInvalidValue(0);
    Event(UI_START_RECORDING);
    Event(UI_PAUSE_RECORDING);
    bench.Clear();
    mode().HandleNoGPS();
    std::vector<Sent> expected = RecordStateSent(0);
    expected.push_back(RecordStateAnswer(UI_STOP_RECORDING, 2));
    ExpectSent(bench, expected);
    EXPECT_FALSE(mode().IsRecording());
    bench.Clear();
    mode().HandleNoGPS();
    EXPECT_TRUE(bench.Sent().empty());
}

TEST_F(ABCurvesModeTest, RequestsGoToTrackErrorAndCancelStopsWithoutARecordState)
{
    struct Row {
        const char* name;
        std::uint32_t event;
        std::uint8_t byte;
        std::uint32_t request;
    } rows[] = {
        {"save", UI_SAVE_TRACK, 0, MT_AB_CURVE_SAVE},
        {"edit", UI_EDIT_TRACK, 0, MT_AB_CURVE_EDIT},
        {"delete", UI_DELETE_TRACK, 0, MT_AB_CURVE_REMOVE},
        {"cancel back to the stored curve", UI_CANCEL_TRACK, 1, MT_AB_CURVE_CANCEL},
        {"cancel a new curve", UI_CANCEL_TRACK, 0, MT_AB_CURVE_REMOVE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Event(UI_START_RECORDING);
        bench.Clear();
        EventByte(row.event, row.byte);
        const auto sent = bench.Sent();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent[0].client, Task::CLIENT_TRACK_ERROR);
        EXPECT_EQ(sent[0].type, row.request);
        EXPECT_EQ(sent[0].length, 44u);
        if (row.event == UI_CANCEL_TRACK) {
            EXPECT_EQ(sent.size(), 1u) << "nothing is sent for the stop";
            EXPECT_FALSE(mode().IsRecording());
        }
        Event(UI_STOP_RECORDING);
        bench.Clear();
    }
    Event(UI_SAVE_TRACK);
    EXPECT_EQ(TakeReports().back().status, 1u);
    task.SetGPSInvalidValue(1);
    Event(UI_EDIT_TRACK);
    auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_EDIT_TRACK);
    EXPECT_EQ(reports[0].status, 2u);
}

TEST_F(ABCurvesModeTest, ACurveLeavesTheCatalogOnlyWhenTrackErrorAcknowledgesItsRemoval)
{
    const BDC_ERID first = StoredCurve("First", 0.0);
    const BDC_ERID second = StoredCurve("Second", 0.0);
    ASSERT_EQ(mode().CurrentTag(), second);
    Post(gdrbltest::NameIdEvent(kPage, UI_DELETE_TRACK, second));
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 2u) << "only asked";
    bench.Clear();

    auto nameIdStatus = [&] {
        for (const SentRecord& r : bench.Sent())
            if (r.type == kPage && r.length == 76 && ValueAt<std::uint32_t>(r, 20) == UI_DELETE_TRACK)
                return ValueAt<std::uint32_t>(r, 24);
        return 0xFFFFFFFFu;
    };
    FromTrackError(MT_AB_CURVE_REMOVE_ACK, 0);
    EXPECT_EQ(nameIdStatus(), 6u);
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 2u);
    EXPECT_EQ(mode().CurrentTag(), second) << "the curve is kept";
    bench.Clear();

    FromTrackError(MT_AB_CURVE_REMOVE_ACK, 1);
    EXPECT_EQ(nameIdStatus(), 1u);
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 1u);
    EXPECT_EQ(mode().CurrentTag(), first) << "the only curve left";
    const auto sent = bench.Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].type, MT_AB_CURVE_TAG_ID);
    EXPECT_EQ(BDC_ERID(sent[0].bytes.data() + 20), first);
}

TEST_F(ABCurvesModeTest, ShiftsStayInMillimetresFromTheCatalogToTrackErrorsUpdates)
{
    const BDC_ERID tag = StoredCurve("Shifted", 30.0);  // the catalog keeps centimetres
    Post(gdrbltest::NameIdEvent(kPage, UI_CHANGE_TRACK, tag));
    auto reports = TakeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().status, 1u);
    EXPECT_NEAR(reports.back().totalShift, 300.0, 1e-9);
    EXPECT_NEAR(mode().GetTotalShift(), 300.0, 1e-9);

    CurveData(46.0, -93.0, 400.0, 300.0);
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_TRACK_DETAILS);
    EXPECT_EQ(reports[0].status, 1u);
    EXPECT_NEAR(reports[0].totalShift, 500.0, 1e-9);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf}) {
        CurveData(46.0, -93.0, bad, 300.0);
        reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].status, 7u);
        EXPECT_EQ(reports[0].totalShift, 0.0);
        EXPECT_FALSE(mode().GetCurveSummary().valid);
    }
}

TEST_F(ABCurvesModeTest, TrackErrorsSpacingFeedsTheDeciderAndZeroMeansTheImplementsSpacing)
{
    mode().SetImplementTrackSpacing(9144.0);
    TrackSpacing(6096.0);
    EXPECT_DOUBLE_EQ(mode().GetDecider().GetCurveSpacing(), 9144.0) << "a regeneration adopts the implement's";
    TrackSpacing(0.0);
    EXPECT_DOUBLE_EQ(mode().GetDecider().GetCurveSpacing(), 9144.0);
    EventByte(UI_EASY_START_ACTIVE, 1);  // no regeneration while the wizard runs
    mode().SetImplementTrackSpacing(12192.0);
    EXPECT_DOUBLE_EQ(mode().GetDecider().GetCurveSpacing(), 9144.0);
    TrackSpacing(0.0);
    EXPECT_DOUBLE_EQ(mode().GetDecider().GetCurveSpacing(), 12192.0) << "0 takes the implement spacing";

    const double refused[] = {-1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    TrackSpacing(6096.0);
    for (double spacing : refused) {
        TrackSpacing(spacing);
        EXPECT_DOUBLE_EQ(mode().GetDecider().GetCurveSpacing(), 6096.0);
    }
    const std::string log = testsupport::HistoryText(GDRBLABCurvesMode::DebugLog());
    EXPECT_NE(log.find("Received ABCurve TrackSpacing of 6096.0000000"), std::string::npos) << log;
    EXPECT_NE(log.find("ABCurve TrackSpacing refused"), std::string::npos) << log;
}

TEST_F(ABCurvesModeTest, TrackErrorsAnswersReachThePages)
{
    FromTrackError(MT_AB_CURVE_VALIDATE, 0);
    auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_AB_CURVE_VALIDATED);
    EXPECT_EQ(reports[0].status, 7u);
    FromTrackError(MT_AB_CURVE_GENERATING_PATH, 1);
    FromTrackError(MT_AB_CURVE_TOO_FAR, 1);
    ExpectSent(bench, {gdrbltest::UIBool(kPage, UI_AB_CURVE_GENERATING_PATH, true),
                       gdrbltest::UIBool(kPage, UI_AB_CURVE_TOO_FAR, true)});
    bench.Clear();
    FromTrackError(MT_RVX_STATUS);
    Event(999);
    EXPECT_TRUE(bench.Sent().empty());
    const std::string log = testsupport::HistoryText(GDRBLABCurvesMode::DebugLog());
    EXPECT_NE(log.find("ProcessMessage: unknown message received"), std::string::npos);
    EXPECT_NE(log.find("Error: unknown UI event type"), std::string::npos);
}

TEST_F(ABCurvesModeTest, TheCurveInUseSurvivesInTheContext)
{
    const BDC_ERID tag = StoredCurve("Kept", 0.0);
    GuidanceContextData context;
    mode().SaveContext(context);
    EXPECT_EQ(context.abCurveId, tag);
    mode().SetDefaults();
    EXPECT_TRUE(mode().CurrentTag().IsUndefined());
    mode().LoadContext(context);
    EXPECT_EQ(mode().CurrentTag(), tag);
    mode().AppsDataIsNotSafeToUse();
    EXPECT_TRUE(mode().CurrentTag().IsUndefined());
}

}  // namespace
