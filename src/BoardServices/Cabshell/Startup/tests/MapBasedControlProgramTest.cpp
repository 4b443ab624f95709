#include <gtest/gtest.h>

#include <string>

#include "IPC/SyncComponent.hpp"
#include "MapBasedControl/MBCTask.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

// The real task runs on its row in place of a placeholder: it waits for map
// logging, documentation and the spatial library, initialises, and takes the
// apps data (when it subscribes to the drop positions).
TEST(MapBasedControlProgram, TheTaskInitialisesAndTakesTheAppsData)
{
    testsupport::TempDir root("mbcprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_MAP_BASED_CONTROL_MAIN));
    ASSERT_TRUE(program.DriveUntil(
        [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_MAP_BASED_CONTROL_MAIN) != 0; },
        30000));
    const std::string history = testsupport::HistoryText(MBCLog());
    EXPECT_NE(history.find("STATUS - Initialize() - Map Based Control Initialization Complete!"), std::string::npos)
        << history;
    EXPECT_EQ(history.find("ERROR - Initialize()"), std::string::npos) << history;
}

} // namespace
