// Boot and stop of the real program as a user meets them: from the start of
// the process to "Boot completed" on its console; the wake-ups a second of the
// idle program (the voluntary context switches of all its threads over
// --idle-ms, from --settle-ms after the boot); a warm boot, from the key on
// (shellbridge --board ignition on, once the key off has put the display to
// sleep) to "Boot completed" again; and from SIGTERM (sent --settle-ms after
// the warm boot) to its exit. Every run starts headless on a fresh data root
// and run folder; --root-from copies a data root into it first (one that a
// day's work left, say), and --window keeps the desktop's DISPLAY so that the
// program runs in its window. Prints each run, then the median and the range
// of each over the runs, with the load average before and after: the
// machine's load moves these times more than anything else.
//
//   boot_stop_bench [--runs N] [--settle-ms MS] [--idle-ms MS] [--root-from DIR] [--window]
//                   [--program PATH] [--shellbridge PATH]
//
// Google Benchmark's own options (make bench passes them to every bench) are
// accepted and ignored: there is nothing here to repeat for a steady figure.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include "BuildPaths.hpp"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr const char* kBootCompleted = "SystemManager: Boot completed";
constexpr const char* kAsleep = "SystemState: proceed to sleep";
constexpr auto kBootLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(30);

struct Options {
    int runs = 10;
    int settleMs = 500;
    int idleMs = 2000;
    std::string program = CABSHELL_PROGRAM;
    std::string shellbridge = SHELLBRIDGE_PROGRAM;
    std::string rootFrom;
    bool window = false;
};

struct RunResult {
    double bootS = 0.0;
    double warmBootS = 0.0;
    double stopS = 0.0;
    double wakeupsPerS = 0.0;
    int status = -1;
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// The program's console, read as it comes; true once `text` shows at or
// after `from` or, with text empty, once the program has closed it (ended).
class Console {
public:
    explicit Console(int fd) : m_fd(fd) {}
    ~Console() { ::close(m_fd); }
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    bool ReadUntil(const char* text, Clock::time_point limit, std::size_t from = 0)
    {
        for (;;) {
            if (text != nullptr && m_text.find(text, from) != std::string::npos)
                return true;
            if (m_ended)
                return text == nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n > 0)
                m_text.append(buffer, static_cast<std::size_t>(n));
            else
                m_ended = true;
        }
    }
    // Reads what comes until the time has passed; false when the program
    // ended meanwhile.
    bool Drain(Clock::time_point until)
    {
        ReadUntil("\x01never\x01", until);
        return !m_ended;
    }
    const std::string& Text() const { return m_text; }

private:
    int m_fd;
    std::string m_text;
    bool m_ended = false;
};

// Voluntary context switches of every thread of the process so far: each is
// a thread that blocked and was woken again (preemptions, which the machine's
// load makes, are not counted). Threads that ended are not counted, which
// over an idle window changes nothing.
long long ContextSwitches(pid_t pid)
{
    long long total = 0;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::atoll(line.c_str() + line.find(':') + 1);
    }
    return total;
}

// Runs shellbridge with one board command for the program of that run folder;
// true when it said it was done.
bool Shellbridge(const Options& options, const fs::path& run, const char* what, const char* state)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        if (devNull >= 0) {
            ::dup2(devNull, 1);
            ::dup2(devNull, 2);
        }
        ::setenv("KX3_RUN_DIR", run.c_str(), 1);
        ::execl(options.shellbridge.c_str(), "shellbridge", "--board", what, state, nullptr);
        ::_exit(127);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool OneRun(const Options& options, const fs::path& scratch, int index, RunResult& result, std::string& error)
{
    const fs::path root = scratch / ("root" + std::to_string(index));
    const fs::path run = scratch / ("run" + std::to_string(index));
    if (::mkdir(run.c_str(), 0700) != 0) {
        error = "cannot make " + run.string();
        return false;
    }
    if (!options.rootFrom.empty()) {
        std::error_code ec;
        fs::copy(options.rootFrom, root, fs::copy_options::recursive, ec);
        if (ec) {
            error = "cannot copy " + options.rootFrom + ": " + ec.message();
            return false;
        }
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        error = "no pipe";
        return false;
    }
    const Clock::time_point started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        if (!options.window) {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
            ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        }
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("KX3_RUN_DIR", run.c_str(), 1);
        ::execl(options.program.c_str(), "cabshell", "--root", root.c_str(), "--content", NRV_CONTENT_DIR, nullptr);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        error = "fork failed";
        return false;
    }
    Console console(pipeFds[0]);
    auto fail = [&](const std::string& why) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        error = why + "; the console said:\n" + console.Text();
        return false;
    };
    if (!console.ReadUntil(kBootCompleted, started + kBootLimit))
        return fail("no \"Boot completed\" within 60 s");
    const Clock::time_point booted = Clock::now();
    if (!console.Drain(booted + std::chrono::milliseconds(options.settleMs)))
        return fail("the program ended by itself");
    const long long switchesBefore = ContextSwitches(pid);
    const Clock::time_point idleFrom = Clock::now();
    if (!console.Drain(idleFrom + std::chrono::milliseconds(options.idleMs)))
        return fail("the program ended by itself");
    const long long switches = ContextSwitches(pid) - switchesBefore;
    const double idleS = Seconds(Clock::now() - idleFrom);
    std::size_t seen = console.Text().size();
    if (!Shellbridge(options, run, "ignition", "off"))
        return fail("shellbridge could not turn the key off");
    if (!console.ReadUntil(kAsleep, Clock::now() + kBootLimit, seen))
        return fail("not asleep within 60 s of the key off");
    seen = console.Text().size();
    const Clock::time_point keyOn = Clock::now();
    if (!Shellbridge(options, run, "ignition", "on"))
        return fail("shellbridge could not turn the key on");
    if (!console.ReadUntil(kBootCompleted, keyOn + kBootLimit, seen))
        return fail("no \"Boot completed\" within 60 s of the key on");
    const Clock::time_point warmBooted = Clock::now();
    if (!console.Drain(warmBooted + std::chrono::milliseconds(options.settleMs)))
        return fail("the program ended by itself");
    const Clock::time_point signalled = Clock::now();
    ::kill(pid, SIGTERM);
    if (!console.ReadUntil(nullptr, signalled + kStopLimit))
        return fail("still running 30 s after SIGTERM");
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Clock::time_point ended = Clock::now();
    result.bootS = Seconds(booted - started);
    result.warmBootS = Seconds(warmBooted - keyOn);
    result.stopS = Seconds(ended - signalled);
    result.wakeupsPerS = idleS > 0 ? static_cast<double>(switches) / idleS : 0.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
}

void PrintSummary(const char* what, std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double median = n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    std::printf("%-40s median %.3f s [%.3f-%.3f]\n", what, median, values.front(), values.back());
}

bool ParseArguments(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--benchmark_", 0) == 0)
            continue;
        if (i + 1 < argc && arg == "--runs")
            options.runs = std::atoi(argv[++i]);
        else if (i + 1 < argc && arg == "--settle-ms")
            options.settleMs = std::atoi(argv[++i]);
        else if (i + 1 < argc && arg == "--idle-ms")
            options.idleMs = std::atoi(argv[++i]);
        else if (i + 1 < argc && arg == "--program")
            options.program = argv[++i];
        else if (i + 1 < argc && arg == "--shellbridge")
            options.shellbridge = argv[++i];
        else if (i + 1 < argc && arg == "--root-from")
            options.rootFrom = argv[++i];
        else if (arg == "--window")
            options.window = true;
        else
            return false;
    }
    return options.runs > 0 && options.settleMs >= 0 && options.idleMs > 0;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseArguments(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s [--runs N] [--settle-ms MS] [--idle-ms MS] [--root-from DIR] [--window] "
                     "[--program PATH] [--shellbridge PATH]\n",
                     argv[0]);
        return 2;
    }
    char scratchName[] = "/tmp/boot_stop.XXXXXX";
    if (::mkdtemp(scratchName) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path scratch = scratchName;
    const std::string loadBefore = LoadAverage();
    std::printf("%d runs of %s, %s, each on a fresh data root%s%s\n", options.runs, options.program.c_str(),
                options.window ? "in its window" : "headless", options.rootFrom.empty() ? "" : " copied from ",
                options.rootFrom.c_str());
    std::vector<double> boots, warmBoots, stops, wakeups;
    int failures = 0;
    for (int i = 0; i < options.runs; ++i) {
        RunResult result;
        std::string error;
        if (!OneRun(options, scratch, i, result, error)) {
            std::printf("run %2d: FAILED: %s\n", i + 1, error.c_str());
            ++failures;
            continue;
        }
        std::printf("run %2d: boot %.3f s, idle %.0f wake-ups/s, warm boot %.3f s, stop %.3f s, exit status %d\n",
                    i + 1, result.bootS, result.wakeupsPerS, result.warmBootS, result.stopS, result.status);
        if (result.status != 0)
            ++failures;
        boots.push_back(result.bootS);
        warmBoots.push_back(result.warmBootS);
        stops.push_back(result.stopS);
        wakeups.push_back(result.wakeupsPerS);
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    if (!boots.empty()) {
        PrintSummary("boot (start to Boot completed):", boots);
        PrintSummary("warm boot (key on to Boot completed):", warmBoots);
        PrintSummary("stop (SIGTERM to exit):", stops);
        std::sort(wakeups.begin(), wakeups.end());
        std::printf("%-40s median %.0f [%.0f-%.0f]\n", "idle wake-ups a second:", wakeups[wakeups.size() / 2],
                    wakeups.front(), wakeups.back());
    }
    std::printf("load average before: %s, after: %s (%ld cores)\n", loadBefore.c_str(), LoadAverage().c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    return failures == 0 ? 0 : 1;
}
