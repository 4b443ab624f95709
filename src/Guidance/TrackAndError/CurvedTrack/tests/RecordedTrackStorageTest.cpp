// A field's recorded curved track in the real spatial catalog and layer files
// of a temporary data root, with the spatial library task held by the test:
// it takes the background save requests off the task's queue and serves them
// through the task's own handling when it chooses.
#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CurvedTrack/ABCurvesRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedTrackLogs.hpp"
#include "CurvedTrack/CurvedTrackRecordedDataInterface.hpp"
#include "CurvedTrack/CurvedTrackSpatialInterface.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialItem.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "TestSupport/WaitFor.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryTask.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

// The origin handed to new tracks. Tests that reload a track compare the stored origin with these
// values.
constexpr double kLatitude = 45.0;
constexpr double kLongitude = -93.0;
constexpr std::uint8_t kCurveTrackType = 4;

// The task's handling of a request, without its thread.
class HeldSpatialLibraryTask : public SpatialLibraryTask {
public:
    using SpatialLibraryTask::ProcessMessage;
};

// Puts the test in the place of the library task's thread. Save requests collect in m_queue until
// Serve takes one, so a test decides how long the task holds the layer and whether the write
// succeeds. Nothing else empties the queue, so a background save that is not served stays active.
class RecordedTrackStorageTest : public ::testing::Test {
protected:
    RecordedTrackStorageTest()
    {
        m_queue = MsgQCreate(32, 64);
        // The storage finds the queue by this name, so it must match to the letter or no request
        // would arrive here. The 64 in the line above matches the size of the receive buffer in
        // Serve.
        MsgQSetName(m_queue, "AcSpatialLibaryQ");
        CTSpatialInterfaceLog().ResetAndStart();
        ABCurvesSpatialInterfaceLog().ResetAndStart();
    }
    ~RecordedTrackStorageTest() override
    {
        // The hook is set through a free function and outlives the fixture. Clearing it here keeps
        // a test that stopped early from making the next test's writes fail.
        SpatialLayerSetWriteHook({});
        // Zero means that a test has already deleted the queue itself.
        if (m_queue != 0)
            MsgQDelete(m_queue);
        FSSetDataRoot(m_previousRoot);
    }

    // Serves the next background save request, failing it when asked;
    // false when none waits.
    bool Serve(bool fail = false)
    {
        std::uint8_t bytes[64] = {};
        // A timeout of 0 returns at once. An empty queue and a receive error both end up as false.
        const int n = MsgQReceive(m_queue, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        // The hook answers true at the step where the temporary file has been written, and that
        // makes the save fail there. For other steps it answers false and the write goes on.
        if (fail)
            SpatialLayerSetWriteHook([](FSSafeWriteStep step) { return step == FSSafeWriteStep::TempWritten; });
        // Handled on the calling thread, so the save has succeeded or failed by the time Serve
        // returns. The result is true in both cases, because it tells that a request was taken and
        // not that it was written.
        m_task.ProcessMessage(IPCMessage(bytes, std::size_t(n)));
        SpatialLayerSetWriteHook({});
        return true;
    }
    int Pending() const { return MsgQGetCount(m_queue); }
    static std::string Log() { return testsupport::HistoryText(CTSpatialInterfaceLog()); }
    static std::string ABLog() { return testsupport::HistoryText(ABCurvesSpatialInterfaceLog()); }
    bool FieldHasItem() { return SpatialCatalogManager::GetInstance().FindCollection(field, kCurveTrackType) == SC_SUCCESS; }
    // The layer files of the field's curved track, name and bytes.
    std::vector<std::pair<std::string, std::string>> LayerFiles(const char* suffix = "")
    {
        // The suffix is looked for anywhere in the name: ".fdShape" also finds files kept as
        // ".fdShape.bad-...", and the empty default matches every name. Catalog files are left
        // out, so a comparison of two results covers the layers alone.
        std::vector<std::pair<std::string, std::string>> files;
        for (const auto& entry : std::filesystem::directory_iterator(m_catalog.FieldFolder(field))) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || entry.path().extension() == ".SpatialCatalog" ||
                name.find(suffix) == std::string::npos)
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            files.emplace_back(entry.path().filename().string(),
                               std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
        }
        // Directory order is unspecified. Sorting lets two snapshots be compared with ==.
        std::sort(files.begin(), files.end());
        return files;
    }

    // Five points written straight to the files.
    static void SaveFivePoints(CurvedTrackSpatialInterface& storage)
    {
        // With background saving off, SaveField writes the files before it returns and no request
        // has to be served. The setting stays off for the storage that was passed in.
        storage.SetBackgroundSave(false);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(storage.AppendPoint(i, 1.0, 1.0f));
        ASSERT_TRUE(storage.SaveField());
    }
    // Overwrites the field's one shape file with bytes no loader takes.
    std::string DamageShapeFile()
    {
        const auto shapes = LayerFiles(".fdShape");
        // Must be called before a damaged file has been kept aside, because the kept file matches
        // the same suffix and would make two. The empty name tells the caller that nothing was
        // damaged.
        if (shapes.size() != 1)
            return "";
        // The first half of the real content followed by stray text, so the file exists and begins
        // like a good one but breaks off.
        const std::string damaged = shapes[0].second.substr(0, shapes[0].second.size() / 2) + "cut short";
        std::ofstream(m_catalog.FieldFolder(field) / shapes[0].first, std::ios::binary | std::ios::trunc) << damaged;
        return shapes[0].first;
    }
    // The field's AB curve with A and B points, as the business logic adds it.
    BDC_ERID AddABCurve()
    {
        BDC_ERID id;
        // EXPECT and not ASSERT, because the fatal form needs a function that returns void.
        EXPECT_EQ(SpatialCatalogManager::GetInstance().AddABCurve(field, &id), 1u);
        return id;
    }
    // Writes a layer of the given number of shapes through the AB curve's moniker.
    void WriteABLayer(const BDC_ERID& curve, int shapes)
    {
        SpatialItemsCollection* collection = nullptr;
        ASSERT_EQ(SpatialCatalogManager::GetInstance().GetABCurveCollection(field, collection), SC_SUCCESS);
        collection->Lock();
        collection->Reset();
        // Takes the first item of the collection and checks that it is the curve asked for, so
        // this works for a field whose first AB curve is the one to write.
        SpatialItem* item = collection->GetNext();
        BDC_ERID id;
        item->GetERID(id);
        ASSERT_EQ(id, curve);
        LayerMoniker* moniker = item->GetLayerMoniker();
        LocalProjection projection(kLatitude, "mm");
        SpatialShapeLayer* layer = nullptr;
        SpatialLibraryManager::GetInstance()->CreateLineShapeLayer(&projection, layer);
        for (int i = 0; i < shapes; ++i) {
            SpatialShape* shape = nullptr;
            layer->AddShape(shape);
        }
        EXPECT_EQ(layer->SaveLayer(*moniker, 0), 0u);
        // Given back in the reverse order of taking: the layer, then the moniker through the item
        // it came from, then the collection that holds the item.
        SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
        item->ReleaseLayerMoniker(moniker);
        collection->Release();
    }

    // Members are initialized in the order they are declared. The old root has to be read before
    // m_catalog is constructed, and field needs m_catalog to exist.
    std::string m_previousRoot = FSGetDataRoot();
    testsupport::CatalogRoot m_catalog{true};
    const BDC_ERID field = m_catalog.Field();
    std::uint32_t m_queue = 0;
    HeldSpatialLibraryTask m_task;
};

// rollCosine has a second use: an end marker is stored as an ordinary point with a special value
// in this member.
struct Point {
    double x;
    double y;
    float rollCosine;
};

// Points as a recording gives them, with the values a reader must treat as
// unusable among them.
std::vector<Point> Recording(std::size_t count)
{
    // The count must be above 500, because points 100 and 500 are overwritten below without a
    // check. Point 100 becomes an end marker by its roll cosine alone and keeps its coordinates;
    // point 500 keeps its roll cosine and loses both coordinates.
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
    // 1000 points with a request at every 20th make 50 saves. Each is served before the next
    // append, so none is left when the track is released.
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
    // Opened with an origin of 0, 0 on purpose: the 45 and -93 read back below can then only come
    // from what was stored, not from these arguments.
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
        // Compared as bits, so the extreme values at point 500 and the marker at point 100 must
        // survive the files unchanged too.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(x), std::bit_cast<std::uint64_t>(points[i].x)) << i;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(y), std::bit_cast<std::uint64_t>(points[i].y)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(rollCosine), std::bit_cast<std::uint32_t>(points[i].rollCosine)) << i;
        // The conditional binds looser than ||, so 1 is expected at both indices and 0 everywhere
        // else.
        EXPECT_EQ(unusable, i == 100 || i == 500 ? 1 : 0) << i;
    }
    reloaded.Release();
}

// A layer file that exists but cannot be read is kept aside byte for byte;
// the empty track that takes its place is saved under the old name without
// touching it.
TEST_F(RecordedTrackStorageTest, AnUnreadableTrackFileIsKeptAsideAndNotOverwritten)
{
    {
        CurvedTrackSpatialInterface storage;
        ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
        SaveFivePoints(storage);
        storage.Release();
    }
    const std::string name = DamageShapeFile();
    ASSERT_FALSE(name.empty());
    // Taken after the damage and before the next setup, so the kept file is measured against the
    // damaged bytes and not the original ones.
    const auto damaged = LayerFiles(".fdShape");
    CurvedTrackSpatialInterface storage;
    // Setup succeeds in spite of the unreadable file and starts with no points; the five earlier
    // ones are not recovered.
    ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
    EXPECT_EQ(storage.GetPointCount(), 0u);
    EXPECT_NE(Log().find("LibrarySetup unreadable layer file (.fdShape) kept under a .bad- name"), std::string::npos)
        << Log();
    const auto kept = LayerFiles(".fdShape.bad-");
    ASSERT_EQ(kept.size(), 1u);
    // The inner replace puts a backslash before each dot of the file name, so that the dots match
    // literally. After the name come ".bad-", eight digits, a hyphen and six digits.
    EXPECT_TRUE(std::regex_match(kept[0].first, std::regex(std::regex_replace(name, std::regex(R"(\.)"), R"(\.)") +
                                                            R"(\.bad-\d{8}-\d{6})")))
        << kept[0].first;
    EXPECT_EQ(kept[0].second, damaged[0].second);
    storage.SetBackgroundSave(false);
    ASSERT_TRUE(storage.AppendPoint(7.0, 8.0, 1.0f));
    ASSERT_TRUE(storage.SaveField());
    // Compares names and bytes, so a second kept file, a renamed one or a changed one would all
    // fail here.
    EXPECT_EQ(LayerFiles(".fdShape.bad-"), kept);
    storage.Release();
    CurvedTrackSpatialInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, kLatitude, kLongitude));
    // One point, not six: the new track holds what was appended after the damage and nothing of
    // the old file.
    EXPECT_EQ(reloaded.GetPointCount(), 1u);
}

TEST_F(RecordedTrackStorageTest, TheBreakTestMarksWhatCannotBeSteeredBy)
{
    const double big = std::numeric_limits<double>::max();
    // The cases pin down three rules. The roll cosine limit lies above 989.8 and no higher than
    // 990.0, so the marker value 999.9 is caught with room to spare. The largest double counts
    // only when both coordinates have it; with y at 2.0 the point stays usable. A single NaN or
    // infinite coordinate is enough to reject a point.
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
    // Indices 0 to 18 make 19 points, one short of a save.
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 0);
    ASSERT_TRUE(storage.AppendPoint(19, 0.0, 1.0f));
    EXPECT_EQ(Pending(), 1) << "the 20th point starts a save";
    EXPECT_TRUE(storage.IsBackgroundSaveActive());
    // The request has not been served, so the layer still belongs to the task and points 20 to 24
    // go to the buffer.
    for (int i = 20; i < 25; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 0.0, 1.0f));
    EXPECT_NE(Log().find("AppendPoint BUFFERED 0024, 24.0000000, 0.0000000"), std::string::npos) << Log();
    // One index over the layer's part and the buffer.
    for (std::uint32_t i = 0; i < 25; ++i) {
        // Starts at -1 so that a read which left the outputs alone could not pass for point 0.
        double x = -1.0, y = -1.0;
        float rollCosine = 0.0f;
        ASSERT_TRUE(storage.GetPoint(i, x, y, rollCosine)) << i;
        EXPECT_EQ(x, double(i));
        EXPECT_EQ(rollCosine, 1.0f);
    }
    EXPECT_NE(Log().find("GetPoint BUFFERED 0024, 24.0000000"), std::string::npos);
    double x = 0.0, y = 0.0;
    float rollCosine = 0.0f;
    // 25 points are stored, so index 25 is the first one past the end.
    EXPECT_FALSE(storage.GetPoint(25, x, y, rollCosine));

    ASSERT_TRUE(Serve());
    // The five buffered points count towards the next save: with these 14 there are 19 new points,
    // and still no request.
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
    // These two calls take the place of Initialize. No catalog item or layer file is involved,
    // which is why the field still has no item at the end.
    storage.SetPersistent(false);
    storage.SetInitialized(true);
    for (std::uint32_t i = 0; i < 300; ++i)
        ASSERT_TRUE(storage.AppendPoint(i, 2.0 * i, 0.5f)) << i;
    EXPECT_FALSE(storage.AppendPoint(300, 600.0, 0.5f));
    EXPECT_EQ(storage.GetPointCount(), 300u);
    EXPECT_NE(Log().find("AppendPoint 0300 FAIL BUFFER - size 300"), std::string::npos) << Log();
    EXPECT_EQ(Pending(), 0);
    // Refused although 300 points are waiting, because this track has nowhere to be saved to.
    EXPECT_FALSE(storage.SaveField());
    double x = 0.0, y = 0.0;
    float rollCosine = 0.0f;
    ASSERT_TRUE(storage.GetPoint(299, x, y, rollCosine));
    // Point 299 was appended with y = 2.0 * 299 = 598, so the refused append did not disturb the
    // last stored point.
    EXPECT_EQ(y, 598.0);
    EXPECT_FALSE(FieldHasItem());
}

// The guidance mapping task reads the track on its own thread while track
// and error sets it up and gives it back, field change after field change:
// a read either fails or gives the stored point, and every access the two
// threads share goes through the storage's lock (ThreadSanitizer watches).
TEST_F(RecordedTrackStorageTest, AReaderOnAnotherThreadSeesATrackOnlyOnceItIsSetUp)
{
    struct Case {
        const char* name;
        bool persistent;
    };
    const Case cases[] = {{"the field's stored track", true}, {"a track kept in memory only", false}};
    {
        // Leaves five points in the field's files, so that the stored case below loads a track
        // with an index 4 instead of an empty one.
        CurvedTrackSpatialInterface first;
        ASSERT_TRUE(first.Initialize(field, kLatitude, kLongitude));
        SaveFivePoints(first);
        first.Release();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurvedTrackSpatialInterface storage;
        // The queue is not served in this test, so saves must not be handed to the task.
        storage.SetBackgroundSave(false);
        storage.SetPersistent(c.persistent);
        // Both ways end with the same five points (i, 1.0, 1.0). The stored case loads them and
        // the other appends them, so the reader can check both against the same values.
        auto setUp = [&] {
            if (c.persistent)
                return storage.Initialize(field, kLatitude, kLongitude);
            storage.SetInitialized(true);
            for (int i = 0; i < 5; ++i) {
                if (!storage.AppendPoint(i, 1.0, 1.0f))
                    return false;
            }
            return true;
        };
        std::atomic<bool> stop{false};
        std::atomic<int> reads{0};
        std::atomic<int> wrong{0};
        // Asks for index 4, the last of the five points, so a track that is still being filled
        // must refuse the read. A refusal is a valid outcome and is tried again; a successful read
        // with any other value counts as wrong.
        std::thread reader([&] {
            while (!stop.load()) {
                double x = 0.0, y = 0.0;
                float rollCosine = 0.0f;
                if (!storage.GetPoint(4, x, y, rollCosine))
                    continue;
                if (x != 4.0 || y != 1.0 || rollCosine != 1.0f)
                    ++wrong;
                ++reads;
            }
        });
        bool setUpEachTime = true;
        // A failed setup ends the loop instead of the test. Leaving the function while the reader
        // is still joinable would destroy a running std::thread and terminate the program, so
        // checks up to the join are EXPECT and not ASSERT.
        for (int round = 0; round < 40 && setUpEachTime; ++round) {
            setUpEachTime = setUp();
            storage.Release();
        }
        EXPECT_TRUE(setUpEachTime) << Log();
        // The reader may have missed the track in all 40 rounds. It is set up once more and left
        // in place until a read succeeds; if the setup fails, the wait is skipped.
        EXPECT_TRUE(setUp() && testsupport::WaitFor([&] { return reads.load() > 0; })) << "the reader never saw the track";
        // The flag has to be set before the join, since the reader leaves its loop on nothing
        // else.
        stop = true;
        reader.join();
        EXPECT_EQ(wrong.load(), 0);
        storage.Release();
    }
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
        // True because a request was taken; the write behind it failed. The failure still ends the
        // active save, so the storage has its layer back.
        ASSERT_TRUE(Serve(true));
        EXPECT_FALSE(storage.IsBackgroundSaveActive());
        // Success here means that a new request was queued, not that the points are on disk. They
        // are written when the request is served below, which must come before Release, because
        // Release waits for a running save and no other thread would serve it.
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
        // The unserved request goes with the queue, so the storage is left with a save that can
        // never be answered. Setting m_queue to 0 keeps the destructor from deleting the queue
        // again.
        MsgQDelete(m_queue);
        m_queue = 0;
        // The layer is still out with the lost save, yet the append succeeds.
        ASSERT_TRUE(storage.AppendPoint(20, 1.0, 1.0f));
        // The three log lines checked below trace the way out: the layer is taken back, the save
        // goes directly to the files, and the library reports status 0.
        EXPECT_TRUE(storage.SaveField());
        EXPECT_NE(Log().find("layer taken back"), std::string::npos) << Log();
        EXPECT_NE(Log().find("saving directly"), std::string::npos);
        EXPECT_NE(Log().find("SaveField Spatial Library save layer status 0"), std::string::npos);
        storage.Release();
    }
    CurvedTrackSpatialInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, kLatitude, kLongitude));
    // The 20 points of the lost request and the one appended after it.
    EXPECT_EQ(reloaded.GetPointCount(), 21u);
}

TEST_F(RecordedTrackStorageTest, TheCatalogItemFollowsTheTrack)
{
    {
        CurvedTrackSpatialInterface storage;
        // A field without a stored track needs an origin to create its item, and kNoOrigin as the
        // latitude gives none. Setup fails before it adds anything to the catalog, and later
        // appends are refused.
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
        // Release removes the item again if the track is still empty, so opening a field without
        // recording leaves no trace in the catalog.
        EXPECT_FALSE(FieldHasItem()) << "a track that never got a point loses its item";
        EXPECT_NE(Log().find("Release deleted 0 point field success"), std::string::npos);
    }
    CurvedTrackSpatialInterface storage;
    ASSERT_TRUE(storage.Initialize(field, kLatitude, kLongitude));
    SaveFivePoints(storage);
    const auto files = LayerFiles();
    ASSERT_FALSE(files.empty());
    // SaveFivePoints has already saved everything. False means there was nothing to write, and the
    // unchanged files confirm that none was rewritten.
    EXPECT_FALSE(storage.SaveField());
    EXPECT_NE(Log().find("SaveField FAIL not initialized or no new points"), std::string::npos);
    EXPECT_EQ(LayerFiles(), files) << "no new points, files untouched";
    // Shifts are accepted although no points are waiting to be saved, and are read back within a
    // tolerance, not bit for bit.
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
    // Each marker takes the position of the point before it, and a repeated marker is stored
    // again, not merged. One marker on the empty track, one point and two markers therefore make
    // four entries, the last three at (1200, 3400).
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

// Reads a whole track of an AB curve through its read side.
std::vector<Point> TrackPoints(ABCurvesRecordedDataInterface& curve, std::int32_t track)
{
    std::vector<Point> points;
    // An empty result can mean that the track could not be selected or that it holds no points.
    // The selection is a lasting side effect on the curve: later calls to ReadPoint use the track
    // asked for here.
    if (!curve.SelectTrack(track))
        return points;
    std::uint32_t count = 0;
    curve.GetPointCount(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point p{};
        // Stops at the first failed read, so the caller gets a shorter list that fails its
        // comparison, not one padded with zeros.
        if (curve.ReadPoint(i, p.x, p.y, p.rollCosine) != 1)
            break;
        points.push_back(p);
    }
    return points;
}

// Lets gtest compare whole vectors of points. Members are compared exactly, so a track with a NaN
// in it would not even equal itself.
bool operator==(const Point& a, const Point& b) { return a.x == b.x && a.y == b.y && a.rollCosine == b.rollCosine; }

// The recorded curve and its offset tracks in the three shapes of the
// curve's layer: written side by side in order, saved, and found again by a
// fresh storage with the spacing between the tracks.
TEST_F(RecordedTrackStorageTest, AnABCurveKeepsItsTracksOnBothSides)
{
    const BDC_ERID curveId = AddABCurve();
    const std::vector<Point> trackZero = {{0.0, 0.0, 1.0f}, {0.0, 1000.0, 1.0f}, {0.0, 2000.0, 0.99f}};
    // Track zero runs along y at x = 0, so moving x alone gives a parallel track at that distance.
    const auto offset = [&](double by) {
        std::vector<Point> track = trackZero;
        for (Point& p : track)
            p.x += by;
        return track;
    };
    {
        ABCurvesRecordedDataInterface curve;
        ASSERT_TRUE(curve.Initialize(field, curveId, 1000)) << ABLog();
        EXPECT_NE(ABLog().find("LibrarySetup LoadLayer failed, new field need to add shapes"), std::string::npos);
        // This setup takes no origin, unlike that of the plain curved track. The A point supplies
        // it, as GetOrigin shows after the reload.
        ASSERT_TRUE(curve.SetAPoint(kLatitude, kLongitude));
        ASSERT_TRUE(curve.SetBPointHeadingAndSegments(kLatitude + 0.001, kLongitude, 12.5f, 7));
        ASSERT_TRUE(curve.BeginTrack(0));
        for (const Point& p : trackZero)
            ASSERT_TRUE(curve.AppendPoint(p.x, p.y, p.rollCosine));
        // Tracks on a side must be begun in order outwards from zero. Track 3 is refused while
        // only track 1 exists, then 2 is accepted; -3 is refused because -2 was never written.
        // Refused entries append nothing, so their offset of 0.0 is unused.
        const struct Case {
            std::int32_t track;
            bool begins;
            double offset;
        } cases[] = {
            {1, true, -3000.0}, {3, false, 0.0}, {2, true, -6000.0}, {-1, true, 3000.0}, {-3, false, 0.0},
        };
        for (const Case& c : cases) {
            ASSERT_EQ(curve.BeginTrack(c.track), c.begins) << c.track;
            if (!c.begins)
                continue;
            EXPECT_EQ(curve.GetWriteTrack(), c.track);
            for (const Point& p : offset(c.offset))
                ASSERT_TRUE(curve.AppendPoint(p.x, p.y, p.rollCosine));
        }
        EXPECT_NE(ABLog().find("Error - Found EOL before writing 3"), std::string::npos) << ABLog();
        EXPECT_NE(ABLog().find("Error - Found EOL before writing -3"), std::string::npos);
        // Positive numbers count as left and negative ones as right: tracks 1 and 2 give 2, track
        // -1 gives 1. Track zero is in neither count.
        EXPECT_EQ(curve.GetLeftTrackCount(), 2u);
        EXPECT_EQ(curve.GetRightTrackCount(), 1u);
        ASSERT_TRUE(curve.SaveField()) << ABLog();
        curve.Release();
    }
    ABCurvesRecordedDataInterface curve;
    ASSERT_TRUE(curve.Initialize(field, curveId, 1000)) << ABLog();
    EXPECT_NE(ABLog().find("LibrarySetup loaded points in Track 0 3"), std::string::npos) << ABLog();
    // The spacing was not passed to this setup. It matches the distance between the stored tracks,
    // 3000 along x.
    EXPECT_DOUBLE_EQ(curve.GetStoredTrackSpacing(), 3000.0);
    EXPECT_EQ(TrackPoints(curve, 0), trackZero);
    EXPECT_EQ(TrackPoints(curve, 1), offset(-3000.0));
    EXPECT_EQ(TrackPoints(curve, 2), offset(-6000.0));
    EXPECT_EQ(TrackPoints(curve, -1), offset(3000.0));
    EXPECT_TRUE(TrackPoints(curve, -2).empty());
    // The read of track -2 above found nothing, but the selection moved there all the same.
    EXPECT_EQ(curve.GetSelectedTrack(), -2);
    const struct Exists {
        std::int32_t track;
        bool exists;
    } exists[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, true}, {-2, false}};
    for (const Exists& e : exists)
        EXPECT_EQ(curve.TrackExists(e.track), e.exists) << e.track;
    // The read track is apart from the current one.
    ASSERT_TRUE(curve.SelectTrack(0));
    ASSERT_TRUE(curve.SelectReadTrack(-1));
    Point p{};
    // Starts at 1 so that the 0 expected below must have been written by the call.
    std::uint8_t unusable = 1;
    // The last argument sends the read to the track chosen with SelectReadTrack. Point 2 comes
    // from track -1 as (3000, 2000), while the plain ReadPoint below stays on track 0 and gives
    // (0, 2000).
    ASSERT_EQ(curve.ReadPointWithEndTest(2, p.x, p.y, p.rollCosine, unusable, true), 1);
    EXPECT_EQ(p, offset(3000.0)[2]);
    EXPECT_EQ(unusable, 0);
    ASSERT_EQ(curve.ReadPoint(2, p.x, p.y, p.rollCosine), 1);
    EXPECT_EQ(p, trackZero[2]);

    double latitude = 0.0, longitude = 0.0;
    ASSERT_TRUE(curve.GetOrigin(latitude, longitude));
    EXPECT_NEAR(latitude, kLatitude, 1e-9);
    EXPECT_NEAR(longitude, kLongitude, 1e-9);
    ASSERT_TRUE(curve.GetBPoint(latitude, longitude));
    EXPECT_NEAR(latitude, kLatitude + 0.001, 1e-9);
    std::uint32_t segments = 0;
    ASSERT_TRUE(curve.GetNumberOfSegments(segments));
    EXPECT_EQ(segments, 7u);

    // A deleted track leaves no position on it.
    ASSERT_TRUE(curve.SelectTrack(2));
    // Track 2 is the selected one when it is deleted, so the read that follows must fail instead
    // of giving an old point.
    ASSERT_TRUE(curve.DeleteTrack(2));
    EXPECT_EQ(curve.ReadPoint(0, p.x, p.y, p.rollCosine), 0);
    EXPECT_EQ(curve.GetLeftTrackCount(), 1u);
    // Clears the offset tracks of both sides, and the recorded track zero remains.
    ASSERT_TRUE(curve.DeleteTracks(true));
    EXPECT_EQ(curve.GetLeftTrackCount() + curve.GetRightTrackCount(), 0u);
    EXPECT_TRUE(curve.TrackExists(0));
    curve.Release();
}

// Setup takes a layer of exactly three shapes or none at all; an unreadable
// file is kept aside before the new empty layer is saved.
TEST_F(RecordedTrackStorageTest, AnABCurveLayerMustHoldThreeShapes)
{
    const BDC_ERID curveId = AddABCurve();
    // A layer that loads without error but has the wrong number of shapes, so it is the shape
    // count alone that makes the setup fail.
    WriteABLayer(curveId, 2);
    const auto files = LayerFiles();
    {
        ABCurvesRecordedDataInterface curve;
        EXPECT_FALSE(curve.Initialize(field, curveId, 1000));
        EXPECT_NE(ABLog().find("LibrarySetup Spatial Library Load or shape count problem, loadStatus = 0, "
                               "shapeCount = 2"),
                  std::string::npos)
            << ABLog();
        EXPECT_FALSE(curve.IsInitialized());
        // A failed setup leaves the object closed: beginning a track and appending are both
        // refused.
        EXPECT_FALSE(curve.BeginTrack(0));
        EXPECT_FALSE(curve.AppendPoint(1.0, 1.0, 1.0f));
    }
    EXPECT_EQ(LayerFiles(), files) << "a layer it does not take is left as it is";
    {
        ABCurvesRecordedDataInterface curve;
        // An id that is not in the catalog stops the setup at the catalog step, before any layer
        // is loaded.
        EXPECT_FALSE(curve.Initialize(field, BDC_ERID::FromWords(9, 9, 9, 9), 1000));
        EXPECT_NE(ABLog().find("CatalogSetup this AB Curve not in catalog - FAIL"), std::string::npos);
    }
    // The same two-shape file is now unreadable, and the outcome turns round: a readable layer of
    // the wrong shape is refused and left alone, while an unreadable one is moved aside and
    // replaced, and setup succeeds.
    const std::string name = DamageShapeFile();
    const auto damaged = LayerFiles(".fdShape");
    ABCurvesRecordedDataInterface curve;
    ASSERT_TRUE(curve.Initialize(field, curveId, 1000)) << ABLog();
    const auto kept = LayerFiles(".fdShape.bad-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].second, damaged[0].second);
    // Searching backwards from position 0 can only match at the start, so this checks that the
    // kept name begins with the old one.
    EXPECT_EQ(kept[0].first.rfind(name + ".bad-", 0), 0u) << kept[0].first;
    curve.Release();
    ABCurvesRecordedDataInterface reloaded;
    EXPECT_TRUE(reloaded.Initialize(field, curveId, 1000)) << "the empty three-shape layer was saved";
    reloaded.Release();
}

// The write side of an AB curve: markers, the saves, and what the base
// interface leaves out.
TEST_F(RecordedTrackStorageTest, AnABCurveIsWrittenAndSavedDirectly)
{
    const BDC_ERID curveId = AddABCurve();
    ABCurvesRecordedDataInterface curve;
    // The same object through its base type, so the calls below go the way a caller that knows
    // only the base interface would take.
    GuidanceRecordedDataInterface& writer = curve;
    EXPECT_FALSE(writer.Initialize(field, 1000, kLatitude, kLongitude)) << "only its own setup opens it";
    ASSERT_TRUE(curve.Initialize(field, curveId, 1000));
    EXPECT_FALSE(writer.AppendPoint(1.0, 1.0, 1.0f)) << "no track begun";
    EXPECT_NE(ABLog().find("AppendPoint 0000 FAIL 81"), std::string::npos) << ABLog();
    ASSERT_TRUE(curve.BeginTrack(0));
    // A begun track without points gives nothing to save.
    EXPECT_FALSE(writer.SaveField());
    EXPECT_NE(ABLog().find("SaveField FAIL no new points"), std::string::npos);
    // The track is empty, so this marker stands at (0, 0); the two after the point repeat its
    // position, as on the plain curved track.
    ASSERT_TRUE(writer.AppendEndMarker());
    ASSERT_TRUE(writer.AppendPoint(1200.0, 3400.0, 0.99f));
    ASSERT_TRUE(writer.AppendEndMarker());
    ASSERT_TRUE(writer.AppendEndMarker());
    ASSERT_TRUE(curve.SelectTrack(0));
    const std::vector<Point> expected = {
        {0.0, 0.0, 999.9f}, {1200.0, 3400.0, 0.99f}, {1200.0, 3400.0, 999.9f}, {1200.0, 3400.0, 999.9f}};
    EXPECT_EQ(TrackPoints(curve, 0), expected);
    EXPECT_EQ(Pending(), 0) << "never a background save";

    // A save that fails keeps the points unsaved for the next one.
    SpatialLayerSetWriteHook([](FSSafeWriteStep step) { return step == FSSafeWriteStep::TempWritten; });
    // The hook is cleared right after this call, so that the retry below meets a working file
    // system.
    EXPECT_FALSE(writer.SaveField());
    SpatialLayerSetWriteHook({});
    ASSERT_TRUE(writer.SaveField()) << ABLog();
    const auto files = LayerFiles();
    // The retry wrote everything, so this call finds no new points and must leave the files as
    // they are.
    EXPECT_FALSE(writer.SaveField());
    EXPECT_EQ(LayerFiles(), files);
    ASSERT_TRUE(writer.SetShifts(-500.0, 250.0));
    double east = 0.0, north = 0.0;
    ASSERT_TRUE(writer.GetShifts(east, north));
    EXPECT_NEAR(east, -500.0, 1e-6);
    EXPECT_NEAR(north, 250.0, 1e-6);
    // Released through the base type, and the curve itself reports that it is closed.
    writer.Release();
    EXPECT_FALSE(curve.IsInitialized());
    EXPECT_EQ(SpatialCatalogManager::GetInstance().FindCollection(field, 9), SC_SUCCESS) << "the item stays";

    // Editing starts the curve again in an empty layer that the next save
    // writes over the old one.
    ABCurvesRecordedDataInterface edited;
    ASSERT_TRUE(edited.InitializeForEditing(field, curveId));
    // The earlier points are in the files at this moment, but the layer being edited starts
    // without a track zero.
    EXPECT_FALSE(edited.TrackExists(0));
    ASSERT_TRUE(edited.BeginTrack(0));
    ASSERT_TRUE(edited.AppendPoint(5.0, 6.0, 1.0f));
    ASSERT_TRUE(edited.SaveField());
    edited.Release();
    ABCurvesRecordedDataInterface reloaded;
    ASSERT_TRUE(reloaded.Initialize(field, curveId, 1000));
    // Just the point from the edit: the four entries saved before were replaced, not added to.
    EXPECT_EQ(TrackPoints(reloaded, 0), (std::vector<Point>{{5.0, 6.0, 1.0f}}));
    reloaded.Release();
}

}  // namespace
