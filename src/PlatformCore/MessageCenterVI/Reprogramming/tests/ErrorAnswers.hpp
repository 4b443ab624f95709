#pragma once

#include <cstdint>

namespace rpg_test {

// The controllers' failure answers (d0, d1, d2) and the codes that end
// their sessions.
struct ErrorAnswer {
    std::uint8_t d0, d1, d2;
    std::uint32_t code;
};

inline constexpr ErrorAnswer kErrorAnswers[] = {
    {0x19, 3, 1, 59}, {0x19, 3, 2, 56}, {0x19, 3, 3, 60}, {0x19, 3, 9, 63}, {0x19, 1, 0, 55},
    {0x50, 4, 1, 44}, {0x50, 4, 2, 56}, {0x50, 4, 3, 55}, {0x50, 4, 4, 57}, {0x50, 4, 5, 60},
    {0x50, 4, 6, 58}, {0x50, 4, 7, 59}, {0x50, 4, 9, 63}, {0x50, 9, 0, 63}, {0x42, 0, 0, 63},
};

}  // namespace rpg_test
