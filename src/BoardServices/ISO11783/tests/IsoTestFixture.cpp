/*
 * Gives each test a fresh stack on a virtual network and keeps a record of what the client
 * callbacks report. Callbacks append to one shared record under its mutex and wake waiting tests,
 * while the test thread advances a stepped clock and waits for the stack to catch up.
 */
#include "IsoTestFixture.hpp"

#include <random>

namespace {
// GoogleTest takes ownership of the environment, and the static initializer registers it before
// main runs.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
int g_instance = 0;
}  // namespace

IsoRecorder& Rec()
{
    static IsoRecorder r;
    return r;
}

void OnClaim(std::uint32_t bits)
{
    // Held across Note(), which appends to the record without locking it.
    std::lock_guard lock(Rec().m);
    Rec().claims.push_back(bits);
    Rec().Note();
    Rec().cv.notify_all();
}

void OnReceive(const std::uint8_t* data, const CANFrame* frame)
{
    std::lock_guard lock(Rec().m);
    Rec().received.push_back({*frame, std::vector<std::uint8_t>(data, data + frame->dataLength)});
    Rec().Note();
    Rec().cv.notify_all();
}

void OnRequest(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node)
{
    std::lock_guard lock(Rec().m);
    Rec().requests.push_back({pgn, addressToAnswer, node});
    Rec().Note();
    Rec().cv.notify_all();
}

std::vector<std::uint8_t> Pattern(std::size_t n, std::uint32_t seed)
{
    std::vector<std::uint8_t> v(n);
    std::mt19937 rng(seed);
    // Keeps the low 8 bits of each draw; the standard fixes the mt19937 sequence, so a seed gives
    // the same bytes on every platform.
    for (auto& b : v)
        b = std::uint8_t(rng());
    return v;
}

ISO_NAME MakeName(std::uint32_t identity, bool selfConfigurable, std::uint32_t function)
{
    ISO_NAME n;
    ISOBuildNAME(selfConfigurable ? 1 : 0, 2, 0, 0, function, 0, 0, 0x2AB, identity, &n);
    return n;
}

void IsoStackTest::SetUp()
{
    TimerServiceSetClock(&clock);
    // Keeps names distinct between tests in one process: the first gets "SPIIso1:", "Iso1Rx" and
    // task index 1.
    ++g_instance;
    std::string tag = "Iso" + std::to_string(g_instance);
    controller.network = &net;
    controller.deviceName = "SPI" + tag + ":";
    controller.rxQueueName = tag + "Rx";
    controller.txQueueNames[0] = tag + "Tx1";
    controller.txQueueNames[1] = tag + "Tx2";
    ASSERT_EQ(CANControllerStart(controller), 0u);
    IsoStackConfig config;
    config.controller.deviceName = controller.deviceName;
    config.controller.rxQueueName = controller.rxQueueName;
    config.controller.txQueueNames[0] = controller.txQueueNames[0];
    config.controller.txQueueNames[1] = controller.txQueueNames[1];
    config.taskIndex = g_instance;
    stack = std::make_unique<IsoStack>(config);
    ASSERT_EQ(stack->InitStack(), 0u);
    receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, 2500, g_instance, 256);
    ASSERT_NE(receiver, nullptr);
    queue = ISOGetClientMsgQueue(receiver);
    Rec().Reset();
}

void IsoStackTest::TearDown()
{
    stack->ShutdownStack();
    ISOCloseClientMsgReceiver(receiver);
    CANControllerStop(controller.deviceName);
    stack.reset();
}

void IsoStackTest::Settle()
{
    ASSERT_TRUE(stack->WaitForPasses(2));
    CANControllerSettle(controller.deviceName);
}

void IsoStackTest::Step(std::uint32_t ms)
{
    clock.Advance(ms);
    Settle();
}

std::uint8_t IsoStackTest::AddClaimedNode(std::uint8_t address, const ISO_NAME& name, std::uint8_t bus)
{
    std::uint8_t node = stack->AddInternalNode(address, &name, bus, OnClaim, queue);
    EXPECT_NE(node, ISO_NO_NODE);
    // Runs stack passes with the node added before time moves; the step then goes 2 ms beyond the
    // claim wait. The EXPECT checks don't stop the helper, so the node is returned even if its
    // claim failed.
    Settle();
    Step(ISO_CLAIM_WAIT_MS + 2);
    EXPECT_EQ(stack->GetAddressClaimStatus(node), ISO_AC_SUCCESS);
    return node;
}
