#include <gtest/gtest.h>

#include "MessageLibrary/VTMessage.hpp"
#include "Startup/DebugCommands.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

TEST(DebugCommands, VIMsgsSetsTheClientTraceMode)
{
    testsupport::OutputCapture capture;
    OnDebugCommand(41, "5");
    EXPECT_EQ(VIAPI_GetTraceMode(), 5u);
    OnDebugCommand(41, "");
    EXPECT_EQ(VIAPI_GetTraceMode(), 5u);
    EXPECT_TRUE(capture.Contains("   VIMsgs <mode>\n"));
    OnDebugCommand(41, "0");
    EXPECT_EQ(VIAPI_GetTraceMode(), 0u);
}

// Without the network access task there is no transmit object to switch.
TEST(DebugCommands, FakeRQMWithoutTheGatewayTaskSaysSo)
{
    testsupport::OutputCapture capture;
    EXPECT_EQ(OnDebugCommand(18, ""), 1);
    EXPECT_EQ(OnDebugCommand(17, ""), 1);
    EXPECT_EQ(capture.Text(), "CCD transmit object not instantiated.\n\rCCD transmit object not instantiated.\n\r");
    capture.Clear();
    EXPECT_EQ(OnDebugCommand(33, ""), 1);
    EXPECT_TRUE(capture.Contains("Network Access debug commands:\n"));
}

}  // namespace
