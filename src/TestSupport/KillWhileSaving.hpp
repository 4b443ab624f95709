#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <random>

namespace testsupport {

// Runs save(0), save(1), ... in a child process and kills it with SIGKILL at
// a random moment: after up to two whole saves, somewhere inside the next.
// What the saves left on the storage is for the caller to check. False when
// the child could not be started or did not finish a save within 10 s.
inline bool KillWhileSaving(const std::function<void(unsigned)>& save, std::mt19937& random)
{
    int done[2];
    if (::pipe(done) != 0)
        return false;
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        ::close(done[0]);
        for (unsigned i = 0;; ++i) {
            save(i);
            if (::write(done[1], "s", 1) != 1)
                ::_exit(1);
        }
    }
    ::close(done[1]);
    bool ok = true;
    const int saves = int(random() % 3);
    for (int i = 0; i < saves && ok; ++i) {
        pollfd ready{done[0], POLLIN, 0};
        char c;
        ok = ::poll(&ready, 1, 10000) == 1 && ::read(done[0], &c, 1) == 1;
    }
    volatile unsigned spin = 0;
    const unsigned spins = random() % 4000000;
    for (unsigned i = 0; i < spins; ++i)
        spin = spin + 1;
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(done[0]);
    return ok;
}

} // namespace testsupport
