/*
 * Checks how IPCProducerParams registers a consumer with a producer that it finds by queue name,
 * and how it withdraws the registration. The fixture plays the producer: it owns a queue named
 * FdBSCQ, and the tests read the messages from there byte by byte. A stepped clock supplies a
 * fixed time stamp. The object moves from new to registered to unregistered, and its destructor
 * unregisters if that is still due.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCProducerParams.hpp"
#include "IPCTestSupport.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

using ipctest::ReceiveRaw;
using ipctest::Words;

class IPCProducerParamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock stands still at 0x1234, which is why that number can be expected as the time
        // stamp in the messages.
        TimerServiceSetClock(&m_clock);
        m_producer = MsgQCreate(8, 64);
        // The name is what the registrations look up, so without it the sends would find no
        // producer.
        MsgQSetName(m_producer, "FdBSCQ");
    }
    void TearDown() override
    {
        MsgQDelete(m_producer);
        // The clock is a member of the fixture and must not stay installed once the fixture is
        // gone.
        TimerServiceSetClock(nullptr);
    }
    SteppedClock m_clock{0x1234};
    std::uint32_t m_producer = 0;
};

TEST_F(IPCProducerParamsTest, RegistrationMessagesByteExact)
{
    // Just a number to be carried in the messages; no queue is created for it and nothing is sent
    // to it.
    const std::uint32_t consumer = 1077;
    {
        IPCProducerParams common(consumer, "FdBSCQ", 0x02020030, 100, -16, 0, 0, 0,
                                 MT_REGISTER_FOR_COMMON_DATA_UPDATES, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
        ASSERT_EQ(common.SendRegistration(), SC_SUCCESS);
        EXPECT_EQ(common.GetState(), IPCProducerParams::STATE_REGISTERED);
        // Nine words make 36 bytes: five of header, then consumer, type, period and domain, with
        // -16 as 0xFFFFFFF0.
        EXPECT_EQ(ReceiveRaw(m_producer), Words({0x02040004, 36, 0x1234, 0, 0, 1077, 0x02020030, 100, 0xFFFFFFF0}));
    }  // destroyed while registered: unregisters
    EXPECT_EQ(ReceiveRaw(m_producer), Words({0x02040005, 36, 0x1234, 0, 0, 1077, 0x02020030, 100, 0xFFFFFFF0}));

    IPCProducerParams data(consumer, "FdBSCQ", 0x02020031, 0, 0, 5, 6, 7, MT_REGISTER_FOR_DATA_UPDATES,
                           MT_UNREGISTER_FOR_DATA_UPDATES);
    ASSERT_EQ(data.SendRegistration(), SC_SUCCESS);
    // This kind of registration has eleven words, 44 bytes: the period takes the place after the
    // type and the three extra words 5, 6 and 7 end it.
    EXPECT_EQ(ReceiveRaw(m_producer), Words({0x02040006, 44, 0x1234, 0, 0, 1077, 0x02020031, 0, 5, 6, 7}));
    EXPECT_EQ(data.SendRegistration(), SC_SUCCESS) << "already registered: nothing sent";
    EXPECT_TRUE(ReceiveRaw(m_producer).empty());
    ASSERT_EQ(data.SendUnregistration(), SC_SUCCESS);
    EXPECT_EQ(data.GetState(), IPCProducerParams::STATE_UNREGISTERED);
    EXPECT_EQ(ReceiveRaw(m_producer), Words({0x02040007, 44, 0x1234, 0, 0, 1077, 0x02020031, 0, 5, 6, 7}));
    // A type that is neither of the two given to the constructor is refused, and nothing reaches
    // the queue.
    EXPECT_EQ(data.FormatAndSendMessage(MT_TASK_START_COMMAND), SC_PARAMETER_ERROR);
    EXPECT_TRUE(ReceiveRaw(m_producer).empty());
}

TEST_F(IPCProducerParamsTest, PendingUntilTheProducerAndTheOwnQueueExist)
{
    IPCProducerParams noQueue(0, "FdBSCQ", 0x02020032, 0, 0, 0, 0, 0, MT_REGISTER_FOR_SIMPLE_DATA,
                              MT_UNREGISTER_FOR_SIMPLE_DATA);
    // The producer exists, so the error comes from the consumer's own queue id being zero.
    EXPECT_EQ(noQueue.ProcessPending(), SC_PARAMETER_ERROR);

    IPCProducerParams later(1078, "FdVarietyLocatorQ", 0x02020032, 0, 0, 0, 0, 0, MT_REGISTER_FOR_SIMPLE_DATA,
                            MT_UNREGISTER_FOR_SIMPLE_DATA);
    // A missing producer leaves the state at new, so the same call can be repeated later. It
    // succeeds below once a queue bears the name.
    EXPECT_EQ(later.ProcessPending(), SC_OBJ_NAME_GET_ERROR);
    EXPECT_EQ(later.GetState(), IPCProducerParams::STATE_NEW);
    const std::uint32_t q = MsgQCreate(4, 64);
    MsgQSetName(q, "FdVarietyLocatorQ");
    EXPECT_EQ(later.ProcessPending(), SC_SUCCESS);
    EXPECT_EQ(later.GetState(), IPCProducerParams::STATE_REGISTERED);
    EXPECT_EQ(ReceiveRaw(q).size(), 44u);
    MsgQDelete(q);
    // The id stays usable after the queue is deleted (ids are never reused),
    // so the destructor's unregistration still arrives.
}

TEST_F(IPCProducerParamsTest, EqualityIgnoresPeriodAndWords)
{
    IPCProducerParams a(1, "FdBSCQ", 5, 100, -16, 0, 0, 0, MT_REGISTER_FOR_COMMON_DATA_UPDATES,
                        MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
    // Differs from the first in period, domain and all three words, yet counts as the same
    // subscription.
    IPCProducerParams b(1, "FdBSCQ", 5, 500, 0, 1, 2, 3, MT_REGISTER_FOR_COMMON_DATA_UPDATES,
                        MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
    // Differs from the first only in its pair of message types, which is enough to make it another
    // subscription.
    IPCProducerParams simple(1, "FdBSCQ", 5, 100, -16, 0, 0, 0, MT_REGISTER_FOR_SIMPLE_DATA,
                             MT_UNREGISTER_FOR_SIMPLE_DATA);
    // One extra letter at the end shows that the whole name is compared and not just a prefix.
    IPCProducerParams otherName(1, "FdBSCQx", 5, 100, -16, 0, 0, 0, MT_REGISTER_FOR_COMMON_DATA_UPDATES,
                                MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(simple));
    EXPECT_FALSE(a.IsEqual(otherName));
}

}  // namespace
