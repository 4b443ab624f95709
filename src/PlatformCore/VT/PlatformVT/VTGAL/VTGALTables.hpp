#pragma once

#include <array>
#include <cstdint>

// Colour tables of the renderer, computed once from the display palette:
// each entry is the palette index whose colour is nearest (smallest squared
// RGB distance, exactly) to a blend or shade of the entry's colour, the lower
// index winning between equally near ones, with the few fixed exceptions the
// terminal has always shown.
using VTGALColourTable = std::array<std::uint8_t, 256>;

enum class VTBlend {
    Black,  // 80 % black
    Red,    // 35 % red
    Lime,   // 35 % lime
    Blue,   // 35 % blue
    Slate,  // every colour to 104 (61, 104 and 214 to 61)
    Pink,   // every colour to 214 (61, 104 and 214 to 61)
    White,  // 35 % white
};

const VTGALColourTable& VTGALBlendTable(VTBlend blend);
// The table AlphaBlendRect uses for a colour argument.
VTBlend VTGALBlendForRect(std::uint8_t colour);
// 80 % of each colour's red, green and blue (button and bevel shades).
const VTGALColourTable& VTGALShadeTable();
inline std::uint8_t VTGALShade(std::uint8_t colour) { return VTGALShadeTable()[colour]; }
