/*
 * Drives the list field, the container list field and the scroll bar, and compares the messages
 * they send byte for byte and in order. A test changes a field directly, or passes it a terminal
 * message through the router with Deliver, and then reads terminal.Sent(), which hands over what
 * was sent since the last reading. That is why Sent() is also called with its result dropped: it
 * clears the messages of the set-up before the step under test. Popups are followed separately,
 * through the page events.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FieldTestSupport.hpp"
#include "RecordedTerminal.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIContainerListField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UIScrollBar.hpp"

namespace {

using namespace uisupport_test;

constexpr std::uint16_t kList = 1212;
constexpr std::uint16_t kAddButton = 4150;
constexpr std::uint16_t kDefaultText = 1002;

class Lists : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test talks to a terminal
    // that did not start.
    void SetUp() override { ASSERT_TRUE(terminal.Ready()); }
    // The popup shown last, or 0xFFFF; closes it again.
    std::uint16_t ShownPopup()
    {
        // 0xFFFF doubles as the answer that neither popup was shown. Other pages are skipped, and
        // the last match wins.
        std::uint16_t shown = 0xFFFF;
        for (const auto& [code, handle] : events.Take())
            if (code == UI_PAGE_SHOWN && (handle == fullPopup || handle == duplicatePopup))
                shown = handle;
        if (shown != 0xFFFF)
            MaskManagerClosePopupById(shown);
        // Closing the popup may raise page events of its own. They are dropped here so that the
        // next call sees just what came after this one.
        events.Take();
        return shown;
    }

    RecordedTerminal terminal;
    UIHandlerRouter router;
    PageEvents events;
    // Until the general coordinator registers them.
    const ProgramPage full{{1006, UIPageKind::Popup, 128, "KXAddListItemErrorFullPopup"}};
    const ProgramPage duplicate{{1006, UIPageKind::Popup, 128, "KXAddListItemErrorDuplicatePopup"}};
    // Members are initialised in the order of their declaration, so the two handles must stay
    // below the pages they are copied from.
    const std::uint16_t fullPopup = full.handle;
    const std::uint16_t duplicatePopup = duplicate.handle;
};

TEST_F(Lists, TheExtraEntriesComeBeforeTheItems)
{
    struct Case {
        std::uint8_t flags;
        int addIndex;
        int firstItem;
        int maximum;
    };
    // The maximum counts the extra entries too: 252 items plus one place for each extra entry, so
    // 254 with both. When both are present the leading entry has index 0, the add entry 1 and the
    // first item 2.
    const Case cases[] = {{0, -1, 0, 252}, {UIListField::kAddEntry, 0, 1, 253},
                          {UIListField::kLeadingEntry, -1, 1, 253},
                          {UIListField::kAddEntry | UIListField::kLeadingEntry, 1, 2, 254}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.flags));
        UIListField list(router, kList, c.flags);
        EXPECT_EQ(list.GetOptionItemIndex(), c.addIndex);
        EXPECT_EQ(list.ToListIndex(0), c.firstItem);
        // ToListIndex raises an index that falls on an extra entry to the first item; it does not
        // add an offset. With both extra entries 1 becomes 2, while with one extra entry 0 becomes
        // 1 and 1 stays as it is.
        EXPECT_EQ(list.ToListIndex(1), c.flags == 3 ? 2 : 1);
        EXPECT_EQ(list.GetMaximumItemCount(), c.maximum);
        EXPECT_EQ(list.GetItemObjectId(0), 0xFFFF);  // an extra entry, or no item yet
        EXPECT_EQ(list.AddItem("first"), c.firstItem);
        EXPECT_NE(list.GetItemObjectId(c.firstItem), 0xFFFF);
    }
}

TEST_F(Lists, SettingFewerTextsRemovesTheRestAndMovesASelectionBeyondThem)
{
    UIListField list(router, kList, UIListField::kAddEntry | UIListField::kLeadingEntry);
    for (const char* text : {"one", "two", "three", "four", "five"})
        list.AddItem(text);
    // The five items sit at 2 to 6 behind the two extra entries, so index 5 is "four", one of
    // those about to be removed.
    list.SetSelectedIndex(5);
    std::vector<std::uint16_t> ids;
    for (int i = 2; i < 7; ++i)
        ids.push_back(list.GetItemObjectId(i));
    terminal.Sent();

    // The result is the index of the last item set: first item 2 plus three texts gives 4. The
    // count of 5 on the next line includes the two extra entries.
    EXPECT_EQ(list.SetItems({"one", "deux", "trois"}), 4);
    EXPECT_EQ(list.GetItemCount(), 5);
    // The selected index 5 lies beyond the new last index 4, so the selection falls back to 0. Its
    // message comes last, after the places 5 and 6 have been emptied.
    EXPECT_EQ(list.GetSelectedIndex(), 0);
    // An unchanged text still places its item again.
    EXPECT_EQ(terminal.Sent(),
              (std::vector<Bytes>{ListItem(kList, 2, ids[0]), StringValue(ids[1], "deux"), ListItem(kList, 3, ids[1]),
                                  StringValue(ids[2], "trois"), ListItem(kList, 4, ids[2]),
                                  ListItem(kList, 5, 0xFFFF), ListItem(kList, 6, 0xFFFF), Numeric(kList, 0)}));

    // An item showing a variable is detached when it goes.
    EXPECT_EQ(list.AddItem(std::uint16_t{1002}), 5);
    // An item made from an object id points its output object at that variable through attribute
    // 6, instead of sending a text of its own.
    const std::uint16_t shown = list.GetItemObjectId(5);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Attribute(shown, 6, 1002), ListItem(kList, 5, shown)}));
    // The places are emptied first and the reference to the variable is taken away afterwards, so
    // the list no longer shows the object when it loses its variable. The selection is at 0, below
    // the removed range, so no selection message follows.
    list.RemoveItemsFrom(3);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ListItem(kList, 3, 0xFFFF), ListItem(kList, 4, 0xFFFF),
                                                   ListItem(kList, 5, 0xFFFF), Attribute(shown, 6, 0xFFFF)}));
}

TEST_F(Lists, ATypedNameIsAddedOnceAndBlankNamesAreRefused)
{
    UIListField list(router, kList, UIListField::kAddEntry | UIListField::kLeadingEntry, 0xFFFF, 4112);
    const std::uint16_t entry = list.GetStringInputField().GetObjectId();
    const std::vector<Bytes> created = terminal.Sent();
    ASSERT_FALSE(created.empty());
    EXPECT_EQ(created.back(), Attribute(entry, 5, 4112));
    // "ABC" gets index 2 and "Other" index 3. Starting from 3 makes the later move to the
    // duplicate at 2 visible.
    list.AddItem("ABC");
    list.AddItem("Other");
    list.SetSelectedIndex(3);
    terminal.Sent();

    // Choosing the add entry opens the empty entry.
    Deliver(router, NumberChange(kList, 1));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{OpenForInput(entry)}));
    Deliver(router, StringChange(entry, " abc "));
    // The typed name is compared without its outer spaces and without regard to case, so " abc "
    // matches "ABC". The existing item is selected in place of adding a second one.
    EXPECT_EQ(list.GetAddItemState(), UIListField::Duplicate);
    EXPECT_EQ(ShownPopup(), duplicatePopup);
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(kList, 2)}));

    // Only spaces: the entry opens again and the selection goes back.
    Deliver(router, NumberChange(kList, 1));
    Deliver(router, StringChange(entry, "   "));
    EXPECT_EQ(list.GetAddItemState(), UIListField::BlankText);
    EXPECT_EQ(ShownPopup(), 0xFFFF);
    // The entry still holds " abc " from before, so it is emptied before it opens; the first
    // opening above had nothing to clear. The second OpenForInput answers the blank text, and the
    // last message puts the selection back on 2.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{StringValue(entry, ""), OpenForInput(entry), OpenForInput(entry),
                                                   Numeric(kList, 2)}));

    // ESC leaves the entry: the selection goes back.
    Deliver(router, NumberChange(kList, 1));
    Deliver(router, EscMessage(entry));
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    terminal.Sent();

    Deliver(router, NumberChange(kList, 1));
    Deliver(router, StringChange(entry, "  New one "));
    EXPECT_FALSE(list.AddItemFailed());
    // The new item goes to the end, at index 4, and is selected. Its text is kept without the
    // outer spaces but with its case as typed.
    EXPECT_EQ(list.GetSelectedIndex(), 4);
    std::string text;
    EXPECT_TRUE(list.GetItemText(4, text));
    EXPECT_EQ(text, "New one");
    const std::uint16_t added = list.GetItemObjectId(4);
    // The text is sent before the object is placed in the list, and the selection comes after
    // both, so the terminal is not told to select a place that is still empty.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{OpenForInput(entry), StringValue(added, "New one"),
                                                   ListItem(kList, 4, added), Numeric(kList, 4)}));

    // The same from a page.
    list.AddOrSelectItem("new ONE");
    EXPECT_EQ(list.GetAddItemState(), UIListField::Duplicate);
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(ShownPopup(), 0xFFFF);  // only the operator sees the popup
}

TEST_F(Lists, AFullListRefusesItemsAndShowsItsPopup)
{
    // With the add entry at 0 the items run from 1 to 252, which fills the 253 places of such a
    // list. The last argument ties the add button to this list.
    UIListField list(router, kList, UIListField::kAddEntry, 0xFFFF, 0xFFFF, kAddButton);
    for (int i = 0; i < 252; ++i)
        ASSERT_EQ(list.AddItem("item " + std::to_string(i)), i + 1);
    // Both ways of adding report a full list with -1, and the call from a page sets the failed
    // state without raising a popup.
    EXPECT_EQ(list.AddItem("one too many"), -1);
    EXPECT_EQ(list.AddItem(std::uint16_t{1002}), -1);
    list.AddOrSelectItem("one too many");
    EXPECT_TRUE(list.AddItemFailed());
    list.SetSelectedIndex(7);
    terminal.Sent();

    // Pressing and holding the add button does nothing; releasing acts.
    Deliver(router, ButtonActivation(kAddButton, 1));
    Deliver(router, ButtonActivation(kAddButton, 2));
    EXPECT_EQ(ShownPopup(), 0xFFFF);
    // With no room left the release does not open the entry. The popup is shown, and the selection
    // stays at 7 but is sent again.
    Deliver(router, ButtonActivation(kAddButton, 0));
    EXPECT_EQ(list.GetAddItemState(), UIListField::ListFullOrFailed);
    EXPECT_EQ(ShownPopup(), fullPopup);
    EXPECT_EQ(list.GetSelectedIndex(), 7);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Numeric(kList, 7)}));
}

TEST_F(Lists, TheDefaultTextComesFromTheTerminalCutToSeventeen)
{
    UIListField list(router, kList, UIListField::kAddEntry, kDefaultText);
    terminal.Sent();  // the batch of input strings the entry came from
    EXPECT_EQ(list.GetDefaultText(), "Default");
    list.RequestStringValue();
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{{0x66, Lo(kDefaultText), Hi(kDefaultText), 0xFF, 0xFF, 0xFF, 0xFF,
                                                    0xFF}}));
    // "Nouvelle parcelle" is 8 + 1 + 8 = 17 characters, so the cut drops exactly the " 1". Until
    // this reply arrives the field answers with "Default".
    Deliver(router, StringValueReply(kDefaultText, "Nouvelle parcelle 1"));
    EXPECT_EQ(list.GetDefaultText(), "Nouvelle parcelle");
}

TEST_F(Lists, RefusedSelectionsAndDisablesAreRetriedThreeTimesInARow)
{
    UIListField list(router, kList, 0);
    terminal.Sent();
    // Three of the four refusals are answered, each with an escape followed by the value again.
    // The fourth sends nothing, which keeps a terminal that goes on refusing from causing endless
    // messages.
    for (int i = 0; i < 4; ++i)
        Deliver(router, NumberResponse(kList, 0x04, 5));
    const Bytes again[] = {Escape(), Numeric(kList, 5)};
    std::vector<Bytes> three;
    for (int i = 0; i < 3; ++i)
        three.insert(three.end(), std::begin(again), std::end(again));
    EXPECT_EQ(terminal.Sent(), three);
    // An accepted one starts the count again.
    Deliver(router, NumberResponse(kList, 0, 5));
    // One refusal after the accepted response is answered again, which shows that the limit counts
    // refusals in a row and not in total.
    Deliver(router, NumberResponse(kList, 0x04, 5));
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{Escape(), Numeric(kList, 5)}));

    Deliver(router, EnableResponse(kList, true, 0x01));  // a refused enable is left
    EXPECT_TRUE(terminal.Sent().empty());
    for (int i = 0; i < 4; ++i)
        Deliver(router, EnableResponse(kList, false, 0x01));
    const std::vector<Bytes> sent = terminal.Sent();
    // Two messages for each of the three retries; the fourth refusal adds none.
    EXPECT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent.back(), EnableDisable(kList, false));
}

TEST_F(Lists, AContainerListHoldsAtMostTwoHundredFiftyThreeObjects)
{
    UIContainerListField list(router, 5243);
    // This list has no extra entries, so the items take the indices 0 to 252 and the next one is
    // refused with -1.
    for (int i = 0; i < 253; ++i)
        ASSERT_EQ(list.AddItem(std::uint16_t(6000 + i)), i);
    EXPECT_EQ(list.AddItem(7000), -1);
    Deliver(router, NumberChange(5243, 0x0102));  // the low byte is the index
    EXPECT_EQ(list.GetSelectedIndex(), 2);
    terminal.Sent();

    EXPECT_EQ(list.SetItems({6100, 6101}), 1);
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetSelectedIndex(), 0);  // it was on a removed item
    std::vector<Bytes> sent = terminal.Sent();
    // Two places are set, the 251 places from 2 to 252 are emptied, and one message moves the
    // selection. That makes the second to last message the emptying of 252.
    ASSERT_EQ(sent.size(), 2u + 251u + 1u);
    EXPECT_EQ(sent[0], ListItem(5243, 0, 6100));
    EXPECT_EQ(sent[sent.size() - 2], ListItem(5243, 252, 0xFFFF));
    EXPECT_EQ(sent.back(), Numeric(5243, 0));
    list.SetSelectedIndex(1);
    terminal.Sent();
    // Just the place at 0 is emptied. The selection goes from 1 to 0, where the remaining object
    // 6101 is then found.
    list.RemoveItems(0, 1);
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ListItem(5243, 0, 0xFFFF), Numeric(5243, 0)}));
    EXPECT_EQ(list.GetItemObjectId(0), 6101);
}

TEST_F(Lists, TheScrollThumbFollowsThePosition)
{
    constexpr std::uint16_t kParent = 5900;
    constexpr std::uint16_t kThumb = 5901;
    struct Case {
        int trackHeight;
        bool firstRow;
        int position, count, visible;
        int height, offset, topRow;
    };
    // A quarter of the rows visible gives 165 * 5 / 20 = 41.25, shown as 42, and the last row puts
    // the thumb at 165 - 42 = 123. With 400 rows the height stops at 30, a track of 16 leaves 14,
    // and a track of 15 or rows that all fit leave no thumb. With firstRow the position is itself
    // the top row; without it, position 19 gives 20 - 5 = 15.
    const Case cases[] = {
        {165, false, 0, 20, 5, 42, 0, 0},   {165, false, 19, 20, 5, 42, 123, 15},
        {165, true, 3, 20, 5, 42, 25, 3},   {165, false, 3, 5, 5, 0, 0, 0},
        {165, false, 3, 4, 5, 0, 0, 0},     {15, false, 3, 20, 5, 0, 0, 0},
        {16, false, 3, 20, 5, 14, 0, 0},    {165, false, 0, 400, 1, 30, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trackHeight << " " << c.position << "/" << c.count << "/" << c.visible);
        UIScrollBar bar(kParent, c.trackHeight, kThumb, c.firstRow);
        bar.Update(c.position, c.count, c.visible);
        EXPECT_EQ(bar.GetThumbHeight(), c.height);
        EXPECT_EQ(bar.GetThumbOffset(), c.offset);
        EXPECT_EQ(bar.GetTopRow(), c.topRow);
        // The height is sent even when it is 0. A move is sent only for an offset other than 0,
        // because the thumb of a new bar starts there.
        std::vector<Bytes> expected = {Attribute(kThumb, 3, std::uint32_t(c.height))};
        if (c.offset != 0)
            expected.push_back(ChildMove(kParent, kThumb, c.offset));
        EXPECT_EQ(terminal.Sent(), expected);
    }

    UIScrollBar bar(kParent, 400, kThumb, false);
    bar.MoveThumbTo(300);
    bar.MoveThumbTo(300);
    bar.MoveThumbTo(50);
    // Moves are relative and at most 127 either way, so longer ones are split: 127 + 127 + 46 =
    // 300, then -127 - 123 = -250 to reach 50. The second call for 300 sends nothing.
    EXPECT_EQ(terminal.Sent(), (std::vector<Bytes>{ChildMove(kParent, kThumb, 127), ChildMove(kParent, kThumb, 127),
                                                   ChildMove(kParent, kThumb, 46), ChildMove(kParent, kThumb, -127),
                                                   ChildMove(kParent, kThumb, -123)}));
}

} // namespace
