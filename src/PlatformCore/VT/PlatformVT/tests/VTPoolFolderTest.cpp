/*
 * Runs the terminal on two virtual buses and stores one pool under the same version label for each
 * of its two nodes. The NAME heard in each bus's address claim then gives the folder where that
 * node's files must lie. Pool bytes, label and NAME are all equal, so only the bus number
 * separates the two folders.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "CANController/VirtualCanBus.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "VTPoolWriter/VTPoolWriter.hpp"
#include "VTCanFixture.hpp"
#include "VTObjects/VTObjectPool.hpp"
#include "VTObjects/VTPoolStorage.hpp"

namespace {

namespace fs = std::filesystem;
namespace pw = vtpoolwriter;

// The NAME as a peer hears it in the address claim, byte 0 first.
std::string ClaimedName(VirtualCanPeer& peer)
{
    CanWireFrame claim;
    // 0x18EEFF26 is an address claim (PGN 0xEE00) sent to all (0xFF) from source address 0x26.
    EXPECT_TRUE(peer.WaitFor([](const CanWireFrame& f) { return f.id == 0x18EEFF26u; }, &claim));
    std::string hex;
    for (std::uint8_t byte : claim.data) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", byte);
        hex += digits;
    }
    return hex;
}

using PoolFolderTest = VTCanFixture;

// The terminal's two nodes have one NAME, one on each bus: pools of the same
// NAME keep their versions apart by bus.
TEST_F(PoolFolderTest, VersionsLieInAFolderPerBusAndNAME)
{
    // The peers exist before Init, so they are listening when the nodes claim their addresses.
    VirtualCanPeer peers[2] = {VirtualCanPeer(0), VirtualCanPeer(1)};
    Settings(kVTCanSettings);
    Init();
    const std::string names[2] = {ClaimedName(peers[0]), ClaimedName(peers[1])};
    ASSERT_EQ(names[0], names[1]);
    fs::create_directories(root.Path() / "Hard Disk");
    VTMetricsSetStoreVersionOnCFForTest(1);

    const pw::Bytes records = pw::Join({pw::WorkingSet(1).ActiveMask(1000), pw::DataMask(1000)});
    std::uint8_t label[kVTVersionLabelSize] = {'V', 'E', 'R', '-', 'a', 'b', 'c'};
    for (std::uint8_t handle : {VTCanGetVehicleHandle(), VTCanGetImplementHandle()}) {
        VTObjectPool pool(handle);
        ASSERT_EQ(pool.ParseObjects(records.data(), std::uint32_t(records.size())), 0u);
        ASSERT_EQ(pool.Emit(label), 0u);
    }
    for (int bus : {0, 1}) {
        const fs::path folder = root.Path() / "Hard Disk" / "NRV" / "Versions" / (std::to_string(bus) + "_" + names[bus]);
        // The file name is the label's bytes in lowercase hex: 'V' gives 56, '-' gives 2d.
        EXPECT_EQ(testsupport::ReadFileBytes(folder / "5645522d616263.iop"), std::string(records.begin(), records.end()));
        EXPECT_TRUE(fs::exists(folder / "5645522d616263.vtp")) << folder;
    }
}

} // namespace
