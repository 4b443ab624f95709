#include "TestSupport/ThreadState.hpp"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

#include "TestSupport/WaitFor.hpp"

namespace testsupport {

pid_t CurrentThreadId() { return static_cast<pid_t>(::syscall(SYS_gettid)); }

namespace {

// The state letter of /proc/self/task/<id>/stat: after the command name in
// parentheses, which may itself hold spaces and parentheses.
char StateOf(pid_t threadId)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(threadId) + "/stat");
    std::stringstream text;
    text << stat.rdbuf();
    const std::string line = text.str();
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : '?';
}

}  // namespace

bool WaitUntilBlocked(pid_t threadId, std::chrono::milliseconds bound)
{
    return WaitFor(
        [&] {
            const char state = StateOf(threadId);
            return state == 'S' || state == 'D';
        },
        bound);
}

bool ThreadNamed(const std::string& name)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream comm(entry.path() / "comm");
        std::string threadName;
        if (std::getline(comm, threadName) && threadName == name)
            return true;
    }
    return false;
}

}  // namespace testsupport
