#include "OSWrapper/HostLockFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

bool HostLockFile::Acquire(const std::string& path, std::string& error)
{
    Release();
    // O_NOFOLLOW: a link planted in the lock's place must not make us create
    // or truncate a file elsewhere.
    FileDescriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!fd.Valid()) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    int rc;
    do {
        rc = ::flock(fd.Get(), LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        if (errno != EWOULDBLOCK) {
            error = "cannot lock '" + path + "': " + std::strerror(errno);
            return false;
        }
        char text[24] = {};
        const ssize_t n = ::pread(fd.Get(), text, sizeof text - 1, 0);
        const long holder = n > 0 ? std::strtol(text, nullptr, 10) : 0;
        error = holder > 0 ? "in use by process " + std::to_string(holder) + " ('" + path + "' is locked)"
                           : "in use by another process ('" + path + "' is locked)";
        return false;
    }
    // The process id only names the holder in a second instance's message.
    char text[24];
    const int len = std::snprintf(text, sizeof text, "%ld\n", static_cast<long>(::getpid()));
    const bool written = ::ftruncate(fd.Get(), 0) == 0 && ::pwrite(fd.Get(), text, static_cast<std::size_t>(len), 0) == len;
    (void)written;
    m_fd = std::move(fd);
    return true;
}
