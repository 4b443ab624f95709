#include "FileServerRequests.hpp"

#include "FileServer/ISOFSFileCommands.hpp"
#include "FileServer/ISOFSFileIOTask.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TestSupport/SystemManagerStandIn.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

using namespace fstest;
using testsupport::WaitFor;

// Reuses a queue that already has the name, since the fixture does not delete it afterwards. The
// message size of 64 matches the buffers in Drain and Next.
std::uint32_t NamedQueue(const char* name)
{
    std::uint32_t q = MsgQFindByName(name);
    if (q == 0) {
        q = MsgQCreate(50, 64);
        MsgQSetName(q, name);
    }
    return q;
}

// What reached the communication task's queue.
struct Received {
    std::uint32_t type = 0;
    std::uint32_t openHandles = 0;
    std::uint32_t volumeState = 0;
    ISOFSCommand* command = nullptr;
};

class FileTask : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSSetDataRoot(m_root.Str());
        std::filesystem::create_directories(Card());
        m_comm = NamedQueue(IPCGetObjectName(IPC_ISOFS_COMM_QUEUE_ID));
        // The named queue may still hold messages of an earlier fixture, which Next would take for
        // answers of this one.
        Drain();
        ISOFSSetCommQueueId(m_comm);
        GetSyncComponent();
        // No communication task runs here, so its running flag is set by hand before the file task
        // is created.
        SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISO_FS_COMM_TASK), CompMaskHigh(COMP_ISO_FS_COMM_TASK),
                                   SYNC_FLAG_RUNNING);
        m_managerThread = std::make_unique<testsupport::TaskThread>(m_manager);
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetState() >= IPC_TASK_INITIALIZED; }));
        m_task = std::make_unique<ISOFSFileIOTask>([] { return FSMediaStats{}; });
        m_taskThread = std::make_unique<testsupport::TaskThread>(*m_task);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_INITIALIZED; }));
        // The task commands, the apps-data availability and the card state.
        ASSERT_TRUE(WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == kSubscriptions; }))
            << m_manager.GetSimpleDataConsumerListSize();
        // Sent only after all subscriptions are counted, because a task that has not subscribed
        // yet could miss the start command and the wait below would time out.
        m_manager.SendSimpleMessage(MT_TASK_START_COMMAND);
        ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_RUNNING; }));
    }

    void TearDown() override
    {
        // TearDown also runs when an ASSERT in SetUp has failed, possibly before the task's thread
        // was made. The manager's thread needs no such check, being made before the first ASSERT.
        if (m_taskThread != nullptr) {
            m_manager.SendSimpleMessage(MT_TASK_QUIT_COMMAND);
            m_taskThread->Join();
        }
        WaitFor([this] { return m_manager.GetSimpleDataConsumerListSize() == 0; });
        m_manager.End();
        m_managerThread->Join();
        ISOFSSetCommQueueId(0);
        // The task works on raw pointers to these commands, so they may go only after its thread
        // has been joined.
        m_commands.clear();
    }

    std::filesystem::path Card() const { return m_root.Path() / "Hard Disk"; }
    std::filesystem::path Volume() const { return Card() / "FileServer"; }

    void Drain()
    {
        std::uint8_t buf[64];
        while (MsgQReceive(m_comm, buf, sizeof buf, 0) > 0) {
        }
    }

    void Card(std::uint32_t state)
    {
        std::uint8_t message[64] = {};
        const IPCMessageHeader header{MT_SYS_MGR_EXTMEDIA_STATUS, 64, 0, 0, 0};
        std::memcpy(message, &header, sizeof header);
        // The state goes to byte 20, the offset at which Next also finds the first word after the
        // header.
        std::memcpy(message + 20, &state, 4);
        ASSERT_EQ(MsgQSend(m_task->GetQueueId(), message, sizeof message, 1000), 0);
    }

    // A request checked as the communication task does, handed to the task.
    ISOFSCommand* Post(const Bytes& request)
    {
        ISOProcessDataMessage message;
        message.SetDataLength(static_cast<std::uint32_t>(request.size()));
        std::memcpy(message.GetData(), request.data(), request.size());
        // The fixture stays the owner and the queue carries only the address. Growth of the vector
        // moves the unique_ptr, not the command, so addresses already posted stay valid.
        m_commands.push_back(ISOFSMakeCommand(nullptr, message));
        ISOFSCommand* command = m_commands.back().get();
        // Only commands with a path need it resolved against the card; the others are posted
        // unchanged.
        if (auto* path = dynamic_cast<ISOFSPathCommand*>(command))
            path->SetPath(ISOFSResolvePath("\\\\CFCARD", path->GetPath()));
        auto msg = IPCMakeMessage<ISOFSObjectMessage>(MT_ISOFS_COMMAND);
        ISOFSPutPointer(msg.Object, command);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns one.
        EXPECT_EQ(MsgQSend(m_task->GetQueueId(), &msg, sizeof msg, 1000), 0);
        return command;
    }

    void CloseHandles(std::vector<std::uint8_t> handles)
    {
        auto msg = IPCMakeMessage<ISOFSCloseHandlesMessage>(MT_ISOFS_CLOSE_HANDLES);
        msg.Count = static_cast<std::uint32_t>(handles.size());
        // Ownership of the array passes to the task with the message, so the fixture does not
        // delete it.
        auto* list = new std::uint8_t[handles.size()];
        std::memcpy(list, handles.data(), handles.size());
        ISOFSPutPointer(msg.List, list);
        EXPECT_EQ(MsgQSend(m_task->GetQueueId(), &msg, sizeof msg, 1000), 0);
    }

    Received Next()
    {
        std::uint8_t buf[64] = {};
        const int n = MsgQReceive(m_comm, buf, sizeof buf, 10000);
        Received r;
        // On a time-out the result keeps type 0 and a null command, so the caller's comparison
        // fails instead of the test hanging.
        if (n <= 0)
            return r;
        const IPCMessage message(buf, std::size_t(n));
        r.type = message.Type();
        if (r.type == MT_ISOFS_VOLUME_STATUS) {
            EXPECT_EQ(n, 28);
            r.openHandles = message.Word(20);
            r.volumeState = message.Word(24);
        } else if (r.type == MT_ISOFS_COMMAND) {
            EXPECT_EQ(n, 28);
            r.command = ISOFSGetPointer<ISOFSCommand>(message.As<ISOFSObjectMessage>().Object);
        }
        return r;
    }

    void ExpectStatus(std::uint32_t openHandles, std::uint32_t volumeState)
    {
        const Received r = Next();
        EXPECT_EQ(r.type, MT_ISOFS_VOLUME_STATUS);
        EXPECT_EQ(r.openHandles, openHandles);
        EXPECT_EQ(r.volumeState, volumeState);
    }

    void ExpectReturned(ISOFSCommand* command, std::int32_t error)
    {
        const Received r = Next();
        EXPECT_EQ(r.type, MT_ISOFS_COMMAND);
        EXPECT_EQ(r.command, command);
        // Read only after the command has come back through the queue; until then the task's
        // thread may still be writing it.
        EXPECT_EQ(command->GetErrorCode(), error);
    }

    // SetUp waits for exactly this number, so it has to change along with the task's
    // subscriptions.
    static constexpr std::size_t kSubscriptions = 5;

    // Members are destroyed in reverse order: each thread is declared after the object it runs and
    // so goes first, and the directory goes last.
    testsupport::TempDir m_root{"fileserver-task"};
    std::uint32_t m_comm = 0;
    testsupport::SystemManagerStandIn m_manager;
    std::unique_ptr<testsupport::TaskThread> m_managerThread;
    std::unique_ptr<ISOFSFileIOTask> m_task;
    std::unique_ptr<testsupport::TaskThread> m_taskThread;
    std::vector<std::unique_ptr<ISOFSCommand>> m_commands;
};

TEST_F(FileTask, FollowsTheCardAndHandsEveryCommandBack)
{
    // A card without the folder gets it.
    Card(3);
    ExpectStatus(0, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Volume()));

    // A repeated presence report changes nothing: the next thing out is the
    // open's report, then the open itself.
    Card(1);
    ISOFSCommand* open = Post(Open(1, 0x06, "A.TXT"));
    ExpectStatus(1, 0);
    ExpectReturned(open, 0);
    EXPECT_EQ(static_cast<ISOFSCmdOpenFile*>(open)->GetNewHandle(), 1);
    ISOFSCommand* second = Post(Open(2, 0, "A.TXT"));
    ExpectStatus(2, 0);
    ExpectReturned(second, 0);

    // A dropped client's handles.
    CloseHandles({1});
    ExpectStatus(1, 0);

    // Removal closes everything and reports it.
    Card(0);
    ExpectStatus(0, 1);
    // Handle 2 was still open at the removal, and two equal reports are expected; leaving one
    // unread would shift all that follows.
    ExpectStatus(0, 1);

    // Unusable: not executed but handed back, and the list is only released.
    std::filesystem::remove_all(Volume());
    ExpectReturned(Post(Open(3, 0x06, "B.TXT")), ISOFS_OTHER_ERROR);
    CloseHandles({2});
    Card(3);
    ExpectStatus(0, 0);
    EXPECT_TRUE(std::filesystem::is_directory(Volume()));
    EXPECT_FALSE(std::filesystem::exists(Volume() / "B.TXT"));

    ISOFSCommand* third = Post(Open(4, 0x06, "C.TXT"));
    ExpectStatus(1, 0);
    ExpectReturned(third, 0);
    // Handles 1 and 2 went to A.TXT. The open of B.TXT was never executed and used up no number,
    // and the card's removal did not restart the count, so this one is 3.
    EXPECT_EQ(static_cast<ISOFSCmdOpenFile*>(third)->GetNewHandle(), 3);

    // Stop closes everything; numbering starts again.
    m_manager.SendSimpleMessage(MT_TASK_STOP_COMMAND);
    ExpectStatus(0, 0);
    ASSERT_TRUE(WaitFor([this] { return m_task->GetState() == IPC_TASK_STOPPED; }));
}

}  // namespace
