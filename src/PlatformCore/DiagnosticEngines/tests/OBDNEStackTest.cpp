#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "DiagnosticEngines/DiagIsoLink.hpp"
#include "DiagnosticEngines/DiagMemoryAccess.hpp"
#include "DiagnosticEngines/OBDNE.hpp"
#include "DiagnosticEngines/OBDTE.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint8_t NODE = 0x26;
constexpr std::uint8_t TOOL = 0xF9;
constexpr std::uint8_t TOOL2 = 0xFA;
const std::string kPartNumber = "0123456789ABCDEFGHIJKLMNOPQRSTU";  // 31 characters

struct ToolInbox {
    std::mutex m;
    std::vector<std::pair<std::uint32_t, Bytes>> messages;
};
ToolInbox& Inbox()
{
    static ToolInbox inbox;
    return inbox;
}
void OnToolMessage(const std::uint8_t* data, const CANFrame* frame)
{
    std::lock_guard lock(Inbox().m);
    Inbox().messages.emplace_back(frame->pgn & 0x3FF00, Bytes(data, data + frame->dataLength));
}
int ReadPartNumber(std::uint32_t, std::uint8_t* bytes, std::uint8_t* length)
{
    std::copy(kPartNumber.begin(), kPartNumber.end(), bytes);
    *length = std::uint8_t(kPartNumber.size());
    return 1;
}

CANControllerConfig Controller(VirtualCanNetwork& net, const std::string& tag)
{
    CANControllerConfig c;
    c.backend = CanBackendKind::Virtual;
    c.network = &net;
    c.deviceName = "SPI" + tag + ":";
    c.rxQueueName = tag + "Rx";
    c.txQueueNames[0] = tag + "Tx1";
    c.txQueueNames[1] = tag + "Tx2";
    return c;
}

// The engine over an internal node of a stack, as the running program has
// it, and a tool on a stack of its own that speaks through that stack's
// transport protocol.
class OBDNEStackTest : public ::testing::Test {
protected:
    SteppedClock clock{1000};
    VirtualCanNetwork net;
    CANControllerConfig cn = Controller(net, "NodeE");
    CANControllerConfig ct = Controller(net, "ToolE");
    testsupport::ScriptedNode own, tool;

    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        ASSERT_TRUE(own.Start(cn, 0, NODE, 0x311, 75));
        ASSERT_TRUE(tool.Start(ct, 0, TOOL, 0x312, 76));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(own.IsClaimed() && tool.IsClaimed());
        ASSERT_EQ(tool.stack->RegisterReceivePGNCallback(0xD800, OnToolMessage, tool.node), 0u);
        ASSERT_EQ(tool.stack->RegisterReceivePGNCallback(0xD700, OnToolMessage, tool.node), 0u);
        std::lock_guard lock(Inbox().m);
        Inbox().messages.clear();
    }
    void TearDown() override
    {
        OBDNE_Stop();
        tool.Stop();
        own.Stop();
        TimerServiceSetClock(nullptr);
    }
    void Step(std::uint32_t ms)
    {
        clock.Advance(ms);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(own.stack->WaitForPasses(2));
            ASSERT_TRUE(tool.stack->WaitForPasses(2));
            CANControllerSettle(cn.deviceName);
            CANControllerSettle(ct.deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    void Send(std::uint32_t pgn, Bytes data)
    {
        ASSERT_EQ(tool.stack->SendPGN(6, pgn, NODE, data.data(), std::uint32_t(data.size()), tool.node), 0u);
    }
    // Engine cycles until the tool has count messages (at most 60 cycles).
    std::vector<std::pair<std::uint32_t, Bytes>> Await(std::size_t count)
    {
        for (int i = 0; i < 60; ++i) {
            OBDNE_Cycle();
            Step(50);
            std::lock_guard lock(Inbox().m);
            if (Inbox().messages.size() >= count)
                break;
        }
        std::lock_guard lock(Inbox().m);
        return std::exchange(Inbox().messages, {});
    }
};

TEST_F(OBDNEStackTest, TextOfThirtyOneCharactersGoesToTheToolByTheStacksTransport)
{
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    ASSERT_EQ(OBDNE_SetAddressCallbacks(&ReadPartNumber, nullptr, nullptr), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {{1, 227, 2, 255, 0, OBDNE_FORMAT_TEXT, 31, {0, 0, 0}}};
    ASSERT_EQ(OBDNE_Start(1, addresses, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));

    // Open a normal session: write 1 to pointer 0.
    Send(0xD900, {1, 0x10 | 2 << 1 | 1, 0, 0, 0, 0x80, 0xFF, 0xFF});
    auto answers = Await(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, (Bytes{1, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    Send(0xD700, {1, 1, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    answers = Await(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].second, (Bytes{0, 0x19, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(OBDNE_GetState(), OBDNE_STATE_SESSION);

    Send(0xD900, {1, 0x10 | 1 << 1 | 1, 227, 0, 0, 0x80, 0xFF, 0xFF});
    answers = Await(3);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].first, 0xD800u);
    EXPECT_EQ(answers[0].second, (Bytes{34, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(answers[1].first, 0xD700u);
    Bytes record{33, 0x20, 31};
    record.insert(record.end(), kPartNumber.begin(), kPartNumber.end());
    EXPECT_EQ(answers[1].second, record) << "count, status (text), format (31 characters), the text";
    EXPECT_EQ(answers[2].first, 0xD800u);
    EXPECT_EQ(answers[2].second, (Bytes{0, 0x19, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}))
        << "operation completed once the transfer ended";
}

// The broadcasts a recorder heard from one source, counted by group. A
// source runs one broadcast at a time (J1939-21, ISO 11783-3): a second
// announcement before the last data packet of the one before, a data packet
// outside a broadcast or out of its order fails the test, as a receiver
// would mix the data packets of the two.
std::map<std::uint32_t, int> BroadcastsOneAtATime(const std::vector<CanWireFrame>& frames, std::uint8_t source)
{
    std::map<std::uint32_t, int> announced;
    std::uint32_t packets = 0, sent = 0;
    bool heardOne = false;  // data packets before the first are of one heard in part
    for (const CanWireFrame& f : frames) {
        const std::uint32_t format = f.id >> 16 & 0xFF, specific = f.id >> 8 & 0xFF;
        if ((f.id & 0xFF) != source || specific != 0xFF)
            continue;
        heardOne = heardOne || (format == 0xEC && f.data[0] == 32);
        if (!heardOne)
            continue;
        if (format == 0xEC && f.data[0] == 32) {
            const std::uint32_t pgn = f.data[5] | f.data[6] << 8 | f.data[7] << 16;
            EXPECT_EQ(sent, packets) << "a second announcement (" << std::hex << pgn
                                     << ") before the last packet of the one before";
            packets = f.data[3];
            sent = 0;
            ++announced[pgn];
        } else if (format == 0xEB) {
            EXPECT_LT(sent, packets) << "a data packet outside a broadcast";
            EXPECT_EQ(f.data[0], sent + 1) << "a data packet out of its order";
            ++sent;
        }
    }
    return announced;
}

// The engine's DM1, framed by its own transport layer, and the node's
// broadcasts through the stack (the identification answers) take turns.
TEST_F(OBDNEStackTest, TheEnginesAndTheStacksBroadcastsOfANodeTakeTurns)
{
    VirtualCanPeer recorder(0, net);
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {{1, 1, 0, 255, 0, 0, 0, {0, 0, 0}}};
    std::vector<OBDNE_FaultRecord> faults;
    for (std::uint32_t i = 0; i < 3; ++i)
        faults.push_back({1, 600 + i, 3, 3, 1, 0, 0, 0});
    ASSERT_EQ(OBDNE_Start(1, addresses, 3, 0, 1, faults.data(), nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
    for (std::uint32_t i = 0; i < 3; ++i)
        ASSERT_EQ(OBDNE_FaultSetStatus(i, true), OBDNE_OK);

    const Bytes identification(20, 0x2A);
    const std::uint8_t requestDm1[3] = {0xCA, 0xFE, 0x00};
    for (int round = 0; round < 12; ++round) {
        ASSERT_EQ(own.stack->SendPGN(6, 0xFEDA, 0xFF, identification.data(), 20, own.node), 0u);
        ASSERT_EQ(tool.stack->SendPGN(6, 0xEA00, 0xFF, requestDm1, 3, tool.node), 0u);
        // The stack's passes 10 ms apart, as in the running program.
        for (int i = 0; i < 8; ++i) {
            OBDNE_Cycle();
            for (int pass = 0; pass < 5; ++pass)
                Step(10);
        }
    }
    std::map<std::uint32_t, int> announced = BroadcastsOneAtATime(recorder.TakeAll(), NODE);
    EXPECT_EQ(announced[0xFEDA], 12);
    EXPECT_GE(announced[0xFECA], 12) << "every request answered, beside the periodic DM1";
}

// The identification answers of the node, which its stack broadcasts.
IsoStack* g_identifyingStack = nullptr;
void AnswerIdentification(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node)
{
    const Bytes text(pgn == 0xFEDA ? 20 : 16, std::uint8_t(pgn));
    g_identifyingStack->SendPGN(6, pgn, addressToAnswer, text.data(), std::uint32_t(text.size()), node);
}

// A tool asks all every 370 ms for 20 s for three multi-packet groups the
// node broadcasts: its software identification (0xFEDA) and ECU
// identification (0xFDC5) through the stack, and DM2, which the engine
// frames itself, with the engine's periodic DM1 between them. More is
// asked than one source can broadcast in the time; what is sent goes one
// broadcast after the other.
TEST_F(OBDNEStackTest, RequestsForThreeBroadcastGroupsEvery370MsFor20SecondsTakeTurns)
{
    VirtualCanPeer recorder(0, net);
    g_identifyingStack = own.stack.get();
    for (std::uint32_t pgn : {0xFEDAu, 0xFDC5u})
        ASSERT_EQ(own.stack->RegisterRequestPGNCallback(pgn, &AnswerIdentification, own.node), 0u);
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {{1, 1, 0, 255, 0, 0, 0, {0, 0, 0}}};
    std::vector<OBDNE_FaultRecord> faults;
    for (std::uint32_t i = 0; i < 5; ++i)
        faults.push_back({1, 600 + i, 3, 3, 1, 0, 0, 0});
    ASSERT_EQ(OBDNE_Start(1, addresses, 5, 0, 1, faults.data(), nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
    // Three active codes (DM1 of 14 bytes), two previously active (DM2 of 10).
    for (std::uint32_t i = 0; i < 5; ++i)
        ASSERT_EQ(OBDNE_FaultSetStatus(i, true), OBDNE_OK);
    for (int i = 0; i < 3 && (OBDNE_FaultGetStatus(4) & OBDNE_FAULT_ACTIVE) == 0; ++i) {
        OBDNE_Cycle();
        Step(50);
    }
    ASSERT_NE(OBDNE_FaultGetStatus(4) & OBDNE_FAULT_ACTIVE, 0);
    for (std::uint32_t i : {3u, 4u})
        ASSERT_EQ(OBDNE_FaultSetStatus(i, false), OBDNE_OK);
    for (int i = 0; i < 3 && (OBDNE_FaultGetStatus(4) & OBDNE_FAULT_ACTIVE) != 0; ++i) {
        OBDNE_Cycle();
        Step(50);
    }
    ASSERT_EQ(OBDNE_FaultGetStatus(4) & OBDNE_FAULT_ACTIVE, 0);
    recorder.TakeAll();

    // The stack's passes 10 ms apart and the engine's cycle every 50 ms, as
    // in the running program.
    int rounds = 0;
    for (std::uint32_t ms = 0; ms < 20000; ms += 10) {
        if (ms % 370 == 0) {
            ++rounds;
            for (std::uint32_t pgn : {0xFEDAu, 0xFECBu, 0xFDC5u}) {
                const std::uint8_t request[3] = {std::uint8_t(pgn), std::uint8_t(pgn >> 8), 0x00};
                ASSERT_EQ(tool.stack->SendPGN(6, 0xEA00, 0xFF, request, 3, tool.node), 0u);
            }
        }
        if (ms % 50 == 0)
            OBDNE_Cycle();
        Step(10);
    }
    ASSERT_EQ(rounds, 55);
    std::map<std::uint32_t, int> announced = BroadcastsOneAtATime(recorder.TakeAll(), NODE);
    // Neither side keeps the turn from the other: the stack's queue of
    // answers is never empty, and the engine still gets its turns.
    EXPECT_GE(announced[0xFEDA], 15);
    EXPECT_GE(announced[0xFECB], 15);
    EXPECT_GE(announced[0xFDC5], 1);
    EXPECT_GE(announced[0xFECA], 1);
}

}  // namespace

namespace {

struct Exchange {
    int calls = 0;
    DiagMaResult result = DiagMaResult::Failure;
    Bytes data;
    static void Done(void* user, DiagMaRecord& r, DiagMaResult result)
    {
        auto& self = *static_cast<Exchange*>(user);
        ++self.calls;
        self.result = result;
        self.data.assign(r.data.begin(), r.data.begin() + r.length);
    }
};

std::vector<std::pair<std::uint32_t, Bytes>> g_written;
int ReadValue(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    if (address == 227)
        return ReadPartNumber(address, bytes, length);
    const std::uint8_t v[4] = {0x39, 0x30, 0, 0};  // 12345
    std::copy(v, v + 4, bytes);
    *length = 4;
    return 1;
}
int WriteValue(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length)
{
    g_written.emplace_back(address, Bytes(bytes, bytes + length));
    return 1;
}

// Both ends of the protocol, each on its own stack: the tool's memory-access
// client over its node's transport layer, the node engine over the other.
TEST_F(OBDNEStackTest, ToolClientAndNodeEngineAgreeOnTheProtocol)
{
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    ASSERT_EQ(OBDNE_SetAddressCallbacks(&ReadValue, nullptr, &WriteValue), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {
        {1, 0, 0, 255, 0, 0, 0, {0, 0, 0}},
        {1, 10, 0, 255, 0, OBDNE_FORMAT_ONE_DECIMAL, 6, {0, 0, 0}},
        {1, 12, 0, 2, 0, 0, 5, {0, 0, 0}},
        {1, 227, 2, 255, 0, OBDNE_FORMAT_TEXT, 31, {0, 0, 0}},
    };
    ASSERT_EQ(OBDNE_Start(4, addresses, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
    g_written.clear();

    // A link finds its node by the node's index alone, and both stacks
    // number their first node 0: the tool's client gets a second node.
    ISO_NAME toolName;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x313, &toolName);
    const std::uint8_t toolNode = tool.stack->AddInternalNode(TOOL2, &toolName, 0, nullptr, tool.Queue());
    ASSERT_EQ(toolNode, 1u);
    Step(ISO_CLAIM_WAIT_MS + 2);
    Step(ISO_CLAIM_WAIT_MS + 2);
    ASSERT_EQ(tool.stack->GetNodeAddress(toolNode), TOOL2);
    DiagIsoLink link(*tool.stack, toolNode);
    DiagMemoryAccess client(link.Layer(), link);
    {
        std::lock_guard lock(link.Lock());
        link.Layer().Init(DiagNameFields{}, "TOL", 0, TOOL2);
        link.Layer().RegisterReceive(DiagPgn::DM15, &DiagMemoryAccess::OnDm15, &client);
    }
    auto run = [&](DiagMaCommand command, std::uint32_t pointer, Bytes write) {
        DiagMaRecord r;
        Exchange e;
        r.node = NODE;
        r.command = command;
        r.pointer = pointer;
        std::copy(write.begin(), write.end(), r.data.begin());
        r.length = std::uint16_t(write.size());
        r.done = &Exchange::Done;
        r.user = &e;
        {
            std::lock_guard lock(link.Lock());
            client.Start(r);
        }
        for (int i = 0; i < 100 && e.calls == 0; ++i) {
            link.Cycle();
            {
                std::lock_guard lock(link.Lock());
                client.Cycle();
                link.Layer().Flush();
            }
            OBDNE_Cycle();
            Step(50);
        }
        EXPECT_EQ(e.calls, 1);
        return e;
    };
    struct Case {
        const char* what;
        DiagMaCommand command;
        std::uint32_t pointer;
        Bytes write;
        DiagMaResult result;
        Bytes read;
    };
    Bytes text{33, 0x20, 31};
    text.insert(text.end(), kPartNumber.begin(), kPartNumber.end());
    const Case cases[] = {
        {"node information, no session", DiagMaCommand::Read, 0, {}, DiagMaResult::Success,
         {6, 0, 10, 0, 'I', 'S', 'O'}},
        {"a value without a session", DiagMaCommand::Read, 10, {}, DiagMaResult::Busy, {}},
        {"open a normal session", DiagMaCommand::Write, 0, {1}, DiagMaResult::Success, {}},
        {"address list, level 2 left out", DiagMaCommand::Read, 255, {}, DiagMaResult::Success, {3, 0, 10, 227}},
        {"one decimal place, six digits", DiagMaCommand::Read, 10, {}, DiagMaResult::Success,
         {6, 0x10, 6, 0x39, 0x30, 0, 0}},
        {"31 characters by the transport protocol", DiagMaCommand::Read, 227, {}, DiagMaResult::Success, text},
        {"level 2 in a normal session", DiagMaCommand::Read, 12, {}, DiagMaResult::Busy, {}},
        {"engineering session", DiagMaCommand::Write, 0, {2}, DiagMaResult::Success, {}},
        {"level 2 now", DiagMaCommand::Read, 12, {}, DiagMaResult::Success, {6, 0x00, 5, 0x39, 0x30, 0, 0}},
        {"a write of eight bytes by the transport protocol", DiagMaCommand::Write, 12,
         {0x00, 5, 1, 2, 3, 4, 5, 6}, DiagMaResult::Success, {}},
        {"the node information of the session", DiagMaCommand::Read, 0, {}, DiagMaResult::Success,
         {6, 2, 227, 12, 'I', 'S', 'O'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Exchange e = run(c.command, c.pointer, c.write);
        EXPECT_EQ(e.result, c.result);
        if (c.command == DiagMaCommand::Read && c.result == DiagMaResult::Success) {
            EXPECT_EQ(e.data, c.read);
        }
    }
    const std::vector<std::pair<std::uint32_t, Bytes>> written{{12, {1, 2, 3, 4, 5, 6}}};
    EXPECT_EQ(g_written, written) << "the value bytes after count, status and format";
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 1);
    {
        std::lock_guard lock(link.Lock());
        link.Layer().Close();
    }
}

}  // namespace

namespace {

// The tool engine reports its states from its own task.
std::mutex g_toolStatesLock;
std::vector<int> g_toolStatesSeen;
void OnToolState(int state)
{
    std::lock_guard lock(g_toolStatesLock);
    g_toolStatesSeen.push_back(state);
}
std::vector<int> ToolStates()
{
    std::lock_guard lock(g_toolStatesLock);
    return g_toolStatesSeen;
}
void ClearToolStates()
{
    std::lock_guard lock(g_toolStatesLock);
    g_toolStatesSeen.clear();
}

// The tool engine lists the node engine with the three letters it read by
// memory access.
TEST_F(OBDNEStackTest, ToolEngineListsTheNodesWithTheirThreeLetters)
{
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {{1, 0, 0, 255, 0, 0, 0, {0, 0, 0}}};
    ASSERT_EQ(OBDNE_Start(1, addresses, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));

    ISO_NAME toolName;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x313, &toolName);
    const std::uint8_t toolNode = tool.stack->AddInternalNode(TOOL2, &toolName, 0, nullptr, tool.Queue());
    ASSERT_EQ(toolNode, 1u) << "a link finds its node by index alone: not the node engine's 0";
    Step(ISO_CLAIM_WAIT_MS + 2);
    Step(ISO_CLAIM_WAIT_MS + 2);

    // Who is there: the node engine's stack claims again, and the tool's
    // stack notes it.
    const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
    ASSERT_EQ(tool.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, toolNode), 0u);
    Step(50);
    Step(50);
    EXPECT_EQ(OBDTE_Open(nullptr, nullptr), OBDTE_WRONG_STATE) << "before init";
    ASSERT_EQ(OBDTE_Init(*tool.stack, toolNode, name, "TOL", 0, TOOL2), OBDTE_OK);
    EXPECT_EQ(OBDTE_Init(*tool.stack, toolNode, name, "TOL", 0, TOOL2), OBDTE_WRONG_STATE);
    EXPECT_EQ(OBDTE_GetNumNodes(), 0);
    ClearToolStates();
    ASSERT_EQ(OBDTE_Open(&OnToolState, nullptr), OBDTE_OK);
    EXPECT_EQ(OBDTE_Open(&OnToolState, nullptr), OBDTE_WRONG_STATE) << "in use already";
    // The state is set before its report is made.
    ASSERT_TRUE(testsupport::WaitFor([] { return !ToolStates().empty(); }));
    EXPECT_EQ(OBDTE_GetState(), OBDTE_STATE_NODE_LIST);
    EXPECT_EQ(ToolStates(), std::vector<int>{OBDTE_STATE_NODE_LIST});

    int cycles = 0;
    for (; cycles < 300 && !OBDTE_TLAReadsCompleted(); ++cycles) {
        OBDTE_Cycle();
        OBDNE_Cycle();
        Step(50);
    }
    ASSERT_EQ(OBDTE_TLAReadsCompleted(), 1);
    EXPECT_EQ(OBDTE_WaitForTLAReadsCompleted(0), 1);
    // Own node and the node engine (the tool stack's first node is internal
    // to it and not listed).
    ASSERT_EQ(OBDTE_GetNumNodes(), 2);
    struct Expected {
        std::uint8_t address;
        const char* tla;
        std::uint8_t readable;
    };
    const Expected expected[] = {{TOOL2, "TOL", 0}, {NODE, "ISO", 1}};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        OBDTE_NodeInfo info;
        ASSERT_EQ(OBDTE_GetNodeInfo(i, &info), OBDTE_OK);
        EXPECT_EQ(info.address, expected[i].address);
        EXPECT_STREQ(info.tla, expected[i].tla);
        EXPECT_EQ(info.readable, expected[i].readable);
        EXPECT_NE(info.stackIndex, 254);
    }
    OBDTE_NodeInfo info;
    EXPECT_EQ(OBDTE_GetNodeInfo(2, &info), OBDTE_BAD_INDEX);
    EXPECT_EQ(OBDTE_GetNodeInfo(0, nullptr), OBDTE_MISSING_ARGUMENT);

    EXPECT_EQ(OBDTE_Close(), OBDTE_OK);
    EXPECT_EQ(OBDTE_GetState(), OBDTE_STATE_CLOSED);
    EXPECT_EQ(OBDTE_Close(), OBDTE_OK) << "closed already";
    EXPECT_EQ(OBDTE_GetState(), OBDTE_STATE_CLOSED);
    EXPECT_EQ(OBDTE_WaitForTLAReadsCompleted(60000), 0) << "ends at once when closed";
}

}  // namespace

namespace {

std::vector<OBDTE_ReportRecord> g_reports;
std::mutex g_reportLock;
void OnToolReport(const OBDTE_ReportRecord* r)
{
    std::lock_guard lock(g_reportLock);
    g_reports.push_back(*r);
}
std::uint32_t LastCount()
{
    std::lock_guard lock(g_reportLock);
    for (auto it = g_reports.rbegin(); it != g_reports.rend(); ++it)
        if (it->fieldCount == 1 && it->fields[0].type == OBDTE_FIELD_DTC_COUNT)
            return it->fields[0].value;
    return 0xFFFF;
}
std::string LastText()
{
    std::lock_guard lock(g_reportLock);
    return g_reports.empty() ? "" : g_reports.back().text;
}
int ReadLoopValue(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length)
{
    if (address == 20) {
        std::memcpy(bytes, "hello", 5);
        *length = 5;
        return 1;
    }
    const std::uint8_t v[4] = {0xD2, 0x04, 0, 0};  // 1234
    std::copy(v, v + 4, bytes);
    *length = 4;
    return 1;
}

class OBDTEStackTest : public OBDNEStackTest {
protected:
    std::uint8_t toolNode = 0;
    std::vector<OBDNE_FaultRecord> faults;

    void StartBoth()
    {
        DiagNameFields name;
        ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
        ASSERT_EQ(OBDNE_SetAddressCallbacks(&ReadLoopValue, nullptr, &WriteValue), OBDNE_OK);
        const OBDNE_AddressRecord addresses[] = {
            {1, 1, 0, 255, 0, 0, 0, {0, 0, 0}},
            {1, 10, 0, 255, 0, OBDNE_FORMAT_ONE_DECIMAL, 6, {0, 0, 0}},
            {1, 12, OBDNE_TYPE_SUBMENU, 2, 0, 0, 5, {0, 0, 0}},
            {1, 20, 0, 1, 0, OBDNE_FORMAT_TEXT, 8, {0, 0, 0}},
        };
        for (std::uint32_t i = 0; i < 31; ++i)
            faults.push_back({1, 600 + i, std::uint32_t(3 + (i == 1)), 3, 1, 0, 0, 0});
        ASSERT_EQ(OBDNE_Start(4, addresses, std::uint32_t(faults.size()), 0, 1, faults.data(), nullptr, nullptr,
                              nullptr, nullptr),
                  OBDNE_OK);
        ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
        g_written.clear();
        {
            std::lock_guard lock(g_reportLock);
            g_reports.clear();
        }
        ISO_NAME toolName;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x313, &toolName);
        toolNode = tool.stack->AddInternalNode(TOOL2, &toolName, 0, nullptr, tool.Queue());
        ASSERT_EQ(toolNode, 1u);
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
        ASSERT_EQ(tool.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, toolNode), 0u);
        Step(50);
        Step(50);
        ASSERT_EQ(OBDTE_Init(*tool.stack, toolNode, name, "TOL", 0, TOOL2), OBDTE_OK);
        ASSERT_EQ(OBDTE_Open(&OnToolState, &OnToolReport), OBDTE_OK);
        ASSERT_TRUE(testsupport::WaitFor([] { return OBDTE_GetState() == OBDTE_STATE_NODE_LIST; }));
        ASSERT_TRUE(Run([] { return OBDTE_TLAReadsCompleted() == 1; }, 300));
    }
    void TearDown() override
    {
        OBDTE_Close();
        OBDNEStackTest::TearDown();
    }
    // Both engines' cycles until done holds (at most limit cycles).
    template <class F>
    bool Run(F done, int limit = 200)
    {
        for (int i = 0; i < limit; ++i) {
            if (done())
                return true;
            OBDTE_Cycle();
            OBDNE_Cycle();
            Step(50);
        }
        return done();
    }
    bool Settled(int state)
    {
        return Run([state] { return OBDTE_GetState() == state; });
    }
};

// The tool engine against the node engine, each on its own stack: a
// session, the address table and values, a level-2 address written in
// engineering mode, the trouble codes and their clearing.
TEST_F(OBDTEStackTest, ToolEngineReadsWritesAndClearsTheNodeEngine)
{
    StartBoth();
    int table[255] = {};
    {
        std::vector<std::string> lines;
        std::mutex m;
        const DebugOutputSink before = SetDebugOutputSink([&](std::string_view line) {
            std::lock_guard lock(m);
            lines.emplace_back(line);
        });
        EXPECT_EQ(OBDTE_GetDiagAddrTable(table), 0) << "no node selected";
        SetDebugOutputSink(before);
        std::lock_guard lock(m);
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [](const std::string& l) {
                                   return l.find("OBDTE_GetDiagAddrTable failed, OBDTE_State=4") != std::string::npos;
                               }),
                  lines.end());
    }
    EXPECT_EQ(OBDTE_SelectNode(0x77, 0), OBDTE_UNKNOWN_ADDRESS);
    EXPECT_EQ(OBDTE_SelectNode(NODE, 2), OBDTE_BAD_MODE);
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    EXPECT_EQ(OBDTE_GetState(), OBDTE_STATE_BUSY);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 0);
    // Level 2 is not offered in a normal session.
    EXPECT_EQ(OBDTE_GetDiagAddrTable(table), 3);
    EXPECT_EQ(table[1], OBDTE_KIND_PRESENT);
    EXPECT_EQ(table[10], OBDTE_KIND_PRESENT);
    EXPECT_EQ(table[12], OBDTE_KIND_ABSENT);
    EXPECT_EQ(table[20], OBDTE_KIND_PRESENT);
    EXPECT_EQ(OBDTE_SelectDiagAddr(12), OBDTE_ADDRESS_NOT_AVAILABLE);

    struct Read {
        std::uint8_t address;
        const char* text;
        int kind;
    };
    for (const Read& r : {Read{10, "123.4", OBDTE_KIND_VALUE}, Read{20, "hello", OBDTE_KIND_VALUE}}) {
        SCOPED_TRACE(int(r.address));
        ASSERT_EQ(OBDTE_SelectDiagAddr(r.address), OBDTE_OK);
        ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
        EXPECT_EQ(OBDTE_GetCurrentDiagAddr(), r.address);
        EXPECT_EQ(LastText(), r.text);
        OBDTE_GetDiagAddrTable(table);
        EXPECT_EQ(table[r.address], r.kind);
    }

    // Engineering mode: the level-2 sub-menu is selected and written.
    ASSERT_EQ(OBDTE_EnterEngineeringMode(), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 1);
    EXPECT_EQ(OBDTE_GetDiagAddrTable(table), 253);
    ASSERT_EQ(OBDTE_SelectDiagAddr(12), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    OBDTE_GetDiagAddrTable(table);
    EXPECT_EQ(table[12], OBDTE_KIND_EDITABLE);
    EXPECT_EQ(OBDTE_WriteValue(7), OBDTE_WRONG_STATE) << "not in the sub-menu yet";
    ASSERT_EQ(OBDTE_SendKey(OBDTE_KEY_ENTER), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_EDITABLE)) << ::testing::PrintToString(ToolStates());
    ASSERT_EQ(OBDTE_WriteValue(0x0102), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(g_written.size(), 1u);
    EXPECT_EQ(g_written[0].first, 12u);
    EXPECT_EQ(g_written[0].second, (Bytes{0x02, 0x01, 0x00, 0x00}));

    // End of the session; then a session left alone is dropped by the node.
    ASSERT_EQ(OBDTE_EndNodeSession(), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_NODE_LIST));
    ASSERT_TRUE(Run([] { return OBDNE_IsEngineeringMode() == 0; }, 10));
    // A refused mode has switched engineering mode off all the same.
    EXPECT_EQ(OBDTE_SelectNode(NODE, 2), OBDTE_BAD_MODE);
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(OBDTE_GetDiagAddrTable(table), 3);
    EXPECT_EQ(OBDTE_SelectDiagAddr(12), OBDTE_ADDRESS_NOT_AVAILABLE);
    ASSERT_EQ(OBDTE_EndNodeSession(), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_NODE_LIST));
    ASSERT_EQ(OBDTE_SelectNode(NODE, 1), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(OBDNE_IsEngineeringMode(), 1);
    OBDTE_Close();
    int cycles = 0;
    for (; cycles < 40 && OBDNE_IsEngineeringMode() != 0; ++cycles) {
        OBDNE_Cycle();
        Step(50);
    }
    EXPECT_GE(cycles, 18);
    EXPECT_LE(cycles, 22);
}

// Trouble codes through the tool engine: one active (DM1) and one
// previously active (DM2), listed in that order, then cleared.
TEST_F(OBDTEStackTest, TroubleCodesAreListedAndCleared)
{
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_OK);
    ASSERT_EQ(OBDNE_FaultSetStatus(1, true), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(1) & OBDNE_FAULT_ACTIVE) != 0; }));
    ASSERT_EQ(OBDNE_FaultSetStatus(1, false), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(1) & OBDNE_FAULT_ACTIVE) == 0; }));
    EXPECT_EQ(OBDTE_GetNumDTCs(), OBDTE_NOT_AT_ADDRESS_1);
    ASSERT_EQ(OBDTE_SelectDiagAddr(1), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDTE_GetCurrentDiagAddr(), 1);
    OBDTE_DTC codes[4];
    EXPECT_EQ(OBDTE_GetDTCs(0, codes), OBDTE_MISSING_ARGUMENT);
    EXPECT_EQ(OBDTE_GetDTCs(4, nullptr), OBDTE_MISSING_ARGUMENT);
    ASSERT_TRUE(Run([] { return OBDTE_GetNumDTCs() == OBDTE_OK; }));
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(LastCount(), 2u);
    ASSERT_EQ(OBDTE_GetDTCs(4, codes), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(LastCount(), 2u);
    EXPECT_EQ(codes[0].spn, 600u);
    EXPECT_EQ(codes[0].fmi, 3);
    EXPECT_EQ(codes[0].active, 1);
    EXPECT_EQ(codes[0].occurrences, 1) << "active for the first time";
    EXPECT_EQ(codes[1].spn, 601u);
    EXPECT_EQ(codes[1].active, 0);
    EXPECT_EQ(codes[1].reserved[2], 0xFFFF);

    // Gone, then cleared: the node has no codes left.
    ASSERT_EQ(OBDNE_FaultSetStatus(0, false), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(0) & OBDNE_FAULT_ACTIVE) == 0; }));
    ASSERT_EQ(OBDTE_ClearDTCs(), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_TRUE(Run([] { return OBDTE_GetNumDTCs() == OBDTE_OK; }));
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(LastCount(), 0u);
    EXPECT_EQ(OBDNE_FaultGetStatus(0) & OBDNE_FAULT_REPORTED, 0);
}

// While a long broadcast of the node's stack holds the source's one turn,
// the node refuses the tool's DM1 and DM2 requests with "cannot respond"
// (control 3) at 200 ms, again and again. The tool takes each refusal as
// "not available", not as a failed try: it waits, asks again and lists the
// active and the previously active codes once the node can send them.
TEST_F(OBDTEStackTest, ToolAsksAgainForCodesTheNodeCouldNotSendInTime)
{
    VirtualCanPeer recorder(0, net);
    std::mutex heardLock;
    std::vector<std::pair<std::uint32_t, CanWireFrame>> heard;  // with the time heard
    bool recording = false;
    recorder.SetResponder([&](VirtualCanPeer&, const CanWireFrame& f) {
        std::lock_guard lock(heardLock);
        if (recording)
            heard.emplace_back(clock.NowMs(), f);
    });
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    for (std::uint32_t i : {0u, 2u, 20u, 21u})
        ASSERT_EQ(OBDNE_FaultSetStatus(i, true), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(21) & OBDNE_FAULT_ACTIVE) != 0; }));
    for (std::uint32_t i : {20u, 21u})
        ASSERT_EQ(OBDNE_FaultSetStatus(i, false), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(21) & OBDNE_FAULT_ACTIVE) == 0; }));
    ASSERT_EQ(OBDTE_SelectDiagAddr(1), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    {
        std::lock_guard lock(heardLock);
        recording = true;
    }

    // 150 bytes: 22 data packets, one each 100 ms at the 50 ms steps here.
    const Bytes identification(150, 0x2A);
    ASSERT_EQ(own.stack->SendPGN(6, 0xFEDA, 0xFF, identification.data(), 150, own.node), 0u);
    OBDTE_DTC codes[8];
    ASSERT_EQ(OBDTE_GetDTCs(8, codes), OBDTE_OK);
    // The two engines' tasks 25 ms apart, as two tasks of 50 ms are: a
    // refusal the node sends at the 200 ms of its own count reaches the tool
    // before the tool's own 200 ms wait runs out.
    int cycles = 0;
    for (; cycles < 200 && OBDTE_GetState() != OBDTE_STATE_ADDRESS_VIEW; ++cycles) {
        OBDTE_Cycle();
        Step(25);
        OBDNE_Cycle();
        Step(25);
    }
    ASSERT_EQ(OBDTE_GetState(), OBDTE_STATE_ADDRESS_VIEW);
    ASSERT_EQ(LastCount(), 4u);
    const std::uint32_t spns[] = {600, 602, 620, 621};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(codes[i].spn, spns[i]);
        EXPECT_EQ(codes[i].active, i < 2 ? 1 : 0);
    }
    std::lock_guard lock(heardLock);
    std::map<std::uint32_t, int> refusals;
    std::map<std::uint32_t, std::uint32_t> refusedAt;
    for (const auto& [ms, f] : heard) {
        const std::uint32_t format = f.id >> 16 & 0xFF, specific = f.id >> 8 & 0xFF, source = f.id & 0xFF;
        if (format == 0xE8 && source == NODE && f.data[0] == 3) {
            EXPECT_EQ(specific, 0xFFu) << "to all";
            EXPECT_EQ(f.data[4], TOOL2) << "naming the tool";
            const std::uint32_t pgn = f.data[5] | f.data[6] << 8 | f.data[7] << 16;
            ++refusals[pgn];
            refusedAt[pgn] = ms;
        } else if (format == 0xEA && source == TOOL2 && specific == NODE) {
            const std::uint32_t pgn = f.data[0] | f.data[1] << 8 | f.data[2] << 16;
            if (refusedAt.count(pgn)) {
                EXPECT_GE(ms - refusedAt[pgn], 150u) << "asked again after the wait, not as a failed try";
                refusedAt.erase(pgn);
            }
        }
    }
    for (std::uint32_t pgn : {0xFECAu, 0xFECBu})
        EXPECT_GE(refusals[pgn], 3) << pgn << ": as many refusals as a tool has tries";
}

// Thirty-one active codes come by broadcast: thirty are listed.
TEST_F(OBDTEStackTest, ThirtyOfThirtyOneCodesAreListed)
{
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    for (std::uint32_t i = 0; i < 31; ++i)
        ASSERT_EQ(OBDNE_FaultSetStatus(i, true), OBDNE_OK);
    ASSERT_TRUE(Run([] { return (OBDNE_FaultGetStatus(30) & OBDNE_FAULT_ACTIVE) != 0; }));
    ASSERT_EQ(OBDTE_SelectDiagAddr(1), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    OBDTE_DTC codes[40];
    ASSERT_EQ(OBDTE_GetDTCs(40, codes), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(LastCount(), 30u);
    for (std::uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(codes[i].spn, 600 + i);
        EXPECT_EQ(codes[i].active, 1);
    }
}

// A procedure that does not reach its end within 80 cycles ends in state 0
// and resets the tool: going back to the address view when the node's own
// sub-menu state (set by another tool) keeps the view editable.
TEST_F(OBDTEStackTest, ProcedureOverEightyCyclesEndsInStateZero)
{
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDTE_SelectDiagAddr(10), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    // The other tool (the fixture's first node) sends session command 3.
    bool taken = false;
    for (int attempt = 0; attempt < 20 && !taken; ++attempt) {
        {
            std::lock_guard lock(Inbox().m);
            Inbox().messages.clear();
        }
        Send(0xD900, {0x01, 0x15, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF});
        const auto got = Await(1);
        if (got.empty() || got[0].first != 0xD800 || ((got[0].second[1] >> 1) & 0x07) != 0)
            continue;
        Send(0xD700, {0x01, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        const auto done = Await(1);
        taken = !done.empty() && done[0].first == 0xD800 && ((done[0].second[1] >> 1) & 0x07) == 4;
    }
    ASSERT_TRUE(taken);
    ASSERT_TRUE(Settled(OBDTE_STATE_EDITABLE)) << "the node answers in its sub-menu state";
    ClearToolStates();
    ASSERT_EQ(OBDTE_GoBack(), OBDTE_OK);
    int cycles = 0;
    for (; cycles < 200 && OBDTE_GetState() != OBDTE_STATE_FAILED; ++cycles) {
        OBDTE_Cycle();
        OBDNE_Cycle();
        Step(50);
    }
    EXPECT_GE(cycles, 80);
    ASSERT_EQ(OBDTE_GetState(), OBDTE_STATE_FAILED);
    ASSERT_TRUE(Settled(OBDTE_STATE_NODE_LIST)) << "the tool is reset";
    ASSERT_FALSE(ToolStates().empty());
    EXPECT_EQ(ToolStates().front(), OBDTE_STATE_BUSY);
}

// A seek that meets a silent node ends in state 0 and resets the tool.
TEST_F(OBDTEStackTest, SeekToASilentNodeFailsAndResetsTheTool)
{
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 1), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDTE_SelectDiagAddr(10), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDTE_SendKey(OBDTE_KEY_NEXT), OBDTE_OK);
    EXPECT_EQ(OBDTE_SendKey(OBDTE_KEY_NEXT), OBDTE_WRONG_STATE) << "busy";
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    EXPECT_EQ(OBDTE_GetCurrentDiagAddr(), 11) << "every address in engineering mode";

    // The node goes silent: the seek waits for ever.
    OBDNE_Stop();
    ClearToolStates();
    ASSERT_EQ(OBDTE_SelectDiagAddr(20), OBDTE_OK);
    int cycles = 0;
    for (; cycles < 200 && OBDTE_GetState() != OBDTE_STATE_FAILED; ++cycles) {
        OBDTE_Cycle();
        Step(50);
    }
    EXPECT_GE(cycles, 10) << "three tries of 200 ms";
    ASSERT_EQ(OBDTE_GetState(), OBDTE_STATE_FAILED);
    ASSERT_TRUE(Settled(OBDTE_STATE_NODE_LIST)) << "the tool is reset";
    const std::vector<int> states = ToolStates();
    ASSERT_GE(states.size(), 2u);
    EXPECT_EQ(states[0], OBDTE_STATE_BUSY);
    EXPECT_NE(std::find(states.begin(), states.end(), OBDTE_STATE_FAILED), states.end());
}

}  // namespace

#include "DiagnosticEngines/OBDTOOL_SM.hpp"

namespace {

// Three presses of next before the tool's step are taken as three steps
// at once, from address 10 to 13 in engineering mode.
// The names read by memory access, as the tool engine's reader does.
struct NameReads final : DiagTlaReader {
    DiagMemoryAccess* client = nullptr;
    DiagIsoLink* link = nullptr;
    DiagMaRecord record;
    std::uint8_t slot = 0;
    static void Done(void* user, DiagMaRecord& r, DiagMaResult result)
    {
        auto& self = *static_cast<NameReads*>(user);
        const bool ok = result == DiagMaResult::Success && r.length >= 7;
        self.link->Layer().TlaReadDone(self.slot, ok, ok ? &r.data[4] : nullptr);
    }
    bool StartTlaRead(std::uint8_t address, std::uint8_t s) override
    {
        if (!client || record.state == DiagMaRecord::kRunning)
            return false;
        slot = s;
        record.node = address;
        record.pointer = 0;
        record.done = &Done;
        record.user = this;
        return client->Start(record);
    }
};

TEST_F(OBDTEStackTest, NextPressedThreeTimesBeforeTheStepMovesThreeAddresses)
{
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {{1, 10, 0, 255, 0, 0, 4, {0, 0, 0}}};
    ASSERT_EQ(OBDNE_Start(1, addresses, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
    ISO_NAME toolName;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x313, &toolName);
    const std::uint8_t node = tool.stack->AddInternalNode(TOOL2, &toolName, 0, nullptr, tool.Queue());
    ASSERT_EQ(node, 1u);
    Step(ISO_CLAIM_WAIT_MS + 2);
    Step(ISO_CLAIM_WAIT_MS + 2);
    const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
    ASSERT_EQ(tool.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, node), 0u);
    Step(50);
    Step(50);
    NameReads names;
    DiagIsoLink link(*tool.stack, node, &names);
    DiagMemoryAccess client(link.Layer(), link);
    names.client = &client;
    names.link = &link;
    OBDTOOL_SM sm(link.Layer(), client, link);
    auto cycle = [&] {
        link.Cycle();
        {
            std::lock_guard lock(link.Lock());
            client.Cycle();
            sm.Step();
            link.Layer().Flush();
        }
        OBDNE_Cycle();
        Step(50);
    };
    {
        std::lock_guard lock(link.Lock());
        link.Layer().Init(DiagNameFields{}, "TOL", 0, TOOL2);
        link.Layer().RegisterReceive(DiagPgn::DM15, &DiagMemoryAccess::OnDm15, &client);
        link.Layer().ScanNodes(true);
        sm.Open();
    }
    for (int i = 0; i < 200; ++i) {
        {
            std::lock_guard lock(link.Lock());
            if (link.Layer().TlaReadsComplete())
                break;
        }
        cycle();
    }
    ASSERT_TRUE(sm.Key(ToolKey::SelectControllerEngineering, 0));
    for (int i = 0; i < 100 && !(sm.AddressesShown() && sm.Display().status != ToolStatus::Working); ++i)
        cycle();
    ASSERT_TRUE(sm.AddressesShown());
    ASSERT_TRUE(sm.Key(ToolKey::Next, 10));
    for (int i = 0; i < 100 && !(sm.Display().address == 10 && sm.Display().status == ToolStatus::Value); ++i)
        cycle();
    ASSERT_EQ(sm.Display().address, 10);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(sm.Key(ToolKey::Next, 1));
    EXPECT_FALSE(sm.Key(ToolKey::Previous, 1)) << "another key is pending";
    for (int i = 0; i < 100 && !(sm.Display().address == 13 && sm.Display().status != ToolStatus::Working); ++i)
        cycle();
    EXPECT_EQ(sm.Display().address, 13);
    EXPECT_EQ(sm.Display().status, ToolStatus::Group) << "13 is refused by the node";
    std::lock_guard lock(link.Lock());
    sm.Close();
}

}  // namespace

namespace {

// The two message center tools share the engine: both close it at once
// while a third thread still asks it for its nodes. Each close returns 0,
// the engine ends closed, and it opens again for the next tool.
TEST_F(OBDTEStackTest, TwoToolsClosingAtOnceLeaveTheEngineClosedAndReusable)
{
    StartBoth();
    DiagNameFields name;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        if (round > 0) {
            ASSERT_EQ(OBDTE_Init(*tool.stack, toolNode, name, "TOL", 0, TOOL2), OBDTE_OK);
            ASSERT_EQ(OBDTE_Open(&OnToolState, &OnToolReport), OBDTE_OK);
        }
        std::atomic<int> ready{0};
        std::atomic<bool> closed{false};
        std::atomic<int> results[2] = {-1, -1};
        auto closer = [&](int i) {
            ++ready;
            while (ready.load() < 3) {
            }
            results[i] = OBDTE_Close();
        };
        std::thread reader([&] {
            ++ready;
            OBDTE_NodeInfo info;
            while (!closed) {
                OBDTE_GetNumNodes();
                OBDTE_GetNodeInfo(0, &info);
                OBDTE_SelectNode(NODE, 0);
                OBDTE_TLAReadsCompleted();
                OBDTE_GetCurrentDiagAddr();
            }
        });
        std::thread a(closer, 0), b(closer, 1);
        a.join();
        b.join();
        closed = true;
        reader.join();
        EXPECT_EQ(results[0], OBDTE_OK);
        EXPECT_EQ(results[1], OBDTE_OK);
        EXPECT_EQ(OBDTE_GetState(), OBDTE_STATE_CLOSED);
        EXPECT_EQ(OBDTE_GetNumNodes(), 0);
    }
    ASSERT_EQ(OBDTE_Init(*tool.stack, toolNode, name, "TOL", 0, TOOL2), OBDTE_OK);
    ASSERT_EQ(OBDTE_Open(&OnToolState, &OnToolReport), OBDTE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDTE_GetState() == OBDTE_STATE_NODE_LIST; }));
    ASSERT_TRUE(Run([] { return OBDTE_TLAReadsCompleted() == 1; }, 300));
    EXPECT_EQ(OBDTE_GetNumNodes(), 2) << "the reopened engine lists the node engine again";
}

}  // namespace

namespace {

// The display's own node: the tool engine and the node engine over one
// node of the stack, as on the implement bus. The tool lists the node as
// readable under the node's own stack entry, opens a session with it and
// reads its values and codes; a node does not hear its own frames on a
// bus, so all of it goes between the two engines in the process.
TEST_F(OBDTEStackTest, TheDisplaysOwnNodeIsReadThroughTheNodeEngineInProcess)
{
    DiagNameFields name;
    name.functionInstance = 2;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "VTi", 0, NODE), OBDNE_OK);
    ASSERT_EQ(OBDNE_SetAddressCallbacks(&ReadLoopValue, nullptr, &WriteValue), OBDNE_OK);
    // As many addresses as the display serves: their list is a long
    // answer.
    std::vector<OBDNE_AddressRecord> addresses = {
        {1, 1, 0, 255, 0, 0, 0, {0, 0, 0}},
        {1, 10, 0, 255, 0, OBDNE_FORMAT_ONE_DECIMAL, 6, {0, 0, 0}},
    };
    for (std::uint32_t a = 100; addresses.size() < 82; ++a)
        addresses.push_back({1, a, 0, 255, 0, 0, 4, {0, 0, 0}});
    faults = {{1, 520, 4, 3, 1, 0, 0, 0}};
    ASSERT_EQ(OBDNE_Start(std::uint32_t(addresses.size()), addresses.data(), 1, 0, 1, faults.data(), nullptr, nullptr,
                          nullptr, nullptr),
              OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
    ASSERT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_OK);
    {
        std::lock_guard lock(g_reportLock);
        g_reports.clear();
    }
    ASSERT_EQ(OBDTE_Init(*own.stack, own.node, name, "VTi", 0, NODE), OBDTE_OK);
    ASSERT_EQ(OBDTE_Open(&OnToolState, &OnToolReport), OBDTE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDTE_GetState() == OBDTE_STATE_NODE_LIST; }));
    ASSERT_TRUE(Run([] { return OBDTE_TLAReadsCompleted() == 1; }, 300));

    OBDTE_NodeInfo info;
    ASSERT_EQ(OBDTE_GetNodeInfo(0, &info), OBDTE_OK);
    EXPECT_EQ(info.address, NODE);
    EXPECT_STREQ(info.tla, "VTi");
    EXPECT_EQ(info.readable, 1) << "the node engine serves the own address";
    EXPECT_EQ(info.stackIndex, own.node);
    EXPECT_EQ(info.instance, 3) << "function instance 2, plus one";

    ClearToolStates();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW)) << OBDTE_GetState() << " " << ToolStates().size();
    int table[255] = {};
    ASSERT_EQ(OBDTE_GetDiagAddrTable(table), int(addresses.size()));
    ASSERT_EQ(OBDTE_SelectDiagAddr(10), OBDTE_OK);
    ASSERT_TRUE(Run([] { return OBDTE_GetState() == OBDTE_STATE_ADDRESS_VIEW && LastText() == "123.4"; }));
    ASSERT_EQ(OBDTE_SelectDiagAddr(1), OBDTE_OK);
    ASSERT_TRUE(Run([] { return OBDTE_GetState() == OBDTE_STATE_ADDRESS_VIEW && OBDTE_GetCurrentDiagAddr() == 1; }));
    ASSERT_EQ(OBDTE_GetNumDTCs(), OBDTE_OK);
    ASSERT_TRUE(Run([] { return OBDTE_GetState() != OBDTE_STATE_BUSY; }));
    EXPECT_EQ(LastCount(), 1u);
    ASSERT_EQ(OBDTE_EndNodeSession(), OBDTE_OK);
    EXPECT_TRUE(Settled(OBDTE_STATE_NODE_LIST));
}

// Without a node engine on the node the own entry is not readable and
// cannot be chosen (on the vehicle bus nothing serves the display).
TEST_F(OBDTEStackTest, TheDisplaysOwnNodeWithoutANodeEngineIsNotOffered)
{
    DiagNameFields name;
    ASSERT_EQ(OBDTE_Init(*own.stack, own.node, name, "VTv", 0, NODE), OBDTE_OK);
    ASSERT_EQ(OBDTE_Open(&OnToolState, &OnToolReport), OBDTE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDTE_GetState() == OBDTE_STATE_NODE_LIST; }));
    OBDTE_NodeInfo info;
    ASSERT_EQ(OBDTE_GetNodeInfo(0, &info), OBDTE_OK);
    EXPECT_EQ(info.readable, 0);
    EXPECT_EQ(info.stackIndex, own.node);
    EXPECT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_UNKNOWN_ADDRESS);
}

}  // namespace

namespace {

// The controller loses the tool's session (another tool ended it, or it
// restarted): its next read is refused for want of a session. The tool
// fails and goes back to its node list instead of showing empty values for
// ever.
TEST_F(OBDTEStackTest, AReadRefusedForWantOfASessionFailsTheSession)
{
    StartBoth();
    ASSERT_EQ(OBDTE_SelectNode(NODE, 0), OBDTE_OK);
    ASSERT_TRUE(Settled(OBDTE_STATE_ADDRESS_VIEW));
    ASSERT_EQ(OBDTE_SelectDiagAddr(10), OBDTE_OK);
    ASSERT_TRUE(Run([] { return OBDTE_GetState() == OBDTE_STATE_ADDRESS_VIEW && LastText() == "123.4"; }));

    ASSERT_EQ(OBDNE_Stop(), OBDNE_OK);
    DiagNameFields name;
    ASSERT_EQ(OBDNE_Init(*own.stack, own.node, name, "ISO", 0, NODE), OBDNE_OK);
    ASSERT_EQ(OBDNE_SetAddressCallbacks(&ReadLoopValue, nullptr, &WriteValue), OBDNE_OK);
    const OBDNE_AddressRecord addresses[] = {
        {1, 1, 0, 255, 0, 0, 0, {0, 0, 0}},
        {1, 10, 0, 255, 0, OBDNE_FORMAT_ONE_DECIMAL, 6, {0, 0, 0}},
    };
    ASSERT_EQ(OBDNE_Start(2, addresses, 0, 0, 1, nullptr, nullptr, nullptr, nullptr, nullptr), OBDNE_OK);
    ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));

    ClearToolStates();
    ASSERT_EQ(OBDTE_SelectDiagAddr(20), OBDTE_OK);
    EXPECT_TRUE(Run([] {
        const std::vector<int> seen = ToolStates();
        return std::find(seen.begin(), seen.end(), OBDTE_STATE_FAILED) != seen.end() &&
               OBDTE_GetState() == OBDTE_STATE_NODE_LIST;
    })) << OBDTE_GetState() << " " << LastText() << " " << ToolStates().size();
}

}  // namespace
