// A quit while the display services task is still starting: its client
// claims its address and has not sent the pool, and the tasks that draw wait
// for the pool. The program stops in order without sitting out any of the
// waits of that start. A program started again in the same process after
// its shut-down comes up as the first did.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>

#include "DisplayServices/DisplayServicesTask.hpp"
#include "IPC/SyncComponent.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/TempDir.hpp"
#include "VIAPI/VIAPIContext.hpp"

#include "InProcessProgram.hpp"

namespace {

bool ClientClaiming(VIAPIContext& context)
{
    std::lock_guard<std::mutex> lock(context.changeLock);
    return context.claimRunning;
}

struct StartStage {
    const char* name;
    bool (*reached)(VIAPIContext&);
};

void PrintTo(const StartStage& stage, std::ostream* os) { *os << stage.name; }

class DisplayServicesQuit : public ::testing::TestWithParam<StartStage> {};

}  // namespace

TEST_P(DisplayServicesQuit, EndsTheProgramInOrderWithoutTheStartsWaits)
{
    const StartStage& stage = GetParam();
    testsupport::TempDir root("dispsvcquit");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    NoPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());
    SysMgrSpawn();
    // Stepped 1 ms at a time: the claim takes a quarter of a second of the
    // program's time, and the quit must come while it runs.
    ASSERT_TRUE(program.DriveUntil(
        [&] {
            DisplayServicesTask* task = TheDisplayServicesTask();
            return task != nullptr && stage.reached(task->GetClient().GetContext());
        },
        30000, 1))
        << program.Output();
    const std::uint32_t asked = program.NowMs();
    ASSERT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
    const std::uint32_t took = program.NowMs() - asked;
    const std::string log = program.Output();
    // Every task quit and stopped in time: no reboot asked for either.
    EXPECT_EQ(log.find("to quit ("), std::string::npos) << log;
    EXPECT_EQ(log.find("to stop ("), std::string::npos) << log;
    EXPECT_EQ(log.find("address claim timeout"), std::string::npos) << log;
    EXPECT_EQ(SyncComponent::GetSyncFlag(SYNC_FLAG_INITIALIZED) & COMP_DISPLAY_SERVICES, 0u);
    // A task that ended without coming up is not given the three seconds the
    // quit gives a task still coming up (a stop after the boot takes under
    // two seconds of the program's time).
    EXPECT_LT(took, 3000u) << log;
}

INSTANTIATE_TEST_SUITE_P(StartStages, DisplayServicesQuit,
                         ::testing::Values(StartStage{"WhileTheClientClaimsItsAddress", &ClientClaiming}),
                         [](const ::testing::TestParamInfo<StartStage>& info) { return std::string(info.param.name); });

// Display services and the tasks that wait for it initialise and run again
// in a program started after another's shut-down, and the second stops in
// order too.
TEST(ProgramRestart, AProgramStartedAgainInTheSameProcessComesUpAsTheFirstDid)
{
    constexpr CompMask_T kUp = COMP_DISPLAY_SERVICES | COMP_CSDR_BL_TASK | COMP_FDSR_BL_TASK;
    for (const char* run : {"first run", "second run"}) {
        SCOPED_TRACE(run);
        testsupport::TempDir root("restart");
        ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
        NoPower power;
        InProcessProgram program(root.Path(), power);
        ASSERT_TRUE(program.Ready());
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, kUp));
        ASSERT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
        const std::string log = program.Output();
        EXPECT_EQ(log.find("to quit ("), std::string::npos) << log;
        EXPECT_EQ(log.find("to stop ("), std::string::npos) << log;
    }
}
