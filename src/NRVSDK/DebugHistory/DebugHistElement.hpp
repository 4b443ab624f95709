#pragma once

#include <array>
#include <cstdint>

// Most argument words one entry keeps; arguments beyond are a compile error.
constexpr std::uint32_t DEBUG_HIST_MAX_ARGS = 16;

// One entry of a history: the caller's format, its argument words as they
// were passed, and when. Formatted only when the history is dumped.
class DebugHistElement {
public:
    virtual ~DebugHistElement() = default;

    const char* format = nullptr;
    // One 64-bit word per argument (a pointer, a 64-bit integer or a double
    // each take one word); unused words are 0.
    std::array<std::uint64_t, DEBUG_HIST_MAX_ARGS> args{};
    // Local time of the append, both parts from one reading of the clock so
    // that the milliseconds belong to the second beside them.
    std::uint32_t secondsOfDay = 0;  // since midnight
    std::uint32_t reserved = 0;
    std::uint32_t millisecond = 0;  // within that second, 0 to 999
};
