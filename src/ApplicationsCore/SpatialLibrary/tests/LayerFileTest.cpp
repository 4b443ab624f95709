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
    void operator()(ISpatialLayer* layer) const { SpatialLibraryManager::GetInstance()->DeleteLayer(layer); }
};
template <typename L> using Owned = std::unique_ptr<L, LayerDeleter>;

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
    std::uint64_t x, y;
    std::int32_t value;
    bool operator==(const PointBits&) const = default;
};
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

std::vector<std::uint8_t> ReadBytes(const std::string& devicePath)
{
    std::ifstream in(FSHostPath(devicePath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& devicePath, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(FSHostPath(devicePath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

class LayerFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char root[kFSMaxPath] = {};
        FSGetMediaRootPath(FS_MEDIUM_APPS_FLASH, root, sizeof root, false);
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        m_folder = std::string(root) + "\\Layers_" + name + "\\";
        std::filesystem::create_directories(FSHostPath(m_folder));
    }
    void TearDown() override { SpatialLayerSetWriteHook({}); }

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
        AddPart(shape, {{-96.1234567890123 + shift, 41.0000000001}, {-96.1, 41.2}});
        layer->AddShape(shape);
        AddPart(shape, {{1e-300, -1e-300}, {179.999999999999, -89.9999999999}, {0.1, 0.2}});
        layer->AddShape(shape);
        AddPart(shape, {{10.5, 20.5}});
        AddPart(shape, {{11.5, 21.5}, {12.5, 22.5}});
        std::vector<std::pair<double, double>> many;
        for (int i = 0; i < 1000; ++i)
            many.emplace_back(7.0 + i * 1e-7 / 3.0, 50.0 - i * 1e-7 / 7.0);
        AddPart(shape, many);
        // Float bit patterns, NaN and negative zero included.
        const float floats[] = {1.5f, -0.0f, std::numeric_limits<float>::quiet_NaN(), 3.4e38f, 1e-45f, -7.25f};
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
    EXPECT_EQ(Bits(*loaded), Bits(*saved));
    ASSERT_EQ(loaded->GetShapeCount(), 3u);
    SpatialShape* shape = nullptr;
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
    point->GetXYIn(&m_geographic, x, y);
    EXPECT_NEAR(x, -96.1234567890123, 1e-9);
    EXPECT_NEAR(y, 41.0000000001, 1e-9);
}

// The file layout spelled out byte by byte, with a CRC-32 reckoned apart
// from the library's: what the library writes is exactly this, and it
// reads it back.
TEST_F(LayerFileTest, TheShapeFileLayoutIsPinned)
{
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
    const std::uint8_t unit[] = {6, 'a', 'r', 'c', 'd', 'e', 'g'};
    put(unit, sizeof unit);
    u32(1);  // shapes
    for (double side : {45.001, 45.0, 10.001, 10.0})
        f64(side);
    u32(1);  // parts
    u32(3);  // points
    const double points[3][2] = {{10.0, 45.0}, {10.001, 45.0}, {10.001, 45.001}};
    for (std::uint32_t i = 0; i < 3; ++i) {
        f64(points[i][0]);
        f64(points[i][1]);
        u32(0xC0000000u + i);
    }
    u32(~testsupport::ReferenceCrc32(file.data(), file.size(), 0xFFFFFFFFu));

    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    SpatialShape* shape = nullptr;
    layer->AddShape(shape);
    AddPart(shape, {{10.0, 45.0}, {10.001, 45.0}, {10.001, 45.001}}, std::int32_t(0xC0000000u));
    LayerMoniker moniker = Moniker("Pinned", 1);
    ASSERT_EQ(layer->SaveLayer(moniker, 0), 0u);
    EXPECT_EQ(ReadBytes(m_folder + "Pinned.fdShape"), file);

    WriteBytes(m_folder + "ByHand.fdShape", file);
    auto loaded = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    ASSERT_EQ(loaded->LoadLayer(Moniker("ByHand", 1)), 0u);
    EXPECT_EQ(Bits(*loaded), Bits(*layer));
}

TEST_F(LayerFileTest, MissingEmptyAndForeignFilesLeaveTheLayerEmpty)
{
    auto layer = LineLayer();
    // A missing file.
    EXPECT_NE(layer->LoadLayer(Moniker("Nothing")), 0u);
    EXPECT_EQ(layer->GetShapeCount(), 0u);
    // A zero-length file, as the catalog creates them.
    WriteBytes(m_folder + "Empty.fdShape", {});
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
        ASSERT_GT(good.size(), 60u);
        for (std::size_t i = 0; i < good.size(); ++i) {
            std::vector<std::uint8_t> bad = good;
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
        WriteBytes(path, good);
    }
    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    EXPECT_EQ(layer->LoadLayer(Moniker("Small", 3)), 0u);
}

TEST_F(LayerFileTest, ASaveStoppedAtAnyStepLeavesTheOldOrTheNewLayer)
{
    auto oldLayer = LineLayer(0.0);
    auto newLayer = LineLayer(1.0);
    for (FSSafeWriteStep stop : {FSSafeWriteStep::TempCreated, FSSafeWriteStep::TempHalfWritten,
                                 FSSafeWriteStep::TempWritten, FSSafeWriteStep::TempSynced,
                                 FSSafeWriteStep::Replaced}) {
        SCOPED_TRACE(int(stop));
        SpatialLayerSetWriteHook({});
        LayerMoniker moniker = Moniker();
        ASSERT_EQ(oldLayer->SaveLayer(moniker, 0), 0u);
        SpatialLayerSetWriteHook([stop](FSSafeWriteStep step) { return step == stop; });
        newLayer->SaveLayer(moniker, 0);
        SpatialLayerSetWriteHook({});

        auto loaded = MakeShapeLayer(LayerGeometry::Line, &m_geographic);
        ASSERT_EQ(loaded->LoadLayer(Moniker()), 0u);
        EXPECT_EQ(Bits(*loaded), stop == FSSafeWriteStep::Replaced ? Bits(*newLayer) : Bits(*oldLayer));
    }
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
    std::filesystem::create_directory_symlink("/tmp", FSHostPath(m_folder + "out"));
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
    const std::uint32_t rows[3][5] = {{0, 0, 255, 255, 5123}, {2, 1, 255, 0, 5124}, {5, 255, 1, 0, 5131}};
    for (const auto& c : columns) {
        SpatialColumn* column = nullptr;
        ASSERT_EQ(layer->AddColumn(c.name, c.type, feet, column), 0u);
    }
    SpatialColumn* duplicate = nullptr;
    EXPECT_NE(layer->AddColumn("SignalType", kColumnTypeU8, feet, duplicate), 0u);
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
        std::uint8_t past = 0;
        EXPECT_NE(loaded->GetU8(column, 3, past), 0u);
    }
    SpatialColumn* signal = nullptr;
    loaded->FindColumn("SignalType", signal);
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
    SpatialColumn* type = nullptr;
    layer->FindColumn("BoundaryType", type);
    layer->SetU8(type, 0, 4);
    ASSERT_EQ(layer->SaveLayer(moniker, 1), 0u);
    ASSERT_EQ(loaded->LoadLayer(withUnits), 0u);
    loaded->FindColumn("BoundaryType", type);
    EXPECT_EQ(loaded->GetU8(type, 0, small), 0u);
    EXPECT_EQ(small, 0);
}

TEST_F(LayerFileTest, AColumnWriterFileLoadsIntoALayer)
{
    auto layer = MakeShapeLayer(LayerGeometry::Polygon, &m_geographic);
    SpatialShape* shape = nullptr;
    layer->AddShape(shape);
    AddPart(shape, {{0, 0}, {1, 0}, {1, 1}});
    LayerMoniker shapesOnly = Moniker("Written", 1);
    ASSERT_EQ(layer->SaveLayer(shapesOnly, 0), 0u);

    {
        ColumnWriter writer;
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
    ASSERT_EQ(grid->SetGrid(1000.0, 2000.0, 10.0, 20.0, 3, 2), 0u);
    EXPECT_NE(grid->SetGrid(0, 0, 0.0, 1.0, 1, 1), 0u);
    SpatialColumn* rate = nullptr;
    UnitOfMeasure* feetUnit = UnitSystemManager::GetManager()->FindUnitOfMeasure("ft");
    ASSERT_EQ(grid->AddColumn("Rate", kColumnTypeU16, feetUnit, rate), 0u);
    for (std::uint32_t r = 0; r < 2; ++r) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            if (!(r == 1 && c == 0)) {
                ASSERT_EQ(grid->SetCellValue(rate, c, r, 100 * r + c + 1), 0u);
            }
        }
    }
    EXPECT_NE(grid->SetCellValue(rate, 3, 0, 1), 0u);
    LayerMoniker moniker = Moniker("Grid", 3);
    ASSERT_EQ(grid->SaveLayer(moniker, 0), 0u);

    auto loaded = MakeGridLayer(&feet);
    ASSERT_EQ(loaded->LoadLayer(Moniker("Grid", 3)), 0u);
    SpatialColumn* column = nullptr;
    ASSERT_EQ(loaded->GetColumn(0, column), 0u);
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
    EXPECT_EQ(part->FindIntersectionForward(a, b, 1, 0, crossing, along), 3);
    EXPECT_NEAR(crossing.x, 0.0, 1e-9);
    // Downward from vertex 0 to vertex 3 first: edge 3.
    EXPECT_EQ(part->FindIntersectionBackward(a, b, 0, 1, crossing, along), 3);
    EXPECT_NEAR(crossing.x, 0.0, 1e-9);
    EXPECT_EQ(part->FindIntersectionForward(a, b, 4, 0, crossing, along), -1);
    EXPECT_EQ(part->FindIntersectionForward(a, b, 0, 0, crossing, along), -1);

    // Iteration and deletion.
    part->ResetPointCursor();
    IPoint* point = nullptr;
    int n = 0;
    while (part->GetNextPoint(point) == 0)
        ++n;
    EXPECT_EQ(n, 4);
    EXPECT_EQ(part->DeletePoint(3), 0u);
    EXPECT_NE(part->DeletePoint(3), 0u);
    part->DeleteAllPoints();
    EXPECT_NE(part->Finalize(), 0u);
    EXPECT_EQ(shape->DeletePart(0), 0u);
    EXPECT_EQ(shape->GetPartCount(), 0u);
}

TEST(SpatialLayerFactoryTest, LayersComeAndGoThroughTheLibrary)
{
    auto* library = SpatialLibraryManager::GetInstance();
    SpatialShapeLayer* layer = nullptr;
    EXPECT_NE(library->CreateLineShapeLayer(nullptr, layer), 0u);
    EXPECT_EQ(layer, nullptr);
    ASSERT_EQ(library->CreateLineShapeLayer(&spatialtest::Mm(), layer), 0u);
    EXPECT_EQ(layer->GetGeometryType(), LayerGeometry::Line);
    EXPECT_TRUE(layer->GetLayerAvailable());
    SpatialShapeLayer foreign(LayerGeometry::Line, &spatialtest::Mm());
    EXPECT_NE(library->DeleteLayer(&foreign), 0u);
    EXPECT_NE(library->DeleteLayer(nullptr), 0u);
    EXPECT_EQ(library->DeleteLayer(layer), 0u);
    EXPECT_NE(library->DeleteLayer(layer), 0u);
}

}  // namespace
