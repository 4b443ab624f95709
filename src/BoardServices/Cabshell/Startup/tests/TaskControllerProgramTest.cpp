// The task controller in the running program, on the stepped clock, with an
// implement's working set of its own stack on the implement bus and a task of
// the test's that takes the engine as the task data task and the implement
// interfaces do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "ISO11783_Devices/ISO_Device.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementInterfaces/ImplementInterfacesTask.hpp"
#include "TestSupport/ImplementPeers/IsoSprayerPeer.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"
#include "TestSupport/DdopWriter.hpp"
#include "TestSupport/ScriptedTaskControllerClient.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include "InProcessProgram.hpp"

namespace {

using testsupport::ScriptedTaskControllerClient;
using Bytes = ScriptedTaskControllerClient::Bytes;

constexpr std::uint8_t kBus = 1;
constexpr std::uint16_t kSectionState = 0x00A1;
constexpr std::uint16_t kSectionRate = 0x0001;

// A queue of the test's registered for the engine at "TaskControllerQ".
class EngineSubscription {
public:
    EngineSubscription() : m_queue(MsgQCreate(16, 64)) { m_subscribed = m_queue != 0 && Send(MT_REGISTER_FOR_SIMPLE_DATA); }
    // The task controller task ends only once its consumers are gone.
    ~EngineSubscription()
    {
        if (m_subscribed)
            Send(MT_UNREGISTER_FOR_SIMPLE_DATA);
        MsgQDelete(m_queue);
    }
    EngineSubscription(const EngineSubscription&) = delete;
    EngineSubscription& operator=(const EngineSubscription&) = delete;

    bool Subscribed() const { return m_subscribed; }
    // The engines published since the last call.
    std::vector<TCE_Interface*> Take()
    {
        std::vector<TCE_Interface*> engines;
        std::uint8_t m[64];
        for (int n; (n = MsgQReceive(m_queue, m, sizeof m, 0)) > 0;)
            if (const IPCMessage message(m, std::size_t(n)); message.Type() == MT_TC_ENGINE_AVAILABLE)
                engines.push_back(TCGetPointer<TCE_Interface>(message));
        return engines;
    }

private:
    bool Send(std::uint32_t type)
    {
        auto r = IPCMakeMessage<IPCSimpleDataRegistrationMessage>(type);
        r.ConsumerQueueId = m_queue;
        r.SubscribedType = MT_TC_ENGINE_AVAILABLE;
        const std::uint32_t producer = MsgQFindByName("TaskControllerQ");
        return producer != 0 && MsgQSend(producer, &r, sizeof r, 1000) == 0;
    }

    std::uint32_t m_queue;
    bool m_subscribed = false;
};

// What the engine tells a consumer about one working set.
class RecordingHandler : public TCE_WorkingSetDataUpdateInterface {
public:
    using Value = std::tuple<std::uint16_t, std::uint16_t, std::int32_t>;
    void OnDesignatorChanged(std::uint16_t, std::string) override {}
    void OnValue(std::uint16_t element, std::uint16_t ddi, std::int32_t value) override
    {
        std::lock_guard lock(m_lock);
        m_values.emplace_back(element, ddi, value);
    }
    void OnPDNACK(std::uint16_t, std::uint16_t, std::uint32_t) override {}
    void OnTaskStateChanged(std::uint32_t) override {}
    std::vector<Value> Values()
    {
        std::lock_guard lock(m_lock);
        return m_values;
    }

private:
    std::mutex m_lock;
    std::vector<Value> m_values;
};

bool IsCommand(const ScriptedTaskControllerClient::Heard& h)
{
    const std::uint8_t command = h.bytes.empty() ? 0 : h.bytes[0] & 0x0F;
    return !h.global && h.bytes.size() == 8 && command >= 2 && command <= 8;
}

}  // namespace

TEST(TaskControllerProgram, AConsumerOfTheEngineAndAWorkingSetExchangeProcessData)
{
    testsupport::TempDir root("tcprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    RecordingHandler handler;
    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_TASK_CONTROLLER_TASK));
        auto subscription = std::make_unique<EngineSubscription>();
        EngineSubscription& engines = *subscription;
        ASSERT_TRUE(engines.Subscribed());

        ScriptedTaskControllerClient::Config config;
        config.controller.deviceName = "SPITC:";
        config.controller.rxQueueName = "TCRx";
        config.controller.txQueueNames[0] = "TCTx1";
        config.controller.txQueueNames[1] = "TCTx2";
        // A system of the non-specific class that is no tractor: the
        // implement interfaces make no device of it, so the commands the
        // working set hears are this consumer's only.
        config.deviceClass = 0;
        ScriptedTaskControllerClient client(config);
        ASSERT_TRUE(client.Start());
        // The working set's task message keeps time with the program.
        std::uint32_t lastTask = 0;
        bool announced = false;
        const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs, std::uint32_t stepMs = 20) {
            return program.DriveUntil(
                [&] {
                    if (announced && program.NowMs() - lastTask >= ScriptedTaskControllerClient::kTaskPeriodMs) {
                        lastTask = program.NowMs();
                        client.Send({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0xFF, 0xFF, 0xFF});
                    }
                    return done();
                },
                limitMs, stepMs);
        };
        // Steps of a client that waits for answers run beside the clock.
        const auto beside = [&](const std::function<bool()>& step) {
            std::atomic<bool> finished{false};
            bool ok = false;
            std::thread t([&] {
                ok = step();
                finished = true;
            });
            drive([&] { return finished.load(); }, 60000);
            t.join();
            return ok;
        };

        ASSERT_TRUE(drive([&] { return client.IsClaimed(); }, 5000));
        // The engine the task controller publishes next (after a key cycle a
        // busy machine takes long to start it again).
        const auto nextEngine = [&]() -> TCE_Interface* {
            std::vector<TCE_Interface*> published;
            drive(
                [&] {
                    for (TCE_Interface* e : engines.Take())
                        published.push_back(e);
                    return !published.empty();
                },
                60000);
            return published.empty() ? nullptr : published.front();
        };
        TCE_Interface* engine = nextEngine();
        ASSERT_NE(engine, nullptr) << program.Output();

        // The task data task stores a device activated once it has the
        // engine and its database is open; on a busy machine it may still be
        // on its way to either when the working set comes.
        ASSERT_TRUE(drive(
            [&] {
                return QueryDatabase(TaskDataDatabaseFile(root.Path()),
                                     "SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE") == "(0,)\n";
            },
            30000));
        ASSERT_TRUE(WaitForQueuesToEmpty({"ISOTaskDataQ"}, std::chrono::seconds(10)));
        client.Announce();
        announced = true;
        testsupport::DdopWriter::Name name;
        std::memcpy(name.data(), client.Name().bytes, name.size());
        const Bytes pool = testsupport::DdopWriter::Sections(2, name).GetBytes();
        Bytes request, transfer, activated;
        ASSERT_TRUE(beside([&] { return client.Upload(pool, &request, &transfer); }));
        ASSERT_TRUE(beside([&] {
            return client.Send({0x81, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}) == 0 &&
                   client.WaitForAnswer(0x91, &activated);
        }));
        EXPECT_EQ(activated, (Bytes{0x91, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0xFF}));
        const std::uint8_t node = ISOFindNodeByAddress(client.Address(), kBus, 0);
        ASSERT_NE(node, ISO_NO_NODE);
        // The controller answers the activation before it has stored the
        // description and made the pool active, which takes a busy machine a
        // while: the consumer starts once the pool is active.
        ASSERT_TRUE(drive([&] { return engine->CheckPoolActive(node) == TCE_RESULT_DONE; }, 30000))
            << program.Output();
        // The task data task's storage wrote the device with its elements.
        const auto stored = [&] {
            return QueryDatabase(TaskDataDatabaseFile(root.Path()),
                                 "SELECT (SELECT count(*) FROM TASKDATA_DVC_ELEMENT_TABLE), "
                                 "(SELECT count(*) FROM TASKDATA_DET_ELEMENT_TABLE)");
        };
        EXPECT_EQ(stored(), "(1, 3)\n");

        // The consumer's commands go out one per 10 ms, as queued: a listener
        // on the bus stamps each frame with the program's time as it is sent.
        struct Sent {
            Bytes bytes;
            std::uint32_t atMs;
        };
        std::mutex sentLock;
        std::vector<Sent> sent;
        const std::uint8_t clientAddress = client.Address();
        VirtualCanPeer listener(kBus);
        listener.SetResponder([&](VirtualCanPeer&, const CanWireFrame& f) {
            if ((f.id & 0xFF) == 0xF7 && ((f.id >> 8) & 0x3FF00) == 0xCB00 && std::uint8_t(f.id >> 8) == clientAddress &&
                (f.data[0] & 0x0F) >= 2 && (f.data[0] & 0x0F) <= 8) {
                std::lock_guard lock(sentLock);
                sent.push_back({Bytes(f.data.begin(), f.data.end()), program.NowMs()});
            }
        });
        // Send ticks of the steps before may still wait in the controller's
        // queue on a busy machine, or the last one be under way: taken once
        // the commands are queued, they would send several in one tick, or
        // one whose frame is stamped after the next step.
        ASSERT_TRUE(TaskHandledAll("TaskControllerQ", testsupport::kWaitBound));
        client.SetOwnValue(1, kSectionState, 1);
        engine->AddDataUpdateHandler(node, &handler);
        EXPECT_EQ(engine->RequestValue(node, 1, kSectionState), TCE_RESULT_DONE);
        EXPECT_EQ(engine->SetValue(node, 1, kSectionRate, 250), TCE_RESULT_DONE);
        EXPECT_EQ(engine->SetTimeInterval(node, 1, kSectionState, 200), TCE_RESULT_DONE);
        EXPECT_EQ(engine->SetChangeThreshold(node, 1, kSectionState, 1), TCE_RESULT_DONE);
        // The clock moves on only once the tick's command has left the
        // controller: the listener stamps each frame on the controller's
        // transmit thread, which a busy machine may run long after the tick.
        // A tick that sends none, or two, shows in the stamps.
        const auto sentCount = [&] {
            std::lock_guard lock(sentLock);
            return sent.size();
        };
        bool ticked = false;
        std::size_t seen = 0;
        ASSERT_TRUE(drive(
            [&] {
                if (ticked)
                    testsupport::WaitFor([&] { return sentCount() > seen; }, std::chrono::seconds(10));
                ticked = true;
                seen = sentCount();
                return seen >= 4;
            },
            2000, 10));
        listener.SetResponder(nullptr);
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(sent[0].bytes, (Bytes{0x12, 0x00, 0xA1, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(sent[1].bytes, (Bytes{0x13, 0x00, 0x01, 0x00, 0xFA, 0x00, 0x00, 0x00}));
        EXPECT_EQ(sent[2].bytes, (Bytes{0x14, 0x00, 0xA1, 0x00, 0xC8, 0x00, 0x00, 0x00}));
        EXPECT_EQ(sent[3].bytes, (Bytes{0x18, 0x00, 0xA1, 0x00, 0x01, 0x00, 0x00, 0x00}));
        for (std::size_t i = 1; i < sent.size(); ++i)
            EXPECT_EQ(sent[i].atMs - sent[i - 1].atMs, 10u) << i;
        // The working set heard them in that order.
        ASSERT_TRUE(drive(
            [&] {
                std::size_t commands = 0;
                for (const auto& h : client.AllHeard())
                    commands += IsCommand(h) ? 1 : 0;
                return commands >= 4;
            },
            2000));
        EXPECT_EQ(client.OwnValue(1, kSectionRate), 250) << "the set value is applied";

        // The working set's answers, and a value of its own, reach the
        // consumer's handler. The working set answers a command after it has
        // heard it, so its value is sent only once the three answers arrived:
        // sent earlier it could overtake the last of them.
        const std::vector<RecordingHandler::Value> answers = {
            {1, kSectionState, 1}, {1, kSectionState, 1}, {1, kSectionState, 1}};
        ASSERT_TRUE(drive([&] { return handler.Values().size() >= answers.size(); }, 2000));
        EXPECT_EQ(handler.Values(), answers);
        client.SendValue(2, kSectionState, 0);
        std::vector<RecordingHandler::Value> expected = answers;
        expected.push_back({2, kSectionState, 0});
        ASSERT_TRUE(drive([&] { return handler.Values().size() >= expected.size(); }, 2000));
        EXPECT_EQ(handler.Values(), expected);

        // A stop and a start: the working set from before is gone, and the
        // engine is published again once it runs.
        announced = false;
        engine->RemoveDataUpdateHandler(node, &handler);
        ASSERT_NO_FATAL_FAILURE(KeyOff(program));
        ASSERT_NO_FATAL_FAILURE(KeyOn(program));
        EXPECT_EQ(engine->CheckDeviceObject(node), TCE_RESULT_NO_WORKING_SET);
        EXPECT_EQ(nextEngine(), engine) << program.Output();
        EXPECT_EQ(engine->CheckDeviceObject(node), TCE_RESULT_NO_WORKING_SET);
        client.Stop();
        subscription.reset();
        QuitAsTheWindowCloses();
        EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
    };
    scenario();
    if (SysMgrIsRunning()) {
        program.QuitAndDriveToTheEnd();
    }
}

// The simulator's ISO sprayer on the virtual implement bus: once its
// description is active the implement interfaces hold it as an implement in
// use, configured after its 6 s, with its meter and five sections; it hears
// the measurement commands and the task bit; when its task messages stop the
// working set ages out and the implement is gone.
TEST(TaskControllerProgram, AnIsoSprayersDescriptionBecomesAnImplementInUse)
{
    testsupport::TempDir root("tcprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_TASK_CONTROLLER_TASK));
        SteppedIsoSprayer stepped(program, {.sections = 5, .widthMm = 3000});
        ScriptedTaskControllerClient& client = stepped.Client();
        testsupport::IsoSprayerPeer& sprayer = stepped.Sprayer();
        const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
            return stepped.Drive(done, limitMs);
        };
        std::string failure;
        ASSERT_TRUE(stepped.Connect(&failure)) << failure << program.Output();

        struct Held {
            std::size_t devices = 0;
            bool inUse = false;
            bool configured = false;
            std::size_t meters = 0;
            std::size_t sections = 0;
        };
        const auto held = [] {
            Held h;
            ImplementInterfacesTask* task = ImplementInterfacesTask::GetInstance();
            if (task == nullptr)
                return h;
            std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
            const std::vector<ISO_Device*> devices = task->GetDeviceManager().GetDevices();
            h.devices = devices.size();
            if (devices.size() == 1) {
                ISO_Device& device = *devices.front();
                h.inUse = device.IsActivated() && task->GetImplementManager().IsImplementPresent(&device);
                h.configured = device.Configured;
                h.meters = device.MeterList.size();
                h.sections = h.meters == 1 ? device.MeterList.front()->Sections.size() : 0;
            }
            return h;
        };
        Held h;
        EXPECT_TRUE(drive([&] { return (h = held()).configured; }, 20000)) << program.Output();
        EXPECT_EQ(h.devices, 1u);
        EXPECT_TRUE(h.inUse);
        EXPECT_EQ(h.meters, 1u);
        EXPECT_EQ(h.sections, 5u);
        std::vector<std::string> commands;
        EXPECT_TRUE(drive(
            [&] {
                for (const std::string& c : sprayer.TakeCommands())
                    commands.push_back(c);
                return sprayer.StatusByte4() == 1 &&
                       std::find(commands.begin(), commands.end(),
                                 "command 4 element 0 DDI 141 value 200 [04 00 8D 00 C8 00 00 00]") != commands.end();
            },
            10000));

        // Section control switches the sprayer's meter: one set value of its
        // condensed work state, a pair for each section from the left (01 on),
        // and the sprayer's sections follow it.
        std::uint32_t implementId = 0;
        std::uint32_t meterId = 0;
        {
            std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
            const std::vector<ISO_Device*> devices = ImplementInterfacesTask::GetInstance()->GetDeviceManager().GetDevices();
            ASSERT_EQ(devices.size(), 1u);
            ASSERT_EQ(devices.front()->MeterList.size(), 1u);
            implementId = devices.front()->GetImplementId();
            meterId = devices.front()->MeterList.front()->GetMeterId();
        }
        const std::vector<std::uint8_t> states = {1, 1, 0, 0, 1};
        Bytes command(SECTION_COMMAND_MESSAGE_SIZE, 0);
        const IPCMessageHeader header{MT_BSC_SECTION_COMMAND, static_cast<std::uint32_t>(command.size()), 0, 0, 0};
        std::memcpy(command.data(), &header, sizeof header);
        std::memcpy(command.data() + IPC_HEADER_SIZE, &implementId, 4);
        std::memcpy(command.data() + IPC_HEADER_SIZE + 4, &meterId, 4);
        command[IPC_HEADER_SIZE + 8] = static_cast<std::uint8_t>(states.size());
        command[IPC_HEADER_SIZE + 9] = 1;  // to be applied
        std::copy(states.begin(), states.end(), command.begin() + IPC_HEADER_SIZE + 10);
        commands.clear();
        ASSERT_EQ(MsgQSend(MsgQFindByName("FdImplementInterfacesQ"), command.data(), command.size(), 1000), 0);
        const auto sectionsAsCommanded = [&] {
            for (unsigned s = 0; s < states.size(); ++s)
                if (sprayer.SectionOn(s) != (states[s] == 1))
                    return false;
            return true;
        };
        EXPECT_TRUE(drive(
            [&] {
                for (const std::string& c : sprayer.TakeCommands())
                    commands.push_back(c);
                return sectionsAsCommanded();
            },
            10000))
            << program.Output();
        std::vector<std::string> setValues;
        for (const std::string& c : commands)
            if (c.rfind("command 3 ", 0) == 0)
                setValues.push_back(c);
        EXPECT_EQ(setValues,
                  std::vector<std::string>{"command 3 element 1 DDI 161 value 261 [13 00 A1 00 05 01 00 00]"});

        // Silent: aged out after 6 s, and the implement with it.
        stepped.FallSilent();
        EXPECT_TRUE(drive([&] { return held().devices == 0; }, 12000)) << program.Output();
        EXPECT_TRUE(drive([&] { return sprayer.StatusByte4() == 0; }, 2000));
        client.Stop();
        QuitAsTheWindowCloses();
        EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
    };
    scenario();
    if (SysMgrIsRunning()) {
        program.QuitAndDriveToTheEnd();
    }
}
