// Runs the real program and the real debug-command shell, as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "TestSupport/TempDir.hpp"

namespace {

using namespace std::chrono_literals;

class RunningCabshell {
public:
    RunningCabshell(const testsupport::TempDir& dir, const std::string& root) : m_log(dir.Path() / "cabshell.log")
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open(m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
            ::setenv("KX3_RUN_DIR", (dir.Str() + "/run").c_str(), 1);
            ::execl(CABSHELL_PROGRAM, "cabshell", "--root", root.c_str(), "--content", NRV_CONTENT_DIR, nullptr);
            ::_exit(127);
        }
    }
    ~RunningCabshell()
    {
        if (m_pid > 0 && !m_exited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    std::string Log() const { return testsupport::ReadFileBytes(m_log); }

    // Waits (up to a generous limit, for slow sanitizer builds) until the log shows text.
    bool WaitFor(const std::string& text, std::chrono::seconds limit = 60s) const
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (Log().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The exit status, or -1 when it did not end in time.
    int WaitExit(std::chrono::seconds limit = 60s)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(50ms);
        }
        return -1;
    }

    void Signal(int sig) { ::kill(m_pid, sig); }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    bool m_exited = false;
};

std::string RunShellbridge(const testsupport::TempDir& dir, const std::string& args)
{
    std::string command = "KX3_RUN_DIR='" + dir.Str() + "/run' '" SHELLBRIDGE_PROGRAM "' " + args + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    std::size_t n;
    while (pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    if (pipe != nullptr)
        ::pclose(pipe);
    return out;
}

}  // namespace

TEST(CabshellProgram, BootsAndStopsInOrderOnSigterm)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data not loaded (warm boot count = 0).\n"))
        << cabshell.Log();
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_EQ(log.find("Cabshell starting...\n"), 0u) << log;
    EXPECT_NE(log.find("Exiting ..."), std::string::npos);
    EXPECT_EQ(log.find("still initialised or running at exit"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // A new data root was filled from the shipped content.
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm"));
}

// The representation file is read on the system manager's thread during the
// cold boot: a reference to something the unit files do not have is logged and
// skipped, and the boot and the shut-down go on.
TEST(CabshellProgram, ARepresentationFileWithAnUnknownReferenceStillBootsAndStops)
{
    testsupport::TempDir dir("cabshell");
    const std::string relative = "NAND Flash/sys/V_VERSION/KX3Applications/RepresentationSystemBase.xml";
    std::string shipped = testsupport::ReadFileBytes(std::filesystem::path(NRV_CONTENT_DIR) / relative);
    const std::string known = "unitOfMeasureSystem=\"umsMetric\"";
    const auto at = shipped.find(known);
    ASSERT_NE(at, std::string::npos);
    shipped.replace(at, known.size(), "unitOfMeasureSystem=\"umsNowhere\"");
    testsupport::WriteFileBytes(
        dir.Path() / "root/NAND Flash/sys/V_2.13.1023/KX3Applications/RepresentationSystemBase.xml", shipped);

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    const std::string log = cabshell.Log();
    EXPECT_NE(log.find("RepresentationManager: ERROR - Load() - NULL != uoms"), std::string::npos) << log;
    EXPECT_EQ(log.find("Assertion Failed"), std::string::npos) << log;
    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, ApplicationsDisabledInSettingsStartNone)
{
    testsupport::TempDir dir("cabshell");
    testsupport::WriteFileBytes(dir.Path() / "root/NAND Flash/sys/DATA/StartUp/ComponentSettings.sdm",
                                "[QXAApps]\nEnabled = 0\n");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();
    EXPECT_NE(cabshell.Log().find("Cormira Apps DISABLED in sdm file.\n"), std::string::npos);
    std::string tasks = RunShellbridge(dir, "i");
    ASSERT_TRUE(cabshell.WaitFor("TaskDBShow")) << cabshell.Log();
    EXPECT_EQ(cabshell.Log().find("tKXKX3App"), std::string::npos) << "no application task runs";
    EXPECT_NE(cabshell.Log().find("VTRender"), std::string::npos);
    cabshell.Signal(SIGINT);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, DebugCommandsFromTheShellReachTheProgram)
{
    testsupport::TempDir dir("cabshell");
    EXPECT_NE(RunShellbridge(dir, "QUIT").find("Could not find KX3 window.\n0\n"), std::string::npos);

    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed")) << cabshell.Log();

    EXPECT_EQ(RunShellbridge(dir, "WhoIsComp 0x00008000 00000000"), "1\n");
    EXPECT_TRUE(cabshell.WaitFor("   cmdLineParams='0x00008000 00000000'>\n")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("bit 47: COMP_FLAGS_UI_TASK")) << cabshell.Log();

    EXPECT_EQ(RunShellbridge(dir, "whoiscomp"), "1\n");
    EXPECT_TRUE(cabshell.WaitFor("   WhoIsComp <syncFlagString>\n")) << cabshell.Log();

    // The listings and the history dump of the debug tooling.
    for (const char* command : {"HistoryDumpAllToFile", "memPartitionShow", "arenaDump", "i", "WVON", "CompRegShow"})
        EXPECT_EQ(RunShellbridge(dir, command), "1\n") << command;
    EXPECT_TRUE(cabshell.WaitFor("DebugHistory: HistoryDumpAllToFile end")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("Memory Partitions")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("(SystemManagerQ), depth=500, width=64")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("semSysMgr")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("SysMgr       190")) << cabshell.Log();
    EXPECT_TRUE(cabshell.WaitFor("WVON: event logging is not available")) << cabshell.Log();
    // The terminal's start-up registered the six components.
    EXPECT_TRUE(cabshell.WaitFor("  ID: 06, ParentID: 05")) << cabshell.Log();
    bool dumped = false;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "root/NAND Flash/apps/DebugFiles"))
        dumped |= entry.path().filename().string().rfind("KXDDBGHSTY_", 0) == 0;
    EXPECT_TRUE(dumped);

    EXPECT_EQ(RunShellbridge(dir, "QUIT"), "1\n");
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}

TEST(CabshellProgram, KeyOffSleepsAndKeyOnWarmBoots)
{
    testsupport::TempDir dir("cabshell");
    RunningCabshell cabshell(dir, dir.Str() + "/root");
    ASSERT_TRUE(cabshell.WaitFor("(warm boot count = 0)")) << cabshell.Log();

    EXPECT_EQ(RunShellbridge(dir, "--board ignition off"), "1\n");
    ASSERT_TRUE(cabshell.WaitFor("SystemState: proceed to sleep")) << cabshell.Log();
    EXPECT_EQ(RunShellbridge(dir, "--board ignition on"), "1\n");
    ASSERT_TRUE(cabshell.WaitFor("SystemManager: Boot completed, Apps Data not loaded (warm boot count = 1).\n"))
        << cabshell.Log();

    EXPECT_EQ(RunShellbridge(dir, "--board ignition sideways"), "1\n");
    EXPECT_TRUE(cabshell.WaitFor("   board ignition on|off\n")) << cabshell.Log();

    cabshell.Signal(SIGTERM);
    EXPECT_EQ(cabshell.WaitExit(), 0) << cabshell.Log();
}
