// Both task controller tasks on their own threads with the program's stack on
// the virtual bus and a hand-stepped clock, started and stopped by a stand-in
// of the system manager, with a working set made of raw frames and a consumer
// of the engine.
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "ISOBUSHandler/TC_ISOBUSHandler.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TaskController/TC_SystemInterfaceForTCE.hpp"
#include "TaskController/TaskControllerTask.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using testsupport::WaitFor;

constexpr std::uint8_t kServer = 0xF7;
constexpr std::uint8_t kClient = 0x86;
constexpr std::uint8_t kBus = 1;

std::uint32_t Id(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, std::uint8_t source)
{
    if ((pgn & 0xFF00) >= 0xF000)
        return std::uint32_t(priority) << 26 | (pgn & 0x3FFFF) << 8 | source;
    return std::uint32_t(priority) << 26 | (pgn & 0x3FF00) << 8 | std::uint32_t(destination) << 8 | source;
}

std::uint32_t PgnOf(const CanWireFrame& f)
{
    const std::uint32_t pf = (f.id >> 16) & 0xFF;
    return pf >= 0xF0 ? (f.id >> 8) & 0x3FFFF : (f.id >> 8) & 0x3FF00;
}
std::uint8_t SourceOf(const CanWireFrame& f) { return std::uint8_t(f.id); }

constexpr std::array<std::uint8_t, 8> kClientName = {0x21, 0x22, 0x20, 0x55, 0x00, 0x82, 0x06, 0xA0};

const std::string kNetworkSettings = "[ISOTaskController]\nSelfConfigurable = 1\nIndustryGroup = 2\nVehicleSystem = 0\n"
                                     "VehicleSystemInstance = 0\nFunction = 130\nEcuInstance = 0\n"
                                     "ManufacturerCode = 33\nCanNode = 1\nCanAddress = 247\n";

// The settings file's text, line ends as "\n".
std::string ReadSettings(const std::string& path)
{
    std::string text = testsupport::ReadFileBytes(path);
    std::erase(text, '\r');
    return text;
}

std::string ComponentSettingsPath()
{
    return FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm"));
}

// A task that takes the engine as the task data task and the implement
// interfaces do.
class EngineConsumer : public IPCTaskBase {
public:
    EngineConsumer() : IPCTaskBase(COMP_ISODOC_TASK, 10, 1, "TcTestConsumerQ", -1, 64) {}
    std::atomic<TCE_Interface*> engine{nullptr};
    std::atomic<int> published{0};

protected:
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = IPCTaskBase::InitializeTask();
        RegisterForSimpleData("TaskControllerQ", MT_TC_ENGINE_AVAILABLE, 0);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        if (message.Type() == MT_TC_ENGINE_AVAILABLE) {
            engine = TCGetPointer<TCE_Interface>(message);
            ++published;
            return;
        }
        IPCTaskBase::ProcessMessage(message);
    }
};

class TaskControllerTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        testsupport::WriteFileBytes(
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm")),
            kNetworkSettings);
        NetworkSettingsReset();
        ASSERT_EQ(NetworkSettingsInit(), 1u);
        GetSyncComponent();
        SyncComponent::SetQuitRequested(false);
        ASSERT_EQ(CANControllerStart(), 0u);
        ASSERT_EQ(ISOInitStack(), 0u);
        m_peer = std::make_unique<VirtualCanPeer>(kBus);
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
    }

    void TearDown() override
    {
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        WaitFor([this] {
            Step(10);
            return (!m_taskThread || m_taskThread->Done()) && (!m_statusThread || m_statusThread->Done()) &&
                   (!m_consumerThread || m_consumerThread->Done());
        });
        for (auto* thread : {m_consumerThread.get(), m_taskThread.get(), m_statusThread.get()})
            if (thread != nullptr)
                thread->Join();
        WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 0; });
        m_manager.End();
        m_managerThread->Join();
        m_consumer.reset();
        m_task.reset();
        m_status.reset();
        ISOShutdownStack();
        CANControllerStop();
        m_peer.reset();
        NetworkSettingsReset();
        SyncComponent::SetQuitRequested(false);
        for (CompMask_T bit : {COMP_TASK_CONTROLLER_TASK, COMP_TASK_CONTROLLER_STATUS_TASK, COMP_ISODOC_TASK})
            for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING})
                SyncComponent::ResetSyncFlag(CompMaskLow(bit), CompMaskHigh(bit), flag);
    }

    static SteppedClock& Clock() { return testsupport::SteppedTimerClock(); }

    void Step(std::uint32_t ms)
    {
        Clock().Advance(ms);
        ISOTheStack().WaitForPasses(2);
        CANControllerSettle();
        for (const CanWireFrame& f : m_peer->TakeAll())
            if (SourceOf(f) != kClient)
                m_heard.push_back(f);
    }

    // Moves the clock on by ms in steps of 10 ms.
    void Run(std::uint32_t ms)
    {
        for (std::uint32_t t = 0; t < ms; t += 10)
            Step(10);
    }

    // Both tasks (and the consumer) initialised, then the start command.
    void StartTasks(bool withConsumer)
    {
        m_status = std::make_unique<TaskControllerStatusTask>();
        m_statusThread = std::make_unique<testsupport::TaskThread>(*m_status);
        m_task = std::make_unique<TaskControllerTask>();
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        ASSERT_TRUE(WaitFor([this] {
            Step(10);
            return m_task->GetState() == IPC_TASK_INITIALIZED && m_status->GetState() == IPC_TASK_INITIALIZED;
        }));
        std::size_t subscriptions = 6;
        if (withConsumer) {
            m_consumer = std::make_unique<EngineConsumer>();
            m_consumerThread = std::make_unique<testsupport::TaskThread>(*m_consumer);
            subscriptions += 3;
        }
        ASSERT_TRUE(WaitFor([&] { return m_manager.GetSimpleDataConsumerListSize() == subscriptions; }))
            << m_manager.GetSimpleDataConsumerListSize();
        if (withConsumer) {
            ASSERT_TRUE(WaitFor([&] {
                Step(10);
                return m_task->GetSimpleDataConsumerListSize() == 1;
            }));
        }
        Command(MT_TASK_START_COMMAND);
    }

    void Command(std::uint32_t command)
    {
        // A task controller switched off never leaves its initialised state:
        // the running flags tell that both have handled the start.
        const bool start = command == MT_TASK_START_COMMAND;
        const CompMask_T both = COMP_TASK_CONTROLLER_TASK | COMP_TASK_CONTROLLER_STATUS_TASK;
        m_manager.SendSimpleMessage(command);
        ASSERT_TRUE(WaitFor([&] {
            Step(10);
            const bool running = (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & both) == both;
            return start ? running && (!m_consumer || m_consumer->GetState() == IPC_TASK_RUNNING)
                         : m_task->GetState() == IPC_TASK_STOPPED && m_status->GetState() == IPC_TASK_STOPPED;
        }));
    }

    void WriteComponentSettings(const std::string& text) { testsupport::WriteFileBytes(ComponentSettingsPath(), text); }

    void Announce()
    {
        m_peer->Send(Id(6, 0xEE00, 0xFF, kClient), std::span<const std::uint8_t>(kClientName));
        Step(10);
        ASSERT_NE(ISOFindNodeByAddress(kClient, kBus, 0), ISO_NO_NODE);
        // A working set of the master alone.
        m_peer->Send(Id(7, 0xFE0D, 0xFF, kClient), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        Step(10);
    }

    std::vector<CanWireFrame> HeardFromServer(std::uint32_t pgn) const
    {
        std::vector<CanWireFrame> out;
        for (const CanWireFrame& f : m_heard)
            if (SourceOf(f) == kServer && PgnOf(f) == pgn)
                out.push_back(f);
        return out;
    }

    testsupport::TempDir m_root{"tc-tasks"};
    testsupport::OutputCapture m_output;
    std::unique_ptr<VirtualCanPeer> m_peer;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<TaskControllerStatusTask> m_status;
    std::unique_ptr<TaskControllerTask> m_task;
    std::unique_ptr<EngineConsumer> m_consumer;
    std::unique_ptr<testsupport::TaskThread> m_statusThread, m_taskThread, m_consumerThread;
    std::vector<CanWireFrame> m_heard;
};

TEST_F(TaskControllerTasks, TheSwitchComesFromTheComponentSettings)
{
    struct Case {
        const char* what;
        std::optional<std::string> file;
        bool enabled;
        const char* written;  // what the file holds afterwards, null: unchanged
    };
    const Case cases[] = {
        {"no file", std::nullopt, false, nullptr},
        {"own key 1", "[ISOTaskController]\nEnabled = 1\n[QXAApps]\nEnabled = 0\n", true, nullptr},
        {"own key 0", "[ISOTaskController]\nEnabled = 0\n[QXAApps]\nEnabled = 1\n", false, nullptr},
        {"applications on", "[QXAApps]\nEnabled = 1\n", true, "[ISOTaskController]\nEnabled=1\n"},
        {"applications off", "[QXAApps]\nEnabled = 0\n", false, "[ISOTaskController]\nEnabled=0\n"},
        {"neither", "[Other]\nKey = 3\n", false, "[ISOTaskController]\nEnabled=0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(ComponentSettingsPath());
        if (c.file)
            WriteComponentSettings(*c.file);
        EXPECT_EQ(TaskControllerTask::IsEnabled(), c.enabled);
        const std::string after = ReadSettings(ComponentSettingsPath());
        if (!c.file)
            EXPECT_FALSE(std::filesystem::exists(ComponentSettingsPath()));
        else if (c.written == nullptr)
            EXPECT_EQ(testsupport::ReadFileBytes(ComponentSettingsPath()), *c.file);
        else
            EXPECT_NE(after.find(c.written), std::string::npos) << after;
    }
}

TEST_F(TaskControllerTasks, SwitchedOffItNeitherClaimsNorAnswers)
{
    WriteComponentSettings("[ISOTaskController]\nEnabled = 0\n[QXAApps]\nEnabled = 1\n");
    StartTasks(false);
    m_peer->Send(Id(6, 0xEE00, 0xFF, kClient), std::span<const std::uint8_t>(kClientName));
    m_peer->Send(Id(7, 0xFE0D, 0xFF, kClient), {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    m_peer->Send(Id(3, 0xCB00, kServer, kClient), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    Run(7000);
    EXPECT_TRUE(HeardFromServer(0xEE00).empty());
    EXPECT_TRUE(HeardFromServer(0xCB00).empty());
    EXPECT_EQ(TC_ISOBUSHandler::Node(), ISO_NO_NODE);
}

TEST_F(TaskControllerTasks, TheEngineRunsSixSecondsAfterTheStartAndIsPublished)
{
    WriteComponentSettings("[QXAApps]\nEnabled = 1\n");
    StartTasks(true);
    ASSERT_FALSE(HeardFromServer(0xEE00).empty()) << "the node claims 0xF7";
    EXPECT_NE(ReadSettings(ComponentSettingsPath()).find("[ISOTaskController]\nEnabled=1\n"),
              std::string::npos);

    // Before the engine runs a message is refused and its record deleted.
    Announce();
    m_peer->Send(Id(3, 0xCB00, kServer, kClient), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(WaitFor([&] {
        Step(10);
        return m_output.Text().find("Task Controller Engine Debug Code: 2: Description: System not ready to process "
                                    "input events\n") != std::string::npos;
    }));
    EXPECT_EQ(m_consumer->published.load(), 0);
    EXPECT_TRUE(HeardFromServer(0xCB00).empty());

    Run(6100);
    ASSERT_TRUE(WaitFor([&] {
        Step(10);
        return m_consumer->published.load() == 1;
    }));
    EXPECT_EQ(m_consumer->engine.load(), static_cast<TCE_Interface*>(&m_task->Engine()));

    // The status goes to everyone every 2 s from then on, ticked by the
    // status task. The engine asks the status task for its tick before it is
    // published, but that task may take up the request only later: the time
    // is counted, with the clock held until then, from the tick's start. The
    // tick's first expiry may come up to a period late, joining the phase of
    // the program's other 2 s timers: 6 s hold two statuses or three.
    ASSERT_TRUE(WaitFor([&] { return m_status->IsTicking(); }));
    m_heard.clear();
    Run(6000);
    // The tick at the end of those 4 s may still be on its way to the bus
    // when the clock stops: wait for it with the clock held.
    ASSERT_TRUE(WaitFor([&] {
        Step(0);
        return HeardFromServer(0xCB00).size() >= 2;
    })) << HeardFromServer(0xCB00).size() << " status messages";
    const auto statuses = HeardFromServer(0xCB00);
    for (const CanWireFrame& f : statuses) {
        EXPECT_EQ(f.data[0], 0xFE);
        EXPECT_EQ(std::uint8_t(f.id >> 8), 0xFF) << "to everyone";
    }
    EXPECT_LE(statuses.size(), 3u);

    // A version request is answered to the working set.
    m_heard.clear();
    Announce();
    m_peer->Send(Id(3, 0xCB00, kServer, kClient), {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(WaitFor([&] {
        Step(10);
        const auto answers = HeardFromServer(0xCB00);
        return std::any_of(answers.begin(), answers.end(),
                           [](const CanWireFrame& f) { return f.data[0] == 0x10 && std::uint8_t(f.id >> 8) == kClient; });
    }));
}

TEST_F(TaskControllerTasks, AStopAndAStartLeaveNoWorkingSet)
{
    WriteComponentSettings("[ISOTaskController]\nEnabled = 1\n");
    StartTasks(false);
    Run(6100);
    Announce();
    const std::uint8_t client = ISOFindNodeByAddress(kClient, kBus, 0);
    ASSERT_TRUE(WaitFor([&] {
        Step(10);
        return m_task->Engine().CheckDeviceObject(client) != TCE_RESULT_NO_WORKING_SET;
    }));
    Command(MT_TASK_STOP_COMMAND);
    EXPECT_EQ(m_task->Engine().CheckDeviceObject(client), TCE_RESULT_NO_WORKING_SET);
    m_heard.clear();
    Command(MT_TASK_START_COMMAND);
    EXPECT_EQ(m_task->Engine().CheckDeviceObject(client), TCE_RESULT_NO_WORKING_SET);
    Run(8100);
    EXPECT_FALSE(HeardFromServer(0xCB00).empty());
}

// A received message's record whose deletion shows.
struct CountedRecord : ISOProcessDataMessage {
    static inline std::atomic<int> deleted{0};
    ~CountedRecord() override { ++deleted; }
};

bool HandOver(std::uint32_t queue)
{
    const TCPointerMessage msg = TCMakePointerMessage(MT_TC_ISO_MESSAGE_RECEIVED, new CountedRecord);
    return MsgQSend(queue, &msg, sizeof msg, 0, 0) == 0;
}

// The receiver goes on handing over what it took in before the stop: the
// stopped task refuses each such message and deletes its record.
TEST_F(TaskControllerTasks, RecordsHandedOverToAStoppedTaskAreDeleted)
{
    WriteComponentSettings("[ISOTaskController]\nEnabled = 1\n");
    StartTasks(false);
    Command(MT_TASK_STOP_COMMAND);
    CountedRecord::deleted = 0;
    ASSERT_TRUE(HandOver(m_task->GetQueueId()));
    ASSERT_TRUE(HandOver(m_task->GetQueueId()));
    EXPECT_TRUE(WaitFor([] { return CountedRecord::deleted.load() == 2; })) << CountedRecord::deleted.load();
    EXPECT_EQ(m_task->GetState(), IPC_TASK_STOPPED);
}

// The timers the engine runs on the task's queue: one entry per id.
TEST(TCSystemInterfaceTimers, StoppingAnUnknownTimerFailsAndARestartKeepsOneEntry)
{
    const std::uint32_t queue = MsgQCreate(16, 64);
    ASSERT_NE(queue, 0u);
    struct QueueTask : TC_SystemInterfaceTask {
        std::uint32_t queue = 0;
        std::uint32_t TimerQueueId() const override { return queue; }
        void SendToBus(const ISOProcessDataMessage&) override {}
        void PublishToConsumers(void*) override {}
    } task;
    task.queue = queue;
    TC_SystemInterfaceForTCE system;
    system.SetTask(&task, nullptr);
    EXPECT_FALSE(system.ControlTimer(false, 2, 0, false));
    EXPECT_TRUE(system.ControlTimer(true, 2, 2000, true));
    EXPECT_TRUE(system.ControlTimer(true, 2, 500, false));
    EXPECT_EQ(system.TimerCount(), 1u);
    // The restart's duration holds: the expiry comes after 500 ms.
    testsupport::SteppedTimerClock().Advance(499);
    std::uint8_t message[64];
    EXPECT_EQ(MsgQReceive(queue, message, sizeof message, 0), -1);
    testsupport::SteppedTimerClock().Advance(1);
    ASSERT_TRUE(WaitFor([&] { return MsgQReceive(queue, message, sizeof message, 0) > 0; }));
    std::uint32_t type = 0, id = 0;
    std::memcpy(&type, message, 4);
    std::memcpy(&id, message + 20, 4);
    EXPECT_EQ(type, MT_TIMER_EXPIRED);
    EXPECT_EQ(id, 2u);
    EXPECT_TRUE(system.ControlTimer(true, 4, 10, true));
    EXPECT_EQ(system.TimerCount(), 2u);
    EXPECT_TRUE(system.ControlTimer(false, 2, 0, false));
    EXPECT_EQ(system.TimerCount(), 1u);
    system.StopAllTimers();
    EXPECT_EQ(system.TimerCount(), 0u);
    MsgQDelete(queue);
}

}  // namespace
