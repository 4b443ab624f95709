/*
 * Checks when a boundary record creates the .fdData file that belongs beside its shape file. The
 * fixture points the data root at a temporary folder and saves a polygon layer there as a shape
 * file only, so each test starts without the data file. One test creates the file and loads it
 * back through the spatial library; the other shows that other schema versions and unusable file
 * stems leave the folder tree as it was.
 */
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "SpatialCatalog/BoundarySpatialData.hpp"
#include "SpatialCatalog/SpatialCatalogCommonFunctions.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SpatialLibrary/LayerMoniker.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

const char* const kFieldId = "5e4d3c2b-1a09-4817-a6b5-c4d3e2f10123";
const char* const kStem = "Boundary0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9";

// Layers are given back to the library manager instead of being deleted directly, so an OwnedLayer
// must be gone before TearDown destroys the library. Locals of a test body are.
struct LayerDeleter {
    void operator()(ISpatialLayer* layer) const { SpatialLibraryManager::GetInstance()->DeleteLayer(layer); }
};
using OwnedLayer = std::unique_ptr<SpatialShapeLayer, LayerDeleter>;

// A catalog folder on a data root of its own, with one field folder that
// holds a boundary's shape file as a schema 1.0 catalog left it.
class BoundaryDataFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_savedRoot = FSGetDataRoot();
        m_root = std::make_unique<testsupport::TempDir>("boundarydata");
        FSSetDataRoot(m_root->Str());
        m_catalogFolder = FSGetPath(FS_MEDIUM_APPS_FLASH, FS_PATH_PERSISTENT, "", nullptr);
        ASSERT_FALSE(m_catalogFolder.empty());
        // The paths below add their own backslash, so a trailing one is dropped first.
        if (m_catalogFolder.back() == '\\')
            m_catalogFolder.pop_back();
        m_fieldFolder = m_catalogFolder + "\\" + kFieldId + "\\";
        ASSERT_TRUE(FSCreateDirectoryPath(m_fieldFolder.c_str(), true, false));
        // The library is one instance for the whole process. Remembering who created it keeps
        // TearDown from destroying one that was there before the test.
        m_libraryMadeHere = !SpatialLibraryManager::IsCreated();
        if (m_libraryMadeHere)
            SpatialLibraryManager::Create();

        m_boundary.fieldId = ERIDFromText(kFieldId);
        m_boundary.fileName = kStem;
        OwnedLayer layer = MakeLayer();
        SpatialShape* shape = nullptr;
        ASSERT_EQ(layer->AddShape(shape), 0u);
        SpatialPart* part = nullptr;
        ASSERT_EQ(shape->AddPart(part), 0u);
        // Three corners make a triangle; the first point is not repeated to close it.
        for (const auto& [x, y] : {std::pair{-93.0, 45.0}, {-93.1, 45.0}, {-93.1, 45.1}}) {
            IPoint* point = nullptr;
            ASSERT_EQ(part->AddPoint(point), 0u);
            point->SetXY(x, y);
        }
        // Saving with the shape file flag alone keeps the data file absent, which the first test
        // asserts before it calls CreateBoundaryDataFile.
        LayerMoniker shapeOnly(m_fieldFolder, kStem, LayerMoniker::kShapeFile);
        ASSERT_EQ(layer->SaveLayer(shapeOnly, 0), 0u);
    }

    void TearDown() override
    {
        if (m_libraryMadeHere)
            SpatialLibraryManager::Destroy();
        FSSetDataRoot(m_savedRoot);
    }

    OwnedLayer MakeLayer()
    {
        SpatialShapeLayer* layer = nullptr;
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a layer.
        EXPECT_EQ(SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(&m_geographic, layer), 0u);
        return OwnedLayer(layer);
    }

    std::string DataPath() const { return m_fieldFolder + kStem + ".fdData"; }
    std::size_t FilesBelowRoot() const
    {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_root->Path()))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    std::string m_savedRoot;
    std::unique_ptr<testsupport::TempDir> m_root;
    std::string m_catalogFolder;
    std::string m_fieldFolder;
    bool m_libraryMadeHere = false;
    GeographicProjection m_geographic;
    BoundarySpatialData m_boundary{0};
};

TEST_F(BoundaryDataFileTest, SchemaOneZeroGetsTheTwoColumnsTheLibraryLoads)
{
    ASSERT_FALSE(FSPathExists(DataPath().c_str()));
    EXPECT_TRUE(m_boundary.CreateBoundaryDataFile(m_catalogFolder, 1, 0));
    ASSERT_TRUE(FSPathExists(DataPath().c_str()));

    // Loading through the library shows that the file is usable together with the shape file, not
    // merely that it exists.
    OwnedLayer loaded = MakeLayer();
    ASSERT_EQ(loaded->LoadLayer(LayerMoniker(m_fieldFolder, kStem, 3)), 0u);
    EXPECT_EQ(loaded->GetColumnCount(), 2u);
    for (const char* name : {"BoundaryType", "BoundaryNameID"}) {
        SCOPED_TRACE(name);
        SpatialColumn* column = nullptr;
        ASSERT_EQ(loaded->FindColumn(name, column), 0u);
        EXPECT_EQ(column->GetType(), kColumnTypeU8);
        EXPECT_EQ(column->GetRowCount(), 1u);
        // The start value differs from the expected 0, so a read that stores nothing fails the
        // check.
        std::uint8_t value = 9;
        EXPECT_EQ(loaded->GetU8(column, 0, value), 0u);
        EXPECT_EQ(value, 0);
    }

    // Once there, the file is left alone.
    const std::string before = testsupport::ReadFileBytes(FSHostPath(DataPath()));
    // False here means that nothing was created; the byte comparison also rules out a rewrite with
    // different content.
    EXPECT_FALSE(m_boundary.CreateBoundaryDataFile(m_catalogFolder, 1, 0));
    EXPECT_EQ(testsupport::ReadFileBytes(FSHostPath(DataPath())), before);
}

TEST_F(BoundaryDataFileTest, OtherSchemasAndForeignStemsCreateNothing)
{
    // Counting files below the whole data root also catches one written outside the field folder,
    // which a stem such as "..\\..\\Escaped" could cause.
    const std::size_t files = FilesBelowRoot();
    // The stem is still the valid one here, so the version alone decides. In the next loop the
    // version is the accepted 1.0, so the stem alone decides.
    for (const auto& [major, minor] : {std::pair{1, 1}, {1, 6}, {2, 0}, {0, 0}})
        EXPECT_FALSE(m_boundary.CreateBoundaryDataFile(m_catalogFolder, major, minor)) << major << "." << minor;
    for (const char* stem : {"..\\..\\Escaped", "a/b", "C:x", "x*", ""}) {
        m_boundary.fileName = stem;
        EXPECT_FALSE(m_boundary.CreateBoundaryDataFile(m_catalogFolder, 1, 0)) << stem;
    }
    EXPECT_EQ(FilesBelowRoot(), files);
    EXPECT_FALSE(FSPathExists(DataPath().c_str()));
}

}  // namespace
