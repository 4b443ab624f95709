// A field's recorded curved track in the real spatial catalog and layer files
// of a temporary data root, with the spatial library task held by the test:
// it takes the background save requests off the task's queue and serves them
// through the task's own handling when it chooses.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedTrackSpatialInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

constexpr double kLatitude = 45.0;
constexpr double kLongitude = -93.0;
constexpr std::uint8_t kCurveTrackType = 4;

// The task's handling of a request, without its thread.
class HeldSpatialLibraryTask : public SpatialLibraryTask {
public:
    using SpatialLibraryTask::ProcessMessage;
};

class RecordedTrackStorageTest : public ::testing::Test {
protected:
    RecordedTrackStorageTest()
    {
        m_queue = MsgQCreate(32, 64);
        MsgQSetName(m_queue, "AcSpatialLibaryQ");
        CTSpatialInterfaceLog().ResetAndStart();
    }
    ~RecordedTrackStorageTest() override
    {
        SpatialLayerSetWriteHook({});
        if (m_queue != 0)
            MsgQDelete(m_queue);
        FSSetDataRoot(m_previousRoot);
    }

    // Serves the next background save request, failing it when asked;
    // false when none waits.
    bool Serve(bool fail = false)
    {
        std::uint8_t bytes[64] = {};
        const int n = MsgQReceive(m_queue, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        if (fail)
            SpatialLayerSetWriteHook([](FSSafeWriteStep step) { return step == FSSafeWriteStep::TempWritten; });
        m_task.ProcessMessage(IPCMessage(bytes, std::size_t(n)));
        SpatialLayerSetWriteHook({});
        return true;
    }
    int Pending() const { return MsgQGetCount(m_queue); }
    static std::string Log() { return testsupport::HistoryText(CTSpatialInterfaceLog()); }
    bool FieldHasItem() { return SpatialCatalogManager::GetInstance().FindCollection(field, kCurveTrackType) == SC_SUCCESS; }
    // The layer files of the field's curved track, name and bytes.
    std::vector<std::pair<std::string, std::string>> LayerFiles()
    {
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_catalog.FieldFolder(field))) {
            if (!entry.is_regular_file() || entry.path().extension() == ".SpatialCatalog")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(entry.path().filename().string(),
                               std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    std::string m_previousRoot = FSGetDataRoot();
    testsupport::CatalogRoot m_catalog{true};
    const BDC_ERID field = m_catalog.Field();
    std::uint32_t m_queue = 0;
    HeldSpatialLibraryTask m_task;
};

struct Point {
    double x;
    double y;
    float rollCosine;
};

// Points as a recording gives them, with the values a reader must treat as
// unusable among them.
std::vector<Point> Recording(std::size_t count)
{
    std::vector<Point> points;
    for (std::size_t i = 0; i < count; ++i)
        points.push_back({1000.0 / 3.0 * double(i) + 0.1, -250.0 * std::sin(double(i) / 50.0),
                          float(std::cos(double(i) / 100.0))});
    points[100].rollCosine = GuidanceRecordedDataInterface::kEndMarker;
    points[500].x = points[500].y = std::numeric_limits<double>::max();
    return points;
}

TEST_F(RecordedTrackStorageTest, AThousandPointsComeBackBitForBitFromAFreshStorage)
{
    const std::vector<Point> points = Recording(1000);
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
        EXPECT_TRUE(FieldHasItem()) << "a field without an item gets one";
        for (const Point& p : points) {
            ASSERT_TRUE(storage.AppendPoint(p.x, p.y, p.rollCosine));
            // Every 20th point asks for a background save; the task serves it.
            if (storage.GetPointCount() % 20 == 0) {
                ASSERT_TRUE(Serve()) << storage.GetPointCount();
            }
        }
        EXPECT_EQ(Pending(), 0);
        storage.Release();
    }
    CurvedTrackRecordedDataInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, 1000, 0.0, 0.0)) << Log();
    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(reloaded.GetOrigin(latitude, longitude));
    EXPECT_NEAR(latitude, kLatitude, 1e-9);
    EXPECT_NEAR(longitude, kLongitude, 1e-9);
    std::uint32_t count = 0;
    ASSERT_EQ(reloaded.GetPointCount(count), 1);
    ASSERT_EQ(count, points.size());
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        float rollCosine = 0.0f;
        std::uint8_t unusable = 0;
        ASSERT_EQ(reloaded.ReadPointWithEndTest(i, x, y, rollCosine, unusable), 1) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(points[i].x)) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(points[i].y)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rollCosine), std::bit_cast<std::uint32_t>(points[i].rollCosine)) << i;
        EXPECT_EQ(unusable, i == 100 || i == 500 ? 1 : 0) << i;
    }
    reloaded.Release();
}

TEST_F(RecordedTrackStorageTest, TheBreakTestMarksWhatCannotBeSteeredBy)
{
    const double big = std::numeric_limits<double>::max();
    const struct Case {
        double x, y;
        float rollCosine;
        bool unusable;
    } cases[] = {
        {1.0, 2.0, 0.98f, false},
        {1.0, 2.0, 999.9f, true},
        {1.0, 2.0, 989.8f, false},
        {1.0, 2.0, 990.0f, true},
        {big, big, 1.0f, true},
        {big, 2.0, 1.0f, false},
        {std::nan(""), 2.0, 1.0f, true},
        {1.0, std::numeric_limits<double>::infinity(), 1.0f, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurvedTrackRecordedDataRead::IsUnusable(c.x, c.y, c.rollCosine), c.unusable)
            << c.x << ", " << c.y << ", " << c.rollCosine;
}

TEST_F(RecordedTrackStorageTest, PointsWaitInTheBufferWhileTheLayerIsSaved)
{
    CurvedTrackSpatialInterface storage;
    ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 0);
    ASSERT_TRUE(storage.AppendPoint(19, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 1) << "the 20th point starts a save";
    EXPECT_TRUE(storage.IsBackgroundSaveActive());
    for (int i = 20; i < 25; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 0.0, 1.0f));
    EXPECT_NE(Log().find("AppendPoint BUFFERED 0024, 24.0000000, 0.0000000"), std::string::npos) << Log();
    // One index over the layer's part and the buffer.
    for (std::uint32_t i = 0; i < 25; ++i) {
        double x = -1.0, y = -1.0;
        float rollCosine = 0.0f;
        ASSERT_TRUE(storage.GetPoint(i, x, y, rollCosine)) << i;
        EXPECT_EQ(x, double(i));
        EXPECT_EQ(rollCosine, 1.0f);
    }
    EXPECT_NE(Log().find("GetPoint BUFFERED 0024, 24.0000000"), std::string::npos);
    double x = 0.0, y = 0.0;
    float rollCosine = 0.0f;
    EXPECT_FALSE(storage.GetPoint(25, x, y, rollCosine));

    ASSERT_TRUE(Serve());
    for (int i = 25; i < 39; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 0);
    ASSERT_TRUE(storage.AppendPoint(39, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 1) << "the 40th point starts the next";
    ASSERT_TRUE(Serve());
    storage.Release();
}

// Only the 300 buffered points of a track kept in memory: the 301st is
// refused and not counted, and nothing is ever saved.
TEST_F(RecordedTrackStorageTest, ABufferOnlyTrackHoldsThreeHundredPointsAndNeverSaves)
{
    CurvedTrackSpatialInterface storage;
    storage.SetPersistent(false);
    storage.SetInitialized(true);
    for (std::uint32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 2.0 * i, 0.5f)) << i;
    EXPECT_FALSE(storage.AppendPoint(300, 600.0, 0.5f));
    EXPECT_EQ(storage.GetPointCount(), 300u);
    EXPECT_NE(Log().find("AppendPoint 0300 FAIL BUFFER - size 300"), std::string::npos) << Log();
    EXPECT_EQ(Pending(), 0);
    EXPECT_FALSE(storage.SaveField());
    double x = 0.0, y = 0.0;
    float rollCosine = 0.0f;
    ASSERT_TRUE(storage.GetPoint(299, x, y, rollCosine));
    EXPECT_EQ(y, 598.0);
    EXPECT_FALSE(FieldHasItem());
}

// The points of a background save that failed stay unsaved: the next save
// writes them, and a fresh storage finds them all.
TEST_F(RecordedTrackStorageTest, AFailedBackgroundSaveLeavesThePointsForTheNextSave)
{
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(storage.AppendPoint(i, 1.0, 1.0f));
        ASSERT_TRUE(Serve(true));
        EXPECT_FALSE(storage.IsBackgroundSaveActive());
        EXPECT_TRUE(storage.SaveField()) << Log();
        EXPECT_NE(Log().find("points kept unsaved"), std::string::npos) << Log();
        ASSERT_TRUE(Serve());
        storage.Release();
    }
    CurvedTrackSpatialInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, kLatitude, kLongitude));
    EXPECT_EQ(reloaded.GetPointCount(), 20u);
}

// With the save task gone while it held the layer, a save neither waits for
// ever nor loses points: the layer is taken back and written here.
TEST_F(RecordedTrackStorageTest, ASaveTaskThatIsGoneIsNotWaitedForAndNothingIsLost)
{
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(storage.AppendPoint(i, 1.0, 1.0f));
        ASSERT_TRUE(storage.IsBackgroundSaveActive());
        MsgQDelete(m_queue);
        m_queue = 0;
        ASSERT_TRUE(storage.AppendPoint(20, 1.0, 1.0f));
        EXPECT_TRUE(storage.SaveField());
        EXPECT_NE(Log().find("layer taken back"), std::string::npos) << Log();
        EXPECT_NE(Log().find("saving directly"), std::string::npos);
        EXPECT_NE(Log().find("SaveField Spatial Library save layer status 0"), std::string::npos);
        storage.Release();
    }
    CurvedTrackSpatialInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, kLatitude, kLongitude));
    EXPECT_EQ(reloaded.GetPointCount(), 21u);
}

TEST_F(RecordedTrackStorageTest, TheCatalogItemFollowsTheTrack)
{
    {
        CurvedTrackSpatialInterface storage;
        EXPECT_FALSE(storage.Initialize(field, CurvedTrackSpatialInterface::kNoOrigin, kLongitude));
        EXPECT_NE(Log().find("CatalogSetup Unable to GetCurveTrackLayers - FAIL"), std::string::npos) << Log();
        EXPECT_FALSE(FieldHasItem()) << "no origin, no item";
        EXPECT_FALSE(storage.AppendPoint(1.0, 1.0, 1.0f));
    }
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
        EXPECT_TRUE(FieldHasItem());
        storage.Release();
        EXPECT_FALSE(FieldHasItem()) << "a track that never got a point loses its item";
        EXPECT_NE(Log().find("Release deleted 0 point field success"), std::string::npos);
    }
    CurvedTrackSpatialInterface storage;
    ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
    storage.SetBackgroundSave(false);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 1.0, 1.0f));
    ASSERT_TRUE(storage.SaveField());
    const auto files = LayerFiles();
    ASSERT_FALSE(files.empty());
    EXPECT_FALSE(storage.SaveField());
    EXPECT_NE(Log().find("SaveField FAIL not initialized or no new points"), std::string::npos);
    EXPECT_EQ(LayerFiles(), files) << "no new points, files untouched";
    ASSERT_TRUE(storage.SetShifts(1500.0, -250.0));
    double east = 0.0, north = 0.0;
    ASSERT_TRUE(storage.GetShifts(east, north));
    EXPECT_NEAR(east, 1500.0, 1e-6);
    EXPECT_NEAR(north, -250.0, 1e-6);
    storage.Release();
    EXPECT_TRUE(FieldHasItem());
    EXPECT_EQ(Pending(), 0);
}

TEST_F(RecordedTrackStorageTest, EndMarkersCloseTheLine)
{
    CurvedTrackRecordedDataInterface track;
    ASSERT_TRUE(track.Initialize(field, 1000, kLatitude, kLongitude));
    // On an empty track the marker stands at (0, 0) and is saved at once,
    // background saving or not.
    ASSERT_TRUE(track.AppendEndMarker());
    EXPECT_EQ(Pending(), 0);
    EXPECT_NE(Log().find("SaveField Spatial Library save layer status 0"), std::string::npos) << Log();
    ASSERT_TRUE(track.AppendPoint(1200.0, 3400.0, 0.99f));
    ASSERT_TRUE(track.AppendEndMarker());
    ASSERT_TRUE(track.AppendEndMarker());
    const Point expected[] = {{0.0, 0.0, 999.9f}, {1200.0, 3400.0, 0.99f}, {1200.0, 3400.0, 999.9f},
                              {1200.0, 3400.0, 999.9f}};
    std::uint32_t count = 0;
    track.GetPointCount(count);
    ASSERT_EQ(count, std::size(expected));
    for (std::uint32_t i = 0; i < count; ++i) {
        double x = 0.0, y = 0.0;
        float rollCosine = 0.0f;
        ASSERT_EQ(track.ReadPoint(i, x, y, rollCosine), 1);
        EXPECT_EQ(x, expected[i].x) << i;
        EXPECT_EQ(y, expected[i].y) << i;
        EXPECT_EQ(rollCosine, expected[i].rollCosine) << i;
    }
    track.Release();
}

}  // namespace
