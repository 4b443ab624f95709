#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// The few file operations the standard library does not offer. Paths are host
// paths; the file-system module translates the device's paths before calling.

// Renames from to to only when to does not exist, atomically; false (and to
// untouched) otherwise.
bool HostRenameNoReplace(const char* from, const char* to);
// Flushes a stream's buffers and the file's data to the storage.
bool HostSyncStream(std::FILE* stream);
// Makes a file's data, or a folder's entries (a rename or a new file in it),
// durable.
bool HostSyncPath(const char* path);
// Makes an open file's data durable.
bool HostSyncDescriptor(int fd);
// How many flushes (of files and folders) the program has asked of the
// storage so far; tests count the flushes a write waited for.
std::uint64_t HostSyncCount();

// The program's start, from its first task to "Boot completed" (or to a stop
// that comes first). A settings file created in that time where no file of
// its name stood holds only what the start wrote, its defaults, which the
// next start writes again: such writes need not wait for the storage.
void HostStartWritesOpen();
void HostStartWritesClose();
bool HostStartWritesAreOpen();
// The host's last error number (errno), for log lines.
int HostLastError();
// The time a file was last written, in whole seconds since 1970 (UTC). False
// when there is no such file.
bool HostFileWriteTime(const char* path, std::int64_t* utcSeconds);
// The same to the nanosecond, for telling apart files written within one
// second.
bool HostFileWriteTimeNs(const char* path, std::int64_t* utcNanoseconds);
// Bytes free to an unprivileged writer on the file system holding path, and
// its size when total is not null. False when the host cannot tell.
bool HostFreeSpace(const char* path, std::uint64_t* bytesFree, std::uint64_t* total = nullptr);

// --- Access confined beneath a folder ---
//
// Paths that come from outside (a peer on the bus) are resolved by the kernel
// relative to an open folder, never by string checks alone: a relative path
// may not climb out of it, be absolute, or pass through a symbolic link
// (openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS).
// Only regular files and folders count as entries; a link, FIFO, socket or
// device beneath the folder names nothing. Relative paths use "/".

enum class HostEntryKind : std::uint8_t {
    None,       // nothing there, or it cannot be reached beneath the folder
    File,       // a regular file
    Directory,  // a folder
    Other,      // a link, FIFO, socket or device: never served
};

struct HostEntryInfo {
    HostEntryKind kind = HostEntryKind::None;
    std::uint64_t size = 0;  // bytes of a file
};

struct HostDirEntry {
    std::string name;
    HostEntryKind kind = HostEntryKind::None;
    std::uint64_t size = 0;
    std::int64_t writeTime = 0;  // last written, whole seconds since 1970 (UTC)
};

// Opens a folder without following a link in its last component; the
// descriptor (close-on-exec) or -1.
int HostOpenFolderNoFollow(const char* path);
// What the relative path names beneath the folder descriptor.
HostEntryInfo HostStatBeneath(int folder, const char* relative);
// The files and folders directly in the folder at the relative path ("." for
// the folder itself); links and special files are left out. False when it
// cannot be listed.
bool HostListBeneath(int folder, const char* relative, std::vector<HostDirEntry>* entries);
// Opens an existing regular file as a stream in one of the modes "rb"
// (reading), "r+b" (reading and writing from the start, nothing truncated) or
// "a+" (reading, every write at the end). The file is opened non-blocking, so
// that a FIFO slipped in since the last look cannot hang the caller, and
// refused unless it is a regular file. Null on failure.
std::FILE* HostOpenStreamBeneath(int folder, const char* relative, const char* mode);
// Creates an empty regular file in one step that fails when anything is
// there already (O_CREAT | O_EXCL); a link is never followed.
bool HostCreateFileBeneath(int folder, const char* relative);
// Creates one folder (its parent must exist).
bool HostMakeDirectoryBeneath(int folder, const char* relative);
// Tests see each descriptor opened beneath a folder by the path the kernel
// gives it (from /proc/self/fd), to show that none lies outside. Empty
// function: no hook.
void HostSetOpenBeneathHook(std::function<void(const std::string& hostPath)> hook);
