// The diagnostic manager over the real tool engine, against a node engine
// controller on the in-process bus: the display's stack on one node, the
// controller on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "CANController/VirtualCanBus.hpp"
#include "DiagnosticEngines/OBDNE.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"
#include "OBDTool/CDiagnosticManager.hpp"
#include "TestSupport/ScriptedNode.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint8_t kController = 0x26;
constexpr std::uint8_t kDisplay = 0xF9;
constexpr std::uint8_t kDisplay2 = 0xFA;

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

class DiagnosticManagerEngineTest : public ::testing::Test {
protected:
    VirtualCanNetwork net;
    CANControllerConfig cn = Controller(net, "MgrNode");
    CANControllerConfig cd = Controller(net, "MgrDisp");
    testsupport::ScriptedNode controller, display;
    std::vector<OBDNE_FaultRecord> faults;
    std::uint8_t displayNode = ISO_NO_NODE;

    CCANBusTable buses;
    CNodeTable nodes;
    CDiagAddressTable addresses;
    CDTCTable codes;
    CQueue<OBDEvent_T> queue;
    std::atomic<std::uint32_t> vehicle{ISO_NO_NODE};
    std::atomic<std::uint32_t> terminal{ISO_NO_NODE};
    std::unique_ptr<CDiagnosticEnginePort> port;
    CDiagnosticManager dm;

    void SetUp() override
    {
        ASSERT_TRUE(controller.Start(cn, 0, kController, 0x411, 77));
        ASSERT_TRUE(display.Start(cd, 0, kDisplay, 0x412, 78));
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        ASSERT_TRUE(controller.IsClaimed() && display.IsClaimed());

        DiagNameFields name;
        ASSERT_EQ(OBDNE_Init(*controller.stack, controller.node, name, "NOD", 0, kController), OBDNE_OK);
        const OBDNE_AddressRecord table[] = {
            {1, 1, 0, 255, 0, 0, 0, {0, 0, 0}},
            {1, 10, 0, 255, 0, OBDNE_FORMAT_ONE_DECIMAL, 6, {0, 0, 0}},
            {1, 20, 0, 255, 0, OBDNE_FORMAT_TEXT, 8, {0, 0, 0}},
        };
        faults = {{1, 520, 4, 3, 1, 0, 0, 0}, {1, 1000, 31, 1, 1, 0, 0, 0}};
        ASSERT_EQ(OBDNE_Start(3, table, std::uint32_t(faults.size()), 0, 1, faults.data(), nullptr, nullptr, nullptr,
                              nullptr),
                  OBDNE_OK);
        ASSERT_TRUE(testsupport::WaitFor([] { return OBDNE_GetState() == OBDNE_STATE_RUNNING; }));
        // The engines find their links by node index alone: the display's
        // node must not be index 0 too.
        ISO_NAME name2;
        ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 0x413, &name2);
        displayNode = display.stack->AddInternalNode(kDisplay2, &name2, 0, nullptr, display.Queue());
        ASSERT_EQ(displayNode, 1u);
        Step(ISO_CLAIM_WAIT_MS + 2);
        Step(ISO_CLAIM_WAIT_MS + 2);
        // Who is there: the display's stack learns the controller's claim.
        const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
        ASSERT_EQ(display.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, displayNode), 0u);
        Step(50);
        Step(50);

        ASSERT_TRUE(queue.Create(100));
        queue.SetOpen(true);
        vehicle = displayNode;
        port = std::make_unique<CDiagnosticEnginePort>(display.stack.get());
        CDiagnosticManager::Links links;
        links.buses = &buses;
        links.nodes = &nodes;
        links.addresses = &addresses;
        links.codes = &codes;
        links.queue = &queue;
        links.vehicleNode = &vehicle;
        links.terminalNode = &terminal;
        dm.SetLinks(links);
        dm.SetPort(port.get());
    }
    void TearDown() override
    {
        dm.StopEngine();
        OBDNE_Stop();
        display.Stop();
        controller.Stop();
    }
    void Step(std::uint32_t ms)
    {
        testsupport::SteppedTimerClock().Advance(ms);
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(controller.stack->WaitForPasses(2));
            ASSERT_TRUE(display.stack->WaitForPasses(2));
            CANControllerSettle(cn.deviceName);
            CANControllerSettle(cd.deviceName);
            ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        }
    }
    // The manager's work on a thread while the bus and the engines run.
    void Drive(const std::function<void()>& work)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            work();
            done = true;
        });
        // Small steps with room for the engines' tasks, so that time does not
        // run ahead of them.
        while (!done) {
            Step(2);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
    }
};

TEST_F(DiagnosticManagerEngineTest, ReadsTheControllersTablesAndCodesThroughTheEngine)
{
    ASSERT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_OK);
    ASSERT_EQ(OBDNE_FaultSetStatus(1, true), OBDNE_OK);
    for (int i = 0; i < 10; ++i)
        Step(50);

    std::uint32_t built = 1, connected = 1, table = 1, selected = 1, read = 1, ended = 1;
    Drive([&] {
        dm.Initialize();
        built = dm.BuildTables();
        CNode* node = nullptr;
        for (std::uint32_t i = 0; i < nodes.Size(); ++i)
            if (nodes.At(i)->GetAddress() == kController)
                node = nodes.At(i);
        if (node == nullptr)
            return;
        connected = dm.ConnectNode(node);
        table = dm.ReadAddressTable(false);
        selected = dm.SelectAddress(CDiagAddress(1));
        read = dm.ReadDTCs(true);
        ended = dm.EndSession();
    });
    ASSERT_EQ(buses.Size(), 1u);
    EXPECT_EQ(built, 0u);
    bool found = false;
    for (std::uint32_t i = 0; i < nodes.Size(); ++i)
        if (nodes.At(i)->GetAddress() == kController) {
            found = true;
            EXPECT_STREQ(nodes.At(i)->GetNodeInfo().tla, "NOD");
            EXPECT_EQ(nodes.At(i)->GetBus(), 0);
            EXPECT_EQ(nodes.At(i)->GetHasCodes(), 1);
        }
    ASSERT_TRUE(found);
    EXPECT_EQ(connected, 0u);
    EXPECT_EQ(table, 0u);
    ASSERT_EQ(addresses.Size(), 255u);
    EXPECT_EQ(addresses.At(10)->GetKind(), std::uint32_t(DIAG_ADDRESS_UNKNOWN));
    EXPECT_EQ(addresses.At(11)->GetKind(), std::uint32_t(DIAG_ADDRESS_UNUSED));
    EXPECT_EQ(selected, 0u);
    EXPECT_EQ(read, 0u);
    ASSERT_EQ(codes.Size(), 2u);
    std::vector<std::uint32_t> spns;
    for (std::uint32_t i = 0; i < codes.Size(); ++i)
        spns.push_back(codes.At(i)->GetData().spn);
    std::sort(spns.begin(), spns.end());
    EXPECT_EQ(spns, (std::vector<std::uint32_t>{520, 1000}));
    EXPECT_EQ(ended, 0u);
    EXPECT_FALSE(dm.NodeSelected());
}

// Network Info and the OBD tool share the engine: Network Info closing it
// while the OBD tool is connected and the OBD tool's suspend stopping it at
// the same moment leave it closed, and the OBD tool opens it again and
// connects to the controller.
TEST_F(DiagnosticManagerEngineTest, TheOtherToolClosingTheEngineUnderAConnectionLeavesTheToolUsable)
{
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        std::uint32_t built = 1, connected = 1, reconnected = 1;
        int state = -1;
        bool ownListed = false;
        Drive([&] {
            dm.Initialize();
            built = dm.BuildTables();
            auto controllerNode = [&]() -> CNode* {
                for (std::uint32_t i = 0; i < nodes.Size(); ++i)
                    if (nodes.At(i)->GetAddress() == kController)
                        return nodes.At(i);
                return nullptr;
            };
            CNode* node = controllerNode();
            if (node == nullptr)
                return;
            for (std::uint32_t i = 0; i < nodes.Size(); ++i)
                ownListed = ownListed || nodes.At(i)->GetAddress() == kDisplay2;
            connected = dm.ConnectNode(node);
            std::thread other([] { OBDTE_Close(); });
            dm.StopEngine();
            other.join();
            state = OBDTE_GetState();
            if (dm.BuildTables() == 0 && (node = controllerNode()) != nullptr)
                reconnected = dm.ConnectNode(node);
            dm.EndSession();
            dm.StopEngine();
        });
        EXPECT_EQ(built, 0u);
        EXPECT_EQ(connected, 0u);
        EXPECT_EQ(state, OBDTE_STATE_CLOSED);
        EXPECT_EQ(reconnected, 0u);
        EXPECT_FALSE(ownListed) << "no node engine serves the display's own node on this bus";
    }
}

// A standard controller that answers no memory access sorts before the node
// engine's controller, and a third has left the bus without a word: the
// failed connections take the engine back to its node list, the codes of
// all controllers still list the node engine's within 30 s, and the
// standard controller's own are those of its DM1 broadcast.
TEST_F(DiagnosticManagerEngineTest, AControllerThatCannotBeReadLeavesTheOthersCodesListed)
{
    constexpr std::uint8_t kPlain = 0x40, kGone = 0x50;
    CANControllerConfig cp = Controller(net, "MgrStd");
    CANControllerConfig cg = Controller(net, "MgrGone");
    testsupport::ScriptedNode plain, gone;
    ASSERT_TRUE(plain.Start(cp, 0, kPlain, 0x414, 79));
    ASSERT_TRUE(gone.Start(cg, 0, kGone, 0x415, 80));
    for (int i = 0; i < 20 && !(plain.IsClaimed() && gone.IsClaimed()); ++i)
        Step(ISO_CLAIM_WAIT_MS + 2);
    ASSERT_TRUE(plain.IsClaimed());
    ASSERT_TRUE(gone.IsClaimed());
    const std::uint8_t who[3] = {0x00, 0xEE, 0x00};
    ASSERT_EQ(display.stack->SendPGN(6, 0xEA00, 0xFF, who, 3, displayNode), 0u);
    Step(50);
    Step(50);
    gone.Stop();
    ASSERT_EQ(OBDNE_FaultSetStatus(0, true), OBDNE_OK);
    ASSERT_EQ(OBDNE_FaultSetStatus(1, true), OBDNE_OK);
    for (int i = 0; i < 10; ++i)
        Step(50);

    std::uint32_t direct = 0, all = 1, elapsed = 0;
    int stateAfter = -1;
    std::vector<std::uint8_t> order;
    Drive([&] {
        dm.Initialize();
        if (dm.BuildTables() != 0)
            return;
        // SPN 4660, FMI 3, occurrence count 2.
        const std::uint8_t dm1[8] = {0x00, 0xFF, 0x34, 0x12, 0x03, 0x02, 0xFF, 0xFF};
        plain.stack->SendPGN(6, 0xFECA, 0xFF, dm1, 8, plain.node);
        nodes.Sort();
        for (std::uint32_t i = 0; i < nodes.Size(); ++i)
            order.push_back(nodes.At(i)->GetAddress());
        for (std::uint32_t i = 0; i < nodes.Size(); ++i)
            if (nodes.At(i)->GetAddress() == kPlain)
                direct = dm.ConnectNode(nodes.At(i));
        stateAfter = OBDTE_GetState();
        const std::uint32_t start = TimerServiceGetTimestamp();
        all = dm.ReadDTCsFromAllDevices();
        elapsed = TimerServiceElapsed(start);
        dm.StopEngine();
    });
    ASSERT_EQ(order, (std::vector<std::uint8_t>{kPlain, kGone, kController})) << "the unread names sort first";
    EXPECT_LT(elapsed, 30000u);
    EXPECT_NE(direct, 0u) << "its addresses cannot be read";
    EXPECT_EQ(stateAfter, OBDTE_STATE_NODE_LIST);
    EXPECT_EQ(all, 0u);
    std::vector<std::uint32_t> spns;
    for (std::uint32_t i = 0; i < codes.Size(); ++i) {
        const CDTCData& d = codes.At(i)->GetData();
        spns.push_back(d.spn);
        if (d.spn == 4660) {
            EXPECT_EQ(d.fmi, 3);
            EXPECT_EQ(d.occurrences, 2);
            EXPECT_EQ(d.active, 1);
            ASSERT_NE(codes.At(i)->GetNode(), nullptr);
            EXPECT_EQ(codes.At(i)->GetNode()->GetAddress(), kPlain);
            EXPECT_EQ(codes.At(i)->GetNode()->GetHasCodes(), 1);
        }
    }
    std::sort(spns.begin(), spns.end());
    EXPECT_EQ(spns, (std::vector<std::uint32_t>{520, 1000, 4660}));
    plain.Stop();
}

}  // namespace
