#pragma once

#include "TestSupport/TempDir.hpp"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A program of the build in the background, its output in a log file; ended
// with SIGTERM (and waited for) when the object goes. With input, the test
// writes lines to its standard input (Send).
class BackgroundProgram {
public:
    BackgroundProgram(const std::filesystem::path& log, const std::vector<std::string>& args, bool input = false)
        : m_log(log)
    {
        int in[2] = {-1, -1};
        // A socket rather than a pipe: a write after the program ended fails
        // instead of raising SIGPIPE in the test.
        if (input && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0)
            in[0] = in[1] = -1;
        // Everything the child needs is made before the fork: beside a
        // program running in this process, another thread may hold the
        // allocator's lock at the fork, and the child would wait for ever.
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_pid = ::fork();
        if (m_pid == 0) {
            if (in[0] >= 0)
                ::dup2(in[0], 0);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        if (fd >= 0)
            ::close(fd);
        if (in[0] >= 0)
            ::close(in[0]);
        m_input = in[1];
    }
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;
    ~BackgroundProgram()
    {
        if (m_input >= 0)
            ::close(m_input);
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string Log() const { return testsupport::ReadFileBytes(m_log); }
    // One line to its standard input; false without an input or when it
    // could not be written whole.
    bool Send(const std::string& line)
    {
        const std::string bytes = line + "\n";
        return m_input >= 0 && ::send(m_input, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size());
    }
    // Ends it with SIGTERM; its exit status, -1 when it did not exit.
    int Stop()
    {
        if (m_pid <= 0)
            return -1;
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const pid_t waited = ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Its exit status once it ends on its own, -1 when it has not ended
    // within the limit (it then goes on).
    int WaitExit(std::chrono::seconds limit)
    {
        if (m_pid <= 0)
            return -1;
        int status = 0;
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const pid_t waited = ::waitpid(m_pid, &status, WNOHANG);
            if (waited == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (waited < 0 || std::chrono::steady_clock::now() >= end)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
    int m_input = -1;
};

// The log without the readings page's complaint: the settings pool reads the
// diagnostic node's shared record once a second while it is in front (as it
// is while the application data notice shows at start), and no diagnostic
// node publishes that record yet.
inline std::string WithoutTheReadingsComplaint(std::string log)
{
    const std::string notice = "Readings ERROR: Cannot read VT Readings shared data.\n";
    for (std::size_t at; (at = log.find(notice)) != std::string::npos;)
        log.erase(at, notice.size());
    return log;
}
