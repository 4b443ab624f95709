#include "IsoTestFixture.hpp"

#include "TestSupport/OutputCapture.hpp"

#include <functional>
#include <set>

class Stack : public IsoStackTest {};

TEST_F(Stack, ReceivedParameterGroupsReachRegisteredClientsOffTheStackThread)
{
    VirtualCanPeer peer(1, net);
    std::uint8_t node = AddClaimedNode(0x85, MakeName(0x20), 1);
    ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF1, OnReceive, node), 0u);
    ASSERT_EQ(stack->RegisterReceivePGNCallback(0xEF00, OnReceive, node), 0u);
    ASSERT_EQ(stack->RegisterReceivePGNCallback(0x1FE00, OnReceive, node), 0u);
    peer.Send(0x18FEF1A0, {1, 2, 3, 4, 5, 6, 7, 8});   // broadcast PDU2
    peer.Send(0x18EF85A0, {9, 9, 9});                   // PDU1 to us
    peer.Send(0x18EF86A0, {7});                         // PDU1 to someone else
    peer.Send(0x19FE00A0, {4});                         // data page 1
    Step(2);
    ASSERT_TRUE(Rec().WaitFor([] { return Rec().received.size() == 3; }));
    std::lock_guard lock(Rec().m);
    const auto& r = Rec().received;
    EXPECT_EQ(r[0].frame.pgn, 0xFEF1u);
    EXPECT_EQ(r[0].data, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(r[0].frame.bus, node) << "after dispatch byte 28 names the node";
    EXPECT_EQ(r[0].frame.sourceAddress, 0xA0);
    EXPECT_EQ(r[1].frame.pgn, 0xEF00u);
    EXPECT_EQ(r[1].data.size(), 3u);
    EXPECT_EQ(r[2].frame.pgn, 0x1FE00u);
    for (std::uint32_t t : Rec().callbackThreads)
        EXPECT_NE(t, stack->StackThreadId());
    EXPECT_FALSE(Rec().callbackOffReceiverThread);
}

// What a broadcast reaches follows every change of the nodes and their
// registrations, however often the same broadcast came before it.
TEST_F(Stack, ABroadcastReachesWhoeverIsRegisteredWhenItComes)
{
    VirtualCanPeer bus0(0, net), bus1(1, net);
    const std::uint8_t a = AddClaimedNode(0x90, MakeName(0x50));
    const std::uint8_t b = AddClaimedNode(0x91, MakeName(0x51));
    std::uint8_t c = ISO_NO_NODE;
    struct Case {
        const char* what;
        std::function<void()> change;
        VirtualCanPeer* from;
        std::function<std::multiset<std::uint8_t>()> reached;
    };
    const Case cases[] = {
        {"nobody registered", [] {}, &bus0, [] { return std::multiset<std::uint8_t>{}; }},
        {"the first node registers", [&] { ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF1, OnReceive, a), 0u); },
         &bus0, [&] { return std::multiset<std::uint8_t>{a}; }},
        {"the same again", [] {}, &bus0, [&] { return std::multiset<std::uint8_t>{a}; }},
        {"the second node registers", [&] { ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF1, OnReceive, b), 0u); },
         &bus0, [&] { return std::multiset<std::uint8_t>{a, b}; }},
        {"the first registers twice", [&] { ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF1, OnReceive, a), 0u); },
         &bus0, [&] { return std::multiset<std::uint8_t>{a, a, b}; }},
        {"the first leaves once",
         [&] { ASSERT_EQ(stack->UnregisterReceivePGNCallback(0xFEF1, OnReceive, a), 0u); }, &bus0,
         [&] { return std::multiset<std::uint8_t>{a, b}; }},
        {"and again", [&] { ASSERT_EQ(stack->UnregisterReceivePGNCallback(0xFEF1, OnReceive, a), 0u); }, &bus0,
         [&] { return std::multiset<std::uint8_t>{b}; }},
        {"from the other bus", [] {}, &bus1, [] { return std::multiset<std::uint8_t>{}; }},
        {"a third node comes and registers",
         [&] {
             c = AddClaimedNode(0x92, MakeName(0x52));
             ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF1, OnReceive, c), 0u);
         },
         &bus0, [&] { return std::multiset<std::uint8_t>{b, c}; }},
        {"another group registered", [&] { ASSERT_EQ(stack->RegisterReceivePGNCallback(0xFEF2, OnReceive, b), 0u); },
         &bus0, [&] { return std::multiset<std::uint8_t>{b, c}; }},
        {"the stack restarted without nodes",
         [&] {
             stack->ShutdownStack();
             ASSERT_EQ(stack->InitStack(), 0u);
         },
         &bus0, [] { return std::multiset<std::uint8_t>{}; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.change();
        Rec().Reset();
        for (int i = 0; i < 2; ++i)
            k.from->Send(0x18FEF1A0, {std::uint8_t(i), 2, 3, 4, 5, 6, 7, 8});
        Step(2);
        ASSERT_TRUE(ISOWaitForClientReceivers(5000));
        std::multiset<std::uint8_t> first, second;
        {
            std::lock_guard lock(Rec().m);
            for (const auto& r : Rec().received)
                (r.data[0] == 0 ? first : second).insert(r.frame.bus);
        }
        EXPECT_EQ(first, k.reached());
        EXPECT_EQ(second, k.reached());
    }
}

TEST_F(Stack, SendPgnRefusesUnknownNodesAndInvalidPgns)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddClaimedNode(0x86, MakeName(0x21));
    std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* what;
        std::uint32_t pgn;
        std::uint8_t node;
        std::uint32_t length;
        std::uint32_t result;
    };
    const Case cases[] = {
        {"no node (254)", 0xFF00, ISO_NO_NODE, 8, 1},
        {"first external slot", 0xFF00, ISO_MAX_INTERNAL_NODES, 8, 1},
        {"internal slot not in use", 0xFF00, 3, 8, 1},
        {"largest handle", 0xFF00, 255, 8, 1},
        {"PDU1 with a low byte", 0xEF01, node, 8, 1},
        {"beyond 18 bits", 0x4FF00, node, 8, 1},
        {"valid PDU1", 0xEF00, node, 8, 0},
        {"valid PDU2", 0xFF22, node, 0, 0},
    };
    testsupport::OutputCapture capture;
    for (const auto& c : cases)
        EXPECT_EQ(stack->SendPGN(6, c.pgn, 0x33, data, c.length, c.node), c.result) << c.what;
    Settle();
    CanWireFrame f;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18EF3386u; }, &f));
    EXPECT_EQ(f.length, 8);
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18FF2286u; }, &f));
    EXPECT_EQ(f.length, 0) << "a PDU2 identifier ignores the destination";
    EXPECT_EQ(capture.Count("ISO: ERROR - invalid PGN (ef01) in ISOSendPGN\n"), 1u);
}

TEST_F(Stack, RequestPgnCarriesThePgnLeastSignificantFirst)
{
    VirtualCanPeer peer(0, net);
    std::uint8_t node = AddClaimedNode(0x87, MakeName(0x22));
    peer.TakeAll();
    ASSERT_EQ(stack->SendRequestPGN(0x1FEDA, 0x44, node), 0u);
    Settle();
    CanWireFrame f;
    ASSERT_TRUE(peer.WaitFor([](const CanWireFrame&) { return true; }, &f));
    EXPECT_EQ(f.id, 0x18EA4487u);
    EXPECT_EQ(f.length, 3);
    EXPECT_EQ(f.data[0], 0xDA);
    EXPECT_EQ(f.data[1], 0xFE);
    EXPECT_EQ(f.data[2], 0x01);
}

TEST_F(Stack, FifthFrameFilterIsRefused)
{
    // The stack's own dispatcher holds the first of the four entries.
    auto handler = [](CANFrame*, std::uint32_t, std::uint32_t, std::uint32_t, std::uintptr_t) { return 0; };
    CANAccess& a = stack->Access();
    EXPECT_EQ(a.AddFilter(-1, 0xFF00, 0x100, handler, 0), 0);
    EXPECT_EQ(a.AddFilter(-1, 0xFF00, 0x200, handler, 0), 0);
    EXPECT_EQ(a.AddFilter(0, 0xFF00, 0x300, handler, 0), 0);
    EXPECT_EQ(a.AddFilter(-1, 0xFF00, 0x400, handler, 0), 1);
    EXPECT_EQ(a.RemoveFilter(0xFF00, 0x200, handler), 0);
    EXPECT_EQ(a.RemoveFilter(0xFF00, 0x200, handler), 1);
}

TEST_F(Stack, BusIsReportedInactiveFiveSecondsAfterItsLastFrame)
{
    VirtualCanPeer peer(0, net);
    AddClaimedNode(0x88, MakeName(0x23));
    peer.Send(0x18FEF1A0, {1});
    Step(2);
    CANBusStatus s;
    ASSERT_EQ(stack->GetBusStatus(0, &s), 0u);
    EXPECT_EQ(s.active, 1);
    EXPECT_EQ(s.state, 1) << "error active";
    std::uint8_t b = 0;
    for (int i = 0; i < 6; ++i) {
        // Our own frames keep coming back through the loop-back; they must not
        // count as life on the bus.
        stack->SendPGN(6, 0xFF00, 255, &b, 1, 0);
        Step(1000);
    }
    ASSERT_EQ(stack->GetBusStatus(0, &s), 0u);
    EXPECT_EQ(s.active, 0);
    EXPECT_EQ(stack->GetBusStatus(2, &s), 1u);
}

TEST_F(Stack, ReceiveCountersCountPerSourceAndBus)
{
    VirtualCanPeer peer(1, net);
    EXPECT_EQ(stack->GetReceiveCount(1, 0xA1), -1);
    peer.Send(0x18FEF1A1, {1});
    peer.Send(0x18FEF1A1, {1});
    Step(2);
    EXPECT_EQ(stack->GetReceiveCount(1, 0xA1), 2);
    EXPECT_EQ(stack->GetReceiveCount(1, 255), 2);
    EXPECT_EQ(stack->GetReceiveCount(0, 0xA1), -1);
    EXPECT_EQ(stack->GetReceiveCount(2, 0xA1), -1);
    EXPECT_EQ(stack->ClearReceiveCount(1, 0xA1), 0u);
    EXPECT_EQ(stack->GetReceiveCount(1, 0xA1), 0);
    stack->SuspendReceive();
    peer.Send(0x18FEF1A1, {1});
    Step(2);
    EXPECT_EQ(stack->GetReceiveCount(1, 0xA1), 0) << "suspended receive drops frames";
    stack->ResumeReceive();
}

TEST_F(Stack, StoppedTaskStaysStoppedUntilShutdownAndTheStackRestarts)
{
    ASSERT_TRUE(stack->WaitForPasses(1));
    stack->StopTask();
    EXPECT_EQ(stack->StackThreadId(), 0u);
    const std::uint64_t passes = stack->PassCount();
    stack->StopTask();  // a second stop finds nothing to stop
    EXPECT_EQ(stack->PassCount(), passes);
    EXPECT_FALSE(stack->IsStackUnavailable()) << "tables and driver stay until the shut-down";

    stack->ShutdownStack();
    EXPECT_TRUE(stack->IsStackUnavailable());
    ASSERT_EQ(stack->InitStack(), 0u);
    EXPECT_TRUE(stack->WaitForPasses(1)) << "a restarted stack runs its task again";
}

TEST_F(Stack, ControllerServiceFunctionsCheckTheirArguments)
{
    CANControllerDriver& d = stack->ControllerDriver();
    std::uint32_t major = 0, minor = 0, fault = 7;
    std::uint16_t raw = 0;
    EXPECT_EQ(d.InfineonServGetSwVersion(0, &major, &minor), 0u);
    EXPECT_EQ(major, CAN_CONTROLLER_VERSION_MAJOR);
    EXPECT_EQ(minor, CAN_CONTROLLER_VERSION_MINOR);
    EXPECT_EQ(d.InfineonServGetSwVersion(2, &major, &minor), 37u);
    EXPECT_EQ(d.InfineonServGetSwVersion(0, nullptr, &minor), 37u);
    ASSERT_TRUE(CANControllerSetRawAnalogue(14, 0x8000, controller.deviceName));
    EXPECT_EQ(d.InfineonServGetRawADCInput(14, &raw), 0u);
    EXPECT_EQ(raw, 0x8000);
    EXPECT_EQ(d.InfineonServGetRawADCInput(15, &raw), 81u);
    EXPECT_EQ(d.InfineonServGetRawADCInput(0, nullptr), 37u);
    EXPECT_EQ(d.InfineonServCheckCANHardwareFault(0, &fault), 0u);
    EXPECT_EQ(fault, 0u);
    EXPECT_EQ(d.InfineonServCheckCANHardwareFault(2, &fault), 37u);
    EXPECT_EQ(d.InfineonServResetErrorCounts(2), 37u);
    testsupport::OutputCapture capture;
    CANControllerSetControlsFail(true, controller.deviceName);
    EXPECT_EQ(d.InfineonServShowStatus(), 81u);
    CANControllerSetControlsFail(false, controller.deviceName);
    EXPECT_EQ(capture.Count("InfineonService1: ERROR - CAN_IOCTL_SHOW_STATUS failed (21)\n"), 1u);
}

TEST(ClientReceivers, TwentyFirstReceiverIsRefused)
{
    std::vector<ISOReceiverHandle> handles;
    for (std::uint32_t i = 0; i < MAX_ISO_CLIENT_RECEIVERS; ++i) {
        ISOReceiverHandle h = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, int(i), 4);
        ASSERT_NE(h, nullptr) << "receiver " << i;
        handles.push_back(h);
    }
    {
        testsupport::OutputCapture capture;
        EXPECT_EQ(ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 99, 4), nullptr);
        EXPECT_EQ(capture.Count("ISO: ERROR - ISOInitClientMsgReceiver() failed, bump up MAX_ISO_CLIENT_RECEIVERS.\n"),
                  1u);
    }
    char name[16];
    ASSERT_EQ(MsgQGetName(ISOGetClientMsgQueue(handles[0]), name, sizeof name), 0);
    EXPECT_STREQ(name, "PlatISORxQ");
    ISOCloseClientMsgReceiver(handles.back());
    handles.pop_back();
    ISOReceiverHandle again = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 98, 4);
    EXPECT_NE(again, nullptr) << "a closed slot is free again";
    handles.push_back(again);
    for (auto h : handles)
        ISOCloseClientMsgReceiver(h);
    EXPECT_EQ(ISOGetClientMsgQueue(handles[0]), 0u);
}

TEST(ClientReceivers, ClosingFinishesQueuedEventsAndLongDataFollowsTheRecord)
{
    ISOReceiverHandle h = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, 5, 8);
    ASSERT_NE(h, nullptr);
    std::uint32_t q = ISOGetClientMsgQueue(h);
    Rec().Reset();
    std::vector<std::uint8_t> big(1785);
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = std::uint8_t(i * 7);
    CANFrame f{};
    f.pgn = 0xFE00;
    f.dataLength = 1785;
    ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, f, big.data(), 1785, q), 0);
    CANFrame small{};
    small.dataLength = 3;
    small.data[0] = 0xAB;
    small.data[2] = 0xCD;
    ASSERT_EQ(ISOPostReceivePGNEvent(OnReceive, nullptr, small, small.data, 3, q), 0);
    ASSERT_EQ(ISOPostAddressClaimEvent(OnClaim, ISO_AC_SUCCESS, q), 0);
    ISOCloseClientMsgReceiver(h);  // returns after the thread ended
    std::lock_guard lock(Rec().m);
    ASSERT_EQ(Rec().received.size(), 2u);
    EXPECT_EQ(Rec().received[0].data, big);
    EXPECT_EQ(Rec().received[1].data, (std::vector<std::uint8_t>{0xAB, 0, 0xCD}));
    ASSERT_EQ(Rec().claims.size(), 1u);
}

TEST(ClientReceivers, FloodedQueueDropsWithThrottledText)
{
    // The texts' quiet times are the program's: this test's times lie far
    // from any other test's, so that no earlier text still holds them.
    SteppedClock clock(0xC0000000);
    TimerServiceSetClock(&clock);
    // A queue nobody reads stands in for a client that cannot keep up.
    std::uint32_t q = MsgQCreate(2, ISO_EVENT_MAX_SIZE);
    MsgQSetName(q, "SlowClientQ");
    CANFrame f{};
    f.dataLength = 1;
    testsupport::OutputCapture capture;
    std::uint32_t before = ISOGetDroppedMessageCount();
    for (int i = 0; i < 10; ++i)
        ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 1, q);
    EXPECT_EQ(ISOGetDroppedMessageCount() - before, 8u);
    EXPECT_EQ(capture.Count("Qname = SlowClientQ"), 1u) << "one text per 5000 ms";
    clock.Advance(5000);
    ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 1, q);
    EXPECT_EQ(capture.Count("Qname = SlowClientQ"), 2u);
    EXPECT_EQ(capture.Count("ISO: ERROR - Receive PGN callback failed (queue id = 0x"), 0u)
        << "request drops have a time of their own";
    ISOPostRequestEvent(OnRequest, 0xFE00, 255, 0, q);
    EXPECT_EQ(capture.Count("ISO: ERROR - Receive PGN callback failed (queue id = 0x"), 1u);
    // A drop after half the tick counter's range of quiet says so too.
    clock.Jump(0x80000000);
    ISOPostReceivePGNEvent(OnReceive, nullptr, f, f.data, 1, q);
    EXPECT_EQ(capture.Count("Qname = SlowClientQ) Messages Dropped"), 3u);
}

// Without its co-processor (a bus interface that is missing) the analogue
// inputs, polled several times a second, say so once and then fail quietly.
TEST_F(Stack, MissingControllerIsReportedOnce)
{
    CANControllerNames names;
    names.deviceName = "SPI9:";  // never started
    names.rxQueueName = "StackTestRx9";
    names.txQueueNames[0] = "StackTestTx9a";
    names.txQueueNames[1] = "StackTestTx9b";
    CANControllerDriver driver(names);
    testsupport::OutputCapture output;
    driver.CANDrvOpen();
    std::uint16_t raw = 0;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(driver.InfineonServGetRawADCInput(3, &raw), 81u);
    EXPECT_EQ(output.Count("not ready"), 1u) << output.Text();
    driver.CANDrvClose();
}
