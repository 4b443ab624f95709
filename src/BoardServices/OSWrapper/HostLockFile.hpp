#pragma once

#include <string>

#include "OSWrapper/FileDescriptor.hpp"

// An exclusive advisory lock (flock) on a file, held while the object lives,
// that tells a second instance of the program the place is taken. The kernel
// drops the lock when the process ends however it ends, so a lock file left
// behind never blocks the next start; the file itself is never removed (a
// removal could race with the next holder's open).
class HostLockFile {
public:
    HostLockFile() = default;

    // Creates the file when missing and takes the lock without waiting. False
    // with a message in `error` when the file cannot be opened or another
    // process holds it (its process id named when it wrote one).
    bool Acquire(const std::string& path, std::string& error);
    void Release() { m_fd.Reset(); }
    bool Held() const { return m_fd.Valid(); }

private:
    FileDescriptor m_fd;
};
