#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "CormiraKX3UIApp/Controls/UIListView.hpp"
#include "FieldTestSupport.hpp"
#include "UIAppFixture.hpp"

namespace uiapp_test {
namespace {

// The clean-up settings page's layout, and the totals page's.
constexpr std::uint16_t kContainer = 7552;
constexpr std::uint16_t kBack = 7454;
constexpr std::uint16_t kForward = 7491;
constexpr std::uint16_t kTrack = 7452;
constexpr std::uint16_t kThumb = 7458;
constexpr std::uint16_t kTotalsPaging = 7446;
constexpr std::uint16_t kTotalsTrack = 7365;
constexpr std::uint16_t kNone = 0xFFFF;

struct Item {
    int index = -1;  // a default-constructed item stands for none
};

// What the rows were told, shared by a row and its copies.
struct RowLog {
    std::vector<int> shown;     // per row: the index of the item shown last, -1 none yet
    std::vector<int> selected;  // per row: the last SetSelected, -1 never
    int showCalls = 0;
    int selectCalls = 0;
    int outOfList = 0;  // items shown that are not in the list
};

class Row {
public:
    Row(std::shared_ptr<RowLog> log, int row) : m_log(std::move(log)), m_row(row)
    {
        m_log->shown.resize(static_cast<std::size_t>(row) + 1, -1);
        m_log->selected.resize(static_cast<std::size_t>(row) + 1, -1);
    }
    void ShowItem(const Item& item)
    {
        ++m_log->showCalls;
        if (item.index < 0)
            ++m_log->outOfList;
        m_log->shown[static_cast<std::size_t>(m_row)] = item.index;
    }
    void SetSelected(bool on)
    {
        ++m_log->selectCalls;
        m_log->selected[static_cast<std::size_t>(m_row)] = on ? 1 : 0;
    }

private:
    std::shared_ptr<RowLog> m_log;
    int m_row;
};

using View = UIListView<Item, Row>;

class ListView : public UIApp {
protected:
    std::unique_ptr<View> Make(int items, int rows, bool pageMode, std::uint16_t container = kContainer,
                               std::uint16_t back = kBack, std::uint16_t forward = kForward)
    {
        log = std::make_shared<RowLog>();
        auto view = std::make_unique<View>(&router, container, back, forward, kTrack, 219, kThumb, pageMode);
        for (int r = 0; r < rows; ++r)
            view->AddDisplayItem(Row(log, r));
        for (int i = 0; i < items; ++i)
            view->AddItem(Item{i});
        return view;
    }
    void Press(std::uint16_t button, std::uint8_t code) { Route(uisupport_test::ButtonActivation(button, code)); }
    void ContainerEvent(std::uint8_t attribute, std::uint8_t error, std::uint16_t container = kContainer)
    {
        Route({0xAF, std::uint8_t(container), std::uint8_t(container >> 8), attribute, error, 0xFF, 0xFF, 0xFF});
    }
    // The invariant and the rows' content after any operation.
    void ExpectConsistent(const View& view)
    {
        const int count = view.GetItemCount();
        const int rows = view.GetDisplayItemCount();
        const int selected = view.GetSelectedIndex();
        const int first = view.GetFirstVisible();
        EXPECT_GE(selected, 0);
        EXPECT_LE(selected, std::max(0, count - 1));
        EXPECT_LE(first, selected);
        EXPECT_LE(selected, first + rows - 1);
        EXPECT_EQ(log->outOfList, 0);
        for (int r = 0; r < rows; ++r) {
            if (first + r < count) {
                EXPECT_EQ(log->shown[static_cast<std::size_t>(r)], first + r) << "row " << r;
            }
            // Marked: the selection's row and no other.
            EXPECT_EQ(log->selected[static_cast<std::size_t>(r)] == 1, r == selected - first) << "row " << r;
        }
    }

    std::shared_ptr<RowLog> log;
};

TEST_F(ListView, AnyMixOfOperationsKeepsTheSelectionInViewAndShowsOnlyItemsOfTheList)
{
    std::mt19937 random(20261229);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int trial = 0; trial < 100; ++trial) {
        const int count = below(301);
        const int rows = 1 + below(12);
        const bool pageMode = below(2) == 1;
        SCOPED_TRACE(testing::Message() << "items " << count << " rows " << rows << " page mode " << pageMode);
        std::unique_ptr<View> view = Make(count, rows, pageMode);
        view->Refresh(true);
        ExpectConsistent(*view);
        const int step = pageMode ? rows - 1 : 1;
        for (int op = 0; op < 40 && !HasFailure(); ++op) {
            const int before = view->GetSelectedIndex();
            int target = before;
            switch (below(6)) {
            case 0:
                target = below(count + 7) - 3;
                view->SelectItem(target);
                break;
            case 1:
                Press(kForward, 0);
                target = before + step;
                break;
            case 2:
                Press(kBack, 0);
                target = before - step;
                break;
            case 3:  // pressed or held: nothing
                Press(below(2) == 0 ? kForward : kBack, static_cast<std::uint8_t>(1 + below(2)));
                break;
            case 4: {
                const std::uint8_t direction = static_cast<std::uint8_t>(below(3) == 2 ? 7 : below(2));
                ContainerEvent(211, direction);
                target = before + (direction == 0 ? step : direction == 1 ? -step : 0);
                break;
            }
            default:  // not a scroll request
                ContainerEvent(static_cast<std::uint8_t>(209 + below(2)), 0);
                break;
            }
            EXPECT_EQ(view->GetSelectedIndex(), std::clamp(target, 0, std::max(0, count - 1)));
            ExpectConsistent(*view);
        }
    }
}

TEST_F(ListView, APageStepIsOneRowLessThanThePageInPageModeAndOneItemOtherwise)
{
    struct Case {
        bool pageMode;
        std::vector<std::uint16_t> presses;
        int selected;
        int first;
    };
    const Case cases[] = {
        {true, {kForward}, 4, 0},
        {true, {kForward, kForward}, 8, 4},
        {true, {kForward, kForward, kBack}, 4, 4},
        {true, {kForward, kForward, kForward, kForward, kForward, kForward}, 19, 15},  // stops at the last
        {true, {kBack}, 0, 0},                                                         // and at the first
        {false, {kForward}, 1, 0},
        {false, {kForward, kForward, kForward, kForward, kForward}, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pageMode << " after " << c.presses.size());
        std::unique_ptr<View> view = Make(20, 5, c.pageMode);
        view->Refresh(true);
        for (std::uint16_t button : c.presses)
            Press(button, 0);
        EXPECT_EQ(view->GetSelectedIndex(), c.selected);
        EXPECT_EQ(view->GetFirstVisible(), c.first);
    }
}

TEST_F(ListView, AnEmptyListKeepsItsSelectionAtZeroAndRedrawsNoRow)
{
    std::unique_ptr<View> view = Make(0, 4, true);
    for (int index : {-5, 0, 3, 250}) {
        view->SelectItem(index);
        EXPECT_EQ(view->GetSelectedIndex(), 0);
    }
    Press(kForward, 0);
    ContainerEvent(211, 1);
    EXPECT_EQ(view->GetSelectedIndex(), 0);
    EXPECT_EQ(log->showCalls, 0);

    // Rows past the end of a short list keep what they showed.
    std::unique_ptr<View> full = Make(10, 4, false);
    full->SelectItem(9);
    full->ClearItems();
    full->AddItem(Item{0});
    full->SelectItem(0);
    EXPECT_EQ(log->shown, (std::vector<int>{0, 7, 8, 9}));
}

TEST_F(ListView, TheContainersScrollRequestPagesAndFocusesItsButton)
{
    terminal.Sent();
    std::unique_ptr<View> view = Make(30, 6, false);
    // The container reports its scroll requests from the start.
    const std::vector<Bytes> made = terminal.Sent();
    const Bytes reportScrolling = {0xAF, std::uint8_t(kContainer), std::uint8_t(kContainer >> 8), 209, 1, 0xFF, 0xFF,
                                   0xFF};
    EXPECT_NE(std::find(made.begin(), made.end(), reportScrolling), made.end());
    view->Refresh(true);
    // Items 7 to 12 in view, 10 selected.
    view->SelectItem(12);
    view->SelectItem(10);
    struct Case {
        std::uint8_t attribute, error;
        int selected;
        std::uint16_t focused;  // kNone: no input object selected
        int selectCalls;        // the selection's marks sent
    };
    const Case cases[] = {
        {211, 0, 11, kForward, 2}, {211, 1, 10, kBack, 2}, {211, 7, 10, kNone, 2},  // re-applies the selection only
        {210, 0, 10, kNone, 0},    {3, 1, 10, kNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.attribute) << "/" << int(c.error));
        Pump();
        sent.clear();
        const int shows = log->showCalls;
        const int marks = log->selectCalls;
        ContainerEvent(c.attribute, c.error);
        const std::vector<Bytes> commands = sent;
        EXPECT_EQ(view->GetSelectedIndex(), c.selected);
        EXPECT_EQ(log->showCalls, shows);
        EXPECT_EQ(log->selectCalls, marks + c.selectCalls);
        bool focusedSomething = false;
        for (const Bytes& command : commands)
            if (!command.empty() && command[0] == 0xA2) {
                focusedSomething = true;
                EXPECT_TRUE(Addresses(command, c.focused));
            }
        EXPECT_EQ(focusedSomething, c.focused != kNone);
    }
}

TEST_F(ListView, OnTheTotalsLayoutOneReleasePagesForwardThenBack)
{
    struct Case {
        int items;
        int selected;  // afterwards, from the last item
    };
    for (const Case& c : {Case{1, 0}, Case{7, 0}, Case{12, 0}, Case{13, 1}, Case{40, 28}}) {
        SCOPED_TRACE(c.items);
        log = std::make_shared<RowLog>();
        terminal.Sent();
        auto view =
            std::make_unique<View>(&router, kNone, kTotalsPaging, kTotalsPaging, kTotalsTrack, 219, kNone, true);
        const std::vector<Bytes> made = terminal.Sent();
        sent.clear();
        for (int r = 0; r < 12; ++r)
            view->AddDisplayItem(Row(log, r));
        for (int i = 0; i < c.items; ++i)
            view->AddItem(Item{i});
        view->Refresh(true);
        view->SelectItem(c.items - 1);
        Press(kTotalsPaging, 0);
        EXPECT_EQ(view->GetSelectedIndex(), c.selected);
        // Without a container or a thumb nothing addresses either.
        Keep(terminal.Sent());
        for (const std::vector<Bytes>* commands : {&made, static_cast<const std::vector<Bytes>*>(&sent)})
            for (const Bytes& command : *commands)
                EXPECT_FALSE(Addresses(command, kNone));
    }
}

}  // namespace
}  // namespace uiapp_test
