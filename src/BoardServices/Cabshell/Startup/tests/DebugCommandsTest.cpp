#include <gtest/gtest.h>

#include "CopyDataChannel/DebugCommandId.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "VTCommon/VTMetrics.hpp"
#include "VTGAL/VTFps.hpp"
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

TEST(DebugCommands, TerminalDebugCommandsSetTheirState)
{
    testsupport::OutputCapture capture;
    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTFpsShow, ""), 1);
    EXPECT_TRUE(VTIsFpsDisplayShown());
    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTFpsHide, ""), 1);
    EXPECT_FALSE(VTIsFpsDisplayShown());

    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTMsgs, "9"), 1);
    EXPECT_EQ(VTMetricsGetVTMsgsMode(), 9u);
    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTMsgs, ""), 0);
    EXPECT_EQ(VTMetricsGetVTMsgsMode(), 9u);
    EXPECT_TRUE(capture.Contains("   VTMsgs <mode>\n"));
    OnDebugCommand(DebugCommandId::VTMsgs, "0");

    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTSetAutomatedTestMode, "1"), 1);
    EXPECT_TRUE(VT::IsAutomatedTestMode());
    // A test script silenced the console; leaving the mode gives it back.
    DebugSetOutputSwitches(false, false);
    EXPECT_EQ(OnDebugCommand(DebugCommandId::VTSetAutomatedTestMode, "0"), 1);
    EXPECT_FALSE(VT::IsAutomatedTestMode());
    EXPECT_TRUE(DebugAutomationOutputOn());
    EXPECT_TRUE(DebugOtherOutputOn());
    EXPECT_TRUE(capture.Contains("VT: Automated Test Mode ENABLED\nVT: Automated Test Mode DISABLED\n"));
}

}  // namespace
