#include <GeographicLib/Geodesic.hpp>

#include "TestSupport/TestField.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/PathBoundaryTurn.hpp"
#include "TrackAndError/PathStraight.hpp"
#include "TrackAndErrorTaskFixture.hpp"

namespace {

TEST_F(TrackAndErrorTaskTest, AMachineFixReachesTheGuidanceTasksInOrder)
{
    SendFix(Fix{});
    void* object = nullptr;
    for (std::size_t client = 0; client < 5; ++client) {
        const Bytes m = Receive(client);
        ASSERT_EQ(m.size(), sizeof(IPCDataObjectUpdateMessage)) << client;
        EXPECT_EQ(TypeOf(m), MT_GUIDANCE_TRACK_DATA) << client;
        void* address = nullptr;
        std::memcpy(&address, m.data() + 24, sizeof address);
        if (client == 0)
            object = address;
        EXPECT_EQ(address, object) << "one object for every client";
    }
    for (std::uint32_t type : {MT_GUIDANCE_TRACK_POSITION, MT_GUIDANCE_ALTERNATE_TRACK_POSITION,
                               MT_GUIDANCE_IG_CONTROL_DATA}) {
        const Bytes m = Receive(4);
        EXPECT_EQ(TypeOf(m), type);
        void* address = nullptr;
        std::memcpy(&address, m.data() + 24, sizeof address);
        EXPECT_EQ(address, object);
    }
    EXPECT_EQ(MsgQGetCount(queues[4]), 0);
    // Mode 0 computes no track.
    const Bytes first = Cycle(Fix{});
    GuidanceTrackDataReader reader(first.data());
    ASSERT_TRUE(reader.IsValidCopy());
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 0);
    EXPECT_EQ(reader.GetTrackingMode(), 0);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE006"), 2u);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE004"), 1u) << "one pair on the first cycle only";
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE005"), 1u);
    EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "ReadGPSDataMessage GPSFrequency: 10.0000000"), 1u);
}

TEST_F(TrackAndErrorTaskTest, AModeOnTheExampleLineGivesItsTracksAndErrors)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    struct Case {
        double east;
        std::int32_t track;
        double crossTrackError;
    } cases[] = {{1000.0, 0, -1000.0}, {1500.0, -1, 1500.0}, {-4000.0, 1, 1000.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.east);
        Fix f;
        f.east = c.east;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        GuidanceTrackDataReader reader(m.data());
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
        EXPECT_EQ(reader.GetTrackingMode(), 2);
        EXPECT_TRUE(reader.IsLineValid());
        EXPECT_NEAR(reader.GetCrossTrackError(), c.crossTrackError, 1.0);
        EXPECT_EQ(reader.GetTrackNumber(), c.track);
    }
}

TEST_F(TrackAndErrorTaskTest, RejectedRecordsNavigateNothing)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    ASSERT_EQ(GuidanceTrackDataReader(Cycle(Fix{}).data()).GetGuidanceTrackDataValid(), 1);
    struct Case {
        const char* what;
        Fix fix;
        const char* logged;
    } cases[] = {
        {"GGA quality 1", [] { Fix f; f.quality = 1; return f; }(), "DSGTE006"},
        {"position mode 1", [] { Fix f; f.positionMode = 1; return f; }(), "DSGTE009, 1, 1"},
        {"cleared", [] { Fix f; f.cleared = true; return f; }(), "GPSDataObject error Cleared:1"},
        {"an older copy", [] { Fix f; f.stale = true; return f; }(), "GPSDataObject error Cleared:0 , Valid:0."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GuidanceTrackDataReader(Cycle(Fix{}).data()).GetGuidanceTrackDataValid(), 1);
        const int before = straight.navigations;
        const Bytes m = Cycle(c.fix);
        GuidanceTrackDataReader reader(m.data());
        EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 0);
        EXPECT_EQ(straight.navigations, before);
        EXPECT_NE(testsupport::HistoryText(TrackAndErrorPeriodicLog()).find(c.logged), std::string::npos);
        if (c.fix.positionMode > 1) {
            EXPECT_FALSE(reader.GetPosition().IsLatLonSet()) << "position invalidated";
        }
    }
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorLog()).find(
                  "Invalid GuidanceTrackDataValid: MA components were reset"),
              std::string::npos);
}

TEST_F(TrackAndErrorTaskTest, SteerReadyFollowsEveryCondition)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    struct Step {
        const char* what;
        std::vector<Bytes> before;
        std::uint8_t dimmed;
        std::uint8_t ready;
    } steps[] = {
        {"mode and spacing just changed", {}, 0, 0},
        {"everything in order", {}, 0, 1},
        {"the same spacing again does not block", {Command(MT_TRACK_SPACING, 24, 3000.0)}, 0, 1},
        {"a new spacing blocks one cycle", {Command(MT_TRACK_SPACING, 24, 3048.0)}, 0, 0},
        {"and only one", {}, 0, 1},
        {"a new field blocks one cycle", {Command(MT_FIELD_TAGID, 20, std::uint64_t{7})}, 0, 0},
        {"the display dimmed", {}, 1, 0},
        {"bright again", {}, 0, 1},
        {"no steering unit", {Command(MT_RVX_CAPABILITIES, 20, std::uint8_t{0})}, 0, 0},
        {"a steering unit", {Command(MT_RVX_CAPABILITIES, 20, std::uint8_t{1})}, 0, 1},
        {"mode 0 has no line", {Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{0})}, 0, 0},
        {"back on the line, just changed", {Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2})}, 0, 0},
        {"on the line", {}, 0, 1},
    };
    std::uint8_t last = 255;
    std::size_t changes = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const Bytes& m : s.before)
            Send(m);
        SetDimmed(s.dimmed);
        const Bytes m = Cycle(Fix{});
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetSteerReady(), s.ready);
        if (s.ready != last)
            ++changes;
        last = s.ready;
        EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE002") + Count(TrackAndErrorPeriodicLog(), "DSGTE004"),
                  changes);
        EXPECT_EQ(Count(TrackAndErrorPeriodicLog(), "DSGTE003") + Count(TrackAndErrorPeriodicLog(), "DSGTE005"),
                  changes);
    }
}

// Before the terminal shares its dim state (or with a registry that lost it)
// the display counts as bright, and the reader says so once, not per fix.
TEST_F(TrackAndErrorTaskTest, AMissingDimStateCountsAsBrightAndIsToldOnce)
{
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{2}));
    Send(Command(MT_TRACK_SPACING, 24, 3000.0));
    ASSERT_FALSE(Cycle(Fix{}).empty());  // mode and spacing just changed
    RuntimeRegistryExit();               // the next read finds a new, empty registry
    testsupport::OutputCapture out;
    for (int fix = 0; fix < 3; ++fix) {
        SCOPED_TRACE(fix);
        const Bytes m = Cycle(Fix{});
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetSteerReady(), 1);
    }
    EXPECT_EQ(out.Count("Readings ERROR: Cannot read VT Dim Mode State shared data.\n"), 1u) << out.Text();
    SetDimmed(1);
    const Bytes dimmed = Cycle(Fix{});
    ASSERT_FALSE(dimmed.empty());
    EXPECT_EQ(GuidanceTrackDataReader(dimmed.data()).GetSteerReady(), 0) << "the item is read again once it exists";
}

TEST_F(TrackAndErrorTaskTest, HeadingIsHeldAtACrawl)
{
    struct Step {
        float course;
        float kmh;
        float held;
    } steps[] = {
        {10.0f, 0.0f, 10.0f},   // the first fix takes its own heading at any speed
        {50.0f, 0.47f, 10.0f},  // 130.6 mm/s
        {50.0f, 0.48f, 50.0f},  // 133.3 mm/s
        {90.0f, 0.0f, 50.0f},
    };
    for (const Step& s : steps) {
        Fix f;
        f.course = s.course;
        f.kmh = s.kmh;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetHeldHeading(), s.held) << s.course << " at " << s.kmh;
    }
}

TEST_F(TrackAndErrorTaskTest, LeadCompensationOnlyAtSpeedWithoutSteeringAndOutsideCircles)
{
    Send(Command(MT_GUIDANCE_LEAD_COMPENSATION, 24, 1000.0));
    struct Step {
        const char* what;
        std::vector<Bytes> before;
        std::uint32_t mode;
        float kmh;
        double lead;  // mm the navigated point lies ahead of the antenna
    } steps[] = {
        {"below 424.688 mm/s", {}, 2, 1.52f, 0.0},
        {"from 424.688 mm/s", {}, 2, 1.53f, 1000.0},
        {"while steering", {Command(MT_RVX_STATUS, 20, std::uint32_t{4})}, 2, 5.0f, 0.0},
        {"steering ended", {Command(MT_RVX_STATUS, 20, std::uint32_t{0})}, 2, 5.0f, 1000.0},
        {"in circle mode", {}, 5, 5.0f, 0.0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        for (const Bytes& m : s.before)
            Send(m);
        Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, s.mode));
        Fix f;
        f.kmh = s.kmh;
        ASSERT_FALSE(Cycle(f).empty());
        const LineMode& mode = s.mode == 5 ? circle : straight;
        double north = 0.0, east = 0.0;
        ASSERT_TRUE(PointA().GetNorthEastOffsetTo(mode.last, north, east));
        EXPECT_NEAR(north, s.lead, 1.0);
        EXPECT_NEAR(east, 0.0, 1.0);
    }
    Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{7}));
    const Bytes m = Cycle(Fix{});
    EXPECT_EQ(GuidanceTrackDataReader(m.data()).GetTrackingMode(), 5);
    EXPECT_NE(testsupport::HistoryText(TrackAndErrorLog()).find("T&E Error: SetTrackingMode(), invalid newMode = 7"),
              std::string::npos);
}

TEST_F(TrackAndErrorTaskTest, ImplementReceiverAvailability)
{
    // Types reaching the business logic up to and including the next track data.
    auto typesUntilTrackData = [this] {
        std::vector<std::pair<std::uint32_t, std::uint8_t>> seen;
        for (;;) {
            const Bytes m = Receive(0);
            if (m.empty())
                return seen;
            seen.emplace_back(TypeOf(m), m.size() > 20 ? m[20] : 0);
            if (TypeOf(m) == MT_GUIDANCE_TRACK_DATA)
                return seen;
        }
    };
    using Seen = std::vector<std::pair<std::uint32_t, std::uint8_t>>;
    const auto data = std::make_pair(MT_GUIDANCE_TRACK_DATA, std::uint8_t{0});
    auto Implement = [](bool good) {
        Fix f;
        f.implement = true;
        f.stale = !good;
        return f;
    };
    auto MachineFix = [this] {
        SendFix(Fix{});
    };
    SendFix(Implement(true));
    MachineFix();
    Seen first = typesUntilTrackData();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{1}));
    // A record that is no longer the current copy does not count as the
    // implement receiver's: it goes out as a machine cycle, not valid.
    for (int n = 1; n <= 7; ++n) {
        SendFix(Implement(false));
        Seen bad = typesUntilTrackData();
        ASSERT_EQ(bad.size(), 1u) << "bad record " << n << " keeps the receiver";
        EXPECT_EQ(bad[0].first, data.first);
    }
    SendFix(Implement(false));
    Seen eighth = typesUntilTrackData();
    ASSERT_EQ(eighth.size(), 2u);
    EXPECT_EQ(eighth[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{0}));
    SendFix(Implement(true));
    MachineFix();
    Seen again = typesUntilTrackData();
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again[0], std::make_pair(MT_IMPLEMENT_RECEIVER_AVAILABILITY, std::uint8_t{1}));
}

// The task's own straight mode on the business logic's line.
class StraightModeTaskTest : public TrackAndErrorTaskTest {
protected:
    StraightModeTaskTest() { testModes = false; }

    // The types of the next n messages at a client.
    std::vector<std::uint32_t> Take(std::size_t client, std::size_t n)
    {
        std::vector<std::uint32_t> types;
        for (std::size_t k = 0; k < n; ++k)
            types.push_back(TypeOf(Receive(client)));
        return types;
    }
};

TEST_F(StraightModeTaskTest, ModeMessagesFollowTheFixMessages)
{
    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(SendStraightLine(master));
    EXPECT_EQ(Take(0, 1), std::vector<std::uint32_t>{MT_AB_LINE_SAVE_STATUS});
    // Leaving mode 0, implement guidance hands the curve mode its empty
    // segment list once more, and the curve mode tells the map.
    EXPECT_EQ(Take(1, 2),
              (std::vector<std::uint32_t>{MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS, MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0}));

    // A fix 350 mm east of the line with a resume request: the mode shifts
    // to the centre during the fix and reports after the fix's messages.
    Send(Command(MT_CENTER_TRACK_RESUME_REQUEST, 20, std::uint8_t{1}));
    Fix f;
    f.east = 350.0;
    SendFix(f);
    const auto business = Take(0, 2);
    EXPECT_EQ(business, (std::vector<std::uint32_t>{MT_GUIDANCE_TRACK_DATA, MT_AB_LINE_SAVE_STATUS}));
    // The pass laid on the first fix takes any headland turn off the map.
    const auto mapping = Take(1, 3);
    EXPECT_EQ(mapping, (std::vector<std::uint32_t>{MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS, MT_GUIDANCE_TRACK_DATA,
                                                   MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0}));
    // The next fix is on the shifted line.
    const Bytes m = Cycle(f);
    GuidanceTrackDataReader reader(m.data());
    EXPECT_EQ(reader.GetGuidanceTrackDataValid(), 1);
    EXPECT_NEAR(reader.GetCrossTrackError(), 0.0, 1.0);
    EXPECT_EQ(reader.GetCenterTrackResumed(), 1) << "the answer one fix after the request";
}

// A 200 m square field with a 20 m headland strip, posted as the boundary
// recording task would, the machine and implement dimensions and the
// automation active; the machine drives north on the line through A toward
// the field's north edge, 150 m north of A.
TEST_F(StraightModeTaskTest, BoundariesGiveTransitionsAndCollisions)
{
    using namespace fieldtest;
    TestField field;
    BR_BoundaryCollection collection;
    SquareField().AddTo(field, collection);
    BoundaryCollectionHandle holder{&collection};
    Send(Command(MT_BOUNDARY_DATA_CHANGED, 24, &holder));
    const MachineDimensions machine = SquareField::Machine();
    Send(Command(MT_MA_MACHINE_OFFSET, 24, machine, 24 + sizeof machine));
    const ImplementDimensions implement = SquareField::Implement();
    Send(Command(MT_MA_IMPLEMENT_OFFSET, 24, implement, 24 + sizeof implement));
    Send(Command(MT_MA_STATE_CHANGE, 20, std::uint32_t{4}));

    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(SendStraightLine(master));
    Take(0, 1);
    Take(1, 1);

    CollisionDetectionLog().ResetAndStart();
    struct Seen {
        GPSPosition fix{GPSPosition::UNITS_MILLIMETRES};
        CollisionRecord collision;
        TransitionReport headland;
    };
    std::vector<Seen> seen;
    // The task takes the receiver's correction class after the first fix;
    // the class's change lays the passes anew, and the crossings are filtered
    // again over four fixes: drive far enough for that to pass.
    for (int n = 0; n < 16; ++n) {
        Fix f;
        f.north = 100000.0 + 1100.0 * n;
        f.east = 200.0;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        GuidanceTrackDataReader reader(m.data());
        Seen s;
        ASSERT_TRUE(PointA().OffsetBy(s.fix, f.north, f.east));
        reader.GetCollisionRecord(s.collision);
        TransitionRecords transitions{};
        reader.GetTransitionRecords(transitions);
        s.headland = transitions[0];
        seen.push_back(s);
    }
    EXPECT_NE(testsupport::HistoryText(CollisionDetectionLog()).find("Collision found = 1"), std::string::npos)
        << testsupport::HistoryText(CollisionDetectionLog());

    const GeographicLib::Geodesic& wgs84 = GeographicLib::Geodesic::WGS84();
    int compared = 0;
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        const Seen& a = seen[i];
        const Seen& b = seen[i + 1];
        if (a.collision.collisionFound == 0 || b.collision.collisionFound == 0)
            continue;
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, driven = 0;
        a.fix.GetLatitude(lat1);
        a.fix.GetLongitude(lon1);
        b.fix.GetLatitude(lat2);
        b.fix.GetLongitude(lon2);
        wgs84.Inverse(lat1, lon1, lat2, lon2, driven);
        EXPECT_NEAR(a.collision.collisionDistance - b.collision.collisionDistance, driven * 1000.0, 50.0) << i;
        EXPECT_EQ(b.collision.insideField, 1) << i;
        ++compared;
    }
    std::string found;
    for (const Seen& s : seen)
        found += std::to_string(int(s.collision.collisionFound)) + " ";
    EXPECT_GE(compared, 3) << "collisions reported: " << found
                           << testsupport::HistoryText(CollisionDetectionLog());
    const Seen& last = seen.back();
    EXPECT_GT(last.collision.collisionDistance, 25000.0);
    EXPECT_LT(last.collision.collisionDistance, 45000.0);
    EXPECT_EQ(last.headland.futureValid, 1);
    EXPECT_EQ(last.headland.futureTransition, 0x004u);
}

// The square field as in the test above, the turn radii as the automation
// sends them, and a headland turn confirmed (one track over, direction 2)
// while the machine drives north toward the headland. The map is shown the
// turn; driving along what it was shown, the mode goes from the pass into
// the turn where the turn starts and back onto the next pass where it ends.
TEST_F(StraightModeTaskTest, AConfirmedTurnIsShownAndDrivenOntoTheNextPass)
{
    using namespace fieldtest;
    TestField field;
    BR_BoundaryCollection collection;
    SquareField().AddTo(field, collection);
    BoundaryCollectionHandle holder{&collection};
    Send(Command(MT_BOUNDARY_DATA_CHANGED, 24, &holder));
    const MachineDimensions machine = SquareField::Machine();
    Send(Command(MT_MA_MACHINE_OFFSET, 24, machine, 24 + sizeof machine));
    const ImplementDimensions implement = SquareField::Implement();
    Send(Command(MT_MA_IMPLEMENT_OFFSET, 24, implement, 24 + sizeof implement));
    Send(Command(MT_MA_STATE_CHANGE, 20, std::uint32_t{4}));
    Send(Command(MT_MA_MACHINE_UPDATE, 24, 5000.0));
    Bytes implementUpdate = Command(MT_MA_IMPLEMENT_UPDATE, 32, 6000.0);
    implementUpdate[40] = 1;
    implementUpdate[41] = 1;
    Send(implementUpdate);
    ABLineMaster master;
    ASSERT_NO_FATAL_FAILURE(SendStraightLine(master));
    Take(0, 1);
    Take(1, 1);

    struct Seen {
        std::int32_t mode, track;
        std::uint8_t changed, turnMode;
        std::uint32_t turnCount;
    };
    std::vector<Seen> seen;
    auto drive = [&](const GPSPosition& p, float course) {
        Fix f;
        p.GetLatitude(f.latitude);
        p.GetLongitude(f.longitude);
        f.course = course;
        const Bytes m = Cycle(f);
        ASSERT_FALSE(m.empty());
        GuidanceTrackDataReader r(m.data());
        seen.push_back({r.GetTrackingMode(), r.GetTrackNumber(), r.GetTrackChanged(), r.GetBoundaryTurnMode(),
                        r.GetBoundaryTurnCount()});
    };
    for (double north = 95.0; north <= 110.0; north += 1.0)
        ASSERT_NO_FATAL_FAILURE(drive(At({0.2, north}), 0.0f));
    ASSERT_EQ(seen.back().mode, 2);

    Bytes confirm = Command(MT_MA_TURN_CONFIRMATION, 20, std::uint32_t{1});
    const std::uint32_t direction = 2;
    std::memcpy(confirm.data() + 24, &direction, sizeof direction);
    Send(confirm);
    const Bytes shown = Receive(1);
    ASSERT_EQ(TypeOf(shown), MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS);
    GPSPosition origin(GPSPosition::UNITS_MILLIMETRES);
    std::vector<CurvedTrackLineSegment> route;
    {
        GuidanceCurvedPredictedSegmentsReader map(shown.data());
        origin = map.GetCurvedOrigin();
        for (std::uint32_t i = 0; i < map.GetNumPredictedSegments(); ++i) {
            CurvedTrackLineSegment s;
            s.SetStart(map.GetPredictedStartEast(i), map.GetPredictedStartNorth(i));
            s.SetEnd(map.GetPredictedEndEast(i), map.GetPredictedEndNorth(i));
            route.push_back(s);
        }
    }
    ASSERT_GE(route.size(), 3u) << testsupport::HistoryText(BoundaryTurnCreatorLog());
    ASSERT_TRUE(origin.IsLatLonSet());
    auto local = [&](double north, double east) {
        GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
        EXPECT_TRUE(origin.OffsetBy(p, north, east));
        return p;
    };

    // Both turn paths are chains without gaps; the machine's runs from the
    // end of its pass to the start of the next one.
    ASSERT_NO_FATAL_FAILURE(drive(At({0.2, 110.5}), 0.0f));
    {
        PathManager& paths = task->GetPathManager();
        for (int list : {0, 1}) {
            SCOPED_TRACE(list);
            auto* turn = dynamic_cast<PathBoundaryTurn*>(paths.GetPath(list, 1));
            ASSERT_NE(turn, nullptr);
            CurveTrackSegmentContainer chain;
            ASSERT_TRUE(turn->CopyAheadSegments(chain));
            ASSERT_GE(chain.Size(), 3u);
            for (std::size_t i = 1; i < chain.Size(); ++i) {
                EXPECT_NEAR(chain.At(i).GetStartNorth(), chain.At(i - 1).GetEndNorth(), 1e-6) << i;
                EXPECT_NEAR(chain.At(i).GetStartEast(), chain.At(i - 1).GetEndEast(), 1e-6) << i;
            }
            if (list == 1) {
                const auto* pass = dynamic_cast<PathStraight*>(paths.GetPath(1, 0));
                const auto* next = dynamic_cast<PathStraight*>(paths.GetPath(1, 2));
                ASSERT_NE(pass, nullptr);
                ASSERT_NE(next, nullptr);
                double north = 0.0, east = 0.0;
                ASSERT_TRUE(turn->GetOffsetFromReference(pass->GetEndPosition(), north, east));
                EXPECT_NEAR(chain.Front().GetStartNorth(), north, 1.0);
                EXPECT_NEAR(chain.Front().GetStartEast(), east, 1.0);
                ASSERT_TRUE(turn->GetOffsetFromReference(next->GetStartPosition(), north, east));
                EXPECT_NEAR(chain.Back().GetEndNorth(), north, 1.0);
                EXPECT_NEAR(chain.Back().GetEndEast(), east, 1.0);
            }
        }
    }

    // Up the pass to the turn, along it every half metre, and 10 m on.
    const std::size_t beforeTurn = seen.size();
    const CurvedTrackLineSegment& first = route.front();
    GPSPosition turnStart = local(first.GetStartNorth(), first.GetStartEast());
    double startNorth = 0.0, startEast = 0.0;
    ASSERT_TRUE(At({0, 0}).GetNorthEastOffsetTo(turnStart, startNorth, startEast));
    for (double north = 111.0; north * 1000.0 < startNorth - 250.0; north += 0.5)
        ASSERT_NO_FATAL_FAILURE(drive(At({0.2, north}), 0.0f));
    const std::size_t passEnd = seen.size();
    for (const CurvedTrackLineSegment& s : route) {
        const int steps = std::max(1, int(s.GetLength() / 500.0));
        for (int i = 0; i < steps; ++i) {
            const double t = (double(i) + 0.5) / steps;
            ASSERT_NO_FATAL_FAILURE(drive(local(s.GetStartNorth() + t * (s.GetEndNorth() - s.GetStartNorth()),
                                                s.GetStartEast() + t * (s.GetEndEast() - s.GetStartEast())),
                                          s.GetHeading()));
        }
    }
    const CurvedTrackLineSegment& last = route.back();
    const double h = double(last.GetHeading()) / GPSPosition::DEGREES_PER_RADIAN;
    for (double d = 500.0; d <= 10000.0; d += 500.0)
        ASSERT_NO_FATAL_FAILURE(drive(local(last.GetEndNorth() + d * std::cos(h), last.GetEndEast() + d * std::sin(h)),
                                      last.GetHeading()));

    std::string modes;
    for (const Seen& x : seen)
        modes += std::to_string(x.mode);
    const auto intoTurn = modes.find("26");
    const auto outOfTurn = modes.find("62");
    ASSERT_NE(intoTurn, std::string::npos) << modes;
    ASSERT_NE(outOfTurn, std::string::npos) << modes;
    EXPECT_EQ(modes.find_first_not_of('2'), intoTurn + 1) << modes;
    EXPECT_EQ(modes.find_first_not_of('6', intoTurn + 1), outOfTurn + 1) << modes;
    EXPECT_EQ(modes.find_first_not_of('2', outOfTurn + 1), std::string::npos) << modes;
    EXPECT_GE(intoTurn + 1, passEnd) << "not before the turn starts: " << modes;
    EXPECT_LE(intoTurn + 1, passEnd + 1) << "at the turn's first fix: " << modes;
    EXPECT_GT(outOfTurn, passEnd + 3) << modes;

    const Seen& onPass = seen[intoTurn];
    const Seen& onNext = seen.back();
    // The count goes up once, at the fix where the turn takes over, and not
    // for the passes laid anew on the way.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].turnCount, seen[0].turnCount + (i > intoTurn ? 1u : 0u)) << modes;
    }
    EXPECT_EQ(std::abs(onNext.track - onPass.track), 1) << "one track over";
    for (std::size_t i = beforeTurn; i < seen.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].turnMode, seen[i].mode == 6 ? 1 : 0);
        if (seen[i].mode == 6) {
            EXPECT_EQ(seen[i].changed, 0);
        }
    }
}

} // namespace
