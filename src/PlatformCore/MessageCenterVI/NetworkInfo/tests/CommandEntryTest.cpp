// The tool's command entry and its task's dispatcher on the stepped clock.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "NIMFixture.hpp"
#include "CNIMPagesStandIn.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using nimtest::RecordingPages;
using nimtest::StepUntil;

TEST(NIMCommandEntry, TheFirstOpenBeforeAnyAttributeStartsTheTaskWhichFailsWithoutTheMessageCenter)
{
    testsupport::OutputCapture out;
    {
        CNIMApp app;
        CNIMPagesStandIn pages(app);
        app.SetPages(&pages);
        EXPECT_EQ(app.Command(7, NIM_KEY_BUS, 0), 1u);
        EXPECT_TRUE(app.TaskStarted());
        EXPECT_EQ(app.StartPage(), NIM_PAGE_BUS);
        ASSERT_TRUE(StepUntil([&] { return out.Contains("couldn't initialize VI objects"); })) << out.Text();
        app.JoinTask();
        // A later open neither posts into the unread queue's way nor starts again.
        EXPECT_EQ(app.Command(7, NIM_KEY_CONTROLLERS, 0), 1u);
    }
    EXPECT_TRUE(out.Contains("Network Info: ERROR - invalid VIPtr\nNetwork Info: ERROR - couldn't initialize VI "
                             "objects.\n"))
        << out.Text();
    EXPECT_EQ(out.Count("couldn't initialize VI objects"), 1u);
}

// The whole life of the task over the stand-in pages, on the CCD bus alone:
// started on the bus page, it refreshes the bus every second, gives up the
// screen on command 10 with its updater ended, and quits on command 11.
TEST(NIMCommandEntry, TheTaskStartsOnItsPageRunsTheUpdaterAndSuspendsAndQuitsOnCommand)
{
    CNIMApp app;
    CNIMPagesStandIn pages(app);
    app.SetPages(&pages);
    NIMStandInLog().Clear();
    int client = 0;
    app.Command(1, 0, reinterpret_cast<std::intptr_t>(&client));
    app.Command(1, 3, 1);
    EXPECT_EQ(app.Command(7, NIM_KEY_BUS, 0), 1u);
    ASSERT_TRUE(StepUntil([&] { return !app.UserIM().IsSuspended() && !app.UserIM().IsBusy(); }));
    EXPECT_FALSE(app.Updater().IsStopped());
    EXPECT_EQ(app.Updater().Bus(), NIM_CCD_BUS);
    const auto statuses = [] {
        const std::string log = testsupport::HistoryText(NIMStandInLog());
        std::size_t n = 0;
        for (std::size_t at = log.find("status - bus 2"); at != std::string::npos; at = log.find("status - bus 2", at + 1))
            ++n;
        return n;
    };
    ASSERT_TRUE(StepUntil([&] { return statuses() >= 3; }, 10000)) << testsupport::HistoryText(NIMStandInLog());

    EXPECT_EQ(app.Command(10, 0, 0), 1u);
    ASSERT_TRUE(StepUntil([&] { return app.UserIM().IsSuspended(); }));
    EXPECT_TRUE(app.Updater().IsStopped());
    bool ended = true;
    nimtest::RunStepped([&] { ended = app.WaitForTaskEnd(20); });
    EXPECT_FALSE(ended) << "suspended is not ended: the message center must keep its pool";
    EXPECT_EQ(app.Command(11, 0, 0), 1u);
    nimtest::RunStepped([&] { ended = app.WaitForTaskEnd(60000); });
    EXPECT_TRUE(ended);
    nimtest::RunStepped([&] { app.JoinTask(); });
    EXPECT_FALSE(app.Events().IsOpen());
    EXPECT_EQ(app.Command(10, 0, 0), 1u) << "nothing to suspend any more";
}

// Stand-in pages that hold the task inside its suspend, at its first look
// at the pages, until the test lets it go.
class PagesHeldInTheSuspend : public CNIMPagesStandIn {
public:
    using CNIMPagesStandIn::CNIMPagesStandIn;
    CMsgHandler& Handler(std::uint32_t index) override
    {
        if (hold.load() && index == 0) {
            held = true;
            while (hold.load())
                std::this_thread::yield();
        }
        return CNIMPagesStandIn::Handler(index);
    }
    std::atomic<bool> hold{false};
    std::atomic<bool> held{false};
};

// The message center's stop suspends the tools and then tells them to quit:
// a quit that comes while the task is still in that suspend, which empties
// the task's queue, ends the task all the same.
TEST(NIMCommandEntry, AQuitWhileTheTaskSuspendsEndsTheTask)
{
    CNIMApp app;
    PagesHeldInTheSuspend pages(app);
    app.SetPages(&pages);
    int client = 0;
    app.Command(1, 0, reinterpret_cast<std::intptr_t>(&client));
    app.Command(1, 3, 1);
    EXPECT_EQ(app.Command(7, NIM_KEY_BUS, 0), 1u);
    ASSERT_TRUE(StepUntil([&] { return !app.UserIM().IsSuspended() && !app.UserIM().IsBusy(); }));
    EXPECT_EQ(app.Command(10, 0, 0), 1u);
    ASSERT_TRUE(StepUntil([&] { return app.UserIM().IsSuspended(); }));

    pages.hold = true;
    EXPECT_EQ(app.Command(8, 0, 0), 1u) << "already suspended: returns before the task takes the request";
    ASSERT_TRUE(StepUntil([&] { return pages.held.load(); }));
    EXPECT_EQ(app.Command(11, 0, 0), 1u);
    pages.hold = false;
    bool ended = false;
    nimtest::RunStepped([&] { ended = app.WaitForTaskEnd(4000); });
    EXPECT_TRUE(ended);
    if (!ended)
        app.Command(11, 0, 0);
    nimtest::RunStepped([&] { app.JoinTask(); });
}

TEST(NIMCommandEntry, BeforeAnyStartSuspendAndReleaseReturnAtOnceAndSendNothing)
{
    CNIMApp app;
    const std::uint32_t before = TimerServiceGetTimestamp();
    EXPECT_EQ(app.Command(10, 0, 0), 1u);
    EXPECT_EQ(app.Command(8, 0, 0), 1u) << "starts out suspended and not busy";
    EXPECT_EQ(TimerServiceGetTimestamp(), before) << "no wait on the clock";
    EXPECT_FALSE(app.Events().Exists());
    EXPECT_FALSE(app.TaskStarted());
    EXPECT_TRUE(app.WaitForTaskEnd(0)) << "never started: nothing to wait for";
}

TEST(NIMCommandEntry, AttributesAndUnknownCommandsAreStoredOrLogged)
{
    CNIMApp app;
    testsupport::OutputCapture out;
    struct Case {
        std::uint32_t attribute;
        std::intptr_t value;
    } cases[] = {{1, 9}, {2, 12}, {3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(app.Command(1, std::intptr_t(c.attribute), c.value), 1u);
    EXPECT_EQ(app.Attribute(1), 9u);
    EXPECT_EQ(app.Attribute(2), 12u);
    EXPECT_FALSE(app.CCDPresent());
    app.Command(1, 3, 5);
    EXPECT_TRUE(app.CCDPresent()) << "any non-zero value is 1";
    app.Command(1, 4, 1);
    app.Command(12, 0, 0);
    app.Command(2, 'd', 'e');
    EXPECT_EQ(app.Letter1(), 'd');
    EXPECT_EQ(app.Letter2(), 'e');
    EXPECT_TRUE(out.Contains("Network Info: DESIGN ERROR - invalid SetAttribute from Platform VI (4).\n"));
    EXPECT_TRUE(out.Contains("Network Info: DESIGN ERROR - invalid command from Platform VI (12).\n"));
}

// The dispatcher driven directly on the test's thread, its queue open.
class NIMDispatcher : public ::testing::Test {
protected:
    CNIMApp app;
    RecordingPages pages;

    void SetUp() override
    {
        app.SetPages(&pages);
        ASSERT_TRUE(app.Events().Create(100));
        app.Events().SetOpen(true);
        app.Buses().Initialize(true, true, true);
    }
    static NIMEvent_T Tool(std::uint32_t type, std::uint32_t a = 0)
    {
        NIMEvent_T e;
        e.type = type;
        e.a = a;
        return e;
    }
    void Key(bool pressed) { app.UserIM().HandleToolEvent(Tool(NIM_MC_CONTROLLERS_KEY, pressed ? 1 : 0)); }
    std::uint32_t HiddenViewPosts()
    {
        std::uint32_t n = 0;
        NIMEvent_T e;
        while (app.Events().Receive(e, false))
            n += e.source == NIM_SOURCE_OPERATOR && e.type == NIM_OPERATOR_HIDDEN_VIEW;
        return n;
    }
};

TEST_F(NIMDispatcher, TheHiddenViewNeedsAPressLongerThanFiveSecondsOncePerResume)
{
    Key(false);  // the open: resumes and starts the clock of the press tracking
    ASSERT_FALSE(app.UserIM().IsSuspended());
    struct Hold {
        std::uint32_t ms;
        bool on;
    } holds[] = {{4000, false}, {5000, false}, {5001, true}};
    for (const Hold& h : holds) {
        SCOPED_TRACE(h.ms);
        Key(true);
        testsupport::SteppedTimerClock().Advance(h.ms);
        Key(false);
        EXPECT_EQ(app.UserIM().HiddenView(), h.on);
        EXPECT_EQ(HiddenViewPosts(), h.on ? 1u : 0u);
    }
    // Once on, a further long press does nothing more.
    Key(true);
    testsupport::SteppedTimerClock().Advance(6000);
    Key(false);
    EXPECT_EQ(HiddenViewPosts(), 0u);

    app.UserIM().HandleToolEvent(Tool(NIM_MC_SUSPEND));
    EXPECT_TRUE(app.UserIM().IsSuspended());
    EXPECT_FALSE(app.UserIM().HiddenView());
    Key(false);
    Key(true);
    testsupport::SteppedTimerClock().Advance(5002);
    Key(false);
    EXPECT_TRUE(app.UserIM().HiddenView());
    EXPECT_EQ(HiddenViewPosts(), 1u);
}

TEST_F(NIMDispatcher, TheBusKeyNeverTurnsTheHiddenViewOn)
{
    app.UserIM().HandleToolEvent(Tool(NIM_MC_BUS_KEY, 0));
    EXPECT_EQ(app.StartPage(), NIM_PAGE_BUS);
    app.UserIM().HandleToolEvent(Tool(NIM_MC_BUS_KEY, 1));
    testsupport::SteppedTimerClock().Advance(6000);
    app.UserIM().HandleToolEvent(Tool(NIM_MC_BUS_KEY, 0));
    EXPECT_FALSE(app.UserIM().HiddenView());
}

TEST_F(NIMDispatcher, ClearingZeroesTheStampsAtOnceAndTheNodeTablesOnlyAtTheNextResume)
{
    for (DateTime& stamp : app.ResetStamps())
        stamp = DateTime(1700000000u);
    CNIMNode node;
    node.address = 0x26;
    for (std::int32_t bus : {0, 1})
        app.Buses().ByBusId(bus)->Nodes().Insert(0x26, node);
    Key(false);

    EXPECT_EQ(app.Command(9, 0, 0), 1u);
    for (const DateTime& stamp : app.ResetStamps())
        EXPECT_EQ(stamp.GetSeconds(), 0u);
    NIMEvent_T event;
    ASSERT_TRUE(app.Events().Receive(event, false));
    EXPECT_EQ(event.type, std::uint32_t(NIM_MC_CLEAR_TABLES));
    app.UserIM().HandleToolEvent(event);
    EXPECT_EQ(app.Buses().ByBusId(0)->Nodes().Count(), 1u) << "kept while running";

    app.UserIM().HandleToolEvent(Tool(NIM_MC_SUSPEND));
    EXPECT_EQ(app.Buses().ByBusId(1)->Nodes().Count(), 1u) << "kept while suspended";
    Key(false);
    EXPECT_EQ(app.Buses().ByBusId(0)->Nodes().Count(), 0u);
    EXPECT_EQ(app.Buses().ByBusId(1)->Nodes().Count(), 0u);
    EXPECT_FALSE(app.UserIM().ClearRequested());
}

TEST_F(NIMDispatcher, KeysSwitchPagesThroughExitAndEnter)
{
    Key(false);
    app.UserIM().HandleToolEvent(Tool(NIM_MC_BUS_KEY, 0));
    app.UserIM().HandleToolEvent(Tool(NIM_MC_BUS_KEY, 0));
    app.UserIM().HandleToolEvent(Tool(NIM_MC_SUSPEND));
    // A page left stays activated until the suspend exits and deactivates both.
    const std::vector<std::string> expected = {"mask 9000", "enter 0", "exit 0", "enter 1", "exit 0", "exit 1"};
    std::vector<std::string> pageCalls;
    for (const std::string& c : pages.Calls())
        if (c.rfind("language", 0) != 0)
            pageCalls.push_back(c);
    EXPECT_EQ(pageCalls, expected);
    EXPECT_EQ(app.UserIM().ActiveHandler(), nullptr);
}

}  // namespace
