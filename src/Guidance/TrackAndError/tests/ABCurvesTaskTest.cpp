// The AB curves mode on its own, on the test's thread: curves stored in the
// field's real catalog item and layer files, fixes handed to the mode as the
// task hands them, and what it sends read back from the guidance queues.
// Boost.Geometry is the reference for distances and crossings.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/segment.hpp>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TrackAndError/ABCurvesTask.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"

namespace bg = boost::geometry;
using BPoint = bg::model::d2::point_xy<double>;
using BLine = bg::model::linestring<BPoint>;
using BSegment = bg::model::segment<BPoint>;

// The mode's generation state, set as the task's fixes would leave it.
class ABCurvesTaskProbe {
public:
    static void Generating(ABCurvesTask& mode, std::uint8_t count)
    {
        mode.m_generating = true;
        mode.m_generationCount = count;
    }
    static void RequestTracks(ABCurvesTask& mode)
    {
        mode.m_generateTracks = true;
        mode.m_generationCount = 0;
    }
};

namespace {

constexpr double kLatitudeA = 45.0;
constexpr double kLongitudeA = -93.0;
constexpr double kSpacing = 3000.0;
const char* const kQueues[] = {"GdBusinessLogicQ", "GdMapSupportQ", "GdTurnPredictQ", "GdTrackTonesQ"};

struct P {
    double east;
    double north;
    bool marker = false;
};

using Bytes = std::vector<std::uint8_t>;

class Parent : public TrackingModeParent, public CurvedTrackParent {
public:
    std::uint32_t GetClientQueue(std::uint32_t client) const override
    {
        return client < std::size(kQueues) ? MsgQFindByName(kQueues[client]) : 0;
    }
    IPCDataObjectManagerList* GetManagerList() override { return nullptr; }
    GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const override { return nullptr; }
    std::uint32_t GetTrackingModeNumber() const override { return 4; }
    bool GetGuidancePosition(GPSPosition& out, bool) const override
    {
        out = position;
        return out.IsLatLonSet();
    }
    bool GetAlternatePredictedSegments(SegmentListMessage&) const override { return false; }
    void GetImplementLocalOffsets(double&, double&) override {}
    void ResetAlternateHistory(bool) override {}

    GPSPosition position{GPSPosition::UNITS_MILLIMETRES};
};

GPSPosition PointA()
{
    GPSPosition a(GPSPosition::UNITS_MILLIMETRES);
    a.SetLatitude(kLatitudeA);
    a.SetLongitude(kLongitudeA);
    return a;
}

// A position north and east of A in mm.
GPSPosition At(double north, double east, float heading)
{
    GPSPosition p(GPSPosition::UNITS_MILLIMETRES);
    EXPECT_TRUE(PointA().OffsetBy(p, north, east));
    p.SetHeading(heading);
    return p;
}

std::vector<P> NorthLine(double length, double step)
{
    std::vector<P> points;
    for (double north = 0.0; north <= length + 0.5; north += step)
        points.push_back({0.0, north});
    return points;
}

// An arc of the given radius from A, heading north and bending right.
std::vector<P> Arc(double radius, double length, double step)
{
    std::vector<P> points;
    for (double s = 0.0; s <= length + 0.5; s += step) {
        const double angle = s / radius;
        points.push_back({radius - radius * std::cos(angle), radius * std::sin(angle)});
    }
    return points;
}

class ABCurvesTaskTest : public ::testing::Test {
protected:
    // The save looks up the task's own row for its priority, as on the
    // device where the application rows are loaded before guidance starts.
    static void SetUpTestSuite() { TaskDBLoadTaskParams(TASKDB_GROUP_APPLICATION, TaskDBApplicationTasks); }

    void SetUp() override
    {
        ABCurvesLog().ResetAndStart();
        for (std::size_t i = 0; i < std::size(kQueues); ++i) {
            queues[i] = MsgQCreate(256, 64);
            ASSERT_EQ(MsgQSetName(queues[i], kQueues[i]), 0);
        }
        TrackingModeTask::AppsDataNotSafeFlag = 0;
        TrackAndErrorData& data = GetSystemTrackAndErrorData();
        data.Reset();
        data.SetTrackSpacing(kSpacing);
        mode = std::make_unique<ABCurvesTask>();
        mode->SetParent(&parent);
        mode->SetCurvedParent(&parent);
        mode->SetFieldTagId(field);
        curve = AddCurve();
    }

    void TearDown() override
    {
        mode.reset();
        TrackingModeTask::AppsDataNotSafeFlag = 1;
        for (std::uint32_t queue : queues)
            MsgQDelete(queue);
        GetSystemTrackAndErrorData().Reset();
    }

    BDC_ERID AddCurve()
    {
        BDC_ERID id;
        EXPECT_EQ(SpatialCatalogManager::GetInstance().AddABCurve(field, &id), 1u);
        return id;
    }

    // Track 0 written into the item as a recording leaves it, with A.
    void StoreTrackZero(const std::vector<P>& points)
    {
        ABCurvesRecordedDataInterface storage;
        ASSERT_TRUE(storage.Initialize(field, curve, 1000));
        ASSERT_TRUE(storage.SetAPoint(kLatitudeA, kLongitudeA));
        ASSERT_TRUE(storage.BeginTrack(0));
        ASSERT_TRUE(storage.AppendEndMarker());
        for (const P& p : points)
            ASSERT_TRUE(storage.AppendPoint(p.east, p.north, 1.0f));
        ASSERT_TRUE(storage.SaveField());
        storage.Release();
    }

    void Load()
    {
        mode->SetABCurveTagId(curve);
        ASSERT_TRUE(mode->IsCurveLoaded()) << Log();
    }

    // A track written straight into the mode's storage.
    void Write(std::int32_t track, const std::vector<P>& points)
    {
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        ASSERT_TRUE(data.BeginTrack(track)) << track;
        ASSERT_TRUE(data.SelectTrack(track));
        ASSERT_TRUE(data.AppendEndMarker());
        for (const P& p : points) {
            if (p.marker)
                ASSERT_TRUE(data.AppendEndMarker());
            else
                ASSERT_TRUE(data.AppendPoint(p.east, p.north, 1.0f));
        }
        ASSERT_TRUE(data.SelectTrack(track));
    }

    // A fresh curve in the mode's storage holding only track 0.
    void FreshTrackZero(const std::vector<P>& points)
    {
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        data.Release();
        ASSERT_TRUE(data.Initialize(field, AddCurve(), 1000));
        Write(0, points);
    }

    std::uint32_t PointCount(std::int32_t track)
    {
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        std::uint32_t count = 0;
        if (data.SelectTrack(track))
            data.GetPointCount(count);
        return count;
    }

    std::vector<P> Points(std::int32_t track)
    {
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        std::vector<P> points;
        const std::uint32_t n = PointCount(track);
        for (std::uint32_t i = 1; i < n; ++i) {
            P p{};
            float roll = 0.0f;
            if (data.ReadPoint(i, p.east, p.north, roll) == 1)
                points.push_back(p);
        }
        return points;
    }

    void GenerateAll()
    {
        for (int i = 0; i < 20000 && mode->IsGenerationPending(); ++i)
            mode->GenerateTracks();
        ASSERT_FALSE(mode->IsGenerationPending());
    }

    // The mode's fix, as the task hands it on.
    bool Fix(double north, double east, float heading)
    {
        parent.position = At(north, east, heading);
        return mode->Navigate(parent.position);
    }

    std::vector<Bytes> Drain(std::size_t client)
    {
        std::vector<Bytes> messages;
        for (;;) {
            Bytes m(64);
            const int n = MsgQReceive(queues[client], m.data(), std::uint32_t(m.size()), 0);
            if (n <= 0)
                break;
            m.resize(std::size_t(n));
            messages.push_back(m);
        }
        return messages;
    }

    // The values of the business logic's boolean messages of a type, in order.
    std::vector<std::uint8_t> Flags(std::uint32_t type)
    {
        std::vector<std::uint8_t> values;
        for (const Bytes& m : Drain(0)) {
            std::uint32_t t = 0;
            std::memcpy(&t, m.data(), 4);
            if (t == type && m.size() > 20)
                values.push_back(m[20]);
        }
        return values;
    }

    static std::string Log() { return testsupport::HistoryText(ABCurvesLog()); }
    static std::vector<int> Numbers(const std::string& text, const std::string& pattern)
    {
        std::vector<int> numbers;
        const std::regex re(pattern);
        for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
            numbers.push_back(std::stoi((*it)[1]));
        return numbers;
    }
    static std::size_t Count(const std::string& text, const std::string& what)
    {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    std::string m_previousRoot = FSGetDataRoot();
    testsupport::CatalogRoot catalog{true};
    const BDC_ERID field = catalog.Field();
    BDC_ERID curve;
    std::uint32_t queues[std::size(kQueues)] = {};
    Parent parent;
    std::unique_ptr<ABCurvesTask> mode;
};

BLine ToLine(const std::vector<P>& points)
{
    BLine line;
    for (const P& p : points)
        line.push_back(BPoint(p.east, p.north));
    return line;
}

// ---- Generation -----------------------------------------------------------

// Five tracks on the left, then five on the right, each begun on its own
// fix, and one save after the tenth. Between corners every generated track
// runs its number of spacings from the curve. (Where the outer side's small
// gaps are closed by moving a segment's start, each track turns that segment
// by a little: on a 1 km radius with 10 m points that stays well inside a
// millimetre over five tracks.)
TEST_F(ABCurvesTaskTest, ASavedCurveGetsFiveTracksOnEachSideAndOneSave)
{
    const std::vector<P> arc = Arc(1000000.0, 300000.0, 10000.0);
    StoreTrackZero(arc);
    Load();
    Drain(0);
    mode->RegenerateABCurveTracks();
    GenerateAll();
    const std::string log = Log();
    EXPECT_EQ(Numbers(log, "DSGAB003, (-?\\d+)"), (std::vector<int>{1, 2, 3, 4, 5, -1, -2, -3, -4, -5})) << log;
    EXPECT_EQ(Numbers(log, "DSGAB021, (-?\\d+)"), (std::vector<int>{1, 2, 3, 4, 5, -1, -2, -3, -4, -5}));
    EXPECT_EQ(Count(log, "Saving ABCurves to flash"), 1u);
    std::vector<std::uint8_t> expected(10, 1);
    expected.push_back(0);
    EXPECT_EQ(Flags(MT_AB_CURVE_GENERATING_PATH), expected);
    EXPECT_EQ(mode->GetRecordedData().GetLeftTrackCount(), 5u);
    EXPECT_EQ(mode->GetRecordedData().GetRightTrackCount(), 5u);

    const BLine zero = ToLine(arc);
    for (std::int32_t k = -5; k <= 5; ++k) {
        if (k == 0)
            continue;
        const std::vector<P> track = Points(k);
        ASSERT_GE(track.size(), 20u) << k;
        // Left of the northward start for positive tracks.
        EXPECT_EQ(track.front().east < 0.0, k > 0) << k;
        std::size_t checked = 0;
        for (std::size_t i = 0; i + 1 < track.size(); ++i) {
            const double length = std::hypot(track[i + 1].east - track[i].east, track[i + 1].north - track[i].north);
            if (length < 5000.0)
                continue;
            const BPoint middle((track[i].east + track[i + 1].east) / 2.0, (track[i].north + track[i + 1].north) / 2.0);
            EXPECT_NEAR(bg::distance(middle, zero), std::abs(k) * kSpacing, 1.0) << k << " segment " << i;
            ++checked;
        }
        EXPECT_GE(checked, 20u) << k;
    }

    // A fresh storage finds them in the layer files.
    const BDC_ERID id = curve;
    mode.reset();
    ABCurvesRecordedDataInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, id, 1000));
    EXPECT_EQ(reloaded.GetLeftTrackCount(), 5u);
    EXPECT_EQ(reloaded.GetRightTrackCount(), 5u);
    EXPECT_NEAR(reloaded.GetStoredTrackSpacing(), kSpacing, 100.0);
    reloaded.Release();
}

// A track +4 that crosses +3 is deleted and bounds the positive side: the
// burst ends at once with a save, and on track 4 nothing more is made.
TEST_F(ABCurvesTaskTest, AFailedTrackBecomesItsSidesLimit)
{
    StoreTrackZero(NorthLine(100000.0, 10000.0));
    Load();
    for (std::int32_t k = 1; k <= 3; ++k) {
        std::vector<P> track;
        for (const P& p : NorthLine(100000.0, 10000.0))
            track.push_back({-k * kSpacing, p.north});
        Write(k, track);
    }
    std::vector<P> crossing;
    for (const P& p : NorthLine(100000.0, 10000.0))
        crossing.push_back({p.north == 50000.0 ? -2000.0 : -4 * kSpacing, p.north});
    Write(4, crossing);
    mode->GetRecordedData().SelectTrack(99);
    Drain(0);
    ABCurvesTaskProbe::Generating(*mode, 1);
    mode->GenerateTracks();
    std::string log = Log();
    EXPECT_NE(log.find("DSGAB015 previous track"), std::string::npos) << log;
    EXPECT_NE(log.find("DSGAB022, 4"), std::string::npos);
    EXPECT_EQ(mode->GetPositiveLimit(), 4);
    EXPECT_FALSE(mode->GetRecordedData().TrackExists(4));
    EXPECT_EQ(Count(log, "Saving ABCurves to flash"), 1u);
    EXPECT_EQ(Flags(MT_AB_CURVE_GENERATING_PATH), (std::vector<std::uint8_t>{0}));
    EXPECT_FALSE(mode->IsGenerationPending());

    ABCurvesLog().ResetAndStart();
    mode->SetCurrentTrackNumber(4);
    ABCurvesTaskProbe::RequestTracks(*mode);
    mode->GenerateTracks();
    log = Log();
    EXPECT_NE(log.find("DSGAB006"), std::string::npos) << log;
    EXPECT_EQ(log.find("DSGAB003"), std::string::npos);
    EXPECT_EQ(Flags(MT_AB_CURVE_GENERATING_PATH), (std::vector<std::uint8_t>{0}));
}

// ---- Checks -----------------------------------------------------------------

TEST_F(ABCurvesTaskTest, ValidationRefusesWhatCannotBeDriven)
{
    StoreTrackZero(NorthLine(30000.0, 10000.0));
    Load();
    const struct Case {
        const char* name;
        std::vector<P> points;
        bool valid;
        const char* line;
    } cases[] = {
        {"two points", {{0, 0}, {0, 10000}}, false, "DSGAB013"},
        {"a break after the first point", {{0, 0}, {0, 10000}, {0, 0, true}, {0, 20000}, {0, 30000}}, false,
         "DSGAB014"},
        {"a self-crossing", {{0, 0}, {0, 20000}, {10000, 20000}, {10000, 10000}, {-5000, 10000}}, false, "DSGAB015"},
        {"an end on an earlier segment", {{0, 0}, {0, 20000}, {10000, 20000}, {10000, 10000}, {0, 10000}}, false,
         "DSGAB015"},
        {"a hairpin of two neighbours", {{0, 0}, {0, 20000}, {100, 0}}, true, "DSGAB011"},
        {"a straight pass", {{0, 0}, {0, 10000}, {0, 20000}, {0, 30000}}, true, "DSGAB011"},
    };
    for (const Case& c : cases) {
        FreshTrackZero(c.points);
        ABCurvesLog().ResetAndStart();
        EXPECT_EQ(mode->ValidateTrack(true, false, false), c.valid) << c.name << "\n" << Log();
        EXPECT_NE(Log().find(c.line), std::string::npos) << c.name;
    }
}

// A hook at the start of a track is cut off at its turning point.
TEST_F(ABCurvesTaskTest, AHookAtTheStartIsCutAtItsTurningPoint)
{
    StoreTrackZero(NorthLine(30000.0, 10000.0));
    Load();
    const struct Case {
        const char* name;
        std::vector<P> points;
        std::uint32_t removed;
    } cases[] = {
        {"between segments 1 and 2",
         {{0, 0}, {0, -5000}, {0, 10000}, {0, 20000}, {0, 30000}, {0, 40000}}, 1},
        {"between segments 2 and 3",
         {{0, 0}, {0, -5000}, {0, -10000}, {0, 10000}, {0, 20000}, {0, 30000}, {0, 40000}}, 2},
        {"none", {{0, 0}, {0, 10000}, {0, 20000}, {0, 30000}}, 0},
    };
    for (const Case& c : cases) {
        FreshTrackZero(c.points);
        const std::uint32_t before = PointCount(0);
        mode->GetRecordedData().SelectTrack(0);
        EXPECT_EQ(mode->RemoveHook(before), before - c.removed) << c.name;
        const std::vector<P> left = Points(0);
        ASSERT_EQ(left.size(), c.points.size() - c.removed) << c.name;
        EXPECT_EQ(left.front().north, c.points[c.removed].north) << c.name;
    }
}

// A turn back in one corner whose return leg runs closer than a spacing
// beside the way out is too tight to drive beside.
TEST_F(ABCurvesTaskTest, AReturnLegCloserThanASpacingIsTooTight)
{
    StoreTrackZero(NorthLine(30000.0, 10000.0));
    Load();
    const struct Case {
        double apart;
        bool passes;
    } cases[] = {{0.9 * kSpacing, false}, {1.0 * kSpacing, true}, {2.0 * kSpacing, true}};
    for (const Case& c : cases) {
        std::vector<P> points = NorthLine(50000.0, 10000.0);
        for (double north = 40000.0; north >= -0.5; north -= 10000.0)
            points.push_back({c.apart, north});
        FreshTrackZero(points);
        ABCurvesLog().ResetAndStart();
        EXPECT_EQ(mode->CheckTooTightInside(PointCount(0)), c.passes) << c.apart;
        EXPECT_EQ(Log().find("FOUND TOO TIGHT INSIDE TRACK") == std::string::npos, c.passes) << c.apart;
    }
}

// Both crossing checks against Boost.Geometry on random polylines: the
// self-crossing check against every pair of segments that are not
// neighbours, the neighbour check against the whole of both tracks.
TEST_F(ABCurvesTaskTest, TheCrossingChecksAgreeWithBoostGeometry)
{
    StoreTrackZero(NorthLine(30000.0, 10000.0));
    Load();
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> coordinate(-50000.0, 50000.0);
    const auto polyline = [&](std::size_t n) {
        std::vector<P> points;
        for (std::size_t i = 0; i < n; ++i)
            points.push_back({coordinate(random), coordinate(random)});
        return points;
    };
    int crossing = 0, clear = 0;
    for (int round = 0; round < 60; ++round) {
        const std::vector<P> zero = polyline(3 + round % 5);
        const std::vector<P> one = polyline(3 + round % 4);
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        data.Release();
        ASSERT_TRUE(data.Initialize(field, AddCurve(), 1000));
        Write(0, zero);
        Write(1, one);

        bool selfCrossing = false;
        for (std::size_t i = 0; i + 1 < zero.size(); ++i)
            for (std::size_t j = i + 2; j + 1 < zero.size(); ++j)
                selfCrossing = selfCrossing ||
                               bg::intersects(BSegment(BPoint(zero[i].east, zero[i].north),
                                                       BPoint(zero[i + 1].east, zero[i + 1].north)),
                                              BSegment(BPoint(zero[j].east, zero[j].north),
                                                       BPoint(zero[j + 1].east, zero[j + 1].north)));
        data.SelectTrack(0);
        EXPECT_EQ(mode->CheckSelfCrossing(PointCount(0)), !selfCrossing) << round;
        data.SelectTrack(1);
        const bool crossesZero = bg::intersects(ToLine(one), ToLine(zero));
        EXPECT_EQ(mode->CheckCrossingPreviousTrack(PointCount(1)), !crossesZero) << round;
        (crossesZero ? crossing : clear) += 1;
    }
    // Both outcomes were met.
    EXPECT_GT(crossing, 5);
    EXPECT_GT(clear, 5);
}

// ---- Recording --------------------------------------------------------------

class ABCurvesRecordingTest : public ABCurvesTaskTest {
protected:
    // Fixes every 2 m along the legs (east, north targets) from A.
    void Drive(const std::vector<P>& legs)
    {
        P at{0.0, 0.0};
        for (const P& to : legs) {
            const double length = std::hypot(to.east - at.east, to.north - at.north);
            const float heading = static_cast<float>(std::fmod(
                std::atan2(to.east - at.east, to.north - at.north) * 57.29577951307855 + 360.0, 360.0));
            for (double s = 2000.0; s <= length + 0.5; s += 2000.0)
                Fix(at.north + (to.north - at.north) * s / length, at.east + (to.east - at.east) * s / length, heading);
            at = to;
        }
    }
    void Record(const std::vector<P>& legs)
    {
        Fix(0.0, 0.0, 0.0f);
        mode->SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_ON);
        Drive(legs);
        mode->SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_OFF);
    }
};

TEST_F(ABCurvesRecordingTest, ARecordingIsCheckedWhenItStops)
{
    const struct Case {
        const char* name;
        std::vector<P> legs;
        bool valid;
        const char* line;
    } cases[] = {
        {"a few metres", {{0, 4000}}, false, "DSGAB013"},
        {"a loop over itself", {{0, 100000}, {50000, 100000}, {50000, 50000}, {-50000, 50000}}, false, "DSGAB015"},
        {"a pass", {{0, 100000}}, true, "DSGAB000, 0"},
    };
    for (const Case& c : cases) {
        curve = AddCurve();
        Load();
        Drain(0);
        ABCurvesLog().ResetAndStart();
        Record(c.legs);
        const std::string log = Log();
        EXPECT_NE(log.find(c.line), std::string::npos) << c.name << "\n" << log;
        EXPECT_EQ(Flags(MT_AB_CURVE_VALIDATE), (std::vector<std::uint8_t>{c.valid ? std::uint8_t(1) : std::uint8_t(0)}))
            << c.name;
        if (!c.valid) {
            EXPECT_EQ(PointCount(0), 0u) << c.name;
            continue;
        }
        // The end extension is kept: B lies at the fifth point from the end.
        ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
        const std::uint32_t n = PointCount(0);
        ASSERT_GT(n, 6u);
        double east = 0.0, north = 0.0, bLatitude = 0.0, bLongitude = 0.0;
        float roll = 0.0f;
        ASSERT_EQ(data.ReadPoint(n - 5, east, north, roll), 1);
        ASSERT_TRUE(data.GetBPoint(bLatitude, bLongitude));
        GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
        ASSERT_TRUE(PointA().OffsetBy(b, north, east));
        double latitude = 0.0, longitude = 0.0;
        b.GetLatitude(latitude);
        b.GetLongitude(longitude);
        EXPECT_NEAR(bLatitude, latitude, 1e-9);
        EXPECT_NEAR(bLongitude, longitude, 1e-9);
        std::uint32_t segments = 0;
        data.GetNumberOfSegments(segments);
        EXPECT_EQ(segments, n - 1);
        mode->SaveABCurve();
    }
}

// A drive that crosses only the straight lead-in laid before its start: the
// lead-in's five points go and the curve passes.
TEST_F(ABCurvesRecordingTest, CrossingOnlyTheLeadInRemovesIt)
{
    Load();
    Record({{0, 60000}, {30000, 60000}, {30000, -60000}, {-10000, -60000}});
    const std::string log = Log();
    EXPECT_NE(log.find("DSGAB015"), std::string::npos) << log;
    EXPECT_NE(log.find("DSGAB000, 0"), std::string::npos) << log;
    EXPECT_EQ(Flags(MT_AB_CURVE_VALIDATE), (std::vector<std::uint8_t>{1}));
    for (const P& p : Points(0))
        EXPECT_FALSE(std::fabs(p.east) < 1000.0 && p.north < -10000.0) << p.east << ", " << p.north;
}

TEST_F(ABCurvesRecordingTest, WhileTheAppsDataAreNotSafeNothingIsRecorded)
{
    Load();
    Fix(0.0, 0.0, 0.0f);
    TrackingModeTask::AppsDataNotSafeFlag = 1;
    EXPECT_EQ(mode->SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_ON), 0);
    EXPECT_EQ(mode->GetRecordState(), static_cast<std::uint32_t>(RecordCurvedTrack::RECORD_OFF));
    EXPECT_NE(Log().find("DSGCV003, 2"), std::string::npos);
    double latitude = 1.0, longitude = 1.0;
    mode->GetRecordedData().GetOrigin(latitude, longitude);
    EXPECT_EQ(latitude, 0.0);
}

// Cancel writes back what the item held before: nothing after a new
// recording, the backed-up curve after an edit.
TEST_F(ABCurvesRecordingTest, CancelWritesBackTheCurveAsItWas)
{
    struct Attributes {
        double aLatitude = 0, aLongitude = 0, bLatitude = 0, bLongitude = 0, east = 0, north = 0;
        std::uint32_t segments = 0;
    };
    const auto read = [&](const BDC_ERID& id) {
        ABCurvesRecordedDataInterface storage;
        Attributes a;
        EXPECT_TRUE(storage.Initialize(field, id, 1000));
        storage.GetOrigin(a.aLatitude, a.aLongitude);
        storage.GetBPoint(a.bLatitude, a.bLongitude);
        storage.GetShifts(a.east, a.north);
        storage.GetNumberOfSegments(a.segments);
        storage.Release();
        return a;
    };
    // A new recording, cancelled.
    Load();
    Record({{0, 100000}});
    EXPECT_EQ(mode->CancelABCurve(nullptr), 1u);
    Attributes a = read(curve);
    EXPECT_EQ(a.aLatitude, 0.0);
    EXPECT_EQ(a.bLatitude, 0.0);
    EXPECT_EQ(a.segments, 0u);

    // A saved curve edited and cancelled.
    curve = AddCurve();
    Load();
    Record({{0, 100000}});
    mode->SaveABCurve();
    ABCurvesRecordedDataInterface& storage = mode->GetRecordedData();
    ASSERT_TRUE(storage.SetShifts(1200.0, -300.0));
    Attributes saved;
    storage.GetOrigin(saved.aLatitude, saved.aLongitude);
    storage.GetBPoint(saved.bLatitude, saved.bLongitude);
    storage.GetNumberOfSegments(saved.segments);
    Load();
    ASSERT_TRUE(mode->EditABCurve(nullptr));
    Record({{50000, 50000}});
    EXPECT_EQ(mode->CancelABCurve(nullptr), 1u);
    a = read(curve);
    EXPECT_EQ(a.aLatitude, saved.aLatitude);
    EXPECT_EQ(a.aLongitude, saved.aLongitude);
    EXPECT_EQ(a.bLatitude, saved.bLatitude);
    EXPECT_EQ(a.bLongitude, saved.bLongitude);
    // The item keeps shifts to a hundredth of a millimetre.
    EXPECT_NEAR(a.east, 1200.0, 0.02);
    EXPECT_NEAR(a.north, -300.0, 0.02);
    EXPECT_EQ(a.segments, saved.segments);
    EXPECT_NE(saved.segments, 0u);
}

// The apps data going while a curve is recorded: a good curve is kept as
// driven, a bad one and an edit leave the item as it was; the mode is empty
// afterwards.
TEST_F(ABCurvesRecordingTest, TheAppsDataGoingEndsARecording)
{
    const struct Case {
        const char* name;
        bool edit;
        std::vector<P> legs;
        bool kept;
    } cases[] = {
        {"a pass", false, {{0, 100000}}, true},
        {"a few metres", false, {{0, 4000}}, false},
        {"an edit", true, {{50000, 50000}}, false},
    };
    for (const Case& c : cases) {
        TrackingModeTask::AppsDataNotSafeFlag = 0;
        curve = AddCurve();
        double aLatitude = 0.0, aLongitude = 0.0, bLatitude = 0.0, bLongitude = 0.0;
        if (c.edit) {
            Load();
            Record({{0, 100000}});
            mode->SaveABCurve();
            ABCurvesRecordedDataInterface& data = mode->GetRecordedData();
            data.GetOrigin(aLatitude, aLongitude);
            data.GetBPoint(bLatitude, bLongitude);
            ASSERT_TRUE(mode->EditABCurve(nullptr));
        } else {
            Load();
        }
        Fix(0.0, 1000.0, 0.0f);
        mode->SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_ON);
        Drive(c.legs);
        mode->AppsDataNotSafe();
        EXPECT_EQ(TrackingModeTask::AppsDataNotSafeFlag, 1u) << c.name;
        EXPECT_FALSE(mode->IsCurveLoaded()) << c.name;
        EXPECT_EQ(mode->GetRecordState(), static_cast<std::uint32_t>(RecordCurvedTrack::RECORD_OFF)) << c.name;

        ABCurvesRecordedDataInterface stored;
        ASSERT_TRUE(stored.Initialize(field, curve, 1000)) << c.name;
        double latitude = 0.0, longitude = 0.0;
        stored.GetBPoint(latitude, longitude);
        std::uint32_t count = 0;
        stored.SelectTrack(0);
        stored.GetPointCount(count);
        if (c.kept) {
            EXPECT_GT(count, 6u) << c.name;
            EXPECT_NE(latitude, 0.0) << c.name;
        } else {
            EXPECT_EQ(latitude, bLatitude) << c.name;
            EXPECT_EQ(longitude, bLongitude) << c.name;
            stored.GetOrigin(latitude, longitude);
            EXPECT_EQ(latitude, aLatitude) << c.name;
            EXPECT_EQ(longitude, aLongitude) << c.name;
        }
        stored.Release();
    }
}

// Recording started on a curve whose storage never opened, then the apps
// data go: the fault is reported and the mode still resets, so guidance
// goes on.
TEST_F(ABCurvesRecordingTest, AppsDataGoingOverAnUnopenedCurveIsReportedAndReset)
{
    DebugHistorySevereLog().ResetAndStart();
    const std::uint8_t bytes[16] = {0x33, 0x12, 0x7a, 0x11, 0x9c, 0x40, 0x4e, 0x2b,
                                    0x80, 0x13, 0x5d, 0x66, 0xe1, 0x0f, 0x3a, 0x01};
    mode->SetABCurveTagId(BDC_ERID(bytes));
    Fix(0.0, 0.0, 0.0f);
    mode->SetCurvedTrackRecordingStatus(RecordCurvedTrack::RECORD_ON);
    ASSERT_EQ(mode->GetRecordState(), static_cast<std::uint32_t>(RecordCurvedTrack::RECORD_ON));
    mode->AppsDataNotSafe();
    EXPECT_NE(testsupport::HistoryText(DebugHistorySevereLog()).find("ABCurvesTask, 308"), std::string::npos);
    EXPECT_NE(Log().find("DSGAB020"), std::string::npos);
    EXPECT_EQ(mode->GetRecordState(), static_cast<std::uint32_t>(RecordCurvedTrack::RECORD_OFF));
    EXPECT_EQ(TrackingModeTask::AppsDataNotSafeFlag, 1u);
}

// A curve id that names no item of the field leaves the mode empty.
TEST_F(ABCurvesTaskTest, ACurveIdNamingNoItemLeavesTheModeEmpty)
{
    const std::uint8_t bytes[16] = {0x51, 0x02, 0x7a, 0x11, 0x9c, 0x40, 0x4e, 0x2b,
                                    0x80, 0x13, 0x5d, 0x66, 0xe1, 0x0f, 0x3a, 0x77};
    mode->SetABCurveTagId(BDC_ERID(bytes));
    EXPECT_FALSE(mode->IsCurveLoaded());
    EXPECT_FALSE(Fix(10000.0, 0.0, 0.0f));
    EXPECT_FALSE(mode->IsABCurveReady());
    mode->RegenerateABCurveTracks();
    EXPECT_FALSE(mode->IsGenerationPending());
}

// ---- Finding and following a track -------------------------------------------------

class ABCurvesGuidanceTest : public ABCurvesTaskTest {
protected:
    void Prepare(double spacing)
    {
        GetSystemTrackAndErrorData().SetTrackSpacing(spacing);
        StoreTrackZero(NorthLine(500000.0, 50000.0));
        Load();
        mode->RegenerateABCurveTracks();
        GenerateAll();
        ASSERT_EQ(mode->GetRecordedData().GetLeftTrackCount(), 5u);
        ASSERT_EQ(mode->GetRecordedData().GetRightTrackCount(), 5u);
        Drain(0);
        ABCurvesLog().ResetAndStart();
    }
};

// With tracks -5 to +5 at 100 m: track +7 is within 400 m of the outermost
// and is made; track +10 is not, which the business logic hears once.
TEST_F(ABCurvesGuidanceTest, ANeededTrackIsMadeOnlyWithinReach)
{
    const struct Case {
        std::int32_t track;
        bool generated;
    } cases[] = {{7, true}, {10, false}};
    for (const Case& c : cases) {
        curve = AddCurve();
        Prepare(100000.0);
        for (int i = 0; i < 3; ++i)
            Fix(250000.0, -c.track * 100000.0, 0.0f);
        const std::string log = Log();
        EXPECT_EQ(log.find("DSGAB003, 6") != std::string::npos, c.generated) << c.track << "\n" << log;
        EXPECT_EQ(Flags(MT_AB_CURVE_TOO_FAR), c.generated ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{1})
            << c.track;
        GenerateAll();
    }
}

// On a track: the guidance line is the segment under the vehicle; turning
// round on it or changing gear flips the direction; a shift moves B and
// clearing it brings B back; on-track below 0.4 spacings.
TEST_F(ABCurvesGuidanceTest, TheVehicleIsGuidedAlongItsTrack)
{
    Prepare(kSpacing);
    bool navigated = false;
    for (double north = 60000.0; north < 80000.0 && !navigated; north += 2000.0)
        navigated = Fix(north, -kSpacing - 200.0, 0.0f);
    ASSERT_TRUE(navigated) << Log();
    EXPECT_EQ(mode->GetCurrentTrackNumber(), 1);
    EXPECT_EQ(mode->GetCurrentSegmentId(), 2u);
    EXPECT_TRUE(mode->IsABCurveReady());
    TrackAndErrorData& data = GetSystemTrackAndErrorData();
    EXPECT_NEAR(std::fabs(data.GetCrossTrackError()), 200.0, 5.0);
    EXPECT_EQ(data.GetTrackNumber(), 1);

    // Shift and clear.
    ABCurvesRecordedDataInterface& storage = mode->GetRecordedData();
    double bLatitude = 0.0, bLongitude = 0.0;
    ASSERT_TRUE(storage.GetBPoint(bLatitude, bLongitude));
    ASSERT_TRUE(mode->ShiftTrack(1000.0));
    double east = 0.0, north = 0.0, latitude = 0.0, longitude = 0.0;
    storage.GetShifts(east, north);
    EXPECT_NEAR(east, 1000.0, 1e-6);
    storage.GetBPoint(latitude, longitude);
    EXPECT_GT(longitude, bLongitude);
    ASSERT_TRUE(mode->ClearShifts());
    storage.GetShifts(east, north);
    EXPECT_NEAR(east, 0.0, 1e-9);
    EXPECT_NEAR(north, 0.0, 1e-9);
    storage.GetBPoint(latitude, longitude);
    EXPECT_NEAR(latitude, bLatitude, 1e-12);
    EXPECT_NEAR(longitude, bLongitude, 1e-12);

    // The on-track band.
    const struct Band {
        double share;
        std::uint8_t onTrack;
    } bands[] = {{0.39, 1}, {0.4, 0}, {-0.39, 1}};
    for (const Band& b : bands) {
        data.SetCrossTrackError(b.share * kSpacing);
        ASSERT_TRUE(mode->CheckTrack());
        EXPECT_EQ(data.GetOnLine(), b.onTrack) << b.share;
    }

    // Turning round on the segment (north 50 to 100 m), then a gear change
    // against it.
    Fix(72000.0, -kSpacing, 0.0f);
    ASSERT_EQ(mode->GetCurrentSegmentId(), 2u);
    Fix(72500.0, -kSpacing, 180.0f);
    EXPECT_NE(Log().find("DSGCV092"), std::string::npos) << Log();
    EXPECT_EQ(mode->GetTravelDirection(), -1);
    mode->SetGear(1);
    Fix(71000.0, -kSpacing, 0.0f);
    EXPECT_NE(Log().find("DSGCV009, 1"), std::string::npos) << Log();
    EXPECT_EQ(mode->GetTravelDirection(), 1);
}

}  // namespace
