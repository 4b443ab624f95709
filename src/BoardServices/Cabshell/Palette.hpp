#pragma once

#include <array>
#include <cstdint>

struct PaletteEntry {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};

// The display's 256-colour palette, also the frame buffer's colour table:
// 0..231 are the ISO 11783-6 standard virtual terminal colours, 232..255 the
// display's own greys, blues and accent colours.
const std::array<PaletteEntry, 256>& DisplayPalette();
