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

std::uint32_t Crc(const std::string& bytes) { return testsupport::ReferenceCrc32(bytes, 0xFFFFFFFFu); }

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


// A format-3 manifest for V_2.14.0 with nine files and a boot file, for
// either personality, and the CRC of its text with ten zeros in its place.
void WriteCard(const fs::path& card)
{
    std::string display = "PayloadVersion=\"V_2.14.0\"\r\nMinHardwareVersion=\"0x\"\r\nMaxHardwareVersion=\"0xzz\"\r\n";
    const std::string boot = "boot file of V_2.14.0";
    testsupport::WriteFileBytes(card / "BOOT" / "launcher.lnk", boot);
    display += "BootFile=\"BOOT\\\\launcher.lnk\"\r\nBootFileCRC=" + std::to_string(Crc(boot)) + "\r\n";
    display += "NumNORFiles=1\r\nNORFile=\"nk.bin\"\r\nNumNANDFiles=9\r\n";
    for (int n = 1; n <= 9; ++n) {
        const std::string name = "V_2.14.0\\Bin\\part" + std::to_string(n) + ".dat";
        const std::string content = "part " + std::to_string(n) + std::string(1000u * n, char('A' + n));
        testsupport::WriteFileBytes(card / "V_2.14.0" / "Bin" / ("part" + std::to_string(n) + ".dat"), content);
        display += "File" + std::to_string(n) + "=" + UpdateCardQuoted(name) + "\r\nFileCRC" + std::to_string(n) + "=" +
                   std::to_string(Crc(content)) + "\r\n";
    }
    testsupport::WriteFileBytes(card / "ManifestFile.sdm",
                                UpdateCardManifest("[KX3B]\r\n" + display + "[ZQDA]\r\n" + display));
}


}  // namespace

TEST(ReprogrammingProgram, ANewerDisplayVersionOnTheCardIsInstalledAndTheDisplayRestarts)
{
    testsupport::TempDir root("reprogrammingprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    WriteCard(root.Path() / "Hard Disk");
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
