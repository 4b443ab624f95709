#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

using ipctest::ReceiveRaw;

constexpr IPCId_T kTestProducerQueue = 0x04050004;  // "TestProducer1Q"
constexpr IPCId_T kTestConsumerQueue = 0x04050002;  // "TestConsumer1Q"

using testsupport::OutputCapture;

TEST(ClientAssociation, FindsTheDestinationOnceItExists)
{
    ClientAssociation client(kTestProducerQueue);
    const std::uint32_t type = 0x02050400;
    EXPECT_EQ(client.SendUInt32Message(type, 7, nullptr), SC_OBJ_NAME_GET_ERROR);
    EXPECT_EQ(client.SendUInt32Message(type, 8, nullptr), SC_OBJ_NAME_GET_ERROR);

    const std::uint32_t queue = MsgQCreate(8, 64);
    ASSERT_EQ(MsgQSetName(queue, "TestProducer1Q"), 0);
    EXPECT_EQ(client.SendUInt32Message(type, 9, nullptr), SC_SUCCESS);
    EXPECT_EQ(client.GetQueueId(), queue);
    auto got = ReceiveRaw(queue);
    ASSERT_EQ(got.size(), 24u);
    EXPECT_EQ(IPCMessage(got.data(), got.size()).Word(20), 9u);

    // Once found the queue is kept: renaming it away does not lose it.
    ASSERT_EQ(MsgQSetName(queue, "elsewhere"), 0);
    EXPECT_EQ(client.SendEventMessage(type, nullptr), SC_SUCCESS);
    got = ReceiveRaw(queue);
    ASSERT_EQ(got.size(), 44u);
    IPCMessage event(got.data(), got.size());
    for (std::size_t off = 12; off < 44; off += 4)
        EXPECT_EQ(event.Word(off), 0u) << off;

    ClientAssociation nobody(0);
    EXPECT_EQ(nobody.SendBoolMessage(type, true, nullptr), SC_OBJ_NAME_GET_ERROR);
}

TEST(ClientAssociation, TypedSendsUseTheValueLayouts)
{
    const std::uint32_t queue = MsgQCreate(8, 64);
    ASSERT_EQ(MsgQSetName(queue, "TestConsumer1Q"), 0);
    ClientAssociation client(kTestConsumerQueue);
    const std::uint32_t t = 0x02050401;
    ASSERT_EQ(client.SendFloat64Message(t, 2.0, nullptr), SC_SUCCESS);
    ASSERT_EQ(client.SendFloat32Message(t, 1.5f, nullptr), SC_SUCCESS);
    ASSERT_EQ(client.SendUInt16Message(t, 0xABCD, nullptr), SC_SUCCESS);
    ASSERT_EQ(client.SendUInt8Message(t, 0xEF, nullptr), SC_SUCCESS);
    ASSERT_EQ(client.SendBoolMessage(t, true, nullptr), SC_SUCCESS);
    struct Expect {
        std::size_t length;
        std::size_t offset;
        std::uint32_t word;
    } expects[] = {{32, 28, 0x40000000}, {24, 20, 0x3FC00000}, {24, 20, 0xABCD}, {24, 20, 0xEF}, {24, 20, 1}};
    for (const Expect& e : expects) {
        auto got = ReceiveRaw(queue);
        ASSERT_EQ(got.size(), e.length);
        IPCMessage m(got.data(), got.size());
        EXPECT_EQ(m.Length(), e.length);
        EXPECT_EQ(m.Word(e.offset), e.word);
    }
    MsgQSetName(queue, "gone");
}

TEST(ClientAssociation, FailureLinesAreThrottled)
{
    SteppedClock clock(0);
    TimerServiceSetClock(&clock);
    const std::uint32_t queue = MsgQCreate(1, 64);
    ASSERT_EQ(MsgQSetName(queue, "TestConsumer2Q"), 0);
    ClientAssociation client(0x04050003);
    auto msg = IPCMakeMessage<IPCUInt32Message>(0x02050402);
    ASSERT_EQ(client.SendMessage(&msg, 0, 0), SC_SUCCESS);  // fills the queue

    OutputCapture out;
    for (int i = 1; i <= 25; ++i) {
        msg.BasicMessage.Header.TimeStamp = std::uint32_t(2000 * i);
        EXPECT_EQ(client.SendMessage(&msg, 0, 0), SC_IPC_TIMEOUT_STATUS);
    }
    EXPECT_EQ(out.Count("ClientAssoc: queue send fail"), 2u) << out.Text();
    EXPECT_EQ(out.Count("cnt=0)"), 1u);
    EXPECT_EQ(out.Count("cnt=20)"), 1u);

    // Twenty more failures stamped close together: the 40th would be due by
    // count but comes too soon after the last line.
    out.Clear();
    for (int i = 0; i < 20; ++i) {
        msg.BasicMessage.Header.TimeStamp = 42000 + 10 * std::uint32_t(i);  // the last line was at 42000
        client.SendMessage(&msg, 0, 0);
    }
    EXPECT_EQ(out.Text(), "");
    MsgQSetName(queue, "gone");
    TimerServiceSetClock(nullptr);
}

TEST(ClientAssociation, TypedSendWithAHistoryLogsTheOutcome)
{
    DebugHistory history("ClientAssoc test", 16, false, true);
    history.CycleDumpFormat();
    history.CycleDumpFormat();  // format 2: no time of day
    ClientAssociation missing(0x04050005);
    const std::uint32_t type = 0x02050403;
    EXPECT_EQ(missing.SendUInt32Message(type, 42, &history), SC_OBJ_NAME_GET_ERROR);
    const std::uint32_t queue = MsgQCreate(4, 64);
    ASSERT_EQ(MsgQSetName(queue, "TestIsoLayerQ"), 0);
    EXPECT_EQ(missing.SendFloat64Message(type, 0.5, &history), SC_SUCCESS);
    OutputCapture out;
    history.Print();
    EXPECT_NE(out.Text().find("SendUInt32Message(Message Type Not Found, 42) to Client Queue Not Found failed"),
              std::string::npos)
        << out.Text();
    EXPECT_NE(out.Text().find("SendFloat64Message(Message Type Not Found, 0.500000) to Client Queue Not Found "
                              "succeeded"),
              std::string::npos)
        << out.Text();
    MsgQSetName(queue, "gone");
}

}  // namespace
