#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCDataObjectManagerList.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndError/StraightTrackTask.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

const GPSPosition& PointA()
{
    static const GPSPosition a = [] {
        GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
        p.SetLatitude(45.0);
        p.SetLongitude(-93.0);
        return p;
    }();
    return a;
}

// A fix north and east of A (mm) with its heading.
GPSPosition Fix(double north, double east, float heading)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    PointA().OffsetBy(p, north, east);
    p.SetHeading(heading);
    return p;
}

// The business logic's master for a line north through A.
void MakeNorthLine(ABLineMaster& master)
{
    ABLineMasterWriter w(&master);
    w.SetMethod(ABLINE_METHOD_HEADING);
    w.SetAPoint(PointA());
    w.SetHeading(0.0f);
    ASSERT_EQ(w.Complete(), ABLINE_SAVE_SUCCESS);
}

// The task a mode reaches: the business logic's and the mapping support's
// queues, and the track-zero object.
class Parent : public TrackingModeParent {
public:
    Parent()
    {
        for (auto& q : queues)
            q = MsgQCreate(16, 64);
        trackZero.RegisterWith(list);
    }
    ~Parent()
    {
        // The list forgets the container's manager while it still exists.
        list.DeleteManagers();
        for (auto q : queues)
            MsgQDelete(q);
    }
    std::uint32_t GetClientQueue(std::uint32_t client) const override { return client < 2 ? queues[client] : 0; }
    IPCDataObjectManagerList* GetManagerList() override { return &list; }

    std::vector<std::uint32_t> Types(std::uint32_t client, std::vector<std::int32_t>* statuses = nullptr)
    {
        std::vector<std::uint32_t> out;
        std::uint8_t buffer[64];
        int n = 0;
        while ((n = MsgQReceive(queues[client], buffer, sizeof buffer, 0)) > 0) {
            std::uint32_t type = 0;
            std::memcpy(&type, buffer, 4);
            out.push_back(type);
            if (statuses != nullptr && type == MT_AB_LINE_SAVE_STATUS) {
                GuidanceMasterSaveStatusMessage m;
                std::memcpy(&m, buffer, sizeof m);
                statuses->push_back(m.Status);
            }
            if (statuses != nullptr && type == MT_ROW_GUIDANCE_ROW_FINDER_4X_TRACK_SPACING)
                statuses->push_back(buffer[20]);
        }
        return out;
    }

    std::uint32_t queues[2] = {};
    IPCDataObjectManagerList list;
    IPCDataObjectContainer<GuidanceMappingTrackZero, 2> trackZero{MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0};
};

class ModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSystemTrackAndErrorData().Reset();
        GetSystemTrackAndErrorData().SetTrackSpacing(3000.0);
        RowFinderWatch::Instance().Reset();
        for (TrackingModeTask* mode : {static_cast<TrackingModeTask*>(&straight), static_cast<TrackingModeTask*>(&finder)}) {
            mode->SetParent(&parent);
            mode->SetManagerList(&parent.list);
        }
    }
    // One command handled as the task does: Begin, the command, End.
    template <typename F>
    void Handle(TrackingModeTask& mode, F command)
    {
        mode.BeginMessage(nullptr);
        command();
        mode.EndMessage();
    }
    static double EastShift(ABLineMaster& master) { return ABLineMasterReader(&master).GetEastShift(); }

    Parent parent;
    StraightTrackTask straight;
    RowFinderTask finder;
};

TEST_F(ModeTest, PointAWithoutAPositionReportsStatusTwo)
{
    bool result = true;
    Handle(finder, [&] { result = finder.SetPointA(nullptr); });
    EXPECT_FALSE(result);
    std::vector<std::int32_t> statuses;
    EXPECT_EQ(parent.Types(0, &statuses), std::vector<std::uint32_t>{MT_AB_LINE_SAVE_STATUS});
    EXPECT_EQ(statuses, std::vector<std::int32_t>{2});
    EXPECT_EQ(parent.Types(1), std::vector<std::uint32_t>{MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0});
    EXPECT_FALSE(ABLineMasterReader(&finder.GetLineMaster()).IsLineValid());
}

TEST_F(ModeTest, ShiftSignFollowsTheReverseFlagAndTheGear)
{
    ABLineMaster master;
    MakeNorthLine(master);
    struct Case {
        float heading;  // 180: the calculation's reverse flag
        std::uint32_t gear;
        double applied;
    } cases[] = {{0.0f, 0, 1000.0}, {180.0f, 0, -1000.0}, {0.0f, 1, -1000.0}, {180.0f, 1, 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "heading " << c.heading << ", gear " << c.gear);
        Handle(straight, [&] { straight.SetABLine(&master); });
        straight.SetGear(c.gear);
        ASSERT_TRUE(straight.Navigate(Fix(0.0, 500.0, c.heading)));
        ASSERT_EQ(GetSystemTrackAndErrorData().GetReverse(), c.heading == 180.0f ? 1 : 0);
        bool ok = false;
        Handle(straight, [&] { ok = straight.ShiftTrack(1000.0); });
        EXPECT_TRUE(ok);
        EXPECT_NEAR(EastShift(straight.GetLineMaster()), c.applied, 1e-6);
        std::vector<std::int32_t> statuses;
        parent.Types(0, &statuses);
        EXPECT_EQ(statuses.back(), 1);
    }
}

TEST_F(ModeTest, ShiftToCenterMovesTheLineUnderTheVehicle)
{
    ABLineMaster master;
    MakeNorthLine(master);
    for (std::uint32_t gear : {0u, 1u}) {
        SCOPED_TRACE(gear);
        Handle(straight, [&] { straight.SetABLine(&master); });
        straight.SetGear(gear);
        // 300 mm west of the line: a cross-track error of 300 mm.
        ASSERT_TRUE(straight.Navigate(Fix(0.0, -300.0, 0.0f)));
        ASSERT_NEAR(GetSystemTrackAndErrorData().GetCrossTrackError(), 300.0, 1e-3);
        Handle(straight, [&] { EXPECT_TRUE(straight.ShiftToCenter()); });
        // Forward: ShiftTrack(-300); reverse: ShiftTrack(+300), turned by the gear.
        EXPECT_NEAR(EastShift(straight.GetLineMaster()), -300.0, 1e-6);
        ASSERT_TRUE(straight.Navigate(Fix(0.0, -300.0, 0.0f)));
        EXPECT_NEAR(GetSystemTrackAndErrorData().GetCrossTrackError(), 0.0, 1.0);
    }
}

TEST_F(ModeTest, RowFinderDropsItsLineFourSpacingsPastPointA)
{
    finder.SetGear(0);
    // Point A where the vehicle stands, along the heading it held.
    ASSERT_TRUE(GetSystemTrackAndErrorData().SetCurrentPosition(Fix(0.0, 0.0, 0.0f)));
    finder.DetermineTrack();
    Handle(finder, [&] { ASSERT_TRUE(finder.SetPointA(nullptr)); });
    ASSERT_TRUE(ABLineMasterReader(&finder.GetLineMaster()).IsLineValid());
    parent.Types(0);
    parent.Types(1);
    struct Step {
        double north;
        bool lineKept;
    } steps[] = {{-5000.0, true}, {2000.0, true}, {11900.0, true}, {12100.0, false}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.north);
        Handle(finder, [&] { finder.Navigate(Fix(s.north, 0.0, 0.0f)); });
        EXPECT_EQ(ABLineMasterReader(&finder.GetLineMaster()).IsLineValid(), s.lineKept);
        EXPECT_EQ(GetSystemTrackAndErrorData().GetOnLine(), 0);
    }
    std::vector<std::int32_t> values;
    const auto types = parent.Types(0, &values);
    EXPECT_EQ(types, (std::vector<std::uint32_t>{MT_AB_LINE_SAVE_STATUS, MT_ROW_GUIDANCE_ROW_FINDER_4X_TRACK_SPACING}));
    EXPECT_EQ(values, (std::vector<std::int32_t>{1, 1}));
    EXPECT_FALSE(GetSystemTrackAndErrorData().IsLineValid());
    EXPECT_EQ(RowFinderWatch::Instance().rememberedTrack, 0);

    // A new line on the track it was dropped on is not watched.
    ASSERT_TRUE(GetSystemTrackAndErrorData().SetCurrentPosition(Fix(0.0, 0.0, 0.0f)));
    Handle(finder, [&] { ASSERT_TRUE(finder.SetPointA(nullptr)); });
    for (double north : {-5000.0, 2000.0, 20000.0})
        Handle(finder, [&] { finder.Navigate(Fix(north, 0.0, 0.0f)); });
    EXPECT_TRUE(ABLineMasterReader(&finder.GetLineMaster()).IsLineValid());
}

TEST_F(ModeTest, SubsequentPathIsTheNextTrackOnTheTurnSide)
{
    ABLineMaster master;
    MakeNorthLine(master);
    Handle(straight, [&] { straight.SetABLine(&master); });
    ASSERT_TRUE(straight.Navigate(Fix(0.0, -12000.0, 0.0f)));
    ASSERT_EQ(GetSystemTrackAndErrorData().GetTrackNumber(), 4);
    PathStraight path;
    ASSERT_TRUE(straight.CreateSubsequentPath(&path, 1, 2));
    EXPECT_EQ(path.GetTrackNumber(), 3);
    EXPECT_FALSE(path.IsForward());
    double north = 0.0, east = 0.0;
    ASSERT_TRUE(PointA().GetNorthEastOffsetTo(path.GetPointA(), north, east));
    EXPECT_NEAR(east, -9000.0, 1e-3);
    EXPECT_FALSE(straight.CreateSubsequentPath(&path, 1, 3));
    EXPECT_FALSE(straight.CreateSubsequentPath(nullptr, 1, 1));
}

TEST_F(ModeTest, AnEmptyMasterClearsTheLineAndReportsOne)
{
    ABLineMaster master;
    MakeNorthLine(master);
    Handle(straight, [&] { straight.SetABLine(&master); });
    ASSERT_TRUE(GetSystemTrackAndErrorData().IsLineValid());
    parent.Types(0);
    parent.Types(1);
    ABLineMaster empty;
    bool ok = false;
    Handle(straight, [&] { ok = straight.SetABLine(&empty); });
    EXPECT_TRUE(ok);
    EXPECT_FALSE(GetSystemTrackAndErrorData().IsLineValid());
    std::vector<std::int32_t> statuses;
    EXPECT_EQ(parent.Types(0, &statuses), std::vector<std::uint32_t>{MT_AB_LINE_SAVE_STATUS});
    EXPECT_EQ(statuses, std::vector<std::int32_t>{1});
    EXPECT_EQ(parent.Types(1), std::vector<std::uint32_t>{MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0});
}

// A straight pass 350 mm right of a north-south line with 3 m tracks, a fix
// every 100 ms at 10 km/h.
TEST_F(ModeTest, DrivingAStraightPass)
{
    ABLineMaster master;
    MakeNorthLine(master);
    Handle(straight, [&] { straight.SetABLine(&master); });
    PathStraight path;
    straight.SetCurrentPath(&path);
    for (int k = 0; k < 20; ++k) {
        ASSERT_TRUE(straight.Navigate(Fix(k * 277.8, 350.0, 0.0f)));
        const TrackAndErrorData& data = GetSystemTrackAndErrorData();
        EXPECT_NEAR(data.GetCrossTrackError(), -350.0, 1.0);
        EXPECT_EQ(data.GetTrackNumber(), 0);
        EXPECT_EQ(data.GetOnLine(), 1);
    }
    EXPECT_EQ(path.GetTrackNumber(), 0);
    EXPECT_TRUE(path.IsForward());
    ASSERT_TRUE(straight.Navigate(Fix(6000.0, 1300.0, 0.0f)));
    EXPECT_EQ(GetSystemTrackAndErrorData().GetOnLine(), 0) << "beyond 0.4 x 3000 = 1200";
    // Into the next pass (to the west): track 1, and the path follows once.
    path.ClearChangeFlags();
    ASSERT_TRUE(straight.Navigate(Fix(6300.0, -2900.0, 0.0f)));
    EXPECT_EQ(GetSystemTrackAndErrorData().GetTrackNumber(), 1);
    EXPECT_EQ(path.GetTrackNumber(), 1);
    EXPECT_TRUE(path.IsNew()) << "rebuilt";
    path.ClearChangeFlags();
    ASSERT_TRUE(straight.Navigate(Fix(6600.0, -2950.0, 0.0f)));
    EXPECT_FALSE(path.IsNew()) << "only once";
    EXPECT_NEAR(path.GetAlongDistance(), 6600.0, 1.0);
}

} // namespace
