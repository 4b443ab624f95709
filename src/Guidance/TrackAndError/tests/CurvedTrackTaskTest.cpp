// The adaptive curve mode in the running task, driven as the business logic
// and the decode task drive it: commands and the field tag on the task's
// queue, GPS records beside a pass stored in the field's real catalog item
// and layer files, and what the mode sends to the business logic, the map
// and the tones read back from their queues.
#include "TrackAndErrorTaskFixture.hpp"

#include <map>
#include <regex>

#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/TrackAndErrorMessages.hpp"

namespace {

constexpr std::size_t kBusinessLogic = 0;
constexpr double kSpacing = 3000.0;

template <typename T>
T At(const Bytes& m, std::size_t offset)
{
    T value{};
    if (m.size() >= offset + sizeof value)
        std::memcpy(&value, m.data() + offset, sizeof value);
    return value;
}

// A pass due north of A from 0 to 200 m, stored as the recorder leaves one:
// an end marker, then a point every 20 m.
std::vector<std::pair<double, double>> NorthPass()
{
    std::vector<std::pair<double, double>> points;
    for (double north = 0.0; north <= 200000.0; north += 20000.0)
        points.emplace_back(0.0, north);
    return points;
}

class CurvedTaskTest : public TrackAndErrorTaskTest {
protected:
    CurvedTaskTest() { testModes = false; }

    void SetUp() override
    {
        catalog = std::make_unique<testsupport::CatalogRoot>();
        TrackAndErrorCurvedTrackLog().ResetAndStart();
        TrackAndErrorTaskTest::SetUp();
        // Apps data ready: the task asks for the machine's records again.
        driver.SendAppsDataAvailability(ADAS_LOADING);
        ASSERT_EQ(Registration(kDecode), MT_GPS_DATA);
    }

    void TearDown() override
    {
        TrackAndErrorTaskTest::TearDown();
        catalog.reset();
        FSSetDataRoot(previousRoot);
        TrackingModeTask::AppsDataNotSafeFlag = 1;
    }

    // A track stored for the field before the mode opens it, with its
    // origin at A.
    void Store(const BDC_ERID& field, const std::vector<std::pair<double, double>>& points, double eastShift = 0.0)
    {
        CurvedTrackRecordedDataInterface track;
        ASSERT_TRUE(track.Initialize(field, 1000, kLatitudeA, kLongitudeA));
        track.SetBackgroundSave(false);
        ASSERT_TRUE(track.AppendEndMarker());
        for (const auto& [east, north] : points)
            ASSERT_TRUE(track.AppendPoint(east, north, 1.0f));
        if (eastShift != 0.0) {
            ASSERT_TRUE(track.SetShifts(eastShift, 0.0));
        }
        ASSERT_TRUE(track.SaveField());
        track.Release();
    }

    // The stored points of a field's track, read as the map would after the
    // mode has let it go.
    std::uint32_t StoredPointCount(const BDC_ERID& field)
    {
        CurvedTrackRecordedDataInterface track;
        if (!track.Initialize(field, 1000, 999.9, 999.9))
            return 0;
        std::uint32_t count = 0;
        track.GetPointCount(count);
        track.Release();
        return count;
    }

    Bytes FieldTag(const BDC_ERID& field)
    {
        Bytes m = Command(MT_FIELD_TAGID, 20, std::uint32_t{0});
        std::memcpy(m.data() + 20, field.GetID(), 16);
        return m;
    }

    void EnterCurveMode(const BDC_ERID& field, double spacing = kSpacing)
    {
        Send(Command(MT_TRACK_SPACING, 24, spacing));
        Send(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{3}));
        Send(FieldTag(field));
    }

    // Fixes every 2 m along a line due north (course 0) or south (180).
    std::map<std::size_t, std::vector<Bytes>> Drive(double fromNorth, double toNorth, double east, float course,
                                                    std::uint32_t gear = 0)
    {
        std::map<std::size_t, std::vector<Bytes>> all;
        const double step = toNorth >= fromNorth ? 2000.0 : -2000.0;
        for (double north = fromNorth; step > 0 ? north <= toNorth : north >= toNorth; north += step) {
            Fix f;
            f.north = north;
            f.east = east;
            f.course = course;
            f.gear = gear;
            for (auto& [client, messages] : Around({}, f))
                all[client].insert(all[client].end(), messages.begin(), messages.end());
        }
        return all;
    }

    static std::vector<Bytes> OfType(const std::vector<Bytes>& messages, std::uint32_t type)
    {
        std::vector<Bytes> found;
        for (const Bytes& m : messages)
            if (TypeOf(m) == type)
                found.push_back(m);
        return found;
    }

    static std::string CurveLog() { return testsupport::HistoryText(TrackAndErrorCurvedTrackLog()); }
    static std::size_t Matches(const std::string& text, const std::string& pattern)
    {
        const std::regex re(pattern);
        return std::size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
    }
    GuidanceTrackDataReader Data() const { return GuidanceTrackDataReader(last.data()); }

    std::string previousRoot = FSGetDataRoot();
    std::unique_ptr<testsupport::CatalogRoot> catalog;
};

TEST_F(CurvedTaskTest, AFieldWithoutStoredPointsFindsNothingButRecordsThePassDriven)
{
    const BDC_ERID field = catalog->Field();
    EnterCurveMode(field);
    Drive(0.0, 20000.0, 0.0, 0.0f);
    EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 0);
    EXPECT_EQ(Data().GetTrackingMode(), 3);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV008"), 0u);

    Send(Command(MT_CURVED_TRACK_RECORD_STATUS, 20, std::uint32_t{2}));
    Drive(22000.0, 150000.0, 0.0, 0.0f);
    Send(Command(MT_CURVED_TRACK_RECORD_STATUS, 20, std::uint32_t{0}));
    // Mode 0 lets the field's track go: it is saved and closed.
    Around(Command(MT_GUIDANCE_TRACKING_MODE, 20, std::uint32_t{0}), Fix{});
    EXPECT_GE(StoredPointCount(field), 3u) << CurveLog();

    // Back in the mode, the recorded pass guides the next one beside it.
    EnterCurveMode(field);
    Drive(40000.0, 60000.0, kSpacing, 0.0f);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV008, \\d+, 1"), 1u) << CurveLog();
    EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 1);
    EXPECT_NEAR(Data().GetCrossTrackError(), 0.0, 20.0);
}

TEST_F(CurvedTaskTest, TheDirectionOfTheFoundSegmentFollowsTheVehicleHeading)
{
    const struct Case {
        float course;
        const char* logged;
    } cases[] = {{0.0f, "DSGCV008, \\d+, 1\\b"}, {180.0f, "DSGCV008, \\d+, -1\\b"}, {170.0f, "DSGCV008, \\d+, -1\\b"}};
    Store(catalog->Field(), NorthPass());
    for (const Case& c : cases) {
        TrackAndErrorCurvedTrackLog().ResetAndStart();
        EnterCurveMode(catalog->Field());
        const bool north = c.course < 90.0f;
        Drive(north ? 80000.0 : 120000.0, north ? 90000.0 : 110000.0, kSpacing, c.course);
        EXPECT_EQ(Matches(CurveLog(), c.logged), 1u) << c.course << "\n" << CurveLog();
        EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 1) << c.course;
        EXPECT_NEAR(Data().GetCrossTrackError(), 0.0, 20.0) << c.course;
    }
}

TEST_F(CurvedTaskTest, AGearChangeWhileNavigatingInvertsTheDirectionOnce)
{
    Store(catalog->Field(), NorthPass());
    EnterCurveMode(catalog->Field());
    Drive(60000.0, 80000.0, kSpacing, 0.0f);
    ASSERT_EQ(Matches(CurveLog(), "DSGCV008, \\d+, 1\\b"), 1u) << CurveLog();
    // Backing up the way it came: the course turns round with the gear.
    Drive(80000.0, 60000.0, kSpacing, 180.0f, 1);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV009"), 1u) << CurveLog();
    EXPECT_EQ(Matches(CurveLog(), "DSGCV009, -1\\b"), 1u) << CurveLog();
    EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 1);
}

TEST_F(CurvedTaskTest, AShiftMovesTheCurveRightOfTheSegmentForwardAndLeftInReverse)
{
    const struct Case {
        std::uint32_t gear;
        double eastShift;
    } cases[] = {{0, 1000.0}, {1, -1000.0}};
    Store(catalog->Field(), NorthPass());
    for (const Case& c : cases) {
        EnterCurveMode(catalog->Field());
        Drive(60000.0, 70000.0, kSpacing, 0.0f, c.gear);
        ASSERT_NEAR(Data().GetCrossTrackError(), 0.0, 20.0);
        Fix f;
        f.north = 72000.0;
        f.east = kSpacing;
        f.gear = c.gear;
        const auto seen = Around(Command(MT_SHIFT_TRACK_INCREMENT, 24, 1000.0), f);
        const std::vector<Bytes> data = OfType(seen.count(kBusinessLogic) ? seen.at(kBusinessLogic) : std::vector<Bytes>{},
                                               MT_GUIDANCE_CURVED_TRACK_DATA);
        ASSERT_EQ(data.size(), 1u) << c.gear;
        const Bytes& m = data[0];
        EXPECT_EQ(m.size(), 64u);
        EXPECT_EQ(At<std::uint32_t>(m, 4), 64u);
        EXPECT_NEAR(At<double>(m, 24), kLatitudeA, 1e-12);
        EXPECT_NEAR(At<double>(m, 32), kLongitudeA, 1e-12);
        EXPECT_NEAR(At<double>(m, 40), 0.0, 1e-6) << c.gear;
        EXPECT_NEAR(At<double>(m, 48), c.eastShift, 1e-6) << c.gear;
        EXPECT_EQ(m[56], 1);
        // The guided curve has moved by the shift: the vehicle stands 1 m off it.
        EXPECT_NEAR(std::fabs(Data().GetCrossTrackError()), 1000.0, 20.0) << c.gear;
        Send(Command(MT_SHIFT_TRACK_CLEAR, 20, std::uint32_t{0}));
    }
}

TEST_F(CurvedTaskTest, ClearingShiftsWhileNavigatingSendsAndStoresZero)
{
    // Wide enough passes that a 2 m shift keeps the vehicle on its track.
    constexpr double spacing = 6000.0;
    Store(catalog->Field(), NorthPass());
    EnterCurveMode(catalog->Field(), spacing);
    Drive(60000.0, 66000.0, spacing, 0.0f);
    Around(Command(MT_SHIFT_TRACK_INCREMENT, 24, 2000.0), Fix{68000.0, spacing});
    ASSERT_NEAR(std::fabs(Data().GetCrossTrackError()), 2000.0, 20.0);
    const auto seen = Around(Command(MT_SHIFT_TRACK_CLEAR, 20, std::uint32_t{0}), Fix{70000.0, spacing});
    ASSERT_EQ(seen.count(kBusinessLogic), 1u);
    const std::vector<Bytes> data = OfType(seen.at(kBusinessLogic), MT_GUIDANCE_CURVED_TRACK_DATA);
    ASSERT_EQ(data.size(), 1u);
    EXPECT_EQ(At<double>(data[0], 40), 0.0);
    EXPECT_EQ(At<double>(data[0], 48), 0.0);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV000, 0\\.0000000, 0\\.0000000"), 1u) << CurveLog();
    EXPECT_EQ(Matches(CurveLog(), "DSGCV001"), 0u);
    EXPECT_NEAR(Data().GetCrossTrackError(), 0.0, 20.0);

    // Opened again, the field's track brings back the stored (zero) shifts.
    TrackAndErrorCurvedTrackLog().ResetAndStart();
    Around(FieldTag(catalog->Field()), Fix{72000.0, spacing});
    EXPECT_EQ(Matches(CurveLog(), "DSGCV013, 0\\.0000000, 0\\.0000000"), 1u) << CurveLog();
}

TEST_F(CurvedTaskTest, ClearingShiftsWithoutASegmentOnlyForgetsThemInMemory)
{
    Store(catalog->Field(), NorthPass(), 2000.0);
    EnterCurveMode(catalog->Field());
    // Driving east, across the passes: no segment is found.
    Fix across{80000.0, 50000.0, 90.0f};
    Around({}, across);
    ASSERT_EQ(Matches(CurveLog(), "DSGCV013, 2000\\.0000000, 0\\.0000000"), 1u) << CurveLog();
    const auto seen = Around(Command(MT_SHIFT_TRACK_CLEAR, 20, std::uint32_t{0}), across);
    EXPECT_TRUE(OfType(seen.count(kBusinessLogic) ? seen.at(kBusinessLogic) : std::vector<Bytes>{},
                       MT_GUIDANCE_CURVED_TRACK_DATA)
                    .empty());
    EXPECT_EQ(Matches(CurveLog(), "DSGCV000"), 0u);
    // With the shift forgotten, the pass beside the stored one is where it
    // was recorded, not 2 m east of it.
    Drive(60000.0, 64000.0, kSpacing, 0.0f);
    EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 1);
    EXPECT_NEAR(Data().GetCrossTrackError(), 0.0, 20.0);

    // The stored shift comes back when the track is opened again.
    TrackAndErrorCurvedTrackLog().ResetAndStart();
    Around(FieldTag(catalog->Field()), across);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV013, 2000\\.0000000, 0\\.0000000"), 1u) << CurveLog();
}

TEST_F(CurvedTaskTest, OnTrackMeansLessThanFourTenthsOfTheSpacingAway)
{
    const struct Case {
        double offset;  // east of the guided pass, mm
        std::uint8_t onLine;
    } cases[] = {{0.0, 1}, {3500.0, 1}, {-3900.0, 1}, {4100.0, 0}, {-4500.0, 0}};
    constexpr double spacing = 10000.0;
    Store(catalog->Field(), NorthPass());
    EnterCurveMode(catalog->Field(), spacing);
    Drive(40000.0, 46000.0, spacing, 0.0f);
    double north = 48000.0;
    for (const Case& c : cases) {
        Drive(north, north + 2000.0, spacing + c.offset, 0.0f);
        north += 4000.0;
        EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 1) << c.offset;
        EXPECT_NEAR(std::fabs(Data().GetCrossTrackError()), std::fabs(c.offset), 20.0) << c.offset;
        EXPECT_EQ(Data().GetOnLine(), c.onLine) << c.offset;
    }
}

TEST_F(CurvedTaskTest, TheSameFieldTagStillResetsTheModeAndReopensTheTrack)
{
    Store(catalog->Field(), NorthPass());
    EnterCurveMode(catalog->Field());
    Drive(60000.0, 64000.0, kSpacing, 0.0f);
    ASSERT_EQ(Data().GetGuidanceTrackDataValid(), 1);
    TrackAndErrorCurvedTrackLog().ResetAndStart();
    const auto seen = Around(FieldTag(catalog->Field()), Fix{66000.0, kSpacing});
    EXPECT_EQ(Matches(CurveLog(), "DSGCV022"), 1u);
    EXPECT_EQ(Matches(CurveLog(), "DSGCV014"), 1u) << "the track was opened again";
    const std::vector<Bytes> alarms = OfType(seen.at(kBusinessLogic), MT_ALARM_CT_DATA_EXIST);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0][20], 1) << "the field has stored points";
    // The reset forgot the segment: this fix found it again.
    EXPECT_EQ(Matches(CurveLog(), "DSGCV008"), 1u);
}

TEST_F(CurvedTaskTest, RecordingAskedForWhileTheAppsDataAreNotSafeStaysOff)
{
    Store(catalog->Field(), NorthPass());
    EnterCurveMode(catalog->Field());
    Drive(60000.0, 62000.0, kSpacing, 0.0f);
    driver.SendAppsDataAvailability(ADAS_UNLOADING);
    TrackAndErrorCurvedTrackLog().ResetAndStart();
    Around(Command(MT_CURVED_TRACK_RECORD_STATUS, 20, std::uint32_t{2}), Fix{64000.0, kSpacing});
    EXPECT_EQ(Matches(CurveLog(), "DSGCV003, 2\\b"), 1u) << CurveLog();
    EXPECT_EQ(Matches(CurveLog(), "DSGCV002, 2"), 0u);
    // The field's track is closed: nothing is navigated.
    EXPECT_EQ(Data().GetGuidanceTrackDataValid(), 0);
}

}  // namespace
