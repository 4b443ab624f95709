// The reprogramming task in the running program, on the stepped clock: a card
// with a newer display version is found 10 s after the start, installed on the
// operator's start as the user interface will send it, and the success
// acknowledgement restarts the display.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "IPC/IPCMessage.hpp"
#include "MfgInfo/MfgInfo.hpp"
#include "IPC/IPCTaskBase.hpp"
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
#include "Startup/CabshellPlatform.hpp"

namespace {

namespace fs = std::filesystem;


// Stands for the user interface at "PlReprog", outside the system manager's
// commands.
class UiConsumer : public IPCTaskBase {
public:
    // The placeholder of the user interface holds the component's flags.
    UiConsumer() : IPCTaskBase(COMP_PLATFORM_UI, 10, 1, "RpgProgramUiQ", -1, 72) {}
    // (type, value at 20) of each message heard.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Heard()
    {
        std::lock_guard guard(m_lock);
        return m_heard;
    }
    bool HeardValue(std::uint32_t type, std::uint32_t value)
    {
        for (const auto& [t, v] : Heard())
            if (t == type && v == value)
                return true;
        return false;
    }
    std::vector<std::uint32_t> Values(std::uint32_t type)
    {
        std::vector<std::uint32_t> out;
        for (const auto& [t, v] : Heard())
            if (t == type)
                out.push_back(v);
        return out;
    }

protected:
    void SetInitializedFlag() override {}
    void ResetInitializedFlag() override {}
    void SetRunningFlag() override {}
    void ResetRunningFlag() override {}
    std::uint32_t InitializeTask() override
    {
        const std::uint32_t status = Initialize(0);
        for (std::uint32_t type : {MT_RPG_SESSION_STATE, MT_RPG_PROGRESS, MT_RPG_DISPLAY_UPDATE, MT_RPG_ERROR,
                                   MT_RPG_REBOOTING})
            RegisterForSimpleData(ReprogrammingTask::kQueueName, type, 0);
        SetState(IPC_TASK_STARTING);
        return status;
    }
    void ProcessMessage(const IPCMessage& message) override
    {
        const std::uint32_t type = message.Type();
        if (type == MT_RPG_SESSION_STATE || type == MT_RPG_PROGRESS || type == MT_RPG_DISPLAY_UPDATE ||
            type == MT_RPG_ERROR || type == MT_RPG_REBOOTING) {
            std::uint32_t value = message.Size() == 24 ? message.Bytes()[20] : message.Word(20);
            if (type == MT_RPG_ERROR)
                value = message.Word(22) & 0xFFFF;
            std::lock_guard guard(m_lock);
            m_heard.emplace_back(type, value);
            return;
        }
        IPCTaskBase::ProcessMessage(message);
    }

private:
    std::mutex m_lock;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_heard;
};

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
    UiConsumer ui;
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
