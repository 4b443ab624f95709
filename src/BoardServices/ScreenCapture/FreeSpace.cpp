/*
 * Multiplies statvfs's available blocks by the fragment size, widening to 64 bits first, and
 * leaves the output untouched on failure.
 */
#include "ScreenCapture/FreeSpace.hpp"

#include <sys/statvfs.h>

bool HostFreeSpace(const char* hostPath, std::uint64_t* bytesFree)
{
    if (hostPath == nullptr || bytesFree == nullptr)
        return false;
    struct statvfs stats {};
    if (statvfs(hostPath, &stats) != 0)
        return false;
    *bytesFree = static_cast<std::uint64_t>(stats.f_bavail) * stats.f_frsize;
    return true;
}
