/*
 * Tests the screen regions: which objects each one accepts, which of its references it shows, and
 * whom it tells about a change. A region holds a client, a layout and a default object, shown in
 * that order of precedence, and a background mask drawn beneath a smaller one. The tests set these
 * references, take pools or masks away, and then compare the screen items from Render() or the
 * notices recorded by RegionServices. The regions find pools through the globally installed
 * services object, so it must exist before pools and regions are used. The last test compares the
 * region tables and panes of the two display models.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "MfgInfo/MfgInfo.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTObjects/VTObject.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTObjectServices.hpp"
#include "VTObjects/VTObjectTypes.hpp"
#include "VTObjects/VTScreenItem.hpp"
#include "VTScreens/VTRegion.hpp"

namespace {

namespace pw = vtpoolwriter;

// The server as the regions reach it: its pools, and what the screen
// manager, the layout manager and the proprietary regions were told.
class RegionServices : public VTObjectServices {
public:
    // Installs itself as the one global services object for its lifetime, so two of these must not
    // be alive at the same time.
    RegionServices() { VTSetObjectServices(this); }
    ~RegionServices() override { VTSetObjectServices(nullptr); }

    void Invalidate(std::uint32_t flags) override { invalidations.push_back(flags); }
    VTObjectPool* GetObjectPool(std::uint16_t poolId) override
    {
        auto it = pools.find(poolId);
        // An unknown id gives null. The tests delete a pool by erasing it from the map, which is
        // all the regions can notice, while the pool object itself lives on.
        return it == pools.end() ? nullptr : it->second;
    }
    void SendMessage(VTMessage&) override {}
    std::uint32_t SendNack(std::uint32_t, std::uint32_t) override { return 0; }
    void ChangeActivePool(std::uint32_t, std::uint16_t, std::uint16_t) override {}
    void EndOperatorInput(std::uint32_t) override {}
    void MatchWorkingSetMembers() override {}
    bool InvalidateUsersOf(const VTPoolObjRef&) override { return false; }
    bool IsObjectShown(const VTPoolObjRef&) override { return false; }
    bool InvalidateItemsOf(const VTPoolObjRef&) override { return false; }
    void InvalidateNewItemsOf(const VTPoolObjRef&) override {}
    bool InvalidateChildArea(const VTPoolObjRef&, const VTRect&) override { return false; }
    void HideKeyboard() override {}
    void ClosePad() override {}
    void PlayEnterClick() override {}
    bool LayoutShowsActiveMaskIn(std::uint32_t) override { return false; }

    bool AddDirtyRect(const VTRect& rect) override
    {
        dirty.push_back(rect);
        return true;
    }
    void OnClientObjectChanged(std::int32_t regionId) override { clientChanges.push_back(regionId); }
    bool IsAlarmLayoutShown() override { return alarmLayout; }

    // Drops the recorded notices only; the pools and the alarm layout setting stay.
    void Forget()
    {
        invalidations.clear();
        dirty.clear();
        clientChanges.clear();
    }

    // Points at pools owned by the fixture or by a test, so an entry must not be looked up after
    // its pool is gone.
    std::map<std::uint16_t, VTObjectPool*> pools;
    std::vector<std::uint32_t> invalidations;
    std::vector<VTRect> dirty;
    std::vector<std::int32_t> clientChanges;
    bool alarmLayout = false;
};

constexpr std::uint16_t kBusPool = 7;
constexpr std::uint16_t kOwnPool = VT_POOL_PROPRIETARY_REGIONS;

// Object ids of the working set's pool, by what makes them fit or not.
constexpr std::uint16_t kWorkingSet = 0;
constexpr std::uint16_t kFullMask = 1000;   // 480 x 480
constexpr std::uint16_t kTallMask = 1001;   // 160 x 480
constexpr std::uint16_t kShortMask = 1002;  // 160 x 400
constexpr std::uint16_t kKey = 5000;        // 80 x 80
constexpr std::uint16_t kOtherTallMask = 1003;
// The proprietary regions' background mask of the left column.
constexpr std::uint16_t kBackgroundMask = 1008;

// The two colours differ from each other and from the 1 used to clear the surface, so a pixel
// tells which of them was painted.
constexpr std::uint8_t kShortColour = 12;
constexpr std::uint8_t kBackgroundColour = 3;

class RegionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Load(busPool, {pw::WorkingSet(kWorkingSet).ActiveMask(kFullMask), pw::DataMask(kFullMask),
                       pw::DataMask(kTallMask), pw::DataMask(kShortMask).Background(kShortColour),
                       pw::DataMask(kOtherTallMask), pw::Key(kKey)});
        // The mask records here state no size, so it is set on the parsed objects. The full mask
        // and the key are left as parsed, at the sizes noted beside their ids.
        Resize(busPool, kTallMask, 160, 480);
        Resize(busPool, kOtherTallMask, 160, 480);
        Resize(busPool, kShortMask, 160, 400);
        Load(ownPool, {pw::DataMask(kBackgroundMask).Background(kBackgroundColour)});
        Resize(ownPool, kBackgroundMask, 160, 480);
        services.pools[kBusPool] = &busPool;
        services.pools[kOwnPool] = &ownPool;
        // Parsing and resizing may have left notices behind; each test starts from empty lists.
        services.Forget();
    }

    static void Load(VTObjectPool& pool, const std::vector<pw::Bytes>& records)
    {
        // All records are parsed as one block, and a result of 0 means that it was taken without
        // complaint.
        const pw::Bytes data = pw::Join(records);
        ASSERT_EQ(pool.ParseObjects(data.data(), static_cast<std::uint32_t>(data.size())), 0u);
    }
    static void Resize(VTObjectPool& pool, std::uint16_t id, std::uint16_t width, std::uint16_t height)
    {
        VTDisplayable* object = pool.GetDisplayableObject(id);
        ASSERT_NE(object, nullptr);
        object->ChangeSize(width, height);
    }
    static VTRegion& Find(std::vector<std::unique_ptr<VTRegion>>& regions, std::int32_t id)
    {
        for (auto& region : regions)
            if (region->GetId() == id)
                return *region;
        // ADD_FAILURE marks the test as failed but does not end it, and a reference has to be
        // returned all the same. The static region with id 0 stands in, so the test can run on to
        // its end.
        ADD_FAILURE() << "no region " << id;
        static VTRegion none(0, VTRect());
        return none;
    }

    // The order of these members counts: the services are installed before the pools and regions
    // are built, and are destroyed after them.
    RegionServices services;
    VTObjectPool busPool{kBusPool};
    VTObjectPool ownPool{kOwnPool};
    // The table of the advanced model, which also has the key places.
    std::vector<std::unique_ptr<VTRegion>> regions = VTCreateRegions(true);
};

TEST_F(RegionTest, ObjectsFitTheRegionsOfTheirSize)
{
    // Which regions of each model take which object: a working set only the
    // whole main area, whatever its own size; anything else by its size.
    const std::set<std::int32_t> mainAreas = {1, 2, 3, 17, 18, 19};
    const std::set<std::int32_t> keyPlaces = {33, 34, 35, 36, 37};
    std::set<std::int32_t> anyRegion = mainAreas;
    anyRegion.insert(keyPlaces.begin(), keyPlaces.end());
    // An object of 80 by 80 fits everywhere, including the left column 129 and the small region
    // 132.
    anyRegion.insert({129, 132});
    std::set<std::int32_t> upToLeftColumn = mainAreas;
    // Masks 160 wide are too large for the key places and for 132, but fit the left column as well
    // as the main areas.
    upToLeftColumn.insert(129);
    struct Case {
        std::uint16_t object;
        std::set<std::int32_t> accepting;
    };
    // The working set is accepted by the same regions as a full mask, though its size plays no
    // part. An id without an object is refused by every region.
    const Case cases[] = {
        {kWorkingSet, mainAreas},    {kFullMask, mainAreas}, {kTallMask, upToLeftColumn},
        {kShortMask, upToLeftColumn}, {kKey, anyRegion},      {4242, {}},  // no such object
    };
    for (bool advanced : {false, true}) {
        auto table = VTCreateRegions(advanced);
        for (const Case& c : cases) {
            // Walks the regions that exist, so ids in accepting that the basic model lacks are
            // simply never asked about.
            for (auto& region : table) {
                const std::int32_t id = region->GetId();
                const bool fits = c.accepting.count(id) != 0;
                const VTPoolObjRef reference(kBusPool, c.object);
                SCOPED_TRACE(::testing::Message() << "object " << c.object << " region " << id);
                // Without an object at hand the region has to find it from the reference; the
                // answer must be the same as when the caller passes it in, as the next check does.
                EXPECT_EQ(region->CanShow(reference, nullptr), fits);
                EXPECT_EQ(region->CanShow(reference, busPool.GetDisplayableObject(c.object)), fits);
                EXPECT_EQ(region->SetClientObject(reference), fits);
                // A refused reference leaves the region empty, as it was emptied at the end of the
                // round before.
                EXPECT_EQ(region->GetClientObject(), fits ? reference : VTPoolObjRef());
                EXPECT_EQ(region->SetLayoutObject(reference), fits);
                EXPECT_EQ(region->SetDefaultObject(reference), fits);
                EXPECT_EQ(region->SetBackgroundMask(reference), fits);
                // The empty reference always passes and empties the region.
                EXPECT_TRUE(region->SetClientObject(VTPoolObjRef()));
                EXPECT_TRUE(region->SetLayoutObject(VTPoolObjRef()));
                EXPECT_TRUE(region->SetDefaultObject(VTPoolObjRef()));
                // An accepted background mask is still set at this point, so it does not count as
                // content.
                EXPECT_TRUE(region->IsEmpty());
            }
        }
    }
}

TEST_F(RegionTest, TheSameClientObjectTwiceIsOneChange)
{
    VTRegion& left = Find(regions, VTRegion::kLeftRegion);
    const VTPoolObjRef tall(kBusPool, kTallMask);
    EXPECT_TRUE(left.SetClientObject(tall));
    // The repeat is accepted as well, but gives no further notice and no second redraw.
    EXPECT_TRUE(left.SetClientObject(tall));
    EXPECT_EQ(services.clientChanges, std::vector<std::int32_t>{VTRegion::kLeftRegion});
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{4});
    // The redraw covers the region's whole rectangle, the left column from 0, 0 with 160 by 480.
    EXPECT_EQ(services.dirty, std::vector<VTRect>{VTRect(0, 0, 160, 480)});

    // A main region tells the layout manager but leaves the screen to the
    // pool in front.
    services.Forget();
    VTRegion& home = Find(regions, 1);
    EXPECT_TRUE(home.SetClientObject(VTPoolObjRef(kBusPool, kWorkingSet)));
    EXPECT_EQ(services.clientChanges, std::vector<std::int32_t>{1});
    EXPECT_TRUE(services.invalidations.empty());

    // Under the alarm layout the side panels are not drawn: nothing to redraw.
    services.Forget();
    services.alarmLayout = true;
    // Emptying the region is still news for the layout manager; only the redraw is left out.
    EXPECT_TRUE(left.SetClientObject(VTPoolObjRef()));
    EXPECT_EQ(services.clientChanges, std::vector<std::int32_t>{VTRegion::kLeftRegion});
    EXPECT_TRUE(services.invalidations.empty());
    EXPECT_TRUE(services.dirty.empty());
}

TEST_F(RegionTest, AHiddenReferenceRedrawsNothingUntilItShows)
{
    VTRegion& left = Find(regions, VTRegion::kLeftRegion);
    const VTPoolObjRef client(kBusPool, kTallMask);
    const VTPoolObjRef layout(kBusPool, kOtherTallMask);
    const VTPoolObjRef fallback(kBusPool, kShortMask);
    ASSERT_TRUE(left.SetClientObject(client));
    // Forgets the notices of setting the client object, so what follows is due to the hidden
    // references alone.
    services.Forget();

    // Both references are stored at once, though the client object covers them; they appear below
    // as soon as it goes.
    EXPECT_TRUE(left.SetLayoutObject(layout));
    EXPECT_TRUE(left.SetDefaultObject(fallback));
    EXPECT_TRUE(services.invalidations.empty());
    EXPECT_TRUE(services.dirty.empty());
    EXPECT_TRUE(services.clientChanges.empty()) << "only the client object is the layout manager's news";
    EXPECT_EQ(left.GetShownObject(), client);

    // Emptying the client uncovers the layout object, so the region is redrawn although nothing
    // new was set.
    EXPECT_TRUE(left.SetClientObject(VTPoolObjRef()));
    EXPECT_EQ(left.GetShownObject(), layout);
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{4});
    EXPECT_EQ(services.dirty, std::vector<VTRect>{VTRect(0, 0, 160, 480)});

    // The default object shows once the layout object goes too.
    services.Forget();
    EXPECT_TRUE(left.SetLayoutObject(VTPoolObjRef()));
    EXPECT_EQ(left.GetShownObject(), fallback);
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{4});
    services.Forget();
    // The default object is the one on show now, so changing it redraws the region, unlike the
    // same call above while it was hidden.
    EXPECT_TRUE(left.SetDefaultObject(layout));
    EXPECT_EQ(services.invalidations, std::vector<std::uint32_t>{4});
}

TEST_F(RegionTest, ReferencesToWhatWentReadEmpty)
{
    // Uses the same mask id as the bus pool, 1001 in pool 8 as well as in pool 7, so only the pool
    // id tells the client object from the layout object.
    VTObjectPool other(kBusPool + 1);
    Load(other, {pw::DataMask(kTallMask)});
    Resize(other, kTallMask, 160, 480);
    services.pools[kBusPool + 1] = &other;

    VTRegion& left = Find(regions, VTRegion::kLeftRegion);
    ASSERT_TRUE(left.SetClientObject(VTPoolObjRef(kBusPool + 1, kTallMask)));
    ASSERT_TRUE(left.SetLayoutObject(VTPoolObjRef(kBusPool, kTallMask)));
    ASSERT_TRUE(left.SetDefaultObject(VTPoolObjRef(kBusPool, kOtherTallMask)));
    std::vector<VTPoolObjRef> shown;
    // Appends to the list instead of replacing it, hence the clear() before each further call.
    left.AddShownObject(shown);
    EXPECT_EQ(shown, std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool + 1, kTallMask)});

    // The client object's pool is deleted.
    services.pools.erase(kBusPool + 1);
    shown.clear();
    left.AddShownObject(shown);
    EXPECT_EQ(shown, std::vector<VTPoolObjRef>{VTPoolObjRef(kBusPool, kTallMask)});
    // No setter was called: the region finds out when it is read that the pool is gone, and falls
    // back to the layout object.
    EXPECT_EQ(left.GetShownObject(), VTPoolObjRef(kBusPool, kTallMask));
    // A reference to something gone reads as the empty one, whose pool id is 0xFFFF, and not as
    // the stale id.
    EXPECT_EQ(left.GetClientObject().GetPoolId(), 0xFFFF);
    EXPECT_TRUE(left.IsClientObjectEmpty());

    // The layout object's mask is deleted from its pool: the default object
    // shows, but the status report never names the terminal's own default.
    busPool.RemoveObject(kTallMask);
    EXPECT_EQ(left.GetShownObject(), VTPoolObjRef(kBusPool, kOtherTallMask));
    EXPECT_EQ(left.GetLayoutObject().GetPoolId(), 0xFFFF);
    shown.clear();
    left.AddShownObject(shown);
    EXPECT_TRUE(shown.empty());
    // The default object is left out of the report but still counts as content, so the region
    // becomes empty only when its pool goes too.
    EXPECT_FALSE(left.IsEmpty());
    services.pools.clear();
    EXPECT_TRUE(left.IsEmpty());
    EXPECT_EQ(left.GetDefaultObject().GetPoolId(), 0xFFFF);
}

// Paints screen items as the screen manager does: a mask fills its item's
// rectangle with its background colour, anything else draws itself.
void Paint(VTGALWin32& surface, const VTScreenItemList& items)
{
    VTObjectServices* services = VTGetObjectServices();
    for (std::uint32_t i = 0; i < items.GetCount(); ++i) {
        const VTScreenItem* item = items.GetItem(i);
        const VTRect& rect = item->GetRect();
        const VTPoolObjRef& reference = item->GetPoolObjRef();
        VTObjectPool* pool = services->GetObjectPool(reference.GetPoolId());
        VTDisplayable* object = pool != nullptr ? pool->GetDisplayableObject(reference.GetObjectId()) : nullptr;
        // The object may have been deleted since the list was built; its item is then passed over.
        if (object == nullptr)
            continue;
        // Keeps each object inside its item's rectangle, so a larger one cannot paint over a
        // neighbouring region.
        surface.SetClipRect(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight());
        const std::uint8_t type = object->GetType();
        if (type == VT_TYPE_DATA_MASK || type == VT_TYPE_ALARM_MASK)
            surface.FillRect(object->GetBackgroundColour(), rect.GetX(), rect.GetY(), rect.GetWidth(),
                             rect.GetHeight());
        else
            object->Draw(surface, item->GetX(), item->GetY());
    }
    // Opens the clip to the whole surface again, as the last item's rectangle would otherwise
    // limit whatever is drawn next.
    surface.SetClipRect(0, 0, surface.GetWidth(), surface.GetHeight());
}

TEST_F(RegionTest, ABackgroundMaskFillsUnderASmallerMaskInItsColour)
{
    VTRegion& left = Find(regions, VTRegion::kLeftRegion);
    ASSERT_TRUE(left.SetBackgroundMask(VTPoolObjRef(kOwnPool, kBackgroundMask)));
    // This mask is 160 by 400, so the lowest 80 rows of the 480 high region are left to the
    // background mask.
    ASSERT_TRUE(left.SetClientObject(VTPoolObjRef(kBusPool, kShortMask)));
    VTScreenItemList items(100);
    left.Render(left.GetRect(), items, 0, 0, true);

    ASSERT_EQ(items.GetCount(), 2u);
    EXPECT_EQ(items.GetItem(0)->GetPoolObjRef(), VTPoolObjRef(kOwnPool, kBackgroundMask)) << "drawn first";
    EXPECT_FALSE(items.GetItem(0)->IsSelectable());
    EXPECT_EQ(items.GetItem(1)->GetPoolObjRef(), VTPoolObjRef(kBusPool, kShortMask));
    // The background mask was loaded with colour 3 and now has the client mask's 12, so the strip
    // below the smaller mask does not stand out.
    EXPECT_EQ(left.GetBackgroundMaskObject()->GetBackgroundColour(), kShortColour);

    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(800, 480));
    surface.FillRect(1, 0, 0, 800, 480);
    Paint(surface, items);
    // Rows 399 and 400 lie on either side of the smaller mask's lower edge, 0 and 479 at the
    // region's ends, and columns 0 and 159 at its sides. All must have one colour, though two
    // items painted them.
    for (int y : {0, 399, 400, 479})
        for (int x : {0, 159})
            EXPECT_EQ(surface.GetPixel(x, y), kShortColour) << x << ", " << y;
    EXPECT_EQ(surface.GetPixel(160, 400), 1) << "nothing beyond the region";

    // A mask that covers the region has no background drawn behind it.
    items.Clear();
    ASSERT_TRUE(left.SetClientObject(VTPoolObjRef(kBusPool, kTallMask)));
    left.Render(left.GetRect(), items, 0, 0, true);
    ASSERT_EQ(items.GetCount(), 1u);
    EXPECT_EQ(items.GetItem(0)->GetPoolObjRef(), VTPoolObjRef(kBusPool, kTallMask));
}

TEST_F(RegionTest, RenderingFallsBackInPrecedenceOrder)
{
    VTRegion& left = Find(regions, VTRegion::kLeftRegion);
    ASSERT_TRUE(left.SetDefaultObject(VTPoolObjRef(kOwnPool, kBackgroundMask)));
    ASSERT_TRUE(left.SetLayoutObject(VTPoolObjRef(kBusPool, kOtherTallMask)));
    ASSERT_TRUE(left.SetClientObject(VTPoolObjRef(kBusPool, kTallMask)));
    // The steps build on one another: each change removes something more, and what earlier steps
    // removed stays gone.
    struct Step {
        const char* what;
        std::function<void()> change;
        VTPoolObjRef drawn;
    };
    const Step steps[] = {
        {"client", [] {}, VTPoolObjRef(kBusPool, kTallMask)},
        {"client gone", [&] { busPool.RemoveObject(kTallMask); }, VTPoolObjRef(kBusPool, kOtherTallMask)},
        {"layout gone", [&] { busPool.RemoveObject(kOtherTallMask); }, VTPoolObjRef(kOwnPool, kBackgroundMask)},
        {"all gone", [&] { services.pools.clear(); }, VTPoolObjRef()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Only the pools change here, never the region's references, so each fallback has to be
        // worked out by Render() itself.
        step.change();
        VTScreenItemList items(100);
        left.Render(left.GetRect(), items, 0, 0, true);
        // An empty reference in the table stands for nothing drawn at all.
        if (step.drawn.IsNull()) {
            EXPECT_EQ(items.GetCount(), 0u);
            continue;
        }
        ASSERT_EQ(items.GetCount(), 1u);
        EXPECT_EQ(items.GetItem(0)->GetPoolObjRef(), step.drawn);
        EXPECT_EQ(items.GetItem(0)->GetRect(), VTRect(0, 0, 160, 480));
    }
    EXPECT_TRUE(left.IsEmpty());

    // A home page names a working set: it is never drawn.
    VTRegion& home = Find(regions, 1);
    // The last step emptied the map; the bus pool is put back so that the working set can be found
    // and accepted.
    services.pools[kBusPool] = &busPool;
    ASSERT_TRUE(home.SetClientObject(VTPoolObjRef(kBusPool, kWorkingSet)));
    VTScreenItemList items(100);
    home.Render(home.GetRect(), items, 0, 0, true);
    // The region accepts the reference and keeps it, but makes no screen item of it.
    EXPECT_EQ(items.GetCount(), 0u);
}

TEST(RegionModels, TheBasicModelLacksTheKeyPlacesAndKeyPanes)
{
    testsupport::OutputCapture output;  // the board's block dumps
    for (bool advanced : {false, true}) {
        SCOPED_TRACE(advanced ? "advanced" : "basic");
        // Sets the model that MfgInfoIsAdvancedPersonality() reports, so it has to be in place
        // before the regions and the pool are created, and lasts for this round only.
        testsupport::DisplayUnit unit(advanced);
        ASSERT_EQ(MfgInfoIsAdvancedPersonality(), advanced);
        std::set<std::int32_t> ids;
        for (const auto& region : VTCreateRegions(MfgInfoIsAdvancedPersonality()))
            ids.insert(region->GetId());
        // 17 is a main area, yet it belongs to the advanced model alone, as the five key places
        // do.
        for (std::int32_t id : {17, 33, 34, 35, 36, 37})
            EXPECT_EQ(ids.count(id), advanced ? 1u : 0u) << id;
        for (std::int32_t id : {1, 2, 3, 18, 19, 129, 132})
            EXPECT_EQ(ids.count(id), 1u) << id;

        VTObjectPool pool(kBusPool);
        // The pool's panes depend on the model too: a pane for a key of 80 by 80 exists on the
        // advanced one only, while those for the two column masks exist on both.
        EXPECT_EQ(pool.GetPanes().FindPaneSet(80, 80, VT_TYPE_KEY) != nullptr, advanced);
        EXPECT_NE(pool.GetPanes().FindPaneSet(160, 480, VT_TYPE_DATA_MASK), nullptr);
        EXPECT_NE(pool.GetPanes().FindPaneSet(160, 400, VT_TYPE_DATA_MASK), nullptr);
    }
}

} // namespace
