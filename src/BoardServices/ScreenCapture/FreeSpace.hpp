#pragma once

#include <cstdint>

// Bytes free to an unprivileged writer on the file system holding hostPath
// (a host path). False when the host cannot tell.
bool HostFreeSpace(const char* hostPath, std::uint64_t* bytesFree);
