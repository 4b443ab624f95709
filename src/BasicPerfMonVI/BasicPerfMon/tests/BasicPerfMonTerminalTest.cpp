#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "BuildPaths.hpp"
#include "BasicPerfMon/BPMPool.hpp"
#include "BasicPerfMon/BasicPerfMonApp.hpp"
#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "FileSystem/FSFiles.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "VIClientFixture.hpp"

namespace {

namespace bpm = kx3::bpm;
using Bytes = std::vector<std::uint8_t>;

// The task's operations on the test's thread; the client is the real one,
// on the display's real terminal over the real bypass.
class TerminalProbe : public BasicPerfMonApp {
public:
    using BasicPerfMonApp::CompleteInitialization;
    using BasicPerfMonApp::ProcessMessage;
    void AddConsumer(std::uint32_t queue, std::uint32_t type) { SimpleDataConsumers().AddConsumer(queue, type, 0); }
};

class BasicPerfMonOnTheTerminal : public viclient_test::VIClientFixture {
protected:
    void SetUp() override
    {
        VIClientFixture::SetUp();
        ASSERT_TRUE(FSInstallGeneratedContent((std::string(NRV_BINARY_DIR) + "/content").c_str()));
        queue = MsgQCreate(50, BPM_MAX_MESSAGE_SIZE);
        MsgQSetName(queue, "AcBPMQ");
        consumer = MsgQCreate(50, 80);
        app.AddConsumer(consumer, MT_PD_RESET_SERVICE_HOURS);
    }
    void TearDown() override
    {
        VIAPIContext& c = app.Client().GetContext();
        if (c.state.load() != VIAPIState::None)
            RunStepping([&] {
                VIAPI_StopClient(&c);
                VIAPI_WaitForShutdown(&c);
            });
        MsgQDelete(queue);
        MsgQDelete(consumer);
        VIClientFixture::TearDown();
    }

    // The client's own connection, as the task's connecting thread runs it:
    // the claim, the terminal's status, the pool, its language part and End
    // of Object Pool, and the VT+ file.
    void ConnectTheMonitor()
    {
        VIAPIContext& c = app.Client().GetContext();
        std::uint32_t result = 1;
        ASSERT_TRUE(ConnectStepping(c, [&] { result = app.Client().ConnectToVT(ISOGetClientMsgQueue(receiver)); }));
        ASSERT_EQ(result, 0u);
        ASSERT_TRUE(Until([&] { return c.state.load() == VIAPIState::PoolAccepted; }));
    }

    // What the client's input objects posted, handled as the task's loop
    // would.
    std::size_t TakeUserEvents()
    {
        std::size_t taken = 0;
        std::uint8_t buffer[BPM_MAX_MESSAGE_SIZE];
        int n;
        while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0) {
            app.ProcessMessage(IPCMessage(buffer, std::size_t(n)));
            ++taken;
        }
        return taken;
    }

    TerminalProbe app;
    std::uint32_t queue = 0;
    std::uint32_t consumer = 0;
};

TEST_F(BasicPerfMonOnTheTerminal, ThePoolIsAcceptedDrawnAndItsCounterResetIsPublished)
{
    ASSERT_NO_FATAL_FAILURE(ConnectTheMonitor());
    app.CompleteInitialization(true);
    VIAPIContext& c = app.Client().GetContext();
    auto counter = IPCMakeMessage<IPCUInt32Message>(MT_PD_HOURS_SINCE_SERVICE);
    counter.Value = 123;
    app.ProcessMessage(IPCMessage(&counter, sizeof counter));
    ASSERT_EQ(VIAPI_ChangeAttribute(bpm::BPMWorkingSet, 207, bpm::MainMask, &c), 0u);
    // The pool is active before the terminal has drawn its mask and values:
    // wait for the picture itself; the comparison below reports a mismatch.
    Until([&] {
        if (TheVT().GetActivePoolId() == 0xFFFF)
            return false;
        RenderPass();
        return vtgaltest::MatchesGolden(TheVT().GetSurface(), "bpm-main-page.png");
    });
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "bpm-main-page.png");

    // The counter's reset button (1195): the counter shows 0 and the
    // performance data task is asked to reset.
    const VTRect title = vtgaltest::Extent(TheVT().GetSurface(), 15);
    const std::uint16_t x = static_cast<std::uint16_t>(title.GetX() + 360 + 56);
    const std::uint16_t y = static_cast<std::uint16_t>(title.GetY() + 342 + 14);
    VTPostPointerEvent(1, x, y);
    VTPostPointerEvent(0xFF, x, y);
    // The task's queue also holds its own request to publish again (after
    // the units): the button's event is the one that publishes the reset.
    std::uint8_t published[64] = {};
    ASSERT_TRUE(Until([&] {
        TakeUserEvents();
        return MsgQReceive(consumer, published, sizeof published, 0) > 0;
    }));
    EXPECT_EQ(IPCMessage(published, sizeof published).Type(), MT_PD_RESET_SERVICE_HOURS);
    EXPECT_EQ(published[20], 1);
    Until([&] {
        RenderPass();
        return vtgaltest::MatchesGolden(TheVT().GetSurface(), "bpm-counter-reset.png");
    });
    vtgaltest::ExpectMatchesGolden(TheVT().GetSurface(), "bpm-counter-reset.png");
}

// A warm boot connects the monitor again and loads its pool once more: each
// of its objects is made once, none replaces its twin.
TEST_F(BasicPerfMonOnTheTerminal, ConnectingAgainMakesEachObjectOnce)
{
    testsupport::OutputCapture output;
    ASSERT_NO_FATAL_FAILURE(ConnectTheMonitor());
    const std::size_t objects = app.Client().GetObjectPool()->GetObjectMap().size();
    VIAPIContext& c = app.Client().GetContext();
    RunStepping([&] {
        VIAPI_StopClient(&c);
        VIAPI_WaitForShutdown(&c);
    });
    ASSERT_NO_FATAL_FAILURE(ConnectTheMonitor());
    EXPECT_EQ(app.Client().GetObjectPool()->GetObjectMap().size(), objects);
    EXPECT_FALSE(output.Contains("Replacing existing object")) << output.Text();
}

}  // namespace
