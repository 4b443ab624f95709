// The reprogramming task on its own thread with a hand-stepped clock, started
// and stopped by a stand-in of the system manager, a card that the test puts
// in and pulls, and a consumer standing for the user interface.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrPlatform.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"

#include "RpgConsumer.hpp"
#include "UpdateCard.hpp"

namespace {

using namespace rpg_test;
using testsupport::WaitFor;


// The card slot: present or not, and pulled at a given look.
class CardPlatform : public SysMgrPlatform {
public:
    bool IsCardPresent() override
    {
        if (pullAtLook.load() > 0 && --pullAtLook == 0)
            present = false;
        return present.load();
    }
    void SetAppSleepRequest(bool on) override { sleepRequested = on; }
    std::atomic<bool> present{false};
    std::atomic<int> pullAtLook{0};
    std::atomic<bool> sleepRequested{false};
};

constexpr std::uint32_t kUiTypes[] = {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_LIST_ENTRY, MT_RPG_LIST_DEVICE,
                                      MT_RPG_ERROR, MT_RPG_AVAILABLE_VERSION, MT_RPG_SELECT_ENABLE,
                                      MT_RPG_REBOOTING, MT_RPG_DISPLAY_UPDATE, MT_RPG_SYSTEM_BUNDLE};

RpgConsumer::Subscriptions UiSubscriptions()
{
    RpgConsumer::Subscriptions subscriptions;
    for (std::uint32_t type : kUiTypes)
        subscriptions.emplace_back(ReprogrammingTask::kQueueName, type);
    return subscriptions;
}

class UiConsumer : public RpgConsumer {
public:
    UiConsumer() : RpgConsumer("RpgTestUiQ", UiSubscriptions()) {}
};

std::vector<std::uint32_t> Values(const std::vector<Heard>& heard, std::uint32_t type, std::size_t at = 20)
{
    std::vector<std::uint32_t> out;
    for (const Heard& h : heard)
        if (h.type == type)
            out.push_back(type == MT_RPG_ERROR ? (h.Word(22) & 0xFFFF) : at == 20 && h.bytes.size() == 24 ? h.bytes[20] : h.Word(at));
    return out;
}

CompMask_T Flags(std::uint32_t flag) { return SyncComponent::GetSyncFlag(flag) & COMP_REPROG_TASK; }

class ReprogrammingTaskTest : public UpdateRoot {
protected:
    void SetUp() override
    {
        UpdateRoot::SetUp();
        SysMgrSetPlatform(&card);
        GetSyncComponent();
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
    }
    void TearDown() override
    {
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        WaitFor([this] {
            Step(10);
            return (!m_taskThread || m_taskThread->Done()) && (!m_uiThread || m_uiThread->Done());
        });
        for (auto* thread : {m_uiThread.get(), m_taskThread.get()})
            if (thread != nullptr)
                thread->Join();
        m_manager.End();
        m_managerThread->Join();
        m_task.reset();
        m_ui.reset();
        SysMgrSetPlatform(nullptr);
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING, SYNC_FLAG_EXT_MEDIA_IN_USE,
                                   SYNC_FLAG_WAIT_FOR_SHUTDOWN, SYNC_FLAG_ENABLED})
            for (CompMask_T bit : {COMP_REPROG_TASK, COMP_PLATFORM_UI})
                SyncComponent::ResetSyncFlag(CompMaskLow(bit), CompMaskHigh(bit), flag);
        UpdateRoot::TearDown();
    }

    static void Step(std::uint32_t ms) { testsupport::SteppedTimerClock().Advance(ms); }
    static constexpr std::uint32_t kStartSteppingMs = 1000;

    void StartTask()
    {
        m_task = std::make_unique<ReprogrammingTask>(nullptr);
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        m_ui = std::make_unique<UiConsumer>();
        m_uiThread = std::make_unique<testsupport::TaskThread>(*m_ui);
        // Each of the start's waits steps the clock only so far: a slow start
        // under load must not step past the task's one look at the card 10 s
        // on, which the tests put their card in before or after. The budget
        // is each wait's own, for a slow first wait polling all the while
        // must not leave none to the tick a later one waits for.
        std::uint32_t stepped = 0;
        const auto stepStart = [&stepped] {
            if (stepped < kStartSteppingMs) {
                Step(2);
                stepped += 2;
            }
        };
        ASSERT_TRUE(WaitFor([&] {
            stepStart();
            return m_task->GetState() == IPC_TASK_INITIALIZED && m_ui->GetState() == IPC_TASK_INITIALIZED &&
                   m_task->GetSimpleDataConsumerListSize() == std::size(kUiTypes);
        })) << m_task->GetState() << " " << m_ui->GetState() << " " << m_task->GetSimpleDataConsumerListSize();
        // The task's three commands and the card's status; the consumer's three.
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 7; }))
            << m_manager.GetSimpleDataConsumerListSize();
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        stepped = 0;
        ASSERT_TRUE(WaitFor([&] {
            stepStart();
            return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_REPROG_TASK) != 0;
        }));
        // The list's clearing may wait for the task's next tick.
        stepped = 0;
        ASSERT_TRUE(WaitFor([&] {
            stepStart();
            return !Values(m_ui->Peek(), MT_RPG_LIST_ENTRY).empty();
        })) << "the start clears the list\n" << testsupport::HistoryText(RpgHistory());
    }
    void Send(const std::vector<std::uint8_t>& body, std::uint32_t type)
    {
        std::vector<std::uint8_t> bytes(20, 0);
        bytes.insert(bytes.end(), body.begin(), body.end());
        IPCMessageHeader header{type, static_cast<std::uint32_t>(bytes.size()), 0, 0, 0};
        std::memcpy(bytes.data(), &header, sizeof header);
        ASSERT_EQ(MsgQSend(MsgQFindByName(ReprogrammingTask::kQueueName), bytes.data(),
                           static_cast<std::uint32_t>(bytes.size()), MSGQ_WAIT_FOREVER),
                  0);
    }
    void Media(std::uint8_t now, std::uint8_t before)
    {
        card.present = now == 3;
        Send({now, before, 0, 0}, MT_SYS_MGR_EXTMEDIA_STATUS);
    }
    void Ack(std::uint16_t code) { Send({std::uint8_t(code), std::uint8_t(code >> 8), 0, 0}, MT_RPG_USER_ACK); }
    // Steps the clock until the user interface has heard the session state.
    bool WaitForState(std::uint32_t state)
    {
        return WaitFor([&] {
            Step(10);
            const std::vector<std::uint32_t> states = Values(m_ui->Peek(), MT_RPG_SESSION_STATE);
            return !states.empty() && states.back() == state;
        });
    }
    // A newer version on the card, with a hardware range this display fits.
    void NewerCard(std::size_t files)
    {
        MFG_INFO_BLOCK block{};
        ASSERT_EQ(MfgInfoGetBlock(&block), 0u);
        block.cMinorRev = 3;
        block.cMajorRev = 1;
        ASSERT_EQ(MfgInfoSetBlock(&block), 0u);
        WriteManifest(MakeCard(files));
    }

    CardPlatform card;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<ReprogrammingTask> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
    std::unique_ptr<UiConsumer> m_ui;
    std::unique_ptr<testsupport::TaskThread> m_uiThread;
};

}  // namespace

// A card put in during the first 10 s is checked once they have passed; the
// update is offered, installed on the operator's start with its progress,
// and the success acknowledgement asks for the restart.
TEST_F(ReprogrammingTaskTest, ACardInTheFirstTenSecondsIsCheckedThenAndInstalledOnStart)
{
    ASSERT_NO_FATAL_FAILURE(NewerCard(9));
    ASSERT_NO_FATAL_FAILURE(StartTask());
    Media(3, 0);
    for (int n = 0; n < 100; ++n)
        Step(10);
    EXPECT_TRUE(Values(m_ui->Peek(), MT_RPG_DISPLAY_UPDATE).empty()) << "no check before 10 s";
    EXPECT_EQ(testsupport::HistoryText(RpgHistory()).find("Media inserted"), std::string::npos);

    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    std::vector<Heard> heard = m_ui->Take();
    EXPECT_EQ(Values(heard, MT_RPG_DISPLAY_UPDATE), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(Values(heard, MT_RPG_SESSION_STATE), (std::vector<std::uint32_t>{1, 0, 2}));
    EXPECT_TRUE(Values(heard, MT_RPG_ERROR).empty());
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("Media present on boot - Performing AutoCheck"),
              std::string::npos);

    Ack(RPG_ACK_START);
    ASSERT_TRUE(WaitForState(RPG_STATE_COMPLETED));
    heard = m_ui->Take();
    EXPECT_EQ(Values(heard, MT_RPG_PROGRESS), (std::vector<std::uint32_t>{20, 30, 40, 50, 60, 70, 80, 90, 100}));
    EXPECT_EQ(Values(heard, MT_RPG_SESSION_STATE), (std::vector<std::uint32_t>{3, 6}));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "new boot file");
    EXPECT_EQ(NorConfig()[68], 1);
    EXPECT_EQ(Flags(SYNC_FLAG_EXT_MEDIA_IN_USE), 0u);

    Ack(RPG_ACK_SUCCESS);
    ASSERT_TRUE(WaitFor([&] { return card.sleepRequested.load(); }));
    EXPECT_TRUE(WaitFor([&] { return Values(m_ui->Peek(), MT_RPG_REBOOTING) == std::vector<std::uint32_t>{1}; }));
}

// Pulling the card mid-copy: the copying ends in state 3, where a stop is
// refused and the card and the shut-down are held; the card's message then
// reports 51 and returns to idle.
TEST_F(ReprogrammingTaskTest, APulledCardMidCopyGivesFiftyOneAndIdle)
{
    ASSERT_NO_FATAL_FAILURE(NewerCard(5));
    ASSERT_NO_FATAL_FAILURE(StartTask());
    card.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    (void)m_ui->Take();

    card.pullAtLook = 3;  // the third file finds the card gone
    Ack(RPG_ACK_START);
    ASSERT_TRUE(WaitFor([&] { return Values(m_ui->Peek(), MT_RPG_PROGRESS).size() == 2; }));
    ASSERT_TRUE(WaitFor([&] { return Flags(SYNC_FLAG_EXT_MEDIA_IN_USE) != 0; }));
    EXPECT_NE(Flags(SYNC_FLAG_WAIT_FOR_SHUTDOWN), 0u);
    m_manager.SendSimpleMessage(MT_TASK_STOP_COMMAND);
    for (int n = 0; n < 20; ++n)
        Step(10);
    EXPECT_NE(m_task->GetState(), IPC_TASK_STOPPED) << "the stop was refused";

    Media(0, 3);
    ASSERT_TRUE(WaitForState(RPG_STATE_IDLE)) << ::testing::PrintToString(Values(m_ui->Peek(), MT_RPG_SESSION_STATE))
                                              << testsupport::HistoryText(RpgHistory());
    const std::vector<Heard> heard = m_ui->Take();
    EXPECT_EQ(Values(heard, MT_RPG_ERROR), (std::vector<std::uint32_t>{RPG_ERR_MEDIA}));
    EXPECT_EQ(Values(heard, MT_RPG_SESSION_STATE), (std::vector<std::uint32_t>{3, 1}));
    EXPECT_EQ(Flags(SYNC_FLAG_EXT_MEDIA_IN_USE), 0u);
    EXPECT_EQ(Flags(SYNC_FLAG_WAIT_FOR_SHUTDOWN), 0u);
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
}

// A file whose copy does not match its CRC fails the installation with its
// alarm: the session is over, so the card and the shut-down are no longer
// held and the system manager's stop is taken while the alarm stands.
TEST_F(ReprogrammingTaskTest, AFailedInstallationHoldsNeitherTheCardNorTheShutDown)
{
    ASSERT_NO_FATAL_FAILURE(NewerCard(3));
    Manifest m = MakeCard(3);
    m.files[1].second ^= 1;
    WriteManifest(m);
    ASSERT_NO_FATAL_FAILURE(StartTask());
    card.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    (void)m_ui->Take();

    Ack(RPG_ACK_START);
    ASSERT_TRUE(WaitFor([&] { return !Values(m_ui->Peek(), MT_RPG_ERROR).empty(); }))
        << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(Values(m_ui->Peek(), MT_RPG_ERROR), (std::vector<std::uint32_t>{RPG_ERR_CRC}));
    EXPECT_EQ(Flags(SYNC_FLAG_EXT_MEDIA_IN_USE), 0u);
    EXPECT_EQ(Flags(SYNC_FLAG_WAIT_FOR_SHUTDOWN), 0u);
    m_manager.SendSimpleMessage(MT_TASK_STOP_COMMAND);
    EXPECT_TRUE(WaitFor([&] {
        Step(10);
        return m_task->GetState() == IPC_TASK_STOPPED;
    })) << "the stop is taken";
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "running boot file");
}

// Errors of the card's manifest reach the operator as alarms; a card for
// the controllers alone is no hardware error.
TEST_F(ReprogrammingTaskTest, ManifestErrorsAreReportedAndControllerCardsPassTheHardwareCheck)
{
    struct Case {
        const char* what;
        std::uint32_t version;
        bool display;
        std::vector<std::uint32_t> errors;
    };
    const Case cases[] = {
        {"format 5", 5, true, {RPG_ERR_MALFORMED}},
        {"controllers only", 3, false, {}},
    };
    ASSERT_NO_FATAL_FAILURE(StartTask());
    for (int n = 0; n < 1010; ++n)
        Step(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manifest m = MakeCard(1);
        m.version = c.version;
        if (!c.display)
            m.payload.clear();
        WriteManifest(m);
        (void)m_ui->Take();
        Media(3, 0);
        ASSERT_TRUE(WaitFor([&] {
            Step(10);
            const std::vector<Heard> heard = m_ui->Peek();
            const std::vector<std::uint32_t> enable = Values(heard, MT_RPG_SELECT_ENABLE);
            return !Values(heard, MT_RPG_ERROR).empty() || (!enable.empty() && enable.back() == 1);
        }));
        const std::vector<Heard> heard = m_ui->Take();
        EXPECT_EQ(Values(heard, MT_RPG_ERROR), c.errors);
        if (!c.errors.empty()) {
            Ack(RPG_ACK_ERROR);
            EXPECT_TRUE(WaitForState(RPG_STATE_IDLE));
        } else {
            EXPECT_EQ(Values(heard, MT_RPG_SESSION_STATE), (std::vector<std::uint32_t>{0, 1}));
        }
        Media(0, 3);
        for (int n = 0; n < 5; ++n)
            Step(10);
    }
}

// With controller reprogramming switched off no device list is ever sent;
// display updates still work.
TEST_F(ReprogrammingTaskTest, ControllerReprogrammingOffSendsNoDeviceList)
{
    Write(root.Path() / "NAND Flash" / "sys" / "DATA" / "StartUp" / "ComponentSettings.sdm",
          "[ControllerReprog]\r\nEnabled=0\r\n");
    ASSERT_NO_FATAL_FAILURE(NewerCard(2));
    ASSERT_NO_FATAL_FAILURE(StartTask());
    EXPECT_FALSE(m_task->ControllerReprogrammingEnabled());
    card.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    EXPECT_TRUE(Values(m_ui->Peek(), MT_RPG_LIST_DEVICE).empty());
    EXPECT_EQ(Values(m_ui->Peek(), MT_RPG_DISPLAY_UPDATE), (std::vector<std::uint32_t>{1}));
}

// The display's row offers the installed versions that may run and the
// card's, marked "[USB]"; choosing an installed one switches to it, and its
// success acknowledgement restarts the display as an installation's does.
TEST_F(ReprogrammingTaskTest, TheDisplayRowOffersVersionsAndSwitchesToAnInstalledOne)
{
    for (const char* version : {"V_2.0.900", "V_2.0.500"}) {
        Write(Sys() / version / "PlatformVI" / "ManifestFile.sdm", "[KX3B]\r\n");
        Write(Sys() / version / "launcher.lnk", std::string("boot file of ") + version);
    }
    Write(Sys() / "V_1.5.0" / "launcher.lnk", "no manifest: not a version");
    ASSERT_NO_FATAL_FAILURE(NewerCard(1));
    ASSERT_NO_FATAL_FAILURE(StartTask());
    card.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    (void)m_ui->Take();

    Send({1, 0, 0, 0}, MT_RPG_ROW_SELECTED);
    std::vector<std::string> offered;
    ASSERT_TRUE(WaitFor([&] {
        for (const Heard& h : m_ui->Take())
            if (h.type == MT_RPG_AVAILABLE_VERSION)
                offered.push_back(h.Text(20));
        return offered.size() >= 2;
    }));
    EXPECT_EQ(offered, (std::vector<std::string>{"V_2.0.900", "V_2.2.0[USB]"}));

    const std::string chosen = "V_2.0.900";
    std::vector<std::uint8_t> body = {1};
    body.insert(body.end(), chosen.begin(), chosen.end());
    body.resize(40, 0);
    Send(body, MT_RPG_VERSION_SELECTED);
    ASSERT_TRUE(WaitForState(RPG_STATE_COMPLETED));
    EXPECT_EQ(testsupport::ReadFileBytes(Sys() / "launcher.lnk"), "boot file of V_2.0.900");
    EXPECT_FALSE(std::filesystem::exists(Sys() / "V_2.2.0")) << "nothing copied from the card";
    Ack(RPG_ACK_SUCCESS);
    EXPECT_TRUE(WaitFor([&] { return card.sleepRequested.load(); }));
}

// An offer the operator cancelled stays away while its card is in: a new
// device's check finds the update and offers nothing; the card out and in
// again brings the offer back.
TEST_F(ReprogrammingTaskTest, ACancelledOfferComesBackOnlyWithTheCardPutInAgain)
{
    ASSERT_NO_FATAL_FAILURE(NewerCard(1));
    ASSERT_NO_FATAL_FAILURE(StartTask());
    card.present = true;
    ASSERT_TRUE(WaitForState(RPG_STATE_UPDATE_AVAILABLE));
    const auto offers = [&] {
        const std::vector<std::uint32_t> states = Values(m_ui->Peek(), MT_RPG_SESSION_STATE);
        return std::count(states.begin(), states.end(), RPG_STATE_UPDATE_AVAILABLE);
    };
    ASSERT_EQ(offers(), 1);

    Ack(RPG_ACK_ERROR);  // the offer's cancel button
    ASSERT_TRUE(WaitForState(RPG_STATE_IDLE));
    // Each notice runs a whole check: its state 0, then idle again.
    for (int notice = 1; notice <= 2; ++notice) {
        SCOPED_TRACE(notice);
        const std::size_t before = Values(m_ui->Peek(), MT_RPG_SESSION_STATE).size();
        Send({0, 0, 0, 0}, MT_RPG_NEW_DEVICE);
        ASSERT_TRUE(WaitFor([&] {
            Step(10);
            const std::vector<std::uint32_t> states = Values(m_ui->Peek(), MT_RPG_SESSION_STATE);
            return states.size() >= before + 2 && states.back() == RPG_STATE_IDLE;
        })) << testsupport::HistoryText(RpgHistory());
        EXPECT_EQ(offers(), 1);
    }
    EXPECT_NE(testsupport::HistoryText(RpgHistory()).find("Update not offered again"), std::string::npos);

    Media(0, 3);
    Media(3, 0);
    EXPECT_TRUE(WaitFor([&] {
        Step(10);
        return offers() == 2;
    })) << testsupport::HistoryText(RpgHistory());
}
