#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "DisplayServices/DisplayServicesTask.hpp"
#include "DisplayServices/DisplaySrvcVI.hpp"
#include "DisplayServices/DisplaySrvcVIObjectPool.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSFiles.hpp"
#include "FileSystem/FSPaths.hpp"
#include "CANController/CANControllerService.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/BinarySemaphore.hpp"
#include "VIAPI/VIAPIContext.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "QBXMLUtilities/XMLEncoding.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RecordingClient.hpp"
#include "TestSupport/ScriptedOlderDisplay.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "UISupport/DisplayServicesHistory.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIGlobals.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

constexpr std::uint8_t kChunkControl = 0x5E;
constexpr std::uint8_t kChunkData = 0x5F;
const Bytes kEndOfObjectPool = {0x12, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

Bytes FileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What the terminal makes of the recorded commands: a transfer sent in the
// bypass's chunks becomes the one Object Pool Transfer it stands for.
std::vector<Bytes> AsTerminalSeesIt(const std::vector<Bytes>& sent)
{
    std::vector<Bytes> out;
    Bytes gathering;
    bool chunked = false;
    for (const Bytes& m : sent) {
        if (!m.empty() && m[0] == kChunkControl) {
            chunked = m[1] == 0x00;
            if (chunked)
                gathering = {0x11};
            else
                out.push_back(gathering);
        } else if (chunked && !m.empty() && m[0] == kChunkData) {
            gathering.insert(gathering.end(), m.begin() + 1, m.end());
        } else {
            out.push_back(m);
        }
    }
    return out;
}

Bytes Transfer(const Bytes& file)
{
    Bytes t = {0x11};
    t.insert(t.end(), file.begin(), file.end());
    return t;
}

// The display services client on a recording terminal, with the generated
// pool installed in a fresh data root and a queue subscribed to its pool.
class DisplayServicesClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(recorder.Ready());
        ASSERT_TRUE(FSInstallGeneratedContent((std::string(NRV_BINARY_DIR) + "/content").c_str()));
        DisplaySrvcVI::ResetFirstLanguageChange();
        recorder.Attach(client, pool);
        subscriber = MsgQCreate(50, 80);
        pool.Subscribe(subscriber);
        setupQueue = MsgQCreate(50, 80);
        MsgQSetName(setupQueue, "AcBdcSetupQ");
        char pool[kFSMaxPath];
        ASSERT_NE(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", "", pool, sizeof pool), 0);
        folder = FSHostPath(pool);
    }
    void TearDown() override { CommandRouterDestroyLock(); }

    // The terminal's Language command, as the engine keeps it, then its
    // handling by the client (the pool accepted).
    void Language(const char* code, std::int32_t dateFormat, std::int32_t units)
    {
        VIAPIContext& c = client.GetContext();
        c.languageCode[0] = code[0];
        c.languageCode[1] = code[1];
        c.dateFormat = dateFormat;
        c.genericUnitSystem = units;
        c.state = VIAPIState::PoolAccepted;
        recorder.Inject(client, {0x63, std::uint8_t(code[0]), std::uint8_t(code[1]), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    }

    // The messages waiting on a queue (of one type, when given).
    // Waits until the recorder holds that many messages as the terminal
    // counts them (a guard of seconds only), and takes them.
    std::vector<Bytes> Sent(std::size_t count)
    {
        testsupport::WaitFor([&] { return AsTerminalSeesIt(recorder.Peek()).size() >= count; });
        return AsTerminalSeesIt(recorder.Take(0));
    }

    std::vector<Bytes> Received(std::uint32_t queue, std::uint32_t type = 0)
    {
        std::vector<Bytes> out;
        std::uint8_t buffer[128];
        int n;
        while ((n = MsgQReceive(queue, buffer, sizeof buffer, 0)) > 0)
            if (type == 0 || IPCMessage(buffer, std::size_t(n)).Type() == type)
                out.emplace_back(buffer, buffer + n);
        return out;
    }

    testsupport::TempDir root{"dispsvc"};
    testsupport::RecordingClient recorder{root.Str().c_str()};
    DisplaySrvcVI client;
    DisplaySrvcVIObjectPool pool;
    std::uint32_t subscriber = 0;
    std::uint32_t setupQueue = 0;
    fs::path folder;
};

TEST_F(DisplayServicesClient, SendsThePoolThenItsLanguagePartWithEndOfPoolThenTheVTPlusRecords)
{
    DisplayServicesSendPool(client, pool);
    // The records of the file, each an 8-byte command behind its length.
    const Bytes vtp = FileBytes(folder / "CormiraKX3.vtp");
    std::vector<Bytes> expected = {
        Transfer(FileBytes(folder / "CormiraKX3.iop")),
        Transfer(FileBytes(folder / "CormiraKX3.en.iop")),
        kEndOfObjectPool,
    };
    for (std::size_t at = 0; at < vtp.size(); at += 12) {
        ASSERT_LE(at + 12, vtp.size());
        ASSERT_EQ(Bytes(vtp.begin() + at, vtp.begin() + at + 4), (Bytes{8, 0, 0, 0}));
        expected.emplace_back(vtp.begin() + at + 4, vtp.begin() + at + 12);
    }
    ASSERT_GE(expected.size(), 5u);
    EXPECT_EQ(Sent(expected.size()), expected);
    EXPECT_EQ(client.GetCurrentLanguage(), "en");
    EXPECT_EQ(XMLGetLanguage(), "en");
    // The start tells the setup task nothing.
    EXPECT_TRUE(Received(setupQueue).empty());
    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    EXPECT_NE(history.find("Startup Language set to 101 110 0"), std::string::npos) << history;
}

TEST_F(DisplayServicesClient, FollowsTheTerminalsLanguage)
{
    DisplayServicesSendPool(client, pool);
    Sent(5);

    Language("de", 3, 0);
    EXPECT_EQ(Sent(2),
              (std::vector<Bytes>{Transfer(FileBytes(folder / "CormiraKX3.de.iop")), kEndOfObjectPool}));
    const std::vector<Bytes> told = Received(setupQueue);
    ASSERT_EQ(told.size(), 1u);
    const IPCMessage language(told[0].data(), told[0].size());
    EXPECT_EQ(language.Type(), 0x02010059u);
    EXPECT_EQ(language.Length(), 24u);
    EXPECT_EQ(Bytes(told[0].begin() + 20, told[0].end()), (Bytes{'d', 'e', 0, 0}));
    EXPECT_EQ(UIGetGlobalLanguage(), "de");

    // A language the pool has no part for falls back to English.
    Language("fr", 3, 0);
    EXPECT_EQ(Sent(2),
              (std::vector<Bytes>{Transfer(FileBytes(folder / "CormiraKX3.en.iop")), kEndOfObjectPool}));
    EXPECT_EQ(Received(setupQueue).size(), 1u);

    // The same language again: only the date format and the units are looked at.
    recorder.Clear();
    Received(subscriber);
    Language("fr", 1, 0);
    EXPECT_TRUE(recorder.Peek().empty());
    EXPECT_TRUE(Received(setupQueue).empty());
    const std::vector<Bytes> dates = Received(subscriber);
    ASSERT_EQ(dates.size(), 1u);
    EXPECT_EQ(IPCMessage(dates[0].data(), dates[0].size()).Type(), 0x02010055u);
    EXPECT_EQ(dates[0][20], 1);
    EXPECT_EQ(pool.GetDateFormat(), 1);
}

TEST_F(DisplayServicesClient, UnitSystemChangesReachEverySubscriberAsSeventyTwoBytes)
{
    const std::uint32_t second = MsgQCreate(50, 80);
    pool.Subscribe(second);
    DisplayServicesSendPool(client, pool);
    Received(subscriber);
    Received(second);

    struct Case {
        std::int32_t generic;
        const char* name;
        bool changed;
    };
    // 0 metric, 1 imperial, 2 US: only the US system shows English units.
    const Case cases[] = {{2, "umsEnglish", true}, {1, "umsMetric", true}, {3, "umsMetric", false},
                          {2, "umsEnglish", true}, {0, "umsMetric", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.generic);
        Language("en", 3, c.generic);
        EXPECT_EQ(pool.GetUnitSystemName(), c.name);
        EXPECT_EQ(UIGetGlobalUnitOfMeasureSystem(), c.name);
        for (std::uint32_t queue : {subscriber, second}) {
            const std::vector<Bytes> got = Received(queue, 0x02010074);
            ASSERT_EQ(got.size(), c.changed ? 1u : 0u);
            if (!c.changed)
                continue;
            ASSERT_EQ(got[0].size(), 72u);
            const IPCMessage m(got[0].data(), got[0].size());
            EXPECT_EQ(m.Type(), 0x02010074u);
            EXPECT_EQ(m.Length(), 72u);
            Bytes name(got[0].begin() + 20, got[0].end());
            Bytes expected(c.name, c.name + std::strlen(c.name));
            expected.resize(52, 0);
            EXPECT_EQ(name, expected);
        }
    }
    // A task that starts later asks for the current one.
    const std::uint32_t late = MsgQCreate(50, 80);
    EXPECT_TRUE(pool.SendUnitSystem(late));
    EXPECT_EQ(Received(late, 0x02010074).size(), 1u);
}

// The start's own language (the display services task, forced) and the
// terminal's Language command (the message thread) may be handled at once:
// the unit system the display shows values in ends as the pool's.
TEST_F(DisplayServicesClient, TheStartsLanguageAndATerminalLanguageCommandAtOnceLeaveThePoolsUnitSystem)
{
    DisplayServicesSendPool(client, pool);
    VIAPIContext& c = client.GetContext();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const bool us = round % 2 != 0;
        const char* terminalLanguage = us ? "de" : "fr";
        c.languageCode[0] = terminalLanguage[0];
        c.languageCode[1] = terminalLanguage[1];
        c.genericUnitSystem = us ? 2 : 0;
        c.state = VIAPIState::PoolAccepted;
        std::thread messageThread([&] {
            recorder.Inject(client, {0x63, std::uint8_t(terminalLanguage[0]), std::uint8_t(terminalLanguage[1]), 0xFF,
                                     0xFF, 0xFF, 0xFF, 0xFF});
        });
        client.LanguageChangeUpdate(us ? "en" : "nl", true, true);
        messageThread.join();
        const std::string expected = us ? "umsEnglish" : "umsMetric";
        EXPECT_EQ(pool.GetUnitSystemName(), expected);
        EXPECT_EQ(UnitSystemManager::GetManager()->_currentUnitOfMeasureSystem, expected);
    }
}

TEST_F(DisplayServicesClient, PassesEveryTerminalMessageToTheCommandRouter)
{
    const std::uint32_t ui = MsgQCreate(50, 64);
    CommandRouterClearSubscribers();
    CommandRouterSubscribe(ui);
    const Bytes released = {0x01, 0x00, 0x77, 0x04, 0xEE, 0x03, 0x07, 0xFF};
    recorder.Inject(client, released);
    const std::vector<Bytes> forwarded = Received(ui);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(Bytes(forwarded[0].begin() + 24, forwarded[0].begin() + 32), released);
    // The engine answered the activation as ISO 11783-6 asks.
    EXPECT_EQ(recorder.Take(1), std::vector<Bytes>{released});

    recorder.Inject(client, {0x06, 0x1C, 0x27, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(client.GetLastActiveMask(), 10012);
    CommandRouterClearSubscribers();
}

struct PowerTestSlot;

bool DisplayServicesRunning() { return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_DISPLAY_SERVICES) != 0; }

// Runs a power change on a thread of its own while the stack's clock moves
// on, as an address claim needs; false when it did not end.
bool PowerChangeWhileTheClockRuns(testsupport::RecordingClient& recorder, DisplaySrvcVI& client, std::uint8_t state)
{
    std::atomic<bool> done{false};
    std::thread change([&] {
        client.OnPowerChange(state);
        done = true;
    });
    const bool ended = testsupport::WaitFor([&] {
        if (!done.load()) {
            // A stopped stack task makes no passes to wait for.
            if (ISOTheStack().StackThreadId() != 0)
                ISOTheStack().WaitForPasses(1);
            recorder.Clock().Advance(50);
        }
        return done.load();
    });
    // Whatever happened, every wait of the change ends now.
    while (!done.load())
        recorder.Clock().Advance(1000);
    change.join();
    return ended;
}

// The client on a node of its own that claimed 0xD2, as after its start.
class DisplayServicesPower : public DisplayServicesClient {
protected:
    void SetUp() override
    {
        DisplayServicesClient::SetUp();
        ASSERT_NE(GetSyncComponent(), nullptr);
        VIAPIContext& c = client.GetContext();
        VIAPIBoundCallbacks<PowerTestSlot>::Install(&c);
        c.claimEvent = std::make_unique<BinarySemaphore>(false, "PowerTestClaim");
        ISOBuildNAME(1, 2, 0, 0, 29, 0, 1, 33, 4711, &c.name);
        c.ownAddress = kClientAddress;
        c.node = ISOAddInternalNode(kClientAddress, &c.name, 1, c.addressClaimCallback,
                                    ISOGetClientMsgQueue(recorder.Receiver()));
        ASSERT_NE(c.node.load(), VIAPI_NO_NODE);
        ASSERT_TRUE(testsupport::WaitFor([&] {
            ISOTheStack().WaitForPasses(1);
            recorder.Clock().Advance(50);
            return c.claimEvent->Take(0) == SC_SUCCESS;
        }));
        ASSERT_EQ(ISOGetAddressClaimStatus(std::uint8_t(c.node.load())), ISO_AC_SUCCESS);
    }
    void TearDown() override
    {
        // No claim event may still be on its way to the client when it goes.
        if (ISOTheStack().StackThreadId() != 0)
            ISOTheStack().WaitForPasses(2);
        SyncComponent::ResetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                     SYNC_FLAG_RUNNING);
        DisplayServicesClient::TearDown();
    }
    static constexpr std::uint8_t kClientAddress = 0xD2;
};

// The history's entries since its last reset hold these lines in this order
// and no other power change line.
::testing::AssertionResult LoggedInOrder(const std::vector<std::string>& lines)
{
    const std::string history = testsupport::HistoryText(DisplayServicesHistory());
    std::size_t at = 0, powerLines = 0;
    for (const std::string& line : lines) {
        const std::size_t found = history.find(line, at);
        if (found == std::string::npos)
            return ::testing::AssertionFailure() << "no \"" << line << "\" in order in\n" << history;
        at = found + line.size();
        powerLines += line.starts_with("OnPowerChange") ? 1 : 0;
    }
    std::size_t seen = 0;
    for (std::size_t p = history.find("OnPowerChange"); p != std::string::npos; p = history.find("OnPowerChange", p + 1))
        ++seen;
    if (seen != powerLines)
        return ::testing::AssertionFailure() << seen << " power change lines in\n" << history;
    return ::testing::AssertionSuccess();
}

// Sleep pending stops the task counting as running; after sleep imminent the
// wake reclaims the address first; states 3 to 5 only log.
TEST_F(DisplayServicesPower, AWakeAfterSleepReclaimsTheAddressBeforeRunningAgain)
{
    struct Step {
        std::uint8_t state;
        std::vector<std::string> logged;
        bool running;
    };
    const Step steps[] = {
        {0, {"OnPowerChange - powerState=POWER_STATE_NORMAL", "Wake up"}, true},
        {1, {"OnPowerChange - powerState=POWER_STATE_SLEEP_PEND"}, false},
        {2, {"OnPowerChange - powerState=POWER_STATE_SLEEP_IMMINENT", "Sleep imminent"}, false},
        {3, {"OnPowerChange - powerState=POWER_STATE_SLEEP"}, false},
        {4, {"OnPowerChange - powerState=POWER_STATE_WAKEUP"}, false},
        {0, {"OnPowerChange - powerState=POWER_STATE_NORMAL", "Wake up"}, true},
        {5, {"OnPowerChange - powerState=POWER_STATE_SHUTDOWN"}, true},
    };
    VIAPIContext& c = client.GetContext();
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        DisplayServicesHistory().ResetAndStart();
        c.addressClaimFlags = 0;
        ASSERT_TRUE(PowerChangeWhileTheClockRuns(recorder, client, step.state));
        EXPECT_TRUE(LoggedInOrder(step.logged));
        EXPECT_EQ(DisplayServicesRunning(), step.running);
        // Only the wake after sleep imminent claimed the address again.
        EXPECT_EQ((c.addressClaimFlags.load() & VIAPI_AC_CLAIMED) != 0, i == 5);
    }
    EXPECT_EQ(ISOGetAddressClaimStatus(std::uint8_t(c.node.load())), ISO_AC_SUCCESS);
    EXPECT_EQ(ISOGetNodeAddress(std::uint8_t(c.node.load())), kClientAddress);
}

// A wake whose reclaim is not answered leaves the task not running, says
// why, and the next wake (no sleep in between) runs again without a claim.
TEST_F(DisplayServicesPower, AWakeWhoseReclaimFailsDoesNotCountAsRunning)
{
    testsupport::OutputCapture output;
    ASSERT_TRUE(PowerChangeWhileTheClockRuns(recorder, client, 2));
    // The stack's task stops: the claim cannot complete.
    ISOStopStackTask();
    DisplayServicesHistory().ResetAndStart();
    ASSERT_TRUE(PowerChangeWhileTheClockRuns(recorder, client, 0));
    EXPECT_FALSE(DisplayServicesRunning());
    EXPECT_TRUE(LoggedInOrder({"OnPowerChange - powerState=POWER_STATE_NORMAL", "Wake up",
                               "OnPowerChange - failed to Reconnect (1), don't set sync flag"}));
    EXPECT_TRUE(output.Contains("ERROR - DisplaySrvc failed to claim 0xd2 address, need cold boot to recover\n"))
        << output.Text();

    ASSERT_TRUE(PowerChangeWhileTheClockRuns(recorder, client, 0));
    EXPECT_TRUE(DisplayServicesRunning());
}

TEST(OlderDisplayProbe, RecognisesOnlyTheOlderDisplaysAnswer)
{
    struct Case {
        const char* what;
        std::uint8_t source;
        Bytes data;
        bool found;
    };
    const Case cases[] = {
        {"09 '0' '3' from 0xE1", 0xE1, {0x09, '0', '3', 0xFF}, true},
        {"09 '0' '0'", 0xE1, {0x09, '0', '0'}, true},
        {"09 '0' '5'", 0xE1, {0x09, '0', '5'}, true},
        {"09 '0' '6'", 0xE1, {0x09, '0', '6'}, false},
        {"09 '1' '0'", 0xE1, {0x09, '1', '0'}, false},
        {"08 '0' '3'", 0xE1, {0x08, '0', '3'}, false},
        {"from another address", 0xE2, {0x09, '0', '3'}, false},
        {"too short", 0xE1, {0x09, '0'}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsOlderDisplayReply(c.source, c.data.data(), std::uint32_t(c.data.size())), c.found);
    }
}

// Both stacks ran and every receiver handled what they posted.
void Settle(testsupport::ScriptedOlderDisplay& display)
{
    ISOTheStack().WaitForPasses(2);
    display.Node().stack->WaitForPasses(2);
    CANControllerSettle();
    CANControllerSettle("SPIOld:");
    ISOTheStack().WaitForPasses(2);
}

// The probe against a real peer at 0xE1: what it answers within the probe's
// wait decides. The clock stands until the peer had its say, so the wait
// ends only after the answer came or surely will not; the answer that
// counts ends it at once.
TEST_F(DisplayServicesClient, TheProbeFindsTheOlderDisplayOnlyByItsAnswerOnTheBus)
{
    testsupport::ScriptedOlderDisplay display;
    ASSERT_TRUE(display.Start(81, 3));
    testsupport::ScriptedNode& peer = display.Node();

    // The node the probe speaks from: function 1's.
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 29, 1, 0, 33, 4712, &name);
    const std::uint8_t auxCombine = ISOAddInternalNode(0x2B, &name, 1, nullptr, ISOGetClientMsgQueue(recorder.Receiver()));
    ASSERT_NE(auxCombine, ISO_NO_NODE);
    ASSERT_TRUE(testsupport::WaitFor([&] {
        Settle(display);
        recorder.Clock().Advance(ISO_CLAIM_WAIT_MS + 2);
        Settle(display);
        return peer.IsClaimed() && ISOGetAddressClaimStatus(auxCombine) == ISO_AC_SUCCESS;
    }));
    ASSERT_EQ(peer.Address(), 0xE1);
    NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, auxCombine);

    struct Case {
        const char* what;
        Bytes reply;
        bool found;
    };
    const Case cases[] = {
        {"answers 09 '0' '3'", {0x09, '0', '3', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"answers 09 '0' '6'", {0x09, '0', '6', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, false},
        {"stays silent", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        display.SetReply(c.reply);
        const int requestsBefore = display.Requests();
        const int repliesBefore = display.Replies();
        std::atomic<int> found{-1};
        std::thread probe([&] { found = ProbeOlderDisplay(ISOGetClientMsgQueue(recorder.Receiver())) ? 1 : 0; });
        const bool heard = testsupport::WaitFor([&] {
            Settle(display);
            return display.Requests() > requestsBefore &&
                   display.Replies() == repliesBefore + (c.reply.empty() ? 0 : 1);
        });
        Settle(display);
        // The answer that counts ends the probe while the clock stands.
        if (c.found) {
            EXPECT_TRUE(testsupport::WaitFor([&] { return found.load() >= 0; }));
        }
        // The probe's wait ends.
        const bool ended = testsupport::WaitFor([&] {
            recorder.Clock().Advance(50);
            return found.load() >= 0;
        });
        while (found.load() < 0)
            recorder.Clock().Advance(1000);
        probe.join();
        ASSERT_TRUE(heard);
        ASSERT_TRUE(ended);
        EXPECT_EQ(found.load() == 1, c.found);
    }
    NetworkSettingsSetClaimedAddress(NS_VT_AUX_COMBINE, ISO_NO_NODE);
    display.Stop();
}

} // namespace

namespace {

// The task started without a setup task, so that it never gets past its
// start, and another task waiting for its pool.
struct StartingTaskAndAPoolWaiter {
    StartingTaskAndAPoolWaiter()
    {
        MsgQReleaseAll();
        OSWrapperInit();
        GetSyncComponent();
        VIAPI_StartRun();
    }
    void Start()
    {
        task = std::thread(&DisplayServicesTaskBody, nullptr);
        ASSERT_TRUE(testsupport::WaitFor([] { return TheDisplayServicesTask() != nullptr; }));
        waiter = std::thread([this] {
            got = AcquireDisplayPool();
            ReleaseDisplayPool();
            woke = 1;
        });
    }
    void StopAndJoin()
    {
        VIAPI_StopAll();
        SyncComponent::WakeWaiters();
        task.join();
        waiter.join();
    }

    std::thread task;
    std::thread waiter;
    std::atomic<int> woke{0};
    std::atomic<DisplaySrvcVIObjectPool*> got{&TheDisplaySrvcVIObjectPool()};
};

// The task's start and end without a setup task: a quit during start-up.
TEST(DisplayServicesTaskLifecycle, AWaiterForThePoolWakesWithNoPoolWhenTheTaskEnds)
{
    StartingTaskAndAPoolWaiter run;
    ASSERT_NO_FATAL_FAILURE(run.Start());
    // The pool is not on the terminal yet: the waiter waits.
    EXPECT_EQ(run.woke.load(), 0);
    run.StopAndJoin();
    EXPECT_EQ(run.woke.load(), 1);
    EXPECT_EQ(run.got.load(), nullptr);
    EXPECT_EQ(TheDisplayServicesTask(), nullptr);
    // Later callers get nothing at once.
    EXPECT_EQ(AcquireDisplayPool(), nullptr);
    ReleaseDisplayPool();
    VIAPI_StartRun();
}

// The tasks that wait for the pool are stopped before the terminal's clients
// are: a quit during the start lets them go on without it, while the start
// itself runs until the client engine stops. A task that never came up is
// not enabled any more once it has ended.
TEST(DisplayServicesTaskLifecycle, AQuitDuringTheStartLetsThePoolWaitersGoOnWithoutIt)
{
    StartingTaskAndAPoolWaiter run;
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                               SYNC_FLAG_ENABLED);
    ASSERT_NO_FATAL_FAILURE(run.Start());
    SyncComponent::SetQuitRequested(true);
    DisplayServicesQuitRequested();
    const bool wokeAtTheQuit = testsupport::WaitFor([&] { return run.woke.load() == 1; });
    const bool stillStarting = TheDisplayServicesTask() != nullptr;
    run.StopAndJoin();
    SyncComponent::SetQuitRequested(false);
    EXPECT_TRUE(wokeAtTheQuit);
    EXPECT_TRUE(stillStarting);
    EXPECT_EQ(run.got.load(), nullptr);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_ENABLED) & COMP_DISPLAY_SERVICES, 0u);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_DISPLAY_SERVICES, 0u);
    VIAPI_StartRun();
}

} // namespace

