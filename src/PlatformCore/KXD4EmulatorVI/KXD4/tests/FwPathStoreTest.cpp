#include "PathStoreLoader.hpp"
#include "RasterFixture.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "KXD4/FwCurve.hpp"
#include "KXD4/FwGeo.hpp"
#include "KXD4/FwGps.hpp"
#include "KXD4/FwPathStore.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// The store's words that differ from a copy taken before.
std::vector<std::uint8_t> Snapshot()
{
    return std::vector<std::uint8_t>(PathStoreBacking().begin(), PathStoreBacking().end());
}

std::size_t ChangedWords(const std::vector<std::uint8_t>& before)
{
    std::size_t changed = 0;
    for (std::size_t i = 0; i < kPathStoreBytes; i += 2)
        if (before[i] != PathStoreBacking()[i] || before[i + 1] != PathStoreBacking()[i + 1])
            ++changed;
    return changed;
}

class PathStoreTest : public RasterFixture {
protected:
    void SetUp() override
    {
        RasterFixture::SetUp();
        GpsReset();
        PathReset();
    }
    void TearDown() override
    {
        PathReset();
        RasterFixture::TearDown();
    }
    static PathSegment Segment(std::uint16_t index)
    {
        PathSegment s;
        s.index = index;
        return s;
    }
    static bool StoreErased()
    {
        for (std::uint8_t b : PathStoreBacking())
            if (b != 0xFF)
                return false;
        return true;
    }
};

TEST_F(PathStoreTest, RecordsDecodeAsSigned24BitInches)
{
    struct Case {
        std::array<std::uint16_t, 4> words;
        std::int32_t north, east;
    };
    const Case cases[] = {
        // Both high bytes carry their sign bit.
        {{0x1234, 0xFFFE, 0x80FF, 0x0000}, -60876, -8323074},
        {{0x1234, 0xFFFE, 0x80FF, 0xBEEF}, -60876, -8323074},
        {{0xFFFE, 0xFFFF, 0x7F7F, 0}, 8388606, 8388607},
        {{0x0000, 0x0000, 0x8080, 0}, -8388608, -8388608},
        {{0x0001, 0xFFFF, 0xFF00, 0}, 1, -1},
    };
    for (const Case& c : cases) {
        PathStoreLoadWords(0, c.words);
        std::int32_t north = 0, east = 0;
        PathDecodePoint(PathStoreBacking().data(), north, east);
        EXPECT_EQ(north, c.north) << std::hex << c.words[0];
        EXPECT_EQ(east, c.east) << std::hex << c.words[0];
        std::array<std::uint16_t, 4> encoded = PathEncodePoint(c.north, c.east, c.words[3]);
        EXPECT_EQ(encoded, c.words) << "the encoding is the decoding's inverse";
    }
}

TEST_F(PathStoreTest, SegmentsReadTwoPointsAndStopAtSeparatorsAndTheStoreEnd)
{
    PathStoreLoadWords(1, {0, 0, 0, 0});
    PathStoreLoadPoint(2, 0, 0, 65000);
    PathStoreLoadPoint(3, 300, 400, 64000);
    PathStoreLoadSeparator(4);
    PathStoreLoadPoint(5, 1000, 1000);
    PathStoreLoadPoint(6, 1000, 1000);  // a data device's repeated point
    PathStoreLoadPoint(32766, -5, 7);
    PathStoreLoadPoint(32767, 100, 7);

    PathSegment s = Segment(2);
    s.span = 99;
    ASSERT_EQ(PathReadSegment(s), 1);
    EXPECT_EQ(s.north1, 0);
    EXPECT_EQ(s.east2, 400);
    EXPECT_EQ(s.length, 500);
    EXPECT_EQ(s.slope, 65000);
    EXPECT_EQ(s.heading, GeoHeading(0, 0, 300, 400));
    EXPECT_EQ(s.index, 2);
    EXPECT_EQ(s.span, 99) << "left as it was";

    PathSegment last = Segment(32766);
    ASSERT_EQ(PathReadSegment(last), 1);
    EXPECT_EQ(last.length, 105);

    struct Case {
        std::uint16_t index;
        const char* why;
    };
    const Case none[] = {
        {0, "no segment"},
        {3, "ends on the separator"},
        {4, "starts on the separator"},
        {5, "two equal points have no direction"},
        {7, "erased"},
        {32767, "the next record would lie past the store"},
        {40000, "outside the store"},
    };
    for (const Case& c : none) {
        PathSegment r = Segment(c.index);
        r.north1 = 77;
        EXPECT_EQ(PathReadSegment(r), 0) << c.why;
        EXPECT_EQ(r.north1, 77) << c.why;
    }
}

TEST_F(PathStoreTest, PositionsProjectOntoSegmentsWithTheLeftSidePositive)
{
    struct Case {
        std::int32_t n1, e1, n2, e2, north, east;
        std::int16_t along, cross;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 50, 10, 50, -10},      // right of a northward segment
        {0, 0, 100, 0, 50, -10, 50, 10},      // left
        {0, 0, 0, 100, 20, 30, 30, 20},       // eastward: north is on the left
        {10, 10, 310, 410, 10, 10, 0, 0},
        {10, 10, 310, 410, 310, 410, 500, 0},
        {0, 0, 300, 400, -30, -40, -50, 0},   // behind point 1
        {0, 0, 3, 4, 1, 0, 0, 0},             // each quotient truncates: 3/5 + 0 and 0 - 4/5
    };
    for (const Case& c : cases) {
        PathSegment s;
        s.north1 = c.n1;
        s.east1 = c.e1;
        s.north2 = c.n2;
        s.east2 = c.e2;
        s.length = static_cast<std::uint16_t>(GeoDistance(c.n1, c.e1, c.n2, c.e2));
        PathProjectOnSegment(s, c.north, c.east);
        EXPECT_EQ(s.along, c.along) << c.north << "," << c.east;
        EXPECT_EQ(s.cross, c.cross) << c.north << "," << c.east;
    }
    // Two equal points: nothing to divide by.
    PathSegment zero;
    zero.along = 5;
    zero.cross = 5;
    PathProjectOnSegment(zero, 100, 100);
    EXPECT_EQ(zero.along, 0);
    EXPECT_EQ(zero.cross, 0);
}

TEST_F(PathStoreTest, SlopeChangesCountAbove25Tenths)
{
    struct Case {
        std::uint16_t last, current;
        bool changed;
    };
    // 65469 is 2.5 degrees, 65468 2.6, 65535 0.3 and 60000 23.7 (acos truncated to tenths).
    const Case cases[] = {
        {0, 0, false},       {0, 65469, false},     {0, 65468, true},  {65468, 0, true},
        {65535, 65468, false}, {60000, 65535, true}, {60000, 60000, false},
        {65468, 65469, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PathSlopeChanged(c.last, c.current), c.changed) << c.last << " -> " << c.current;
}

// A recorder fed positions in inches north and east of the start, heading
// north at the recording speed.
class RecorderTest : public PathStoreTest {
protected:
    void SetUp() override
    {
        PathStoreTest::SetUp();
        GeoSetLatitudeScales(kStartLat);
        m_lat = gInchesPerDegLat;
        m_lon = gInchesPerDegLon;
        Gps().fix.heading = 0;
        Path().in.speedValue = 10;
    }
    void At(double north, double east)
    {
        // Half an inch off the grid, so truncation lands on the intended inch;
        // 0 exactly on the start, which becomes the reference.
        const auto off = [](double v) { return v == 0 ? 0.0 : v < 0 ? v - 0.5 : v + 0.5; };
        Gps().fix.latitude = kStartLat + off(north) / m_lat;
        Gps().fix.longitude = kStartLon + off(east) / m_lon;
    }
    void Tick(double north, double east)
    {
        At(north, east);
        PathRecorder(2);
    }
    // Records on an empty store up to the straight stretch's simplifying state.
    void StartStraight()
    {
        Path().in.recording = true;
        Tick(0, 0);
        ASSERT_EQ(Path().recState, PathRecState::FirstStored);
        for (int n = 20; n <= 100; n += 20)
            Tick(n, 0);
        ASSERT_EQ(Path().recState, PathRecState::Simplifying);
    }
    static constexpr double kStartLat = 52.0;
    static constexpr double kStartLon = 9.0;
    double m_lat = 0;
    double m_lon = 0;
};

TEST_F(RecorderTest, TheFirstPassOnAnEmptyStoreSetsTheReferenceAndWritesRecordOne)
{
    const std::vector<std::uint8_t> before = Snapshot();
    Path().in.recording = true;
    Path().in.speedValue = 5;
    Tick(0, 0);
    EXPECT_EQ(Path().recState, PathRecState::Idle) << "the scan found nothing; too slow to start";
    EXPECT_EQ(ChangedWords(before), 0u);
    Path().in.speedValue = 6;
    Tick(0, 0);
    EXPECT_EQ(Path().recState, PathRecState::FirstStored);
    EXPECT_EQ(Path().count, 2);
    EXPECT_EQ(Path().writePos, kPathFlashBase + 16u);
    EXPECT_EQ(ChangedWords(before), 4u) << "record 1 as four zero words; the start itself is not stored";
    EXPECT_DOUBLE_EQ(PathRefLat(), Gps().fix.latitude);
    EXPECT_DOUBLE_EQ(PathRefLon(), Gps().fix.longitude);
    EXPECT_EQ(Path().last.north1, 0);
    EXPECT_EQ(Path().last.east1, 0);
    for (std::size_t i = 8; i < 16; ++i)
        EXPECT_EQ(PathStoreBacking()[i], 0) << i;
}

TEST_F(RecorderTest, AStraightDriveStoresOnlyThePointBeforeTheFirstDeviation)
{
    StartStraight();
    struct Case {
        const char* what;
        double east;
        std::uint16_t heading;
        std::uint16_t slope;
        std::uint16_t travel;
        bool stores;
    };
    const Case cases[] = {
        {"6 inches aside", 6, 0, 0, 0, false},
        {"7 inches aside", 7, 0, 0, 0, true},
        {"-6 inches aside", -6, 0, 0, 0, false},
        {"-7 inches aside", -7, 0, 0, 0, true},
        {"heading 90.0 degrees", 0, 900, 0, 0, false},
        {"heading 90.1 degrees", 0, 901, 0, 0, true},
        {"heading -90.0 degrees", 0, 3600 - 900, 0, 0, false},
        {"slope 2.5 degrees", 0, 0, 65469, 0, false},
        {"slope 2.6 degrees", 0, 0, 65468, 0, true},
        {"travel 3600", 0, 0, 0, 3600, false},
        {"travel 3601", 0, 0, 0, 3601, true},
    };
    for (const Case& c : cases) {
        PathReset();
        Path().in.speedValue = 10;
        Gps().fix.heading = 0;
        Gps().slope = 0;
        StartStraight();
        // A stretch of straight driving first: nothing is stored along it.
        double north = 100;
        for (int i = 0; i < 30; ++i) {
            north += 20;
            Tick(north, 0);
        }
        ASSERT_EQ(Path().count, 2) << c.what;
        ASSERT_EQ(Path().recState, PathRecState::Simplifying) << c.what;

        const std::vector<std::uint8_t> before = Snapshot();
        Gps().fix.heading = c.heading;
        Gps().slope = c.slope;
        Path().travel = c.travel;
        Tick(north + 20, c.east);
        EXPECT_EQ(Path().count, c.stores ? 3 : 2) << c.what;
        EXPECT_EQ(ChangedWords(before), c.stores ? 4u : 0u) << c.what;
        if (c.stores) {
            EXPECT_EQ(Path().last.north1, static_cast<std::int32_t>(north)) << c.what << ": the point before";
            EXPECT_EQ(Path().last.east1, 0) << c.what;
            EXPECT_EQ(Path().travel, 0) << c.what;
            EXPECT_EQ(Path().lastHeading, c.heading) << c.what;
            EXPECT_EQ(Path().recState, PathRecState::FirstStored) << c.what;
        } else {
            EXPECT_EQ(Path().recState, PathRecState::Simplifying) << c.what;
        }
    }
}

TEST_F(RecorderTest, APreloadedStoreIsScannedAndClosedBeforeTheNextPass)
{
    PathSetReference(kStartLat, kStartLon);
    PathStoreLoadWords(1, {0, 0, 0, 0});
    for (std::uint32_t r = 2; r < 10; ++r)
        PathStoreLoadPoint(r, static_cast<std::int32_t>(r) * 100, 0);
    std::vector<std::uint8_t> before = Snapshot();
    Tick(0, 500);
    EXPECT_EQ(Path().recState, PathRecState::Idle);
    EXPECT_EQ(Path().count, 11) << "ten used records and the separator after the open pass";
    EXPECT_EQ(ChangedWords(before), 2u);

    // A pass ends: its end point, then a separator, only after a point.
    PathStoreLoadSeparator(10);
    PathStoreLoadPoint(11, 2000, 0);
    PathRecorder(5);
    Tick(0, 500);
    EXPECT_EQ(Path().count, 13);
    Path().in.recording = true;
    Tick(0, 500);
    EXPECT_EQ(Path().count, 14) << "the pass's first point";
    EXPECT_EQ(Path().last.east1, 500);
    PathStoreLoadPoint(13, 0, 500);
    Path().in.recording = false;
    before = Snapshot();
    Tick(100, 500);
    EXPECT_EQ(Path().count, 16) << "end point 100 inches on, then the separator";
    EXPECT_EQ(ChangedWords(before), 6u);
    EXPECT_EQ(Path().recState, PathRecState::Idle);

    // Commands 4 and 1.
    PathRecorder(4);
    EXPECT_EQ(Path().recordedBytes, 16u * 8u);
    PathRecorder(1);
    EXPECT_TRUE(StoreErased());
    EXPECT_EQ(Path().count, 0);
    EXPECT_EQ(Path().writePos, kPathFlashBase);
    PathRecorder(3);
    EXPECT_EQ(Path().count, 0);
}

TEST_F(RecorderTest, WhileSteeringFollowsAPassThePositionIsMovedOntoTheLine)
{
    PathSetReference(kStartLat, kStartLon);
    PathStoreLoadWords(1, {0, 0, 0, 0});
    PathStoreLoadPoint(2, 0, 0);
    PathStoreLoadPoint(3, 1000, 0);
    PathStoreLoadSeparator(4);
    PathSegment followed = Segment(2);
    ASSERT_EQ(PathReadSegment(followed), 1);

    struct Case {
        bool engaged, request;
        std::int32_t offset;
        std::uint8_t sense;
        std::uint32_t spacing;
        std::int32_t east;
        bool latched;
    };
    const Case cases[] = {
        {true, true, 2, 1, 400, 302, true},    // north 1000 inches: east + dN·v / L
        {true, true, -2, 2, 400, 298, true},   // reversed: v negated, east - dN·v / L
        {true, true, 3, 1, 400, 300, false},   // not close enough to latch
        {true, false, 2, 1, 400, 300, false},  // no engage request
        {false, true, 2, 1, 400, 300, false},  // not engaged: request and latch cleared
        {true, true, 2, 1, 4, 300, true},      // latched, but beyond half the track spacing
    };
    for (const Case& c : cases) {
        // A pass ends with steering disengaged, which drops the latch. The
        // flash stubs keep nothing, so the pass's last point is put there.
        if (Path().wasRecording)
            PathStoreLoadPoint(Path().count - 1u, 500, 300);
        Path().in = PathInputs{};
        Tick(500, 300);
        ASSERT_FALSE(Path().onLine);
        ASSERT_EQ(Path().recState, PathRecState::Idle);
        Path().in.speedValue = 10;
        Path().in.recording = true;
        Path().in.steeringEngaged = c.engaged;
        Path().in.engageRequest = c.request;
        Path().in.followed = &followed;
        Path().in.offset = c.offset;
        Path().in.directionSense = c.sense;
        Path().in.trackSpacing = c.spacing;
        Tick(500, 300);
        EXPECT_EQ(Path().onLine, c.latched) << c.offset << " sense " << int(c.sense);
        EXPECT_EQ(Path().last.north1, 500) << c.offset;
        EXPECT_EQ(Path().last.east1, c.east) << c.offset << " sense " << int(c.sense);
        if (!c.engaged) {
            EXPECT_FALSE(Path().in.engageRequest);
        }
    }
}

// What was recorded is in the emulator's folder: a fresh start there reads
// the same passes, and the curve guidance follows them.
TEST_F(RecorderTest, ARecordedCurveSurvivesARestartAndGuides)
{
    testsupport::TempDir data;
    PathStoreOpen(data.Str().c_str());
    Path().in.speedValue = 10;
    // A quarter circle of 2000 inches radius, then the pass ends.
    Path().in.recording = true;
    for (int step = 0; step <= 60; ++step) {
        const double a = step * (M_PI / 2) / 60;
        Gps().fix.heading = static_cast<std::uint16_t>(std::lround(a * 1800 / M_PI));
        Tick(2000 * std::sin(a), 2000 - 2000 * std::cos(a));
    }
    Path().in.recording = false;
    Tick(2000, 2100);
    const std::uint16_t recorded = Path().count;
    ASSERT_GT(recorded, 6) << "a curve stores many points";
    const std::vector<std::uint8_t> before = Snapshot();
    EXPECT_FALSE(PathStoreSave(false)) << "not yet: the change is younger than a second";
    EXPECT_FALSE(std::filesystem::exists(data.Path() / kPathStoreFile));
    EXPECT_FALSE(PathStoreSave(true));
    EXPECT_EQ(std::filesystem::file_size(data.Path() / kPathStoreFile), kPathStoreBytes);

    PathStoreOpen(data.Str().c_str());
    EXPECT_EQ(Path().recState, PathRecState::NotScanned);
    EXPECT_EQ(ChangedWords(before), 0u) << "the store reads back whole";
    PathRecorder(2);
    EXPECT_EQ(Path().count, recorded) << "the scan finds the closed pass and adds nothing";

    PathSegment mid;
    mid.index = static_cast<std::uint16_t>(recorded / 2);
    ASSERT_EQ(PathReadSegment(mid), 1);
    CurveStateReset();
    gTrackSpacing = gSpacingCopy = 480;
    const double dN = mid.north2 - mid.north1, dE = mid.east2 - mid.east1;
    const double len = std::hypot(dN, dE);
    // 30 inches left of the segment's middle, heading along it.
    gCtrlNorth = gAntNorth = static_cast<std::int32_t>(std::lround(mid.north1 + dN / 2 + 30 * dE / len));
    gCtrlEast = gAntEast = static_cast<std::int32_t>(std::lround(mid.east1 + dE / 2 - 30 * dN / len));
    double heading = std::atan2(dE, dN) * 180 / M_PI;
    heading = heading < 0 ? heading + 360 : heading;
    gVehHeading = static_cast<std::int32_t>(std::lround(heading * 128.0)) % 46080;
    gVehHeadingTenths = static_cast<std::int16_t>(std::lround(heading * 10.0) % 3600);
    ASSERT_NE(CurveGuidanceStep(), 0);
    EXPECT_EQ(gCurSegIndex, mid.index);
    EXPECT_NEAR(std::abs(gCrossTrack), 30, 2);
    CurveStateReset();
}

TEST_F(PathStoreTest, AStoreFileOfAnotherSizeStartsErased)
{
    testsupport::TempDir data;
    std::FILE* file = std::fopen((data.Path() / kPathStoreFile).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not a store", file);
    std::fclose(file);
    testsupport::OutputCapture out;
    PathStoreOpen(data.Str().c_str());
    EXPECT_TRUE(StoreErased());
    EXPECT_TRUE(out.Contains("is damaged; starting with none.\n"));
    // Flash operations outside the store change nothing and fail.
    EXPECT_EQ(FlashWriteWord(kPathFlashBase - 2, 0), 0);
    EXPECT_EQ(FlashWriteWord(kPathFlashBase + 1, 0), 0);
    EXPECT_EQ(FlashEraseSector(kPathFlashBase + 0x100), 0);
    EXPECT_TRUE(StoreErased());
    EXPECT_FALSE(PathStoreSave(true)) << "nothing changed, nothing to write";
    EXPECT_EQ(std::filesystem::file_size(data.Path() / kPathStoreFile), 11u);
}

TEST_F(PathStoreTest, BlockWritesStoreEveryWordAndRefuseBlocksOutsideTheStore)
{
    const std::uint8_t block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        std::uint32_t count, offset;
        int result;
        std::size_t lines;
    };
    const Case cases[] = {
        {6, 0, 0, 3},
        {5, 0, 0, 2},  // the odd last byte is left
        {8, kPathStoreBytes - 8, 0, 4},
        {8, kPathStoreBytes - 7, 1, 0},
        {2, kPathStoreBytes, 1, 0},
        {8, 0xFFFFFFFCu, 1, 0},
    };
    for (const Case& c : cases) {
        PathReset();
        EXPECT_EQ(PathStoreWrite(block, c.count, c.offset), c.result) << c.offset;
        EXPECT_EQ(ChangedWords(std::vector<std::uint8_t>(kPathStoreBytes, 0xFF)), c.lines) << c.offset;
        if (c.result == 0) {
            EXPECT_EQ(PathStoreBacking()[c.offset + 1], 2) << "little-endian words";
        }
    }
    PathReset();

    PathStoreLoadPoint(1, 1, 2, 3);
    std::uint8_t read[8] = {};
    EXPECT_EQ(PathStoreRead(read, 8, 8), 0);
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 8), (std::vector<std::uint8_t>{1, 0, 2, 0, 0, 0, 3, 0}));
    EXPECT_EQ(PathStoreRead(read, 8, kPathStoreBytes - 4), 1);
}

}  // namespace
