// Harvest loads among the program's real tasks: a load an implement closes
// is numbered on in "Documentation.sdm", the number survives a restart, and
// a number no load can have starts the count again at 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "BDC/BDC_TaskBaseInterface.hpp"
#include "FDSR/FDSRTask.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SystemManager.hpp"
#include "TestSupport/HistoryText.hpp"
#include "TestSupport/TempDir.hpp"

#include "InProcessProgram.hpp"

namespace {

constexpr std::uint32_t kHarvestOperation = 5071;

// The host file's text, read as any editor would: "ActiveLoad" of the
// "Harvest" section, none when the file or the key is not there.
std::optional<std::uint32_t> ActiveLoadOnDisk(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return std::nullopt;
    std::string line;
    bool inHarvest = false;
    const std::regex section(R"(^\s*\[([^\]]*)\]\s*$)");
    const std::regex key(R"(^\s*ActiveLoad\s*=\s*([0-9]+)\s*$)");
    std::smatch match;
    while (std::getline(in, line)) {
        if (std::regex_match(line, match, section))
            inHarvest = match[1] == "Harvest";
        else if (inHarvest && std::regex_match(line, match, key))
            return static_cast<std::uint32_t>(std::stoul(match[1]));
    }
    return std::nullopt;
}

// The file the program keeps them in, wherever on the data root its path
// rules put it.
std::string DocumentationSettingsPath(const testsupport::TempDir& root)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Path(), ec))
        if (entry.path().filename() == "Documentation.sdm")
            return entry.path().string();
    return {};
}

// The load numbers field documentation announces to the implements, as a
// consumer registered at its queue hears them; the last one is replayed to
// it when it registers.
class LoadAnnouncements {
public:
    bool Subscribe() { return m_consumer.Subscribe("FdFDSRQ", MT_NEW_LOAD, true); }
    // Before the program is stopped.
    void Unsubscribe() { m_consumer.Unsubscribe(); }
    std::optional<std::uint32_t> Last()
    {
        std::uint8_t m[64];
        for (int n; (n = MsgQReceive(m_consumer.Queue(), m, sizeof m, 0)) > 0;) {
            const IPCMessage message(m, static_cast<std::size_t>(n));
            if (message.Type() == MT_NEW_LOAD && message.Length() == 24)
                m_last = message.Word(20);
        }
        return m_last;
    }

private:
    ProgramConsumer m_consumer{16, 64};
    std::optional<std::uint32_t> m_last;
};

// An implement asking for a new load, as a harvest monitor or forage
// harvester does: the number it carries is not read.
void ImplementClosesTheLoad()
{
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_NEW_LOAD, 24);
    ASSERT_EQ(MsgQSend(MsgQFindByName("FdFDSRQ"), &m, 24, 1000), 0);
}

std::string Shown(const std::optional<std::uint32_t>& n) { return n ? std::to_string(*n) : std::string("none"); }

// One run of the program on the root: boots, subscribes to the load numbers
// (hearing the one announced at the cold boot), lets `during` act, then
// stops. The program's catalogues and tasks can be made once per process, so
// each run is a process of its own, as each run of the display is; its
// failures are reported by its exit status.
void RunProgram(const testsupport::TempDir& root, const std::function<void(InProcessProgram&, LoadAnnouncements&)>& during)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            NoPower power;
            InProcessProgram program(root.Path(), power);
            if (program.Ready()) {
                BootUntilRunning(program, COMP_FDSR_BL_TASK);
                LoadAnnouncements loads;
                if (!::testing::Test::HasFatalFailure() && loads.Subscribe())
                    during(program, loads);
                else
                    ADD_FAILURE() << "field documentation did not run";
                loads.Unsubscribe();
                EXPECT_TRUE(program.QuitAndDriveToTheEnd()) << program.Output();
            }
        }
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // A run takes seconds; one that hangs is ended.
    int status = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > limit) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the program run did not end";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the program run ended by signal " << WTERMSIG(status);
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the program run failed (its output is above)";
}

}  // namespace

TEST(HarvestProgram, LoadsClosedByAnImplementAreNumberedOnAcrossRestarts)
{
    testsupport::TempDir root("harvestloads");
    ASSERT_NO_FATAL_FAILURE(InstallShippedContent(root));

    // A new display: no number yet, the first load is 1.
    const auto firstRun = [&](InProcessProgram& program, LoadAnnouncements& loads) {
        const std::string path = DocumentationSettingsPath(root);
        ASSERT_FALSE(path.empty());
        ASSERT_TRUE(program.DriveUntil([&] { return loads.Last() == 1u; }, 30000)) << Shown(loads.Last());
        EXPECT_EQ(ActiveLoadOnDisk(path), 1u);

        const SetupFarm farm = NewSetupFarm({"North 40"});
        BDC_ERID harvest;
        {
            BDC_SetupRoot* setup = BDC_SetupRoot::GetStatic();
            BDC_SetupRootLock lock(setup);
            BDC_TaskBaseInterface* task = nullptr;
            ASSERT_EQ(setup->NewTask("corn harvest", harvest), 0u);
            ASSERT_EQ(setup->GetTask(harvest, task), 0u);
            ASSERT_NO_FATAL_FAILURE(AddOperation(*task, kHarvestOperation, 1, 1));
        }
        ASSERT_NO_FATAL_FAILURE(SelectFieldInCurrentSetup(farm, 0));
        ASSERT_NO_FATAL_FAILURE(SelectTaskInCurrentSetup(harvest));
        ASSERT_TRUE(program.DriveUntil(
            [] { return TabManagerClass::GetCurrentOperationId() == FDSR_OP_TASK_TYPE_HARVEST_1; }, 30000))
            << TabManagerClass::GetCurrentOperationId() << testsupport::HistoryText(FDSRLog());

        ASSERT_NO_FATAL_FAILURE(ImplementClosesTheLoad());
        ASSERT_TRUE(program.DriveUntil([&] { return loads.Last() == 2u && ActiveLoadOnDisk(path) == 2u; }, 30000))
            << Shown(loads.Last()) << " " << Shown(ActiveLoadOnDisk(path)) << testsupport::HistoryText(FDSRLog());
    };
    ASSERT_NO_FATAL_FAILURE(RunProgram(root, firstRun));
    const std::string path = DocumentationSettingsPath(root);
    ASSERT_EQ(ActiveLoadOnDisk(path), 2u) << path;

    // After a restart the count goes on from the file.
    const auto restarted = [&](InProcessProgram& program, LoadAnnouncements& loads) {
        ASSERT_TRUE(program.DriveUntil([&] { return loads.Last() == 2u; }, 30000)) << Shown(loads.Last());
        ASSERT_NO_FATAL_FAILURE(ImplementClosesTheLoad());
        ASSERT_TRUE(program.DriveUntil([&] { return loads.Last() == 3u && ActiveLoadOnDisk(path) == 3u; }, 30000))
            << Shown(loads.Last()) << " " << Shown(ActiveLoadOnDisk(path));
    };
    ASSERT_NO_FATAL_FAILURE(RunProgram(root, restarted));
    ASSERT_EQ(ActiveLoadOnDisk(path), 3u);

    // A number edited by hand to one no load can have starts again at 1.
    {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        in.close();
        const std::string edited = std::regex_replace(text.str(), std::regex(R"(ActiveLoad\s*=\s*3)"), "ActiveLoad = 123456");
        ASSERT_NE(edited, text.str());
        std::ofstream(path, std::ios::trunc) << edited;
        ASSERT_EQ(ActiveLoadOnDisk(path), 123456u);
    }
    const auto afterTheEdit = [&](InProcessProgram& program, LoadAnnouncements& loads) {
        ASSERT_TRUE(program.DriveUntil([&] { return loads.Last() == 1u; }, 30000)) << Shown(loads.Last());
        EXPECT_EQ(ActiveLoadOnDisk(path), 1u);
    };
    ASSERT_NO_FATAL_FAILURE(RunProgram(root, afterTheEdit));
    EXPECT_EQ(ActiveLoadOnDisk(path), 1u);
}
