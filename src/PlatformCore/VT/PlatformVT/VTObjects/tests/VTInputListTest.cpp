#include <gtest/gtest.h>

#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTObjects/VTButton.hpp"
#include "VTObjects/VTInputList.hpp"
#include "VTObjects/VTNumberVariable.hpp"
#include "VTObjects/VTWorkingSet.hpp"
#include "VTObjectsPaint.hpp"
#include "VTObjectsTestSupport.hpp"

using namespace vtobjects_test;
namespace pw = vtpoolwriter;

namespace {

constexpr std::uint16_t kBusPool = 40;
constexpr std::uint16_t kOwnPool = 3300;
constexpr std::uint16_t kListId = 500;
constexpr std::uint16_t kMaskId = 1000;
// Item objects 10, 11, ... each 100 × 40 in its own colour.
constexpr std::uint16_t kFirstItem = 10;
constexpr std::uint8_t kFunctionNumericValue = 0x05;
constexpr std::uint8_t kFunctionSelectInput = 0x03;

std::vector<std::uint16_t> ItemIds(std::uint16_t count)
{
    std::vector<std::uint16_t> ids;
    for (std::uint16_t i = 0; i < count; ++i)
        ids.push_back(static_cast<std::uint16_t>(kFirstItem + i));
    return ids;
}

class InputListTest : public ObjectsTest {
protected:
    void SetUp() override
    {
        ObjectsTest::SetUp();
        VTInputList::ResetDropDownForTest();
    }
    void TearDown() override
    {
        VTInputList::ResetDropDownForTest();
        ObjectsTest::TearDown();
    }

    // A pool whose shown data mask holds the list at (0, y); twenty item
    // objects exist.
    std::unique_ptr<VTObjectPool> Load(std::uint16_t poolId, const pw::InputList& list, std::int16_t y = 0,
                                       std::vector<pw::Bytes> more = {})
    {
        auto pool = std::make_unique<VTObjectPool>(poolId);
        for (std::uint16_t i = 0; i < 20; ++i)
            Add(*pool, static_cast<std::uint16_t>(kFirstItem + i),
                new PaintedBlock(VT_TYPE_OUTPUT_STRING, static_cast<std::uint8_t>(2 + i), 100, 40));
        EventLog log(*pool, events);
        more.push_back(pw::WorkingSet(1).ActiveMask(kMaskId).Children({{kFirstItem, 0, 0}}));
        more.push_back(pw::DataMask(kMaskId).Children({{kListId, 0, y}}));
        more.push_back(list);
        EXPECT_EQ(vtobjects_test::Load(*pool, more), 0u);
        services.pools[poolId] = pool.get();
        services.activePool = poolId;
        services.activeMask = kMaskId;
        return pool;
    }
    static VTInputList& ListOf(VTObjectPool& pool) { return *static_cast<VTInputList*>(pool.FindObject(kListId)); }

    // The settings pool's drop-down frame: rows background and outline,
    // and, when asked, the scroll bar's track and buttons.
    std::unique_ptr<VTObjectPool> Settings(bool frame, bool scrollBar)
    {
        auto settings = std::make_unique<VTObjectPool>(VT_POOL_USER_SETTINGS);
        if (frame) {
            Add(*settings, VTInputList::kRowsBackgroundId, new PaintedBlock(VT_TYPE_RECTANGLE, 1, 1, 1));
            Add(*settings, VTInputList::kRowsOutlineId, new PaintedFrame(VT_TYPE_RECTANGLE, 14, 1, 1));
        }
        if (scrollBar) {
            Add(*settings, VTInputList::kTrackId, new PaintedBlock(VT_TYPE_RECTANGLE, 7, 20, 1));
            EXPECT_EQ(vtobjects_test::Load(*settings, {pw::Button(VTInputList::kPageUpButtonId).Size(20, 20).Background(8),
                                                       pw::Button(VTInputList::kPageDownButtonId).Size(20, 20).Background(8),
                                                       pw::Button(VTInputList::kThumbButtonId).Size(20, 10).Background(9),
                                                       pw::Button(VTInputList::kBarButtonId).Size(1, 1).Background(15)}),
                      0u);
        }
        services.pools[VT_POOL_USER_SETTINGS] = settings.get();
        return settings;
    }

    // Commands are 8 bytes, the unused ones 0xFF.
    static Stages Send(VTObjectPool& pool, std::vector<std::uint8_t> bytes)
    {
        bytes.resize(8, 0xFF);
        return SendBothStages(pool, bytes);
    }
    static std::vector<std::uint8_t> NumericValue(std::uint32_t value)
    {
        return {0xA8,
                static_cast<std::uint8_t>(kListId),
                static_cast<std::uint8_t>(kListId >> 8),
                0xFF,
                static_cast<std::uint8_t>(value),
                static_cast<std::uint8_t>(value >> 8),
                static_cast<std::uint8_t>(value >> 16),
                static_cast<std::uint8_t>(value >> 24)};
    }
    static std::vector<std::uint8_t> ListItem(std::uint8_t index, std::uint16_t id)
    {
        return {0xB1, static_cast<std::uint8_t>(kListId), static_cast<std::uint8_t>(kListId >> 8), index,
                static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
    }
    // The values of the Change Numeric Value messages sent, in order.
    std::vector<std::uint32_t> Reports() const
    {
        std::vector<std::uint32_t> values;
        for (const auto& bytes : services.sent)
            if (bytes.size() == 8 && bytes[0] == kFunctionNumericValue)
                values.push_back(bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | (std::uint32_t{bytes[7]} << 24));
        return values;
    }
    // The drop-down's rows: item index and rectangle.
    static std::vector<std::pair<std::uint8_t, VTRect>> Rows()
    {
        std::vector<std::pair<std::uint8_t, VTRect>> rows;
        const VTScreenItemList& list = VTInputList::GetDropDownItems();
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            if (list.GetItem(i)->IsListItem())
                rows.push_back({list.GetItem(i)->GetListItemIndex(), list.GetItem(i)->GetRect()});
        return rows;
    }
    static bool Shows(std::uint16_t poolId, std::uint16_t objectId)
    {
        const VTScreenItemList& list = VTInputList::GetDropDownItems();
        for (std::uint32_t i = 0; i < list.GetCount(); ++i)
            if (!list.GetItem(i)->IsListItem() && list.GetItem(i)->GetPoolObjRef() == VTPoolObjRef(poolId, objectId))
                return true;
        return false;
    }

    std::vector<std::uint8_t> events;
};

// --- Opening and closing ---

TEST_F(InputListTest, OpeningSelectsTheFirstShownItemAndReportsOnlyOnEnter)
{
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Items({0xFFFF, 10, 11}).Macros(EventLog::All()));
    VTInputList& list = ListOf(*pool);
    ASSERT_EQ(list.GetValue(), 255);

    list.OnEnterRelease();
    EXPECT_TRUE(list.IsOpen());
    EXPECT_TRUE(VTInputList::IsDropDownOpen());
    EXPECT_EQ(list.GetValue(), 1) << "the first shown item";
    EXPECT_TRUE(Reports().empty());
    ASSERT_EQ(services.sent.size(), 1u);
    EXPECT_EQ(services.sent[0], (std::vector<std::uint8_t>{kFunctionSelectInput, 0xF4, 0x01, 1, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_NE(std::find(services.invalidations.begin(), services.invalidations.end(), VT_CHANGE_FULL_REDRAW),
              services.invalidations.end());
    EXPECT_EQ(Send(*pool, {0xA2, 0xF4, 0x01, 0xFF}).first & VT_RESULT_INPUT_ACTIVE, VT_RESULT_INPUT_ACTIVE)
        << "one operator input at a time";

    list.OnEnterRelease();
    EXPECT_FALSE(list.IsOpen());
    EXPECT_FALSE(VTInputList::IsDropDownOpen());
    EXPECT_EQ(Reports(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(services.sent.back(), (std::vector<std::uint8_t>{kFunctionSelectInput, 0xF4, 0x01, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_INPUT_FIELD_SELECTION, VT_EVENT_ON_ENTRY_OF_A_VALUE,
                                                 VT_EVENT_ON_ENTRY_OF_A_NEW_VALUE, VT_EVENT_ON_INPUT_FIELD_DESELECTION}));
}

TEST_F(InputListTest, EnterReportsTheVariableAndAppliesAPendingValue)
{
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Variable(77).Value(1).Items(ItemIds(4)),
                     0, {pw::NumberVariable(77, 2)});
    VTInputList& list = ListOf(*pool);
    auto* variable = static_cast<VTNumberVariable*>(pool->FindObject(77));
    list.OnEnterRelease();
    list.SetPendingValue(3);
    list.OnEnterRelease();
    ASSERT_EQ(Reports(), (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(services.sent[1][1] | (services.sent[1][2] << 8), 77) << "reported for the variable";
    EXPECT_EQ(variable->GetValue(), 3u);
    EXPECT_EQ(list.GetOwnValue(), 1) << "the own value stays";
}

TEST_F(InputListTest, EscRestoresTheValueOrKeepsTheRealTimeChoice)
{
    struct Case {
        const char* name;
        std::uint8_t options;
        std::uint8_t valueAfter;
        std::vector<std::uint32_t> reports;
    };
    for (const Case& c : {Case{"plain", 1, 2, {}}, Case{"real time", 3, 3, {3}}}) {
        SCOPED_TRACE(c.name);
        services.sent.clear();
        auto settings = Settings(true, false);
        auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Value(2).Options(c.options).Items(ItemIds(5)));
        VTInputList& list = ListOf(*pool);
        list.OnEnterRelease();
        VTInputList::GetDropDownItems().Clear();
        list.RenderDropDown(VTRect(0, 0, 100, 40), 0);
        list.RenderDropDown(VTRect(0, 0, 100, 40), 1);
        EXPECT_EQ(list.GetValue(), 3);
        list.OnEsc();
        EXPECT_FALSE(VTInputList::IsDropDownOpen());
        EXPECT_EQ(VTInputList::GetDropDownItems().GetCount(), 0u);
        EXPECT_EQ(list.GetValue(), c.valueAfter);
        EXPECT_EQ(Reports(), c.reports) << "reported once, at the step";
        services.pools.erase(VT_POOL_USER_SETTINGS);
    }
}

TEST_F(InputListTest, AListWithoutAShowableItemNeverOpens)
{
    struct Case {
        const char* name;
        pw::InputList list;
    };
    const Case cases[] = {
        {"height 0", pw::InputList(kListId).Size(100, 0).Items(ItemIds(3))},
        {"only empty and missing items", pw::InputList(kListId).Size(100, 40).Items({0xFFFF, 999})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.sent.clear();
        auto pool = Load(kOwnPool, c.list);
        VTInputList& list = ListOf(*pool);
        list.OnEnterRelease();
        EXPECT_FALSE(list.IsOpen());
        EXPECT_FALSE(VTInputList::IsDropDownOpen()) << "no drop-down left blocking input";
        EXPECT_TRUE(Reports().empty());
    }
    // Forced open at height 0, the drop-down draws no row and closes.
    auto settings = Settings(true, true);
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
    VTInputList& list = ListOf(*pool);
    list.OnEnterRelease();
    ASSERT_TRUE(list.IsOpen());
    Send(*pool, {0xAF, 0xF4, 0x01, 2, 0, 0});
    list.RenderDropDown(VTRect(0, 0, 100, 0), 1);
    EXPECT_FALSE(list.IsOpen());
    EXPECT_FALSE(VTInputList::IsDropDownOpen());
    EXPECT_TRUE(Rows().empty());
}

TEST_F(InputListTest, AListNotOnTheShownMaskClosesAtOnce)
{
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)), 0, {pw::DataMask(1001)});
    ASSERT_EQ(static_cast<VTWorkingSet*>(pool->FindObject(1))->OnChangeActiveMask(1001), 0u);
    ListOf(*pool).OnEnterRelease();
    EXPECT_FALSE(ListOf(*pool).IsOpen());
    EXPECT_FALSE(VTInputList::IsDropDownOpen());
}

TEST_F(InputListTest, AnOpenListThatGoesTakesItsDropDownWithIt)
{
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
    ListOf(*pool).OnEnterRelease();
    ASSERT_TRUE(VTInputList::IsDropDownOpen());
    services.pools.erase(kBusPool);
    pool.reset();
    EXPECT_FALSE(VTInputList::IsDropDownOpen());
}

// --- The drop-down ---

TEST_F(InputListTest, TwelveRowsAboveAFieldLowOnTheScreenOpenUpwardWithAScrollBar)
{
    auto settings = Settings(true, true);
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Value(0).Items(ItemIds(12)), 300);
    VTInputList& list = ListOf(*pool);
    list.OnEnterRelease();
    const VTRect field(10, 300, 100, 40);
    list.RenderDropDown(field, 0);

    const auto rows = Rows();
    ASSERT_EQ(rows.size(), 7u) << "300 / 40 rows above, 140 below";
    for (std::size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].first, k);
        EXPECT_EQ(rows[k].second, VTRect(10, static_cast<std::int32_t>(20 + 40 * k), 100, 40));
    }
    EXPECT_EQ(VTInputList::GetSelectedRow(), 0);
    for (std::uint16_t id : {VTInputList::kPageUpButtonId, VTInputList::kPageDownButtonId, VTInputList::kThumbButtonId,
                             VTInputList::kBarButtonId, VTInputList::kTrackId, VTInputList::kRowsBackgroundId,
                             VTInputList::kRowsOutlineId})
        EXPECT_TRUE(Shows(VT_POOL_USER_SETTINGS, id)) << id;
    EXPECT_TRUE(Shows(kOwnPool, kListId)) << "the field itself, above the mask";

    // Paged down to the end, and once more: the last row stays.
    for (int page = 0; page < 3; ++page)
        list.RenderDropDown(field, VTInputList::kPageDown);
    EXPECT_EQ(VTInputList::GetSelectedRow(), 11);
    EXPECT_EQ(VTInputList::GetFirstShownRow(), 5);
    EXPECT_EQ(list.GetValue(), 11);
    EXPECT_EQ(Rows().back().first, 11);
    list.RenderDropDown(field, VTInputList::kPageUp);
    EXPECT_EQ(VTInputList::GetSelectedRow(), 5);
}

TEST_F(InputListTest, RowsFitBelowWithoutAScrollBarAndSkipEmptyItems)
{
    auto settings = Settings(true, true);
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Value(2).Items({10, 0xFFFF, 12, 999, 13}));
    VTInputList& list = ListOf(*pool);
    list.OnEnterRelease();
    list.RenderDropDown(VTRect(0, 20, 100, 40), 0);
    EXPECT_EQ(Rows(), (std::vector<std::pair<std::uint8_t, VTRect>>{
                          {0, VTRect(0, 60, 100, 40)}, {2, VTRect(0, 100, 100, 40)}, {4, VTRect(0, 140, 100, 40)}}));
    EXPECT_EQ(VTInputList::GetSelectedRow(), 1) << "the row of the value";
    EXPECT_FALSE(Shows(VT_POOL_USER_SETTINGS, VTInputList::kThumbButtonId));
    list.RenderDropDown(VTRect(0, 20, 100, 40), 1);
    EXPECT_EQ(list.GetValue(), 4);
    list.RenderDropDown(VTRect(0, 20, 100, 40), 1);
    EXPECT_EQ(list.GetValue(), 4) << "the last row stays";
    list.RenderDropDown(VTRect(0, 20, 100, 40), -1);
    EXPECT_EQ(list.GetValue(), 2);
}

TEST_F(InputListTest, WithoutTheFrameTheDropDownShowsOnlyTheField)
{
    auto settings = Settings(false, true);
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
    VTInputList& list = ListOf(*pool);
    list.OnEnterRelease();
    list.RenderDropDown(VTRect(0, 0, 100, 40), 0);
    EXPECT_TRUE(Rows().empty());
    EXPECT_TRUE(Shows(kOwnPool, kListId));
    EXPECT_TRUE(list.IsOpen());
}

// --- Commands ---

TEST_F(InputListTest, ChangeNumericValueChecksTheIndexAgainstTheItems)
{
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Items({10, 11, 0xFFFF, 999, 12}).Macros(EventLog::All()));
    VTInputList& list = ListOf(*pool);
    struct Case {
        std::uint32_t value;
        std::uint32_t first;
    };
    for (const Case c : {Case{255, VT_RESULT_SECOND_STAGE}, Case{200, VT_RESULT_INVALID_VALUE},
                         Case{5, VT_RESULT_INVALID_VALUE}, Case{3, VT_RESULT_INVALID_VALUE},
                         Case{2, VT_RESULT_SECOND_STAGE}, Case{1, VT_RESULT_SECOND_STAGE},
                         Case{0x101, VT_RESULT_SECOND_STAGE}}) {
        events.clear();
        const Stages answer = Send(*pool, NumericValue(c.value));
        EXPECT_EQ(answer.first, c.first) << c.value;
        if (c.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(answer.second, 0u);
            EXPECT_EQ(list.GetValue(), static_cast<std::uint8_t>(c.value));
            EXPECT_EQ(events, (std::vector<std::uint8_t>{VT_EVENT_ON_CHANGE_VALUE}));
        }
    }
    list.OnEnterRelease();
    EXPECT_EQ(Send(*pool, NumericValue(0)).first, VT_RESULT_INPUT_ACTIVE) << "while open";
}

TEST_F(InputListTest, ChangeListItemChecksIndexObjectAndType)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::uint8_t index;
        std::uint16_t id;
        std::uint32_t first;
    };
    const Case cases[] = {
        {"data mask in a bus pool", kBusPool, 0, kMaskId, VT_RESULT_OTHER_ERROR},
        {"data mask in an own pool", kOwnPool, 0, kMaskId, VT_RESULT_OTHER_ERROR},
        {"working set in an own pool", kOwnPool, 0, 1, VT_RESULT_SECOND_STAGE},
        {"index past the items", kBusPool, 3, 11, VT_RESULT_INVALID_VALUE},
        {"no such object", kBusPool, 0, 999, VT_RESULT_INVALID_ATTRIBUTE},
        {"empty item", kBusPool, 1, 0xFFFF, VT_RESULT_SECOND_STAGE},
        {"an output", kBusPool, 2, 15, VT_RESULT_SECOND_STAGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = Load(c.pool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
        const Stages answer = Send(*pool, ListItem(c.index, c.id));
        EXPECT_EQ(answer.first, c.first);
        if (c.first == VT_RESULT_SECOND_STAGE) {
            EXPECT_EQ(ListOf(*pool).GetItems()[c.index], c.id);
        }
    }
    auto pool = Load(kBusPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
    EXPECT_EQ(Send(*pool, {0xA7, 0xF4, 0x01, 3}).first, VT_RESULT_OTHER_ERROR) << "background colour";
}

TEST_F(InputListTest, Attributes)
{
    struct Case {
        const char* name;
        std::uint16_t pool;
        std::uint8_t attribute;
        std::vector<std::uint8_t> value;
        std::uint32_t first;
    };
    const Case cases[] = {
        {"width", kBusPool, 1, {0x20, 0x03}, VT_RESULT_SECOND_STAGE},
        {"variable", kBusPool, 3, {77, 0}, VT_RESULT_SECOND_STAGE},
        {"variable none", kBusPool, 3, {0xFF, 0xFF}, VT_RESULT_SECOND_STAGE},
        {"variable of an output", kBusPool, 3, {10, 0}, VT_RESULT_INVALID_VALUE},
        {"options, bus pool", kBusPool, 5, {3}, VT_RESULT_INVALID_ATTRIBUTE},
        {"options 4", kOwnPool, 5, {4}, VT_RESULT_INVALID_VALUE},
        {"options 2", kOwnPool, 5, {2}, VT_RESULT_SECOND_STAGE},
        {"value", kBusPool, 4, {1}, VT_RESULT_INVALID_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = Load(c.pool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)), 0, {pw::NumberVariable(77, 1)});
        std::vector<std::uint8_t> bytes = {0xAF, 0xF4, 0x01, c.attribute};
        bytes.insert(bytes.end(), c.value.begin(), c.value.end());
        const Stages answer = Send(*pool, bytes);
        EXPECT_EQ(answer.first, c.first);
        EXPECT_EQ(answer.second, 0u);
    }
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Items(ItemIds(3)));
    VTInputList& list = ListOf(*pool);
    Send(*pool, {0xAF, 0xF4, 0x01, 5, 2});
    EXPECT_FALSE(list.IsSelectable()) << "options 2: real time, not enabled";
    EXPECT_TRUE(list.IsRealTimeEditing());
    Send(*pool, {0xAF, 0xF4, 0x01, 5, 1});
    list.OnEnterRelease();
    services.invalidations.clear();
    Send(*pool, {0xAF, 0xF4, 0x01, 2, 30, 0});
    EXPECT_EQ(list.GetHeight(), 30);
    EXPECT_EQ(services.invalidations, (std::vector<std::uint32_t>{VT_CHANGE_FULL_REDRAW})) << "while open";
}

// --- Records and items ---

TEST_F(InputListTest, ChecksAfterParse)
{
    struct Case {
        const char* name;
        pw::InputList list;
        std::vector<std::uint32_t> errors;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"valid", pw::InputList(kListId).Size(100, 40).Variable(77).Items(ItemIds(2)), {}, 0},
        {"variable names no variable", pw::InputList(kListId).Size(100, 40).Variable(10),
         {ErrorEntry(kListId, 10, 5)}, VT_RESULT_BAD_REFERENCE},
        {"options 4", pw::InputList(kListId).Size(100, 40).Options(4), {ErrorEntry(kListId, 10, 27)},
         VT_RESULT_INVALID_VALUE},
        // Refused for the list, and for the mask that holds it.
        {"a working set as item", pw::InputList(kListId).Size(100, 40).Items({1}),
         {ErrorEntry(kListId, 10, 1), ErrorEntry(kMaskId, 1, 1)}, VT_RESULT_INVALID_ATTRIBUTE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto pool = Load(kBusPool, c.list, 0, {pw::NumberVariable(77, 1)});
        EXPECT_EQ(pool->RunEndOfPoolChecks(), c.result);
        EXPECT_EQ(Errors(*pool), c.errors);
    }
}

TEST_F(InputListTest, AListHoldsAtMost255Items)
{
    VTInputList list;
    for (std::uint32_t i = 0; i < 255; ++i)
        ASSERT_TRUE(list.AddItem(static_cast<std::uint16_t>(i)));
    EXPECT_FALSE(list.AddItem(std::uint16_t{255}));
    EXPECT_EQ(list.GetItemCount(), 255);
    EXPECT_EQ(list.GetItems().size(), 255u);
    list.RemoveItem(254);
    EXPECT_EQ(list.GetItemCount(), 254);
    list.RemoveItem(254);
    EXPECT_EQ(list.GetItemCount(), 254) << "out of range";
    list.RemoveAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.GetItems().empty());
}

// --- Drawing ---

TEST_F(InputListTest, TheClosedFieldShowsItsItemInsideTheButtonInAnOwnPool)
{
    struct Case {
        std::uint16_t pool;
        VTRect item;
    };
    for (const Case& c : {Case{kBusPool, VTRect(0, 0, 100, 40)}, Case{kOwnPool, VTRect(4, 4, 74, 32)}}) {
        auto pool = Load(c.pool, pw::InputList(kListId).Size(100, 40).Value(1).Items(ItemIds(3)));
        VTScreenItemList list;
        ListOf(*pool).Render(VTRect(0, 0, 800, 480), list, 0, 0, true);
        ASSERT_EQ(list.GetCount(), 2u) << c.pool;
        EXPECT_EQ(list.GetItem(1)->GetPoolObjRef(), VTPoolObjRef(c.pool, 11));
        EXPECT_EQ(list.GetItem(1)->GetRect(), c.item) << c.pool;
    }
}

TEST_F(InputListTest, GoldenClosedListAndUpwardDropDown)
{
    auto settings = Settings(true, true);
    auto pool = Load(kOwnPool, pw::InputList(kListId).Size(100, 40).Value(3).Items(ItemIds(12)), 300);
    VTInputList& list = ListOf(*pool);

    VTGALWin32 closed = vtgaltest::Surface(120, 50, 0);
    VTScreenItemList items;
    list.Render(VTRect(0, 0, 120, 50), items, 10, 5, true);
    PaintItems(closed, items, *pool);
    vtgaltest::ExpectMatchesGolden(closed, "input-list-closed.png");

    list.OnEnterRelease();
    list.RenderDropDown(VTRect(10, 300, 100, 40), 0);
    VTGALWin32 open = vtgaltest::Surface(160, 480, 0);
    PaintItems(open, VTInputList::GetDropDownItems(), *pool);
    vtgaltest::ExpectMatchesGolden(open, "input-list-drop-down-upward.png");
}

} // namespace
