// The message center in the running program, on the stepped clock: its
// vehicle-bus node follows "VehNetEnabled" of "PlatformVIBusConfig".
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CANController/VirtualCanBus.hpp"
#include "ISO11783/CANBypass.hpp"
#include "FileSystem/FSPaths.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "IPC/SyncComponent.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "Startup/NetworkInfoInstall.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"
#include "VIAPI/VIAPIContext.hpp"

#include "InProcessProgram.hpp"

namespace {

bool MessageCenterRuns()
{
    return SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER), CompMaskHigh(COMP_MESSAGE_CENTER),
                                         SYNC_FLAG_RUNNING, 0);
}

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// The tasks of the task table that are running now.
std::vector<std::string> RunningTasks()
{
    return TaskDBWaitForTasksSpawnedSince(0, std::chrono::milliseconds(0));
}

bool AnyStartsWith(const std::vector<std::string>& names, const std::string& prefix)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.rfind(prefix, 0) == 0; });
}

}  // namespace

// One program a process: each case is a test of its own.
class MessageCenterProgram : public ::testing::TestWithParam<bool> {};

TEST_P(MessageCenterProgram, AttributeOneGoesToTheToolsOnlyWithTheVehicleNetwork)
{
    {
        const bool vehicle = GetParam();
        testsupport::TempDir root("messagecenterprogram");
        ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
        const std::filesystem::path settings =
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm"));
        std::string text = testsupport::ReadFileBytes(settings);
        const std::string shipped = "[PlatformVIBusConfig]\nImpNetEnabled = 1\nVehNetEnabled = 1\n";
        const std::size_t at = text.find(shipped);
        ASSERT_NE(at, std::string::npos) << text;
        if (!vehicle)
            text.replace(at, shipped.size(), "[PlatformVIBusConfig]\nImpNetEnabled = 1\nVehNetEnabled = 0\n");
        testsupport::WriteFileBytes(settings, text);

        const std::string before = testsupport::HistoryText(NetworkInfoCommandLog());
        // Tool 1 is the OBD tool, which keeps what it is given: a node
        // handle no message center uses shows whether attribute 1 came.
        constexpr std::intptr_t kUnsent = 77;
        OBDToolApp().SetAttribute(TOOL_ATTR_VEHICLE_NODE, kUnsent);
        NoPower power;
        InProcessProgram program(root.Path(), power);
        ASSERT_TRUE(program.Ready());
        auto scenario = [&] {
            SysMgrSpawn();
            ASSERT_TRUE(program.DriveUntil(MessageCenterRuns, 120000)) << program.Output();
        };
        scenario();
        EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
        const std::string after = testsupport::HistoryText(NetworkInfoCommandLog());
        EXPECT_EQ(Occurrences(after, "Tool 2 - command 1 - a 1 - ") - Occurrences(before, "Tool 2 - command 1 - a 1 - "),
                  vehicle ? 1u : 0u)
            << after;
        EXPECT_EQ(OBDToolApp().GetVehicleNode() != kUnsent, vehicle);
        EXPECT_EQ(Occurrences(after, "Tool 2 - command 1 - a 3 - ") - Occurrences(before, "Tool 2 - command 1 - a 3 - "),
                  1u)
            << after;
        EXPECT_EQ(program.Output().find("PlatformVI: WARNING"), std::string::npos) << program.Output();
    }
}

INSTANTIATE_TEST_SUITE_P(VehNetEnabled, MessageCenterProgram, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

// A peer on the implement bus hears the message center claim its address
// with the NAME of internal CAN function 3.
TEST(MessageCenterClaim, ThePeerOnBusOneHearsTheClaimWithFunctionThreesName)
{
    testsupport::TempDir root("messagecenterclaim");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    std::mutex lock;
    std::vector<CanWireFrame> claims;
    VirtualCanPeer peer(1);
    peer.SetResponder([&](VirtualCanPeer&, const CanWireFrame& f) {
        if ((f.id & 0x03FFFF00u) == 0x00EEFF00u) {
            std::lock_guard guard(lock);
            claims.push_back(f);
        }
    });
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil(MessageCenterRuns, 120000)) << program.Output();
    EXPECT_EQ(NetworkSettingsGetCanNode(NS_PLATFORM_VI_AUX_COMBINE), 1u);
    ISO_NAME name{};
    NetworkSettingsGetCANName(&name, NS_PLATFORM_VI_AUX_COMBINE);
    const std::uint64_t expected = ISONameToU64(name);
    const std::uint8_t address = ISOGetNodeAddress(NetworkSettingsGetClaimedAddress(NS_PLATFORM_VI_AUX_COMBINE));
    bool heard = false;
    {
        std::lock_guard guard(lock);
        for (const CanWireFrame& f : claims) {
            std::uint64_t value = 0;
            for (int n = 0; n < 8; ++n)
                value |= std::uint64_t{f.data[n]} << (8 * n);
            heard = heard || ((f.id & 0xFF) == address && f.length == 8 && value == expected);
        }
    }
    EXPECT_TRUE(heard) << "address " << int(address) << ", " << claims.size() << " claims heard";
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

// The implement-bus node's address events, as the vehicle-bus node's: a
// peer that claims the node's address with a NAME of higher priority takes
// it, the node claims another, and the tools hear command 3 for the node,
// then command 4 with its new address. The new claim asks everyone on the
// bus for their claims, unless the node shares its address with the
// terminal's own node of the same NAME, as it does with the shipped
// settings; with an ECU instance of its own it has an address of its own.
// A shared node has no address of its own to report at its loss: command 3
// then carries the address it has when the loss is handled.
class MessageCenterAddressEvents : public ::testing::TestWithParam<bool> {};

TEST_P(MessageCenterAddressEvents, ReachTheToolsAndAClaimAsksForTheOthers)
{
    const bool own = GetParam();
    testsupport::TempDir root("messagecenterlost");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    if (own) {
        const std::filesystem::path settings =
            FSHostPath(FSGetPath(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "NetworkSettings", "NetworkSettings.sdm"));
        std::string text = testsupport::ReadFileBytes(settings);
        const std::size_t section = text.find("[PlatformVIAuxCombine]");
        ASSERT_NE(section, std::string::npos) << text;
        const std::size_t at = text.find("EcuInstance = 0", section);
        ASSERT_NE(at, std::string::npos) << text;
        text.replace(at, 15, "EcuInstance = 1");
        testsupport::WriteFileBytes(settings, text);
    }
    std::mutex lock;
    std::vector<CanWireFrame> heard;
    VirtualCanPeer peer(1);
    peer.SetResponder([&](VirtualCanPeer&, const CanWireFrame& f) {
        std::lock_guard guard(lock);
        heard.push_back(f);
    });
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    SysMgrSpawn();
    ASSERT_TRUE(program.DriveUntil(MessageCenterRuns, 120000)) << program.Output();
    const std::uint8_t node = NetworkSettingsGetClaimedAddress(NS_PLATFORM_VI_AUX_COMBINE);
    ASSERT_EQ(ISONodeSharesAddress(node) != 0, !own);
    const std::uint8_t taken = ISOGetNodeAddress(node);
    ISO_NAME name{};
    NetworkSettingsGetCANName(&name, NS_PLATFORM_VI_AUX_COMBINE);
    ASSERT_NE(ISONameToU64(name) >> 63, 0u) << "the node can take another address";
    {
        std::lock_guard guard(lock);
        heard.clear();
    }
    const std::string before = testsupport::HistoryText(NetworkInfoCommandLog());
    auto lines = [&] {
        const std::string after = testsupport::HistoryText(NetworkInfoCommandLog());
        return after.size() > before.size() ? after.substr(before.size()) : std::string();
    };

    // Identity number 1 of function 0: a NAME below any other.
    peer.Send(0x18EEFF00u | taken, {0x01, 0, 0, 0, 0, 0, 0, 0});
    std::uint8_t moved = taken;
    std::string lost;
    std::string claimed;
    // Reading a history stops it for the read, and a line logged meanwhile
    // is lost for good: it is read only once the node holds its new address
    // and the message center's receiver has handled what the stack posted
    // for the loss and the claim, as it tells the tools of them from there.
    // Two passes, as the events of the pass that ended the claim may still
    // be gathered in the stack task when the first of them is counted.
    ASSERT_TRUE(program.DriveUntil(
        [&] {
            moved = ISOGetNodeAddress(node);
            if (moved == taken || moved >= 254 || ISOGetAddressClaimStatus(node) != ISO_AC_SUCCESS)
                return false;
            if (!ISOTheStack().WaitForPasses(2))
                return false;
            char line[64];
            if (own)
                std::snprintf(line, sizeof line, "Tool 2 - command 3 - a %d - b %p", node,
                              reinterpret_cast<void*>(std::intptr_t{moved}));
            else
                std::snprintf(line, sizeof line, "Tool 2 - command 3 - a %d - b ", node);
            lost = line;
            std::snprintf(line, sizeof line, "Tool 2 - command 4 - a %d - b %p", node,
                          reinterpret_cast<void*>(std::intptr_t{moved}));
            claimed = line;
            const std::string text = lines();
            const std::size_t at = text.find(lost);
            return at != std::string::npos && text.find(claimed, at) != std::string::npos;
        },
        60000))
        << "address " << int(moved) << "\n" << lines();

    // The claim at the new address, and the request from it when it is the
    // node's own: priority 6, PGN 0xEE00 low byte first, to 255. The peer
    // hears them on a thread of its own, in real time, while a step of the
    // program's clock takes a millisecond: the wait is for what is heard,
    // and a shared node is given half a second of the program's time more,
    // in which a request sent with the claim would have come.
    bool claim = false;
    bool request = false;
    const auto heardFromTheNewAddress = [&] {
        std::lock_guard guard(lock);
        for (const CanWireFrame& f : heard) {
            claim = claim || f.id == (0x18EEFF00u | moved);
            request = request || (f.id == (0x18EAFF00u | moved) && f.length == 3 && f.data[0] == 0x00 &&
                                  f.data[1] == 0xEE && f.data[2] == 0x00);
        }
        return claim && (request || !own);
    };
    program.DriveUntil(heardFromTheNewAddress, 60000);
    if (!own)
        program.DriveUntil([&] { return heardFromTheNewAddress() && request; }, 500);
    EXPECT_TRUE(claim);
    EXPECT_EQ(request, own);
    EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(ImplementNode, MessageCenterAddressEvents, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OwnAddress" : "SharedAddress";
                         });

// The stop as SIGTERM asks for it (the window's close): the client engine
// shuts down first, its node let go of the display's terminal (the bypass
// detached); then the message center closes its ISO 11783 receiver
// ("PlatISORx"), through which both its nodes heard the bus, clears its
// initialised bit, and only then its task ("PlatVIInit") ends. Each step's
// state stays once reached, so the later ones are read first: a later step
// seen without an earlier one is out of order.
TEST(MessageCenterStop, TheTaskEndsAfterTheClientEngineShutDownItsReceiverClosedAndItsBitCleared)
{
    testsupport::TempDir root("messagecenterstop");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_MESSAGE_CENTER));
    const std::vector<std::string> before = RunningTasks();
    ASSERT_TRUE(AnyStartsWith(before, "PlatVIInit")) << testing::PrintToString(before);
    ASSERT_TRUE(AnyStartsWith(before, "PlatISORx")) << testing::PrintToString(before);
    ASSERT_TRUE(VIAPI_IsEngineActive());
    // The implement-bus node reaches the display's own terminal through the
    // bypass while the message center runs.
    const std::uint8_t node = NetworkSettingsGetClaimedAddress(NS_PLATFORM_VI_AUX_COMBINE);
    ASSERT_TRUE(CANBypass_IsAttached(node));

    // Read without pause beside the program as it stops, on the wall clock:
    // the steps follow each other faster than the program's clock steps.
    std::vector<std::string> outOfOrder;
    std::atomic<bool> taskEnded{false};
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done.load() && !taskEnded.load()) {
            const bool ended = !AnyStartsWith(RunningTasks(), "PlatVIInit");
            const bool cleared = (SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_MESSAGE_CENTER) == 0;
            const bool closed = !AnyStartsWith(RunningTasks(), "PlatISORx");
            const bool detached = !CANBypass_IsAttached(node);
            const bool engineDown = !VIAPI_IsEngineActive();
            if (ended && !(cleared && closed && engineDown && detached))
                outOfOrder.push_back("the task ended: bit cleared " + std::to_string(cleared) + ", receiver closed " +
                                     std::to_string(closed) + ", engine down " + std::to_string(engineDown) +
                                     ", node detached " + std::to_string(detached));
            if (detached && !engineDown)
                outOfOrder.push_back("the node detached with the engine up");
            if (cleared && !(closed && engineDown))
                outOfOrder.push_back("the bit cleared: receiver closed " + std::to_string(closed) + ", engine down " +
                                     std::to_string(engineDown));
            if (closed && !engineDown)
                outOfOrder.push_back("the receiver closed with the engine up");
            taskEnded = ended;
        }
    });
    QuitAsTheWindowCloses();
    const bool stopped = program.DriveUntil([] { return !SysMgrIsRunning(); }, 600000);
    done = true;
    watcher.join();
    EXPECT_TRUE(stopped) << program.Output();
    EXPECT_TRUE(taskEnded.load()) << program.Output();
    EXPECT_TRUE(outOfOrder.empty()) << testing::PrintToString(outOfOrder);
    // No stop ran out of time.
    EXPECT_EQ(program.Output().find("to quit ("), std::string::npos) << program.Output();
    EXPECT_EQ(program.Output().find("to stop ("), std::string::npos) << program.Output();
}
