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

}  // namespace
