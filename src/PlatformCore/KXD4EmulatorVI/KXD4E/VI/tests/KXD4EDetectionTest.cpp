#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/ScriptedOlderDisplay.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "VI/CKXD4EmulatorApp.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The system manager as the tests script it.
std::atomic<std::uint32_t> g_powerState{POWER_STATE_NORMAL};
std::atomic<bool> g_sleepRequest{false};
// The last state detection read, so a test knows it was seen.
std::atomic<std::uint32_t> g_powerRead{0xFFFF};
const KXD4EPowerSystem kScript{[] {
                                   const std::uint32_t state = g_powerState.load();
                                   g_powerRead = state;
                                   return state;
                               },
                               [] { return g_sleepRequest.load(); }};

void Settle(testsupport::ScriptedOlderDisplay& display)
{
    ISOTheStack().WaitForPasses(2);
    display.Node().stack->WaitForPasses(2);
    CANControllerSettle();
    CANControllerSettle("SPIOld:");
    ISOTheStack().WaitForPasses(2);
}

class KXD4EDetectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        KXD4EmulatorReset();
        g_powerState = POWER_STATE_NORMAL;
        g_sleepRequest = false;
        g_powerRead = 0xFFFF;
        KXD4EmulatorSetPowerSystem(&kScript);
        ASSERT_TRUE(display.Start(82, 4, testsupport::ScriptedOlderDisplay::kKXD4Address));
        // The node the requests go from: network function 1's.
        ISO_NAME name;
        ISOBuildNAME(1, 2, 0, 0, 29, 1, 0, 33, 4713, &name);
        node = ISOAddInternalNode(0x2B, &name, 1, nullptr, ISOGetClientMsgQueue(recorder.Receiver()));
        ASSERT_NE(node, ISO_NO_NODE);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            Settle(display);
            recorder.Clock().Advance(ISO_CLAIM_WAIT_MS + 2);
            Settle(display);
            return display.Node().IsClaimed() && ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS;
        }));
        ASSERT_EQ(display.Node().Address(), 128);
        NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, node);
        ASSERT_EQ(app.InitISO(), 0u);
    }
    void TearDown() override
    {
        if (detect.joinable())
            Finish();
        app.Shutdown();
        NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, ISO_NO_NODE);
        display.Stop();
        KXD4EmulatorReset();
        KXD4EmulatorSetPowerSystem(nullptr);
    }

    // Runs detection on its own thread; Finish() quits it unless it ended.
    void StartDetection()
    {
        detect = std::thread([&] { result = app.DetectKXD4(); });
    }
    // Steps the clock 10 ms at a time until done() holds.
    bool StepUntil(const std::function<bool()>& done)
    {
        return testsupport::WaitFor([&] {
            Settle(display);
            if (done())
                return true;
            recorder.Clock().Advance(10);
            return false;
        });
    }
    int Finish()
    {
        if (result.load() == 99)
            KXD4EmulatorQuit();
        EXPECT_TRUE(testsupport::WaitFor([&] { return result.load() != 99; }));
        detect.join();
        return result.load();
    }

    testsupport::TempDir root{"kxd4edetect"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    testsupport::ScriptedOlderDisplay display;
    CKXD4EmulatorApp app;
    std::uint8_t node = ISO_NO_NODE;
    std::atomic<int> result{99};
    std::thread detect;
};

// A silent bus: five requests to 128 of four data bytes, a second apart on
// the stepped clock, then emulation.
TEST_F(KXD4EDetectionTest, FiveUnansweredRequestsAwaySecondApartStartEmulation)
{
    testsupport::OutputCapture out;
    std::atomic<int> result{99};
    std::thread detect([&] { result = app.DetectKXD4(); });
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Settle(display);
        if (result.load() != 99)
            return true;
        recorder.Clock().Advance(10);
        return false;
    }));
    detect.join();
    EXPECT_EQ(result.load(), 0);
    const auto log = display.RequestLog();
    ASSERT_EQ(log.size(), 5u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].first, 4u) << "request " << i;
        if (i > 0) {
            const auto apart = static_cast<std::int32_t>(log[i].second - log[i - 1].second);
            EXPECT_GE(apart, 980);  // as each frame was heard
            EXPECT_LE(apart, 1200);  // the clock may step on before the next send
        }
    }
    EXPECT_TRUE(out.Contains("KXD4E: Detecting legacy KXD4 ...\n"));
}

// Any proprietary A message from 128 is an answer: no emulation, and the
// task waits for the system to sleep until the program quits.
TEST_F(KXD4EDetectionTest, AnAnswerFrom128KeepsTheEmulatorWaitingUntilTheProgramQuits)
{
    display.SetReply({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    testsupport::OutputCapture out;
    std::atomic<int> result{99};
    std::thread detect([&] { result = app.DetectKXD4(); });
    const bool attached = testsupport::WaitFor([&] {
        Settle(display);
        return out.Contains("KXD4E: KXD4 display attached, emulation not needed.\n");
    });
    EXPECT_TRUE(attached);
    EXPECT_EQ(display.Requests(), 1);
    EXPECT_EQ(result.load(), 99);
    KXD4EmulatorQuit();
    EXPECT_TRUE(testsupport::WaitFor([&] { return result.load() != 99; }));
    detect.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(display.Requests(), 1);
}

// The quit ends detection while it is still asking.
TEST_F(KXD4EDetectionTest, AQuitEndsDetectionAtOnce)
{
    std::atomic<int> result{99};
    std::thread detect([&] { result = app.DetectKXD4(); });
    EXPECT_TRUE(testsupport::WaitFor([&] {
        Settle(display);
        return display.Requests() >= 1;
    }));
    KXD4EmulatorQuit();
    EXPECT_TRUE(testsupport::WaitFor([&] { return result.load() != 99; }));
    detect.join();
    EXPECT_EQ(result.load(), -1);
    EXPECT_EQ(display.Requests(), 1);
}

// An attached display is asked again once the system has slept: sleep
// imminent, normal, then 2 s later a new pass.
TEST_F(KXD4EDetectionTest, AnAttachedDisplayIsAskedAgainAfterTheSystemSleptAndWokeUp)
{
    display.SetReply({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    testsupport::OutputCapture out;
    StartDetection();
    ASSERT_TRUE(StepUntil([&] { return out.Contains("KXD4E: KXD4 display attached, emulation not needed.\n"); }));
    // Awake all along: nobody asks again.
    recorder.Clock().Advance(5000);
    Settle(display);
    EXPECT_EQ(display.Requests(), 1);
    g_powerState = POWER_STATE_SLEEP_IMMINENT;
    ASSERT_TRUE(StepUntil([&] { return g_powerRead.load() == POWER_STATE_SLEEP_IMMINENT; }));
    g_powerState = POWER_STATE_NORMAL;
    ASSERT_TRUE(StepUntil([&] { return g_powerRead.load() == POWER_STATE_NORMAL; }));
    const std::uint32_t woke = recorder.Clock().NowMs();
    EXPECT_EQ(display.Requests(), 1);
    ASSERT_TRUE(StepUntil([&] { return display.Requests() == 2; }));
    const std::uint32_t asked = recorder.Clock().NowMs() - woke;
    EXPECT_GE(asked, 1900u) << "the wake-up waits 2 s before it asks";
    EXPECT_LE(asked, 2100u);
    EXPECT_EQ(out.Count("KXD4E: Detecting legacy KXD4 ...\n"), 2u);
    EXPECT_EQ(Finish(), -1);
}

// A request that cannot be sent ends the asking: emulation.
TEST_F(KXD4EDetectionTest, ARequestThatCannotBeSentStartsEmulation)
{
    StartDetection();
    ASSERT_TRUE(StepUntil([&] { return display.Requests() == 1; }));
    ISOTheStack().Access().SetTransmitEnabled(node, false);
    const std::uint32_t first = recorder.Clock().NowMs();
    ASSERT_TRUE(StepUntil([&] { return result.load() != 99; }));
    EXPECT_LE(recorder.Clock().NowMs() - first, 1100u) << "no further tries after the failed one";
    EXPECT_EQ(Finish(), 0);
    EXPECT_EQ(display.Requests(), 1);
    ISOTheStack().Access().SetTransmitEnabled(node, true);
}

// While the sleep request stays active the count of tries starts over:
// requests go on a second apart; once it drops, five more end it.
TEST_F(KXD4EDetectionTest, ASleepRequestThatStaysActiveKeepsAsking)
{
    g_sleepRequest = true;
    StartDetection();
    ASSERT_TRUE(StepUntil([&] { return display.Requests() >= 8; }));
    EXPECT_EQ(result.load(), 99);
    const int asked = display.Requests();
    g_sleepRequest = false;
    ASSERT_TRUE(StepUntil([&] { return result.load() != 99; }));
    EXPECT_EQ(Finish(), 0);
    EXPECT_GE(display.Requests(), asked + 4);
    EXPECT_LE(display.Requests(), asked + 5);
}

}  // namespace
