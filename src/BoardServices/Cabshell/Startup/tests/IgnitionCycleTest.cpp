// Ignition off and on through the simulated board, with the real system
// state, the program's platform and its placeholder tasks: the applications
// stop, the display suspends, and the next key-on is a warm boot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Startup/CabshellPlatform.hpp"
#include "Startup/PlaceholderTask.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SystemState/SystemState.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using namespace std::chrono_literals;

// The program's power management, minus leaving the process.
class BoardPower final : public IPowerManager {
public:
    void Suspend() override { BoardSuspendUntilWake(); }
    void PowerOff() override { ++powerOffs; }
    void Reboot() override { ++reboots; }
    std::atomic<int> powerOffs{0};
    std::atomic<int> reboots{0};
};

}  // namespace

TEST(IgnitionCycle, KeyOffSuspendsAndKeyOnWarmBoots)
{
    testsupport::TempDir root("ignition");
    std::string output;
    std::mutex outputLock;
    auto previousSink = SetDebugOutputSink([&](std::string_view t) {
        std::lock_guard<std::mutex> guard(outputLock);
        output.append(t);
    });
    auto Output = [&] {
        std::lock_guard<std::mutex> guard(outputLock);
        return output;
    };

    FSSetDataRoot(root.Str());
    BoardSimReset();
    ASSERT_TRUE(BoardInit(root.Path() / "NAND Flash" / "sys"));
    OSWrapperInit();
    TaskDBLoadTaskParams(TASKDB_GROUP_PLATFORM, TaskDBPlatformTasks);
    SteppedClock clock(1000);
    TimerServiceSetClock(&clock);
    ASSERT_EQ(TimerServiceInit(), 0u);
    BoardPower power;
    State_SetPowerManager(&power);
    ASSERT_EQ(State_Init(), 0u);
    ASSERT_EQ(CANControllerStart(), 0u);
    ASSERT_EQ(ISOInitStack(), 0u);
    PlaceholderReset();
    // Outlives the test even when it fails half-way, since the system
    // manager's thread may still use it.
    static CabshellPlatform platform;
    SysMgrSetPlatform(&platform);

    auto driveUntil = [&](auto done, std::uint32_t limitMs) {
        for (std::uint32_t t = 0; t < limitMs; t += 20) {
            if (done())
                return true;
            clock.Advance(20);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };

    SysMgrSpawn();
    ASSERT_TRUE(driveUntil([] { return SysMgrGetState() == SYSMGR_STATE_APPS_RUNNING; }, 120000)) << Output();
    ASSERT_TRUE(driveUntil([&] { return Output().find("Apps Data not loaded (warm boot count = 0)") != std::string::npos; },
                           10000))
        << Output();
    EXPECT_EQ(SysMgrGetWarmBootCount(), 0u);

    BoardSimSetIgnition(false);
    ASSERT_TRUE(driveUntil([] { return BoardSimIsSuspended(); }, 120000)) << Output();
    EXPECT_EQ(SysMgrGetState(), SYSMGR_STATE_APPS_INITIALIZED);
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & ~(COMP_VT | COMP_VT_STATUS), 0u)
        << "the applications stopped before the display slept";

    // A warm boot waits for the internal flash: its versioned folder must be there.
    std::string folder;
    ASSERT_TRUE(platform.VersionedApplicationFolder(folder));
    std::filesystem::create_directories(FSHostPath(folder));

    BoardSimSetIgnition(true);  // the ignition is a wake source
    ASSERT_TRUE(driveUntil([] { return !BoardSimIsSuspended() && SysMgrGetState() == SYSMGR_STATE_APPS_RUNNING; },
                           120000))
        << Output();
    EXPECT_EQ(SysMgrGetWarmBootCount(), 1u);
    EXPECT_EQ(power.powerOffs.load(), 0);
    EXPECT_EQ(power.reboots.load(), 0) << Output();

    SysMgrSendQuit();
    ASSERT_TRUE(driveUntil([] { return !SysMgrIsRunning(); }, 600000)) << Output();
    SysMgrDelete();
    SysMgrSetPlatform(nullptr);
    State_Exit();
    State_SetPowerManager(nullptr);
    ISOShutdownStack();
    CANControllerStop();
    DeleteSyncComponent();
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    OSWrapperRelease();
    BoardRelease();
    SetDebugOutputSink(previousSink);
}
