#pragma once

#include <cstdint>

// The calling thread's last-error value, kept per thread as the device's
// platform does. Queue operations that return -1 leave the reason here; callers
// read it right after the failing call.
std::uint32_t GetLastErrorCE();
void SetLastErrorCE(std::uint32_t error);

// Platform error values the wrapper sets besides the status codes it uses
// directly (a queue time-out is reported as SC_IPC_TIMEOUT_STATUS).
constexpr std::uint32_t ERROR_CE_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_CE_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_CE_INSUFFICIENT_BUFFER = 122;
constexpr std::uint32_t ERROR_CE_PIPE_NOT_CONNECTED = 233;
