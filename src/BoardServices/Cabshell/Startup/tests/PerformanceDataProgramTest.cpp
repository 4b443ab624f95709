// The performance data task in the running program, on the stepped clock, on
// a tractor with the CCD bus and a radar wired to the display's pulse input.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Board/BoardSim.hpp"
#include "CANController/VirtualCanBus.hpp"
#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceData/PerformanceData.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

#include "InProcessProgram.hpp"

namespace {

constexpr std::uint32_t kGroundBasedSpeed = 0xFE49;  // PGN 65097

std::uint32_t PgnOf(const CanWireFrame& frame) { return (frame.id >> 8) & 0x3FFFF; }

}  // namespace

// The tractor names itself on the CCD bus (identity 4711), its vehicle's
// PerformanceData.sdm holds the radar's constant (5742), and the pulse input
// counts 500 pulses a second: nobody else sends ground-based speed, so ten
// seconds after the start the display puts the radar's 3892 mm/s on the bus
// every 100 ms.
TEST(PerformanceDataProgram, TheRadarOnThePulseInputGoesOutAsGroundBasedSpeed)
{
    testsupport::TempDir root("perfdataprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    const std::filesystem::path vehicle = root.Path() / "NAND Flash/sys/DATA/Tractor/4711";
    std::filesystem::create_directories(vehicle);
    testsupport::WriteFileBytes(vehicle / "PerformanceData.sdm", "[PerformanceData]\r\nRadarCalibrationData=5742\r\n");
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    BoardSimCcdConnect();
    BoardSimGptSetTiming(1000000, 2000);

    struct Heard {
        std::vector<std::uint8_t> data;
        std::uint32_t atMs;
    };
    std::mutex heardLock;
    std::vector<Heard> heard;
    auto listen = [&](VirtualCanPeer&, const CanWireFrame& f) {
        if (PgnOf(f) != kGroundBasedSpeed)
            return;
        std::lock_guard lock(heardLock);
        heard.push_back({std::vector<std::uint8_t>(f.data.begin(), f.data.begin() + f.length), program.NowMs()});
    };
    VirtualCanPeer vehicleBus(0);
    VirtualCanPeer implementBus(1);
    vehicleBus.SetResponder(listen);
    implementBus.SetResponder(listen);
    const auto heardCount = [&] {
        std::lock_guard lock(heardLock);
        return heard.size();
    };

    auto scenario = [&] {
        SysMgrSpawn();
        bool named = false;
        ASSERT_TRUE(program.DriveUntil(
            [&] {
                // The identity goes out once the task listens for it.
                if (!named && BoardSimCcdIdEnabled(45)) {
                    BoardSimCcdDeliver({45, 0, 0, 0x00, 0x12, 0x67});
                    named = true;
                }
                return program.Output().find("Apps Data loaded (warm boot count = 0)") != std::string::npos &&
                       SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_PERF_DATA), CompMaskHigh(COMP_PERF_DATA),
                                                     SYNC_FLAG_RUNNING, 0);
            },
            120000))
            << program.Output();
        ASSERT_NE(PerformanceDataInstance(), nullptr);
        EXPECT_EQ(PerformanceDataInstance()->Vehicle().system, "Tractor");
        EXPECT_EQ(PerformanceDataInstance()->Vehicle().number, "4711");
        EXPECT_EQ(PerfDataGetRadarCalibrationConstant(), 5742u);

        ASSERT_TRUE(program.DriveUntil([&] { return heardCount() >= 3; }, 60000)) << program.Output();
        // With the clock held, the task first takes every expiry already due:
        // on a busy machine several wait in its queue, and their frames would
        // be counted as the next two seconds'. Only the one it is sending may
        // still come after the count.
        const std::uint32_t queue = MsgQFindByName("AcPerfDataQ");
        ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(queue) == 0; }, std::chrono::seconds(30)));
        const std::size_t before = heardCount();
        // Two seconds of the program's clock, then everything the task was
        // asked for meanwhile has gone out.
        const std::uint32_t from = program.NowMs();
        program.DriveUntil([&] { return program.NowMs() - from >= 2000; }, 4000);
        ASSERT_TRUE(testsupport::WaitFor([&] { return MsgQGetCount(queue) == 0; }, std::chrono::seconds(30)));
        ASSERT_TRUE(testsupport::WaitFor([&] { return heardCount() >= before + 19; }, std::chrono::seconds(30)))
            << heardCount() - before;
        std::lock_guard lock(heardLock);
        // Twenty periods, one more when the two seconds end on an expiry, and
        // the frame that was on its way when counting began.
        EXPECT_LE(heard.size() - before, 22u) << "one a tenth of a second";
        for (const Heard& h : heard) {
            ASSERT_EQ(h.data.size(), 8u);
            EXPECT_EQ(h.data[0] | h.data[1] << 8, 3892) << "500 pulses of 44.704 / 5742 m";
            EXPECT_EQ(h.data[6], 0xFF);
            EXPECT_EQ(h.data[7], 0xFF);
        }
    };
    scenario();
    vehicleBus.SetResponder(nullptr);
    implementBus.SetResponder(nullptr);
    const std::string history = testsupport::HistoryText(PerformanceDataLog());
    EXPECT_NE(history.find("CCD network detected, use data from CCD bus"), std::string::npos) << history;
    EXPECT_NE(history.find("Becoming the source for CAN radar speed messages"), std::string::npos) << history;
}
