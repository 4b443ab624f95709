// The data updater stops by itself: a suspend ends every wait it is in.
#include <gtest/gtest.h>

#include <atomic>

#include "BusFixture.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using nimtest::DisplayOnBus;
using nimtest::RecordingPages;

// An engine whose names never finish reading: a look-up waits for ever.
class StuckEngine : public NIMEngine {
public:
    int TLAReadsCompleted() override
    {
        ++polls;
        return 0;
    }
    int GetState() override { return OBDTE_STATE_NODE_LIST; }
    int SelectNode(std::uint8_t, int) override
    {
        ++selects;
        return OBDTE_TLA_UNKNOWN;
    }
    std::atomic<int> polls{0};
    std::atomic<int> selects{0};
};

TEST(NIMUpdaterSuspend, AnUpdaterBlockedInALookUpEndsAtOnceOnSuspend)
{
    DisplayOnBus bus;
    ASSERT_TRUE(bus.Start());
    bus.SendFrom(0x30);
    {
        CNIMApp app;
        RecordingPages pages;
        StuckEngine engine;
        app.SetStack(bus.display.stack.get());
        app.SetPages(&pages);
        app.Engine().SetEngine(&engine);
        app.SetStartPage(NIM_PAGE_CONTROLLERS);
        app.Buses().Initialize(true, false, false);
        ASSERT_TRUE(app.Events().Create(100));
        app.Events().SetOpen(true);

        app.Updater().Resume(0);
        ASSERT_TRUE(nimtest::StepUntil([&] { return engine.polls.load() > 3; }));
        testsupport::OutputCapture out;
        const std::uint32_t start = TimerServiceGetTimestamp();
        nimtest::RunStepped([&] { app.Updater().Suspend(); });
        EXPECT_LT(TimerServiceElapsed(start), 100u);
        EXPECT_TRUE(app.Updater().IsStopped());
        EXPECT_FALSE(out.Contains("CDataUpdater::Suspend")) << out.Text();
        const int polls = engine.polls.load();
        nimtest::StepUntil([] { return false; }, 200);
        EXPECT_EQ(engine.polls.load(), polls) << "the task has ended";
        app.Engine().SetEngine(nullptr);
    }
    bus.Stop();
}

TEST(NIMUpdaterSuspend, ANodeTheEngineKeepsCallingUnknownEndsTheReadAfterThreeHundredTries)
{
    CNIMApp app;
    StuckEngine engine;
    app.Engine().SetEngine(&engine);
    CNIMNode node;
    node.address = 0x26;
    node.detailsCapable = 1;
    std::uint32_t r = 0;
    nimtest::RunStepped([&] { r = app.Engine().SelectNode(node); });
    EXPECT_EQ(r, NIM_ERR_SELECT_TIMEOUT);
    EXPECT_EQ(engine.selects.load(), 300);
    nimtest::RunStepped([&] { app.Engine().DetailStep(node); });
    EXPECT_EQ(node.obd.readState.load(), std::uint32_t(NIM_READ_FAILED));
    app.Engine().SetEngine(nullptr);
}

}  // namespace
