#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Board/BoardDevice.hpp"
#include "Board/BoardIoctl.hpp"
#include "Board/BoardSim.hpp"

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

using Frame = std::vector<std::uint8_t>;

// What a machine on the CCD bus sends reaches a receiver of its first byte
// once the bus is wired; a bad frame puts nothing on the bus and leaves it as
// it was.
TEST(DebugCommands, TheCcdBusControlPutsAMachinesFrameOnTheBus)
{
    BoardSimReset();
    BoardDevice ccd;
    ASSERT_TRUE(ccd.Open("CCD1:"));
    for (std::uint32_t id : {0x48u, 0x19u})
        ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_ENABLE_ID, &id, 4, nullptr, 0));
    std::uint32_t status = 0;
    const auto read = [&] {
        std::uint8_t buffer[CCD_MAX_MESSAGE + 1] = {};
        const int n = ccd.Read(buffer, sizeof buffer);
        return Frame(buffer, buffer + (n > 0 ? n : 0));
    };

    testsupport::OutputCapture capture;
    const char* refused[] = {
        "ccd-send",
        "ccd-send 4G",
        "ccd-send 148",
        "ccd-send 0x",
        "ccd-send 48 27 -1",
        "ccd-send 48 27 10 x",
        "ccd-send 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D 1E 1F",
        "ccd-sent 1",
    };
    for (const char* command : refused) {
        SCOPED_TRACE(command);
        capture.Clear();
        EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, command), 0);
        EXPECT_TRUE(capture.Contains("   board ccd-send <byte> [<byte>...]")) << capture.Text();
    }
    // A read waits for the next frame: the driver's count of frames waiting
    // says none came.
    std::uint32_t waiting = 9;
    ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_COUNTER_3, nullptr, 0, &waiting, 4));
    EXPECT_EQ(waiting, 0u) << "a refused frame puts nothing on the bus";
    EXPECT_FALSE(ccd.IoControl(IOCTL_CCD_STATUS, nullptr, 0, &status, 4)) << "a refused frame wires no bus";

    struct Case {
        const char* command;
        Frame frame;
        const char* printed;
    } cases[] = {
        {"ccd-send 48 27 10", {0x48, 0x27, 0x10}, "Board: CCD frame 48 27 10 put on the bus\n"},
        {"ccd-send  0x19 5 0 0X1 fe ", {0x19, 0x05, 0x00, 0x01, 0xFE}, "Board: CCD frame 19 05 00 01 FE put on the bus\n"},
        {"ccd-send 48 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C 1D",
         {0x48, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        capture.Clear();
        EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, c.command), 1);
        if (c.printed != nullptr) {
            EXPECT_EQ(capture.Text(), c.printed);
        }
        EXPECT_EQ(read(), c.frame);
    }
    EXPECT_TRUE(ccd.IoControl(IOCTL_CCD_STATUS, nullptr, 0, &status, 4)) << "the machine's frames wired the bus";
    // A frame nobody receives is still on the wire, only not read.
    EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, "ccd-send 77 01"), 1);
    ASSERT_TRUE(ccd.IoControl(IOCTL_CCD_COUNTER_3, nullptr, 0, &waiting, 4));
    EXPECT_EQ(waiting, 0u) << "no receiver took frame 77";
    BoardSimReset();
}

// The frames the display wrote come out one a line, oldest first, and only
// once.
TEST(DebugCommands, TheCcdBusControlPrintsAndTakesTheDisplaysFrames)
{
    BoardSimReset();
    BoardSimCcdConnect();
    BoardDevice ccd;
    ASSERT_TRUE(ccd.Open("CCD1:"));
    const std::uint8_t command[] = {0x64, 0x01, 0x7D, 0x00, 0x64, 0x00, 0x7C};
    const std::uint8_t request[] = {0x72, 0, 0, 0, 0, 0};
    ASSERT_TRUE(ccd.Write(command, sizeof command));
    ASSERT_TRUE(ccd.Write(request, sizeof request));

    testsupport::OutputCapture capture;
    EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, "ccd-sent"), 1);
    EXPECT_EQ(capture.Text(), "64 01 7D 00 64 00 7C\n72 00 00 00 00 00\n");
    capture.Clear();
    EXPECT_EQ(OnDebugCommand(DebugCommandId::BoardSimulation, "ccd-sent "), 1);
    EXPECT_EQ(capture.Text(), "");
    EXPECT_TRUE(BoardSimCcdTakeSent().empty());

    // A program nobody watches keeps only its latest frames.
    for (std::uint32_t i = 0; i < 5000; ++i) {
        const std::uint8_t frame[] = {0x24, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)};
        ASSERT_TRUE(ccd.Write(frame, sizeof frame));
    }
    const std::vector<Frame> kept = BoardSimCcdTakeSent();
    ASSERT_EQ(kept.size(), 4096u);
    EXPECT_EQ(kept.front(), (Frame{0x24, 0x03, 0x88}));  // frame 904
    EXPECT_EQ(kept.back(), (Frame{0x24, 0x13, 0x87}));   // frame 4999
    BoardSimReset();
}

}  // namespace
