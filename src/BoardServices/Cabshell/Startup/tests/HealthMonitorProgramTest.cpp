// A task of the running program that fails an assertion: the terminal shows
// the fatal error notice, notes the time for the file system service, and
// restarts the display once the operator closes the notice.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "InProcessProgram.hpp"

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHold.hpp"
#include "PlatformVT/VTHistories.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

namespace {

// The program's power management, minus leaving the process: a reboot is
// where the program would end with status 75.
class RebootCounter final : public IPowerManager {
public:
    void Suspend() override {}
    void PowerOff() override {}
    void Reboot() override { ++reboots; }
    std::atomic<int> reboots{0};
};

constexpr std::uint32_t kFailingTask = 3400;  // a platform row nothing else starts
constexpr int kFailingLine = 1234;

void FailAnAssertionInATask()
{
    const AssertionHandler previous = SetAssertionHandler(&DefaultAssertionHandler);
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kFailingTask, -1, [](void*) {
        AssertionFailed("false", "BoardServices\\Cabshell\\Startup\\tests", kFailingLine);
    });
    ASSERT_NE(task, nullptr);
    WaitForThreadExit(task);
    SetAssertionHandler(previous);
}

}  // namespace

TEST(HealthMonitorProgram, AFailedTaskBringsTheNoticeAndClosingItRestartsTheDisplay)
{
    testsupport::TempDir root("healthprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    RebootCounter power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_VT));

    FailAnAssertionInATask();
    const std::filesystem::path file =
        FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "FatalErrorTime.sdm"));
    VTUserSettingsKX3& settings = TheVT().GetUserSettings();
    ASSERT_TRUE(program.DriveUntil([&] { return std::filesystem::exists(file) && settings.IsFatalErrorShown(); },
                                   30000))
        << program.Output();
    const std::uint32_t shownAt = program.NowMs();
    {
        ScopedSettingsFile written(
            SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "PlatformVT", "FatalErrorTime.sdm", 0, 0));
        std::uint32_t flag = 0xEE;
        ASSERT_TRUE(written);
        EXPECT_EQ(SDGetValue(written.Get(), "VT", "MultipleFatalErrorFlag", SD_TYPE_UNSIGNED, &flag, 4), 4u);
        EXPECT_EQ(flag, 0u);
    }
    EXPECT_EQ(power.reboots.load(), 0);

    // The operator closes the notice: its OK button (1919) activated in the
    // settings pool, under the terminal's lock as the button's release is.
    {
        VTHold messages(TheVT().MessageLock());
        settings.OnObjectActivated(1919);
    }
    ASSERT_TRUE(program.DriveUntil([&] { return power.reboots.load() > 0; }, 40000)) << program.Output();
    // Well before the minute after which the terminal restarts by itself.
    EXPECT_LT(program.NowMs() - shownAt, 40000u);
    const std::string ticks = testsupport::HistoryText(VTTickLog());
    EXPECT_NE(ticks.find("VT::UpdateHealthMonitor -> Fatal Error!"), std::string::npos) << ticks;
}
