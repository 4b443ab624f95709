// Ignition off and on through the simulated board, with the real system
// state, the program's platform and its tasks: the applications stop, the
// buses sleep, the display suspends, and the next key-on wakes the buses for
// a warm boot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "InProcessProgram.hpp"

#include "Board/Board.hpp"
#include "Board/BoardSim.hpp"
#include "CANController/CANControllerService.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "CCDServ/CCDServ.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/ISOStack.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "Startup/CabshellPlatform.hpp"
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

// The program's power management, minus leaving the process.
class CountingBoardPower final : public IPowerManager {
public:
    void Suspend() override { BoardSuspendUntilWake(); }
    void PowerOff() override { ++powerOffs; }
    void Reboot() override { ++reboots; }
    std::atomic<int> powerOffs{0};
    std::atomic<int> reboots{0};
};

}  // namespace

TEST(IgnitionCycle, KeyOffSleepsTheBusesAndKeyOnWakesThemForAWarmBoot)
{
    testsupport::TempDir root("ignition");
    CountingBoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    CabshellPlatform& platform = program.Platform();
    auto Output = [&] { return program.Output(); };
    auto driveUntil = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
        return program.DriveUntil(done, limitMs);
    };

    // Run as a whole so that a failed assertion still takes everything down
    // before the stepped clock goes, while the timer thread can read it.
    auto scenario = [&] {
        SysMgrSpawn();
        ASSERT_TRUE(driveUntil([] { return SysMgrGetState() >= SYSMGR_STATE_APPS_RUNNING; }, 120000)) << Output();
        ASSERT_TRUE(driveUntil(
            [&] { return Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos; }, 10000))
            << Output();
        EXPECT_EQ(SysMgrGetWarmBootCount(), 0u);

        // One of the display's own nodes, claimed; the claim holds the start back
        // only while it runs. Its address is none of the message center's.
        ISO_NAME ownName, peerName;
        ISOBuildNAME(1, 2, 0, 0, 29, 0, 0, 0x2AB, 0x1234, &ownName);
        ISOBuildNAME(1, 2, 0, 0, 30, 0, 0, 0x2AB, 0x5678, &peerName);
        const std::uint8_t node = ISOAddInternalNode(0x2A, &ownName, 0, nullptr, 0);
        ASSERT_NE(node, ISO_NO_NODE);
        EXPECT_FALSE(platform.AllNodesClaimed());
        ASSERT_TRUE(driveUntil([&] { return ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS; }, 30000));
        // The reprogramming task's own claims run beside the start and may
        // still be settling on a slow machine.
        EXPECT_TRUE(driveUntil([&] { return platform.AllNodesClaimed(); }, 30000));
        // A machine on the bus that will be gone when the display wakes.
        VirtualCanPeer peer(0);
        peer.Send(0x18EEFFA5, std::span<const std::uint8_t>(peerName.bytes, 8));
        ASSERT_TRUE(
            driveUntil([] { return ISOFindNodeByAddress(0xA5, 0, ISO_MAX_INTERNAL_NODES) != ISO_NO_NODE; }, 30000));
        (void)BoardSimCcdTakeSent();
        const std::uint32_t ccdRestarts = BoardSimCcdRestarts(), ccdResets = BoardSimCcdResets();

        BoardSimSetIgnition(false);
        ASSERT_TRUE(driveUntil([] { return BoardSimIsSuspended(); }, 120000)) << Output();

        // Asleep: CCD messages are dropped, the external node is forgotten, every
        // claim is undone and frames from the bus are not even counted.
        const std::uint8_t ccdMessage[] = {0x21, 0x01};
        EXPECT_EQ(CCDServTxMsg(2, ccdMessage), 0u);
        EXPECT_TRUE(BoardSimCcdTakeSent().empty());
        EXPECT_NE(Output().find("CCDServ: WARNING - CCD Tx ignored while NRV sleeping (length=2, data[0]=0x21)"),
                  std::string::npos);
        EXPECT_EQ(ISOFindNodeByAddress(0xA5, 0, ISO_MAX_INTERNAL_NODES), ISO_NO_NODE);
        EXPECT_EQ(ISOGetAddressClaimStatus(node), 0u);
        EXPECT_TRUE(ISOIsStackUnavailable());
        peer.Send(0x18FEF1A6, {1});
        ASSERT_TRUE(ISOTheStack().WaitForPasses(2));
        EXPECT_EQ(ISOGetReceiveCount(0, 0xA6), -1) << "receive is suspended while asleep";
        EXPECT_EQ(SysMgrGetState(), SYSMGR_STATE_APPS_INITIALIZED);
        EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_RUNNING) & ~(COMP_VT | COMP_VT_STATUS), 0u)
            << "the applications stopped before the display slept";

        // A warm boot waits for the internal flash: its versioned folder must be there.
        std::string folder;
        ASSERT_TRUE(platform.VersionedApplicationFolder(folder));
        std::filesystem::create_directories(FSHostPath(folder));

        BoardSimSetIgnition(true);  // the ignition is a wake source
        ASSERT_TRUE(driveUntil([] { return !BoardSimIsSuspended() && SysMgrGetState() >= SYSMGR_STATE_APPS_RUNNING; },
                               120000))
            << Output();
        EXPECT_EQ(SysMgrGetWarmBootCount(), 1u);
        EXPECT_EQ(power.powerOffs.load(), 0);
        EXPECT_EQ(power.reboots.load(), 0) << Output();

        // Awake: the CCD driver was restarted and reset and sends again; the
        // stale node stays gone; the own node waits in claim state 0 until its
        // client claims again.
        EXPECT_EQ(BoardSimCcdRestarts(), ccdRestarts + 1);
        EXPECT_EQ(BoardSimCcdResets(), ccdResets + 1);
        BoardSimCcdConnect();  // a tractor with the CCD bus
        EXPECT_EQ(CCDServTxMsg(2, ccdMessage), 0u);
        EXPECT_EQ(BoardSimCcdTakeSent(), (std::vector<std::vector<std::uint8_t>>{{0x21, 0x01}}));
        EXPECT_FALSE(ISOIsStackUnavailable());
        EXPECT_EQ(ISOFindNodeByAddress(0xA5, 0, ISO_MAX_INTERNAL_NODES), ISO_NO_NODE);
        EXPECT_EQ(ISOGetAddressClaimStatus(node), 0u);
        (void)peer.TakeAll();
        ASSERT_EQ(ISOReclaimAddress(0x2A, &ownName, node), 0u);
        EXPECT_FALSE(platform.AllNodesClaimed());
        ASSERT_TRUE(driveUntil([&] { return ISOGetAddressClaimStatus(node) == ISO_AC_SUCCESS; }, 30000));
        EXPECT_TRUE(platform.AllNodesClaimed());
        CanWireFrame claim;
        EXPECT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18EEFF2Au; }, &claim))
            << "the node claimed its address on the bus again";
        peer.Send(0x18FEF1A6, {1});
        ASSERT_TRUE(driveUntil([] { return ISOGetReceiveCount(0, 0xA6) == 1; }, 30000)) << "receive resumed";

        QuitAsTheWindowCloses();
        ASSERT_TRUE(driveUntil([] { return !SysMgrIsRunning(); }, 600000)) << Output();
    };
    scenario();
}
