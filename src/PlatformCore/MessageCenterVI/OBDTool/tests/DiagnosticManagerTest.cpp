#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OBDTool/CDiagnosticManager.hpp"
#include "ScriptedEngine.hpp"

// A buffer handed to the engine from a stack frame that has returned is
// seen only when the sanitizer keeps returned frames poisoned.
#if defined(__SANITIZE_ADDRESS__)
#define OBD_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OBD_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef OBD_TEST_ADDRESS_SANITIZER
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
#endif

namespace {

using obdtest::Controller;
using obdtest::ScriptedPort;

constexpr std::uint32_t kVehicleNode = 0;
constexpr std::uint32_t kTerminalNode = 1;

// The manager over a scripted engine: the display's vehicle node (index 0,
// bus 0) and terminal node (index 1, bus 1), and the controllers the test
// puts on the buses.
class DiagnosticManagerTest : public ::testing::Test {
protected:
    ScriptedPort port;
    CCANBusTable buses;
    CNodeTable nodes;
    CDiagAddressTable addresses;
    CDTCTable codes;
    CQueue<OBDEvent_T> queue;
    std::atomic<std::uint32_t> vehicle{kVehicleNode};
    std::atomic<std::uint32_t> terminal{kTerminalNode};
    CDiagnosticManager dm;

    void SetUp() override
    {
        port.isoNodes = {ScriptedPort::Entry(0x80, 0), ScriptedPort::Entry(0x81, 1), ScriptedPort::Entry(0x26, 1),
                         ScriptedPort::Entry(0x30, 0), ScriptedPort::Entry(0x40, 1)};
        ASSERT_TRUE(queue.Create(100));
        queue.SetOpen(true);
        CDiagnosticManager::Links links;
        links.buses = &buses;
        links.nodes = &nodes;
        links.addresses = &addresses;
        links.codes = &codes;
        links.queue = &queue;
        links.vehicleNode = &vehicle;
        links.terminalNode = &terminal;
        dm.SetLinks(links);
        dm.SetPort(&port);
        dm.Initialize();
    }
    void TearDown() override { dm.StopEngine(); }

    std::vector<OBDEvent_T> Drain()
    {
        std::vector<OBDEvent_T> out;
        OBDEvent_T e;
        while (queue.Receive(e, false))
            out.push_back(e);
        return out;
    }
    int Count(const std::string& call)
    {
        const auto calls = port.Calls();
        return int(std::count(calls.begin(), calls.end(), call));
    }
};

TEST_F(DiagnosticManagerTest, BusTableHoldsTheBusesOfTheMessageCentersNodes)
{
    ASSERT_EQ(buses.Size(), 2u);
    EXPECT_EQ(buses.At(0)->GetBus(), 0);
    EXPECT_EQ(buses.At(1)->GetBus(), 1);
    vehicle = ISO_NO_NODE;
    dm.BuildBusTable();
    ASSERT_EQ(buses.Size(), 1u);
    EXPECT_EQ(buses.At(0)->GetBus(), 1);
    EXPECT_EQ(dm.SelectBus(0), OBD_ERR_UNKNOWN_BUS);
}

TEST_F(DiagnosticManagerTest, SelectBusOfAnUnknownBusFailsAndOfTheOpenBusDoesNothing)
{
    EXPECT_EQ(dm.SelectBus(2), OBD_ERR_UNKNOWN_BUS);
    EXPECT_EQ(dm.SelectBus(1), 0u);
    EXPECT_EQ(dm.GetSelectedBus(), 1);
    EXPECT_EQ(dm.SelectBus(1), 0u);
    EXPECT_EQ(Count("Init 1 VTi"), 1);
    EXPECT_EQ(dm.SelectBus(0), 0u);
    EXPECT_EQ(Count("Init 0 VTv"), 1);
    EXPECT_EQ(Count("Close"), 1) << "another bus closes and reopens the engine";
    EXPECT_EQ(port.registered, (std::vector<std::uint8_t>{0, 1, 0, 1})) << "detail replies on both nodes";
}

// Network Info holds the shared engine: the manager's start is refused and
// neither the failed start nor a stop closes the engine under Network Info.
TEST_F(DiagnosticManagerTest, AnEngineOpenedByTheOtherToolIsNotClosed)
{
    port.state = OBDTE_STATE_ADDRESS_VIEW;
    EXPECT_NE(dm.SelectBus(1), 0u);
    dm.StopEngine();
    EXPECT_EQ(Count("Close"), 0);
    EXPECT_EQ(port.state, OBDTE_STATE_ADDRESS_VIEW);
    port.state = OBDTE_STATE_CLOSED;
    EXPECT_EQ(dm.SelectBus(1), 0u) << "free again, the manager opens it";
    dm.StopEngine();
    EXPECT_EQ(Count("Close"), 1);
}

TEST_F(DiagnosticManagerTest, SixHundredCodesGiveFiveHundred)
{
    port.controllers = {{1, 0x26, "NOD", 2, 600}};
    ASSERT_EQ(dm.SelectBus(1), 0u);
    dm.BuildNodeTable();
    ASSERT_EQ(nodes.Size(), 1u);
    ASSERT_EQ(dm.ConnectNode(nodes.At(0)), 0u);
    ASSERT_EQ(dm.SelectAddress(CDiagAddress(1)), 0u);
    ASSERT_EQ(dm.ReadDTCs(true), 0u);
    EXPECT_EQ(port.asked, OBD_MAX_DTCS);
    ASSERT_EQ(codes.Size(), OBD_MAX_DTCS);
    EXPECT_EQ(codes.At(0)->GetNode(), nodes.At(0));
    EXPECT_EQ(codes.At(499)->GetData().spn, 1499u);
    EXPECT_EQ(nodes.At(0)->GetHasCodes(), 1);
    EXPECT_EQ(dm.GetCurrentNode().GetHasCodes(), 1);
}

TEST_F(DiagnosticManagerTest, NoCodesClearTheMarkOnBothNodes)
{
    port.controllers = {{1, 0x26, "NOD", 2, 0}};
    ASSERT_EQ(dm.SelectBus(1), 0u);
    dm.BuildNodeTable();
    nodes.At(0)->SetHasCodes(1);
    ASSERT_EQ(dm.ConnectNode(nodes.At(0)), 0u);
    ASSERT_EQ(dm.ReadDTCs(true), 0u);
    EXPECT_EQ(codes.Size(), 0u);
    EXPECT_EQ(nodes.At(0)->GetHasCodes(), 0);
    EXPECT_EQ(port.asked, 0u) << "no read without codes";
}

TEST_F(DiagnosticManagerTest, AddressTableHoldsEveryNumberWithTheKindsListed)
{
    port.controllers = {{1, 0x26, "NOD", 2, 0}};
    EXPECT_EQ(dm.ReadAddressTable(false), OBD_ERR_NO_NODE);
    ASSERT_EQ(dm.SelectBus(1), 0u);
    dm.BuildNodeTable();
    ASSERT_EQ(dm.ConnectNode(nodes.At(0)), 0u);
    for (const bool all : {false, true}) {
        ASSERT_EQ(dm.ReadAddressTable(all), 0u);
        ASSERT_EQ(addresses.Size(), all ? 253u : 255u);
        for (std::uint32_t n = 0; n < addresses.Size(); ++n) {
            const CDiagAddress& a = *addresses.At(n);
            EXPECT_EQ(a.GetNumber(), n);
            EXPECT_EQ(a.GetNode(), nodes.At(0));
            if (n >= 2) {
                EXPECT_EQ(a.GetKind(), n % 3 == 0 ? std::uint32_t(DIAG_ADDRESS_UNKNOWN) : DIAG_ADDRESS_UNUSED) << n;
            }
        }
    }
}

// The engine refuses a controller whose name it does not know yet with 6:
// asked again 10 ms later, up to the bound; any other refusal is final.
TEST_F(DiagnosticManagerTest, NodeSelectionIsAskedAgainOnlyWhileTheNameIsUnknown)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        std::uint32_t result;
        std::size_t tries;
    } cases[] = {
        {"unknown name for good", {OBDTE_TLA_UNKNOWN}, OBD_ERR_ENGINE | OBDTE_TLA_UNKNOWN, OBD_SELECT_NODE_TRIES},
        {"name known on the third try", {OBDTE_TLA_UNKNOWN, OBDTE_TLA_UNKNOWN, OBDTE_OK}, 0, 3},
        {"another refusal", {OBDTE_UNKNOWN_ADDRESS}, OBD_ERR_ENGINE | OBDTE_UNKNOWN_ADDRESS, 1},
    };
    port.controllers = {{1, 0x26, "NOD", 2, 0}};
    ASSERT_EQ(dm.SelectBus(1), 0u);
    dm.BuildNodeTable();
    for (const Case& c : cases) {
        port.selectAnswers[0x26] = c.answers;
        port.selectTimes.clear();
        std::uint32_t result = 1;
        obdtest::RunStepped([&] { result = dm.ConnectNode(nodes.At(0)); });
        EXPECT_EQ(result, c.result) << c.name;
        ASSERT_EQ(port.selectTimes.size(), c.tries) << c.name;
        for (std::size_t i = 1; i < port.selectTimes.size(); ++i)
            ASSERT_GE(TimestampDiff(port.selectTimes[i], port.selectTimes[i - 1]), 10) << c.name << " try " << i;
        EXPECT_EQ(dm.NodeSelected(), c.result == 0) << c.name;
        if (dm.NodeSelected()) {
            EXPECT_EQ(dm.EndSession(), 0u);
        }
    }
}

TEST_F(DiagnosticManagerTest, EngineReportsArePostedUnlessTheirFirstFieldIsEmpty)
{
    ASSERT_EQ(dm.SelectBus(1), 0u);
    Drain();
    OBDTE_ReportRecord r;
    r.address = 12;
    r.fieldCount = 1;
    r.fields[0] = {0, 0};
    CDiagnosticManager::OnEngineReport(&r);
    EXPECT_TRUE(Drain().empty());
    r.fields[0] = {OBDTE_FIELD_TEXT, 4};
    std::strcpy(r.text, "text");
    CDiagnosticManager::OnEngineReport(&r);
    const auto events = Drain();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].source, std::uint32_t(OBD_SOURCE_ENGINE));
    EXPECT_EQ(events[0].code, std::uint32_t(OBD_ENGINE_REPORT));
    const auto copy = events[0].PayloadAs<OBDTE_ReportRecord>();
    EXPECT_EQ(copy.address, 12);
    EXPECT_STREQ(copy.text, "text");

    // Busy is never posted; a state change is.
    CDiagnosticManager::OnEngineState(OBDTE_STATE_BUSY);
    CDiagnosticManager::OnEngineState(OBDTE_STATE_NODE_LIST);
    const auto states = Drain();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0].PayloadAs<std::uint32_t>(), std::uint32_t(OBDTE_STATE_NODE_LIST));
}

TEST_F(DiagnosticManagerTest, AllDevicesAreReadFromTheSelectedBusFirst)
{
    port.controllers = {{1, 0x26, "NOD", 2, 3}, {0, 0x30, "ECU", 3, 2}};
    ASSERT_EQ(dm.BuildTables(), 0u);
    ASSERT_EQ(nodes.Size(), 2u);
    ASSERT_EQ(dm.GetSelectedBus(), 1);
    port.calls.clear();
    ASSERT_EQ(dm.ReadDTCsFromAllDevices(), 0u);
    std::vector<std::string> order;
    for (const std::string& call : port.Calls())
        if (call.rfind("SelectNode", 0) == 0 || call.rfind("Init", 0) == 0)
            order.push_back(call);
    EXPECT_EQ(order, (std::vector<std::string>{"SelectNode 38", "Init 0 VTv", "SelectNode 48"}));
    ASSERT_EQ(codes.Size(), 5u);
    EXPECT_EQ(codes.At(0)->GetNode()->GetAddress(), 0x26);
    EXPECT_EQ(codes.At(4)->GetNode()->GetAddress(), 0x30);
    EXPECT_FALSE(dm.NodeSelected()) << "each session is ended";
}

TEST_F(DiagnosticManagerTest, DetailReplyIsTakenOnlyFromTheNodeAskedWhileTheRequestIsOut)
{
    ASSERT_EQ(dm.SelectBus(1), 0u);
    Drain();
    CDTCData code;
    code.spn = 0x5ABCD;
    code.fmi = 0x13;
    OBDTE_NodeInfo node;
    node.address = 0x26;
    node.stackIndex = 2;  // on bus 1
    ASSERT_EQ(dm.RequestDTCDetails(code, node), 0u);
    const std::vector<std::uint8_t> request = {5, 0x26, 0xCD, 0xAB, 0xB3, 255, 255, 255};
    ASSERT_EQ(port.sent.size(), 2u) << "from the vehicle node, and from the terminal node for a bus 1 controller";
    EXPECT_EQ(port.sent[0], std::make_pair(std::uint8_t(kVehicleNode), request));
    EXPECT_EQ(port.sent[1], std::make_pair(std::uint8_t(kTerminalNode), request));

    const std::vector<std::uint8_t> answer = {4, 0x0A, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};
    // As delivered, a frame names the display's node that received it.
    struct Case {
        const char* name;
        std::uint8_t source;
        std::uint8_t receivedBy;
        std::vector<std::uint8_t> data;
        bool taken;
    } cases[] = {
        {"a third node", 0x40, kTerminalNode, answer, false},
        {"not an answer", 0x26, kTerminalNode, {3, 0x0A, 0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A}, false},
        {"too short for its fields", 0x26, kTerminalNode, {4, 0x0A, 0x34, 0x12, 0x78}, false},
        {"the node asked", 0x26, kTerminalNode, answer, true},
        {"again, with no request out", 0x26, kTerminalNode, answer, false},
    };
    for (const Case& c : cases) {
        CANFrame frame{};
        frame.sourceAddress = c.source;
        frame.bus = c.receivedBy;
        frame.dataLength = std::uint32_t(c.data.size());
        std::copy(c.data.begin(), c.data.end(), frame.data);
        CDiagnosticManager::OnProprietaryMessage(frame.data, &frame);
        const auto events = Drain();
        ASSERT_EQ(events.size(), c.taken ? 1u : 0u) << c.name;
        if (!c.taken)
            continue;
        EXPECT_EQ(events[0].code, std::uint32_t(OBD_ENGINE_DETAILS));
        EXPECT_EQ(events[0].param1, 2u);
        const auto d = events[0].PayloadAs<CDTCData>();
        EXPECT_EQ(d.spn, 0x5ABCDu);
        EXPECT_EQ(d.details[0], 0x1234);
        EXPECT_EQ(d.details[1], 0x5678);
        EXPECT_EQ(d.details[2], 0x9ABC);
        EXPECT_EQ(d.detailsKind, 2);
        EXPECT_EQ(d.nodeIndex, 2);
    }
}

// The engine keeps the code summary's buffer after the manager's read timed
// out, and writes into it as late answers come in: the buffer still belongs
// to the manager then. Each read starts from an empty summary, so a late
// answer of the read before marks no node.
TEST_F(DiagnosticManagerTest, LateSummaryAnswersLandInTheManagersOwnBuffer)
{
    port.controllers = {{1, 0x26, "NOD", 2, 3}, {0, 0x30, "ECU", 3, 0}};
    ASSERT_EQ(dm.BuildTables(), 0u);
    ASSERT_EQ(nodes.Size(), 2u);
    port.summaryUnanswered = true;
    std::uint32_t result = 1;
    const std::uint32_t waited = obdtest::RunStepped([&] { result = dm.ReadActiveDTCFlags(); });
    EXPECT_EQ(result, 0u);
    EXPECT_GE(waited, 2u * 14998u) << "each bus's read waits out its time-out";
    ASSERT_EQ(port.keptSummaries.size(), 2u);
    for (const CNode* node : {nodes.At(0), nodes.At(1)})
        EXPECT_EQ(node->GetHasCodes(), 0) << "a read without an answer marks nothing";
    // The answers arrive after all, as the engine would write them.
    for (std::uint8_t* kept : port.keptSummaries) {
        kept[0x30 / 8] |= std::uint8_t(1u << (0x30 % 8));
        kept[0x26 / 8] |= std::uint8_t(1u << (0x26 % 8));
    }
    // The next read is answered: only the controller with codes is marked.
    port.summaryUnanswered = false;
    port.Notify(OBDTE_STATE_NODE_LIST);
    ASSERT_EQ(dm.ReadActiveDTCFlags(), 0u);
    for (std::uint32_t i = 0; i < nodes.Size(); ++i)
        EXPECT_EQ(nodes.At(i)->GetHasCodes(), nodes.At(i)->GetAddress() == 0x26 ? 1 : 0) << i;
}

// A quit ends a wait at once, busy or failed: nothing moves the clock here.
TEST_F(DiagnosticManagerTest, QuitEndsTheWaitsAtOnce)
{
    ASSERT_EQ(dm.SelectBus(1), 0u);
    dm.Quit();
    for (const int state : {OBDTE_STATE_BUSY, OBDTE_STATE_FAILED}) {
        port.Report(state);
        EXPECT_EQ(dm.WaitOBDTE(60000, false), OBD_ERR_ENGINE) << state;
    }
    port.Report(OBDTE_STATE_NODE_LIST);
    EXPECT_EQ(dm.WaitOBDTE(1000, false), 0u) << "a wait with nothing to wait for still succeeds";
}

TEST_F(DiagnosticManagerTest, FailedWaitWaitsForTheEngineToResetItself)
{
    ASSERT_EQ(dm.SelectBus(1), 0u);
    port.Report(OBDTE_STATE_FAILED);
    std::uint32_t result = 0;
    const std::uint32_t moved = obdtest::RunStepped([&] { result = dm.WaitOBDTE(1000, false); });
    EXPECT_EQ(result, OBD_ERR_ENGINE);
    EXPECT_GE(moved, 996u) << "about 998 ms for the engine's reset";
    port.Report(OBDTE_STATE_BUSY);
    const std::uint32_t timedOut = obdtest::RunStepped([&] { result = dm.WaitOBDTE(1000, false); });
    EXPECT_EQ(result, OBD_ERR_ENGINE);
    EXPECT_GE(timedOut, 998u);
}

}  // namespace
