#include <gtest/gtest.h>

#include <vector>

#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"
#include "VIObjects/VIContainer.hpp"
#include "VIObjects/VIListerDisplayEntry.hpp"
#include "VIObjects/VIListerItem.hpp"
#include "VIObjects/VIScrollBar.hpp"
#include "VIObjectsTestSupport.hpp"

// A scroll bar of a client list against a fake terminal: the commands it
// sends for each selection and length.

namespace {

using namespace viapi_test;
using viobjects_test::SentSoFar;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

constexpr std::uint16_t kTrack = 0x100;
constexpr std::uint16_t kThumb = 0x101;
constexpr std::uint16_t kArrows = 0x102;
constexpr std::uint16_t kBar = 0x103;

Bytes Height(std::uint16_t height)
{
    return {0xAF, std::uint8_t(kThumb), kThumb >> 8, 3, std::uint8_t(height), std::uint8_t(height >> 8), 0, 0};
}
Bytes Move(int dy) { return {0xA5, std::uint8_t(kTrack), kTrack >> 8, std::uint8_t(kThumb), kThumb >> 8, 127, std::uint8_t(dy + 127), 0xFF}; }
Bytes Show(std::uint16_t id, bool show)
{
    return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
}

class VIScrollBarTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(vi.GetContext());
        pool.SetVI(&vi);
        track = new VIContainer(&pool, kTrack);
    }
    void TearDown() override
    {
        pool.RemoveAllObjects();
        VIAPIFixture::TearDown();
    }
    VIScrollBar* Bar(std::uint16_t arrowMode, bool follow = false, std::uint16_t rows = 10)
    {
        auto* bar = new VIScrollBar(&pool, arrowMode, kBar, kArrows, track, kThumb, follow);
        bar->SetTrackHeight(200);
        bar->SetVisibleRows(rows);
        return bar;
    }
    std::vector<Bytes> Sent() { return SentSoFar(vi.GetContext()); }

    VI vi;
    VIObjectPool pool;
    VIContainer* track = nullptr;
};

// A list builds its column of arrow buttons first and hands its id to the
// scroll bar: the bar hides and shows that container, quietly, and the
// column stays the object the pool holds under its id.
TEST_F(VIScrollBarTest, ArrowsThatAreAlreadyInThePoolAreTakenAsTheyAre)
{
    auto* column = new VIContainer(&pool, kArrows, 40, 200, 0, {});
    testsupport::OutputCapture out;
    VIScrollBar* bar = Bar(1);
    EXPECT_EQ(pool.FindObject(kArrows, 3), column);
    EXPECT_FALSE(out.Contains("Replacing existing object"));
    Sent();
    bar->SetScrollPosition(0, 5);  // all five fit: the column is hidden
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, false)}));
}

TEST_F(VIScrollBarTest, ThumbFollowsTheSelectionWithTheFewestCommands)
{
    VIScrollBar* bar = Bar(0);
    EXPECT_EQ(pool.FindObject(kBar, 3), bar);
    EXPECT_NE(pool.FindObject(kArrows, 3), nullptr);

    // 10 of 40 rows on a 200-pixel track: a 50-pixel thumb at the top; the
    // first move starts from the cached -1.
    bar->SetScrollPosition(0, 40);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Height(50), Move(1), Show(kTrack, true)}));
    EXPECT_EQ(bar->GetFirstVisibleRow(), 0);

    // The last row: rows 30 to 39 shown, the thumb 150 pixels down.
    bar->SetScrollPosition(39, 40);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Move(127), Move(23)}));
    EXPECT_EQ(bar->GetFirstVisibleRow(), 30);

    bar->SetScrollPosition(39, 40);
    EXPECT_TRUE(Sent().empty());

    // Back up: the selection becomes the first visible row, the thumb goes
    // to (20 x 150 + 15) / 30 = 100.
    bar->SetScrollPosition(20, 40);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Move(-50)}));
    EXPECT_EQ(bar->GetFirstVisibleRow(), 20);

    // A longer list: a 25-pixel thumb at (20 x 175 + 35) / 70 = 50.
    bar->SetScrollPosition(20, 80);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Height(25), Move(-50)}));
    EXPECT_EQ(bar->GetFirstVisibleRow(), 20);
}

TEST_F(VIScrollBarTest, FollowingTheSelectionPutsItOnTheFirstRow)
{
    VIScrollBar* bar = Bar(0, true);
    bar->SetScrollPosition(5, 40);
    EXPECT_EQ(bar->GetFirstVisibleRow(), 5);
    // (5 x 150 + 15) / 30 = 25, from -1.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Height(50), Move(26), Show(kTrack, true)}));
    bar->SetScrollPosition(35, 40);
    EXPECT_EQ(bar->GetFirstVisibleRow(), 30);
}

TEST_F(VIScrollBarTest, AListThatFitsHidesOrKeepsTheBarByArrowMode)
{
    VIScrollBar* hiding = Bar(VIScrollBar::kHideWhenAllFit);
    hiding->SetScrollPosition(2, 5);
    // The track was never shown: only the arrows go.
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, false)}));
    // More rows than fit bring everything back: ceil(10 x 200 / 12) = 167.
    hiding->SetScrollPosition(2, 12);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, true), Height(167), Move(1), Show(kTrack, true)}));
    hiding->SetScrollPosition(2, 5);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, false), Show(kTrack, false)}));
}

TEST_F(VIScrollBarTest, AListThatFitsKeepsAnEmptyThumbWithArrowModeZero)
{
    VIScrollBar* keeping = Bar(0);
    keeping->SetScrollPosition(2, 5);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Height(0), Move(1), Show(kTrack, true)}));
    EXPECT_EQ(keeping->GetFirstVisibleRow(), 0);
}

TEST_F(VIScrollBarTest, WithoutArrowsOnlyTheTrackAndThumbChange)
{
    VIScrollBar* bar = Bar(VIScrollBar::kNoArrows);
    EXPECT_EQ(pool.FindObject(kArrows, 34), nullptr);
    bar->SetScrollPosition(0, 5);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Height(0), Move(1), Show(kTrack, true)}));
    bar->SetScrollPosition(0, 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kTrack, false)}));
}

TEST_F(VIScrollBarTest, AnEmptyListHidesArrowsAndTrackAndLeavesTheThumb)
{
    VIScrollBar* bar = Bar(0);
    bar->SetScrollPosition(0, 40);
    Sent();
    bar->SetScrollPosition(0, 0);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, false), Show(kTrack, false)}));
    bar->SetScrollPosition(0, 0);
    EXPECT_TRUE(Sent().empty());

    bar->SetScrollPosition(0, 40);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, true), Show(kTrack, true)}));
    bar->Hide();
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(kArrows, false), Show(kTrack, false)}));
}

TEST_F(VIScrollBarTest, WithoutATrackNothingHappens)
{
    auto* bar = new VIScrollBar(&pool, 0, 0xFFFF, 0xFFFF, nullptr, kThumb, false);
    EXPECT_EQ(bar->GetObjectId(), 0xFFFE);
    bar->SetTrackHeight(200);
    bar->SetVisibleRows(10);
    bar->SetScrollPosition(0, 40);
    EXPECT_TRUE(Sent().empty());
}

class Row : public VIListerDisplayEntry {
public:
    using VIListerDisplayEntry::VIListerDisplayEntry;
    std::uint32_t FillRow(VIListerItem&) override { return 0; }
};

class Item : public VIListerItem {
public:
    using VIListerItem::VIListerItem;
    std::uint32_t FillRow(VIListerDisplayEntry&) override { return 0; }
};

TEST_F(VIScrollBarTest, ListRowsStandForTheirRowContainers)
{
    Row row(nullptr);
    EXPECT_EQ(row.GetObjectId(), 0xFFFF);
    EXPECT_EQ(pool.GetPoolDataSize(), 0u);
    EXPECT_EQ(row.GetRowIndex(), -1);
    // No row container yet.
    EXPECT_EQ(row.SetVisible(true), 1u);
    EXPECT_EQ(row.HideShow(false), 1u);
    EXPECT_EQ(row.HideRow(), 1u);
    EXPECT_FALSE(row.IsVisible());

    auto* container = new VIContainer(&pool, 0x200);
    row.SetRowContainer(container);
    EXPECT_EQ(row.SetVisible(true), 0u);
    EXPECT_EQ(row.SetVisible(false), 0u);
    EXPECT_EQ(Sent(), (std::vector<Bytes>{Show(0x200, true), Show(0x200, false)}));
    EXPECT_FALSE(row.IsVisible());

    Item first(5, nullptr);
    Item second(7, &first);
    row.AttachItem(&first, 3);
    Row other(nullptr);
    other.AttachItem(&second, 3);
    EXPECT_TRUE(row.IsSameRow(&other));
    EXPECT_FALSE(row.IsSameRow(nullptr));
    EXPECT_TRUE(first.IsBefore(second));
    EXPECT_FALSE(second.IsBefore(first));
    EXPECT_TRUE(first.IsSame(&first));
    EXPECT_FALSE(first.IsSame(&second));
}

} // namespace
