// The communication side of the file server without a thread or a bus: its
// answers, status messages and close lists are recorded, its status timer is
// stepped by hand, and the file task's work is done by the real card code in
// between, as the file task would do it.
#include "FileServerCard.hpp"

#include "FileServer/ISOFSRequestHandler.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace fstest;

struct Sent {
    std::uint8_t destination;
    Bytes data;
    bool operator==(const Sent&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    out << int(sent.destination) << ":";
    for (std::uint8_t b : sent.data)
        out << ' ' << std::hex << int(b) << std::dec;
    return out;
}

// The bus, the file task's queue and the timer service as the handler sees
// them.
struct Wire : ISOFSCommOutput {
    void SendMessage(const ISOProcessDataMessage& message) override
    {
        EXPECT_EQ(message.pgn, 0xAB00u);
        EXPECT_EQ(message.priority, 7u);
        sent.push_back({message.destination, Bytes(message.GetData(), message.GetData() + message.dataLength)});
    }
    bool ForwardCommand(ISOFSCommand* command) override
    {
        if (refuse)
            return false;
        forwarded.push_back(command);
        return true;
    }
    bool SendCloseHandles(std::uint32_t count, std::unique_ptr<std::uint8_t[]> list) override
    {
        closes.emplace_back(list.get(), list.get() + count);
        return true;
    }
    void StartStatusTimer(std::uint32_t type, std::uint32_t durationMs) override
    {
        timerType = type;
        timerDuration = durationMs;
        timerLeft = durationMs;
    }
    void StopStatusTimer() override { timerType = 0; }

    std::vector<Sent> sent;
    std::deque<ISOFSCommand*> forwarded;
    std::vector<Bytes> closes;
    bool refuse = false;
    std::uint32_t timerType = 0;
    std::uint32_t timerDuration = 0;
    std::uint32_t timerLeft = 0;
};

Bytes Status(std::uint8_t busy, std::uint8_t open) { return {0x00, busy, open, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }

// One status message to everyone and nothing else.
std::vector<Sent> StatusAlone(std::uint8_t busy, std::uint8_t open) { return {{255, Status(busy, open)}}; }

class RequestHandler : public FileServerCard {
protected:
    void SetUp() override
    {
        FileServerCard::SetUp();
        m_handler.SetReady(true);
        PassReports();
        m_wire.sent.clear();
    }

    // A request from the client with that node index.
    void Ask(std::uint8_t node, const Bytes& request)
    {
        ISOProcessDataMessage message;
        message.source = node;
        message.destination = 0;
        message.pgn = 0xAA00;
        ASSERT_EQ(message.SetDataLength(static_cast<std::uint32_t>(request.size())), 1);
        std::memcpy(message.GetData(), request.data(), request.size());
        m_handler.HandleRequest(message);
    }

    // The file task's turn: every forwarded command executed and handed
    // back, its volume reports first, as they arrive on the queue.
    void RunFileTask()
    {
        while (!m_wire.forwarded.empty()) {
            ISOFSCommand* command = m_wire.forwarded.front();
            m_wire.forwarded.pop_front();
            if (m_io->IsVolumeUsable()) {
                m_io->ExecuteCommand(command);
            } else {
                command->SetErrorCode(ISOFS_OTHER_ERROR);
                m_out.ReturnCommand(command);
            }
            PassReports();
            for (ISOFSCommand* returned : m_out.returned)
                m_handler.OnCommandDone(returned);
            m_out.returned.clear();
        }
        for (const Bytes& list : m_wire.closes) {
            m_io->CloseHandleList(static_cast<std::uint32_t>(list.size()), list.data());
            PassReports();
        }
        m_wire.closes.clear();
    }

    void PassReports()
    {
        for (const auto& [open, state] : m_out.reports)
            m_handler.OnVolumeStatus(open, state);
        m_out.reports.clear();
    }

    // Time passes on the status timer.
    void Step(std::uint32_t ms)
    {
        while (ms > 0 && m_wire.timerType != 0) {
            if (ms < m_wire.timerLeft) {
                m_wire.timerLeft -= ms;
                return;
            }
            ms -= m_wire.timerLeft;
            if (m_wire.timerType == 1)
                m_wire.timerType = 0;
            else
                m_wire.timerLeft = m_wire.timerDuration;
            m_handler.OnStatusTimer();
        }
    }

    // What went to the node since the last look, status messages left out.
    std::vector<Bytes> AnswersTo(std::uint8_t node)
    {
        std::vector<Bytes> answers;
        for (const Sent& sent : m_wire.sent)
            if (sent.destination == node)
                answers.push_back(sent.data);
        m_wire.sent.clear();
        return answers;
    }

    std::vector<Sent> TakeSent()
    {
        std::vector<Sent> sent = std::move(m_wire.sent);
        m_wire.sent.clear();
        return sent;
    }

    // Opens the path for the node and hands back the new handle.
    std::uint8_t OpenFor(std::uint8_t node, std::uint8_t tan, const std::string& path)
    {
        Ask(node, Open(tan, 0x06, path));
        RunFileTask();
        const std::vector<Bytes> answers = AnswersTo(node);
        EXPECT_EQ(answers.size(), 1u);
        if (answers.size() != 1 || answers[0].size() < 4 || answers[0][2] != 0)
            return 0;
        return answers[0][3];
    }

    Wire m_wire;
    ISOFSRequestHandler m_handler{m_wire};
};

TEST_F(RequestHandler, EachRequestIsAnsweredAsItsFunctionCodeSays)
{
    Put("A.TXT", "hello");
    struct Case {
        const char* name;
        Bytes request;
        Bytes answer;
    };
    const std::vector<Case> cases = {
        {"properties", Frame({0x01}), {0x01, 0x01, 0x14, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"unknown function", Frame({0x25, 9}), Error(0x25, 9, 12)},
        // No transaction number: status, time before removal, then the error.
        {"volume status", Frame({0x02, 0x00, 0x08, 0x00, '\\', '\\', 'C', 'F'}),
         {0x02, 0xFF, 0xFF, 12, 0x00, 0x00, 0xFF, 0xFF}},
        // A node without a record holds no handle.
        {"seek without a record", Seek(3, 1, 0, 0), Error(0x21, 3, 5)},
        {"read without a record", Read(4, 1, 10), Error(0x22, 4, 5)},
        {"write without a record", Write(5, 1, "x"), Error(0x23, 5, 5)},
        {"close without a record", Close(6, 1), Error(0x24, 6, 5)},
        {"empty path", Open(7, 0, ""), Error(0x20, 7, 44)},
        {"path longer than the frame", Frame({0x11, 8, 5, 0, 'A', 'B', 'C', 'D'}), Error(0x11, 8, 44)},
        {"above the root", PathRequest(0x11, 9, ".."), Error(0x11, 9, 7)},
        {"the volume's name again", PathRequest(0x11, 10, "\\\\CFCARD\\"), Error(0x11, 10, 7)},
        {"move from above the root", Move(11, "..\\A.TXT", "B.TXT"), Error(0x30, 11, 6)},
        {"move to above the root", Move(12, "A.TXT", "..\\B.TXT"), Error(0x30, 12, 7)},
        {"move within the volume", Move(13, "A.TXT", "B.TXT"), Error(0x30, 13, 12)},
        {"delete", FlagPathRequest(0x31, 14, 0, "A.TXT"), Error(0x31, 14, 12)},
        // A folder's size is the number of its entries.
        {"attributes of the root", PathRequest(0x32, 15, "\\\\CFCARD"),
         {0x32, 15, 0x00, 0x38, 0x01, 0x00, 0x00, 0x00}},
    };
    std::uint8_t node = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ask(node, c.request);
        RunFileTask();
        EXPECT_EQ(AnswersTo(node), std::vector<Bytes>{c.answer});
        ++node;
    }
    // Properties make a record; requests that need one and find none do not.
    EXPECT_NE(m_handler.Clients().Find(1), nullptr);
    EXPECT_EQ(m_handler.Clients().Find(3), nullptr);
    EXPECT_EQ(m_handler.Clients().Find(4), nullptr);
    EXPECT_EQ(m_handler.Clients().Find(7), nullptr);
    EXPECT_TRUE(std::filesystem::exists(Volume() / "A.TXT"));
    EXPECT_FALSE(std::filesystem::exists(Volume() / "B.TXT"));
}

TEST_F(RequestHandler, AHandleServesOnlyTheClientThatOpenedIt)
{
    Put("A.TXT", "hello");
    const std::uint8_t handle = OpenFor(1, 1, "A.TXT");
    ASSERT_NE(handle, 0);
    Ask(2, Frame({0x01}));
    AnswersTo(2);
    Ask(2, Seek(1, handle, 0, 2));
    EXPECT_TRUE(m_wire.forwarded.empty());
    EXPECT_EQ(AnswersTo(2), std::vector<Bytes>{Error(0x21, 1, 5)});

    Ask(1, Read(2, handle, 3));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Cat({0x22, 2, 0, 3, 0}, Text("hel"))});
    Ask(1, Close(3, handle));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x24, 3, 0)});
    EXPECT_TRUE(m_handler.Clients().Find(1)->GetOpenHandles().empty());
    Ask(1, Read(4, handle, 3));
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x22, 4, 5)});
}

TEST_F(RequestHandler, ARepeatedRequestIsAnsweredAgainNotExecutedAgain)
{
    Put("A.TXT", "hello");
    const std::uint8_t handle = OpenFor(1, 1, "A.TXT");
    Ask(1, Read(2, handle, 2));
    RunFileTask();
    const std::vector<Bytes> first = AnswersTo(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], Frame(Cat({0x22, 2, 0, 2, 0}, Text("he"))));
    // The same read again: the same bytes, and the file position stays.
    Ask(1, Read(2, handle, 2));
    EXPECT_TRUE(m_wire.forwarded.empty());
    EXPECT_EQ(AnswersTo(1), first);
    // The same number on another request, or on the same with other
    // content: refused, not executed, and the last stays the one repeated.
    for (const Bytes& other : {Seek(2, handle, 0, 0), Read(2, handle, 3), Read(2, handle, 2, 1)}) {
        Ask(1, other);
        EXPECT_TRUE(m_wire.forwarded.empty());
        EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(other[0], 2, 46)});
    }
    Ask(1, Read(2, handle, 2));
    EXPECT_EQ(AnswersTo(1), first);
    Ask(1, Read(3, handle, 3));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Cat({0x22, 3, 0, 3, 0}, Text("llo"))});
}

// A client that does not wait for its answer: the command the file task
// holds is kept, the newcomer refused, and the held one answered in turn.
TEST_F(RequestHandler, ANewRequestWhileTheFileTaskHoldsTheLastIsRefused)
{
    Put("A.TXT", "hello");
    Ask(1, Open(1, 0x00, "A.TXT"));
    ASSERT_EQ(m_wire.forwarded.size(), 1u);
    Ask(1, GetCurrentDirectory(2));
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x10, 2, 44)});
    ASSERT_EQ(m_wire.forwarded.size(), 1u);
    RunFileTask();
    const std::vector<Bytes> answers = AnswersTo(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Bytes(answers[0].begin(), answers[0].begin() + 3), (Bytes{0x20, 1, 0}));
    EXPECT_EQ(m_handler.Clients().Find(1)->GetOpenHandles().size(), 1u);
}

TEST_F(RequestHandler, ChangingDirectoryMovesTheClientOnly)
{
    std::filesystem::create_directories(Volume() / "LOG");
    Ask(1, PathRequest(0x11, 1, "log"));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x11, 1, 0)});
    Ask(1, GetCurrentDirectory(2));
    Ask(2, GetCurrentDirectory(1));
    RunFileTask();
    EXPECT_EQ(m_handler.Clients().Find(1)->GetCurrentDirectory(), "\\\\CFCARD\\LOG");
    EXPECT_EQ(m_handler.Clients().Find(2)->GetCurrentDirectory(), "\\\\CFCARD");
    // Missing: the directory stays.
    Ask(1, PathRequest(0x11, 3, "NONE"));
    RunFileTask();
    EXPECT_EQ(m_handler.Clients().Find(1)->GetCurrentDirectory(), "\\\\CFCARD\\LOG");
}

TEST_F(RequestHandler, StatusFollowsTheVolumeAndTheBusyBits)
{
    // The file task has not reported a usable volume: nothing is answered
    // and no status goes out.
    m_io->OnExtMediaStatus(0);
    PassReports();
    TakeSent();
    Step(20000);
    Ask(1, Frame({0x01}));
    EXPECT_TRUE(TakeSent().empty());

    m_io->OnExtMediaStatus(3);
    PassReports();
    Step(5999);
    EXPECT_TRUE(TakeSent().empty());
    Step(1);
    EXPECT_EQ(TakeSent(), StatusAlone(0, 0));
    Step(1999);
    EXPECT_TRUE(TakeSent().empty());
    Step(1);
    EXPECT_EQ(TakeSent(), StatusAlone(0, 0));

    // An open is writing: the bit goes up at once and down with its answer.
    Ask(1, Open(1, 0x06, "A.TXT"));
    EXPECT_EQ(TakeSent(), StatusAlone(0x02, 0));
    RunFileTask();
    const std::vector<Sent> sent = TakeSent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].destination, 1);
    EXPECT_EQ(sent[1], (Sent{255, Status(0, 1)}));
    Step(2000);
    EXPECT_EQ(TakeSent(), StatusAlone(0, 1));

    // Going away: no status, the client forgotten.
    m_io->OnExtMediaStatus(0);
    PassReports();
    Step(10000);
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(m_handler.Clients().Size(), 0u);
}

// Only maintenance keeps a client holding files alive: one that keeps
// reading without it loses its handles at the third tick.
TEST_F(RequestHandler, ASilentClientLosesItsFiles)
{
    Put("A.TXT", std::string(100, 'a'));
    Step(6000);
    const std::uint8_t reader = OpenFor(1, 1, "A.TXT");
    const std::uint8_t kept = OpenFor(2, 1, "A.TXT");
    ASSERT_NE(reader, 0);
    ASSERT_NE(kept, 0);
    TakeSent();
    std::uint8_t tan = 2;
    for (int second = 1; second <= 5; ++second) {
        Ask(1, Read(tan++, reader, 1));
        Ask(2, Frame({0x00, 0xFF}));
        RunFileTask();
        Step(1000);
    }
    // Ticks at 2, 4 and 6 s: the reader has gone with its handle.
    Step(1000);
    RunFileTask();
    EXPECT_EQ(m_handler.Clients().Find(1), nullptr);
    ASSERT_NE(m_handler.Clients().Find(2), nullptr);
    EXPECT_EQ(m_io->OpenHandleCount(), 1u);
    EXPECT_NE(m_io->FindHandle(kept), nullptr);
    TakeSent();
    Step(2000);
    EXPECT_EQ(TakeSent(), StatusAlone(0, 1));
    // Its handle has gone with it; it comes back as a new client and opens
    // the file again.
    Ask(1, Read(tan, reader, 1));
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x22, tan, 5)});
    ++tan;
    const std::uint8_t again = OpenFor(1, tan++, "A.TXT");
    ASSERT_NE(m_handler.Clients().Find(1), nullptr);
    Ask(1, Read(tan, again, 3));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Cat({0x22, tan, 0, 3, 0}, Text("aaa"))});
}

// A client without files that falls silent has closed its connection too:
// the same node starting again with its first transaction number is a new
// client, served at the volume's root, not refused as a repeated number.
TEST_F(RequestHandler, ASilentClientWithoutFilesStartsAfreshAtTheSameAddress)
{
    std::filesystem::create_directories(Volume() / "LOG");
    Step(6000);
    Ask(1, PathRequest(0x11, 0, "LOG"));
    RunFileTask();
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x11, 0, 0)});
    // Within the connection the same number with another request is no
    // repetition.
    Ask(1, GetCurrentDirectory(0));
    EXPECT_EQ(AnswersTo(1), std::vector<Bytes>{Error(0x10, 0, 46)});
    // Ticks every 2 s: still there at the second, gone at the third.
    Step(2000);
    Step(2000);
    ASSERT_NE(m_handler.Clients().Find(1), nullptr);
    Step(2000);
    EXPECT_EQ(m_handler.Clients().Find(1), nullptr);
    Ask(1, GetCurrentDirectory(0));
    RunFileTask();
    const std::vector<Bytes> answers = AnswersTo(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(Bytes(answers[0].begin(), answers[0].begin() + 3), (Bytes{0x10, 0, 0}));
    EXPECT_EQ(m_handler.Clients().Find(1)->GetCurrentDirectory(), "\\\\CFCARD");
}

// The volume goes while the file task holds a command: the command comes
// back unexecuted and its client is dropped then, without an answer.
TEST_F(RequestHandler, ACommandHeldWhenTheVolumeGoesIsDroppedOnItsReturn)
{
    Put("A.TXT", "hello");
    const std::uint8_t handle = OpenFor(1, 1, "A.TXT");
    Ask(1, Read(2, handle, 2));
    Ask(2, Frame({0x01}));
    ASSERT_EQ(m_wire.forwarded.size(), 1u);
    m_io->OnExtMediaStatus(0);
    PassReports();
    EXPECT_EQ(m_handler.Clients().Size(), 1u);
    EXPECT_FALSE(m_handler.Clients().Find(1)->IsConnected());
    Ask(1, Read(3, handle, 2));
    TakeSent();
    RunFileTask();
    EXPECT_TRUE(TakeSent().empty());
    EXPECT_EQ(m_handler.Clients().Size(), 0u);

    // Back again, the client starts afresh.
    m_io->OnExtMediaStatus(3);
    PassReports();
    Ask(1, GetCurrentDirectory(4));
    RunFileTask();
    const std::vector<Bytes> answers = AnswersTo(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0][2], 0);
}

TEST_F(RequestHandler, ACommandTheFileTaskCannotTakeIsNotAnswered)
{
    m_wire.refuse = true;
    Ask(1, GetCurrentDirectory(1));
    EXPECT_TRUE(AnswersTo(1).empty());
    // The busy bit came and went.
    EXPECT_EQ(m_handler.GetBusyFlags(), 0);
}

}  // namespace
