// The reprogramming task in the running program, on the stepped clock: a card
// with a newer display version is found 10 s after the start, installed on the
// operator's start as the user interface will send it, and the success
// acknowledgement restarts the display.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "Reprogramming/RpgCommon.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/ReferenceCrc.hpp"
#include "TestSupport/TaskThread.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"
#include "UpdateCardText.hpp"
#include "UpdateMessageRecorder.hpp"
#include "Startup/CabshellPlatform.hpp"

namespace {

namespace fs = std::filesystem;


class RecordingPower final : public IPowerManager {
public:
    void Suspend() override {}
    void PowerOff() override {}
    void Reboot() override { rebooted = true; }
    std::atomic<bool> rebooted{false};
};


}  // namespace

TEST(ReprogrammingProgram, ANewerDisplayVersionOnTheCardIsInstalledAndTheDisplayRestarts)
{
    testsupport::TempDir root("reprogrammingprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    WriteDisplayUpdateCard(root.Path() / "Hard Disk");
    const fs::path sys = root.Path() / "NAND Flash" / "sys";

    RecordingPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    // The program reads the display's hardware version as the window's start does.
    ASSERT_EQ(MfgInfoInit(), 0u);
    // The card is in from the start, as the window's look at the folder finds it.
    program.Platform().cardPresent = true;
    UpdateMessageRecorder ui("RpgProgramUiQ", {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_DISPLAY_UPDATE,
                                               MT_RPG_ERROR, MT_RPG_REBOOTING});
    testsupport::TaskThread uiThread(ui);
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil([&] { return ui.HeardValue(MT_RPG_SESSION_STATE, RPG_STATE_UPDATE_AVAILABLE); },
                                   120000))
        << program.Output() << testsupport::HistoryText(RpgHistory());
    EXPECT_TRUE(ui.HeardValue(MT_RPG_DISPLAY_UPDATE, 1));
    EXPECT_TRUE(ui.Values(MT_RPG_ERROR).empty()) << ::testing::PrintToString(ui.Values(MT_RPG_ERROR));
    const std::string history = testsupport::HistoryText(RpgHistory());
    EXPECT_NE(history.find("Media present on boot - Performing AutoCheck"), std::string::npos) << history;
    EXPECT_NE(history.find("Found a valid manifest file on external media"), std::string::npos) << history;

    UpdateCardPost(MT_RPG_USER_ACK, RPG_ACK_START);
    ASSERT_TRUE(program.DriveUntil([&] { return ui.HeardValue(MT_RPG_SESSION_STATE, RPG_STATE_COMPLETED); }, 60000))
        << program.Output() << testsupport::HistoryText(RpgHistory());
    EXPECT_EQ(ui.Values(MT_RPG_PROGRESS), (std::vector<std::uint32_t>{20, 30, 40, 50, 60, 70, 80, 90, 100}));
    for (int n = 1; n <= 9; ++n)
        EXPECT_TRUE(fs::exists(sys / "V_2.14.0" / "Bin" / ("part" + std::to_string(n) + ".dat"))) << n;
    EXPECT_TRUE(fs::exists(sys / "V_2.14.0" / "PlatformVI" / "ManifestFile.sdm"));
    EXPECT_EQ(testsupport::ReadFileBytes(sys / "launcher.lnk"), "boot file of V_2.14.0");
    const std::string nor = testsupport::ReadFileBytes(sys / "NRF1.img");
    ASSERT_GE(nor.size(), 0x1E0000u + 1740u);
    EXPECT_EQ(nor.substr(0x1E0000 + 68, 4), std::string("\x01\x00\x00\x00", 4));

    UpdateCardPost(MT_RPG_USER_ACK, RPG_ACK_SUCCESS);
    EXPECT_TRUE(program.DriveUntil([&] { return !SysMgrIsRunning(); }, 120000)) << program.Output();
    EXPECT_TRUE(ui.HeardValue(MT_RPG_REBOOTING, 1));
    EXPECT_TRUE(power.rebooted.load()) << program.Output();
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
    const IPCMessageHeader quit{MT_TASK_QUIT_COMMAND, 20, 0, 0, 0};
    MsgQSend(ui.GetQueueId(), &quit, sizeof quit, MSGQ_WAIT_FOREVER);
    uiThread.Join();
    MfgInfoExit();
}
