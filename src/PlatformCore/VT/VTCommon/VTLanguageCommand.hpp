#pragma once

#include <cstdint>

// The ISO 11783-7 Language command (PGN 0xFE0F) as the terminal's metrics
// give it: the language code, the decimal sign and time format, the date
// format, the seven unit formats and the unit system; bytes 6 and 7 0xFF.
void VTBuildLanguageCommand(std::uint8_t out[8]);
