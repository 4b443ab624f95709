#include <gtest/gtest.h>

#include <string>

#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "CANLogger/CanLogger.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TimerService/SteppedClock.hpp"

namespace {

class Environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        OSWrapperInit();
        TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
        DebugHistoryInit();
    }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

// Declared first so that it is the program's first CanLogger call.
TEST(CanLogger, StoppingWhenNeverStartedOnlySaysSo)
{
    testsupport::OutputCapture capture;
    CanLogger(0);
    EXPECT_EQ(capture.Text(), "CanLogger: STOPPED CAN logging to DebugHistory\n");
    ASSERT_NE(CanLoggerHistory(), nullptr);
    EXPECT_STREQ(CanLoggerHistory()->GetName(), "CanSniff Log");
    EXPECT_EQ(CanLoggerHistory()->GetCapacity(), 20000u);
    EXPECT_FALSE(CANIsSniffActive());
}

TEST(CanLogger, LogsOwnAndBusFramesButNotSuspendedOnes)
{
    SteppedClock clock(0x1234);
    TimerServiceSetClock(&clock);
    ASSERT_EQ(CANControllerStart(), 0u);
    ASSERT_EQ(ISOInitStack(), 0u);
    VirtualCanPeer peer(1, VirtualCanNetwork::Default());
    {
        testsupport::OutputCapture capture;
        CanLogger(1);
        EXPECT_EQ(capture.Text(), "CanLogger: STARTED CAN logging to DebugHistory\n");
    }
    EXPECT_TRUE(CANIsSniffActive());
    CanLoggerHistory()->Clear();
    CanLoggerHistory()->CycleDumpFormat();
    CanLoggerHistory()->CycleDumpFormat();  // format 2: no time of day in front

    peer.Send(0x18FEF1A5, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
    ISO_NAME name;
    ISOBuildNAME(1, 2, 0, 0, 130, 0, 0, 0x2AB, 77, &name);
    std::uint8_t node = ISOAddInternalNode(0x26, &name, 1, nullptr, 0);
    ASSERT_EQ(node, 0);
    ASSERT_TRUE(ISOTheStack().WaitForPasses(3));
    ISOSuspendReceive();
    peer.Send(0x18FEF1A6, {0xFF});
    ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
    ISOResumeReceive();

    testsupport::OutputCapture capture;
    CanLoggerHistory()->Print();
    const std::string dump = capture.Text();
    EXPECT_NE(dump.find(": R xtd 2 18FEF1A5 8 01020304 05060708   0000004660\n"), std::string::npos) << dump;
    // The claim of our own node, back through the loop-back; the NAME's
    // bytes least significant first.
    char own[96];
    std::snprintf(own, sizeof own, ": T xtd 2 18EEFF26 8 %02X%02X%02X%02X %02X%02X%02X%02X", name.bytes[0],
                  name.bytes[1], name.bytes[2], name.bytes[3], name.bytes[4], name.bytes[5], name.bytes[6],
                  name.bytes[7]);
    EXPECT_NE(dump.find(own), std::string::npos) << dump;
    EXPECT_EQ(dump.find("18FEF1A6"), std::string::npos) << "dropped while suspended, so not logged";

    CanLogger(0);
    EXPECT_FALSE(CANIsSniffActive());
    ISOShutdownStack();
    CANControllerStop();
}
