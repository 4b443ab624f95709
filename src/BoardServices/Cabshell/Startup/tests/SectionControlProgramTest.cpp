#include <gtest/gtest.h>

#include <string>

#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "IPC/SyncComponent.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

// The real task runs on its row in place of a placeholder: it waits for the
// tasks it reads, initialises, takes the apps data once the catalog is
// loaded, and its 200 ms step runs.
TEST(SectionControlProgram, TheTaskInitialisesTakesTheAppsDataAndSteps)
{
    testsupport::TempDir root("bscprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_BSC));
    ASSERT_TRUE(program.DriveUntil(
        [] { return (SyncComponent::GetSyncFlag(SYNC_FLAG_APPS_DATA_IN_USE) & COMP_BSC) != 0; }, 30000));
    // Only the first step logs its state, and a read of the history drops
    // what the task logs meanwhile: it is read only once the task's queue
    // has stood empty through a second of the clock, when the step that
    // logged the line is long done.
    std::string history;
    EXPECT_TRUE(DriveUntilLogged(
        program, {"FdBSCQ"},
        [&] {
            history = testsupport::HistoryText(BSC_DebugHistory());
            return history.find("Initialize state") != std::string::npos;
        },
        30000))
        << history;
    for (const char* line : {"STATUS - Initialize() - Boom Section Control Initialization Complete!",
                             "BSC: CardIsSafeToUse() WaitForCatalogReady - After.\n", "RegisterForPeriodicMsg()"})
        EXPECT_NE(history.find(line), std::string::npos) << line << "\n" << history;
}

} // namespace
