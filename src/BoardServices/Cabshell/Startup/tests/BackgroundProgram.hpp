#pragma once

#include "TestSupport/TempDir.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// A program of the build in the background, its output in a log file; ended
// with SIGTERM (and waited for) when the object goes.
class BackgroundProgram {
public:
    BackgroundProgram(const std::filesystem::path& log, const std::vector<std::string>& args) : m_log(log)
    {
        m_pid = ::fork();
        if (m_pid == 0) {
            int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            std::vector<char*> argv;
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~BackgroundProgram()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    std::string Log() const { return testsupport::ReadFileBytes(m_log); }

private:
    std::filesystem::path m_log;
    pid_t m_pid = -1;
};
