#pragma once

#include <cstdint>

// Hands out the ids of objects the user interface creates in the terminal
// while it runs: 30001 to 39999, each once for the terminal's lifetime. Once
// the last was handed out it stays used up: the 16-bit counter would wrap
// back into the range and hand out ids of objects that exist.
class UIObjectIdCounter {
public:
    static constexpr std::uint16_t kFirst = 30001;
    static constexpr std::uint16_t kLast = 39999;

    // 0xFFFF when used up.
    std::uint16_t Allocate();

private:
    std::uint16_t m_counter = kFirst - 1;
    bool m_exhausted = false;
};

// The program's one counter, shared by the item pools and the pages that
// create their own run-time objects. User interface task only.
std::uint16_t UIAllocateObjectId();
