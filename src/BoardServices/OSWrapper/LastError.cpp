/*
 * Keeps one error value per thread, 0 until first set.
 */
#include "OSWrapper/LastError.hpp"

namespace {
thread_local std::uint32_t t_lastError = 0;
}

std::uint32_t GetLastErrorCE()
{
    return t_lastError;
}

void SetLastErrorCE(std::uint32_t error)
{
    t_lastError = error;
}
