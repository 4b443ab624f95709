// The data update task against a manager whose selections the test answers
// one by one, on the stepped clock.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "OBDTool/CDataUpdateTask.hpp"
#include "OBDTool/CDiagnosticManager.hpp"
#include "OBDTool/CUseful/CQueue.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

// Each selection waits until the test answers it; the numbers asked are
// kept in order.
class GatedManager : public CDiagnosticManager {
public:
    std::uint32_t SelectAddress(const CDiagAddress& address) override
    {
        std::unique_lock lock(m_lock);
        m_asked.push_back(std::uint8_t(address.GetNumber()));
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return !m_answers.empty(); });
        const std::uint32_t r = m_answers.front();
        m_answers.pop_front();
        ++m_answered;
        m_changed.notify_all();
        return r;
    }
    // Waits until the n-th selection (counted from 1) is asked.
    bool AwaitAsked(std::size_t n)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, testsupport::kWaitBound, [&] { return m_asked.size() >= n; });
    }
    // Answers the selection under way and waits until it has returned.
    void Answer(std::uint32_t result)
    {
        std::unique_lock lock(m_lock);
        const std::size_t before = m_answered;
        m_answers.push_back(result);
        m_changed.notify_all();
        m_changed.wait_for(lock, testsupport::kWaitBound, [&] { return m_answered > before; });
    }
    std::vector<std::uint8_t> Asked()
    {
        std::lock_guard lock(m_lock);
        return m_asked;
    }
    // Answers a selection that is asked and not yet answered; false when
    // none is.
    bool AnswerPending(std::uint32_t result)
    {
        std::lock_guard lock(m_lock);
        if (m_asked.size() <= m_answered + m_answers.size())
            return false;
        m_answers.push_back(result);
        m_changed.notify_all();
        return true;
    }
    // Lets every later selection fail at once (for tear-down).
    void Release()
    {
        std::lock_guard lock(m_lock);
        for (int i = 0; i < 100; ++i)
            m_answers.push_back(OBD_ERR_ENGINE);
        m_changed.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::uint8_t> m_asked;
    std::deque<std::uint32_t> m_answers;
    std::size_t m_answered = 0;
};

class DataUpdateTaskTest : public ::testing::Test {
protected:
    GatedManager manager;
    CQueue<OBDEvent_T> queue;
    CDataUpdateTask task;
    CNode node{OBDTE_NodeInfo{}, 1};

    void SetUp() override
    {
        ASSERT_TRUE(queue.Create(200));
        queue.SetOpen(true);
        task.SetLinks(&manager, &queue);
        ASSERT_EQ(task.Start(), 0u);
    }
    void TearDown() override
    {
        manager.Release();
        task.Stop();
    }
    std::vector<OBDEvent_T> Events()
    {
        std::vector<OBDEvent_T> out;
        OBDEvent_T e;
        while (queue.Receive(e, false))
            out.push_back(e);
        return out;
    }
    void Set(const std::vector<std::uint8_t>& numbers, std::uint32_t start)
    {
        task.SetAddresses(&node, numbers.data(), std::uint32_t(numbers.size()), start);
    }
    // A call of the tool's task that must not wait for the worker: it has to
    // return while the clock stands still, so no bound of its own can end it.
    static bool ReturnsAtOnce(const std::function<void()>& call)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            call();
            done = true;
        });
        const bool returned = testsupport::WaitFor([&] { return done.load(); });
        if (!returned)
            testsupport::SteppedTimerClock().Advance(CDataUpdateTask::kAcknowledgeBoundMs + 2);
        t.join();
        return returned;
    }
    // A pause while the worker is in a selection: that selection and any the
    // worker starts before it sees the emptied request succeed.
    void PauseAnswering()
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            task.Pause();
            done = true;
        });
        while (!done) {
            manager.AnswerPending(0);
            std::this_thread::yield();
        }
        t.join();
    }
};

TEST_F(DataUpdateTaskTest, RotatesFromTheStartPositionAndPostsEachSuccessfulPosition)
{
    const std::vector<std::uint8_t> numbers = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    Set(numbers, 4);
    EXPECT_FALSE(task.IsPaused());
    for (std::size_t n = 1; n <= 10; ++n) {
        ASSERT_TRUE(manager.AwaitAsked(n));
        manager.Answer(0);
    }
    // The eleventh is asked only after the tenth's event was posted.
    ASSERT_TRUE(manager.AwaitAsked(11));
    const std::vector<std::uint8_t> all = manager.Asked();
    EXPECT_EQ(std::vector<std::uint8_t>(all.begin(), all.begin() + 11),
              (std::vector<std::uint8_t>{14, 15, 16, 17, 18, 10, 11, 12, 13, 14, 15}));
    const std::vector<OBDEvent_T> events = Events();
    ASSERT_EQ(events.size(), 10u);
    const std::uint32_t expected[] = {4, 5, 6, 7, 8, 0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].source, OBD_SOURCE_DATA_UPDATER);
        EXPECT_EQ(events[i].code, OBD_UPDATE_SELECTED);
        EXPECT_EQ(events[i].param1, expected[i]);
        EXPECT_EQ(events[i].param2, numbers[expected[i]]);
    }
}

TEST_F(DataUpdateTaskTest, AStartAtOrPastTheCountBeginsAtZero)
{
    std::size_t asked = 0;
    for (const std::uint32_t start : {2u, 3u, 7u}) {
        Set({20, 21, 22}, start);
        ASSERT_TRUE(manager.AwaitAsked(++asked));
        EXPECT_EQ(manager.Asked()[asked - 1], start == 2 ? 22 : 20) << start;
        PauseAnswering();
        asked = manager.Asked().size();
    }
}

TEST_F(DataUpdateTaskTest, AnEmptyRequestLetsTheWorkerGoIdleAtItsNextStep)
{
    struct Case {
        const char* name;
        bool withNode;
        std::uint32_t count;
    } cases[] = {{"no node", false, 1}, {"count 0", true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = manager.Asked().size();
        Set({30, 31}, 1);
        ASSERT_TRUE(manager.AwaitAsked(before + 1));
        EXPECT_EQ(manager.Asked()[before], 31);
        const std::uint8_t one[1] = {30};
        task.SetAddresses(c.withNode ? &node : nullptr, one, c.count, 0);
        manager.Answer(0);
        // Idle at its next step: the pause needs nothing of the worker.
        EXPECT_TRUE(ReturnsAtOnce([&] { task.Pause(); }));
        EXPECT_EQ(manager.Asked().size(), before + 1);
        const std::vector<OBDEvent_T> events = Events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].param1, 1u);
    }
}

TEST_F(DataUpdateTaskTest, NewAddressesOnARunningTaskSwitchAfterTheCurrentSelectionWithoutWaiting)
{
    Set({50, 51, 52}, 0);
    ASSERT_TRUE(manager.AwaitAsked(1));
    // The selection is still out: the call must not wait for it.
    EXPECT_TRUE(ReturnsAtOnce([&] { Set({60, 61, 62, 63}, 2); }));
    manager.Answer(0);
    ASSERT_TRUE(manager.AwaitAsked(2));
    EXPECT_EQ(manager.Asked()[1], 62);
    manager.Answer(0);
    ASSERT_TRUE(manager.AwaitAsked(3));
    EXPECT_EQ(manager.Asked()[2], 63);
}

TEST_F(DataUpdateTaskTest, PauseOnAPausedTaskReturnsAtOnce)
{
    EXPECT_TRUE(task.IsPaused());
    EXPECT_TRUE(ReturnsAtOnce([&] { task.Pause(); }));
    Set({1}, 0);
    ASSERT_TRUE(manager.AwaitAsked(1));
    PauseAnswering();
    EXPECT_TRUE(task.IsPaused());
    const std::size_t asked = manager.Asked().size();
    EXPECT_TRUE(ReturnsAtOnce([&] { task.Pause(); }));
    EXPECT_EQ(manager.Asked().size(), asked);
}

TEST_F(DataUpdateTaskTest, AFailedSelectionPostsOneEventAndIdlesUntilNewAddresses)
{
    Set({70, 71, 72}, 1);
    ASSERT_TRUE(manager.AwaitAsked(1));
    manager.Answer(OBD_ERR_ENGINE | 5);
    // Idle and not paused: the pause returns at once and sets the flag.
    EXPECT_FALSE(task.IsPaused());
    EXPECT_TRUE(ReturnsAtOnce([&] { task.Pause(); }));
    EXPECT_TRUE(task.IsPaused());
    const std::vector<OBDEvent_T> events = Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, OBD_SOURCE_DATA_UPDATER);
    EXPECT_EQ(events[0].code, OBD_UPDATE_FAILED);
    EXPECT_EQ(events[0].param1, OBD_ERR_ENGINE | 5);
    EXPECT_EQ(events[0].param2, 71u);
    EXPECT_EQ(manager.Asked().size(), 1u);

    Set({80}, 0);
    ASSERT_TRUE(manager.AwaitAsked(2));
    EXPECT_EQ(manager.Asked()[1], 80);
}

TEST_F(DataUpdateTaskTest, APauseDuringAHungSelectionGivesUpPausedAfterItsBoundOnTheClock)
{
    Set({90}, 0);
    ASSERT_TRUE(manager.AwaitAsked(1));
    std::atomic<bool> done{false};
    std::thread pauser([&] {
        task.Pause();
        done = true;
    });
    // Never before its bound has passed since the call, whenever the
    // thread came to make it.
    std::uint32_t moved = 0;
    while (!done) {
        testsupport::SteppedTimerClock().Advance(2);
        moved += 2;
    }
    EXPECT_GE(moved, CDataUpdateTask::kAcknowledgeBoundMs);
    pauser.join();
    EXPECT_TRUE(task.IsPaused());
    // The selection ends; new rows wake the worker again.
    manager.Answer(0);
    Set({91}, 0);
    ASSERT_TRUE(manager.AwaitAsked(2));
    EXPECT_EQ(manager.Asked()[1], 91);
}

TEST_F(DataUpdateTaskTest, StopWhileIdleEndsAtOnceAndDuringASelectionWhenItReturns)
{
    EXPECT_TRUE(ReturnsAtOnce([&] { task.Stop(); }));
    EXPECT_FALSE(task.Running());

    ASSERT_EQ(task.Start(), 0u);
    Set({100, 101}, 0);
    ASSERT_TRUE(manager.AwaitAsked(1));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        task.Stop();
        stopped = true;
    });
    ASSERT_TRUE(testsupport::WaitFor([&] { return task.Stopping(); }));
    EXPECT_FALSE(stopped.load()) << "the selection is still out";
    manager.Answer(0);
    stopper.join();
    EXPECT_FALSE(task.Running());
    // It ended after that selection: no other was asked, nothing posted.
    EXPECT_EQ(manager.Asked().size(), 1u);
}

// Pauses and new rows from the tool's task racing the worker's rotation,
// with failures among the selections: once a pause returns the worker is
// off the manager until the next rows.
TEST_F(DataUpdateTaskTest, PausesAndNewAddressesRaceTheWorker)
{
    class FreeManager : public CDiagnosticManager {
    public:
        std::atomic<int> selecting{0};
        std::atomic<bool> paused{false};
        std::atomic<bool> overlap{false};
        std::atomic<int> selections{0};
        std::uint32_t SelectAddress(const CDiagAddress& address) override
        {
            ++selecting;
            ++selections;
            if (paused)
                overlap = true;
            std::this_thread::yield();
            --selecting;
            return address.GetNumber() == 7 ? OBD_ERR_ENGINE : 0;
        }
    } free;
    manager.Release();
    task.Stop();
    task.SetLinks(&free, &queue);
    ASSERT_EQ(task.Start(), 0u);
    std::atomic<bool> over{false};
    std::thread drain([&] {
        OBDEvent_T e;
        while (!over)
            if (!queue.Receive(e, false))
                std::this_thread::yield();
    });
    for (int round = 0; round < 300; ++round) {
        const std::uint8_t numbers[3] = {std::uint8_t(round % 9), 3, 4};
        task.Pause();
        task.SetAddresses(&node, numbers, 3, std::uint32_t(round % 4));
        if (round % 3 == 0)
            task.SetAddresses(&node, numbers, 2, 1);
        task.Pause();
        free.paused = true;
        EXPECT_EQ(free.selecting.load(), 0) << round;
        free.paused = false;
    }
    over = true;
    drain.join();
    EXPECT_FALSE(free.overlap.load());
    EXPECT_GT(free.selections.load(), 0);
    task.Stop();
}

}  // namespace
