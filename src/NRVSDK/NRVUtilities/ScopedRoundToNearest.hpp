#pragma once

#include <cfenv>

// Every thread runs with rounding toward zero, and the C library's number
// formatting and parsing follow the current rounding mode: "%.2f" of 2.346
// would give "2.34" and reading "0.1" back would give the double below it.
// Texts meant for people and files are formatted and read with rounding to
// nearest, as the device's C library does; this restores the thread's mode
// at the end of the scope.
class ScopedRoundToNearest {
public:
    ScopedRoundToNearest() : m_previous(std::fegetround()) { std::fesetround(FE_TONEAREST); }
    ~ScopedRoundToNearest() { std::fesetround(m_previous); }
    ScopedRoundToNearest(const ScopedRoundToNearest&) = delete;
    ScopedRoundToNearest& operator=(const ScopedRoundToNearest&) = delete;

private:
    int m_previous;
};
