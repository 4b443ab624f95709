#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Cabshell/Palette.hpp"
#include "TestSupport/PalettePng.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace vtobjects_test {

// Compares a surface with its committed golden image; on a mismatch (or when
// the golden is missing) the drawn image is written beside the build.
inline void ExpectMatchesGolden(const VTGALWin32& surface, const std::string& name)
{
    testsupport::PaletteImage actual;
    actual.width = surface.GetWidth();
    actual.height = surface.GetHeight();
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x)
            actual.pixels.push_back(surface.GetPixel(x, y));
    testsupport::PaletteImage golden;
    const bool read = testsupport::ReadPalettePng(std::string(VTOBJECTS_GOLDEN_DIR) + "/" + name, golden);
    if (read && golden.width == actual.width && golden.height == actual.height && golden.pixels == actual.pixels)
        return;
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/vtobjects-actual-" + name;
    testsupport::WritePalettePng(out, actual, palette);
    ADD_FAILURE() << name << (read ? " differs from its golden image" : " has no golden image")
                  << "; the drawn image is " << out;
}

} // namespace vtobjects_test
