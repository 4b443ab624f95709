#include <vector>

#include <gtest/gtest.h>

#include "BusinessLogicBench.hpp"
#include "GDRBusinessLogic/GDRBLRowFinderMode.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "PageEvents.hpp"
#include "SentImages.hpp"

namespace {

using gdrbltest::BusinessLogicBench;
using gdrbltest::ContextRoot;
using gdrbltest::ImageBuilder;
using gdrbltest::Sent;
using Task = GDRBusinessLogicTask;

// The answer in the pages' own float layout (GuidanceMessageSender's float event).
Sent Answer(std::uint32_t result)
{
    return {Task::CLIENT_UI, ImageBuilder(MT_GDR_UI_UPDATE_ROWFINDER_COMP, 40)
                                 .Put<std::uint32_t>(20, UI_ROW_FINDER)
                                 .Put(24, result)
                                 .Put(32, 0.0)};
}

class RowFinderModeTest : public ::testing::Test {
protected:
    void SetUp() override { task.SetGPSInvalidValue(0); }

    GDRBLRowFinderMode& mode() { return task.GetRowFinderMode(); }
    void RowFinder()
    {
        task.ProcessMessage(gdrbltest::AsMessage(gdrbltest::ValueEvent(MT_GDR_UI_UPDATE_ROWFINDER_COMP, UI_ROW_FINDER)));
    }
    void SaveStatus(ABLineMaster* master)
    {
        auto m = IPCMakeMessage<GuidanceMasterSaveStatusMessage>(MT_AB_LINE_SAVE_STATUS);
        m.Master = master;
        m.Status = ABLINE_SAVE_SUCCESS;
        task.ProcessMessage(gdrbltest::AsMessage(m));
    }
    static void Line(ABLineMaster& master, double latitude, std::uint32_t method, double eastShift)
    {
        ABLineMasterWriter writer(&master);
        writer.SetMethod(method);
        writer.SetAPointLatLon(latitude, -93.0);
        writer.SetBPointLatLon(latitude + 0.01, -93.0);
        writer.Complete();
        writer.SetEastShift(eastShift);
    }

    ContextRoot root;
    Task task;
    BusinessLogicBench bench{task};
};

TEST_F(RowFinderModeTest, ARequestSetsTheAPointOnlyWithGPS)
{
    RowFinder();
    ExpectSent(bench, {gdrbltest::ToUInt32(Task::CLIENT_TRACK_ERROR, MT_SET_AB_LINE_POINT, 0), Answer(0)});
    bench.Clear();
    task.SetGPSInvalidValue(1);
    RowFinder();
    ExpectSent(bench, {Answer(2)});
}

TEST_F(RowFinderModeTest, ASavedLineReplacesTheKeptOneInRowFinderModeOnly)
{
    ABLineMaster first, second;
    Line(first, 46.0, ABLINE_METHOD_B_POINT, 0.0);
    Line(second, 45.0, ABLINE_METHOD_MANUAL_ENTRY, 250.0);
    ABLineMasterWriter(&second).SetMethod(ABLINE_METHOD_MANUAL_ENTRY);  // changed since completed

    task.SetTrackingModeValue(TRACKING_MODE_STRAIGHT_TRACK);
    SaveStatus(&first);
    EXPECT_FALSE(ABLineMasterReader(&mode().GetABLineMaster()).IsLineValid()) << "not routed here";
    bench.Clear();  // the straight mode's report

    task.SetTrackingModeValue(TRACKING_MODE_ROW_FINDER);
    SaveStatus(&first);
    EXPECT_TRUE(ABLineMasterReader(&first).IsEqual(mode().GetABLineMaster()));
    SaveStatus(&second);
    {
        // Track and error's master before the mode's, as every task takes them.
        ABLineMasterReader theirs(&second);
        ABLineMasterReader kept(&mode().GetABLineMaster());
        EXPECT_TRUE(theirs.IsEqual(mode().GetABLineMaster()));
        EXPECT_EQ(kept.IsChanged(), theirs.IsChanged());
        EXPECT_TRUE(kept.IsChanged());
    }
    SaveStatus(nullptr);
    EXPECT_FALSE(ABLineMasterReader(&mode().GetABLineMaster()).IsLineValid()) << "no line reads as empty";
    EXPECT_TRUE(bench.Sent().empty()) << "the row finder reports nothing";
}

}  // namespace
