#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "TestSupport/DisplayUnit.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VTLayoutManager/VTLayoutButton.hpp"
#include "VTLayoutManager/VTLayoutManagerKX3.hpp"
#include "VTLayoutTestSupport.hpp"
#include "VTObjects/VTContainer.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"

using namespace vtobjects_test;
using namespace vtlayout_test;
namespace pw = vtpoolwriter;
using LM = VTLayoutManagerKX3;

namespace {

constexpr std::uint16_t kWorkingSet = 1;
constexpr std::uint16_t kMask = 1000;
constexpr std::uint16_t kKey = 1100;
constexpr std::uint16_t kLayoutPool = VT_POOL_LAYOUT_MANAGER;

std::vector<std::int32_t> Ids(const std::vector<VTRegion*>& regions)
{
    std::vector<std::int32_t> ids;
    for (const VTRegion* region : regions)
        ids.push_back(region->GetId());
    return ids;
}

// A data root with the shipped pools, the regions of one model and the
// layout manager loaded from its file; working sets on the buses as the
// tests make them.
class LayoutManagerTest : public RegionsTest {
protected:
    void Start(bool advanced)
    {
        unit.reset();
        unit = std::make_unique<testsupport::DisplayUnit>(advanced);
        MakeRegions(advanced);
        services.pools[kLayoutPool] = &lm;
        lm.Initialize();
        ASSERT_TRUE(lm.LoadPool());
    }
    // A working set of a node on that bus, showing its data mask.
    VTObjectPool& AddWorkingSet(std::uint16_t id, std::uint32_t bus = 1, std::uint8_t selectable = 1)
    {
        auto pool = std::make_unique<VTObjectPool>(id);
        EXPECT_EQ(Load(*pool, {pw::WorkingSet(kWorkingSet).Selectable(selectable).ActiveMask(kMask),
                               pw::DataMask(kMask).Background(static_cast<std::uint8_t>(id % 16)),
                               pw::Key(kKey).Background(7)}),
                  0u);
        services.pools[id] = pool.get();
        services.poolBuses[id] = bus;
        services.poolNames[id] = std::to_string(bus) + "_NAME" + std::to_string(id);
        pools[id] = std::move(pool);
        return *pools[id];
    }
    void RemovePool(std::uint16_t id)
    {
        services.pools.erase(id);
        pools.erase(id);
    }
    void PlaceWorkingSet(std::int32_t region, std::uint16_t pool)
    {
        ASSERT_TRUE(Region(region)->SetClientObject(VTPoolObjRef(pool, kWorkingSet)));
    }
    // The home key as the screen comes to show what the manager chose.
    std::uint16_t HomeKey()
    {
        lm.ShowNextHomePage();
        services.activeMask = kMask;
        return services.activePool;
    }
    void PressEnterOnSelector()
    {
        services.newestGroup = VTPoolObjRef(kLayoutPool, LM::kCandidateSelector);
        VTSmallMessage key;
        key.SetKeyPressMessage(4, 0);
        EXPECT_TRUE(lm.OnKeyMessage(key));
    }
    void ChooseRegion(std::int32_t id)
    {
        const auto& regions = lm.GetConfigurableRegions();
        for (std::uint8_t i = 0; i < regions.size(); ++i)
            if (regions[i]->GetId() == id) {
                dynamic_cast<VTInputList*>(lm.GetInputList(LM::kRegionList))->SetValue(i, false);
                lm.SelectConfigurableRegion(i);
                return;
            }
        ADD_FAILURE() << "no configurable region " << id;
    }
    void SelectCandidate(const VTPoolObjRef& wanted)
    {
        for (int steps = 0; steps < 20 && lm.GetCandidates()[lm.GetSelectedCandidate()] != wanted; ++steps)
            lm.OnContainerCommand(lm.GetContainer(LM::kCandidateSelector), 0);
        ASSERT_EQ(lm.GetCandidates()[lm.GetSelectedCandidate()], wanted);
    }
    std::string StoredValue(const char* section, const char* key, bool text)
    {
        ScopedSettingsFile file(
            SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "LayoutManager", "LayoutManager.sdm", 0, 0));
        if (!file)
            return "no file";
        if (text) {
            char value[128] = {};
            SDGetValue(file.Get(), section, key, SD_TYPE_STRING, value, sizeof value);
            return value;
        }
        std::uint32_t value = 0;
        SDGetValue(file.Get(), section, key, SD_TYPE_UNSIGNED, &value, sizeof value);
        return std::to_string(value);
    }
    bool Hidden(std::uint16_t id)
    {
        auto* container = dynamic_cast<VTContainer*>(lm.GetContainer(id));
        return container == nullptr || container->IsHidden();
    }

    testsupport::OutputCapture output;  // the board's and the pools' lines
    std::unique_ptr<testsupport::DisplayUnit> unit;
    VTLayoutManagerKX3 lm;
    std::map<std::uint16_t, std::unique_ptr<VTObjectPool>> pools;
};

TEST_F(LayoutManagerTest, EachModelConfiguresItsOwnRegionsAndHomePages)
{
    struct Case {
        bool advanced;
        std::vector<std::int32_t> configurable;
        std::vector<std::int32_t> homePages;
        std::uint8_t firstSelection;
    };
    const Case cases[] = {
        {true, {1, 2, 3, 33, 34, 35, 36, 37}, {17, 18, 19, 1, 2, 3}, 0},
        {false, {129, 1, 2, 3}, {18, 19, 1, 2, 3}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanced ? "advanced" : "basic");
        VTLayoutManagerKX3 fresh;
        unit.reset();
        unit = std::make_unique<testsupport::DisplayUnit>(c.advanced);
        MakeRegions(c.advanced);
        services.pools[kLayoutPool] = &fresh;
        fresh.Initialize();
        ASSERT_TRUE(fresh.LoadPool());
        EXPECT_EQ(Ids(fresh.GetConfigurableRegions()), c.configurable);
        EXPECT_EQ(Ids(fresh.GetHomePageRegions()), c.homePages);
        EXPECT_EQ(fresh.GetCurrentConfigurableRegion(), c.firstSelection);
        EXPECT_EQ(dynamic_cast<VTInputList*>(fresh.GetInputList(LM::kRegionList))->GetItemCount(), c.configurable.size());
        // Fixed pages take part in the cycle; custom ones only when chosen.
        for (std::uint8_t page = 0; page < c.homePages.size(); ++page)
            EXPECT_EQ(fresh.IsIncluded(page), c.homePages[page] > 16) << c.homePages[page];
        services.pools.erase(kLayoutPool);
    }
}

TEST_F(LayoutManagerTest, AListNamingMoreRegionsThanTheArraysHoldIsCut)
{
    Start(false);
    auto* list = dynamic_cast<VTInputList*>(lm.GetInputList(LM::kRegionList));
    for (int extra = 0; extra < 8; ++extra)
        ASSERT_TRUE(list->AddItem(std::uint16_t(1263 + extra % 3)));
    lm.BuildRegionLists();
    EXPECT_EQ(lm.GetConfigurableRegions().size(), std::size_t{LM::kMaxConfigurableRegions});
    EXPECT_EQ(list->GetItemCount(), LM::kMaxConfigurableRegions);
    EXPECT_EQ(lm.GetNumberOfConfigurableRegions(), LM::kMaxConfigurableRegions);
    EXPECT_NE(output.Text().find("beyond 9 regions dropped"), std::string::npos);
}

TEST_F(LayoutManagerTest, AStoredPoolNameIsKeptToSixtyThreeCharacters)
{
    {
        ScopedSettingsFile file(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "LayoutManager",
                                                   "LayoutManager.sdm", 0));
        const std::string name(100, 'N');
        ASSERT_NE(SDSetValue(file.Get(), "CustomPage00", "Pane00Pool", SD_TYPE_STRING, name.data(),
                             static_cast<std::uint32_t>(name.size())),
                  0u);
        const std::uint32_t mask = 1000;
        SDSetValue(file.Get(), "CustomPage00", "Pane00Mask", SD_TYPE_UNSIGNED, &mask, sizeof mask);
    }
    Start(false);
    EXPECT_EQ(std::string(lm.GetStoredName(1)), std::string(63, 'N'));
    EXPECT_EQ(lm.GetStoredMaskId(1), 1000);
    EXPECT_EQ(lm.GetStoredMaskId(0), 0xFFFF);
}

TEST_F(LayoutManagerTest, TheHomeKeyStepsThroughThePagesWithContent)
{
    Start(false);
    lm.ShowFirstHomePage();
    // Nothing on any page: the layout page.
    EXPECT_EQ(services.activePoolChanges.back(), (std::pair<std::uint32_t, std::uint16_t>{4, kLayoutPool}));
    EXPECT_FALSE(lm.HasHomeContent());
    AddWorkingSet(40);
    AddWorkingSet(41);
    PlaceWorkingSet(18, 40);
    PlaceWorkingSet(19, 41);
    EXPECT_EQ(HomeKey(), 40);
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{1, 2}));
    EXPECT_EQ(HomeKey(), 41);
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{2, 2}));
    EXPECT_EQ(HomeKey(), 40);
    // Another pool comes in front: the next press starts at the first page;
    // a page whose content is in front already is passed over.
    lm.OnActivePoolChanged(VT_POOL_USER_SETTINGS);
    EXPECT_TRUE(lm.IsOffHomePage());
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{0, 2}));
    services.activePool = 40;
    EXPECT_EQ(HomeKey(), 41);
}

TEST_F(LayoutManagerTest, AChangeOfTheFirstFixedPageRestartsTheCycle)
{
    Start(true);
    lm.ShowFirstHomePage();
    AddWorkingSet(40);
    AddWorkingSet(41);
    PlaceWorkingSet(18, 40);
    EXPECT_EQ(HomeKey(), 40);
    services.activePoolChanges.clear();
    PlaceWorkingSet(17, 41);
    lm.OnClientObjectChanged(17);
    EXPECT_EQ(services.activePoolChanges, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{4, 41}}));
}

// The basic model's first home page is 18, which only a working set fills:
// the layout page shown at start for want of content gives way to it, and
// once a page is on the screen, more content only counts in the indicator.
TEST_F(LayoutManagerTest, AWorkingSetOnAFixedPageReplacesTheLayoutPageShownForWantOfContent)
{
    Start(false);
    lm.ShowFirstHomePage();
    ASSERT_EQ(services.activePoolChanges.back(), (std::pair<std::uint32_t, std::uint16_t>{4, kLayoutPool}));
    AddWorkingSet(40);
    AddWorkingSet(41);
    services.activePoolChanges.clear();
    PlaceWorkingSet(18, 40);
    lm.OnClientObjectChanged(18);
    EXPECT_EQ(services.activePoolChanges, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{4, 40}}));
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{1, 1}));

    services.activeMask = kMask;
    services.activePoolChanges.clear();
    PlaceWorkingSet(19, 41);
    lm.OnClientObjectChanged(19);
    EXPECT_TRUE(services.activePoolChanges.empty());
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{1, 2}));
}

// The working set placed itself while an alarm mask of its own is in front
// (an operator's answer to it): the page is in front already, and
// acknowledging the alarms must come back to it, not to the layout page.
TEST_F(LayoutManagerTest, AWorkingSetOnAFixedPageUnderItsOwnAlarmIsWhereTheAlarmsReturnTo)
{
    Start(false);
    lm.ShowFirstHomePage();
    AddWorkingSet(40);
    services.activePool = 40;
    services.activeMask = kMask;
    services.alarms = true;
    services.activePoolChanges.clear();
    services.returnPools.clear();
    PlaceWorkingSet(18, 40);
    lm.OnClientObjectChanged(18);
    EXPECT_TRUE(services.activePoolChanges.empty());
    EXPECT_EQ(services.returnPools, (std::vector<std::uint16_t>{40}));
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{1, 1}));
    EXPECT_FALSE(lm.IsOffHomePage());
}

// Placed before its pool was accepted, the page has content only once it is.
TEST_F(LayoutManagerTest, AWorkingSetOnAFixedPageBeforeItsPoolIsAcceptedIsShownOnceItIs)
{
    Start(false);
    lm.ShowFirstHomePage();
    VTObjectPool& late = AddWorkingSet(41);
    ASSERT_EQ(Load(late, {pw::WorkingSet(kWorkingSet).Selectable(1).ActiveMask(kMask + 1)}), 0u);
    services.activeMask = 0xFFFF;
    services.activePoolChanges.clear();
    PlaceWorkingSet(18, 41);
    lm.OnClientObjectChanged(18);
    EXPECT_TRUE(services.activePoolChanges.empty());
    ASSERT_EQ(Load(late, {pw::DataMask(kMask + 1).Background(3)}), 0u);
    lm.OnPoolLoaded(late);
    EXPECT_EQ(services.activePoolChanges, (std::vector<std::pair<std::uint32_t, std::uint16_t>>{{4, 41}}));
}

TEST_F(LayoutManagerTest, AnExcludedCustomPageIsSkippedUntilSomethingIsAssignedToIt)
{
    Start(false);
    lm.ShowFirstHomePage();
    AddWorkingSet(40);
    AddWorkingSet(41);
    PlaceWorkingSet(18, 40);
    // Custom page 1 shows pool 41 but is not included.
    ASSERT_TRUE(Region(1)->SetLayoutObject(VTPoolObjRef(41, kWorkingSet)));
    EXPECT_EQ(HomeKey(), 40);
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{1, 1}));
    EXPECT_EQ(HomeKey(), 40);  // the only page: already in front, nothing changes

    ChooseRegion(1);
    SelectCandidate(VTPoolObjRef(41, kWorkingSet));
    PressEnterOnSelector();
    EXPECT_TRUE(lm.IsIncluded(2));  // pages 18, 19, 1, ...
    EXPECT_EQ(StoredValue("CustomPage00", "IsIncluded", false), "1");
    EXPECT_EQ(StoredValue("CustomPage00", "Pane00Pool", true), "1_NAME41");
    EXPECT_EQ(StoredValue("CustomPage00", "Pane00Mask", false), "1");
    services.activePool = 40;
    lm.OnActivePoolChanged(40);
    EXPECT_EQ(HomeKey(), 41);
    EXPECT_EQ(services.pageIndicator, (std::pair<std::uint8_t, std::uint8_t>{2, 2}));
}

TEST_F(LayoutManagerTest, AnAssignmentReturnsWhenItsPoolIsAcceptedAgain)
{
    Start(false);
    lm.ShowFirstHomePage();
    AddWorkingSet(40);
    ChooseRegion(2);
    SelectCandidate(VTPoolObjRef(40, kWorkingSet));
    PressEnterOnSelector();
    EXPECT_EQ(Region(2)->GetLayoutObject(), VTPoolObjRef(40, kWorkingSet));

    // The pool goes: the region loses it, the settings keep it.
    RemovePool(40);
    EXPECT_TRUE(Region(2)->IsLayoutObjectEmpty());
    // The same working set comes back under another node.
    VTObjectPool& back = AddWorkingSet(44);
    services.poolNames[44] = "1_NAME40";
    lm.OnPoolLoaded(back);
    EXPECT_EQ(Region(2)->GetLayoutObject(), VTPoolObjRef(44, kWorkingSet));

    // And after a restart from the file.
    VTLayoutManagerKX3 again;
    services.pools[kLayoutPool] = &again;
    again.Initialize();
    ASSERT_TRUE(again.LoadPool());
    EXPECT_EQ(std::string(again.GetStoredName(2)), "1_NAME40");
    EXPECT_EQ(Region(2)->GetLayoutObject(), VTPoolObjRef(44, kWorkingSet));
    services.pools[kLayoutPool] = &lm;
}

TEST_F(LayoutManagerTest, AnAbsentAssignedPoolShowsAPlaceholderThatAssignsNothing)
{
    {
        ScopedSettingsFile file(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "LayoutManager",
                                                   "LayoutManager.sdm", 0));
        SDSetValue(file.Get(), "CustomPage01", "Pane00Pool", SD_TYPE_STRING, "1_GONE", 6);
        const std::uint32_t mask = 1;
        SDSetValue(file.Get(), "CustomPage01", "Pane00Mask", SD_TYPE_UNSIGNED, &mask, sizeof mask);
    }
    Start(false);
    lm.ShowFirstHomePage();
    AddWorkingSet(40);
    ChooseRegion(2);
    EXPECT_EQ(lm.GetSelectedCandidate(), 0);
    EXPECT_EQ(lm.GetCandidates()[0], VTPoolObjRef());
    EXPECT_FALSE(Hidden(LM::kNoPreview));
    PressEnterOnSelector();
    EXPECT_TRUE(Region(2)->IsLayoutObjectEmpty());
    EXPECT_EQ(std::string(lm.GetStoredName(2)), "1_GONE");
}

TEST_F(LayoutManagerTest, HomePageCandidatesAreSelectableWorkingSetsOfTheBuses)
{
    struct Case {
        bool advanced;
        std::vector<VTPoolObjRef> offered;
    };
    const Case cases[] = {
        {true, {VTPoolObjRef(), VTPoolObjRef(41, kWorkingSet), VTPoolObjRef(VT_POOL_USER_SETTINGS, kWorkingSet)}},
        {false,
         {VTPoolObjRef(), VTPoolObjRef(40, kWorkingSet), VTPoolObjRef(41, kWorkingSet),
          VTPoolObjRef(VT_POOL_USER_SETTINGS, kWorkingSet)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advanced ? "advanced" : "basic");
        Start(c.advanced);
        lm.ShowFirstHomePage();
        AddWorkingSet(40, 0);  // the tractor bus
        AddWorkingSet(41, 1);
        AddWorkingSet(42, 1, 0);  // not selectable
        const std::uint16_t internals[] = {VT_POOL_KEYBOARD,            VT_POOL_NUMBER_PAD,    VT_POOL_AUX_CONTROLS,
                                           VT_POOL_PROPRIETARY_REGIONS, VT_POOL_USER_SETTINGS, 3302};
        for (std::uint16_t internal : internals)
            AddWorkingSet(internal);
        ChooseRegion(1);
        EXPECT_EQ(lm.GetCandidates(), c.offered);
        EXPECT_EQ(lm.GetSelectedCandidate(), 0);
        EXPECT_EQ(lm.GetNoneCandidate(), 0);
        for (std::uint16_t id : {40, 41, 42, 3201, 3202, 3203, 3204, 3205, 3302})
            RemovePool(id);
    }
}

TEST_F(LayoutManagerTest, StepsWrapAroundAndTheNoneCandidateClearsAKeyPlace)
{
    Start(true);
    lm.ShowFirstHomePage();
    AddWorkingSet(41);
    AddWorkingSet(42);
    ChooseRegion(1);
    ASSERT_EQ(lm.GetCandidates().size(), 3u);  // the empty one put first, 41, 42
    VTObject* selector = lm.GetContainer(LM::kCandidateSelector);
    EXPECT_EQ(lm.OnContainerCommand(selector, 1), 0u);
    EXPECT_EQ(lm.GetSelectedCandidate(), 2);
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(kLayoutPool, LM::kPreviousArrow));
    EXPECT_EQ(lm.OnContainerCommand(selector, 0), 0u);
    EXPECT_EQ(lm.GetSelectedCandidate(), 0);
    EXPECT_EQ(services.forcedFocus.back(), VTPoolObjRef(kLayoutPool, LM::kNextArrow));
    EXPECT_EQ(lm.GetScrollBar()->GetPosition(), 0);
    EXPECT_EQ(lm.GetScrollBar()->GetItemCount(), 3);
    EXPECT_EQ(lm.OnContainerCommand(selector, 7), VT_RESULT_INVALID_VALUE);
    EXPECT_EQ(lm.OnContainerCommand(lm.GetContainer(LM::kHomePageGroup), 0), VT_RESULT_INVALID_OBJECT);

    // A key place: the none candidate empties it and stores 65535.
    ASSERT_TRUE(Region(33)->SetLayoutObject(VTPoolObjRef(41, kKey)));
    ChooseRegion(33);
    EXPECT_EQ(lm.GetNoneCandidate(), 0);
    PressEnterOnSelector();
    EXPECT_TRUE(Region(33)->IsLayoutObjectEmpty());
    EXPECT_EQ(StoredValue("SoftKey0A", "Pane00Mask", false), "65535");
    EXPECT_EQ(StoredValue("SoftKey0A", "Pane00Pool", true), "");
}

TEST_F(LayoutManagerTest, APreviewKeepsItsAspectCentredInTheButton)
{
    Start(false);
    VTObjectPool pool{45};
    ASSERT_EQ(Load(pool, {pw::Button(7).Size(480, 480).Background(7).Border(0)}), 0u);
    VTGALWin32 surface;
    ASSERT_TRUE(surface.Create(640, 480));
    auto* button = new VTLayoutButton(7, pool, &surface, 0, 0, 640, 480, true);
    ASSERT_EQ(pool.GetButton(7), button);
    bool scaled = false;
    EXPECT_EQ(button->GetPictureRect(100, 0, &scaled), VTRect(104, 63, 472, 354));
    EXPECT_TRUE(scaled);
    button->SetSourceSize(160, 480);
    EXPECT_EQ(button->GetPictureRect(0, 0, &scaled), VTRect(161, 4, 157, 472));
    button->SetSourceSize(80, 80);
    EXPECT_EQ(button->GetPictureRect(0, 0, &scaled), VTRect(200, 200, 80, 80));
    EXPECT_FALSE(scaled);
}

} // namespace
