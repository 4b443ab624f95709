// The whole controller update on the in-process bus: the program's stack
// with both reprogramming tasks, a scripted controller on a controller of
// its own, a card with a prepped file and a target file, the clock stepped
// by hand, and a consumer standing for the user interface.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CANController/CANControllerService.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "Reprogramming/RpgDevices.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/ScriptedPFController.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include "PreppedFile.hpp"
#include "RpgConsumer.hpp"
#include "UpdateCard.hpp"

namespace {

using namespace rpg_test;
using testsupport::WaitFor;

constexpr std::uint8_t kCombine = 0x1C;

class Slot : public SysMgrPlatform {
public:
    bool IsCardPresent() override { return present.load(); }
    std::atomic<bool> present{false};
};

constexpr std::uint32_t kTypes[] = {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_LIST_ENTRY, MT_RPG_LIST_DEVICE,
                                    MT_RPG_DEVICE_STATUS, MT_RPG_ERROR,    MT_RPG_SELECT_ENABLE,
                                    MT_RPG_AVAILABLE_VERSION};

// Hears "PlReprog" as the user interface will, and "PlReprogPF"'s progress.
class Consumer : public RpgConsumer {
public:
    Consumer() : RpgConsumer("RpgTestCtlQ", Subscriptions()) {}

private:
    static RpgConsumer::Subscriptions Subscriptions()
    {
        RpgConsumer::Subscriptions subscriptions;
        for (std::uint32_t type : kTypes)
            subscriptions.emplace_back(ReprogrammingTask::kQueueName, type);
        subscriptions.emplace_back(ReprogrammingPFDevices::kQueueName, MT_RPG_PROGRESS);
        return subscriptions;
    }
};

class ControllerUpdateTest : public UpdateRoot {
protected:
    void SetUp() override
    {
        UpdateRoot::SetUp();
        {
            std::lock_guard lock(RpgDevices().Lock());
            RpgDevices().Devices().clear();
        }
        NetworkSettingsInit();
        SysMgrSetPlatform(&slot);
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        GetSyncComponent();
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
    }
    void TearDown() override
    {
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        WaitFor([this] {
            Step(10);
            for (auto* t : {m_taskThread.get(), m_pfThread.get(), m_consumerThread.get()})
                if (t != nullptr && !t->Done())
                    return false;
            return true;
        });
        for (auto* t : {m_consumerThread.get(), m_pfThread.get(), m_taskThread.get()})
            if (t != nullptr)
                t->Join();
        m_manager.End();
        m_managerThread->Join();
        m_task.reset();
        m_pf.reset();
        m_consumer.reset();
        controller.Stop();
        RpgCanClose();
        ISOShutdownStack();
        CANControllerStop();
        SysMgrSetPlatform(nullptr);
        NetworkSettingsReset();
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING, SYNC_FLAG_EXT_MEDIA_IN_USE,
                                   SYNC_FLAG_WAIT_FOR_SHUTDOWN, SYNC_FLAG_ENABLED})
            for (CompMask_T bit : {COMP_REPROG_TASK, COMP_REPROG_PF_DEVICES, COMP_PLATFORM_UI})
                SyncComponent::ResetSyncFlag(CompMaskLow(bit), CompMaskHigh(bit), flag);
        {
            std::lock_guard lock(RpgDevices().Lock());
            RpgDevices().Devices().clear();
        }
        UpdateRoot::TearDown();
    }

    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        ISOTheStack().WaitForPasses(1);
        if (controller.Node().stack)
            controller.Node().stack->WaitForPasses(1);
        CANControllerSettle();
        if (controller.Node().stack)
            CANControllerSettle(pfBus.deviceName);
        ISOWaitForClientReceivers(2000);
    }

    // The card: a manifest naming one prepped file, the file itself (its
    // data an image objcopy made) and a target file.
    void MakeCard(std::uint8_t powerCycle, const char* lowestPart = "00010", std::uint16_t kind = 8,
                  const char* target = "1C Talvor Combine\r\n")
    {
        HeaderBytes h = AppHeader();
        h.Text(38, lowestPart);
        h.U16(56, kind);
        h.bytes[59] = char(powerCycle);
        h.bytes[142] = 0;
        h.bytes[147] = 0;
        h.bytes[140] = h.bytes[141] = 0;
        h.U32(128, static_cast<std::uint32_t>(kData.size()));
        h.U32(132, static_cast<std::uint32_t>(kData.size()));
        Write(Card() / "PF" / "combine.prp", h.bytes);
        Manifest m;
        m.displaySection = false;
        m.pf = {"NumPFAppFiles=1", "PFAppFile1=" + Manifest::Quoted("PF\\combine.prp"), "NumPFLangFiles=0"};
        WriteManifest(m);
        Write(Card() / "PROGRAMS" / "Target.txt", target);
    }

    void StartAll(unsigned maxQueries = 0, bool bootMode = false, std::string version = "02.00",
                  std::vector<std::pair<std::uint16_t, std::string>> languages = {}, bool initialiseOnly = false)
    {
        testsupport::PFControllerConfig config;
        config.maxQueries = maxQueries;
        config.bootMode = bootMode;
        config.languages = std::move(languages);
        config.address = kCombine;
        config.applicationVersion = version;
        config.bootVersion = "01.50";
        config.partNumber = "00042";
        config.kind = 8;
        config.storePath = (root.Path() / "stored.txt").string();
        pfBus.deviceName = "SPICtl:";
        pfBus.rxQueueName = "CtlRx";
        pfBus.txQueueNames[0] = "CtlTx1";
        pfBus.txQueueNames[1] = "CtlTx2";
        ASSERT_TRUE(controller.Start(pfBus, config, 9, 1));
        m_consumer = std::make_unique<Consumer>();
        m_task = std::make_unique<ReprogrammingTask>(nullptr);
        m_pf = std::make_unique<ReprogrammingPFDevices>();
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        m_pfThread = std::make_unique<testsupport::TaskThread>(*m_pf);
        m_consumerThread = std::make_unique<testsupport::TaskThread>(*m_consumer);
        ASSERT_TRUE(WaitFor(
            [this] {
                if (!holdClock)
                    Step(5);
                return m_task->GetState() == IPC_TASK_INITIALIZED && m_pf->GetState() == IPC_TASK_INITIALIZED &&
                       m_task->GetSimpleDataConsumerListSize() == std::size(kTypes) + 3 &&
                       m_pf->GetSimpleDataConsumerListSize() == 2;
            },
            std::chrono::milliseconds(20000)))
            << m_task->GetSimpleDataConsumerListSize() << " " << m_pf->GetSimpleDataConsumerListSize();
        ASSERT_TRUE(m_task->ControllerReprogrammingEnabled()) << testsupport::HistoryText(RpgHistory());
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 10; }))
            << m_manager.GetSimpleDataConsumerListSize();
        if (!initialiseOnly) {
            ASSERT_TRUE(Run());
        }
    }
    // Both tasks take the start; with the clock stepped, the task's claims
    // settle on the way.
    bool Run(bool stepping = true)
    {
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        return WaitFor([this, stepping] {
            if (stepping)
                Step(5);
            const CompMask_T running = SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING);
            return (running & COMP_REPROG_TASK) != 0 && (running & COMP_REPROG_PF_DEVICES) != 0;
        });
    }
    static void Send(const std::vector<std::uint8_t>& body, std::uint32_t type)
    {
        std::vector<std::uint8_t> bytes(20, 0);
        bytes.insert(bytes.end(), body.begin(), body.end());
        IPCMessageHeader header{type, static_cast<std::uint32_t>(bytes.size()), 0, 0, 0};
        std::memcpy(bytes.data(), &header, sizeof header);
        ASSERT_EQ(MsgQSend(MsgQFindByName(ReprogrammingTask::kQueueName), bytes.data(),
                           static_cast<std::uint32_t>(bytes.size()), MSGQ_WAIT_FOREVER),
                  0);
    }
    bool WaitForState(std::uint32_t state, std::uint32_t value)
    {
        return WaitFor(
            [&] {
                Step(20);
                for (const Heard& h : m_consumer->Peek())
                    if (h.type == MT_RPG_SESSION_STATE && h.Word(20) == state && h.Word(24) == value)
                        return true;
                return false;
            },
            std::chrono::milliseconds(30000));
    }
    std::vector<std::uint32_t> Words(std::uint32_t type, std::size_t at)
    {
        std::vector<std::uint32_t> out;
        for (const Heard& h : m_consumer->Peek())
            if (h.type == type)
                out.push_back(h.Word(at));
        return out;
    }

    enum class Settle { BeforeTheTask, BeforeTheStart, AfterTheStart };
    void ClaimsBesideTheStart(Settle when);

    // The clock stands still while the tasks come up.
    bool holdClock = false;
    Slot slot;
    CANControllerConfig pfBus;
    testsupport::ScriptedPFController controller;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<Consumer> m_consumer;
    std::unique_ptr<ReprogrammingTask> m_task;
    std::unique_ptr<ReprogrammingPFDevices> m_pf;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
    std::unique_ptr<testsupport::TaskThread> m_pfThread;
    std::unique_ptr<testsupport::TaskThread> m_consumerThread;
};

// The controller answers the query, its row is offered with its file, and
// the operator's start sends the file to it: state 6 with the power cycle.
TEST_F(ControllerUpdateTest, AControllerFoundOnTheBusIsOfferedAndProgrammed)
{
    MakeCard(1);
    ASSERT_NO_FATAL_FAILURE(StartAll());
    slot.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE, 0)) << testsupport::HistoryText(RpgHistory());
    EXPECT_GE(controller.Queries(), 1);
    std::vector<std::string> names;
    for (const Heard& h : m_consumer->Peek())
        if (h.type == MT_RPG_LIST_DEVICE)
            names.push_back(std::to_string(h.bytes[20]) + " " + h.Text(21));
    EXPECT_EQ(names, (std::vector<std::string>{"2 Combine controller"}));
    // The row's columns come on messages of their own, which may be heard
    // after the state.
    std::vector<std::string> entries;
    const auto rowEntries = [&] {
        entries.clear();
        for (const Heard& h : m_consumer->Peek())
            if (h.type == MT_RPG_LIST_ENTRY && h.Word(20) == 2)
                entries.push_back(std::to_string(h.Word(24)) + " " + h.Text(28));
        return entries.size() >= 4;
    };
    EXPECT_TRUE(WaitFor([&] {
        Step(20);
        return rowEntries();
    }));
    EXPECT_EQ(entries, (std::vector<std::string>{"1 Talvor Combine", "2 ", "3 02.00", "5 02.10"}));

    Send({RPG_ACK_START, 0}, MT_RPG_USER_ACK);
    ASSERT_TRUE(WaitForState(RPG_STATE_COMPLETED, 2)) << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(testsupport::ReadFileBytes(root.Path() / "stored.txt"), kData);
    const std::vector<std::uint32_t> statuses = Words(MT_RPG_DEVICE_STATUS, 24);
    EXPECT_EQ(statuses, (std::vector<std::uint32_t>{2, 3, 6}));
    EXPECT_TRUE(Words(MT_RPG_ERROR, 20).empty());
}

// A controller that must restart by itself and never answers again: 21
// queries ten seconds apart, then 61.
TEST_F(ControllerUpdateTest, AControllerThatNeverComesBackEndsWithSixtyOne)
{
    MakeCard(0);
    // It answers the first query and none after its session.
    ASSERT_NO_FATAL_FAILURE(StartAll(1));
    slot.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE, 0)) << testsupport::HistoryText(RpgHistory());
    Send({RPG_ACK_START, 0}, MT_RPG_USER_ACK);
    // The session's end makes the display ask whether it restarted.
    ASSERT_TRUE(WaitFor(
        [this] {
            Step(20);
            return controller.Queries() >= 2;
        },
        std::chrono::milliseconds(30000)))
        << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(controller.Records().size(), 2u);
    const std::uint32_t gone = TimerServiceGetTimestamp();
    bool failed = false;
    for (int tick = 0; tick < 30 && !failed; ++tick) {
        for (int n = 0; n < 100; ++n)
            Step(100);
        failed = WaitFor(
            [this] {
                for (const Heard& h : m_consumer->Peek())
                    if (h.type == MT_RPG_ERROR && (h.Word(22) & 0xFFFF) == 61 && h.bytes[24] == 1)
                        return true;
                return false;
            },
            std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(failed) << testsupport::HistoryText(RpgHistory());
    const std::int32_t took = TimestampDiff(TimerServiceGetTimestamp(), gone);
    EXPECT_GE(took, 200000);
    EXPECT_LE(took, 240000);
    EXPECT_EQ(controller.Queries(), 2 + 21);
}

// A controller in boot mode (it tells nothing but that: part number
// "00000", no kind) is offered a file that fits those whatever version it
// had; its row also offers the program images of its address, and the one
// chosen is what it receives.
TEST_F(ControllerUpdateTest, ABootModeControllerIsOfferedItsFileAndAChosenImageGoesToIt)
{
    MakeCard(1, "00000", 0xFFFF, "1C Wetcheck Probe\r\n");
    const std::string image = "S00600004844521B\r\nS107000001020304EE\r\nS9030000FC\r\n";
    Write(Card() / "PROGRAMS" / "combine_v3.gst", image);
    ASSERT_NO_FATAL_FAILURE(StartAll(0, true));
    slot.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE, 0)) << testsupport::HistoryText(RpgHistory());
    // The row's entries may reach the consumer after the state.
    std::vector<std::string> installed;
    WaitFor(
        [&] {
            Step(20);
            installed.clear();
            for (const Heard& h : m_consumer->Peek())
                if (h.type == MT_RPG_LIST_ENTRY && h.Word(20) == 2 && h.Word(24) == 3)
                    installed.push_back(h.Text(28));
            return !installed.empty();
        },
        std::chrono::milliseconds(30000));
    EXPECT_EQ(installed, (std::vector<std::string>{"??????"}));

    Send({2}, MT_RPG_ROW_SELECTED);
    std::vector<std::string> offered;
    ASSERT_TRUE(WaitFor([&] {
        Step(5);
        offered.clear();
        for (const Heard& h : m_consumer->Peek())
            if (h.type == MT_RPG_AVAILABLE_VERSION)
                offered.push_back(h.Text(20));
        return offered.size() >= 2;
    }));
    EXPECT_EQ(offered, (std::vector<std::string>{"02.10", "combine_v3.gst"}));

    std::vector<std::uint8_t> body = {2};
    const std::string chosen = "combine_v3.gst";
    body.insert(body.end(), chosen.begin(), chosen.end());
    body.resize(40, 0);
    Send(body, MT_RPG_VERSION_SELECTED);
    ASSERT_TRUE(WaitForState(RPG_STATE_COMPLETED, 2)) << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(testsupport::ReadFileBytes(root.Path() / "stored.txt"), image);
    std::vector<std::string> names;
    for (const Heard& h : m_consumer->Peek())
        if (h.type == MT_RPG_LIST_DEVICE)
            names.push_back(h.Text(21));
    EXPECT_EQ(names, (std::vector<std::string>{"Combine controller", "combine_v3.gst"}));
}

// An up-to-date controller without the display's language gets that
// language's file at once, and no other language's.
TEST_F(ControllerUpdateTest, AMissingLanguageGetsItsFileAndNoOther)
{
    HeaderBytes german = LanguageHeader(108);
    german.U32(88, static_cast<std::uint32_t>(kData.size()));
    HeaderBytes french = german;
    french.U16(68, 4);
    const std::string frenchData = ":0400000005060708E2\r\n:00000001FF\r\n";
    french.bytes = french.bytes.substr(0, french.bytes.size() - kData.size()) + frenchData;
    Write(Card() / "PF" / "combine_de.prp", german.bytes);
    Write(Card() / "PF" / "combine_fr.prp", french.bytes);
    HeaderBytes app = AppHeader();
    app.U32(128, static_cast<std::uint32_t>(kData.size()));
    app.U32(132, static_cast<std::uint32_t>(kData.size()));
    Write(Card() / "PF" / "combine.prp", app.bytes);
    Manifest m;
    m.displaySection = false;
    m.pf = {"NumPFAppFiles=1", "PFAppFile1=" + Manifest::Quoted("PF\\combine.prp"), "NumPFLangFiles=2",
            "PFLangFile1=" + Manifest::Quoted("PF\\combine_fr.prp"),
            "PFLangFile2=" + Manifest::Quoted("PF\\combine_de.prp")};
    WriteManifest(m);
    Write(Card() / "PROGRAMS" / "Target.txt", "1C Talvor Combine\r\n");
    // Up to date, with English alone.
    ASSERT_NO_FATAL_FAILURE(StartAll(0, false, "02.10", {{1, "02.10"}}));
    ReprogrammingTaskLanguage("de");
    slot.present = true;
    ASSERT_TRUE(WaitFor(
        [this] {
            Step(20);
            return !controller.LanguageRecords().empty() &&
                   !Words(MT_RPG_DEVICE_STATUS, 24).empty() && Words(MT_RPG_DEVICE_STATUS, 24).back() == 6;
        },
        std::chrono::milliseconds(30000)))
        << testsupport::HistoryText(RpgHistory());
    std::string received;
    for (const std::string& record : controller.LanguageRecords())
        received += record;
    EXPECT_EQ(received, kData);
    EXPECT_EQ(received.find(frenchData), std::string::npos);
    EXPECT_TRUE(controller.Records().empty()) << "the application is up to date";
    ASSERT_TRUE(WaitForState(RPG_STATE_IDLE, 0));
    for (const Heard& h : m_consumer->Peek())
        EXPECT_FALSE(h.type == MT_RPG_SESSION_STATE && h.Word(20) == RPG_STATE_UPDATE_AVAILABLE);
    EXPECT_TRUE(Words(MT_RPG_ERROR, 20).empty());
}

// A rescan without the card does nothing at all.
TEST_F(ControllerUpdateTest, ARescanWithoutTheCardDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartAll());
    for (int n = 0; n < 1200; ++n)
        Step(10);
    const std::size_t heard = m_consumer->Peek().size();
    const int queries = controller.Queries();
    Send({}, MT_RPG_RESCAN);
    for (int n = 0; n < 200; ++n)
        Step(10);
    EXPECT_EQ(m_consumer->Peek().size(), heard);
    EXPECT_EQ(controller.Queries(), queries);
}

// A stop asked for before the start reaches the task: the start's new claims
// cannot settle then (here the clock stands still), and the task takes the
// start at once rather than hold the stop back while it waits for them.
TEST_F(ControllerUpdateTest, AStopAskedForEndsTheStartsWaitForTheClaims)
{
    ASSERT_NO_FATAL_FAILURE(StartAll(0, false, "02.00", {}, true));
    SyncComponent::SetQuitRequested(true);
    ISOWakeClaimWaiters();
    const bool ran = Run(false);
    SyncComponent::SetQuitRequested(false);
    EXPECT_TRUE(ran) << testsupport::HistoryText(RpgHistory());
}

// The task's claims take the bus's claim time, which the clock gives here
// only once both tasks are up: the task reports initialised with both nodes
// claiming side by side, neither waiting for the other. The claims settle
// before the start or after it; either way the start does not wait for them
// or for its reclaim, and the functions are ready once the clock lets them
// all settle. Claims begun before the task (the message center begins them
// at its own start) settle while no queue hears of it: the task takes them
// up as they stand, without claiming again.
void ControllerUpdateTest::ClaimsBesideTheStart(Settle when)
{
    holdClock = true;
    const auto bothClaimed = [] {
        return ISOGetNumInternalNodes() == 2u && (ISOGetAddressClaimStatus(0) & ISO_AC_SUCCESS) != 0 &&
               (ISOGetAddressClaimStatus(1) & ISO_AC_SUCCESS) != 0;
    };
    if (when == Settle::BeforeTheTask) {
        ReprogrammingBeginClaims();
        ASSERT_EQ(ISOGetNumInternalNodes(), 2u) << "both claims start at once";
        ASSERT_TRUE(WaitFor([&] {
            Step(5);
            return bothClaimed();
        }));
    }
    ASSERT_NO_FATAL_FAILURE(StartAll(0, false, "02.00", {}, true));
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_REPROG_TASK, COMP_REPROG_TASK);
    EXPECT_EQ(ISOGetNumInternalNodes(), 2u) << "both claims start at once, and only once";
    if (when == Settle::BeforeTheTask) {
        EXPECT_TRUE(RpgCanReady()) << testsupport::HistoryText(RpgHistory());
    } else {
        EXPECT_FALSE(RpgCanReady());
        for (std::uint8_t node = 0; node < ISOGetNumInternalNodes(); ++node)
            EXPECT_NE(ISOGetAddressClaimStatus(node) & ISO_AC_RUNNING, 0u) << "node " << int(node);
    }
    const auto settle = [this] {
        return WaitFor(
            [this] {
                Step(5);
                return RpgCanReady();
            },
            std::chrono::milliseconds(20000));
    };
    if (when == Settle::BeforeTheStart) {
        ASSERT_TRUE(settle()) << testsupport::HistoryText(RpgHistory());
    }
    ASSERT_TRUE(Run(false)) << testsupport::HistoryText(RpgHistory());
    EXPECT_FALSE(RpgCanReady()) << "the start's reclaim runs";
    ASSERT_TRUE(settle()) << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(ISOGetNumInternalNodes(), 2u);
    EXPECT_TRUE(m_task->ControllerReprogrammingEnabled()) << testsupport::HistoryText(RpgHistory());

    // Started and ready, the task finds a controller on the bus.
    MakeCard(1);
    slot.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE, 0)) << testsupport::HistoryText(RpgHistory());
    EXPECT_GE(controller.Queries(), 1);
    EXPECT_EQ(testsupport::HistoryText(RpgHistory()).find("Disabling"), std::string::npos)
        << testsupport::HistoryText(RpgHistory());
}

TEST_F(ControllerUpdateTest, TheStartComesWhileTheClaimsRunAndDoesNotWaitForThem)
{
    ClaimsBesideTheStart(Settle::AfterTheStart);
}

TEST_F(ControllerUpdateTest, TheClaimsSettleBeforeTheStartAndItsReclaimRunsBesideIt)
{
    ClaimsBesideTheStart(Settle::BeforeTheStart);
}

TEST_F(ControllerUpdateTest, ClaimsBegunBeforeTheTaskAreTakenUpWithoutClaimingAgain)
{
    ClaimsBesideTheStart(Settle::BeforeTheTask);
}

}  // namespace
