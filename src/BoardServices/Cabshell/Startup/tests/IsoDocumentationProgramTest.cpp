// ISO documentation in the running program, in this process on the stepped
// clock: an ISO sprayer works beside it on the task the operator chose
// before the last power-down, and the task data keep what it did.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "IPC/SyncComponent.hpp"
#include "TestSupport/ImplementPeers/IsoSprayerPeer.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/ScriptedTaskControllerClient.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

using testsupport::IsoSprayerPeer;
using testsupport::ScriptedTaskControllerClient;

constexpr std::uint16_t kWorkState = 141;

}  // namespace

// The sprayer works 20 s of the program's clock and answers 5 s more with
// its final totals before it falls silent; once the task controller has let
// it go, the task data hold the chosen task documented with its device,
// allocation, a time log of those totals and the operator's note, and after
// the stop "CD_ISODOC.BIN" still names the task.
TEST(IsoDocumentationProgram, AnIsoSprayerWorkingBesideTheProgramIsDocumentedInTheChosenTask)
{
    testsupport::TempDir root("isodocprogram");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));
    const std::int32_t task = PrepareDocumentedTask(root.Path(), "Spraying", "O'Brien");
    ASSERT_NE(task, 0);
    BoardPower power;
    InProcessProgram program(root.Path(), power);
    ASSERT_TRUE(program.Ready());

    auto scenario = [&] {
        ASSERT_NO_FATAL_FAILURE(BootUntilRunning(program, COMP_TASK_CONTROLLER_TASK));
        SteppedIsoSprayer stepped(program, {.sections = 5, .widthMm = 3000, .workSeconds = 20});
        ScriptedTaskControllerClient& client = stepped.Client();
        IsoSprayerPeer& sprayer = stepped.Sprayer();
        const auto drive = [&](const std::function<bool()>& done, std::uint32_t limitMs) {
            return stepped.Drive(done, limitMs);
        };
        std::string failure;
        ASSERT_TRUE(stepped.Connect(&failure)) << failure << program.Output();

        ASSERT_TRUE(drive([&] { return sprayer.Value(IsoSprayerPeer::kDeviceElement, kWorkState) == 0; }, 40000));
        const std::uint32_t doneAt = program.NowMs();
        drive([&] { return program.NowMs() - doneAt >= 5000; }, 6000);
        const int totals[3] = {sprayer.Value(IsoSprayerPeer::kBoomElement, 116),
                               sprayer.Value(IsoSprayerPeer::kBoomElement, 119),
                               sprayer.Value(IsoSprayerPeer::kBoomElement, 80)};
        EXPECT_EQ(totals[1], 20);
        EXPECT_GT(totals[0], 0);
        const std::string row = "(" + std::to_string(totals[0]) + ", " + std::to_string(totals[1]) + ", " +
                                std::to_string(totals[2]) + ")\n";

        // Silent: the task controller lets it go after 6 s, and its totals
        // are written then.
        stepped.FallSilent();
        const std::filesystem::path database = TaskDataDatabaseFile(root.Path());
        std::string documented;
        std::uint32_t lookedAt = 0;
        EXPECT_TRUE(drive(
            [&] {
                if (program.NowMs() - lookedAt < 1000)
                    return false;
                lookedAt = program.NowMs();
                documented = DocumentedTotals(database, "Spraying", true);
                return documented.find(row) != std::string::npos;
            },
            30000))
            << row << documented << program.Output();
        std::uint8_t name[8];
        std::copy(client.Name().bytes, client.Name().bytes + 8, name);
        ExpectTheImplementDocumented(database, "Spraying", name, "O'Brien");
        client.Stop();
        QuitAsTheWindowCloses();
        EXPECT_TRUE(drive([] { return !SysMgrIsRunning(); }, 600000)) << program.Output();
    };
    scenario();
    if (SysMgrIsRunning()) {
        program.QuitAndDriveToTheEnd();
    }
    EXPECT_EQ(DocumentedTaskInContext(root.Path()), task);
}
