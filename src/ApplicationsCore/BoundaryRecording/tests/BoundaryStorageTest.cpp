/*
 * Checks that field boundaries survive being saved to a catalog item and loaded again, and what is
 * left on disk when they don't. Most tests follow one path: fill a collection, open the field's
 * boundary item in a storage object, save, then compare what the spatial library or a second load
 * reads back. Open comes before a save and release ends the use of the item, because the storage
 * object keeps the open item between calls. The fixture shares one catalog root, one collection
 * and one storage per test. The tests that need a new catalog for each case or step build their
 * own inside a loop.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BoundaryRecording/BR_BoundaryCollectionStorage.hpp"
#include "BoundaryRings.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialCatalog/BoundarySpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogFiles.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "TestSupport/CatalogRoot.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

using namespace brtest;

constexpr std::uint8_t kExterior = BR_Boundary::BOUNDARY_TYPE_EXTERIOR;
constexpr std::uint8_t kExteriorHeadland = BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND;
constexpr std::uint8_t kInterior = BR_Boundary::BOUNDARY_TYPE_INTERIOR;
constexpr std::uint8_t kInteriorHeadland = BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND;

// Within this namespace the function hides the brtest struct of the same name, so points are
// written as braces, as in At({200, 0}), without naming their type.
BaseNumber Metres(double value)
{
    BaseNumber n;
    n.SetValueWithUnitId(value, "m");
    return n;
}

class BoundaryStorageTest : public ::testing::Test {
protected:
    // The collection gets the field of this test's catalog root before a test body runs, the same
    // field that the tests pass to OpenBoundaryItem.
    void SetUp() override { field.collection.SetFieldId(root.Field()); }

    // Needs an open item. The id is read afresh on each call, so calls before and after a save can
    // be compared.
    BDC_ERID ItemId() const
    {
        BDC_ERID id;
        storage.GetOpenItem()->GetERID(id);
        return id;
    }
    // The host path of one of the open item's layer files.
    std::filesystem::path LayerFile(const char* extension) const
    {
        // The name is copied into a string before the moniker goes back to the item, so the path
        // doesn't depend on the moniker afterwards. The extension is appended as given and must
        // bring its own dot, as in ".fdShape".
        LayerMoniker* moniker = storage.GetOpenItem()->GetLayerMoniker();
        const std::string name = moniker->GetFileName();
        storage.GetOpenItem()->ReleaseLayerMoniker(moniker);
        return root.FieldFolder(root.Field()) / (name + extension);
    }
    // The open item's layer as the spatial library reads it.
    ISpatialShapeLayer* ReadBack()
    {
        // Needs an open item whose layer has been saved. The caller gets a borrowed pointer: the
        // fixture records the layer and deletes it in TearDown.
        ISpatialShapeLayer* layer = nullptr;
        // EXPECT is used because the fatal ASSERT macros return without a value and so can't stand
        // in a function that returns a pointer.
        EXPECT_EQ(SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(&field.projection, layer), 0u);
        LayerMoniker* moniker = storage.GetOpenItem()->GetLayerMoniker();
        EXPECT_EQ(layer->LoadLayer(*moniker), 0u);
        storage.GetOpenItem()->ReleaseLayerMoniker(moniker);
        m_readBack.push_back(layer);
        return layer;
    }
    // Runs before the fixture's members are destroyed, so the layers go while the projection they
    // were created with still exists.
    void TearDown() override
    {
        for (ISpatialShapeLayer* layer : m_readBack)
            SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
    }
    // Creates a headland group in the collection together with a catalog item for it. The tag that
    // AddHeadlandItem hands out joins the two, and a loaded group is found again by that tag. No
    // boundary item has to be open for this. The offset is in metres.
    BR_HeadlandGroup* Group(const char* name, std::int32_t mode, std::uint32_t turnPredictor, double offset)
    {
        BR_HeadlandGroup* group = field.collection.CreateHeadlandGroup();
        BDC_ERID tag;
        EXPECT_EQ(storage.AddHeadlandItem(root.Field(), name, tag), SC_SUCCESS);
        group->SetTag(tag);
        group->SetName(name);
        group->SetMode(mode);
        group->SetUseAsTurnPredictor(turnPredictor);
        group->SetOffset(Metres(offset));
        return group;
    }

    // Members are destroyed in reverse order: the storage goes first, then the collection, and the
    // catalog root last.
    testsupport::CatalogRoot root;
    Collection field;
    BR_BoundaryCollectionStorage storage;

private:
    // Layers handed out by ReadBack that TearDown still has to delete.
    std::vector<ISpatialShapeLayer*> m_readBack;
};

// What one loaded boundary must look like. Links are list positions because the loaded objects
// have other addresses than the saved ones.
struct Expected {
    std::uint8_t type;
    std::string name;
    bool passable;
    int parent;  // index in the list, -1 for none
    int group;   // index of the group, -1 for none
    std::int32_t signalType;
    bool signalFlag;
};

// Saves seven boundaries and two groups, checks the raw column values, then loads them through a
// second storage into a second collection and compares. The raw check pins the stored codes, which
// a load that mirrors a wrong save would not reveal.
TEST_F(BoundaryStorageTest, ARoundTripKeepsEveryBoundaryItsLinksAndItsSignal)
{
    BR_HeadlandGroup* inner = Group("Inner", 2, 1, 12.0);
    BR_HeadlandGroup* outer = Group("Outer", 1, 0, 6.0);
    BR_BoundaryCollection& c = field.collection;
    // The order of the Add calls fixes the row numbers used below: exterior 0, pond 1, waterway 2,
    // strip 3, ring 4, wide 5, bank 6.
    BR_Boundary* exterior = field.Add(kExterior, Rectangle(0, 0, 200, 300));
    BR_Boundary* pond = field.Add(kInterior, Rectangle(50, 50, 80, 80));
    pond->SetName("Pond");
    BR_Boundary* waterway = field.Add(kInterior, Rectangle(120, 50, 140, 250), true);
    waterway->SetName("Waterway");
    waterway->SetUseDrivenHeadland(false);
    BR_Boundary* strip = field.Add(kExteriorHeadland, Rectangle(10, 10, 190, 290), true);
    BR_Boundary* ring = field.Add(kInteriorHeadland, Rectangle(45, 45, 85, 85), true);
    BR_Boundary* wide = field.Add(kExteriorHeadland, Rectangle(20, 20, 180, 280), true);
    BR_Boundary* bank = field.Add(kInteriorHeadland, Rectangle(115, 45, 145, 255), true);
    // The bank is left out on purpose: it gets the signal code flag and no signal type, which is
    // the special case in the last row of the tables below.
    const std::vector<std::pair<BR_Boundary*, std::int32_t>> signals{
        {exterior, 0}, {pond, 3}, {waterway, 4}, {strip, 5}, {ring, 6}, {wide, 7}};
    for (const auto& [b, s] : signals)
        b->SetSignalType(s);
    bank->SetSignalCodeFlag(true);
    strip->SetParent(exterior);
    strip->SetHeadlandGroup(inner);
    ring->SetParent(pond);
    ring->SetHeadlandGroup(inner);
    wide->SetParent(exterior);
    wide->SetHeadlandGroup(outer);
    bank->SetParent(waterway);
    bank->SetHeadlandGroup(outer);
    c.SetModified(true);

    ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    ASSERT_EQ(storage.SaveCollection(c), SC_SUCCESS);
    // A successful save clears the modified mark.
    EXPECT_FALSE(c.IsModified());

    // The five columns as the spatial library reads them.
    ISpatialShapeLayer* layer = ReadBack();
    ASSERT_EQ(layer->GetShapeCount(), 7u);
    struct ColumnCase {
        const char* name;
        std::uint8_t type;
        std::vector<std::uint32_t> values;
    };
    // 255 stands for no name, no parent or no group. ParentBoundaryID holds the parent's row: the
    // bank in row 6 stores 2, the waterway. HeadlandLookupID holds 0 for the inner group and 1 for
    // the outer. Signal types 3 to 7 are stored as 5124 plus the type, so the pond's 3 becomes
    // 5127, but type 0 is stored as 5125. The flagged bank stores 5124.
    const ColumnCase columns[] = {
        {"BoundaryType", 1, {0, 2, 2, 4, 5, 4, 5}},
        {"BoundaryNameID", 1, {0, 1, 2, 255, 255, 255, 255}},
        {"ParentBoundaryID", 1, {255, 255, 255, 0, 1, 0, 2}},
        {"HeadlandLookupID", 1, {255, 255, 255, 0, 0, 1, 1}},
        {"SignalType", 7, {5125, 5127, 5128, 5129, 5130, 5131, 5124}},
    };
    // Columns are fetched by position and then checked by name, so their order in the layer is
    // part of what is tested.
    for (std::uint32_t i = 0; i < std::size(columns); ++i) {
        SpatialColumn* column = nullptr;
        ASSERT_EQ(layer->GetColumn(i, column), 0u);
        EXPECT_EQ(column->GetName(), columns[i].name);
        EXPECT_EQ(column->GetType(), columns[i].type);
        for (std::uint32_t row = 0; row < columns[i].values.size(); ++row)
            EXPECT_EQ(column->GetRaw(row), columns[i].values[row]) << columns[i].name << " row " << row;
    }
    ASSERT_EQ(storage.ReleaseBoundaryItem(c), SC_SUCCESS);

    BR_BoundaryCollectionStorage again;
    Collection loaded;
    loaded.collection.SetFieldId(root.Field());
    ASSERT_EQ(again.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    ASSERT_EQ(again.LoadCollection(loaded.collection), SC_SUCCESS);
    EXPECT_FALSE(loaded.collection.IsModified());

    const auto& groups = loaded.collection.GetHeadlandGroups();
    ASSERT_EQ(groups.size(), 2u);
    // Filled in the order inner, outer, so that the group index 0 or 1 in the expected list picks
    // the matching loaded group. Looking groups up by tag leaves their order in the loaded
    // collection open.
    std::vector<const BR_HeadlandGroup*> byOriginal;
    for (const BR_HeadlandGroup* original : {inner, outer}) {
        const BR_HeadlandGroup* group = loaded.collection.FindHeadlandGroupByTag(original->GetTag());
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->GetName(), original->GetName());
        EXPECT_EQ(group->GetMode(), original->GetMode());
        EXPECT_EQ(group->GetUseAsTurnPredictor(), original->GetUseAsTurnPredictor());
        double metres = 0.0;
        ASSERT_EQ(group->GetOffset().GetValueInUnit(&metres, "m"), SC_SUCCESS);
        double expected = 0.0;
        original->GetOffset().GetValueInUnit(&expected, "m");
        // The offset is compared with a tolerance, in metres, so a change of unit or a rounding on
        // the way does not fail the test.
        EXPECT_NEAR(metres, expected, 1e-6);
        byOriginal.push_back(group);
    }

    // Same order as the rows. The bank comes back with signal type 9 and its flag set, from the
    // stored code 5124.
    const Expected expected[] = {
        {kExterior, "Unknown", false, -1, -1, 0, false},
        {kInterior, "Pond", false, -1, -1, 3, false},
        {kInterior, "Waterway", true, -1, -1, 4, false},
        {kExteriorHeadland, "Unknown", true, 0, 0, 5, false},
        {kInteriorHeadland, "Unknown", true, 1, 0, 6, false},
        {kExteriorHeadland, "Unknown", true, 0, 1, 7, false},
        {kInteriorHeadland, "Unknown", true, 2, 1, 9, true},
    };
    const auto& all = loaded.collection.GetAllBoundaries();
    ASSERT_EQ(all.size(), std::size(expected));
    const auto& original = c.GetAllBoundaries();
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const BR_Boundary& b = *all[i];
        const Expected& e = expected[i];
        EXPECT_EQ(b.GetBoundaryType(), e.type);
        // Names are compared for interior boundaries alone; the "Unknown" entries of the other
        // types are not checked.
        if (e.type == kInterior) {
            EXPECT_EQ(b.GetName(), e.name);
        }
        EXPECT_EQ(b.IsPassable(), e.passable);
        // Pointers are compared, so a parent or group must be the object in the loaded collection
        // and not merely one with equal values.
        EXPECT_EQ(b.GetParent(), e.parent < 0 ? nullptr : all[std::size_t(e.parent)].get());
        EXPECT_EQ(b.GetHeadlandGroup(), e.group < 0 ? nullptr : byOriginal[std::size_t(e.group)]);
        EXPECT_EQ(b.GetSignalType(), e.signalType);
        EXPECT_EQ(b.GetSignalCodeFlag(), e.signalFlag);
        EXPECT_TRUE(b.IsValid());
        EXPECT_EQ(b.GetPolygonPart()->GetVertices().size(), original[i]->GetPolygonPart()->GetVertices().size());
        // Vertex 2 is the north-east corner in the order Rectangle gives. The comparison is exact:
        // longitudes must come back without any rounding.
        EXPECT_EQ(b.GetPolygonPart()->GetVertices()[2].x, original[i]->GetPolygonPart()->GetVertices()[2].x);
    }
    // The waterway was saved with this switched off and the pond was left as created, so both
    // values are seen to survive.
    EXPECT_FALSE(all[2]->GetUseDrivenHeadland());
    EXPECT_TRUE(all[1]->GetUseDrivenHeadland());

    // A flagged signal code is stored again as it was read.
    EXPECT_EQ(all[6]->GetSignalCode(), 5124);
    // The item's extent covers every boundary.
    const Extent extent = again.GetOpenItem()->GetExtent();
    // The exterior spans 0 to 200 m east and 0 to 300 m north and encloses the other six, so its
    // south and east edges are those of the whole item.
    EXPECT_DOUBLE_EQ(extent.GetSouth(), At({0, 0}).latitude);
    EXPECT_DOUBLE_EQ(extent.GetEast(), At({200, 0}).longitude);
    EXPECT_EQ(again.ReleaseBoundaryItem(loaded.collection), SC_SUCCESS);
}

// Builds a layer with the spatial library alone, stores it under the open item's name and loads
// it. The parent, group and signal columns are absent, so the load has to fall back to defaults.
TEST_F(BoundaryStorageTest, ALayerWithoutTheLinkColumnsLoadsUnlinkedBoundaries)
{
    // The item is opened first because its moniker says where the layer is to be saved.
    ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    // Written as an older program did: two columns only.
    ISpatialShapeLayer* layer = nullptr;
    ASSERT_EQ(SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(&field.projection, layer), 0u);
    SpatialColumn* type = nullptr;
    SpatialColumn* name = nullptr;
    layer->AddColumn("BoundaryType", kColumnTypeU8, nullptr, type);
    layer->AddColumn("BoundaryNameID", kColumnTypeU8, nullptr, name);
    // The first number is the stored type code. Code 1 must load as an exterior headland, although
    // the round trip above shows 4 written for that type.
    const std::vector<std::pair<std::uint8_t, LonLatRing>> stored{{0, Rectangle(0, 0, 100, 100)},
                                                                  {1, Rectangle(10, 10, 90, 90)}};
    for (const auto& [code, ring] : stored) {
        IShape* shape = nullptr;
        layer->AddShape(shape);
        IPart* part = nullptr;
        shape->AddPart(part);
        for (const LonLat& p : ring) {
            IPoint* point = nullptr;
            part->AddPoint(point);
            point->SetXY(p.longitude, p.latitude);
        }
        layer->SetU8(type, shape->GetId(), code);
        // The exterior gets name id 0, and the headland gets 255 for no name.
        layer->SetU8(name, shape->GetId(), code == 0 ? 0 : 255);
    }
    LayerMoniker* moniker = storage.GetOpenItem()->GetLayerMoniker();
    ASSERT_EQ(layer->SaveLayer(*moniker, 0), 0u);
    storage.GetOpenItem()->ReleaseLayerMoniker(moniker);
    SpatialLibraryManager::GetInstance()->DeleteLayer(layer);

    ASSERT_EQ(storage.LoadCollection(field.collection), SC_SUCCESS);
    const auto& all = field.collection.GetAllBoundaries();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1]->GetBoundaryType(), kExteriorHeadland);
    for (const auto& b : all) {
        EXPECT_EQ(b->GetParent(), nullptr);
        EXPECT_EQ(b->GetHeadlandGroup(), nullptr);
        // Without a signal column the type is 9, the same as for a flagged code, but the flag
        // stays clear.
        EXPECT_EQ(b->GetSignalType(), 9);
        EXPECT_FALSE(b->GetSignalCodeFlag());
    }
}

// Follows two stages: the save succeeds with a layer of no shapes, and the release then removes
// both the item and its shape file.
TEST_F(BoundaryStorageTest, BoundariesTooSmallToKeepLeaveAnEmptyLayerAndThenNoItem)
{
    // A right triangle with legs of 0.2 m, which is 0.02 square metres.
    const LonLatRing tiny{At({0, 0}), At({0.2, 0}), At({0, 0.2})};
    field.Add(kExterior, tiny);
    field.Add(kInterior, tiny)->SetName("Stone");
    field.collection.SetModified(true);
    ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    ASSERT_EQ(storage.SaveCollection(field.collection), SC_SUCCESS);
    EXPECT_EQ(ReadBack()->GetShapeCount(), 0u);
    // The path is taken now because LayerFile needs the open item, which the release below gives
    // up.
    const std::filesystem::path shapeFile = LayerFile(".fdShape");
    EXPECT_TRUE(std::filesystem::exists(shapeFile));

    ASSERT_EQ(storage.ReleaseBoundaryItem(field.collection), SC_SUCCESS);
    EXPECT_FALSE(storage.HasOpenItem());
    EXPECT_NE(root.Manager().FindCollection(root.Field(), ITEM_TYPE_BOUNDARY), SC_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(shapeFile));
    // With no item open any more, a second release fails.
    EXPECT_EQ(storage.ReleaseBoundaryItem(field.collection), SC_FAIL);
}

// A save of a modified collection changes the item's id; a save without changes keeps it.
TEST_F(BoundaryStorageTest, EverySaveOfAModifiedCollectionGivesTheItemANewId)
{
    field.Add(kExterior, Rectangle(0, 0, 100, 100));
    ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    // A storage that already has an open item refuses to open another, and the first one stays
    // usable.
    EXPECT_EQ(storage.OpenBoundaryItem(root.Field()), SC_FAIL);
    std::set<BDC_ERID> ids{ItemId()};
    for (int save = 0; save < 2; ++save) {
        field.collection.SetModified(true);
        ASSERT_EQ(storage.SaveCollection(field.collection), SC_SUCCESS);
        // The second member of the result is true when the id was not in the set, so this fails if
        // a save reuses an earlier id.
        EXPECT_TRUE(ids.insert(ItemId()).second);
        EXPECT_TRUE(std::filesystem::exists(LayerFile(".fdShape")));
    }
    // Unchanged: the same identity.
    ASSERT_EQ(storage.SaveCollection(field.collection), SC_SUCCESS);
    EXPECT_EQ(ids.count(ItemId()), 1u);
    // One id from opening the item and one from each of the two saves.
    EXPECT_EQ(ids.size(), 3u);
    ASSERT_EQ(storage.ReleaseBoundaryItem(field.collection), SC_SUCCESS);
    EXPECT_EQ(root.Manager().FindCollection(root.Field(), ITEM_TYPE_BOUNDARY), SC_SUCCESS);
}

// Uses its own suite name because GoogleTest does not allow TEST and TEST_F in one suite, and each
// case needs a new catalog root.
TEST(BoundaryStorage, AnUnreadableLayerIsKeptAsideAndTheFieldStartsEmpty)
{
    struct Case {
        const char* what;
        // Replaces the content of the shape file; empty leaves the file as it was saved.
        std::string shapeBytes;
        // True saves through the storage object; false writes a layer directly with a single
        // unrelated column.
        bool withColumns;
    };
    // A valid layer whose shape file is then cut short, and one of another
    // program that lacks the type column.
    const Case cases[] = {
        {"a shape file cut short", "cut", true},
        {"a layer without its type column", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::CatalogRoot fresh;
        BR_BoundaryCollectionStorage store;
        Collection saved;
        saved.collection.SetFieldId(fresh.Field());
        saved.Add(kExterior, Rectangle(0, 0, 100, 100));
        ASSERT_EQ(store.OpenBoundaryItem(fresh.Field()), SC_SUCCESS);
        if (c.withColumns) {
            ASSERT_EQ(store.SaveCollection(saved.collection), SC_SUCCESS);
        } else {
            ISpatialShapeLayer* layer = nullptr;
            SpatialLibraryManager::GetInstance()->CreatePolygonShapeLayer(&saved.projection, layer);
            SpatialColumn* column = nullptr;
            layer->AddColumn("Yield", kColumnTypeU16, nullptr, column);
            IShape* shape = nullptr;
            layer->AddShape(shape);
            LayerMoniker* moniker = store.GetOpenItem()->GetLayerMoniker();
            ASSERT_EQ(layer->SaveLayer(*moniker, 0), 0u);
            store.GetOpenItem()->ReleaseLayerMoniker(moniker);
            SpatialLibraryManager::GetInstance()->DeleteLayer(layer);
        }
        // The name is kept in a string because it is needed after the save, to recognise the files
        // that were set aside.
        LayerMoniker* moniker = store.GetOpenItem()->GetLayerMoniker();
        const std::string name = moniker->GetFileName();
        store.GetOpenItem()->ReleaseLayerMoniker(moniker);
        const std::filesystem::path folder = fresh.FieldFolder(fresh.Field());
        const std::filesystem::path shapeFile = folder / (name + ".fdShape");
        if (!c.shapeBytes.empty())
            std::ofstream(shapeFile, std::ios::binary | std::ios::trunc) << c.shapeBytes;
        // The temporary stream is closed at the end of its statement, so the size is that of the
        // finished file: 3 bytes for "cut". It later shows that the file set aside is the
        // unreadable one, unchanged.
        const auto before = std::filesystem::file_size(shapeFile);

        Collection loaded;
        loaded.collection.SetFieldId(fresh.Field());
        // Gives the failing load something to clear: it must drop existing groups as well as
        // boundaries.
        loaded.collection.CreateHeadlandGroup();
        EXPECT_EQ(store.LoadCollection(loaded.collection), SC_FAIL);
        EXPECT_TRUE(loaded.collection.GetAllBoundaries().empty());
        EXPECT_TRUE(loaded.collection.GetHeadlandGroups().empty());
        EXPECT_EQ(loaded.collection.GetLayer()->GetShapeCount(), 0u);
        // The collection counts as modified after the failed load, even though it is empty.
        EXPECT_TRUE(loaded.collection.IsModified());

        loaded.Add(kExterior, Rectangle(0, 0, 50, 50));
        // Starts after the load, so the messages counted below come from the save, and it stays
        // active for the rest of the case.
        testsupport::OutputCapture output;
        ASSERT_EQ(store.SaveCollection(loaded.collection), SC_SUCCESS);
        std::vector<std::string> kept;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string file = entry.path().filename().string();
            // rfind with position 0 tests for a prefix without searching the rest of the name.
            if (file.rfind(name + ".fdShape.bad-", 0) == 0) {
                kept.push_back(file);
                EXPECT_EQ(std::filesystem::file_size(entry.path()), before);
            }
        }
        ASSERT_EQ(kept.size(), 1u);
        // "<file name>.bad-<YYYYMMDD-HHMMSS>"
        EXPECT_EQ(kept[0].size(), name.size() + std::string(".fdShape.bad-").size() + 15);
        EXPECT_EQ(output.Count("could not be read; kept as"), 2u);

        // The new boundaries are readable again, and nothing more is set aside.
        Collection reread;
        reread.collection.SetFieldId(fresh.Field());
        EXPECT_EQ(store.LoadCollection(reread.collection), SC_SUCCESS);
        EXPECT_EQ(reread.collection.GetAllBoundaries().size(), 1u);
        ASSERT_EQ(store.SaveCollection(reread.collection), SC_SUCCESS);
        // The count runs over the whole capture, so staying at 2 means that the second save set
        // nothing aside.
        EXPECT_EQ(output.Count("could not be read; kept as"), 2u);
        EXPECT_EQ(store.ReleaseBoundaryItem(reread.collection), SC_SUCCESS);
    }
}

// The layer files in a field's folder, by extension.
std::multiset<std::string> LayerFileKinds(const std::filesystem::path& folder)
{
    // A multiset keeps repeats, so a leftover second layer pair shows up as two entries of each
    // extension. Files whose names don't start with "Boundary" are skipped.
    std::multiset<std::string> kinds;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("Boundary", 0) == 0)
            kinds.insert(entry.path().extension().string());
    return kinds;
}

// The save of a changed collection, ended after each of its steps (every
// write and rename of the layer pair and of the catalog file) as a power
// loss would end it: the saving process stops right there. A fresh catalog
// then reads the field: it has its old boundaries or its new ones.
TEST(BoundaryStorage, APowerLossAtAnyStepOfASaveLeavesTheOldOrTheNewBoundaries)
{
    // Exit codes by which the child tells the parent how it ended: cut off at the chosen step,
    // saved with no cut, or failed by itself.
    constexpr int kCut = 10;
    constexpr int kSavedWhole = 11;
    constexpr int kFailed = 12;
    bool sawNew = false;
    unsigned stop = 0;
    // Each turn moves the cut one step later. The loop has no fixed end: it stops when the save
    // finishes before reaching the chosen step.
    for (;; ++stop) {
        SCOPED_TRACE(stop);
        testsupport::CatalogRoot root;
        SpatialCatalogFiles files;
        root.Catalog().SetFileStore(&files);
        {
            // The old state, one boundary 100 m wide, is saved and released before the fork, so
            // that it is on disk in full.
            BR_BoundaryCollectionStorage storage;
            Collection old;
            old.collection.SetFieldId(root.Field());
            old.Add(kExterior, Rectangle(0, 0, 100, 100));
            old.collection.SetModified(true);
            ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
            ASSERT_EQ(storage.SaveCollection(old.collection), SC_SUCCESS);
            ASSERT_EQ(storage.ReleaseBoundaryItem(old.collection), SC_SUCCESS);
        }

        // The save runs in a child process so that it can be stopped dead. The hooks are set in
        // the child and leave the parent's own writes alone.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Both hooks share this one counter, so layer and catalog writes are numbered in a
            // single sequence. With stop at 3, steps 0, 1 and 2 go ahead and the next call ends
            // the process. _exit runs no destructors and flushes no streams, so nothing tidies up
            // after the cut.
            unsigned steps = 0;
            const FSSafeWriteHook cut = [&steps, stop](FSSafeWriteStep) {
                if (steps++ == stop)
                    ::_exit(kCut);
                return false;
            };
            SpatialLayerSetWriteHook(cut);
            SpatialCatalogFiles::SetWriteFaultHook(cut);
            BR_BoundaryCollectionStorage storage;
            Collection changed;
            changed.collection.SetFieldId(root.Field());
            changed.Add(kExterior, Rectangle(0, 0, 120, 100));
            changed.Add(kInterior, Rectangle(40, 40, 60, 60))->SetName("Pond");
            changed.collection.SetModified(true);
            // Both outcomes end in _exit, so the child can't fall through into the parent's checks
            // or go on with the loop.
            const bool saved = storage.OpenBoundaryItem(root.Field()) == SC_SUCCESS &&
                               storage.SaveCollection(changed.collection) == SC_SUCCESS;
            ::_exit(saved ? kSavedWhole : kFailed);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        const int outcome = WEXITSTATUS(status);
        // A child that failed by itself stops the test here, and one ended by a signal is caught
        // by the check before it.
        ASSERT_TRUE(outcome == kCut || outcome == kSavedWhole) << outcome;

        SpatialCatalogSystem& catalog = root.Catalog();
        // The parent's catalog in memory dates from before the fork and knows nothing of the
        // child's writes. It is emptied and read again from disk, then marked ready before the
        // item is opened.
        catalog.ClearCatalog();
        catalog.LoadFieldCatalog(root.Field());
        catalog.SetCatalogReady();
        BR_BoundaryCollectionStorage storage;
        Collection loaded;
        loaded.collection.SetFieldId(root.Field());
        ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
        ASSERT_EQ(storage.LoadCollection(loaded.collection), SC_SUCCESS);
        const auto& all = loaded.collection.GetAllBoundaries();
        ASSERT_TRUE(all.size() == 1 || all.size() == 2) << all.size() << " boundaries";
        const bool isNew = all.size() == 2;
        // Vertex 1 is the south-east corner, at 120 m in the new exterior and 100 m in the old.
        // Together with the count this rules out a mixture, such as two boundaries with the old
        // outline.
        EXPECT_EQ(all[0]->GetPolygonPart()->GetVertices()[1].x, At({isNew ? 120.0 : 100.0, 0}).longitude);
        // Once a cut at some step leaves the new boundaries, a cut at a later step must do so too.
        EXPECT_FALSE(sawNew && !isNew) << "the old boundaries came back after the new ones";
        sawNew = sawNew || isNew;
        EXPECT_EQ(storage.ReleaseBoundaryItem(loaded.collection), SC_SUCCESS);
        if (outcome == kSavedWhole) {
            EXPECT_TRUE(isNew);
            // The old pair is gone with the save.
            EXPECT_EQ(LayerFileKinds(root.FieldFolder(root.Field())),
                      (std::multiset<std::string>{".fdData", ".fdShape"}));
        }
        // The file store is declared after the root and is destroyed before it, so the catalog has
        // to let go of it here.
        catalog.SetFileStore(nullptr);
        // At this point stop equals the number of steps in a whole save: with 20 steps, numbered 0
        // to 19, the first turn without a cut has stop at 20.
        if (outcome == kSavedWhole)
            break;
    }
    // The layer pair's writes and renames, and both catalog writes.
    EXPECT_GE(stop, 20u);
}

TEST_F(BoundaryStorageTest, ANewItemLoadsAsAFieldWithoutBoundaries)
{
    // The boundary added here must be gone after the load, which replaces the content of the
    // collection and does not add to it.
    field.Add(kExterior, Rectangle(0, 0, 100, 100));
    ASSERT_EQ(storage.OpenBoundaryItem(root.Field()), SC_SUCCESS);
    // An item that was opened but not yet saved to counts as an empty field, not as an unreadable
    // layer, so the load succeeds and the collection stays unmodified.
    EXPECT_EQ(storage.LoadCollection(field.collection), SC_SUCCESS);
    EXPECT_TRUE(field.collection.GetAllBoundaries().empty());
    EXPECT_FALSE(field.collection.IsModified());
    // Without an open item the layer is simply emptied.
    BR_BoundaryCollectionStorage closed;
    field.Add(kExterior, Rectangle(0, 0, 100, 100));
    EXPECT_EQ(closed.LoadCollection(field.collection), SC_SUCCESS);
    EXPECT_EQ(field.collection.GetLayer()->GetShapeCount(), 0u);
    // Loading without an open item succeeds, but saving needs one and fails.
    EXPECT_EQ(closed.SaveCollection(field.collection), SC_FAIL);
}

}  // namespace
