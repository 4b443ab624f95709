// The first start's install of the shipped content, stopped by kills and
// found cut: every later start ends up with the shipped files whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "BuildPaths.hpp"
#include "FileSystem/FSPaths.hpp"
#include "MfgInfo/BuildInfo.hpp"
#include "TestSupport/TempDir.hpp"
#include "TestSupport/WaitFor.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The program on a data root in a process of its own, its console in a log
// beside the root; killed when the object goes.
class Program {
public:
    Program(const fs::path& root, const fs::path& log)
    {
        // Made before the fork: the child only calls what is safe there.
        std::vector<std::string> args = {CABSHELL_PROGRAM, "--root", root.string(), "--content", NRV_CONTENT_DIR};
        std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "KX3_RUN_DIR=" + (root.parent_path() / "run").string()};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string text = *variable;
            if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("KX3_RUN_DIR=", 0) != 0)
                env.push_back(text);
        }
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        m_log = log;
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (fd >= 0)
            ::close(fd);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program() { Kill(); }

    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Running()
    {
        int status = 0;
        if (m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return m_pid > 0;
    }
    // Sends SIGTERM: the exit status once it has ended within the limit, else -1.
    int Terminate(std::chrono::milliseconds limit)
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, SIGTERM);
        return testsupport::WaitFor([this] { return !Running(); }, limit) ? m_status : -1;
    }
    std::string Log() const { return testsupport::ReadFileBytes(m_log); }
    bool WaitForLog(const std::string& text)
    {
        return testsupport::WaitFor([&] { return Log().find(text) != std::string::npos || !Running(); }) &&
               Log().find(text) != std::string::npos;
    }

private:
    fs::path m_log;
    pid_t m_pid = -1;
    int m_status = -1;
};

// A file of content/ and where the program installs it.
struct ShippedFile {
    fs::path installed;  // relative to the data root
    std::string bytes;
    bool settings;  // rewritten by the program once it runs
};

std::vector<ShippedFile> Shipped()
{
    FSSetVersionNumbers(GetVersionMajor(), GetVersionMinor(), GetVersionBuild());
    FSBuildVersionFolderName();
    char version[32];
    FSGetVersionFolderName(version, sizeof version);
    std::vector<ShippedFile> files;
    const fs::path content = NRV_CONTENT_DIR;
    for (const auto& entry : fs::recursive_directory_iterator(content)) {
        if (!entry.is_regular_file())
            continue;
        fs::path installed;
        for (const fs::path& part : entry.path().lexically_relative(content))
            installed /= part == "V_VERSION" ? fs::path(version) : part;
        files.push_back({installed, testsupport::ReadFileBytes(entry.path()), entry.path().extension() == ".sdm"});
    }
    return files;
}

std::size_t Present(const fs::path& root, const std::vector<ShippedFile>& shipped)
{
    std::size_t n = 0;
    std::error_code ec;
    for (const ShippedFile& file : shipped)
        n += fs::exists(root / file.installed, ec) ? 1 : 0;
    return n;
}

// What a stopped install left: each shipped file absent or whole. A
// settings file may have been rewritten already (the program starts while
// the install goes on); a rewrite never makes it shorter.
void ExpectNoCutFile(const fs::path& root, const std::vector<ShippedFile>& shipped)
{
    for (const ShippedFile& file : shipped) {
        const fs::path path = root / file.installed;
        if (!fs::exists(path))
            continue;
        if (file.settings)
            EXPECT_GE(fs::file_size(path), file.bytes.size()) << file.installed;
        else
            EXPECT_EQ(testsupport::ReadFileBytes(path), file.bytes) << file.installed;
    }
}

// After a start: every shipped file installed whole; the settings files the
// program rewrites, present and at least as long as shipped.
void ExpectInstalledWhole(const fs::path& root, const std::vector<ShippedFile>& shipped)
{
    for (const ShippedFile& file : shipped) {
        const fs::path path = root / file.installed;
        ASSERT_TRUE(fs::exists(path)) << file.installed;
        if (file.settings)
            EXPECT_GE(fs::file_size(path), file.bytes.size()) << file.installed;
        else
            EXPECT_EQ(testsupport::ReadFileBytes(path), file.bytes) << file.installed;
    }
}

constexpr const char* kBooted = "SystemManager: Boot completed";

// Kills one data root's first starts again and again, every time once its
// install went a file or two further (from the first file's or the second's
// on), until it is all there; then a normal start. The number of kills.
int KillTheInstallThenBoot(std::size_t offset, const std::vector<ShippedFile>& shipped)
{
    constexpr std::size_t kStep = 2;
    SCOPED_TRACE(offset);
    testsupport::TempDir dir("kx3install");
    const fs::path root = dir.Path() / "root";
    int kills = 0;
    std::size_t next = offset % kStep;
    for (int start = 0; Present(root, shipped) < shipped.size(); ++start) {
        SCOPED_TRACE(start);
        const std::size_t before = Present(root, shipped);
        const std::size_t killAt = std::min(std::max(next, before + 1), shipped.size());
        Program program(root, dir.Path() / ("kill" + std::to_string(start) + ".log"));
        // Polled without a pause: the files come in milliseconds.
        testsupport::WaitFor([&] { return Present(root, shipped) >= killAt || !program.Running(); },
                             testsupport::kWaitBound, 0ms);
        if (!program.Running()) {
            ADD_FAILURE() << "ended by itself:\n" << program.Log();
            return kills;
        }
        program.Kill();
        ++kills;
        ExpectNoCutFile(root, shipped);
        if (::testing::Test::HasFailure())
            return kills;
        next = killAt + kStep;
    }
    Program program(root, dir.Path() / "boot.log");
    EXPECT_TRUE(program.WaitForLog(kBooted)) << program.Log();
    ExpectInstalledWhole(root, shipped);
    EXPECT_EQ(program.Terminate(testsupport::kWaitBound), 0) << program.Log();
    return kills;
}

// Kills at moments spread over the install, told apart by how many of the
// shipped files are there, on a few data roots at once (each program start
// costs more than its install): together they stop the install around every
// file. A normal start then boots on each.
TEST(ContentInstallProgramTest, KillsDuringTheFirstStartLeaveNoCutFileAndTheNextStartBoots)
{
    const std::vector<ShippedFile> shipped = Shipped();
    ASSERT_GT(shipped.size(), 20u);
    std::atomic<int> kills{0};
    std::vector<std::thread> roots;
    for (std::size_t r = 0; r < 3; ++r)
        roots.emplace_back([&, r] { kills += KillTheInstallThenBoot(r, shipped); });
    for (std::thread& root : roots)
        root.join();
    for (std::size_t r = 3; kills < 50 && !HasFailure(); ++r)
        kills += KillTheInstallThenBoot(r, shipped);
    EXPECT_GE(kills, 50);
}

// Copies an earlier install left cut, the way kills left them before every
// file was written whole: the start mends them, boots, and stops when asked.
TEST(ContentInstallProgramTest, ACutInstalledFileIsMendedAndTheProgramBootsAndStops)
{
    const std::vector<ShippedFile> shipped = Shipped();
    const auto find = [&](const std::string& name) {
        for (const ShippedFile& file : shipped)
            if (file.installed.filename() == name)
                return file;
        ADD_FAILURE() << name << " is not shipped";
        return ShippedFile{};
    };
    const struct {
        const char* file;
        std::size_t keep;  // bytes of the shipped file left
        fs::perms mode;
    } kCases[] = {
        {"UnitSystemBase.xml", 16384, fs::perms::owner_read | fs::perms::owner_write},
        {"RepresentationSystem.de.xml", 0, fs::perms::owner_write},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.file);
        const ShippedFile file = find(c.file);
        ASSERT_GT(file.bytes.size(), c.keep);
        testsupport::TempDir dir("kx3install");
        const fs::path root = dir.Path() / "root";
        {
            Program first(root, dir.Path() / "first.log");
            ASSERT_TRUE(first.WaitForLog(kBooted)) << first.Log();
            ASSERT_EQ(first.Terminate(testsupport::kWaitBound), 0) << first.Log();
        }
        const fs::path path = root / file.installed;
        testsupport::WriteFileBytes(path, file.bytes.substr(0, c.keep));
        fs::permissions(path, c.mode);

        Program program(root, dir.Path() / "mended.log");
        ASSERT_TRUE(program.WaitForLog(kBooted)) << program.Log();
        EXPECT_EQ(testsupport::ReadFileBytes(path), file.bytes);
        ExpectInstalledWhole(root, shipped);
        const std::string log = program.Log();
        EXPECT_EQ(log.find("Assertion Failed."), std::string::npos) << log;
        EXPECT_EQ(log.find("UnitSystemManager: ERROR"), std::string::npos) << log;
        EXPECT_EQ(program.Terminate(testsupport::kWaitBound), 0) << program.Log();
    }
}

}  // namespace
