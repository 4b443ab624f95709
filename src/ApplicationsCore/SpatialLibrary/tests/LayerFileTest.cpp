/*
 * Exercises saving and loading of shape and grid layers through SpatialLibraryManager, with
 * googletest assertions on the status codes, the bytes on disk and the reloaded content. Helpers
 * at the top build layers, reduce them to comparable values and read or overwrite files by device
 * path; a status of 0 is success throughout. The two fixtures give each test its own folder and
 * clear the write hook afterwards. That hook is global state: tests set it to cut a save at a
 * chosen step, then load with a fresh layer to see which content survived. The last two tests need
 * no files and cover polygon geometry and the creation and deletion of layers.
 */
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialTestSupport.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

using spatialtest::MakePoint;

// Layers made through the library and given back to it.
struct LayerDeleter {
    // Deletion goes back through the manager instead of `delete`, as the manager made the layer.
    // unique_ptr skips its deleter for a null pointer, so an empty Owned makes no call here.
    void operator()(ISpatialLayer* layer) const { SpatialLibraryManager::GetInstance()->DeleteLayer(layer); }
};
template <typename L> using Owned = std::unique_ptr<L, LayerDeleter>;

// A failed creation is recorded with EXPECT rather than ASSERT, because ASSERT macros can only be
// used in functions returning void. If the pointer stays null, the caller gets an empty Owned back
// and the test runs on.
Owned<SpatialShapeLayer> MakeShapeLayer(LayerGeometry geometry, const IProjection* projection)
{
    SpatialShapeLayer* layer = nullptr;
    auto* library = SpatialLibraryManager::GetInstance();
    EXPECT_EQ(geometry == LayerGeometry::Line ? library->CreateLineShapeLayer(projection, layer)
                                              : library->CreatePolygonShapeLayer(projection, layer),
              0u);
    return Owned<SpatialShapeLayer>(layer);
}

Owned<RasterGridLayer> MakeGridLayer(const IProjection* projection)
{
    RasterGridLayer* layer = nullptr;
    EXPECT_EQ(SpatialLibraryManager::GetInstance()->CreateRasterGridLayer(projection, layer), 0u);
    return Owned<RasterGridLayer>(layer);
}

// Points get consecutive values from firstValue on, in the order given. An ASSERT that fails here
// leaves this function but not the calling test, which then goes on with a part that lacks points.
void AddPart(SpatialShape* shape, const std::vector<std::pair<double, double>>& points,
             std::int32_t firstValue = 0)
{
    SpatialPart* part = nullptr;
    ASSERT_EQ(shape->AddPart(part), 0u);
    for (const auto& [x, y] : points) {
        IPoint* point = nullptr;
        ASSERT_EQ(part->AddPoint(point), 0u);
        point->SetXY(x, y);
        point->SetValue(firstValue++);
    }
}

// Every point of every part, as bits: equal means equal to the bit.
struct PointBits {
    // Coordinates are compared as integers because == on doubles is too lenient in one case and
    // too strict in another: 0.0 equals -0.0 although the sign bit differs, and a NaN is unequal
    // even to itself.
    std::uint64_t x, y;
    std::int32_t value;
    bool operator==(const PointBits&) const = default;
};
// Nests the points as shape, part, point, so that a point moved to another part shows up as a
// difference even if the overall sequence is the same. Each loop ends at the first index whose
// getter returns a status other than 0, so no counts are asked for.
std::vector<std::vector<std::vector<PointBits>>> Bits(const SpatialShapeLayer& layer)
{
    std::vector<std::vector<std::vector<PointBits>>> out;
    SpatialShape* shape = nullptr;
    for (std::uint32_t s = 0; layer.GetShape(s, shape) == 0; ++s) {
        auto& parts = out.emplace_back();
        SpatialPart* part = nullptr;
        for (std::uint32_t p = 0; shape->GetPart(p, part) == 0; ++p) {
            auto& points = parts.emplace_back();
            IPoint* point = nullptr;
            for (std::uint32_t i = 0; part->GetPoint(i, point) == 0; ++i)
                points.push_back({std::bit_cast<std::uint64_t>(point->GetX()),
                                  std::bit_cast<std::uint64_t>(point->GetY()), point->GetValue()});
        }
    }
    return out;
}

// A file that can't be opened gives an empty vector, the same as a zero-length file. Callers that
// must tell the two apart need a check of their own, such as the size check in
// AnyChangedByteIsRefused.
std::vector<std::uint8_t> ReadBytes(const std::string& devicePath)
{
    std::ifstream in(FSHostPath(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole content, bypassing the library's own write steps and its hook. An empty
// vector still creates the file, with length zero.
void WriteBytes(const std::string& devicePath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(FSHostPath(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test a folder named after it, so files such as "Layer" or "Pair" from one test are
// not seen by another.
class LayerFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char root[kFSMaxPath] = {};
        FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof root, false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // The trailing separator matters: tests form paths by appending the file name directly to
        // m_folder.
        m_folder = std::string(root) + "\\Layers_" + name + "\\";
        std::filesystem::create_directories(FSHostPath(m_folder));
    }
    // Runs even when an ASSERT ended the test early. Without it a hook left installed would cut
    // saves in later tests, and the lambda could refer to locals of a finished test.
    void TearDown() override { SpatialLayerSetWriteHook({}); }

    // Bit 0 of the mask selects the shape file (.fdShape) and bit 1 the column file (.fdData), so
    // 1 is shapes alone and 3 the pair. Tests mostly load with a new moniker, so nothing a save
    // stored in the old one can help the load.
    LayerMoniker Moniker(const std::string& file = "Layer", std::uint8_t mask = 1) const
    {
        return LayerMoniker(m_folder, file, mask);
    }

    // Three line shapes; the values are the bit patterns of floats, the last
    // shape's parts have 1, 2 and 1000 points.
    Owned<SpatialShapeLayer> LineLayer(double shift = 0.0) const
    {
        auto layer = MakeShapeLayer(LayerGeometry::Line, &m_geographic);
        SpatialShape* shape = nullptr;
        layer->AddShape(shape);
        // The shift moves this one longitude and nothing else. LineLayer(0.0) and LineLayer(1.0)
        // thus differ in a single x, -96.123... against -95.123..., which is enough for Bits to
        // tell them apart.
        AddPart(shape, {{-96.1234567890123 + shift, 41.0000000001}, {-96.1, 41.2}});
        layer->AddShape(shape);
        // Extremes on purpose: magnitudes near the bottom of the double range, positions just
        // short of the limits of longitude and latitude, and 0.1 and 0.2, which have no exact
        // binary form. A detour through float or text with few digits would change them.
        AddPart(shape, {{1e-300, -1e-300}, {179.999999999999, -89.9999999999}, {0.1, 0.2}});
        layer->AddShape(shape);
        AddPart(shape, {{10.5, 20.5}});
        AddPart(shape, {{11.5, 21.5}, {12.5, 22.5}});
        // Steps far below what a float could resolve at these magnitudes, so neighbouring points
        // would collapse if precision were lost.
        std::vector<std::pair<double, double>> many;
        for (int i = 0; i < 1000; ++i)
            many.emplace_back(7.0 + i * 1e-7 / 3.0, 50.0 - i * 1e-7 / 7.0);
        AddPart(shape, many);
        // Float bit patterns, NaN and negative zero included.
        const float floats[] = {1.5f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 3.4e38f, 1e-45f, -7.25f};
        // k runs on across parts and shapes and does not restart. The first shape gets 1.5 and
        // -0.0, the second starts at k = 2 with the NaN; these replace the consecutive values
        // AddPart had set.
        std::size_t k = 0;
        for (std::uint32_t s = 0; layer->GetShape(s, shape) == 0; ++s) {
            SpatialPart* part = nullptr;
            for (std::uint32_t p = 0; shape->GetPart(p, part) == 0; ++p) {
                IPoint* point = nullptr;
                for (std::uint32_t i = 0; part->GetPoint(i, point) == 0; ++i, ++k)
                    point->SetValue(std::bit_cast<std::int32_t>(floats[k % std::size(floats)]));
            }
        }
        return layer;
    }

    // Layers are given the address of this projection. As a fixture member it outlives the layers
    // held in a test's body, which are destroyed when the body returns.
    GeographicProjection m_geographic;
    std::string m_folder;
};

TEST_F(LayerFileTest, ALineLayerRoundTripsToTheBit)
{
    auto saved = LineLayer();
    LayerMoniker moniker = Moniker();
    ASSERT_EQ(saved->SaveLayer(moniker, 0), 0u);

    auto loaded = MakeShapeLayer(LayerGeometry::Line, &m_geographic);
    ASSERT_EQ(loaded->LoadLayer(Moniker()), 0u);
    // Shapes, parts, coordinates and values are compared in one go. The values hold float patterns
    // but are compared as integers, so the NaN entries match as well.
    EXPECT_EQ(Bits(*loaded), Bits(*saved));
    ASSERT_EQ(loaded->GetShapeCount(), 3u);
    SpatialShape* shape = nullptr;
    // A freshly loaded layer starts its iteration at the first shape, whose id is 0.
    EXPECT_EQ(loaded->GetNextShape(shape), 0u);
    EXPECT_EQ(shape->GetId(), 0u);

    // Loaded into a layer of another projection, the points are converted.
    LocalProjection feet(41.0, "ft");
    auto local = MakeShapeLayer(LayerGeometry::Line, &feet);
    ASSERT_EQ(local->LoadLayer(Moniker()), 0u);
    local->GetShape(0, shape);
    SpatialPart* part = nullptr;
    shape->GetPart(0, part);
    IPoint* point = nullptr;
    part->GetPoint(0, point);
    double x = 0, y = 0;
    // Converted back to geographic coordinates the point must match within 1e-9 degrees. Equality
    // to the bit can't be asked here, since the point went through two conversions.
    point->GetXYIn(&m_geographic, x, y);
    EXPECT_NEAR(x, -96.1234567890123, 1e-9);
    EXPECT_NEAR(y, 41.0000000001, 1e-9);
}

// The file layout spelled out byte by byte, with a CRC-32 reckoned apart
// from the library's: what the library writes is exactly this, and it
// reads it back.
TEST_F(LayerFileTest, TheShapeFileLayoutIsPinned)
{
    // Fields are appended in file order, without padding between them: 23 bytes up to the end of
    // the unit, 4 for the shape count, 32 for the extent, 8 for the part and point counts, 3 times
    // 20 for the points and 4 for the checksum, 131 in all.
    std::vector<std::uint8_t> file;
    auto put = [&file](const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        file.insert(file.end(), b, b + n);  // the host is little-endian, as the file
    };
    auto u32 = [&put](std::uint32_t v) { put(&v, 4); };
    auto f64 = [&put](double v) { put(&v, 8); };
    put("FDSH", 4);
    const std::uint8_t head[] = {1, 0, 2 /* polygon */, 0 /* geographic */};
    put(head, sizeof head);
    f64(0.0);
    // The unit is stored as a length byte and then its characters without a terminator: 6 and
    // "arcdeg".
    const std::uint8_t unit[] = {6, 'a', 'r', 'c', 'd', 'e', 'g'};
    put(unit, sizeof unit);
    u32(1);  // shapes
    // The extent comes as north, south, east, west, and must agree with the points below:
    // latitudes 45.0 to 45.001, longitudes 10.0 to 10.001.
    for (double side : {45.001, 45.0, 10.001, 10.0})
        f64(side);
    u32(1);  // parts
    u32(3);  // points
    // Stored as x then y, that is longitude before latitude, followed by the 32-bit value.
    const double points[3][2] = {{10.0, 45.0}, {10.001, 45.0}, {10.001, 45.001}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        f64(points[i][0]);
        f64(points[i][1]);
        u32(0xC0000000u + i);
    }
    // Covers the 127 bytes before it, so it has to be appended last. The start value of all ones
    // is passed in and the final complement is applied here.
    u32(~testsupport::ReferenceCrc32(file.data(), file.size(), 0xFFFFFFFFu));

    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    SpatialShape* shape = nullptr;
    layer->AddShape(shape);
    // The cast gives a negative start value with the same bit pattern. AddPart counts up from it,
    // which yields 0xC0000000, 0xC0000001 and 0xC0000002, the values put into the expected bytes.
    AddPart(shape, {{10.0, 45.0}, {10.001, 45.0}, {10.001, 45.001}}, std::int32_t(0xC0000000u));
    LayerMoniker moniker = Moniker("Pinned", 1);
    ASSERT_EQ(layer->SaveLayer(moniker, 0), 0u);
    EXPECT_EQ(ReadBytes(m_folder + "Pinned.fdShape"), file);

    // The same bytes under another name, so the load below reads what was put together here and
    // not what the library wrote.
    WriteBytes(m_folder + "ByHand.fdShape", file);
    auto loaded = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    ASSERT_EQ(loaded->LoadLayer(Moniker("ByHand", 1)), 0u);
    EXPECT_EQ(Bits(*loaded), Bits(*layer));
}

TEST_F(LayerFileTest, MissingEmptyAndForeignFilesLeaveTheLayerEmpty)
{
    // Starts with three shapes. The count of 0 after the failed load therefore shows that the load
    // dropped the earlier content, not merely that nothing was added.
    auto layer = LineLayer();
    // A missing file.
    EXPECT_NE(layer->LoadLayer(Moniker("Nothing")), 0u);
    EXPECT_EQ(layer->GetShapeCount(), 0u);
    // A zero-length file, as the catalog creates them.
    WriteBytes(m_folder + "Empty.fdShape", {});
    // Filled again, as the load before this one has emptied the layer.
    layer = LineLayer();
    EXPECT_NE(layer->LoadLayer(Moniker("Empty")), 0u);
    EXPECT_EQ(layer->GetShapeCount(), 0u);
    // A line file loaded into a polygon layer.
    LayerMoniker moniker = Moniker();
    ASSERT_EQ(LineLayer()->SaveLayer(moniker, 0), 0u);
    auto polygons = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    EXPECT_NE(polygons->LoadLayer(Moniker()), 0u);
    EXPECT_EQ(polygons->GetShapeCount(), 0u);
}

// Flips one bit in each byte position of both files in turn and expects the load to fail as a
// whole. Damage to the column file must also leave the layer without shapes, although the shape
// file is intact then, and the other way round.
TEST_F(LayerFileTest, AnyChangedByteIsRefused)
{
    auto small = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    SpatialShape* shape = nullptr;
    small->AddShape(shape);
    AddPart(shape, {{0, 0}, {1, 0}, {1, 1}});
    SpatialColumn* column = nullptr;
    ASSERT_EQ(small->AddColumn("Kind", kColumnTypeU8, nullptr, column), 0u);
    small->SetU8(column, 0, 4);
    LayerMoniker moniker = Moniker("Small", 3);
    ASSERT_EQ(small->SaveLayer(moniker, 0), 0u);

    for (const char* extension : {".fdShape", ".fdData"}) {
        const std::string path = m_folder + "Small" + extension;
        const std::vector<std::uint8_t> good = ReadBytes(path);
        // Guards the loop below: ReadBytes gives an empty vector if the file is missing, and the
        // loop would then pass without having tested anything.
        ASSERT_GT(good.size(), 60u);
        for (std::size_t i = 0; i < good.size(); ++i) {
            std::vector<std::uint8_t> bad = good;
            // Xor with a non-zero mask changes the byte whatever its value was, so no position is
            // tested with its original content.
            bad[i] ^= 0x10;
            WriteBytes(path, bad);
            auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
            EXPECT_NE(layer->LoadLayer(Moniker("Small", 3)), 0u) << extension << " byte " << i;
            EXPECT_EQ(layer->GetShapeCount(), 0u);
            EXPECT_EQ(layer->GetColumnCount(), 0u);
        }
        // Cut short, too.
        WriteBytes(path, std::vector<std::uint8_t>(good.begin(), good.end() - 1));
        auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
        EXPECT_NE(layer->LoadLayer(Moniker("Small", 3)), 0u);
        // Puts the good bytes back before the next extension is tried. With the shape file still
        // damaged, the loads in the second round would fail for that reason and say nothing about
        // the column file.
        WriteBytes(path, good);
    }
    // Both files are whole again and load, so the refusals above came from the changed bytes and
    // not from the moniker or the way the layer was set up.
    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    EXPECT_EQ(layer->LoadLayer(Moniker("Small", 3)), 0u);
}

// Covers a save of one file, with mask 1. The new content counts once the file has been replaced;
// a stop at any earlier step must leave the old file loadable.
TEST_F(LayerFileTest, ASaveStoppedAtAnyStepLeavesTheOldOrTheNewLayer)
{
    auto oldLayer = LineLayer(0.0);
    auto newLayer = LineLayer(1.0);
    for (FSSafeWriteStep stop : {FSSafeWriteStep::TempCreated, FSSafeWriteStep::TempHalfWritten,
                                 FSSafeWriteStep::TempWritten, FSSafeWriteStep::TempSynced,
                                 FSSafeWriteStep::Replaced}) {
        SCOPED_TRACE(int(stop));
        // The old layer is written afresh in each round without a hook, since the round before may
        // have left the new layer or a partial temporary file.
        SpatialLayerSetWriteHook({});
        LayerMoniker moniker = Moniker();
        ASSERT_EQ(oldLayer->SaveLayer(moniker, 0), 0u);
        // The hook is called with each step, and returning true stops the save there.
        SpatialLayerSetWriteHook([stop](FSSafeWriteStep step) { return step == stop; });
        // The status is not checked here; what counts is what the load below finds on disk.
        newLayer->SaveLayer(moniker, 0);
        SpatialLayerSetWriteHook({});

        auto loaded = MakeShapeLayer(LayerGeometry::Line, &m_geographic);
        ASSERT_EQ(loaded->LoadLayer(Moniker()), 0u);
        EXPECT_EQ(Bits(*loaded), stop == FSSafeWriteStep::Replaced ? Bits(*newLayer) : Bits(*oldLayer));
    }
}

// A grid and its one column, cell by cell: a grid of one save holding the
// column of another differs from both.
struct GridPrint {
    // The dimensions come from the shape file and the cells from the column file. Comparing both
    // shows a mixture of two saves, for instance 3 x 3 dimensions with 16 cells.
    std::uint32_t columns = 0, rows = 0;
    std::vector<std::uint32_t> cells;
    bool operator==(const GridPrint&) const = default;
};

// Adds grids saved as a pair of files, which must change together. Grid makes content that can be
// told apart, Print reduces a layer to its comparable form, and Load does both a load and a Print,
// so that one comparison covers status and content.
class LayerPairTest : public LayerFileTest {
protected:
    // An n x n grid whose cells hold base + their index.
    Owned<RasterGridLayer> Grid(std::uint32_t n, std::uint32_t base) const
    {
        // Cells are numbered row by row. Grid(3, 1) holds 1 to 9, Grid(4, 100) holds 100 to 115
        // and Grid(2, 1000) holds 1000 to 1003: sizes and value ranges have nothing in common.
        auto grid = MakeGridLayer(&m_feet);
        EXPECT_EQ(grid->SetGrid(0.0, 0.0, 10.0, 10.0, n, n), 0u);
        SpatialColumn* rate = nullptr;
        EXPECT_EQ(grid->AddColumn("Rate", kColumnTypeU16, nullptr, rate), 0u);
        for (std::uint32_t r = 0; r < n; ++r)
            for (std::uint32_t c = 0; c < n; ++c)
                EXPECT_EQ(grid->SetCellValue(rate, c, r, base + r * n + c), 0u);
        return grid;
    }
    // Without a first column the cell list stays empty, so a grid whose load failed still gives a
    // print and does not need special treatment.
    static GridPrint Print(const RasterGridLayer& grid)
    {
        GridPrint print{grid.GetColumnCountOfGrid(), grid.GetRowCountOfGrid(), {}};
        SpatialColumn* column = nullptr;
        if (grid.GetColumn(0, column) == 0)
            for (std::uint32_t row = 0; row < column->GetRowCount(); ++row)
                print.cells.push_back(column->GetRaw(row));
        return print;
    }
    // What a fresh load of the pair gives; status first.
    std::pair<std::uint32_t, GridPrint> Load(const std::string& file = "Pair") const
    {
        // A new layer for each load, so that nothing kept in memory from the saved grid can stand
        // in for the files. Loading is not passive: it also finishes or discards what a stopped
        // save left on disk.
        auto loaded = MakeGridLayer(&m_feet);
        const std::uint32_t status = loaded->LoadLayer(Moniker(file, 3));
        return {status, Print(*loaded)};
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(FSHostPath(m_folder + name)); }

    // Kept in the fixture because the grids are given its address.
    LocalProjection m_feet{41.0, "ft"};
};

// Every step of a pair's save at which the power may go, in order: a load
// afterwards gives the old pair up to the moment the new one is committed and
// the new pair from then on, never one file of each and never a failure. A
// later save, itself cut at any step, is not confused by what was left.
TEST_F(LayerPairTest, ASaveStoppedAtAnyStepLoadsOneSaveWhole)
{
    using Step = FSSafeWriteStep;
    const auto oldGrid = Grid(3, 1), newGrid = Grid(4, 100), laterGrid = Grid(2, 1000);
    const GridPrint oldPrint = Print(*oldGrid), newPrint = Print(*newGrid), laterPrint = Print(*laterGrid);
    // Each file written under a ".new" name in five steps, then the commit
    // and the second file's rename.
    const std::vector<Step> fileSteps = {Step::TempCreated, Step::TempHalfWritten, Step::TempWritten,
                                         Step::TempSynced, Step::Replaced};
    // Twelve steps in all: 1 to 5 for the shape file, 6 to 10 for the column file, 11 for the
    // commit and 12 for the rename of the second file. The loops below use these positions as
    // numbers.
    std::vector<Step> expected = fileSteps;
    expected.insert(expected.end(), fileSteps.begin(), fileSteps.end());
    expected.push_back(Step::SetCommitted);
    expected.push_back(Step::SetMemberReplaced);

    std::vector<Step> seen;
    // Records the steps and stops nothing. The check against the expected list comes first because
    // the numbered stops below only mean what they say if the order is exactly this one.
    SpatialLayerSetWriteHook([&seen](Step step) {
        seen.push_back(step);
        return false;
    });
    LayerMoniker moniker = Moniker("Pair", 3);
    ASSERT_EQ(oldGrid->SaveLayer(moniker, 0), 0u);
    ASSERT_EQ(seen, expected);

    // Stops the save at its stop-th step (from 1); 0 lets it run.
    auto saveStoppedAt = [this](RasterGridLayer& grid, std::size_t stop) {
        std::size_t calls = 0;
        // The count is raised before the comparison, so the first step is 1 and a stop of 0 never
        // matches.
        SpatialLayerSetWriteHook([&calls, stop](Step) { return ++calls == stop; });
        LayerMoniker m = Moniker("Pair", 3);
        const std::uint32_t status = grid.SaveLayer(m, 0);
        SpatialLayerSetWriteHook({});
        return status;
    };
    // At this step the shape file's rename has taken place. A stop at 10 still loads the old pair
    // with both files staged; a stop at 11 loads the new one although the column file is yet to be
    // renamed.
    const std::size_t commit = 11;  // the step after which the new pair counts
    for (std::size_t first = 1; first <= expected.size(); ++first) {
        // Here 0 means no second save, 1 to 11 stop it at that step, and 12, the size of the list,
        // lets it run to its end. With 12 places for the first stop this makes 156 combinations.
        for (std::size_t second = 0; second <= expected.size(); ++second) {
            SCOPED_TRACE("first save stopped at step " + std::to_string(first) + ", second at " +
                         std::to_string(second));
            // A complete save of the old grid gives each combination the same start, whatever the
            // last one left.
            ASSERT_EQ(saveStoppedAt(*oldGrid, 0), 0u);
            // A stopped save reports failure even at steps 11 and 12, where the new pair already
            // counts. A failure status therefore does not tell which of the two pairs a load will
            // give.
            EXPECT_NE(saveStoppedAt(*newGrid, first), 0u);
            const GridPrint afterFirst = first >= commit ? newPrint : oldPrint;
            if (second == 0) {
                EXPECT_EQ(Load(), std::make_pair(std::uint32_t(0), afterFirst));
                // The load settled what the stop left.
                EXPECT_FALSE(Exists("Pair.fdShape.new"));
                EXPECT_FALSE(Exists("Pair.fdData.new"));
                continue;
            }
            // A second save over what the first left, without a load between.
            saveStoppedAt(*laterGrid, second == expected.size() ? 0 : second);
            // Before its own commit the second save must not disturb the outcome of the first.
            // With stops at 11 and then 4, the first save's column file may still be pending when
            // the second begins, yet the load must give the new pair complete.
            const GridPrint afterSecond =
                second == expected.size() || second >= commit ? laterPrint : afterFirst;
            // The status is compared too: a load that fails would be as wrong here as one that
            // gives the other pair.
            EXPECT_EQ(Load(), std::make_pair(std::uint32_t(0), afterSecond));
        }
    }
}

// The names a stopped save can leave, each as a power loss leaves them, and
// what a load makes of them: the old pair while the shape file's ".new" is
// there, the new pair once it has been renamed.
TEST_F(LayerPairTest, ALoadSettlesWhatAStoppedSaveLeft)
{
    // Two complete pairs are saved under names of their own to obtain real bytes. The cases then
    // place these under "Pair" in various combinations, without going through the save.
    LayerMoniker oldMoniker = Moniker("Old", 3), newMoniker = Moniker("New", 3);
    ASSERT_EQ(Grid(3, 1)->SaveLayer(oldMoniker, 0), 0u);
    ASSERT_EQ(Grid(4, 100)->SaveLayer(newMoniker, 0), 0u);
    const std::vector<std::uint8_t> oldShape = ReadBytes(m_folder + "Old.fdShape"),
                                    oldData = ReadBytes(m_folder + "Old.fdData"),
                                    newShape = ReadBytes(m_folder + "New.fdShape"),
                                    newData = ReadBytes(m_folder + "New.fdData");
    const GridPrint oldPrint = Load("Old").second, newPrint = Load("New").second;
    // If both prints were equal, the cases below could not tell which pair was loaded.
    ASSERT_NE(oldPrint, newPrint);
    const std::vector<std::uint8_t> garbage = {1, 2, 3};

    // Each case lists the files present, by extension, and whether the new pair must load. A null
    // pointer stands for a file of length zero, in contrast to an extension not listed, which
    // means no file.
    const struct Case {
        const char* what;
        std::vector<std::pair<const char*, const std::vector<std::uint8_t>*>> files;
        bool loadsNew;
    } cases[] = {
        {"a temporary file begun", {{".fdShape", &oldShape}, {".fdData", &oldData}, {".fdShape.tmp", &garbage}},
         false},
        {"the shape file staged",
         {{".fdShape", &oldShape}, {".fdData", &oldData}, {".fdShape.new", &newShape}, {".fdData.tmp", &garbage}},
         false},
        {"both staged",
         {{".fdShape", &oldShape}, {".fdData", &oldData}, {".fdShape.new", &newShape}, {".fdData.new", &newData}},
         false},
        {"committed", {{".fdShape", &newShape}, {".fdData", &oldData}, {".fdData.new", &newData}}, true},
        {"done", {{".fdShape", &newShape}, {".fdData", &newData}}, true},
        // A first save of a new item: the catalog made both files empty.
        {"a first save committed", {{".fdShape", &newShape}, {".fdData", nullptr}, {".fdData.new", &newData}},
         true},
    };
    const std::vector<std::uint8_t> empty;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All six names are cleared first, because a staged file remaining from the case before
        // would change what the load decides.
        for (const char* extension : {".fdShape", ".fdData", ".fdShape.new", ".fdData.new", ".fdShape.tmp",
                                      ".fdData.tmp"})
            std::filesystem::remove(FSHostPath(m_folder + "Pair" + extension));
        for (const auto& [extension, bytes] : c.files)
            WriteBytes(m_folder + "Pair" + extension, bytes ? *bytes : empty);
        EXPECT_EQ(Load(), std::make_pair(std::uint32_t(0), c.loadsNew ? newPrint : oldPrint));
        EXPECT_FALSE(Exists("Pair.fdShape.new"));
        EXPECT_FALSE(Exists("Pair.fdData.new"));
        // And so does a column file read or written alone.
        EXPECT_EQ(ReadBytes(m_folder + "Pair.fdData"), c.loadsNew ? newData : oldData);
    }

    // A column file written alone after a committed save keeps its content:
    // the pending one of the layer's save must not replace it later.
    WriteBytes(m_folder + "Pair.fdShape", newShape);
    WriteBytes(m_folder + "Pair.fdData", oldData);
    WriteBytes(m_folder + "Pair.fdData.new", newData);
    {
        ColumnWriter writer;
        // Opened with true, the writer keeps the columns already in the file. It has to settle the
        // pending file first, or it would add its column to the old data and a later load would
        // replace the result.
        ASSERT_EQ(writer.Open(m_folder + "Pair", true), 0u);
        ASSERT_EQ(writer.AddColumn("Extra", kColumnTypeU8), 0u);
        ASSERT_EQ(writer.Close(), 0u);
    }
    EXPECT_FALSE(Exists("Pair.fdData.new"));
    auto loaded = MakeGridLayer(&m_feet);
    ASSERT_EQ(loaded->LoadLayer(Moniker("Pair", 3)), 0u);
    // Two columns show that the addition survived, and the print below, which looks at the first
    // column, shows that it was made to the new save's data.
    EXPECT_EQ(loaded->GetColumnCount(), 2u);  // the new save's column and the added one
    EXPECT_EQ(Print(*loaded), newPrint);
}

TEST_F(LayerFileTest, MonikersChooseTheFilesAndReceiveTheExtent)
{
    auto layer = LineLayer();
    // Without bit 0 neither save nor load touches anything.
    LayerMoniker noShape = Moniker("NoShape", 2);
    EXPECT_EQ(layer->SaveLayer(noShape, 0), std::uint32_t(SC_FAIL));
    EXPECT_EQ(noShape.GetModified(), 0);
    EXPECT_FALSE(FSPathExists(noShape.GetPath(".fdShape").c_str()));
    EXPECT_EQ(layer->LoadLayer(noShape), std::uint32_t(SC_FAIL));

    LayerMoniker moniker = Moniker("Extent", 1);
    ASSERT_EQ(layer->SaveLayer(moniker, 0), 0u);
    EXPECT_EQ(moniker.GetModified(), 1);
    Extent extent;
    moniker.GetExtent(extent);
    ASSERT_TRUE(extent.HasUnitOfMeasure());
    EXPECT_EQ(extent.GetUnitOfMeasure()->GetDomainId(), "arcdeg");
    // The extent spans all shapes: north is the first of the thousand points, south and east come
    // from one point of the second shape, and west from the first point of the first shape.
    EXPECT_EQ(extent.GetNorth(), 50.0);
    EXPECT_EQ(extent.GetSouth(), -89.9999999999);
    EXPECT_EQ(extent.GetEast(), 179.999999999999);
    EXPECT_EQ(extent.GetWest(), -96.1234567890123);
    // Bit 0 alone writes no column file.
    EXPECT_FALSE(FSPathExists(moniker.GetPath(".fdData").c_str()));
}

TEST_F(LayerFileTest, NamesThatLeaveTheMediumAreRefused)
{
    auto layer = LineLayer();
    // A link inside the folder that leads outside it. A check of the name's text alone would
    // accept a path through it, so the last case needs the resolved target to be considered.
    std::filesystem::create_directory_symlink("/tmp", FSHostPath(m_folder + "out"));
    // The first five are file names that are empty, contain a separator or colon, or are or start
    // with "..". The others are folders: one climbs above the medium, one is a host path, one has
    // no root, and one passes through the link.
    const struct {
        std::string folder;
        std::string file;
    } cases[] = {
        {m_folder, "..\\x"},
        {m_folder, ".."},
        {m_folder, "a/b"},
        {m_folder, "a:b"},
        {m_folder, ""},
        {m_folder + "..\\..\\..\\", "x"},
        {"/tmp/", "x"},
        {"Layers\\", "x"},
        {m_folder + "out\\", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder + c.file);
        // Mask 3 asks for both files, so the refusal can't be due to the missing shape bit.
        LayerMoniker moniker(c.folder, c.file, 3);
        EXPECT_NE(layer->SaveLayer(moniker, 0), 0u);
        EXPECT_EQ(moniker.GetModified(), 0);
        EXPECT_NE(layer->LoadLayer(moniker), 0u);
    }
    EXPECT_FALSE(std::filesystem::exists("/tmp/x.fdShape"));
}

// The boundary layer's five columns, as the boundary storage writes them.
TEST_F(LayerFileTest, BoundaryColumnsRoundTrip)
{
    UnitOfMeasure* feet = UnitSystemManager::GetManager()->FindUnitOfMeasure("ft");
    ASSERT_NE(feet, nullptr);
    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    const struct {
        const char* name;
        std::uint8_t type;
    } columns[] = {{"BoundaryType", kColumnTypeU8},
                   {"BoundaryNameID", kColumnTypeU8},
                   {"ParentBoundaryID", kColumnTypeU8},
                   {"HeadlandLookupID", kColumnTypeU8},
                   {"SignalType", kColumnTypeU16}};
    // One row per shape and one value per column. The last column holds values above 255, so it
    // needs the 16-bit type, while 255 in the others is the largest an 8-bit column can hold.
    const std::uint32_t rows[3][5] = {{0, 0, 255, 255, 5123}, {2, 1, 255, 0, 5124}, {5, 255, 1, 0, 5131}};
    for (const auto& c : columns) {
        SpatialColumn* column = nullptr;
        ASSERT_EQ(layer->AddColumn(c.name, c.type, feet, column), 0u);
    }
    // The name alone decides: it is refused a second time even though the type is different.
    SpatialColumn* duplicate = nullptr;
    EXPECT_NE(layer->AddColumn("SignalType", kColumnTypeU8, feet, duplicate), 0u);
    // The shape's index serves as the row number in the columns, which is how a boundary finds its
    // attributes.
    for (std::uint32_t id = 0; id < 3; ++id) {
        SpatialShape* shape = nullptr;
        layer->AddShape(shape);
        AddPart(shape, {{0, 0}, {0.001, 0}, {0.001, 0.001}});
        for (std::uint32_t c = 0; c < 5; ++c) {
            SpatialColumn* column = nullptr;
            ASSERT_EQ(layer->GetColumn(c, column), 0u);
            ASSERT_EQ(c < 4 ? layer->SetU8(column, id, std::uint8_t(rows[id][c]))
                            : layer->SetU16(column, id, std::uint16_t(rows[id][c])),
                      0u);
        }
    }
    LayerMoniker moniker = Moniker("Boundary", 3);
    ASSERT_EQ(layer->SaveLayer(moniker, 0), 0u);

    auto loaded = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    // One unit per column, five in all. The loading moniker carries them, and the loaded columns
    // are expected to report feet.
    LayerMoniker::ColumnUnits units(5, feet);
    LayerMoniker withUnits = Moniker("Boundary", 3);
    withUnits.SetColumnUnits(&units);
    ASSERT_EQ(loaded->LoadLayer(withUnits), 0u);
    ASSERT_EQ(loaded->GetColumnCount(), 5u);
    for (std::uint32_t c = 0; c < 5; ++c) {
        SpatialColumn* column = nullptr;
        ASSERT_EQ(loaded->FindColumn(columns[c].name, column), 0u);
        EXPECT_EQ(column->GetType(), columns[c].type);
        EXPECT_EQ(column->GetUnitOfMeasure(), feet);
        for (std::uint32_t id = 0; id < 3; ++id) {
            std::uint16_t wide = 0;
            std::uint8_t narrow = 0;
            if (c < 4) {
                ASSERT_EQ(loaded->GetU8(column, id, narrow), 0u);
                EXPECT_EQ(narrow, rows[id][c]);
            } else {
                ASSERT_EQ(loaded->GetU16(column, id, wide), 0u);
                EXPECT_EQ(wide, rows[id][c]);
                // The 8-bit getter refuses what does not fit.
                EXPECT_NE(loaded->GetU8(column, id, narrow), 0u);
            }
        }
        // Rows 0 to 2 exist, so 3 is the first index past the end.
        std::uint8_t past = 0;
        EXPECT_NE(loaded->GetU8(column, 3, past), 0u);
    }
    SpatialColumn* signal = nullptr;
    loaded->FindColumn("SignalType", signal);
    // The 8-bit access goes by the value, not by the column's type: 200 fits and can be written to
    // and read from the 16-bit column, while 5123 was refused above.
    EXPECT_EQ(loaded->SetU8(signal, 0, 200), 0u);  // fits: accepted
    std::uint8_t small = 0;
    EXPECT_EQ(loaded->GetU8(signal, 0, small), 0u);
    EXPECT_EQ(small, 200);
    // Bit 0 only: the columns are neither loaded nor needed.
    auto shapesOnly = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    ASSERT_EQ(shapesOnly->LoadLayer(Moniker("Boundary", 1)), 0u);
    EXPECT_EQ(shapesOnly->GetColumnCount(), 0u);
    // Save flag 1 writes the shapes only.
    layer->SetU8(nullptr, 0, 0);
    // The value is changed from 0 to 4 in memory. As flag 1 leaves the column file alone even
    // though the moniker's mask is 3, the load below must still find the 0 of the first save.
    SpatialColumn* type = nullptr;
    layer->FindColumn("BoundaryType", type);
    layer->SetU8(type, 0, 4);
    ASSERT_EQ(layer->SaveLayer(moniker, 1), 0u);
    ASSERT_EQ(loaded->LoadLayer(withUnits), 0u);
    loaded->FindColumn("BoundaryType", type);
    EXPECT_EQ(loaded->GetU8(type, 0, small), 0u);
    EXPECT_EQ(small, 0);
}

// Shapes come from a layer's save and columns from ColumnWriter, in two sessions; a load with mask
// 3 must accept them as one layer.
TEST_F(LayerFileTest, AColumnWriterFileLoadsIntoALayer)
{
    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    SpatialShape* shape = nullptr;
    layer->AddShape(shape);
    AddPart(shape, {{0, 0}, {1, 0}, {1, 1}});
    // Mask 1 writes no column file, so the one loaded at the end is the writer's alone.
    LayerMoniker shapesOnly = Moniker("Written", 1);
    ASSERT_EQ(layer->SaveLayer(shapesOnly, 0), 0u);

    {
        ColumnWriter writer;
        // Opened with false, the writer starts a new file. Values go to the column added last, so
        // AddColumn has to come before the first WriteValue.
        ASSERT_EQ(writer.Open(m_folder + "Written", false), 0u);
        EXPECT_NE(writer.WriteValue(0), 0u);  // no column yet
        ASSERT_EQ(writer.AddColumn("BoundaryType", kColumnTypeU8), 0u);
        ASSERT_EQ(writer.WriteValue(0), 0u);
        EXPECT_NE(writer.WriteValue(256), 0u);  // does not fit
        ASSERT_EQ(writer.AddColumn("BoundaryNameID", kColumnTypeU8), 0u);
        ASSERT_EQ(writer.WriteValue(0), 0u);
        ASSERT_EQ(writer.Close(), 0u);
    }
    {
        ColumnWriter writer;
        // Opened with true, it continues the existing file: the two columns stay and the third is
        // added. Their names count for the duplicate check as well.
        ASSERT_EQ(writer.Open(m_folder + "Written", true), 0u);
        ASSERT_EQ(writer.AddColumn("SignalType", kColumnTypeU16), 0u);
        ASSERT_EQ(writer.WriteValue(5124), 0u);
        EXPECT_NE(writer.AddColumn("BoundaryType", kColumnTypeU8), 0u);  // already there
        ASSERT_EQ(writer.Close(), 0u);
    }
    ColumnWriter refused;
    EXPECT_NE(refused.Open(m_folder + "..\\..\\Escaped", false), 0u);

    auto loaded = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    ASSERT_EQ(loaded->LoadLayer(Moniker("Written", 3)), 0u);
    ASSERT_EQ(loaded->GetColumnCount(), 3u);
    SpatialColumn* column = nullptr;
    // Starts at 9 because the stored value is 0; a getter that reported success without setting
    // the result would otherwise go unnoticed.
    std::uint8_t value = 9;
    ASSERT_EQ(loaded->FindColumn("BoundaryNameID", column), 0u);
    EXPECT_EQ(loaded->GetU8(column, 0, value), 0u);
    EXPECT_EQ(value, 0);
    std::uint16_t signal = 0;
    ASSERT_EQ(loaded->FindColumn("SignalType", column), 0u);
    EXPECT_EQ(loaded->GetU16(column, 0, signal), 0u);
    EXPECT_EQ(signal, 5124);
}

TEST_F(LayerFileTest, AGridAnswersItsCellsAndNothingOutside)
{
    LocalProjection feet(41.0, "ft");
    auto grid = MakeGridLayer(&feet);
    // Origin (1000, 2000), cells 10 wide and 20 high, 3 columns and 2 rows: the grid covers x from
    // 1000 to 1030 and y from 2000 to 2040.
    ASSERT_EQ(grid->SetGrid(1000.0, 2000.0, 10.0, 20.0, 3, 2), 0u);
    // A cell width of zero is refused, and the grid set before stays in force, as the cells filled
    // below show.
    EXPECT_NE(grid->SetGrid(0, 0, 0.0, 1.0, 1, 1), 0u);
    SpatialColumn* rate = nullptr;
    UnitOfMeasure* feetUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure("ft");
    ASSERT_EQ(grid->AddColumn("Rate", kColumnTypeU16, feetUnit, rate), 0u);
    for (std::uint32_t r = 0; r < 2; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            // Column 0 of row 1 is left unset, to check that a cell without a value answers like a
            // point outside. The others hold 1, 2, 3 in row 0 and 102, 103 in row 1.
            if (!(r == 1 && c == 0)) {
                ASSERT_EQ(grid->SetCellValue(rate, c, r, 100 * r + c + 1), 0u);
            }
        }
    }
    // Columns run from 0 to 2.
    EXPECT_NE(grid->SetCellValue(rate, 3, 0, 1), 0u);
    LayerMoniker moniker = Moniker("Grid", 3);
    ASSERT_EQ(grid->SaveLayer(moniker, 0), 0u);

    auto loaded = MakeGridLayer(&feet);
    ASSERT_EQ(loaded->LoadLayer(Moniker("Grid", 3)), 0u);
    SpatialColumn* column = nullptr;
    ASSERT_EQ(loaded->GetColumn(0, column), 0u);
    // A cell owns its lower edges and not its upper ones. For (1025, 2030) the offsets 25 and 30
    // give column 2 and row 1, hence 100 * 1 + 2 + 1 = 103.
    const struct {
        double x, y;
        bool found;
        double value;
    } cases[] = {
        {1000.0, 2000.0, true, 1},    // the origin belongs to the first cell
        {1009.99, 2019.99, true, 1},  // its far corner too
        {1010.0, 2000.0, true, 2},    // the next cell begins at its edge
        {1025.0, 2030.0, true, 103},
        {1025.0, 2019.0, true, 3},
        {999.99, 2000.0, false, 0},   // west of the grid
        {1000.0, 2040.0, false, 0},   // north edge is outside
        {1030.0, 2000.0, false, 0},   // east edge is outside
        {1025.0, 2039.9, true, 103},
        {1005.0, 2030.0, false, 0},   // the empty cell
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        auto point = MakePoint(c.x, c.y, &feet);
        BaseNumber value;
        const std::uint32_t status = loaded->GetValueAt(point.get(), column, value);
        EXPECT_EQ(status == 0, c.found);
        if (c.found) {
            EXPECT_EQ(value.GetSourceValue(), c.value);
            EXPECT_EQ(value.GetSourceUnitOfMeasure(), feetUnit);
        }
    }
    // A point given in another projection is converted first.
    double lon = 0, lat = 0;
    // Column 1 of row 0, at least 5 ft from the nearest cell edge, so the small error of
    // converting there and back can't move the point into a neighbouring cell.
    feet.ToGeographic(1015.0, 2005.0, lon, lat);
    auto geographic = MakePoint(lon, lat, &m_geographic);
    BaseNumber value;
    ASSERT_EQ(loaded->GetValueAt(geographic.get(), column, value), 0u);
    EXPECT_EQ(value.GetSourceValue(), 2);

    // A polygon file, no file at all and a damaged file.
    auto polygons = MakeShapeLayer(LayerGeometry::Polygon, &feet);
    LayerMoniker polygonMoniker = Moniker("Polygons", 1);
    ASSERT_EQ(polygons->SaveLayer(polygonMoniker, 0), 0u);
    EXPECT_EQ(MakeGridLayer(&feet)->LoadLayer(Moniker("Polygons", 1)), kLayerNotLoaded);
    EXPECT_EQ(MakeGridLayer(&feet)->LoadLayer(Moniker("Missing", 3)), kLayerNotLoaded);
    std::vector<std::uint8_t> bytes = ReadBytes(m_folder + "Grid.fdShape");
    bytes[bytes.size() / 2] ^= 1;
    WriteBytes(m_folder + "Grid.fdShape", bytes);
    auto damaged = MakeGridLayer(&feet);
    EXPECT_EQ(damaged->LoadLayer(Moniker("Grid", 3)), std::uint32_t(SC_FAIL));
    EXPECT_EQ(damaged->GetColumnCount(), 0u);
}

// Follows one polygon part from building through Finalize and edge queries to deletion. The order
// matters: IsPointInside is asked both before and after finalising, as it must answer in either
// state.
TEST(PolygonPartTest, SquareFinaliseInsideAndEdgeWalks)
{
    const IProjection* mm = &spatialtest::Mm();
    SpatialShapeLayer* raw = nullptr;
    ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(mm, raw), 0u);
    Owned<SpatialShapeLayer> layer(raw);
    SpatialShape* shape = nullptr;
    layer->AddShape(shape);
    AddPart(shape, {{0, 0}, {1000, 0}, {1000, 1000}});
    SpatialPart* part = nullptr;
    ASSERT_EQ(shape->GetPart(0, part), 0u);
    IPoint* last = nullptr;
    // The fourth corner is added through the part itself and turns the triangle into a square with
    // sides of 1000.
    part->AddPoint(last);
    last->SetXY(0, 1000);

    auto inside = MakePoint(500, 500, mm);
    auto outside = MakePoint(1500, 500, mm);
    EXPECT_TRUE(part->IsPointInside(inside.get()));  // before finalising: every edge
    ASSERT_EQ(part->Finalize(), 0u);
    ASSERT_TRUE(part->GetPolygonPartGrid().IsValid());
    EXPECT_TRUE(part->IsPointInside(inside.get()));
    EXPECT_FALSE(part->IsPointInside(outside.get()));
    EXPECT_TRUE(part->IsSimplePolygon());

    BaseNumber area, perimeter;
    ASSERT_EQ(part->GetAreaAndPerimeter(mm, area, perimeter), 0u);
    // Compared without its sign, so the test does not depend on the direction in which the corners
    // run. A side of 1000 gives 1000 * 1000 = 1e6 and a perimeter of 4 * 1000.
    EXPECT_NEAR(std::abs(area.GetSourceValue()), 1e6, 1e-6);
    EXPECT_NEAR(perimeter.GetSourceValue(), 4000.0, 1e-9);

    // A horizontal line at y = 500 crosses edges 1 (x = 1000) and 3 (x = 0).
    const PlanarPoint a{-100, 500, -1}, b{1100, 500, -1};
    PlanarPoint crossing;
    double along = 0;
    // Upward from edge 1 over three edges, then from edge 2.
    EXPECT_EQ(part->FindIntersectionForward(a, b, 0, 3, crossing, along), 1);
    EXPECT_NEAR(crossing.x, 1000.0, 1e-9);
    EXPECT_NEAR(along, 1100.0 / 1200.0, 1e-12);
    // The start index itself is left out of the search: starting from 1 passes over the crossing
    // on edge 1 and finds the one on edge 3.
    EXPECT_EQ(part->FindIntersectionForward(a, b, 1, 0, crossing, along), 3);
    EXPECT_NEAR(crossing.x, 0.0, 1e-9);
    // Downward from vertex 0 to vertex 3 first: edge 3.
    EXPECT_EQ(part->FindIntersectionBackward(a, b, 0, 1, crossing, along), 3);
    EXPECT_NEAR(crossing.x, 0.0, 1e-9);
    // The answer is -1 when no crossing is found, here for a start index past the last of the four
    // vertices and for a range that starts and ends at the same index.
    EXPECT_EQ(part->FindIntersectionForward(a, b, 4, 0, crossing, along), -1);
    EXPECT_EQ(part->FindIntersectionForward(a, b, 0, 0, crossing, along), -1);

    // Iteration and deletion.
    part->ResetPointCursor();
    IPoint* point = nullptr;
    int n = 0;
    while (part->GetNextPoint(point) == 0)
        ++n;
    EXPECT_EQ(n, 4);
    // After the first deletion the indices run from 0 to 2, so the same index is refused the
    // second time.
    EXPECT_EQ(part->DeletePoint(3), 0u);
    EXPECT_NE(part->DeletePoint(3), 0u);
    part->DeleteAllPoints();
    // A part without points can't be finalised, and this is reported as a status.
    EXPECT_NE(part->Finalize(), 0u);
    EXPECT_EQ(shape->DeletePart(0), 0u);
    EXPECT_EQ(shape->GetPartCount(), 0u);
}

TEST(SpatialLayerFactoryTest, LayersComeAndGoThroughTheLibrary)
{
    auto* library = SpatialLibraryManager::GetInstance();
    SpatialShapeLayer* layer = nullptr;
    // A missing projection is refused and the output pointer stays null, so there is nothing to
    // delete.
    EXPECT_NE(library->CreateLineShapeLayer(nullptr, layer), 0u);
    EXPECT_EQ(layer, nullptr);
    ASSERT_EQ(library->CreateLineShapeLayer(&spatialtest::Mm(), layer), 0u);
    EXPECT_EQ(layer->GetGeometryType(), LayerGeometry::Line);
    EXPECT_TRUE(layer->GetLayerAvailable());
    // Built on the stack and unknown to the manager. DeleteLayer must refuse it, as freeing an
    // object that was not allocated by the manager would corrupt memory.
    SpatialShapeLayer foreign(LayerGeometry::Line, &spatialtest::Mm());
    EXPECT_NE(library->DeleteLayer(&foreign), 0u);
    EXPECT_NE(library->DeleteLayer(nullptr), 0u);
    // The first deletion succeeds and a second one with the same pointer must fail, so a layer can
    // be given back once. Owned is not used here because its deleter would add a deletion of its
    // own.
    EXPECT_EQ(library->DeleteLayer(layer), 0u);
    EXPECT_NE(library->DeleteLayer(layer), 0u);
}

}  // namespace
