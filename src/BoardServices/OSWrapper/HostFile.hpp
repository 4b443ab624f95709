#pragma once

#include <cstdint>
#include <cstdio>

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
