#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/GDRBLStraightTrackMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "SpatialCatalog/ABLineSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::ContextRoot;
using gdrbltest::SentRecord;
using gdrbltest::ValueAt;
using Task = GDRBusinessLogicTask;
using Bytes = std::vector<std::uint8_t>;

// What a straight-track report to the pages says.
struct Report {
    std::uint32_t event;
    std::uint32_t status;
    double value;
};

std::vector<Report> Reports(const std::vector<SentRecord>& sent)
{
    std::vector<Report> out;
    for (const SentRecord& r : sent)
        if (r.type == MT_GDR_UI_UPDATE_STRAIGHT_COMP && r.length == 96)
            out.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint32_t>(r, 24), ValueAt<double>(r, 88)});
    return out;
}

class StraightTrackModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GDRBLStraightTrackMode::DebugLog().ResetAndStart();
        GDRBLStraightTrackMode::PeriodicLog().ResetAndStart();
        task.SetFieldIdValue(field);
        task.SetMemoryPercentValue(50);
        task.SetGPSInvalidValue(0);
        a.SetLatitude(45.0);
        a.SetLongitude(-93.0);
        MoveTo(a);
    }
    void TearDown() override
    {
        mode().GetCatalog().ReleaseFieldItems();
    }

    GDRBLStraightTrackMode& mode() { return task.GetStraightMode(); }
    // A position this far north of A.
    GPSPosition North(double mm)
    {
        GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
        EXPECT_TRUE(a.OffsetAlongHeading(p, mm, 0.0f));
        return p;
    }
    void MoveTo(const GPSPosition& p) { task.SetPositionValue(p); }
    // One track data at a position.
    void Drive(const GPSPosition& p)
    {
        MoveTo(p);
        double latitude = 0.0, longitude = 0.0;
        p.GetLatitude(latitude);
        p.GetLongitude(longitude);
        mode().HandleTrackData(latitude, longitude);
    }
    void Event(std::uint32_t event) { UIEvent(ImageOf(event)); }
    void EventDouble(std::uint32_t event, double value) { UIEvent(ImageOf(event, 40, value)); }
    void EventTwoDoubles(std::uint32_t event, double first, double second)
    {
        Bytes m = ImageOf(event, 48, first);
        std::memcpy(m.data() + 40, &second, 8);
        UIEvent(m);
    }
    void EventNameId(std::uint32_t event, const BDC_ERID& id, const char* name)
    {
        const GuidanceEventNameIdMessage m =
            GuidanceMessageSender::MakeEventNameIdMessage(MT_GDR_UI_UPDATE_STRAIGHT_COMP, event, 0, id, name);
        mode().HandleUIEvent(IPCMessage(&m, sizeof m));
    }
    void UIEvent(const Bytes& m) { mode().HandleUIEvent(IPCMessage(m.data(), m.size())); }
    static Bytes ImageOf(std::uint32_t event, std::uint32_t length = 96, double value = 0.0)
    {
        Bytes m(length, 0);
        const std::uint32_t type = MT_GDR_UI_UPDATE_STRAIGHT_COMP;
        std::memcpy(m.data(), &type, 4);
        std::memcpy(m.data() + 4, &length, 4);
        std::memcpy(m.data() + 20, &event, 4);
        if (length >= 40)
            std::memcpy(m.data() + 32, &value, 8);
        return m;
    }
    std::vector<Report> TakeReports()
    {
        auto reports = Reports(bench.Sent());
        bench.Clear();
        return reports;
    }
    // A new line in the catalog made current, with A here and B far north.
    BDC_ERID SavedLine(const char* name)
    {
        EventNameId(UI_ADD_TRACK, BDC_ERID(), name);
        MoveTo(a);
        Event(UI_A_POINT);
        MoveTo(North(100000.0));
        Event(UI_B_POINT);
        Event(UI_SAVE_TRACK);
        MoveTo(a);
        bench.Clear();
        return mode().CurrentTag();
    }

    ContextRoot root;
    testsupport::CatalogRoot catalogRoot{false};
    Task task;
    BusinessLogicBench bench{task};
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    const BDC_ERID field = catalogRoot.Field();
    GPSPosition a{GPSPosition::UNITS_MILLIMETRES};
};

TEST_F(StraightTrackModeTest, AutomaticBIsTheMeanOfFivePositionsBeyondFifteenMetres)
{
    Event(UI_A_POINT);
    ASSERT_EQ(TakeReports().back().status, ABLINE_SAVE_SUCCESS);
    EXPECT_EQ(mode().GetAutoBState(), 1u);

    Drive(North(10000.0));
    auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_AUTO_B_DISTANCE);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_ERROR_B_DISTANCE_NOT_MET);
    EXPECT_NEAR(reports[0].value, 5000.0, 1e-3);
    Drive(North(16000.0));
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_SUCCESS);
    EXPECT_NEAR(reports[0].value, -1000.0, 1e-3);
    EXPECT_EQ(mode().GetAutoBState(), 1u) << "nothing collected without the request";

    Event(UI_AUTO_B_POINT);
    EXPECT_EQ(TakeReports().back().event, UI_AUTO_B_POINT);
    const double distances[] = {16000.0, 17000.0, 18000.0, 19000.0, 20000.0};
    for (double d : distances)
        Drive(North(d));
    EXPECT_EQ(mode().GetAutoBState(), 2u);
    EXPECT_EQ(TakeReports().size(), 1u) << "only the first, searching update reports";
    Drive(North(21000.0));  // the update that finishes the line
    reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_AUTO_B_POINT_SET);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_SUCCESS);
    EXPECT_EQ(mode().GetAutoBState(), 0u);

    double latitude = 0.0, longitude = 0.0;
    for (double d : distances) {
        double lat = 0.0, lon = 0.0;
        North(d).GetLatitude(lat);
        North(d).GetLongitude(lon);
        latitude += lat;
        longitude += lon;
    }
    ABLineMasterReader reader(&mode().GetMaster());
    EXPECT_NEAR(reader.GetBLatitude(), latitude * 0.2, 1e-8);
    EXPECT_NEAR(reader.GetBLongitude(), longitude * 0.2, 1e-8);
    EXPECT_EQ(reader.GetMethod(), ABLINE_METHOD_AUTOMATIC_B);
}

TEST_F(StraightTrackModeTest, ExactlyFifteenMetresDoesNotCountAndANearerPositionSearchesAgain)
{
    Event(UI_A_POINT);
    Event(UI_AUTO_B_POINT);
    bench.Clear();
    Drive(North(15000.0));
    EXPECT_EQ(TakeReports().back().status, ABLINE_SAVE_ERROR_B_DISTANCE_NOT_MET);
    EXPECT_EQ(mode().GetAutoBState(), 1u);

    Drive(North(16000.0));
    Drive(North(17000.0));
    EXPECT_EQ(mode().GetAutoBState(), 2u);
    Drive(North(14000.0));
    EXPECT_EQ(mode().GetAutoBState(), 1u) << "back to searching";
    EXPECT_NE(testsupport::HistoryText(GDRBLStraightTrackMode::PeriodicLog()).find("point too close, reset"),
              std::string::npos);
    // A new sum: five more qualifying positions and one update.
    for (double d : {30000.0, 30000.0, 30000.0, 30000.0, 30000.0, 30000.0})
        Drive(North(d));
    ABLineMasterReader reader(&mode().GetMaster());
    double expected = 0.0;
    North(30000.0).GetLatitude(expected);
    EXPECT_NEAR(reader.GetBLatitude(), expected, 1e-8) << "the earlier positions were dropped";
}

TEST_F(StraightTrackModeTest, AnAutomaticBNeverReachedTimesOutOnThe227thCycle)
{
    Event(UI_A_POINT);
    Event(UI_AUTO_B_POINT);
    bench.Clear();
    for (int cycle = 1; cycle <= 226; ++cycle)
        Drive(North(1000.0));
    for (const Report& r : TakeReports())
        ASSERT_EQ(r.event, UI_AUTO_B_DISTANCE);
    Drive(North(1000.0));
    const auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[1].event, UI_AUTO_B_ERROR);
    EXPECT_EQ(reports[1].status, ABLINE_SAVE_ERROR_TIMEOUT);
    EXPECT_EQ(mode().GetAutoBState(), 0u);
}

TEST_F(StraightTrackModeTest, LosingGPSStopsTheAutomaticB)
{
    Event(UI_A_POINT);
    bench.Clear();
    mode().HandleNoGPS();
    const auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_AUTO_B_DISTANCE);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_ERROR_NO_GPS);
    EXPECT_EQ(mode().GetAutoBState(), 0u);
    mode().HandleNoGPS();
    EXPECT_TRUE(TakeReports().empty()) << "idle";

    task.SetGPSInvalidValue(1);
    Event(UI_A_POINT);
    EXPECT_EQ(TakeReports().back().status, ABLINE_SAVE_ERROR_NO_GPS);
}

TEST_F(StraightTrackModeTest, PointsAreCheckedAndANewADropsB)
{
    Event(UI_A_POINT);
    MoveTo(North(3048.0));
    Event(UI_B_POINT);
    EXPECT_EQ(TakeReports().back().status, ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE);
    MoveTo(North(3100.0));
    Event(UI_B_POINT);
    EXPECT_EQ(TakeReports().back().status, ABLINE_SAVE_SUCCESS);
    EXPECT_TRUE(ABLineMasterReader(&mode().GetMaster()).IsLineValid());
    EXPECT_EQ(ABLineMasterReader(&mode().GetMaster()).GetMethod(), ABLINE_METHOD_B_POINT);

    MoveTo(North(50.0));
    Event(UI_A_POINT);
    EXPECT_FALSE(ABLineMasterReader(&mode().GetMaster()).GetBPoint().IsLatLonSet());
    TakeReports();

    struct Row {
        const char* name;
        std::uint32_t event;
        double first;
        double second;
        std::uint32_t status;
    } rows[] = {
        {"heading 360", UI_HEADING, 360.0, 0.0, ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"heading 90", UI_HEADING, 90.0, 0.0, ABLINE_SAVE_SUCCESS},
        {"B latitude out of range", UI_B_LATITUDE, 91.0, 0.0, ABLINE_SAVE_ERROR_SET_DATA_VALUE},
        {"B beside A", UI_B_LATLONG, 45.00001, -93.0, ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE},
        {"B typed", UI_B_LATLONG, 45.01, -93.0, ABLINE_SAVE_SUCCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventTwoDoubles(row.event, row.first, row.second);
        const auto reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].event, row.event);
        EXPECT_EQ(reports[0].status, row.status);
    }
    EXPECT_EQ(ABLineMasterReader(&mode().GetMaster()).GetMethod(), ABLINE_METHOD_MANUAL_ENTRY);
}

TEST_F(StraightTrackModeTest, SavingPublishesTheLineAndStoresItInTheCatalog)
{
    const BDC_ERID tag = SavedLine("North");
    ASSERT_FALSE(tag.IsUndefined());
    // Save once more to watch what goes out.
    Event(UI_SAVE_TRACK);
    const auto sent = bench.Sent();
    std::vector<std::uint32_t> toTrackError, toTurnPredictor;
    for (const SentRecord& r : sent) {
        if (r.client == Task::CLIENT_TRACK_ERROR)
            toTrackError.push_back(r.type);
        if (r.client == Task::CLIENT_TURN_PREDICT)
            toTurnPredictor.push_back(r.type);
        if (r.type == MT_AB_LINE_DATA) {
            // A reader's copy through the message equals the master.
            ABLineMasterReader reader(r.bytes.data());
            ASSERT_TRUE(reader.HasMaster());
            EXPECT_TRUE(reader.IsEqual(mode().GetMaster()));
        }
        if (r.type == MT_GUIDANCE_AB_LINE_TAG_ID) {
            EXPECT_EQ(BDC_ERID(r.bytes.data() + 20), tag);
        }
    }
    EXPECT_NE(std::find(toTrackError.begin(), toTrackError.end(), MT_AB_LINE_DATA), toTrackError.end());
    EXPECT_NE(std::find(toTurnPredictor.begin(), toTurnPredictor.end(), MT_AB_LINE_DATA), toTurnPredictor.end());
    EXPECT_NE(std::find(toTurnPredictor.begin(), toTurnPredictor.end(), MT_GUIDANCE_AB_LINE_TAG_ID),
              toTurnPredictor.end());
    const auto reports = Reports(sent);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().event, UI_TRACK_DETAILS);
    EXPECT_EQ(reports.back().status, ABLINE_SAVE_SUCCESS);

    ABLineMaster stored;
    ASSERT_TRUE(mode().GetCatalog().LoadFromCatalog(tag, &stored));
    EXPECT_TRUE(ABLineMasterReader(&stored).IsEqual(mode().GetMaster()));
    EXPECT_EQ(mode().GetCatalog().GetItemName(tag), "North");
    EXPECT_EQ(task.GetStoredABLineMethod(), ABLINE_METHOD_B_POINT);
    EXPECT_EQ(task.GetABLineCurrentTrackChange(), 0);
}

TEST_F(StraightTrackModeTest, SavingALineWithoutAMethodReportsInvalidMethod)
{
    EventNameId(UI_ADD_TRACK, BDC_ERID(), "Unfinished");
    Event(UI_A_POINT);
    bench.Clear();
    Event(UI_SAVE_TRACK);
    const auto reports = TakeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().status, ABLINE_SAVE_ERROR_INVALID_METHOD);
    const std::string log = testsupport::HistoryText(GDRBLStraightTrackMode::DebugLog());
    EXPECT_NE(log.find("Error in completing AB Line on save: "), std::string::npos) << log;
    EXPECT_NE(log.find("AB Line not saved"), std::string::npos) << log;
}

TEST_F(StraightTrackModeTest, LinesAreChangedCancelledAndDeletedByTag)
{
    const BDC_ERID first = SavedLine("First");
    const BDC_ERID second = SavedLine("Second");
    ASSERT_EQ(mode().CurrentTag(), second);
    EventNameId(UI_CHANGE_TRACK, first, nullptr);
    EXPECT_EQ(mode().CurrentTag(), first);
    EXPECT_EQ(task.GetABLineCurrentTrackChange(), 1);

    // Editing starts an empty line; cancelling with 1 goes back to the stored one.
    Event(UI_EDIT_TRACK);
    EXPECT_FALSE(ABLineMasterReader(&mode().GetMaster()).IsLineValid());
    Bytes cancel = ImageOf(UI_CANCEL_TRACK, 40);
    cancel[32] = 1;
    UIEvent(cancel);
    EXPECT_EQ(mode().CurrentTag(), first);
    EXPECT_TRUE(ABLineMasterReader(&mode().GetMaster()).IsLineValid());

    EventNameId(UI_DELETE_TRACK, first, nullptr);
    EXPECT_EQ(mode().CurrentTag(), second) << "the only line left";
    EXPECT_EQ(task.GetABLineCurrentTrackChange(), 0);

    // A line added and cancelled without 1 is deleted again.
    EventNameId(UI_ADD_TRACK, BDC_ERID(), "Unfinished");
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 2u);
    UIEvent(ImageOf(UI_CANCEL_TRACK, 40));
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 1u);
    EXPECT_EQ(mode().CurrentTag(), second);
}

// A name slot the page filled to the end is read no further than its 25 bytes.
TEST_F(StraightTrackModeTest, ANameIsReadOnlyWithinItsSlot)
{
    Bytes m = ImageOf(UI_ADD_TRACK, 76);
    std::memset(m.data() + 48, 'N', 25);
    m.resize(73);  // nothing after the slot
    const std::uint32_t length = 73;
    std::memcpy(m.data() + 4, &length, 4);
    UIEvent(m);
    EXPECT_EQ(mode().GetCatalog().GetItemName(mode().CurrentTag()), std::string(25, 'N'));

    Bytes shortName = ImageOf(UI_ADD_TRACK, 76);
    std::memcpy(shortName.data() + 48, "Ab\0zz", 5);
    UIEvent(shortName);
    EXPECT_EQ(mode().GetCatalog().GetItemName(mode().CurrentTag()), "Ab");
}

TEST_F(StraightTrackModeTest, UnknownEventsAndMessagesAreLogged)
{
    Event(999);
    Bytes message(24, 0);
    const std::uint32_t type = MT_RVX_STATUS, length = 24;
    std::memcpy(message.data(), &type, 4);
    std::memcpy(message.data() + 4, &length, 4);
    mode().ProcessMessage(IPCMessage(message.data(), message.size()));
    const std::string log = testsupport::HistoryText(GDRBLStraightTrackMode::DebugLog());
    EXPECT_NE(log.find("Error: unknown UI event type"), std::string::npos);
    EXPECT_NE(log.find("ProcessMessage: unknown message received"), std::string::npos);
    EXPECT_TRUE(bench.Sent().empty());
}

// Track and error reports its copy of the line after a shift: a valid copy
// that differs is taken over and stored; a failure reports status 0.
TEST_F(StraightTrackModeTest, TrackAndErrorsShiftedLineIsTakenOverAndStored)
{
    const BDC_ERID tag = SavedLine("Shifted");
    ABLineMaster theirs;
    ABLineMasterWriter(&theirs).CopyFrom(mode().GetMaster());
    ABLineMasterWriter(&theirs).SetEastShift(500.0);
    auto status = [&](std::int32_t value) {
        GuidanceMasterSaveStatusMessage m{};
        m.Header.MessageType = MT_AB_LINE_SAVE_STATUS;
        m.Header.MessageLength = sizeof m;
        m.Master = &theirs;
        m.Status = value;
        mode().ProcessMessage(IPCMessage(&m, sizeof m));
        return TakeReports();
    };
    auto reports = status(ABLINE_SAVE_SUCCESS);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_TRACK_DETAILS);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_SUCCESS);
    EXPECT_NEAR(ABLineMasterReader(&mode().GetMaster()).GetEastShift(), 500.0, 1e-9);
    ABLineMaster stored;
    ASSERT_TRUE(mode().GetCatalog().LoadFromCatalog(tag, &stored));
    EXPECT_NEAR(ABLineMasterReader(&stored).GetEastShift(), 500.0, 1e-6);

    reports = status(ABLINE_SAVE_ERROR_SHIFT_INVALID_LINE);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status, ABLINE_SAVE_STATUS_UNKNOWN);
    const std::string log = testsupport::HistoryText(GDRBLStraightTrackMode::DebugLog());
    EXPECT_NE(log.find("ProcessMessage: MT_AB_LINE_SAVE_STATUS"), std::string::npos) << log;
}

}  // namespace
