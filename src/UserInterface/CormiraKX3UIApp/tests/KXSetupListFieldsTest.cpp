/*
 * Checks two list fields on a recording terminal: one keeps an entity id beside each item, the
 * other a number. Both may start with extra entries, a leading one and one for adding, so the
 * expected indexes are shifted by as many as the flags ask for. A name typed by the operator comes
 * in as routed terminal messages and becomes an item before its id is known, so the pairs can be
 * one behind the items until AddItem brings the id.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CormiraKX3UIApp/Controls/KXBDCListField.hpp"
#include "CormiraKX3UIApp/Controls/KXIDListField.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

constexpr std::uint16_t kList = 1212;
constexpr std::uint8_t kBoth = UIListField::kLeadingEntry | UIListField::kAddEntry;
constexpr std::uint32_t kDefaultId = 0xFFFFFFFF;

BDC_ERID Erid(std::uint32_t n) { return BDC_ERID::FromWords(0x61, 0x62, 0x63, n); }
BDC_NameIDPair Pair(const std::string& name, std::uint32_t n) { return BDC_NameIDPair(name, Erid(n)); }

std::string Text(const UIListField& list, int index)
{
    std::string text;
    // The placeholder tells a missing item apart from one whose text is empty.
    return list.GetItemText(index, text) ? text : "<none>";
}

// The list fields on the recording terminal, without the coordinators.
class SetupListFields : public UIApp {
protected:
    // The operator picks the add entry and types the name.
    void TypeName(UIListField& list, const std::string& name)
    {
        Route(uisupport_test::NumberChange(kList, static_cast<std::uint32_t>(list.GetOptionItemIndex())));
        Route(uisupport_test::StringChange(list.GetStringInputField().GetObjectId(), name));
    }
    // Whether a list item command since the last call addressed an index
    // below first.
    bool TouchedBelow(int first)
    {
        // Reading the sent commands also takes them, so the answer covers what was sent since the
        // previous read. The size is checked first because the item index is the fourth byte of
        // the command.
        for (const Bytes& c : terminal.Sent())
            if (c.size() >= 4 && c[0] == 0xB1 && Addresses(c, kList) && c[3] < first)
                return true;
        return false;
    }
};

TEST_F(SetupListFields, SelectingAnEntityFallsBackToTheLeadingEntryOnlyWhereThereIsOne)
{
    struct Case {
        std::uint8_t flags;
        BDC_ERID erid;
        int found;     // FindERID's answer, offset from the first item
        int selected;  // afterwards, offset from the first item; -1: the leading entry
    };
    // An id that is not found selects the leading entry if the list has one and otherwise leaves
    // the selection alone. With the add entry alone, first is 1 and index 2 was selected
    // beforehand; an undefined id returns -1 and index 2 stays.
    const Case cases[] = {
        {kBoth, BDC_ERID(), -1, -1},
        {UIListField::kLeadingEntry, BDC_ERID(), -1, -1},
        {UIListField::kAddEntry, BDC_ERID(), -1, 1},
        {0, BDC_ERID(), -1, 1},
        {kBoth, Erid(9), -1, -1},
        {0, Erid(9), -1, 1},
        {kBoth, Erid(1), 0, 0},
        {UIListField::kAddEntry, Erid(1), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << int(c.flags) << " found " << c.found);
        KXBDCListField list(router, kList, c.flags);
        const int first = list.ToListIndex(0);
        EXPECT_EQ(list.GetPairCount(), first);
        list.SetItems({Pair("Alpha", 1), Pair("Bravo", 2)});
        // The second item is selected beforehand, so an untouched selection differs both from the
        // leading entry and from a match on Alpha.
        list.SetSelectedIndex(first + 1);
        const int found = list.SelectERID(c.erid);
        EXPECT_EQ(found, c.found < 0 ? -1 : first + c.found);
        EXPECT_EQ(list.GetSelectedIndex(), c.selected < 0 ? 0 : first + c.selected);
        // The leading entry stands for nothing.
        EXPECT_TRUE(list.GetERID(0).IsUndefined() || first == 0);
    }
}

TEST_F(SetupListFields, RefillingWithPairsRewritesTheItemsAfterTheExtraEntriesOnly)
{
    KXBDCListField list(router, kList, kBoth);
    const std::vector<std::vector<BDC_NameIDPair>> fills = {
        {Pair("Alpha", 1), Pair("Bravo", 2), Pair("Charlie", 3)},
        {Pair("Xray", 7)},
        {},
        {Pair("One", 11), Pair("Two", 12), Pair("Three", 13), Pair("Four", 14)},
        {Pair("Four", 14), Pair("One", 11)},
    };
    for (const std::vector<BDC_NameIDPair>& pairs : fills) {
        SCOPED_TRACE(pairs.size());
        // The result is dropped on purpose: it clears earlier commands, so TouchedBelow sees those
        // of this SetItems alone.
        terminal.Sent();
        list.SetItems(pairs);
        EXPECT_FALSE(TouchedBelow(2));
        ASSERT_EQ(list.GetItemCount(), 2 + static_cast<int>(pairs.size()));
        ASSERT_EQ(list.GetPairCount(), list.GetItemCount());
        for (int extra : {0, 1}) {
            EXPECT_TRUE(list.GetERID(extra).IsUndefined());
            EXPECT_EQ(list.GetPair(extra).GetName(), "");
        }
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const int index = 2 + static_cast<int>(i);
            EXPECT_EQ(Text(list, index), pairs[i].GetName());
            EXPECT_EQ(list.GetERID(index), pairs[i].GetID());
            EXPECT_EQ(list.FindERID(pairs[i].GetID()), index);
        }
        // Outside the pairs: the empty pair.
        EXPECT_TRUE(list.GetERID(list.GetPairCount()).IsUndefined());
        EXPECT_TRUE(list.GetERID(-1).IsUndefined());
    }
}

TEST_F(SetupListFields, TheNewEntitysPairJoinsTheNameTheOperatorTyped)
{
    KXBDCListField list(router, kList, kBoth);
    list.SetItems({Pair("Alpha", 1), Pair("Bravo", 2)});
    TypeName(list, "Delta");
    ASSERT_FALSE(list.AddItemFailed());
    // Two extra entries, two pairs and the typed name make five items, but the typed one has no
    // pair yet. The selection stands on it, at index 4, and therefore gives an undefined id.
    ASSERT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetPairCount(), 4);
    EXPECT_EQ(list.GetSelectedIndex(), 4);
    EXPECT_TRUE(list.GetSelectedERID().IsUndefined());

    // The page created the entity and hands its pair back.
    EXPECT_EQ(list.AddItem("Delta", Erid(4)), 4);
    // The count stays at 5 because AddItem filled the missing pair of the item at index 4 instead
    // of appending a second Delta.
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetPairCount(), 5);
    EXPECT_EQ(list.GetSelectedERID(), Erid(4));
    EXPECT_EQ(Text(list, 4), "Delta");
    // Now in step, the next pair is an item of its own.
    EXPECT_EQ(list.AddItem(Pair("Echo", 5)), 5);
    EXPECT_EQ(list.GetItemCount(), 6);
    EXPECT_EQ(list.SelectERID(Erid(5)), 5);

    // A refill that ends before the typed item removes it with the rest.
    TypeName(list, "Foxtrot");
    ASSERT_EQ(list.GetItemCount(), 7);
    list.SetItems({Pair("Alpha", 1)});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetPairCount(), 3);
}

TEST_F(SetupListFields, TheIdListKeepsAnIdBesideEveryItem)
{
    KXIDListField list(router, kList, 0xFFFF, kDefaultId);
    // Both extra entries always, whatever a page would ask for.
    EXPECT_TRUE(list.HasLeadingEntry());
    EXPECT_TRUE(list.HasAddEntry());
    EXPECT_EQ(list.GetID(0), kDefaultId);
    EXPECT_EQ(list.GetID(1), kDefaultId);

    // Unsigned arithmetic turns -5u into 0xFFFFFFFB, so an id with its top bit set has to be kept
    // like any other and not be taken for the default id.
    list.SetItems({"Task A", "Task B", "Task C"}, {-5u, 7u, 9u});
    ASSERT_EQ(list.GetItemCount(), 5);
    const std::uint32_t ids[] = {kDefaultId, kDefaultId, -5u, 7u, 9u};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.GetID(i), ids[i]) << i;
    for (int outside : {-1, 5, 300})
        EXPECT_EQ(list.GetID(outside), kDefaultId) << outside;

    // Vectors of unequal length change nothing.
    terminal.Sent();
    list.SetItems({"Other"}, {1u, 2u});
    list.SetItems({"Other", "Second"}, {1u});
    EXPECT_TRUE(terminal.Sent().empty());
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(Text(list, 2), "Task A");
    EXPECT_EQ(list.GetID(2), -5u);

    // Selecting by id; an id no item has leaves the selection.
    EXPECT_EQ(list.SelectID(7u), 3);
    EXPECT_EQ(list.GetSelectedID(), 7u);
    EXPECT_EQ(list.SelectID(12345u), -1);
    EXPECT_EQ(list.GetSelectedIndex(), 3);

    // A typed name and a replaced text carry the default id.
    TypeName(list, "Typed");
    ASSERT_EQ(list.GetItemCount(), 6);
    EXPECT_EQ(list.GetSelectedID(), kDefaultId);
    EXPECT_EQ(list.SetItem(2, std::string("Renamed")), 2);
    EXPECT_EQ(list.GetID(2), kDefaultId);
    EXPECT_EQ(list.SetItem(3, "Kept", 70u), 3);
    EXPECT_EQ(list.GetID(3), 70u);
    // An index past the end appends: the list held six items, so the new one lands at 6 and not at
    // 99.
    EXPECT_EQ(list.SetItem(99, "Appended", 80u), 6);
    EXPECT_EQ(list.GetID(6), 80u);

    // Texts alone: every item gets the default id.
    list.SetItems(std::vector<std::string>{"Plain"});
    EXPECT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetID(2), kDefaultId);
    EXPECT_EQ(list.SelectID(7u), -1);
    list.RemoveItemsFrom(0);
    // Removing from index 0 spares the two extra entries, so index 2 is now outside the list and
    // gives the default id.
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetID(2), kDefaultId);
}

TEST_F(SetupListFields, AFullListRefusesEveryKindOfAdd)
{
    KXIDListField ids(router, kList, 0xFFFF, kDefaultId);
    KXBDCListField pairs(router, kList + 1, kBoth);
    // With the two extra entries, 252 items bring a list to 254, after which adding is refused
    // with -1. The last number is n = 251 at index 253, and index 254 is already outside. The
    // pairs use n + 1, so their ids run from 1 to 252 and 999 is free for the refused item.
    for (std::uint32_t n = 0; n < 252; ++n) {
        ASSERT_GE(ids.AddItem("Task " + std::to_string(n), n), 0);
        ASSERT_GE(pairs.AddItem(Pair("Entity " + std::to_string(n), n + 1)), 0);
    }
    EXPECT_EQ(ids.AddItem("One more", 999u), -1);
    EXPECT_EQ(ids.AddItem(std::string("One more")), -1);
    EXPECT_EQ(pairs.AddItem("One more", Erid(999)), -1);
    EXPECT_EQ(pairs.SetItem(400, Pair("One more", 999)), -1);
    EXPECT_EQ(ids.GetItemCount(), 254);
    EXPECT_EQ(pairs.GetItemCount(), 254);
    EXPECT_EQ(pairs.GetPairCount(), 254);
    EXPECT_EQ(pairs.FindERID(Erid(999)), -1);
    EXPECT_EQ(ids.GetID(254), kDefaultId);
    EXPECT_EQ(ids.GetID(253), 251u);
}

}  // namespace
}  // namespace uiapp_test
