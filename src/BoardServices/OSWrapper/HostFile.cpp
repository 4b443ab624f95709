#include "OSWrapper/HostFile.hpp"

#include <sys/statvfs.h>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

bool HostRenameNoReplace(const char* from, const char* to)
{
    if (from == nullptr || to == nullptr)
        return false;
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the target
    // exists, which gives the same guarantee.
    if (::link(from, to) != 0)
        return false;
    ::unlink(from);
    return true;
}

bool HostSyncStream(std::FILE* stream)
{
    if (stream == nullptr || std::fflush(stream) != 0)
        return false;
    return ::fsync(::fileno(stream)) == 0;
}

bool HostSyncPath(const char* path)
{
    if (path == nullptr)
        return false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

int HostLastError()
{
    return errno;
}

bool HostFileWriteTime(const char* path, std::int64_t* utcSeconds)
{
    if (path == nullptr || utcSeconds == nullptr)
        return false;
    struct stat status {};
    if (::stat(path, &status) != 0)
        return false;
    *utcSeconds = static_cast<std::int64_t>(status.st_mtime);
    return true;
}

bool HostFileWriteTimeNs(const char* path, std::int64_t* utcNanoseconds)
{
    if (path == nullptr || utcNanoseconds == nullptr)
        return false;
    struct stat status {};
    if (::stat(path, &status) != 0)
        return false;
    *utcNanoseconds = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    return true;
}

bool HostFreeSpace(const char* path, std::uint64_t* bytesFree, std::uint64_t* total)
{
    if (path == nullptr || bytesFree == nullptr)
        return false;
    struct statvfs stats {};
    if (::statvfs(path, &stats) != 0)
        return false;
    *bytesFree = static_cast<std::uint64_t>(stats.f_bavail) * stats.f_frsize;
    if (total != nullptr)
        *total = static_cast<std::uint64_t>(stats.f_blocks) * stats.f_frsize;
    return true;
}
