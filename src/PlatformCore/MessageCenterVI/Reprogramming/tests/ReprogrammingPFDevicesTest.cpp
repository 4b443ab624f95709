// "RpgPF" on its own thread with a hand-stepped clock: start messages as the
// reprogramming task sends them, the controllers' answers through the bus
// receiver's handler, and a consumer that hears the status and progress.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingPFDevices.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCan.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include "ErrorAnswers.hpp"
#include "RpgConsumer.hpp"
#include "UpdateCard.hpp"

namespace {

using testsupport::WaitFor;

class StatusConsumer : public rpg_test::RpgConsumer {
public:
    StatusConsumer()
        : RpgConsumer("RpgTestPFQ", {{ReprogrammingPFDevices::kQueueName, MT_RPG_DEVICE_STATUS},
                                     {ReprogrammingPFDevices::kQueueName, MT_RPG_PROGRESS}})
    {
    }
    std::vector<rpg_test::Heard> Statuses()
    {
        std::vector<rpg_test::Heard> out;
        for (const rpg_test::Heard& h : Peek())
            if (h.type == MT_RPG_DEVICE_STATUS)
                out.push_back(h);
        return out;
    }
};

class ReprogrammingPFDevicesTest : public rpg_test::UpdateRoot {
protected:
    void SetUp() override
    {
        UpdateRoot::SetUp();
        GetSyncComponent();
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        m_task = std::make_unique<ReprogrammingPFDevices>(
            [this](bool keycard, std::uint8_t address, const std::uint8_t (&frame)[8]) {
                std::array<std::uint8_t, 8> f;
                std::memcpy(f.data(), frame, 8);
                std::lock_guard guard(m_framesLock);
                m_frames.push_back({keycard, address, f});
                return true;
            });
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        m_consumerThread = std::make_unique<testsupport::TaskThread>(m_consumer);
        ASSERT_TRUE(WaitFor([this] {
            Step(2);
            return m_task->GetState() == IPC_TASK_INITIALIZED && m_task->GetSimpleDataConsumerListSize() == 2;
        }));
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 6; }, std::chrono::milliseconds(3000)))
            << m_manager.GetSimpleDataConsumerListSize();
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([] {
            Step(2);
            return (SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & COMP_REPROG_PF_DEVICES) != 0;
        })) << m_task->GetState();
        Write(Card() / "PF" / "app.hex", ":0400000001020304F2\r\n:00000001FF\r\n");
    }
    void TearDown() override
    {
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        WaitFor([this] {
            Step(10);
            return m_taskThread->Done() && m_consumerThread->Done();
        });
        m_taskThread->Join();
        m_consumerThread->Join();
        m_manager.End();
        m_managerThread->Join();
        m_task.reset();
        for (std::uint32_t flag : {SYNC_FLAG_INITIALIZED, SYNC_FLAG_RUNNING, SYNC_FLAG_ENABLED})
            for (CompMask_T bit : {COMP_REPROG_PF_DEVICES, COMP_PLATFORM_UI})
                SyncComponent::ResetSyncFlag(CompMaskLow(bit), CompMaskHigh(bit), flag);
        UpdateRoot::TearDown();
    }

    static void Step(std::uint32_t ms) { testsupport::SteppedTimerClock().Advance(ms); }

    static void Post(const RpgMessage& m)
    {
        ASSERT_EQ(MsgQSend(MsgQFindByName(ReprogrammingPFDevices::kQueueName), m.bytes, m.size, MSGQ_WAIT_FOREVER), 0);
    }
    static void StartApp(std::uint8_t address, const char* name)
    {
        RpgMessage m(MT_RPG_START_APP_SESSION, kRpgStartAppLength);
        m.Put<std::uint8_t>(20, address);
        m.Put<std::uint32_t>(24, 34);
        m.Put<std::uint16_t>(28, 1);
        m.Put<std::uint32_t>(32, 34);
        m.Put<const char*>(40, name);
        Post(m);
    }
    // A controller's answer as the bus receiver hands it over.
    static void Answer(std::uint8_t address, std::initializer_list<std::uint8_t> bytes)
    {
        std::uint8_t d[8] = {};
        std::size_t i = 0;
        for (std::uint8_t b : bytes)
            d[i++] = b;
        RpgTakeDeviceFrame(address, d, 8, false, 0, 0);
    }
    struct Frame {
        bool keycard;
        std::uint8_t address;
        std::array<std::uint8_t, 8> bytes;
    };
    std::vector<Frame> Frames()
    {
        std::lock_guard guard(m_framesLock);
        return m_frames;
    }
    std::size_t FramesTo(std::uint8_t address, std::uint8_t first, std::uint8_t second)
    {
        std::size_t n = 0;
        for (const Frame& f : Frames())
            n += f.address == address && f.bytes[0] == first && f.bytes[1] == second;
        return n;
    }
    bool StatusOf(std::uint8_t address, std::uint32_t status, std::uint32_t value)
    {
        for (const rpg_test::Heard& h : m_consumer.Statuses())
            if (h.bytes[21] == address && h.Word(24) == status && h.Word(28) == value)
                return true;
        return false;
    }

    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<ReprogrammingPFDevices> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
    StatusConsumer m_consumer;
    std::unique_ptr<testsupport::TaskThread> m_consumerThread;
    std::mutex m_framesLock;
    std::vector<Frame> m_frames;
};

// The task keeps its own copy of the name: the sender's text may go (its
// lists are emptied by the next check) while the session still needs it to
// start the language again.
TEST_F(ReprogrammingPFDevicesTest, TheFileNameOutlivesTheSendersText)
{
    auto name = std::make_unique<char[]>(32);
    std::strcpy(name.get(), "PF\\app.hex");
    RpgMessage m(MT_RPG_START_LANG_SESSION, kRpgStartLanguageLength);
    m.Put<std::uint8_t>(20, 0x1C);
    m.Put<std::uint32_t>(24, 70);
    m.Put<std::uint16_t>(28, 2);
    m.Put<std::uint32_t>(32, 34);
    m.Put<const char*>(40, name.get());
    Post(m);
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x1C, 'P', 0x01) == 1; }));
    std::memset(name.get(), 'x', 31);
    name.reset();
    // The controller asks for the language again: the file opens by the copy.
    Answer(0x1C, {0x50, 0x08, 0x00, 0x00});
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x1C, 'P', 0x01) == 2; }));
    Answer(0x1C, {0x50, 0x02, 0x00, 0x00});
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x1C, 'P', 0x03) > 0; }));
    Answer(0x1C, {0x50, 0x02, 0x00, 0x00});
    Answer(0x1C, {0x50, 0x02, 0x00, 0x00});
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x1C, 'P', 0x05) == 1; }));
    Answer(0x1C, {0x50, 0x02, 0x01, 0x00});
    ASSERT_TRUE(WaitFor([this] { return StatusOf(0x1C, PF_STATUS_DONE, 0); }));
    for (const Frame& f : Frames())
        EXPECT_TRUE(f.keycard);
    EXPECT_FALSE(StatusOf(0x1C, PF_STATUS_FAILED, 12));
}

// Every failure answer of the controllers reaches the consumers as status 8
// with its code.
TEST_F(ReprogrammingPFDevicesTest, EveryErrorCodeReachesTheDeviceStatus)
{
    // The bus receiver passes on session answers (0x19 and 0x50) alone.
    auto passed = [](const rpg_test::ErrorAnswer& r) { return r.d0 == 0x19 || r.d0 == 0x50; };
    std::uint8_t address = 0x20;
    for (const rpg_test::ErrorAnswer& r : rpg_test::kErrorAnswers) {
        if (!passed(r))
            continue;
        StartApp(address, "PF\\app.hex");
        ASSERT_TRUE(WaitFor([&] { return FramesTo(address, 0x29, 'P') == 1; }));
        Answer(address, {r.d0, r.d1, r.d2, 0x00});
        ++address;
    }
    address = 0x20;
    for (const rpg_test::ErrorAnswer& r : rpg_test::kErrorAnswers) {
        if (!passed(r))
            continue;
        EXPECT_TRUE(WaitFor([&] { return StatusOf(address, PF_STATUS_FAILED, r.code); }))
            << std::hex << int(r.d0) << " " << int(r.d1) << " " << int(r.d2);
        ++address;
    }
}

// Answers shorter than the fields the session reads are not passed on.
TEST_F(ReprogrammingPFDevicesTest, AShortAnswerIsIgnored)
{
    StartApp(0x30, "PF\\app.hex");
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x30, 0x29, 'P') == 1; })) << testsupport::HistoryText(RpgHistory());
    const std::uint8_t shortReady[3] = {0x19, 0x00, 0x00};
    RpgTakeDeviceFrame(0x30, shortReady, 3, false, 0, 0);
    const std::uint8_t shortFailure[2] = {0x19, 0x03};
    RpgTakeDeviceFrame(0x30, shortFailure, 2, false, 0, 0);
    Answer(0x30, {0x19, 0x00, 0x00, 0x00});
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x30, 0x29, 'E') == 1; }));
    EXPECT_TRUE(m_consumer.Statuses().empty());
}

// Refused starts report status 8 with their code and send nothing.
TEST_F(ReprogrammingPFDevicesTest, RefusedStartsReportTheirCode)
{
    Write(Card() / "PF" / "sum.hex", ":0400000001020304F3\r\n:00000001FF\r\n");
    StartApp(0x40, "PF\\missing.hex");
    StartApp(0x41, "PF\\sum.hex");
    StartApp(0x42, "..\\..\\outside.hex");
    ASSERT_TRUE(WaitFor([this] { return StatusOf(0x40, PF_STATUS_FAILED, 12); }));
    ASSERT_TRUE(WaitFor([this] { return StatusOf(0x41, PF_STATUS_FAILED, 44); }));
    ASSERT_TRUE(WaitFor([this] { return StatusOf(0x42, PF_STATUS_FAILED, 12); }));
    EXPECT_TRUE(Frames().empty());
}

// The task's own 10 s supervision ends a silent session with 61 after more
// than 20 s and at most 30 s.
TEST_F(ReprogrammingPFDevicesTest, ASilentControllerTimesOutOnTheSupervision)
{
    StartApp(0x50, "PF\\app.hex");
    ASSERT_TRUE(WaitFor([this] { return FramesTo(0x50, 0x29, 'P') == 1; }));
    const std::uint32_t start = TimerServiceGetTimestamp();
    for (int n = 0; n < 30 && !StatusOf(0x50, PF_STATUS_FAILED, PF_ERR_TIMEOUT); ++n) {
        Step(1000);
        WaitFor([this] { return StatusOf(0x50, PF_STATUS_FAILED, PF_ERR_TIMEOUT); }, std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WaitFor([this] { return StatusOf(0x50, PF_STATUS_FAILED, PF_ERR_TIMEOUT); }));
    const std::vector<rpg_test::Heard> statuses = m_consumer.Statuses();
    ASSERT_EQ(statuses.size(), 1u);
    const std::int32_t after = TimestampDiff(statuses[0].at, start);
    EXPECT_GT(after, 20000);
    EXPECT_LE(after, 30000 + 1000);
}

}  // namespace
