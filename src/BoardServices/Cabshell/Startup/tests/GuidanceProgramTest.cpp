// The guidance business logic among the program's real tasks, booted on a
// temporary data root: a page's tracking-mode request reaches the user
// interface's stand-in, as its history dump shows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Startup/CabshellPlatform.hpp"
#include "Startup/PlaceholderTask.hpp"
#include "Startup/UIStandIn.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "SystemState/SystemState.hpp"
#include "TestSupport/SystemManagerHarness.hpp"
#include "TestSupport/TempDir.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

using namespace std::chrono_literals;

class NoPower final : public IPowerManager {
public:
    void Suspend() override {}
    void PowerOff() override {}
    void Reboot() override {}
};

}  // namespace

TEST(GuidanceProgram, APagesTrackingModeRequestReachesTheUserInterface)
{
    testsupport::TempDir root("guidanceprogram");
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
    NoPower power;
    State_SetPowerManager(&power);
    ASSERT_EQ(State_Init(), 0u);
    ASSERT_EQ(CANControllerStart(), 0u);
    ASSERT_EQ(ISOInitStack(), 0u);
    PlaceholderReset();
    // Outlives the test even when it fails half-way, since the system
    // manager's thread may still use it.
    static CabshellPlatform platform;
    SysMgrSetPlatform(&platform);

    testsupport::SysMgrTaskPacer pacer;
    auto driveUntil = [&](auto done, std::uint32_t limitMs) {
        for (std::uint32_t t = 0; t < limitMs; t += 20) {
            if (done())
                return true;
            pacer.BeforeStep();
            clock.Advance(20);
            std::this_thread::sleep_for(1ms);
        }
        return done();
    };

    auto scenario = [&] {
        SysMgrSpawn();
        ASSERT_TRUE(driveUntil(
            [&] { return Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos; }, 120000))
            << Output();
        ASSERT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                                  SYNC_FLAG_RUNNING, 0));

        // What the guidance page sends when the operator picks straight tracking.
        const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
        ASSERT_NE(logic, 0u);
        ASSERT_TRUE(GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0,
                                                                   -1, 0));
        // Status 38 is the last thing the business logic sends for it, on
        // the same queue after the mode itself.
        ASSERT_TRUE(driveUntil([] { return UIStandInLastStatusCode() == 38; }, 10000)) << Output();

        std::string path;
        ASSERT_EQ(HistoryDumpAllToDefaultFile(&path), SC_SUCCESS);
        std::ifstream in(FSHostPath(path));
        const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto history = dump.find("UIKX3Task stand-in");
        ASSERT_NE(history, std::string::npos) << dump.substr(0, 2000);
        EXPECT_NE(dump.find("MT_GDR_UI_UPDATE UI_TRACKING_MODE 2", history), std::string::npos);
        EXPECT_NE(dump.find("MT_GUIDANCE_STATUS 38 = 1", history), std::string::npos);

        SysMgrSendQuit();
        ASSERT_TRUE(driveUntil([] { return !SysMgrIsRunning(); }, 600000)) << Output();
    };
    scenario();

    if (SysMgrIsRunning()) {
        SysMgrSendQuit();
        EXPECT_TRUE(driveUntil([] { return !SysMgrIsRunning(); }, 600000)) << Output();
    }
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
