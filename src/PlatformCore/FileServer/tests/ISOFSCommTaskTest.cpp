// Both tasks of the file server on their own threads, the network stood in
// by a recorder: requests go in as the receiver posts them, answers come out
// as the binding would send them.
#include "FileServerRequests.hpp"

#include "FileServer/ISOFSCommTask.hpp"
#include "FileServer/ISOFSFileIOTask.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace fstest;
using testsupport::WaitFor;

struct Sent {
    std::uint8_t destination;
    Bytes data;
};

// The network as the communication task sees it: no node, sends recorded.
class RecordingNetwork : public ISOFSNetwork {
public:
    struct Record {
        std::mutex lock;
        std::vector<Sent> sent;
    };
    explicit RecordingNetwork(Record& record) : m_record(record) {}
    bool Initialize(std::uint32_t) override { return true; }
    bool Start(bool) override { return true; }
    void Stop() override {}
    void Close() override {}
    void Send(const ISOProcessDataMessage& message) override
    {
        std::lock_guard lock(m_record.lock);
        m_record.sent.push_back({message.destination, Bytes(message.GetData(), message.GetData() + message.dataLength)});
    }
    std::uint8_t Node() const override { return 254; }

private:
    Record& m_record;
};

class FileServerTasks : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        std::filesystem::create_directories(Card());
        GetSyncComponent();
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        m_comm = std::make_unique<ISOFSCommTask>(std::make_unique<RecordingNetwork>(m_record));
        m_commThread = std::make_unique<testsupport::TaskThread>(*m_comm);
        m_file = std::make_unique<ISOFSFileIOTask>([] { return FSMediaStats{}; });
        m_fileThread = std::make_unique<testsupport::TaskThread>(*m_file);
        ASSERT_TRUE(WaitFor([this] {
            return m_comm->GetState() == IPC_TASK_INITIALIZED && m_file->GetState() == IPC_TASK_INITIALIZED;
        }));
        // The task commands of both, the apps-data availability and the card
        // state of the file task.
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == kSubscriptions; }))
            << m_manager.GetSimpleDataConsumerListSize();
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([this] {
            return m_comm->GetState() == IPC_TASK_RUNNING && m_file->GetState() == IPC_TASK_RUNNING;
        }));
        CardState(3);
    }

    void TearDown() override
    {
        m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
        if (m_fileThread)
            m_fileThread->Join();
        if (m_commThread)
            m_commThread->Join();
        WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 0; });
        m_manager.End();
        m_managerThread->Join();
        m_file.reset();
        m_comm.reset();
        ISOFSSetCommQueueId(0);
        ISOFSSetFileIOQueueId(0);
    }

    std::filesystem::path Card() const { return m_root.Path() / "Hard Disk"; }
    std::filesystem::path Volume() const { return Card() / "FileServer"; }

    void CardState(std::uint32_t state)
    {
        std::uint8_t message[64] = {};
        const IPCMessageHeader header{MT_SYS_MGR_EXTMEDIA_STATUS, 64, 0, 0, 0};
        std::memcpy(message, &header, sizeof header);
        std::memcpy(message + 20, &state, 4);
        ASSERT_EQ(MsgQSend(m_file->GetQueueId(), message, sizeof message, 1000), 0);
    }

    // A request as the receiver posts it.
    void Ask(std::uint8_t node, const Bytes& request)
    {
        auto* message = new ISOProcessDataMessage;
        message->source = node;
        message->pgn = 0xAA00;
        ASSERT_EQ(message->SetDataLength(static_cast<std::uint32_t>(request.size())), 1);
        std::memcpy(message->GetData(), request.data(), request.size());
        auto msg = IPCMakeMessage<ISOFSObjectMessage>(MT_ISOFS_REQUEST);
        ISOFSPutPointer(msg.Object, message);
        ASSERT_EQ(MsgQSend(m_comm->GetQueueId(), &msg, sizeof msg, 1000), 0);
    }

    std::vector<Bytes> AnswersTo(std::uint8_t node)
    {
        std::lock_guard lock(m_record.lock);
        std::vector<Bytes> answers;
        for (const Sent& sent : m_record.sent)
            if (sent.destination == node)
                answers.push_back(sent.data);
        return answers;
    }

    // Waits for the node's count-th answer and gives it.
    Bytes Answer(std::uint8_t node, std::size_t count)
    {
        EXPECT_TRUE(WaitFor([&] { return AnswersTo(node).size() >= count; })) << "node " << int(node);
        const std::vector<Bytes> answers = AnswersTo(node);
        return answers.size() >= count ? answers[count - 1] : Bytes{};
    }

    // Once the server takes requests: a properties request is answered.
    void WaitUntilServing(std::uint8_t node)
    {
        for (int i = 0; i < 100 && AnswersTo(node).empty(); ++i) {
            Ask(node, Frame({0x01}));
            WaitFor([&] { return !AnswersTo(node).empty(); }, std::chrono::milliseconds(100));
        }
        ASSERT_FALSE(AnswersTo(node).empty());
    }

    // Waits until the communication task is through with every message
    // queued for it so far: the expiry of a timer it does not own, queued
    // behind them, is taken only then.
    void CommTaskCaughtUp()
    {
        std::uint8_t message[24] = {};
        const IPCMessageHeader header{MT_TIMER_EXPIRED, sizeof message, 0, 0, 0};
        std::memcpy(message, &header, sizeof header);
        const std::uint32_t otherTimer = ISOFSCommTask::kStatusTimerId + 1;
        std::memcpy(message + 20, &otherTimer, 4);
        const std::uint32_t queue = m_comm->GetQueueId();
        ASSERT_EQ(MsgQSend(queue, message, sizeof message, 1000), 0);
        ASSERT_TRUE(WaitFor([queue] { return MsgQGetCount(queue) == 0; }));
    }

    std::vector<Bytes> Statuses()
    {
        std::lock_guard lock(m_record.lock);
        std::vector<Bytes> statuses;
        for (const Sent& sent : m_record.sent)
            if (sent.destination == 255 && sent.data[0] == 0x00)
                statuses.push_back(sent.data);
        return statuses;
    }

    static constexpr std::size_t kSubscriptions = 8;

    testsupport::TempDir m_root{"fileserver-tasks"};
    RecordingNetwork::Record m_record;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<ISOFSCommTask> m_comm;
    std::unique_ptr<testsupport::TaskThread> m_commThread;
    std::unique_ptr<ISOFSFileIOTask> m_file;
    std::unique_ptr<testsupport::TaskThread> m_fileThread;
};

TEST_F(FileServerTasks, AFileIsWrittenAndReadBackThroughBothTasks)
{
    WaitUntilServing(1);
    std::size_t seen = AnswersTo(1).size();
    Ask(1, Open(1, 0x05, "DATA.TXT"));
    const Bytes opened = Answer(1, ++seen);
    ASSERT_EQ(opened.size(), 8u);
    ASSERT_EQ(opened[2], 0);
    const std::uint8_t handle = opened[3];
    Ask(1, Write(2, handle, "abc"));
    EXPECT_EQ(Answer(1, ++seen), (Bytes{0x23, 2, 0, 3, 0, 0xFF, 0xFF, 0xFF}));
    Ask(1, Close(3, handle));
    EXPECT_EQ(Answer(1, ++seen), Error(0x24, 3, 0));
    EXPECT_EQ(testsupport::ReadFileBytes(Volume() / "DATA.TXT"), "abc");
    Ask(1, Open(4, 0x00, "data.txt"));
    const Bytes again = Answer(1, ++seen);
    ASSERT_EQ(again[2], 0);
    Ask(1, Read(5, again[3], 3));
    EXPECT_EQ(Answer(1, ++seen), Frame(Cat({0x22, 5, 0, 3, 0}, Text("abc"))));

    // The status timer has waited the 6 s since the card came: the file
    // held open is counted; the client that holds it without maintenance
    // loses it at the third tick after.
    const std::size_t before = Statuses().size();
    testsupport::SteppedTimerClock().Advance(6000);
    ASSERT_TRUE(WaitFor([&] { return Statuses().size() > before; }));
    EXPECT_EQ(Statuses().back(), (Bytes{0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // The task starts the status period only after it sent that status: the
    // clock moved on before would leave the period a step behind.
    ASSERT_NO_FATAL_FAILURE(CommTaskCaughtUp());
    for (int tick = 1; tick <= 3; ++tick) {
        const std::size_t seenStatuses = Statuses().size();
        testsupport::SteppedTimerClock().Advance(2000);
        ASSERT_TRUE(WaitFor([&] { return Statuses().size() > seenStatuses; })) << tick;
    }
    // The close list reaches the file task, whose report shows in the next.
    ASSERT_TRUE(WaitFor([&] {
        const std::size_t seenStatuses = Statuses().size();
        testsupport::SteppedTimerClock().Advance(2000);
        WaitFor([&] { return Statuses().size() > seenStatuses; });
        return Statuses().back()[2] == 0;
    }));
    // Its handle went with it: a read names a handle it does not hold. It
    // opens the file again, and a read past the end gives what is there.
    Ask(1, Read(6, again[3], 3));
    EXPECT_EQ(Answer(1, ++seen), Error(0x22, 6, 5));
    Ask(1, Open(7, 0x00, "DATA.TXT"));
    const Bytes reopened = Answer(1, ++seen);
    ASSERT_EQ(reopened.size(), 8u);
    ASSERT_EQ(reopened[2], 0);
    Ask(1, Read(8, reopened[3], 10));
    EXPECT_EQ(Answer(1, ++seen), Frame(Cat({0x22, 8, 0, 3, 0}, Text("abc"))));
    Ask(1, Read(9, reopened[3], 10));
    EXPECT_EQ(Answer(1, ++seen), Error(0x22, 9, 45));
}

// Clients that do not wait for their answers, and a card pulled while
// commands wait in the file task's queue: each request is answered once at
// most, and nothing is touched after it is gone (run under ASan and TSan).
TEST_F(FileServerTasks, HurriedClientsAndAPulledCardLeaveNothingBehind)
{
    WaitUntilServing(1);
    for (std::uint8_t node = 10; node < 30; ++node) {
        Ask(node, Open(1, 0x06, "F" + std::to_string(node) + ".TXT"));
        Ask(node, GetCurrentDirectory(2));
    }
    for (std::uint8_t node = 10; node < 30; ++node) {
        ASSERT_TRUE(WaitFor([&] { return AnswersTo(node).size() == 2; })) << int(node);
        for (const Bytes& answer : AnswersTo(node))
            EXPECT_TRUE(answer[0] == 0x20 ? answer[2] == 0 : answer[2] == 0 || answer[2] == 44) << int(answer[2]);
    }

    for (std::uint8_t node = 40; node < 60; ++node)
        Ask(node, Open(1, 0x06, "G" + std::to_string(node) + ".TXT"));
    CardState(0);
    CardState(3);
    // Whatever was executed before the card went, every client is served
    // afresh once it is back.
    for (std::uint8_t node = 40; node < 60; ++node) {
        const std::size_t before = AnswersTo(node).size();
        EXPECT_LE(before, 1u);
        bool served = false;
        for (int attempt = 0; attempt < 100 && !served; ++attempt) {
            Ask(node, GetCurrentDirectory(static_cast<std::uint8_t>(10 + attempt)));
            served = WaitFor([&] { return AnswersTo(node).size() > before; }, std::chrono::milliseconds(100));
        }
        EXPECT_TRUE(served) << int(node);
    }
}

}  // namespace
