// The guidance business logic among the program's real tasks, booted on a
// temporary data root: a page's tracking-mode request reaches the user
// interface's stand-in, as its history dump shows.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "Startup/UIStandIn.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "SystemState/PowerManagement.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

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
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil(
        [&] { return program.Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos; }, 120000))
        << program.Output();
    ASSERT_TRUE(SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                              SYNC_FLAG_RUNNING, 0));

    // What the guidance page sends when the operator picks straight tracking.
    const std::uint32_t logic = MsgQFindByName("GdBusinessLogicQ");
    ASSERT_NE(logic, 0u);
    ASSERT_TRUE(
        GuidanceMessageSender::SendEventFloat64Message(logic, MT_GDR_UI_UPDATE, UI_TRACKING_MODE, 0, 2.0, -1, 0));
    // Status 38 is the last thing the business logic sends for it, on the
    // same queue after the mode itself.
    ASSERT_TRUE(program.DriveUntil([] { return UIStandInLastStatusCode() == 38; }, 10000)) << program.Output();

    std::string path;
    ASSERT_EQ(HistoryDumpAllToDefaultFile(&path), SC_SUCCESS);
    std::ifstream in(FSHostPath(path));
    const std::string dump((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto history = dump.find("UIKX3Task stand-in");
    ASSERT_NE(history, std::string::npos) << dump.substr(0, 2000);
    EXPECT_NE(dump.find("MT_GDR_UI_UPDATE UI_TRACKING_MODE 2", history), std::string::npos);
    EXPECT_NE(dump.find("MT_GUIDANCE_STATUS 38 = 1", history), std::string::npos);

    SysMgrSendQuit();
    EXPECT_TRUE(program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
}
