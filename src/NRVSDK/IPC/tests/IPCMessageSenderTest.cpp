/*
 * Sends messages through the static functions of IPCMessageSender into a real queue and compares
 * the received bytes with hand-written words. The fixture creates a new queue for each test, so
 * messages left by one test cannot reach another. In the messages compared here the time stamp and
 * the sender id are expected to be zero.
 */
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCMessageSender.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"

namespace {

using ipctest::ReceiveRaw;
using ipctest::Words;

class IPCMessageSenderTest : public ::testing::Test {
protected:
    // The slot size of 64 holds the longest data message, and the test of the full queue counts on
    // the depth of eight.
    void SetUp() override { m_queue = MsgQCreate(8, 64); }
    std::uint32_t m_queue = 0;
};

// The payload starts at byte 24, behind the header and a word with its length. Up to 8 bytes fit a
// message of 32 (24 + 8), up to 40 one of 64 (24 + 40), and 41 bytes are refused. The cases sit on
// both sides of each limit.
TEST_F(IPCMessageSenderTest, DataMessageSizeFollowsThePayloadLength)
{
    struct Case {
        std::uint32_t payload;
        bool sent;
        std::uint32_t length;
    } cases[] = {{0, true, 32}, {1, true, 32}, {8, true, 32}, {9, true, 64}, {40, true, 64}, {41, false, 0}};
    // As long as the refused case, so that even there the length passed matches the memory behind
    // it.
    std::uint8_t payload[41];
    for (int i = 0; i < 41; ++i)
        payload[i] = std::uint8_t(0xA0 + i);
    for (const Case& c : cases) {
        EXPECT_EQ(IPCMessageSender::SendDataMessage(0x02030099, m_queue, payload, c.payload, 0, 0), c.sent)
            << c.payload;
        auto got = ReceiveRaw(m_queue);
        if (!c.sent) {
            EXPECT_TRUE(got.empty()) << "nothing may be sent for " << c.payload;
            continue;
        }
        std::vector<std::uint8_t> expect = Words({0x02030099, c.length, 0, 0, 0, c.payload});
        expect.insert(expect.end(), payload, payload + c.payload);
        // The rest of the chosen size must be zero: a payload of 9 bytes is followed by 31 zeros.
        expect.resize(c.length, 0);
        EXPECT_EQ(got, expect) << c.payload;
    }
}

TEST_F(IPCMessageSenderTest, UISupportMessageIsADataMessageOfItsType)
{
    const std::uint8_t payload[3] = {1, 2, 3};
    ASSERT_TRUE(IPCMessageSender::SendUISupportMessage(m_queue, payload, 3, 0, 0));
    // Three bytes take the small size, and five zeros fill it up to 32.
    auto expect = Words({0x02010029, 32, 0, 0, 0, 3});
    expect.insert(expect.end(), {1, 2, 3, 0, 0, 0, 0, 0});
    EXPECT_EQ(ReceiveRaw(m_queue), expect);
}

TEST_F(IPCMessageSenderTest, ValueMessagesByteExact)
{
    ASSERT_TRUE(IPCMessageSender::SendByteMessage(m_queue, 0x0201006D, 1, -1, 0));
    EXPECT_EQ(ReceiveRaw(m_queue), Words({0x0201006D, 24, 0, 0, 0, 1}));
    ASSERT_TRUE(IPCMessageSender::SendUInt32Message(m_queue, 0x02030001, 0xDEADBEEF, 0, 0));
    EXPECT_EQ(ReceiveRaw(m_queue), Words({0x02030001, 24, 0, 0, 0, 0xDEADBEEF}));
    ASSERT_TRUE(IPCMessageSender::SendInt32Message(m_queue, 0x02030002, -1, 0, 0));
    EXPECT_EQ(ReceiveRaw(m_queue), Words({0x02030002, 24, 0, 0, 0, 0xFFFFFFFF}));
    ASSERT_TRUE(IPCMessageSender::SendFloat64Message(m_queue, 0x02030003, 1.0, 0, 0));
    // 1.0 is 0x3FF0000000000000; bytes 20 to 23 stay zero.
    EXPECT_EQ(ReceiveRaw(m_queue), Words({0x02030003, 32, 0, 0, 0, 0, 0x00000000, 0x3FF00000}));
}

TEST_F(IPCMessageSenderTest, QueueIdZeroAndFullQueueReturnFalse)
{
    EXPECT_FALSE(IPCMessageSender::SendUInt32Message(0, 0x02030001, 1, 0, 0));
    // The payload is valid here, so the refusal comes from the queue id alone.
    EXPECT_FALSE(IPCMessageSender::SendDataMessage(0x02030001, 0, "x", 1, 0, 0));
    // Takes up all eight slots. The ninth send must fail and leave the count as it was.
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(IPCMessageSender::SendUInt8Message(m_queue, 0x02030001, std::uint8_t(i), 0, 0));
    EXPECT_FALSE(IPCMessageSender::SendUInt8Message(m_queue, 0x02030001, 9, 0, 0));
    EXPECT_EQ(MsgQGetCount(m_queue), 8);
}

}  // namespace
