// A task of the running program fails an assertion while it holds a lock the
// terminal and the program's stop need: the stop still goes through.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "OSWrapper/Assert.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "OnScreenProgram.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTHold.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

namespace {

using namespace std::chrono_literals;

[[noreturn]] void ChildEnds(int status, const std::string& why)
{
    if (!why.empty())
        std::fprintf(stderr, "%s\n", why.c_str());
    std::fflush(nullptr);
    std::_Exit(status);
}

// In a process of its own (the failure record and the fatal error stay
// there): the program boots, a task takes the terminal's message lock and
// fails an assertion, and SIGTERM ends the program within 2 s.
void FailATaskHoldingTheTerminalsLockThenStop(const testsupport::TempDir& dir)
{
    onscreen::ProgramInThisProcess program(dir);
    if (!program.WaitForBoot())
        ChildEnds(2, "no boot:\n" + program.Output());
    constexpr std::uint32_t kFailingTask = 3400;  // a platform row nothing else starts
    SetAssertionHandler(&DefaultAssertionHandler);
    ThreadHandle task = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kFailingTask, -1, [](void*) {
        VTHold messages(TheVT().MessageLock());
        AssertionFailed("false", "BoardServices\\Cabshell\\Startup\\tests", 4321);
    });
    if (task == nullptr)
        ChildEnds(3, "the failing task did not start");
    WaitForThreadExit(task);
    // Only the bound of a stop that hangs, which a broken build would keep
    // for ever; it never decides a passing run.
    std::thread([] {
        std::this_thread::sleep_for(testsupport::kWaitBound);
        ChildEnds(6, "the stop hangs");
    }).detach();
    const int status = program.StopBySignal(SIGTERM);
    if (program.Output().find("Assertion Failed.  false  File: BoardServices\\Cabshell\\Startup\\tests, Line  4321") ==
        std::string::npos)
        ChildEnds(4, "the assertion was not reported:\n" + program.Output());
    // A stop held by the lock would wait out a task's time to stop, which
    // the stop reports; how long a stop takes is the boot and stop bench's.
    if (program.Output().find("timeout waiting for") != std::string::npos)
        ChildEnds(5, "the stop waited out a task:\n" + program.Output());
    ChildEnds(status, status == 0 ? "" : "exit status " + std::to_string(status) + ":\n" + program.Output());
}

TEST(AssertionStopProgramTest, SigtermEndsTheProgramAfterATaskFailedHoldingTheTerminalsLock)
{
    testsupport::TempDir dir("assertstop");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(FailATaskHoldingTheTerminalsLockThenStop(dir), ::testing::ExitedWithCode(0), "");
}

}  // namespace
