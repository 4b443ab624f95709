#include "OSWrapper/HostFile.hpp"

#include "OSWrapper/FileDescriptor.hpp"

#include <dirent.h>
#include <linux/openat2.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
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

namespace {

std::atomic<std::uint64_t> g_syncCount{0};
std::atomic<bool> g_startWritesOpen{false};

}  // namespace

bool HostSyncDescriptor(int fd)
{
    g_syncCount.fetch_add(1, std::memory_order_relaxed);
    return ::fsync(fd) == 0;
}

bool HostSyncStream(std::FILE* stream)
{
    if (stream == nullptr || std::fflush(stream) != 0)
        return false;
    return HostSyncDescriptor(::fileno(stream));
}

bool HostSyncPath(const char* path)
{
    if (path == nullptr)
        return false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = HostSyncDescriptor(fd);
    ::close(fd);
    return ok;
}

std::uint64_t HostSyncCount() { return g_syncCount.load(std::memory_order_relaxed); }

void HostStartWritesOpen() { g_startWritesOpen.store(true); }

void HostStartWritesClose() { g_startWritesOpen.store(false); }

bool HostStartWritesAreOpen() { return g_startWritesOpen.load(); }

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

// --- Access confined beneath a folder ---

namespace {

std::mutex g_hookLock;
std::function<void(const std::string&)> g_openHook;

constexpr std::uint64_t kBeneath = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;

std::string DescriptorPath(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t n = ::readlink(link, target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

void ReportOpened(int fd)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    if (g_openHook)
        g_openHook(DescriptorPath(fd));
}

// The one place where a path beneath a folder is opened. An empty relative
// path would name the folder itself through a quirk of the interface; callers
// say "." for that.
int OpenBeneath(int folder, const char* relative, std::uint64_t flags, std::uint64_t mode = 0)
{
    if (folder < 0 || relative == nullptr || relative[0] == '\0') {
        errno = ENOENT;
        return -1;
    }
    struct open_how how {};
    how.flags = flags | O_CLOEXEC;
    how.mode = mode;
    how.resolve = kBeneath;
    int fd;
    do {
        fd = static_cast<int>(::syscall(SYS_openat2, folder, relative, &how, sizeof how));
    } while (fd < 0 && errno == EAGAIN);
    if (fd >= 0)
        ReportOpened(fd);
    return fd;
}

HostEntryKind KindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return HostEntryKind::File;
    if (S_ISDIR(mode))
        return HostEntryKind::Directory;
    return HostEntryKind::Other;
}

// The parent folder of a relative path, opened beneath the folder, and the
// last name in it.
bool SplitParent(int folder, const char* relative, FileDescriptor& parent, std::string& name)
{
    std::string path = relative != nullptr ? relative : "";
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::size_t slash = path.rfind('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::string parentPath = slash == std::string::npos ? "." : path.substr(0, slash);
    if (name.empty() || name == "." || name == "..")
        return false;
    parent = FileDescriptor(OpenBeneath(folder, parentPath.empty() ? "." : parentPath.c_str(),
                                        O_PATH | O_DIRECTORY));
    return parent.Valid();
}

}  // namespace

int HostOpenFolderNoFollow(const char* path)
{
    if (path == nullptr || path[0] == '\0')
        return -1;
    return ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

HostEntryInfo HostStatBeneath(int folder, const char* relative)
{
    HostEntryInfo info;
    // O_PATH touches neither a FIFO's reader nor a device; with O_NOFOLLOW a
    // link in the last place comes back as the link itself.
    FileDescriptor fd(OpenBeneath(folder, relative, O_PATH | O_NOFOLLOW));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0)
        return info;
    info.kind = KindOf(status.st_mode);
    if (info.kind == HostEntryKind::File)
        info.size = static_cast<std::uint64_t>(status.st_size);
    return info;
}

bool HostListBeneath(int folder, const char* relative, std::vector<HostDirEntry>* entries)
{
    if (entries == nullptr)
        return false;
    entries->clear();
    FileDescriptor fd(OpenBeneath(folder, relative, O_RDONLY | O_DIRECTORY | O_NOFOLLOW));
    if (!fd.Valid())
        return false;
    DIR* dir = ::fdopendir(fd.Get());
    if (dir == nullptr)
        return false;
    const int dirFd = fd.Release();
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat status {};
        if (::fstatat(dirFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const HostEntryKind kind = KindOf(status.st_mode);
        if (kind == HostEntryKind::Other)
            continue;
        entries->push_back(HostDirEntry{entry->d_name, kind,
                                        kind == HostEntryKind::File ? static_cast<std::uint64_t>(status.st_size) : 0,
                                        static_cast<std::int64_t>(status.st_mtime)});
    }
    ::closedir(dir);
    return true;
}

std::FILE* HostOpenStreamBeneath(int folder, const char* relative, const char* mode)
{
    if (mode == nullptr)
        return nullptr;
    std::uint64_t flags;
    if (std::strcmp(mode, "rb") == 0)
        flags = O_RDONLY;
    else if (std::strcmp(mode, "r+b") == 0)
        flags = O_RDWR;
    else if (std::strcmp(mode, "a+") == 0)
        flags = O_RDWR | O_APPEND;
    else
        return nullptr;
    FileDescriptor fd(OpenBeneath(folder, relative, flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
    struct stat status {};
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return nullptr;
    std::FILE* stream = ::fdopen(fd.Get(), mode);
    if (stream != nullptr)
        fd.Release();
    return stream;
}

bool HostCreateFileBeneath(int folder, const char* relative)
{
    FileDescriptor fd(OpenBeneath(folder, relative, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0644));
    return fd.Valid();
}

bool HostMakeDirectoryBeneath(int folder, const char* relative)
{
    FileDescriptor parent;
    std::string name;
    if (!SplitParent(folder, relative, parent, name))
        return false;
    return ::mkdirat(parent.Get(), name.c_str(), 0755) == 0;
}

void HostSetOpenBeneathHook(std::function<void(const std::string& hostPath)> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_openHook = std::move(hook);
}
