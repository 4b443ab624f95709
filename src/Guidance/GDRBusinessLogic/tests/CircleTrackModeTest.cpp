/*
 * Drives the circle mode of a GDRBusinessLogicTask with page events and track and error messages,
 * then checks what it sends, its current master and the catalog. The fixture's senders build a
 * message and, except for the apps data one, hand it straight to the mode; the bench collects what
 * goes out, and Reports or ExpectSent make it comparable. Sent messages pile up until Clear or
 * TakeReports empties the bench, so a step that compares a whole list must first drop what its
 * setup sent. Master, current tag and catalog carry over between the steps of a test, so their
 * order matters.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "GDRBusinessLogic/GDRBLCircleTrackMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/CircleMaster.hpp"
#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "PageEvents.hpp"
#include "SentImages.hpp"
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

// A circle report (SendUI_CircleTrackUpdate) or a record-state answer, as the pages read them.
struct Report {
    std::uint32_t event;
    std::uint32_t status;
    double value;  // reports only
    std::uint32_t method;
    bool recordState;
};

// Keeps the order of sending and tells the two layouts apart by length alone: 80 bytes is a
// report, 40 an answer. Any other length is dropped silently, so a changed message size shows up
// as a missing report, not as a wrong value. Stop-ready is left out by its event code and has to
// be checked through ExpectSent.
std::vector<Report> Reports(const std::vector<SentRecord>& sent)
{
    std::vector<Report> out;
    for (const SentRecord& r : sent) {
        if (r.type != MT_GDR_UI_UPDATE_CIRCLE_COMP || r.client != Task::CLIENT_UI)
            continue;
        // The double at byte 72 fills the last eight bytes of the 80, so it can only be read from
        // the long layout; short answers get 0.0 and method 0 as fillers.
        if (r.length == 80)
            out.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint32_t>(r, 24), ValueAt<double>(r, 72),
                           ValueAt<std::uint32_t>(r, 56), false});
        else if (r.length == 40 && ValueAt<std::uint32_t>(r, 20) != UI_CIRCLE_DEFINITION_STOP_READY)
            out.push_back({ValueAt<std::uint32_t>(r, 20), ValueAt<std::uint32_t>(r, 24), 0.0, 0, true});
    }
    return out;
}

Sent RecordState(std::uint32_t event, std::uint32_t status)
{
    return gdrbltest::RecordStateAnswer(MT_GDR_UI_UPDATE_CIRCLE_COMP, event, status);
}

// An expected message only; nothing is sent here. It goes to track and error, not to the pages, so
// Reports skips it.
Sent DrivingCommand(bool start)
{
    return gdrbltest::ToBool(Task::CLIENT_TRACK_ERROR, MT_CIRCLE_DEFINITION_DRIVING_COMMAND, start);
}

class CircleTrackModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log is reached through the class, without a mode object, so lines of an earlier test
        // could still be in it. Restarting it keeps the text searches of a test to its own lines.
        GDRBLCircleTrackMode::DebugLog().ResetAndStart();
        task.SetFieldIdValue(field);
        task.SetMemoryPercentValue(50);
        // 0 stands for usable GPS. With 1 a start of recording is refused with status 1.
        task.SetGPSInvalidValue(0);
        // North() measures from this point, and the distance in a saved circle's report is checked
        // against it.
        here.SetLatitude(45.0);
        here.SetLongitude(-93.0);
        task.SetPositionValue(here);
    }
    // Runs before the members are destroyed, so the task, its catalog and the catalog root still
    // exist when the items are released.
    void TearDown() override { mode().GetCatalog().ReleaseFieldItems(); }

    GDRBLCircleTrackMode& mode() { return task.GetCircleMode(); }

    // The type serves both directions: page events carry it in, reports and record states carry it
    // out.
    static constexpr std::uint32_t kPage = MT_GDR_UI_UPDATE_CIRCLE_COMP;
    // Calls the mode directly instead of going through the task, so the effect can be checked on
    // the next line. A temporary passed as m lives until the call returns.
    template <typename M>
    void Post(const M& m)
    {
        mode().HandleUIEvent(gdrbltest::AsMessage(m));
    }
    void Event(std::uint32_t event) { Post(gdrbltest::ValueEvent(kPage, event)); }
    void EventByte(std::uint32_t event, std::uint8_t value) { Post(gdrbltest::PayloadEvent(kPage, event, value)); }
    // Events with a single value, such as UI_CIRCLE_LONGITUDE, carry it in first; second then
    // stays 0.
    void EventDoubles(std::uint32_t event, double first, double second = 0.0)
    {
        Post(gdrbltest::TwoDoubleEvent(kPage, event, first, second));
    }
    // The method travels in the record, at byte 56 of the message.
    void EventMethod(std::uint32_t method) { Post(gdrbltest::RecordWordEvent(kPage, UI_CIRCLE_METHOD, 56, method)); }
    // Adding passes an empty id and a name; changing and deleting pass the id of the circle and a
    // null name.
    void EventNameId(std::uint32_t event, const BDC_ERID& id, const char* name)
    {
        Post(gdrbltest::NameIdEvent(kPage, event, id, name));
    }
    // The two kinds of message have different layouts, and status travels only with
    // MT_CIRCLE_SAVE_STATUS. The master goes as a pointer, so the caller's object must outlive the
    // call; a null one stays null through the cast.
    void FromTrackError(std::uint32_t type, CircleMaster* master, std::int32_t status = 0)
    {
        if (type == MT_CIRCLE_SAVE_STATUS) {
            auto m = IPCMakeMessage<GuidanceMasterSaveStatusMessage>(type);
            m.Master = master;
            m.Status = status;
            mode().ProcessMessage(IPCMessage(&m, sizeof m));
        } else {
            auto m = IPCMakeMessage<GuidanceMasterMessage>(type);
            m.DataObject = static_cast<IPCDataObject*>(master);
            mode().ProcessMessage(IPCMessage(&m, sizeof m));
        }
    }
    // The system manager's word that the apps data are loading.
    void AppsDataLoading()
    {
        auto m = IPCMakeMessage<IPCAppsDataAvailabilityMessage>(MT_SYS_MGR_APPSDATA_AVAILABILITY);
        m.State = 0;
        task.ProcessMessage(IPCMessage(&m, sizeof m));
    }
    // Empties the bench after reading, so the next call sees only later messages. Messages to
    // other clients are thrown away too; a test that needs them takes bench.Sent() first.
    std::vector<Report> TakeReports()
    {
        auto reports = Reports(bench.Sent());
        bench.Clear();
        return reports;
    }
    GPSPosition North(double mm)
    {
        GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and would not
        // compile in a function that returns a position.
        EXPECT_TRUE(here.OffsetAlongHeading(p, mm, 0.0f));
        return p;
    }
    // A new circle in the catalog made current, its centre typed.
    BDC_ERID SavedCircle(const char* name, double latitude, double longitude)
    {
        // Adding comes first, since it gives the new circle its tag and makes it current. The
        // centre must go in as one UI_CENTER_LATLONG event, which also sets the method; with
        // latitude and longitude sent separately the save would fail with
        // CIRCLE_ERROR_INVALID_METHOD.
        EventNameId(UI_ADD_TRACK, BDC_ERID(), name);
        EventDoubles(UI_CENTER_LATLONG, latitude, longitude);
        Event(UI_SAVE_TRACK);
        bench.Clear();
        return mode().CurrentTag();
    }

    // Members are built from top to bottom and destroyed in reverse. The roots must therefore
    // stand before the task, and task and catalogRoot before bench and field, which are
    // initialised from them.
    ContextRoot root;
    testsupport::CatalogRoot catalogRoot{false};
    Task task;
    BusinessLogicBench bench{task};
    const BDC_ERID field = catalogRoot.Field();
    GPSPosition here{GPSPosition::UNITS_MILLIMETRES};
};

TEST_F(CircleTrackModeTest, ADrivenDefinitionStartsOnceAndNeedsGPS)
{
    // Two starts give a single driving command; the second must not start the definition again.
    Event(UI_START_RECORDING);
    Event(UI_START_RECORDING);
    ExpectSent(bench, {DrivingCommand(true), RecordState(UI_START_RECORDING, 2), RecordState(UI_START_RECORDING, 0)});
    EXPECT_TRUE(mode().IsDefiningByDriving());
    EXPECT_EQ(CircleMasterReader(&mode().GetMaster()).GetMethod(), CIRCLE_METHOD_DRIVING);
    bench.Clear();

    // A stop sends the command but no record state, and the second stop sends nothing as no
    // definition is running.
    Event(UI_STOP_RECORDING);
    Event(UI_STOP_RECORDING);
    ExpectSent(bench, {DrivingCommand(false)});
    bench.Clear();

    task.SetGPSInvalidValue(1);
    Event(UI_START_RECORDING);
    ExpectSent(bench, {RecordState(UI_START_RECORDING, 1)});
    EXPECT_FALSE(mode().IsDefiningByDriving());
}

TEST_F(CircleTrackModeTest, LosingGPSWhileDrivingReportsThreeAndSendsTheUnchangedMaster)
{
    // A recognisable centre, to show below that losing GPS passes the master on as it was.
    EventDoubles(UI_CENTER_LATLONG, 45.001, -93.0);
    Event(UI_START_RECORDING);
    bench.Clear();
    mode().HandleNoGPS();
    const auto sent = bench.Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].client, Task::CLIENT_TRACK_ERROR);
    EXPECT_EQ(sent[0].type, MT_CIRCLE_DATA);
    CircleMasterReader theirs(sent[0].bytes.data());
    // The message refers to the mode's own master object, not to a copy of it.
    EXPECT_EQ(theirs.GetMaster(), &mode().GetMaster());
    EXPECT_DOUBLE_EQ(theirs.GetCenterLatitude(), 45.001);
    EXPECT_EQ(Reports(sent).back().event, UI_STOP_RECORDING);
    // Status 3 marks a definition ended by lost GPS; a circle adopted from track and error reports
    // the same event with 2.
    EXPECT_EQ(Reports(sent).back().status, 3u);
    EXPECT_FALSE(mode().IsDefiningByDriving());
    bench.Clear();
    mode().HandleNoGPS();
    EXPECT_TRUE(bench.Sent().empty()) << "nothing was running";
}

TEST_F(CircleTrackModeTest, TypedCentresAndMethodsAreCheckedByTheMaster)
{
    // Comparisons with NaN are false, so a check written only as "below minimum or above maximum"
    // would let it through; hence the rows with it.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        std::uint32_t event;
        double first;
        double second;
        std::uint32_t status;
        std::uint32_t methodAfter;
    } rows[] = {
        {"latitude 91", UI_CENTER_LATLONG, 91.0, -93.0, CIRCLE_ERROR_SET_DATA_VALUE, 0},
        {"longitude not a number", UI_CENTER_LATLONG, 45.0, nan, CIRCLE_ERROR_SET_DATA_VALUE, 0},
        {"zero longitude", UI_CENTER_LATLONG, 45.0, 0.0, CIRCLE_ERROR_SET_DATA_VALUE, 0},
        {"a valid centre", UI_CENTER_LATLONG, 45.01, -93.02, CIRCLE_SUCCESS, CIRCLE_METHOD_CENTER_ENTRY},
        {"latitude alone out of range", UI_CIRCLE_LATITUDE, -90.5, 0.0, CIRCLE_ERROR_SET_DATA_VALUE, 2},
        {"longitude alone", UI_CIRCLE_LONGITUDE, -93.5, 0.0, CIRCLE_SUCCESS, 2},
        {"longitude not a number alone", UI_CIRCLE_LONGITUDE, nan, 0.0, CIRCLE_ERROR_SET_DATA_VALUE, 2},
    };
    // The rows build on each other. Method stays 0 while centres are refused, becomes 2 with the
    // valid centre, and keeps that value through the single-coordinate events, whether accepted or
    // refused.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EventDoubles(row.event, row.first, row.second);
        const auto reports = TakeReports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].event, row.event);
        EXPECT_EQ(reports[0].status, row.status);
        EXPECT_EQ(reports[0].method, row.methodAfter);
    }
    CircleMasterReader reader(&mode().GetMaster());
    // 45.01 comes from the valid centre and -93.5 from the later longitude alone; the refused
    // -90.5 and NaN left no trace.
    EXPECT_DOUBLE_EQ(reader.GetCenterLatitude(), 45.01);
    EXPECT_DOUBLE_EQ(reader.GetCenterLongitude(), -93.5);

    // Neither a refused nor an accepted method is reported, so only reading the master tells them
    // apart: 3 leaves the old method, CIRCLE_METHOD_DRIVING replaces it.
    EventMethod(3);
    EXPECT_TRUE(bench.Sent().empty());
    EXPECT_EQ(CircleMasterReader(&mode().GetMaster()).GetMethod(), CIRCLE_METHOD_CENTER_ENTRY);
    EventMethod(CIRCLE_METHOD_DRIVING);
    EXPECT_TRUE(bench.Sent().empty()) << "a method is set without a report";
    EXPECT_EQ(CircleMasterReader(&mode().GetMaster()).GetMethod(), CIRCLE_METHOD_DRIVING);
}

TEST_F(CircleTrackModeTest, TrackAndErrorsDrivenCircleIsAdoptedOnlyWhenItDiffers)
{
    CircleMaster theirs;
    FromTrackError(MT_CIRCLE_DATA, &theirs);
    EXPECT_TRUE(bench.Sent().empty()) << "an empty circle equals the empty master";
    FromTrackError(MT_CIRCLE_DATA, nullptr);
    EXPECT_TRUE(bench.Sent().empty()) << "no master: nothing to adopt";

    {
        CircleMasterWriter writer(&theirs);
        writer.SetMethod(CIRCLE_METHOD_DRIVING);
        writer.SetCenterLatLon(45.002, -93.001);
        writer.SetRadiusOffset(1250.0);
        writer.Complete();
    }
    FromTrackError(MT_CIRCLE_DATA, &theirs);
    auto reports = TakeReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_STOP_RECORDING);
    EXPECT_EQ(reports[0].status, 2u);
    EXPECT_EQ(reports[0].method, CIRCLE_METHOD_DRIVING);
    {
        CircleMasterReader reader(&theirs);
        EXPECT_TRUE(reader.IsEqual(mode().GetMaster()));
    }
    // The same circle again: the master took over its values above, so a repeated message causes
    // no second report.
    FromTrackError(MT_CIRCLE_DATA, &theirs);
    EXPECT_TRUE(TakeReports().empty()) << "equal to the master";
}

TEST_F(CircleTrackModeTest, ASavedStatusStoresTrackAndErrorsShiftedCircle)
{
    const BDC_ERID tag = SavedCircle("Pivot", 45.002, -93.0);
    ASSERT_FALSE(tag.IsUndefined());
    CircleMaster theirs;
    {
        // As track and error copies it: its own master before the sender's.
        CircleMasterWriter writer(&theirs);
        CircleMasterReader mine(&mode().GetMaster());
        writer.CopyFrom(mode().GetMaster());
    }
    CircleMasterWriter(&theirs).SetRadiusOffset(-304.8);

    // The shifted master is offered with the wrong status, then the right status comes without a
    // master. Both must leave the offset at 0.
    FromTrackError(MT_CIRCLE_SAVE_STATUS, &theirs, 3);
    EXPECT_DOUBLE_EQ(CircleMasterReader(&mode().GetMaster()).GetRadiusOffset(), 0.0) << "only status 2 counts";
    FromTrackError(MT_CIRCLE_SAVE_STATUS, nullptr, 2);
    EXPECT_DOUBLE_EQ(CircleMasterReader(&mode().GetMaster()).GetRadiusOffset(), 0.0);

    FromTrackError(MT_CIRCLE_SAVE_STATUS, &theirs, 2);
    EXPECT_TRUE(bench.Sent().empty()) << "nothing is reported";
    EXPECT_DOUBLE_EQ(CircleMasterReader(&mode().GetMaster()).GetRadiusOffset(), -304.8);
    // Loading into a separate master shows that the shift reached the catalog and not only the
    // mode's memory.
    CircleMaster stored;
    ASSERT_TRUE(mode().GetCatalog().LoadFromCatalog(tag, &stored));
    EXPECT_NEAR(CircleMasterReader(&stored).GetRadiusOffset(), -304.8, 1e-6);
}

TEST_F(CircleTrackModeTest, SavedCirclesAreStoredReportedWithTheirDistanceAndDeleted)
{
    // 250000 mm is 250 m due north of the machine; the report below must give that distance within
    // 5 mm.
    const GPSPosition center = North(250000.0);
    double latitude = 0.0, longitude = 0.0;
    center.GetLatitude(latitude);
    center.GetLongitude(longitude);
    EventNameId(UI_ADD_TRACK, BDC_ERID(), "Pivot");
    const BDC_ERID pivot = mode().CurrentTag();
    ASSERT_FALSE(pivot.IsUndefined());
    EventDoubles(UI_CENTER_LATLONG, latitude, longitude);
    bench.Clear();
    Event(UI_SAVE_TRACK);
    const auto sent = bench.Sent();
    ASSERT_FALSE(sent.empty());
    // Track and error gets the saved master ahead of the report to the pages.
    EXPECT_EQ(sent[0].type, MT_CIRCLE_DATA);
    EXPECT_EQ(sent[0].client, Task::CLIENT_TRACK_ERROR);
    const auto reports = Reports(sent);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].event, UI_TRACK_DETAILS);
    EXPECT_EQ(reports[0].status, CIRCLE_SUCCESS);
    EXPECT_NEAR(reports[0].value, 250000.0, 5.0) << "the centre's distance to the machine";
    EXPECT_EQ(task.GetStoredCircleMethod(), CIRCLE_METHOD_CENTER_ENTRY);
    EXPECT_FALSE(mode().IsCircleModified());
    bench.Clear();

    CircleMaster stored;
    ASSERT_TRUE(mode().GetCatalog().LoadFromCatalog(pivot, &stored));
    EXPECT_TRUE(CircleMasterReader(&stored).IsEqual(mode().GetMaster()));
    EXPECT_EQ(mode().GetCatalog().GetItemName(pivot), "Pivot");

    // A second circle; changing back to the first; a failed load reports 7.
    const BDC_ERID corner = SavedCircle("Corner", 45.01, -93.01);
    EventNameId(UI_CHANGE_TRACK, pivot, nullptr);
    EXPECT_EQ(mode().CurrentTag(), pivot);
    EXPECT_EQ(TakeReports().back().status, CIRCLE_SUCCESS);
    // An id that neither saved circle has. The failed change also leaves the master empty instead
    // of keeping the previous circle.
    std::uint8_t unknown[16] = {9, 9, 9};
    EventNameId(UI_CHANGE_TRACK, BDC_ERID(unknown), nullptr);
    EXPECT_EQ(TakeReports().back().status, 7u);
    EXPECT_FALSE(CircleMasterReader(&mode().GetMaster()).IsCenterSet());

    // Editing empties the master; cancelling with 1 goes back to the stored circle.
    EventNameId(UI_CHANGE_TRACK, pivot, nullptr);
    Event(UI_EDIT_TRACK);
    EXPECT_FALSE(CircleMasterReader(&mode().GetMaster()).IsCenterSet());
    EventByte(UI_CANCEL_TRACK, 1);
    EXPECT_TRUE(CircleMasterReader(&mode().GetMaster()).IsCenterSet());

    // The deleted circle is the current one, so the mode has to move on to another by itself.
    EventNameId(UI_DELETE_TRACK, pivot, nullptr);
    EXPECT_EQ(mode().CurrentTag(), corner) << "the only circle left";
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 1u);
    // A circle added and cancelled without 1 goes again.
    EventNameId(UI_ADD_TRACK, BDC_ERID(), "Unfinished");
    // Payload 0 removes the added item and returns to the circle used before; the count stays at
    // 1.
    EventByte(UI_CANCEL_TRACK, 0);
    EXPECT_EQ(mode().GetCatalog().GetItemCount(), 1u);
    EXPECT_EQ(mode().CurrentTag(), corner);
}

TEST_F(CircleTrackModeTest, SavingAnInvalidCircleOrOneWithoutMethodFails)
{
    EventNameId(UI_ADD_TRACK, BDC_ERID(), "Empty");
    bench.Clear();
    // Neither centre nor method is set here, and the error names the circle: the missing centre is
    // reported ahead of the missing method.
    Event(UI_SAVE_TRACK);
    EXPECT_EQ(TakeReports().back().status, CIRCLE_ERROR_INVALID_CIRCLE);
    // Typing the coordinates one by one completes the centre but sets no method, which leads to
    // the second error.
    EventDoubles(UI_CIRCLE_LATITUDE, 45.0);
    EventDoubles(UI_CIRCLE_LONGITUDE, -93.0);
    bench.Clear();
    Event(UI_SAVE_TRACK);
    EXPECT_EQ(TakeReports().back().status, CIRCLE_ERROR_INVALID_METHOD);
    // A failed save keeps the circle marked as modified, where a successful one clears the mark.
    EXPECT_TRUE(mode().IsCircleModified());
}

TEST_F(CircleTrackModeTest, TheCircleInUseSurvivesInTheContextAndEnterSelectsTheOnlyOne)
{
    const BDC_ERID tag = SavedCircle("Pivot", 45.002, -93.0);
    GuidanceContextData context;
    mode().SaveContext(context);
    EXPECT_EQ(context.circleId, tag);
    // Forgets the tag, so that its return can only come from the context.
    mode().SetDefaults();
    EXPECT_TRUE(mode().CurrentTag().IsUndefined());
    mode().LoadContext(context);
    EXPECT_EQ(mode().CurrentTag(), tag);
    // Master and tag are emptied by hand, so whatever Enter shows afterwards it has to find in the
    // catalog.
    mode().GetMaster().Clear();
    mode().CurrentTag() = BDC_ERID();

    mode().Enter();
    EXPECT_TRUE(bench.Sent().empty()) << "no apps data loaded yet";
    // This message goes to the task, not to the mode; only after it does Enter select a circle.
    AppsDataLoading();
    task.SetFieldIdValue(field);  // no saved context: the defaults forgot it
    bench.Clear();
    mode().Enter();
    EXPECT_EQ(mode().CurrentTag(), tag) << "the field's only circle";
    EXPECT_DOUBLE_EQ(CircleMasterReader(&mode().GetMaster()).GetCenterLatitude(), 45.002);
    const auto reports = TakeReports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().event, UI_TRACK_DETAILS);
}

TEST_F(CircleTrackModeTest, StopReadyIsPassedOnAndUnknownsAreLogged)
{
    auto ready = IPCMakeMessage<GuidanceUInt32Message>(MT_CIRCLE_DEFINITION_STOP_READY);
    ready.Value = 1;
    mode().ProcessMessage(IPCMessage(&ready, sizeof ready));
    ExpectSent(bench, {gdrbltest::UIBool(MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_CIRCLE_DEFINITION_STOP_READY, true)});
    bench.Clear();
    // Unknown events and messages send nothing, so the log is the only place where they can be
    // checked.
    Event(999);
    auto other = IPCMakeMessage<GuidanceUInt32Message>(MT_RVX_STATUS);
    mode().ProcessMessage(IPCMessage(&other, sizeof other));
    EXPECT_TRUE(bench.Sent().empty());
    const std::string log = testsupport::HistoryText(GDRBLCircleTrackMode::DebugLog());
    EXPECT_NE(log.find("Error: unknown UI event type"), std::string::npos);
    EXPECT_NE(log.find("ProcessMessage: unknown message received"), std::string::npos);
    EXPECT_NE(log.find("ProcessMessage: MT_CIRCLE_DEFINITION_STOP_READY"), std::string::npos);
}

}  // namespace
