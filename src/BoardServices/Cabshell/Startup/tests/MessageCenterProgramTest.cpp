// The message center in the running program, on the stepped clock: its
// vehicle-bus node follows "VehNetEnabled" of "PlatformVIBusConfig".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FileSystem/FSPaths.hpp"
#include "IPC/SyncComponent.hpp"
#include "OBDTool/COBDToolApp.hpp"
#include "PlatformVI/CToolTask.hpp"
#include "NetworkInfo/CNIMPagesStandIn.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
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

        const std::string before = testsupport::HistoryText(NIMStandInLog());
        // Tool 1 is the OBD tool, which keeps what it is given: a node
        // handle no message center uses shows whether attribute 1 came.
        constexpr std::intptr_t kUnsent = 77;
        OBDToolApp().SetAttribute(TOOL_ATTR_VEHICLE_NODE, kUnsent);
        NoPower power;
        InProcessProgram program(root.Path(), power);
        ASSERT_TRUE(program.Ready());
        auto scenario = [&] {
            SysMgrSpawn();
            ASSERT_TRUE(program.DriveUntil(
                [] {
                    return SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_MESSAGE_CENTER),
                                                         CompMaskHigh(COMP_MESSAGE_CENTER), SYNC_FLAG_RUNNING, 0);
                },
                120000))
                << program.Output();
        };
        scenario();
        EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
        const std::string after = testsupport::HistoryText(NIMStandInLog());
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
