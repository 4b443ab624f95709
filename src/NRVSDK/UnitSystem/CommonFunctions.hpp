#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Helpers shared by the unit system, the representation system and the
// spatial catalog.

// The text without leading and trailing blanks (only the space character;
// tabs and line ends are text). A NUL ends the text.
std::string TrimSpaces(std::string_view text);

// Rounds to the nearest integer, ties to the odd neighbour, symmetric about
// zero (2.5 gives 3, -2.5 gives -3). Values beyond the 16-bit range give the
// nearest end of the range; NaN gives 0.
std::int16_t RoundHalfToOdd(double x);
