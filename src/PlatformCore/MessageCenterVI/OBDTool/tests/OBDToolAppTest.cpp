#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "OBDTool/COBDToolApp.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "ToolFixture.hpp"

namespace {

using obdtest::Tool;

// Moves the clock on until the condition holds (the tool task waits on it).
// A step comes only after a pause of the host's, so the clock keeps near the
// pace of a task that the machine's load holds back, and a count of steps
// does not bound the wait: a loaded machine ran out of a count before the
// task was scheduled.
template <typename Pred> bool StepUntil(Pred pred)
{
    return testsupport::WaitFor([&] {
        if (pred())
            return true;
        testsupport::SteppedTimerClock().Advance(2);
        return false;
    });
}

// Runs work on a thread of its own while the clock moves on at the pace of
// StepUntil, so a time-out of work's is not spent before the tool task has
// had its chance to act.
void RunPaced(const std::function<void()>& work)
{
    std::atomic<bool> done{false};
    std::thread t([&] {
        work();
        done = true;
    });
    StepUntil([&] { return done.load(); });
    t.join();
}

TEST(OBDToolApp, BeforeTheFirstOpenCommandsOnlyStore)
{
    Tool tool;
    COBDToolApp& app = *tool.app;
    EXPECT_EQ(app.Command(2, 'd', 'e'), 1u);
    EXPECT_EQ(app.GetLetter1(), 'd');
    EXPECT_EQ(app.GetLetter2(), 'e');
    EXPECT_FALSE(app.Events().Exists()) << "nothing to post into";
    for (const std::uint32_t command : {3u, 4u, 5u, 6u, 9u})
        EXPECT_EQ(app.Command(command, 1, 2), 1u) << command;
    EXPECT_EQ(app.Command(10, 0, 0), 1u) << "not shown: the screen is the message center's";
    // Suspended from construction: no wait, the clock does not move here.
    EXPECT_EQ(app.Command(8, 0, 0), 1u);
    EXPECT_FALSE(app.TaskStarted());
    EXPECT_EQ(app.GetCurrentMask(), 0);
    EXPECT_EQ(app.GetPreviousMainMask(), OBD_MASK_ADDRESSES);
}

TEST(OBDToolApp, InvalidAttributesAndCommandsAreDesignErrors)
{
    Tool tool;
    COBDToolApp& app = *tool.app;
    app.SetAttribute(1, 7);
    testsupport::OutputCapture out;
    EXPECT_EQ(app.Command(1, 4, 99), 1u);
    EXPECT_EQ(app.Command(12, 0, 0), 1u);
    EXPECT_TRUE(out.Contains("OBD Tool: DESIGN ERROR - invalid SetAttribute from Platform VI (4).\n")) << out.Text();
    EXPECT_TRUE(out.Contains("OBD Tool: DESIGN ERROR - invalid command from Platform VI (12).\n")) << out.Text();
    EXPECT_EQ(app.GetVehicleNode(), 7);
    EXPECT_EQ(app.GetTerminalNode(), 1);
    struct Case {
        std::uint32_t id;
        std::intptr_t value;
    } cases[] = {{1, 9}, {2, 12}, {3, 0}};
    for (const Case& c : cases)
        app.Command(1, std::intptr_t(c.id), c.value);
    EXPECT_EQ(app.GetVehicleNode(), 9);
    EXPECT_EQ(app.GetTerminalNode(), 12);
    EXPECT_FALSE(app.GetAttribute3());
}

TEST(OBDToolApp, CurrentMaskRemembersTheLastMainMask)
{
    Tool tool;
    COBDToolApp& app = *tool.app;
    app.SetCurrentMask(OBD_MASK_CODES);
    app.SetCurrentMask(OBD_MASK_CODE_DETAILS_1);
    EXPECT_EQ(app.GetPreviousMainMask(), OBD_MASK_CODES);
    app.SetCurrentMask(OBD_MASK_CODE_DETAILS_2);
    EXPECT_EQ(app.GetPreviousMainMask(), OBD_MASK_CODES);
}

// The first open starts the task on the screen of its key; while the task
// works (its start-up), command 10 keeps the screen; later keys switch
// screens, 10 suspends, an open resumes and 11 ends the task.
TEST(OBDToolApp, FirstOpenStartsTheTaskOnTheScreenOfItsKey)
{
    struct Case {
        std::uint16_t key;
        std::uint16_t mask;
        std::uint32_t handler;
    } cases[] = {{OBD_KEY_CODES, OBD_MASK_CODES, 1}, {OBD_KEY_ADDRESSES, OBD_MASK_ADDRESSES, 0}};
    for (const Case& c : cases) {
        Tool tool;
        COBDToolApp& app = *tool.app;
        CUserInterfaceManager& ui = app.UserInterface();
        EXPECT_EQ(app.Command(7, c.key, 0), 1u);
        EXPECT_TRUE(app.TaskStarted());
        EXPECT_EQ(app.GetCurrentMask(), c.mask);
        ASSERT_TRUE(testsupport::WaitFor([&] { return ui.IsBusy(); }));
        EXPECT_EQ(app.Command(10, 0, 0), 0u) << "busy: the tool keeps the screen";
        ASSERT_TRUE(StepUntil([&] { return !ui.IsBusy() && !ui.IsSuspended(); }));
        ASSERT_NE(ui.CurrentHandler(), nullptr);
        EXPECT_EQ(ui.CurrentHandler()->GetId(), c.handler);

        EXPECT_EQ(app.Command(10, 0, 0), 1u);
        ASSERT_TRUE(testsupport::WaitFor([&] { return ui.IsSuspended(); }));
        EXPECT_EQ(tool.port.GetState(), OBDTE_STATE_CLOSED) << "suspended, the engine is stopped";
        EXPECT_EQ(app.Command(7, OBD_KEY_ADDRESSES, 0), 1u);
        ASSERT_TRUE(StepUntil([&] { return !ui.IsSuspended() && !ui.IsBusy(); }));
        ASSERT_TRUE(testsupport::WaitFor([&] { return ui.CurrentHandler() && ui.CurrentHandler()->GetId() == 0; }));
        EXPECT_EQ(app.GetCurrentMask(), OBD_MASK_ADDRESSES);

        EXPECT_EQ(app.Command(11, 0, 0), 1u);
        app.JoinTask();
        EXPECT_EQ(app.TaskResult(), 0u);
        EXPECT_FALSE(app.Events().IsOpen());
        EXPECT_EQ(tool.port.GetState(), OBDTE_STATE_CLOSED);
        EXPECT_TRUE(app.TaskStarted()) << "the tool is not opened again in this run";
    }
}

TEST(OBDToolApp, WaitForSuspendReturnsOnceTheToolIsSuspended)
{
    Tool tool;
    COBDToolApp& app = *tool.app;
    CUserInterfaceManager& ui = app.UserInterface();
    app.Command(7, OBD_KEY_ADDRESSES, 0);
    ASSERT_TRUE(StepUntil([&] { return app.TaskStarted() && !ui.IsBusy() && !ui.IsSuspended(); }));
    std::uint32_t result = 0;
    obdtest::RunStepped([&] { result = app.Command(8, 0, 0); });
    EXPECT_EQ(result, 1u);
    EXPECT_TRUE(ui.IsSuspended());
    EXPECT_TRUE(app.Events().IsOpen()) << "suspended, not quit";
}

// Holds the tool task, its queue open, at one point of its start-up until
// released: in the start of its screens, before the start-up's own suspend
// flushes that queue, or in the first resume after it (showing the screen of
// the current mask, before the wait for the engine).
class HeldStartScreens : public obdtest::RecordingScreens {
public:
    enum Point { kScreensStart, kFirstResume };
    explicit HeldStartScreens(Point point) : m_point(point) {}

    int Initialize(VI* client, char a, char b) override
    {
        if (m_point == kScreensStart)
            Hold();
        return RecordingScreens::Initialize(client, a, b);
    }
    void ShowCurrentMask() override
    {
        if (m_point == kFirstResume)
            Hold();
        RecordingScreens::ShowCurrentMask();
    }
    bool Held()
    {
        std::lock_guard lock(m_gate);
        return m_held;
    }
    void Release()
    {
        std::lock_guard lock(m_gate);
        m_released = true;
        m_changed.notify_all();
    }

private:
    void Hold()
    {
        std::unique_lock lock(m_gate);
        m_held = true;
        m_changed.wait(lock, [this] { return m_released; });
    }

    const Point m_point;
    std::mutex m_gate;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_released = false;
};

// The message center releases the pool the tool draws through only after
// this wait: it must not report an end while the task still runs, and must
// see the end of a task caught mid-start by the quit. The task is held in its
// start, as a look for a passing state of the start-up was missed when the
// task went through it between two looks.
TEST(OBDToolApp, TheEndWaitReportsOnlyAnEndedTask)
{
    {
        Tool tool;
        EXPECT_TRUE(tool.app->WaitForTaskEnd(0)) << "never opened: nothing to wait for";
    }
    HeldStartScreens screens(HeldStartScreens::kFirstResume);
    Tool tool;
    tool.app->SetScreens(&screens);
    COBDToolApp& app = *tool.app;
    CUserInterfaceManager& ui = app.UserInterface();
    app.Command(7, OBD_KEY_ADDRESSES, 0);
    ASSERT_TRUE(StepUntil([&] { return screens.Held(); })) << "the task is starting its screens";
    EXPECT_TRUE(ui.IsBusy());
    bool ended = true;
    obdtest::RunStepped([&] { ended = app.WaitForTaskEnd(20); });
    EXPECT_FALSE(ended) << "running: the bound passes";
    EXPECT_EQ(app.Command(11, 0, 0), 1u);
    screens.Release();
    RunPaced([&] { ended = app.WaitForTaskEnd(60000); });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(app.Events().IsOpen()) << "the loop has closed its queue";
    EXPECT_TRUE(app.WaitForTaskEnd(0)) << "ended stays ended";
    app.JoinTask();
}

// The message center quits the tool at shutdown whatever the task is doing:
// a quit that comes before the start-up has flushed the queue must still end
// the task, and the engine wait it cuts short must not report the engine as
// taken by someone else.
TEST(OBDToolApp, AQuitBeforeTheStartUpsFlushEndsTheTask)
{
    HeldStartScreens screens(HeldStartScreens::kScreensStart);
    Tool tool;
    tool.app->SetScreens(&screens);
    COBDToolApp& app = *tool.app;
    app.Command(7, OBD_KEY_ADDRESSES, 0);
    ASSERT_TRUE(StepUntil([&] { return screens.Held(); }));
    ASSERT_TRUE(app.Events().IsOpen());

    testsupport::OutputCapture out;
    EXPECT_EQ(app.Command(11, 0, 0), 1u);
    screens.Release();
    const bool ended = StepUntil([&] { return app.WaitForTaskEnd(0); });
    EXPECT_TRUE(ended) << "the quit was lost in the start-up's flush";
    if (!ended) {
        // A second quit, with the start-up over, lets the task go.
        app.Command(11, 0, 0);
        StepUntil([&] { return app.WaitForTaskEnd(0); });
    }
    app.JoinTask();
    EXPECT_EQ(app.TaskResult(), 0u);
    EXPECT_FALSE(app.Events().IsOpen()) << "the loop has closed its queue";
    EXPECT_EQ(tool.port.GetState(), OBDTE_STATE_CLOSED);
    EXPECT_FALSE(out.Contains("in use by another task")) << out.Text();
}

}  // namespace
