#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "OSWrapper/Assert.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"
#include "VIAPI/VI.hpp"
#include "VIAPI/VIObjectPool.hpp"
#include "VIAPIFixture.hpp"
#include "VIFC/VILister.hpp"
#include "VIObjects/VIInputButton.hpp"
#include "VIObjectsTestSupport.hpp"

// A small lister of its own against the client engine's fake terminal: rows
// that record what they are filled with, items that can refuse to be shown.

namespace {

using namespace viapi_test;
using viobjects_test::SentSoFar;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

struct Fill {
    int item;
    bool selected;
    bool operator==(const Fill&) const = default;
};
std::vector<Fill> g_fills;

class TestItem : public VIListerItem {
public:
    explicit TestItem(int number) : m_number(number) {}
    std::uint32_t FillRow(VIListerDisplayEntry*, void*, bool selected) override
    {
        g_fills.push_back({m_number, selected});
        return 0;
    }
    std::uint32_t SetShown(VIListerDisplayEntry* entry, bool shown) override
    {
        times.push_back(TimerServiceGetTimestamp());
        ++calls;
        if (failures > 0) {
            --failures;
            return 7;
        }
        return VIListerItem::SetShown(entry, shown);
    }
    std::atomic<int> calls{0};
    std::atomic<int> failures{0};
    // When each call came; read once the calling thread is joined.
    std::vector<std::uint32_t> times;

private:
    int m_number;
};

class TestEntry : public VIListerDisplayEntry {
public:
    std::uint32_t CreateRow(std::uint16_t width, std::uint16_t height, std::int16_t) override
    {
        SetRowContainer(new VIContainer(GetRowPool(), 0xFFFF, width, height, 1, {}));
        return 0;
    }
};

using Lister = VILister<TestItem, TestEntry, VIList, VIInputButton, VIObjectPool>;

constexpr std::uint16_t kListId = 0x300;
constexpr std::uint16_t kHeaderId = 0x303;

std::vector<std::string> g_assertions;
void RecordAssertion(const char* expression, const char*, int) { g_assertions.emplace_back(expression); }

Bytes Show(std::uint16_t id, bool show)
{
    return {0xA0, std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(show ? 1 : 0), 0xFF, 0xFF, 0xFF, 0xFF};
}

class VIListerTest : public VIAPIFixture {
protected:
    void SetUp() override
    {
        VIAPIFixture::SetUp();
        Found(vi.GetContext());
        pool.SetVI(&vi);
        g_fills.clear();
        g_assertions.clear();
        m_previousHandler = SetAssertionHandler(&RecordAssertion);
    }
    void TearDown() override
    {
        SetAssertionHandler(m_previousHandler);
        lister.reset();
        pool.RemoveAllObjects();
        VIAPIFixture::TearDown();
    }
    // rows rows, items items numbered from 0, the first current.
    void Build(int rows, int items, bool pageMode, std::uint16_t header = 0xFFFF)
    {
        lister = std::make_unique<Lister>();
        for (int k = 0; k < rows; ++k)
            lister->AddDisplayEntry(new TestEntry);
        lister->Create(&pool, kListId, 438, 400, rows, 0x301, 0x302, header, 1, pageMode, false, 0x304, 0xFFFF, 235);
        for (int n = 0; n < items; ++n)
            lister->AddItem(new TestItem(n), n == items - 1, false, false);
        (void)Sent();
        g_fills.clear();
    }
    std::vector<Bytes> Sent() { return SentSoFar(vi.GetContext()); }

    VI vi;
    VIObjectPool pool;
    std::unique_ptr<Lister> lister;
    AssertionHandler m_previousHandler = nullptr;
};

}  // namespace

TEST_F(VIListerTest, PageModeMovesByWholePagesAndStopsAtTheLastFullPage)
{
    Build(4, 10, true);
    const std::pair<int, int> expected[] = {{4, 4}, {6, 6}, {6, 6}};  // top, current
    for (const auto& [top, current] : expected) {
        EXPECT_EQ(lister->OnScroll(true), current);
        EXPECT_EQ(lister->TopIndex(), top);
        EXPECT_EQ(lister->CurrentValue(), current);
    }
    // The page shown last: items 6 to 9, the first one selected.
    ASSERT_GE(g_fills.size(), 4u);
    EXPECT_EQ(std::vector<Fill>(g_fills.end() - 4, g_fills.end()),
              (std::vector<Fill>{{6, true}, {7, false}, {8, false}, {9, false}}));
    EXPECT_TRUE(g_assertions.empty());
}

TEST_F(VIListerTest, RowModeFromTheLastVisibleRowMovesTheTopByOne)
{
    Build(4, 10, false);
    lister->SetCurrentValue(3);
    g_fills.clear();
    EXPECT_EQ(lister->OnScroll(true), 4);
    EXPECT_EQ(lister->TopIndex(), 1);
    EXPECT_EQ(g_fills, (std::vector<Fill>{{1, false}, {2, false}, {3, false}, {4, true}}));

    lister->SetCurrentValue(9);
    EXPECT_EQ(lister->OnScroll(true), 9) << "the last item stays";
    EXPECT_EQ(lister->TopIndex(), 6);
    EXPECT_TRUE(g_assertions.empty());
}

TEST_F(VIListerTest, WithoutItemsEveryRowIsHiddenAndTheHeaderShown)
{
    Build(3, 0, true, kHeaderId);
    lister->Refresh(true);
    const std::vector<Bytes> sent = Sent();
    ASSERT_NE(lister->GetHeader(), nullptr);
    const auto shows = [&](std::uint16_t id, bool show) {
        return std::find(sent.begin(), sent.end(), Show(id, show)) != sent.end();
    };
    EXPECT_TRUE(shows(lister->GetHeader()->GetObjectId(), true));
    for (int row = 0; row < 3; ++row) {
        TestEntry* entry = lister->GetDisplayEntry(row);
        ASSERT_NE(entry, nullptr);
        EXPECT_TRUE(shows(entry->GetRowContainer()->GetObjectId(), false)) << "row " << row;
        EXPECT_FALSE(entry->IsVisible());
    }
    EXPECT_TRUE(g_fills.empty());
    EXPECT_EQ(lister->NumberOfListItems(), 0);
    EXPECT_EQ(lister->CurrentValue(), 0);
}

TEST_F(VIListerTest, AfterARemovalTheFirstItemIsCurrent)
{
    Build(4, 10, false);
    lister->SetCurrentValue(7);
    TestItem* first = lister->SelectItemRef(0);
    lister->RemoveItem(lister->SelectItemRef(7), true);
    EXPECT_EQ(lister->NumberOfListItems(), 9);
    EXPECT_EQ(lister->CurrentValue(), 0);
    EXPECT_EQ(lister->GetItemAtIndex(-1, true), 0u);
    EXPECT_EQ(lister->CurrentItem(), first);
    // The positions follow the list again.
    int position = 0;
    for (const auto& item : lister->Items())
        EXPECT_EQ(item->GetSortKey(), position++);
}

TEST_F(VIListerTest, ARowThatFailsToShowIsTriedFourTimesMore100MsApart)
{
    Build(4, 10, true);
    SteppedClock clock(5000);
    TimerClock* previous = TimerServiceSetClock(&clock);
    for (const int failures : {4, 9}) {
        SCOPED_TRACE(testing::Message() << failures << " failures");
        TestItem* item = lister->SelectItemRef(1);
        item->calls = 0;
        item->failures = failures;
        item->times.clear();
        testsupport::OutputCapture capture;
        const std::uint32_t start = clock.NowMs();
        std::atomic<std::uint32_t> result{0xFFFF};
        std::thread shower([&] { result = lister->GetItemAtIndex(1, true); });
        // A retry's wait begins when the lister reads the time after the
        // call, which may come after a step the test took on seeing the
        // call: the clock is moved on until the next call comes, and the
        // calls' own times tell how far apart they were.
        for (int call = 1; call < 5; ++call) {
            ASSERT_TRUE(testsupport::WaitFor([&] { return item->calls.load() >= call; }));
            ASSERT_TRUE(testsupport::WaitFor(
                [&] {
                    if (item->calls.load() > call)
                        return true;
                    clock.Jump(100);
                    return false;
                },
                testsupport::kWaitBound, std::chrono::milliseconds(20)));
        }
        shower.join();
        EXPECT_EQ(item->calls.load(), 5);
        ASSERT_EQ(item->times.size(), 5u);
        EXPECT_EQ(item->times.front(), start);
        for (std::size_t k = 1; k < item->times.size(); ++k)
            EXPECT_GE(item->times[k] - item->times[k - 1], 100u) << "retry " << k;
        EXPECT_EQ(result.load(), failures == 4 ? 0u : 7u);
        EXPECT_EQ(capture.Count("GetItemAtIndex Entering re-try; possible error. return 7: index 1 show 1\n"), 1u)
            << capture.Text();
    }
    TimerServiceSetClock(previous);
}

TEST_F(VIListerTest, TwentyEntriesGiveNineteenRows)
{
    lister = std::make_unique<Lister>();
    for (int k = 0; k < 19; ++k)
        EXPECT_TRUE(lister->AddDisplayEntry(new TestEntry));
    EXPECT_FALSE(lister->AddDisplayEntry(new TestEntry));
    EXPECT_EQ(g_assertions, (std::vector<std::string>{"m_entries.size() < (LAST_BUTTON_RECT - FIRST_BUTTON_RECT)"}));
    g_assertions.clear();
    lister->Create(&pool, kListId, 438, 400, 20, 0x301, 0x302, 0xFFFF, 1, true, false, 0x304, 0xFFFF, 235);
    EXPECT_EQ(g_assertions, (std::vector<std::string>{"number_of_entries <= (LAST_BUTTON_RECT - FIRST_BUTTON_RECT)"}));
    EXPECT_EQ(lister->EntriesHigh(), 19);
    for (int n = 0; n < 25; ++n)
        lister->AddItem(new TestItem(n), n == 24, false, false);
    EXPECT_EQ(g_fills.size(), 19u) << "one fill a row";
}
