#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/ISOClient.hpp"
#include "TestSupport/DiagNode.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint8_t NODE = 0x26;
constexpr std::uint8_t PEER = 0xF9;

constexpr const char* kTable =
    "# address type level class flags width value\n"
    "0 0 - 0 0 0\n"
    "10 0 - 1 0 5 1234\n"
    "20 0 - 0 1 8 hello there\n"
    "fault 520 4 3 1 0\n"
    "fault 1000 31 1 1 0\n";

std::uint32_t PgnOf(const CanWireFrame& f)
{
    const std::uint32_t pf = (f.id >> 16) & 0xFF;
    return (f.id >> 8) & (pf < 0xF0 ? 0x3FF00 : 0x3FFFF);
}
std::uint8_t SourceOf(const CanWireFrame& f) { return std::uint8_t(f.id); }

CANControllerConfig Controller(VirtualCanNetwork& net)
{
    CANControllerConfig c;
    c.backend = CanBackendKind::Virtual;
    c.network = &net;
    c.deviceName = "SPIDiagNodeT:";
    c.rxQueueName = "DiagNodeTRx";
    c.txQueueNames[0] = "DiagNodeTTx1";
    c.txQueueNames[1] = "DiagNodeTTx2";
    return c;
}

// diag_node's node on the in-process bus, and a plain peer that records
// every frame and sends raw ones. The engine's cycles are stepped here with
// the clock: 50 ms each.
class DiagNodeTest : public ::testing::Test {
protected:
    SteppedClock clock{1000};
    VirtualCanNetwork net;
    CANControllerConfig controller = Controller(net);
    std::mutex linesLock;
    std::vector<std::string> lines;
    testsupport::DiagNode node{[this](const std::string& line) {
        std::lock_guard lock(linesLock);
        lines.push_back(line);
    }};
    std::unique_ptr<VirtualCanPeer> peer;

    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        peer = std::make_unique<VirtualCanPeer>(0, net);
        ASSERT_TRUE(node.StartNode(controller, 0, NODE, 74));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(node.IsClaimed());
        testsupport::DiagNodeTable table;
        std::istringstream in(kTable);
        std::string error;
        ASSERT_TRUE(testsupport::ParseDiagNodeTable(in, table, error)) << error;
        ASSERT_EQ(node.StartEngine("NOD", table), OBDNE_OK);
        peer->TakeAll();
    }
    void TearDown() override
    {
        node.Stop();
        TimerServiceSetClock(nullptr);
    }
    void Step(std::uint32_t ms)
    {
        clock.Advance(ms);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(node.Node().stack->WaitForPasses(2));
            CANControllerSettle(controller.deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    // One engine cycle and its 50 ms on the bus; the frames the node sent.
    std::vector<CanWireFrame> Cycle()
    {
        OBDNE_Cycle();
        Step(50);
        std::vector<CanWireFrame> out;
        for (const CanWireFrame& f : peer->TakeAll())
            if (SourceOf(f) == NODE)
                out.push_back(f);
        return out;
    }
    void Request(std::uint32_t pgn, std::uint8_t destination, std::uint8_t length = 3)
    {
        const std::uint8_t data[3] = {std::uint8_t(pgn), std::uint8_t(pgn >> 8), std::uint8_t(pgn >> 16)};
        peer->Send((6u << 26) | 0xEA0000u | std::uint32_t(destination) << 8 | PEER,
                   std::span<const std::uint8_t>(data, length));
        Step(10);
    }
    bool Printed(const std::string& prefix)
    {
        std::lock_guard lock(linesLock);
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

TEST_F(DiagNodeTest, SwitchedFaultIsInEveryDm1Period)
{
    EXPECT_EQ(node.Command("on 520 4"), "fault 520/4 switched on");
    EXPECT_EQ(node.Command("on 9 9").rfind("error:", 0), 0u);
    std::vector<int> at;
    for (int cycle = 1; cycle <= 90; ++cycle)
        for (const CanWireFrame& f : Cycle())
            if (PgnOf(f) == 0xFECA) {
                at.push_back(cycle);
                // Amber lamp, SPN 520 (0x208), FMI 4, its first occurrence.
                EXPECT_EQ(std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + f.length),
                          (std::vector<std::uint8_t>{0x04, 0xFF, 0x08, 0x02, 0x04, 0x01, 0xFF, 0xFF}));
                EXPECT_EQ((f.id >> 26) & 7, 6u);
            }
    ASSERT_GE(at.size(), 4u);
    for (std::size_t i = 1; i < at.size(); ++i)
        EXPECT_EQ(at[i] - at[i - 1], 20) << "every 1000 ms";
    EXPECT_TRUE(Printed("tx DM1 to FF: 04 FF 08 02 04 01"));
    EXPECT_TRUE(Printed("fault 520/4 active"));

    EXPECT_EQ(node.Command("off 520 4"), "fault 520/4 switched off");
    bool empty = false;
    for (int cycle = 0; cycle < 5; ++cycle)
        for (const CanWireFrame& f : Cycle())
            empty = empty || (PgnOf(f) == 0xFECA && f.data[2] == 0 && f.data[4] == 0);
    EXPECT_TRUE(empty) << "the empty DM1 when it ended";
}

// A tool's DM11 ends what was switched on: the fault goes inactive and does
// not come back with the next cycles.
TEST_F(DiagNodeTest, Dm11EndsTheSwitchedFaults)
{
    ASSERT_EQ(node.Command("on 520 4"), "fault 520/4 switched on");
    for (int i = 0; i < 3; ++i)
        Cycle();
    ASSERT_TRUE(Printed("fault 520/4 active"));
    Request(0xFED3, NODE);
    EXPECT_TRUE(Printed("rx DM11 from F9: 1 switched faults ended"));
    bool activeAgain = false;
    for (int cycle = 0; cycle < 30; ++cycle)
        for (const CanWireFrame& f : Cycle())
            activeAgain = activeAgain || (PgnOf(f) == 0xFECA && f.data[2] == 0x08 && f.data[4] == 0x04);
    EXPECT_TRUE(Printed("fault 520/4 inactive"));
    EXPECT_FALSE(activeAgain) << "no DM1 names it after the clear";
}

TEST_F(DiagNodeTest, Dm5AndTlaRequestsAreAnswered)
{
    node.Command("on 1000 31");
    for (int i = 0; i < 3; ++i)
        Cycle();
    struct Case {
        const char* what;
        std::uint32_t pgn;
        std::uint8_t destination;
        std::vector<std::uint8_t> answer;
    };
    const Case cases[] = {
        {"DM5 to the node", 0xFECE, NODE, {0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"DM5 to all", 0xFECE, 0xFF, {0x01, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"TLA to the node", 0xFF09, NODE, {'N', 'O', 'D', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"TLA to all", 0xFF09, 0xFF, {'N', 'O', 'D', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Request(c.pgn, c.destination);
        std::vector<CanWireFrame> answers;
        for (const CanWireFrame& f : Cycle())
            if (PgnOf(f) == c.pgn)
                answers.push_back(f);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(std::vector<std::uint8_t>(answers[0].data.begin(), answers[0].data.begin() + answers[0].length),
                  c.answer);
    }
    // A request shorter than its three bytes is no request.
    Request(0xFF09, NODE, 2);
    for (const CanWireFrame& f : Cycle())
        EXPECT_NE(PgnOf(f), 0xFF09u);
}

// A value changed at the node is what its reads answer from then on; a
// line it cannot take changes nothing.
TEST_F(DiagNodeTest, SetChangesTheValueATableAddressAnswers)
{
    struct Case {
        const char* line;
        const char* answer;
        std::uint32_t address;
        std::int32_t number;
        const char* text;
    };
    const Case cases[] = {
        {"set 10 4321", "value 10 set to 4321", 10, 4321, ""},
        {"set 10 -7", "value 10 set to -7", 10, -7, ""},
        {"set 20 new words here", "value 20 set to \"new words here\"", 20, 0, "new words here"},
        {"set 10 12x", "error:", 10, -7, ""},
        {"set 10", "error:", 10, -7, ""},
        {"set 99 1", "error: no address 99 in the table", 99, 0, ""},
        {"set", "error:", 10, -7, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string answer = node.Command(c.line);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        const testsupport::DiagNodeAddress value = node.ValueOf(c.address);
        EXPECT_EQ(value.number, c.number);
        EXPECT_EQ(value.text, c.text);
    }
}

TEST(DiagNodeTable, LinesAndTheirErrors)
{
    struct Case {
        const char* text;
        const char* error;  // empty when the table is good
    };
    const Case cases[] = {
        {"10 0 - 1 0 5 -7\n20 0 1 0 1 8  two words \nfault 5 6 1 2 3000 500\n", ""},
        {"10 0 - 1 0 5\n", ""},
        {"10 0 -\n", "line 1: an address needs"},
        {"255 0 - 0 0 5 1\n", "line 1: bad number \"255\""},
        {"10 0 - 0 0 5 x1\n", "line 1: bad value \"x1\""},
        {"10 0 - 0 0 5 1\nfault 0x80000 1 1 1 0\n", "line 2: bad number \"0x80000\""},
        {"# nothing\n", "no addresses in the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testsupport::DiagNodeTable table;
        std::istringstream in(c.text);
        std::string error;
        EXPECT_EQ(testsupport::ParseDiagNodeTable(in, table, error), *c.error == '\0');
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    testsupport::DiagNodeTable table;
    std::istringstream in(cases[0].text);
    std::string error;
    ASSERT_TRUE(testsupport::ParseDiagNodeTable(in, table, error));
    ASSERT_EQ(table.addresses.size(), 2u);
    EXPECT_EQ(table.addresses[0].number, -7);
    EXPECT_EQ(table.addresses[0].record.level, 255);
    EXPECT_EQ(table.addresses[1].text, "two words");
    ASSERT_EQ(table.faults.size(), 1u);
    EXPECT_EQ(table.faults[0].delayMs, 3000);
    EXPECT_EQ(table.faults[0].blankMs, 500);
}

}  // namespace
