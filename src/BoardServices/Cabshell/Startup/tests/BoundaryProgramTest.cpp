// The boundary recording task among the program's real tasks, booted on a
// temporary data root: it runs in its row, answers the boundary pages'
// commands, and the guidance tasks follow the collection it publishes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "GDRBusinessLogic/GDRBLAllModes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Startup/UIStandIn.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"

#include "InProcessProgram.hpp"

namespace {

constexpr std::uint32_t MT_BR_UI_COMMAND = 0x0201004B;

// A boundary page's command: the command at 20, one word at 24.
void SendCommand(std::uint32_t command, std::uint32_t word, std::uint32_t length)
{
    const std::uint32_t queue = MsgQFindByName("AcBoundRecordQ");
    ASSERT_NE(queue, 0u);
    std::vector<std::uint8_t> m(length, 0);
    const IPCMessageHeader header{MT_BR_UI_COMMAND, length, 0, 0, 0};
    std::memcpy(m.data(), &header, sizeof header);
    std::memcpy(m.data() + 20, &command, 4);
    std::memcpy(m.data() + 24, &word, 4);
    ASSERT_EQ(MsgQSend(queue, m.data(), length, MSGQ_WAIT_FOREVER), 0);
}

bool Contains(DebugHistory& history, const std::string& text)
{
    return testsupport::HistoryText(history).find(text) != std::string::npos;
}

// Reading a history stops it for the read and drops what is logged
// meanwhile: the histories are read once, after the queues of the tasks that
// log into them have stayed empty for a second of the clock.
bool DriveUntilQuiet(InProcessProgram& program, const std::vector<const char*>& queues)
{
    std::uint32_t quietSteps = 0;
    return program.DriveUntil(
        [&] {
            bool empty = true;
            for (const char* name : queues) {
                const std::uint32_t queue = MsgQFindByName(name);
                empty = empty && (queue == 0 || MsgQGetCount(queue) == 0);
            }
            quietSteps = empty ? quietSteps + 1 : 0;
            return quietSteps >= 50;
        },
        20000);
}

TEST(BoundaryProgram, TheRecordingTaskAnswersThePagesAndGuidanceFollowsItsCollection)
{
    testsupport::TempDir root("boundaryprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BR_BL_TASK));

    // No field is selected: a start records nothing, and the page is told
    // the state it stays in; a publish reaches both guidance tasks.
    SendCommand(11, 2, 28);
    SendCommand(12, 0, 28);
    ASSERT_TRUE(DriveUntilQuiet(program, {"AcBoundRecordQ", "GdTrackErrorQ", "GdBusinessLogicQ", "UIKX3Task"}));
    EXPECT_TRUE(Contains(TrackAndErrorLog(), "Got MT_BOUNDARY_DATA_CHANGED"));
    EXPECT_TRUE(Contains(GDRBLAllModes::DebugLog(), "ProcessMessage: MT_BOUNDARY_DATA_CHANGED"));
    EXPECT_TRUE(Contains(UIStandInLog(), "MT_BR_UI_NOTIFICATION kind 5 area 0.0000 ac nothing drawn 1"))
        << testsupport::HistoryText(UIStandInLog());
    EXPECT_FALSE(Contains(UIStandInLog(), "MT_BR_UI_NOTIFICATION kind 4 state 2"));

    SysMgrSendQuit();
    EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}

}  // namespace
