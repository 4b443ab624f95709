// The circle mode in the running task: the business logic's circle, the
// operator's shifts, the ring's heading and curvature, and a circle defined by
// driving part of it, checked against the ellipsoid's geodesics.
#include "TrackAndErrorTaskFixture.hpp"

#include <GeographicLib/Geodesic.hpp>

#include <limits>
#include <map>

#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "TrackAndError/CircleTrackTask.hpp"

namespace {

constexpr std::size_t kBusinessLogic = 0;
constexpr std::size_t kMapSupport = 1;
constexpr std::size_t kTurnPredictor = 2;

template <typename T>
T At(const Bytes& m, std::size_t offset)
{
    T value{};
    if (m.size() >= offset + sizeof value)
        std::memcpy(&value, m.data() + offset, sizeof value);
    return value;
}

// The task's own circle mode, as the business logic drives it.
class CircleTaskTest : public TrackAndErrorTaskTest {
protected:
    CircleTaskTest() { testModes = false; }

    // The messages a client holds now, in order.
    std::vector<Bytes> Drain(std::size_t client)
    {
        std::vector<Bytes> all;
        Bytes buffer(256);
        for (;;) {
            const int n = MsgQReceive(queues[client], buffer.data(), std::uint32_t(buffer.size()), 0);
            if (n <= 0)
                return all;
            all.emplace_back(buffer.begin(), buffer.begin() + n);
        }
    }

    Bytes CircleData(CircleMaster& master)
    {
        Bytes m = Command(MT_CIRCLE_DATA, 20, std::uint32_t{0}, sizeof(GuidanceMasterMessage));
        IPCDataObject* address = &master;
        std::memcpy(m.data() + offsetof(GuidanceMasterMessage, DataObject), &address, sizeof address);
        return m;
    }

    // A circle centred west of A, so A is due east of the centre.
    static void Define(CircleMaster& master, double radiusOffset, double centreWestOfA = 60000.0)
    {
        GPSPosition centre(GPSPosition::UNITS_MILLIMETRES);
        ASSERT_TRUE(PointA().OffsetBy(centre, 0.0, -centreWestOfA));
        CircleMasterWriter w(&master);
        ASSERT_EQ(w.SetMethod(CIRCLE_METHOD_CENTER_ENTRY), CIRCLE_SUCCESS);
        ASSERT_EQ(w.SetCenter(centre), CIRCLE_SUCCESS);
        w.SetRadiusOffset(radiusOffset);
    }

    void EnterCircleMode(double spacing)
    {
        Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{5}));
        if (spacing != 0.0)
            Send(Command(MT_TRACK_SPACING, 24, spacing));
        Around({});
    }

    // The radius offset that reached the map in the last centre message.
    static double CentreSaveOffset(const std::vector<Bytes>& messages)
    {
        double offset = std::nan("");
        for (const Bytes& m : messages)
            if (TypeOf(m) == MT_CIRCLE_CENTER_SAVE)
                offset = At<double>(m, offsetof(CircleCenterSaveMessage, RadiusOffset));
        return offset;
    }

};

TEST_F(CircleTaskTest, TheRadiusOffsetIsBroughtWithinHalfASpacing)
{
    EnterCircleMode(6000.0);
    struct Case {
        double given;
        double kept;
    } cases[] = {
        {4000.0, -2000.0}, {-7000.0, -1000.0}, {3000.0, 3000.0},  {-3000.0, -3000.0}, {9000.0, 3000.0},
        {-9000.0, -3000.0}, {0.0, 0.0},        {1500.5, 1500.5},
        // So large that a spacing more or less is the same double: the
        // remainder of 10^20 by 6000 is 4000.
        {1e20, -2000.0},
        {-1e20, 2000.0},
        {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        CircleMaster master;
        Define(master, c.given);
        auto seen = Around(CircleData(master));
        ASSERT_EQ(seen[kMapSupport].size(), 1u);
        ASSERT_EQ(seen[kTurnPredictor].size(), 1u);
        EXPECT_EQ(CentreSaveOffset(seen[kMapSupport]), c.kept);
        EXPECT_EQ(CentreSaveOffset(seen[kTurnPredictor]), c.kept);
        ASSERT_EQ(seen[kBusinessLogic].size(), 1u);
        EXPECT_EQ(TypeOf(seen[kBusinessLogic][0]), MT_CIRCLE_SAVE_STATUS);
    }
}

TEST_F(CircleTaskTest, WithoutASpacingTheOffsetStaysAsGiven)
{
    // Mode 5 before any spacing: there is nothing to bring the offset into.
    EnterCircleMode(0.0);
    CircleMaster master;
    Define(master, 500.0);
    auto seen = Around(CircleData(master));
    EXPECT_EQ(CentreSaveOffset(seen[kMapSupport]), 500.0);
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorCircleTrackLog()).find("ValidateRadiusOffset: offset kept"),
              std::string::npos);

    // Spacings no mode can use are refused before they reach it.
    for (double bad : {-6000.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        seen = Around(Command(MT_TRACK_SPACING, 24, bad));
        EXPECT_TRUE(seen[kBusinessLogic].empty());
        EXPECT_TRUE(seen[kMapSupport].empty());
    }
    seen = Around(Command(MT_TRACK_SPACING, 24, 6000.0));
    ASSERT_EQ(seen[kMapSupport].size(), 1u);
    EXPECT_EQ(TypeOf(seen[kMapSupport][0]), MT_RADIUS_OFFSET);
    EXPECT_EQ(At<double>(seen[kMapSupport][0], 24), 500.0);

    // A message without a master changes nothing and sends nothing.
    Bytes none = Command(MT_CIRCLE_DATA, 20, std::uint32_t{0}, sizeof(GuidanceMasterMessage));
    seen = Around(none);
    EXPECT_TRUE(seen[kBusinessLogic].empty());
    EXPECT_TRUE(seen[kMapSupport].empty());
    EXPECT_EQ(GuidanceTrackDataReader(last.data()).GetGuidanceTrackDataValid(), 1) << "the circle is still there";
}

TEST_F(CircleTaskTest, ShiftsMoveTheOffsetByGearAndReachTheMapAndTurnPredictor)
{
    EnterCircleMode(6000.0);
    CircleMaster master;
    Define(master, 0.0);
    Around(CircleData(master));
    struct Step {
        const char* what;
        std::uint32_t gear;
        double offset;
    } steps[] = {{"forward", 0, 500.0}, {"forward again", 0, 1000.0}, {"reverse", 1, 500.0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Clockwise round the centre: the ring's own direction, reverse flag 0.
        Fix f;
        f.course = 180.0f;
        f.gear = s.gear;
        Around({}, f);  // the gear comes with the fix
        ASSERT_EQ(GuidanceTrackDataReader(last.data()).GetReverse(), 0);
        auto seen = Around(Command(MT_SHIFT_TRACK_INCREMENT, 24, 500.0), f);
        ASSERT_EQ(seen[kBusinessLogic].size(), 1u);
        const Bytes& status = seen[kBusinessLogic][0];
        EXPECT_EQ(TypeOf(status), MT_CIRCLE_SAVE_STATUS);
        EXPECT_EQ(status.size(), sizeof(GuidanceMasterSaveStatusMessage));
        EXPECT_EQ(At<std::int32_t>(status, offsetof(GuidanceMasterSaveStatusMessage, Status)), 2);
        EXPECT_NE(At<void*>(status, offsetof(GuidanceMasterSaveStatusMessage, Master)), nullptr);
        for (std::size_t client : {kMapSupport, kTurnPredictor}) {
            ASSERT_EQ(seen[client].size(), 1u);
            EXPECT_EQ(TypeOf(seen[client][0]), MT_RADIUS_OFFSET);
            EXPECT_EQ(seen[client][0].size(), 32u);
            EXPECT_EQ(At<double>(seen[client][0], 24), s.offset);
        }
    }
}

// The business logic keeps each shifted circle the task reports (under the
// task's master, then its own) and sends its circle back, which the task
// copies on its own thread: the shift survives the round trip, and the two
// threads take the pair of masters in one order (ThreadSanitizer watches).
TEST_F(CircleTaskTest, AShiftedCircleKeptByTheBusinessLogicComesBackUnchanged)
{
    EnterCircleMode(6000.0);
    CircleMaster mine;
    Define(mine, 0.0);
    Around(CircleData(mine));
    Fix f;
    f.course = 180.0f;
    Around({}, f);
    for (int round = 1; round <= 8; ++round) {
        SCOPED_TRACE(round);
        auto seen = Around(Command(MT_SHIFT_TRACK_INCREMENT, 24, 500.0), f);
        ASSERT_EQ(seen[kBusinessLogic].size(), 1u);
        auto* theirs =
            At<CircleMaster*>(seen[kBusinessLogic][0], offsetof(GuidanceMasterSaveStatusMessage, Master));
        ASSERT_NE(theirs, nullptr);
        ASSERT_NE(theirs, &mine);
        double shifted = 0.0;
        {
            CircleMasterReader reader(theirs);
            ASSERT_TRUE(reader.IsDifferent(mine));
            CircleMasterWriter(&mine).CopyFrom(*theirs);
            shifted = reader.GetRadiusOffset();
        }
        seen = Around(CircleData(mine), f);
        EXPECT_EQ(CentreSaveOffset(seen[kMapSupport]), shifted);
        EXPECT_EQ(CircleMasterReader(theirs).GetRadiusOffset(), shifted);
    }
}

TEST_F(CircleTaskTest, TheRingGivesHeadingErrorAndCurvature)
{
    EnterCircleMode(6000.0);
    struct Case {
        const char* what;
        double west;   // of A, where the centre lies
        double south;  // of A
        float course;
        float heading;
        std::int32_t ring;
        float curvature;
    } cases[] = {
        // Heading clockwise around the centre: south when east of it.
        {"due east of the centre", 60000.0, 0.0, 180.0f, 180.0f, 10, float(-360.0 / (60000.0 * 0.00628318530718))},
        {"due north of it", 0.0, 60000.0, 90.0f, 90.0f, 10, float(-360.0 / (60000.0 * 0.00628318530718))},
        {"driven the other way round", 0.0, 60000.0, 270.0f, 90.0f, 10, float(360.0 / (60000.0 * 0.00628318530718))},
        {"on the centre", 0.0, 0.0, 0.0f, 90.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CircleMaster master;
        {
            GPSPosition centre(GPSPosition::UNITS_MILLIMETRES);
            ASSERT_TRUE(PointA().OffsetBy(centre, -c.south, -c.west));
            CircleMasterWriter w(&master);
            w.SetMethod(CIRCLE_METHOD_CENTER_ENTRY);
            ASSERT_EQ(w.SetCenter(centre), CIRCLE_SUCCESS);
        }
        Around(CircleData(master));
        Fix f;
        f.course = c.course;
        Around({}, f);
        GuidanceTrackDataReader reader(last.data());
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
        EXPECT_EQ(reader.GetTrackingMode(), 5);
        // The circle's calculation keeps the tangent heading in the along-track
        // distance.
        EXPECT_NEAR(reader.GetAlongTrackDistance(), c.heading, 1e-3);
        EXPECT_EQ(reader.GetTrackNumber(), c.ring);
        EXPECT_NEAR(reader.GetCurvature(), c.curvature, 1e-4);
        EXPECT_NEAR(std::fabs(reader.GetCurvature()), c.ring == 0 ? 0.0 : 0.955, 1e-3);
        EXPECT_EQ(reader.GetCurvatureValid(), 1);
        EXPECT_NEAR(reader.GetCrossTrackError(), 0.0, 2.0);
        EXPECT_EQ(reader.GetOnLine(), 1);
    }
}

// Fixes every 2 degrees of a 40 m circle around a point at 45 degrees north,
// driven clockwise at 5 km/h, placed on the ellipsoid by its geodesics.
TEST_F(CircleTaskTest, ACircleDefinedByDrivingFindsItsCentre)
{
    EnterCircleMode(6000.0);
    const GeographicLib::Geodesic& earth = GeographicLib::Geodesic::WGS84();
    const double centreLatitude = 45.0;
    const double centreLongitude = -93.0;
    const double radius = 40.0;  // metres
    auto onCircle = [&](double bearing) {
        Fix f;
        earth.Direct(centreLatitude, centreLongitude, bearing, radius, f.latitude, f.longitude);
        f.course = float(std::fmod(bearing + 90.0, 360.0));
        return f;
    };

    auto seen = Around(Command(MT_CIRCLE_DEFINITION_DRIVING_COMMAND, 20, std::uint8_t{1}), onCircle(0.0));
    int stopReady = 0;
    double bearing = 0.0;
    for (; bearing < 180.0; bearing += 2.0) {
        seen = Around({}, onCircle(bearing));
        for (const Bytes& m : seen[kBusinessLogic]) {
            ASSERT_EQ(TypeOf(m), MT_CIRCLE_DEFINITION_STOP_READY);
            EXPECT_EQ(m.size(), 24u);
            EXPECT_EQ(m[20], 1);
            ++stopReady;
        }
        EXPECT_EQ(GuidanceTrackDataReader(last.data()).GetGuidanceTrackDataValid(), 0) << "no circle yet";
    }
    EXPECT_EQ(stopReady, 1);

    seen = Around(Command(MT_CIRCLE_DEFINITION_DRIVING_COMMAND, 20, std::uint8_t{0}), onCircle(bearing));
    ASSERT_EQ(seen[kBusinessLogic].size(), 1u);
    const Bytes& data = seen[kBusinessLogic][0];
    EXPECT_EQ(TypeOf(data), MT_CIRCLE_DATA);
    EXPECT_EQ(data.size(), sizeof(GuidanceMasterMessage));
    EXPECT_NE(At<void*>(data, offsetof(GuidanceMasterMessage, DataObject)), nullptr);
    EXPECT_EQ(GuidanceTrackDataReader(last.data()).GetGuidanceTrackDataValid(), 1) << "guided on the new circle";

    for (std::size_t client : {kMapSupport, kTurnPredictor}) {
        SCOPED_TRACE(client);
        ASSERT_EQ(seen[client].size(), 1u);
        const Bytes& m = seen[client][0];
        ASSERT_EQ(m.size(), 56u);
        EXPECT_EQ(TypeOf(m), MT_CIRCLE_CENTER_SAVE);
        EXPECT_EQ(At<std::uint32_t>(m, 4), 56u);
        EXPECT_EQ(At<std::uint32_t>(m, 20), 0u);
        EXPECT_EQ(At<std::uint32_t>(m, 52), 0u);
        double metres = 0.0;
        earth.Inverse(centreLatitude, centreLongitude, At<double>(m, 24), At<double>(m, 32), metres);
        EXPECT_LT(metres * 1000.0, 20.0);
        // 40 m is 6 spacings and 4 m: the radius comes down to 36 m.
        EXPECT_NEAR(At<double>(m, 40), -4000.0 + 6000.0, 20.0) << "then within half a spacing";
        // The eleventh fast fix, at 20 degrees, is the first one recorded.
        EXPECT_NEAR(At<float>(m, 48), 20.0, 0.5);
    }
}

}  // namespace
