#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Board/BoardSim.hpp"
#include "CCDServ/CCDServ.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/WaitFor.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

using Bytes = std::vector<std::uint8_t>;

using testsupport::WaitFor;

std::vector<Bytes> Drain(std::uint32_t queue)
{
    std::vector<Bytes> out;
    Bytes buf(64);
    int n;
    while ((n = MsgQReceive(queue, buf.data(), std::uint32_t(buf.size()), 0)) > 0)
        out.emplace_back(buf.begin(), buf.begin() + n);
    return out;
}

class CCDServTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BoardSimReset();
        BoardSimCcdConnect();
        TimerServiceSetClock(&m_clock);
        ASSERT_EQ(CCDServInit(), 0u);
    }
    void TearDown() override
    {
        CCDServ.SetTestMode(false, CCD_DEFAULT_TEST_MSG_ID);
        CCDServ.SetSleep(false);
        CCDServSetBusConnected(false);  // the one instance lives on into the next test
        CCDServShutdown();
        TimerServiceSetClock(nullptr);
    }
    // A message on the bus, and one more for a marker queue, so that when the
    // marker has arrived the first message has been delivered too.
    void DeliverAndSettle(const Bytes& message)
    {
        BoardSimCcdDeliver(message);
        BoardSimCcdDeliver({0xEE, 0x01});
        ASSERT_TRUE(WaitFor([&] { return MsgQGetCount(m_marker) > 0; }));
        Drain(m_marker);
    }
    void UseMarker() { ASSERT_EQ(CCDServRxMsgRegister(0xEE, m_marker), 0u); }

    SteppedClock m_clock{1000};
    std::uint32_t m_marker = MsgQCreate(20, 32);
};

}  // namespace

TEST_F(CCDServTest, MessagesReachEveryQueueRegisteredForTheirFirstByte)
{
    UseMarker();
    const std::uint32_t a = MsgQCreate(20, 32), b = MsgQCreate(20, 32);
    EXPECT_FALSE(BoardSimCcdIdEnabled(0x21));
    ASSERT_EQ(CCDServRxMsgRegister(0x21, a), 0u);
    EXPECT_TRUE(BoardSimCcdIdEnabled(0x21));
    ASSERT_EQ(CCDServRxMsgRegister(0x21, b), 0u);
    ASSERT_EQ(CCDServRxMsgRegister(0x21, b), 0u);  // twice: gets each message twice

    const Bytes engine = {0x21, 0x10, 0x27, 0x00};
    DeliverAndSettle(engine);
    DeliverAndSettle({0x22, 0x01});  // nobody asked for 0x22
    EXPECT_EQ(Drain(a), std::vector<Bytes>{engine});
    EXPECT_EQ(Drain(b), (std::vector<Bytes>{engine, engine}));

    ASSERT_EQ(CCDServRxMsgUnregister(0x21, b), 0u);
    ASSERT_EQ(CCDServRxMsgUnregister(0x21, a), 0u);
    EXPECT_TRUE(BoardSimCcdIdEnabled(0x21));
    ASSERT_EQ(CCDServRxMsgUnregister(0x21, b), 0u);
    EXPECT_FALSE(BoardSimCcdIdEnabled(0x21));  // the last one gone disables the id
    EXPECT_EQ(CCDServRxMsgUnregister(0x21, b), 6u);
}

TEST_F(CCDServTest, TransmitChecksLengthConnectionAndSleep)
{
    const Bytes max(30, 0x5A);
    const Bytes tooLong(31, 0x5A);
    EXPECT_EQ(CCDServTxMsg(0, max.data()), 2u);
    EXPECT_EQ(CCDServTxMsg(31, tooLong.data()), 2u);
    EXPECT_TRUE(BoardSimCcdTakeSent().empty());

    // Not connected: accepted and dropped.
    BoardSimCcdSetStatusFails(true);
    EXPECT_EQ(CCDServTxMsg(30, max.data()), 0u);
    EXPECT_FALSE(CCDServIsBusConnected());
    EXPECT_TRUE(BoardSimCcdTakeSent().empty());
    BoardSimCcdSetStatusFails(false);
    EXPECT_EQ(CCDServTxMsg(30, max.data()), 0u);
    EXPECT_EQ(BoardSimCcdTakeSent(), std::vector<Bytes>{max});
    // Once connected it stays so until the sleep ends.
    BoardSimCcdSetStatusFails(true);
    EXPECT_TRUE(CCDServIsBusConnected());

    testsupport::OutputCapture output;
    CCDServ.SetSleep(true);
    EXPECT_EQ(CCDServTxMsg(2, max.data()), 0u);
    EXPECT_TRUE(BoardSimCcdTakeSent().empty());
    EXPECT_EQ(output.Text(), "CCDServ: WARNING - CCD Tx ignored while NRV sleeping (length=2, data[0]=0x5a)\n");
    // Waking: the system manager restarts and resets the driver, then the
    // connection is tested again.
    CCDServ.RestartDriver();
    CCDServ.ResetDriver();
    CCDServ.SetSleep(false);
    EXPECT_EQ(BoardSimCcdRestarts(), 1u);
    EXPECT_EQ(BoardSimCcdResets(), 1u);
    EXPECT_FALSE(CCDServIsBusConnected());
}

TEST_F(CCDServTest, TestModePassesOnlyTheTestId)
{
    UseMarker();
    const std::uint32_t q = MsgQCreate(20, 32);
    ASSERT_EQ(CCDServRxMsgRegister(0x21, q), 0u);
    ASSERT_EQ(CCDServRxMsgRegister(0x3F, q), 0u);
    CCDServSetTestMode(true, 0x3F);
    const Bytes test = {0x3F, 0x01}, other = {0x21, 0x02};
    EXPECT_EQ(CCDServTxMsg(2, other.data()), 0u);
    EXPECT_EQ(CCDServTxMsg(2, test.data()), 0u);
    EXPECT_EQ(BoardSimCcdTakeSent(), std::vector<Bytes>{test});
    // The bus hands the display's own message back to its receivers.
    ASSERT_TRUE(WaitFor([&] { return MsgQGetCount(q) > 0; }));
    EXPECT_EQ(Drain(q), std::vector<Bytes>{test});

    CCDServSetTestMode(true, 0xEE);  // the marker passes while 0x21 is held back
    BoardSimCcdDeliver(other);
    DeliverAndSettle({0xEE, 0x00});
    EXPECT_TRUE(Drain(q).empty());
}

TEST_F(CCDServTest, AFullQueueIsReportedOncePerRunOfFailures)
{
    UseMarker();
    const std::uint32_t small = MsgQCreate(1, 32);
    ASSERT_EQ(CCDServRxMsgRegister(0x30, small), 0u);
    testsupport::OutputCapture output;
    for (std::uint8_t i = 0; i < 3; ++i)
        DeliverAndSettle({0x30, i});
    EXPECT_EQ(Drain(small), std::vector<Bytes>{Bytes({0x30, 0})});
    DeliverAndSettle({0x30, 9});
    EXPECT_EQ(Drain(small), std::vector<Bytes>{Bytes({0x30, 9})});
    const std::string text = output.Text();
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "CCDServ: ERROR - Can't post msg to queueId %p (length=2, data[0]=0x30).\n"
                  "CCDServ: Msg sent to queueId %p after 2 errors (length=2, data[0]=0x30).\n",
                  reinterpret_cast<void*>(std::uintptr_t{small}), reinterpret_cast<void*>(std::uintptr_t{small}));
    EXPECT_EQ(text, expected);
}

TEST_F(CCDServTest, BusStatusFollowsTheDriversStatusValue)
{
    std::uint8_t record[8];
    const Bytes m = {0x40, 0x01};
    ASSERT_EQ(CCDServTxMsg(2, m.data()), 0u);
    CCDServ.GetBusStatus(record);
    EXPECT_EQ(record[0], 1);
    EXPECT_EQ(record[4] | (record[5] << 8), 1);  // messages written
    m_clock.Advance(CCD_BUS_ACTIVE_MS);
    CCDServ.GetBusStatus(record);
    EXPECT_EQ(record[0], 1);
    m_clock.Advance(2);
    CCDServ.GetBusStatus(record);
    EXPECT_EQ(record[0], 0);  // no traffic for more than 5 s
    BoardSimCcdDeliver({0x41});
    CCDServ.GetBusStatus(record);
    EXPECT_EQ(record[0], 1);
}

TEST_F(CCDServTest, LifecycleResults)
{
    EXPECT_EQ(CCDServInit(), 7u);
    EXPECT_EQ(CCDServGetDriverWord(), 0x00010000u);
    testsupport::OutputCapture output;
    CCDServ.Dump();
    EXPECT_NE(output.Text().find("***CCD Service***\ninitialized = TRUE\n"), std::string::npos);
    ASSERT_EQ(CCDServShutdown(), 0u);
    EXPECT_EQ(CCDServShutdown(), 5u);
    const Bytes m = {0x40};
    EXPECT_EQ(CCDServTxMsg(1, m.data()), 1u);
    EXPECT_EQ(CCDServRxMsgRegister(0x40, 1000), 1u);
    EXPECT_EQ(CCDServGetDriverWord(), 0u);
    BoardSimSetOpenFails("CCD1:", true);
    EXPECT_EQ(CCDServInit(), 1u);
    EXPECT_NE(output.Text().find("CCDServ: ERROR - Could not open CCD driver (2)\n"), std::string::npos);
    BoardSimSetOpenFails("CCD1:", false);
    ASSERT_EQ(CCDServInit(), 0u);  // for the fixture's shut-down
}
