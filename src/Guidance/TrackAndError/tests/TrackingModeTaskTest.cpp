#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvedTrackOrigin.hpp"
#include "CurvedTrack/SegmentListMessage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackAndError/TrackingModeTask.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

bool Logged(DebugHistory& history, const std::string& line)
{
    return testsupport::HistoryText(history).find(line) != std::string::npos;
}

// A parent with real queues for the first clients.
class RecordingParent : public TrackingModeParent {
public:
    RecordingParent()
    {
        for (auto& queue : queues)
            queue = MsgQCreate(2, 128);
    }
    ~RecordingParent()
    {
        for (auto queue : queues)
            MsgQDelete(queue);
    }
    std::uint32_t GetClientQueue(std::uint32_t client) const override
    {
        return client < 3 ? queues[client] : 0;
    }
    IPCDataObjectManagerList* GetManagerList() override { return nullptr; }

    Bytes Receive(std::uint32_t client)
    {
        Bytes buffer(256);
        const int n = MsgQReceive(queues[client], buffer.data(), std::uint32_t(buffer.size()), 0);
        buffer.resize(n < 0 ? 0 : std::size_t(n));
        return buffer;
    }

    std::uint32_t queues[3] = {};
};

// Mode 0 with a way to mark its line changed, as the straight mode does.
class ModeOff : public TrackingModeTask {
public:
    using TrackingModeTask::SetLineChanged;
};

class TrackingModeTaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetSystemTrackAndErrorData() = TrackAndErrorData();
        TrackAndErrorPeriodicLog().Clear();
        TrackAndErrorLog().Clear();
        TrackingModeTask::RollAngleCosine = 1.0f;
    }
    ModeOff mode;
};

TEST_F(TrackingModeTaskTest, ModeOffAnswersEveryCommandWithItsDefault)
{
    BDC_ERID id;
    SegmentListMessage segments;
    std::int32_t segment = 3;
    EXPECT_FALSE(mode.ShiftToCenter());
    EXPECT_FALSE(mode.ShiftTrack(100.0));
    EXPECT_FALSE(mode.ClearShifts());
    EXPECT_EQ(mode.GetSteeringCapability(), 0);
    EXPECT_FALSE(mode.SetABLine(nullptr));
    EXPECT_FALSE(mode.SetPointA(nullptr));
    EXPECT_FALSE(mode.SupportsImplementGuidance());
    EXPECT_EQ(mode.SetCurvedTrackRecordingStatus(2), 0);
    EXPECT_EQ(mode.PublishPredictedSegments(true), 0);
    EXPECT_EQ(mode.SetPredictedSegments(segments), 0);
    EXPECT_EQ(mode.SetExtensionSegments(segments), 0);
    EXPECT_EQ(mode.CancelABCurve(nullptr), 0);
    EXPECT_EQ(mode.RemoveABCurve(nullptr), 0);
    EXPECT_FALSE(mode.EditABCurve(nullptr));
    EXPECT_FALSE(mode.CreateSubsequentPath(nullptr, 1, 2));
    EXPECT_FALSE(mode.EnterExtensionNavigation());
    EXPECT_FALSE(mode.IsExtensionTrack(&segment));
    EXPECT_FALSE(mode.IsExtensionEndTrack(&segment));
    EXPECT_FALSE(mode.DetermineTrack());
    EXPECT_FALSE(mode.CheckTrack());
    mode.SetFieldTagId(id);
    mode.SetABCurveTagId(id);
    mode.Enter(0);
    mode.SaveABCurve();
    mode.Reserved();

    EXPECT_EQ(mode.GetCurrentPath(), nullptr);
    auto* somePath = reinterpret_cast<PathBase*>(&segment);
    mode.SetCurrentPath(somePath);
    EXPECT_EQ(mode.GetCurrentPath(), somePath);
    mode.SetSteeringActive(true);
    EXPECT_TRUE(mode.IsSteeringActive());
    mode.AppsDataReady();
    EXPECT_EQ(TrackingModeTask::AppsDataNotSafeFlag, 0);
    mode.AppsDataNotSafe();
    EXPECT_EQ(TrackingModeTask::AppsDataNotSafeFlag, 1);
    mode.SetSteeringCapability(3);
    EXPECT_EQ(TrackingModeTask::SteeringCapability, 3);
    EXPECT_TRUE(Logged(TrackAndErrorLog(), "DSGTE017, 3"));
    // Even a mode that steers reports the capability only through its own answer.
    EXPECT_EQ(mode.GetSteeringCapability(), 0);
}

TEST_F(TrackingModeTaskTest, NavigateInModeOffStopsAtDetermineTrackAndClearsTheLineChange)
{
    GPSPosition fix(GPSPosition::UNITS_MILLIMETRES);
    fix.SetLatitude(45.0);
    fix.SetLongitude(-93.0);
    mode.SetLineChanged();
    EXPECT_FALSE(mode.Navigate(fix));
    EXPECT_FALSE(mode.IsLineChanged());
    EXPECT_TRUE(GetSystemTrackAndErrorData().GetCurrentPosition()->IsLatLonSet());
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "Navigate: Could not DetermineTrack"));
    EXPECT_FALSE(Logged(TrackAndErrorPeriodicLog(), "Calculate TrackData"));

    mode.SetLineChanged();
    EXPECT_FALSE(mode.Navigate(GPSPosition(GPSPosition::UNITS_MILLIMETRES)));
    EXPECT_FALSE(mode.IsLineChanged());
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "Navigate: Could not set CurrentPosition"));
}

TEST_F(TrackingModeTaskTest, SettingsAreCheckedBeforeTheyAreStored)
{
    EXPECT_TRUE(mode.SetTrackSpacing(0.0));
    EXPECT_EQ(GetSystemTrackAndErrorData().GetTrackSpacing(), 0.0);
    EXPECT_TRUE(mode.SetTrackSpacing(3000.0));
    EXPECT_FALSE(mode.SetTrackSpacing(-1.0));
    EXPECT_EQ(GetSystemTrackAndErrorData().GetTrackSpacing(), 3000.0);
    mode.Exit();
    EXPECT_EQ(GetSystemTrackAndErrorData().GetTrackNumber(), TrackAndErrorData::NO_TRACK);

    EXPECT_TRUE(mode.SetGear(1));
    EXPECT_FALSE(mode.SetGear(2));
    EXPECT_EQ(mode.GetGear(), 1u);

    struct Case {
        float given;
        float stored;
        bool logged;
    } cases[] = {{0.5f, 0.5f, true}, {0.5f, 0.5f, false}, {1.5f, 1.0f, true}, {0.0f, 1.0f, false},
                 {-0.2f, 1.0f, false}, {0.25f, 0.25f, true}};
    for (const auto& c : cases) {
        const std::uint32_t before = TrackAndErrorPeriodicLog().GetCount();
        mode.SetRollAngleCosine(c.given);
        EXPECT_EQ(TrackingModeTask::RollAngleCosine, c.stored) << c.given;
        EXPECT_EQ(TrackAndErrorPeriodicLog().GetCount() - before, c.logged ? 1u : 0u) << c.given;
    }
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "DSGTE018, 0.2500000"));
    mode.SetVehicleSpeed(1234.5);
    EXPECT_EQ(TrackingModeTask::VehicleSpeed, 1234.5);
}

TEST(TrackingModeHeadingTest, OppositeHeadingsAreMoreThanNinetyDegreesApart)
{
    struct Case {
        float a, b;
        bool opposite;
    } cases[] = {{350.0f, 10.0f, false}, {10.0f, 200.0f, true}, {0.0f, 90.0f, false},
                 {0.0f, 90.5f, true},    {359.0f, 180.0f, true}, {45.0f, 45.0f, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TrackingModeTask::IsOppositeHeading(c.a, c.b), c.opposite) << c.a << " " << c.b;
}

TEST_F(TrackingModeTaskTest, SendersPutTheirLayoutsOnTheClientQueues)
{
    RecordingParent parent;
    mode.SetParent(&parent);
    mode.SendBooleanMessage(2, 0x02030036, true);
    Bytes expected(24, 0);
    const std::uint32_t header[2] = {0x02030036, 24};
    std::memcpy(expected.data(), header, sizeof header);
    expected[20] = 1;
    Bytes got = parent.Receive(2);
    ASSERT_EQ(got.size(), 24u);
    // Time stamp and sender are the IPC layer's.
    std::memset(got.data() + 8, 0, 12);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(),
                       "SendBooleanMessage: sent msgType = 33751094 to clientName = 2, value = 1"));

    CurvedTrackOrigin origin;
    GPSPosition reference(GPSPosition::UNITS_MILLIMETRES);
    reference.SetLatitude(45.5);
    reference.SetLongitude(-93.25);
    origin.SetReference(reference);
    mode.SendCurvedTrackData(origin, 1);
    got = parent.Receive(0);
    ASSERT_EQ(got.size(), 64u);
    std::uint32_t type = 0, length = 0;
    double latitude = 0.0, longitude = 0.0, north = -1.0, east = -1.0;
    std::memcpy(&type, got.data(), 4);
    std::memcpy(&length, got.data() + 4, 4);
    std::memcpy(&latitude, got.data() + 24, 8);
    std::memcpy(&longitude, got.data() + 32, 8);
    std::memcpy(&north, got.data() + 40, 8);
    std::memcpy(&east, got.data() + 48, 8);
    EXPECT_EQ(type, MT_GUIDANCE_CURVED_TRACK_DATA);
    EXPECT_EQ(length, 64u);
    EXPECT_EQ(latitude, 45.5);
    EXPECT_EQ(longitude, -93.25);
    EXPECT_EQ(north, origin.GetNorthOffset());
    EXPECT_EQ(east, origin.GetEastOffset());
    EXPECT_EQ(got[56], 1);
}

TEST_F(TrackingModeTaskTest, AMissingParentOrAFailedSendIsLogged)
{
    CurvedTrackOrigin origin;
    mode.SendBooleanMessage(0, 0x02030037, false);
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "SendBooleanMessage: could not send ParentTask is NULL"));
    mode.SendCurvedTrackData(origin, 0);
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "MT_GUIDANCE_CURVED_TRACK_DATA failed to send to BL"));

    RecordingParent parent;
    mode.SetParent(&parent);
    TrackAndErrorPeriodicLog().Clear();
    // A client the task does not have, and a full queue.
    mode.SendBooleanMessage(5, 0x02030037, false);
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(),
                       "SendBooleanMessage: could not send msgType = 33751095 to clientName = 5"));
    mode.SendCurvedTrackData(origin, 0);
    mode.SendCurvedTrackData(origin, 0);
    TrackAndErrorPeriodicLog().Clear();
    mode.SendCurvedTrackData(origin, 0);
    EXPECT_TRUE(Logged(TrackAndErrorPeriodicLog(), "MT_GUIDANCE_CURVED_TRACK_DATA failed to send to BL"));
}

}  // namespace
