#pragma once

#include <gtest/gtest.h>

#include <string>

#include "Cabshell/Palette.hpp"
#include "TestSupport/PalettePng.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace vtgaltest {

inline testsupport::PaletteImage ImageOf(const VTGALWin32& surface)
{
    testsupport::PaletteImage image;
    image.width = surface.GetWidth();
    image.height = surface.GetHeight();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.pixels.push_back(surface.GetPixel(x, y));
    return image;
}

// Compares a surface with its committed golden image; on a mismatch (or when
// the golden is missing) the actual image is written beside the build.
inline void ExpectMatchesGolden(const VTGALWin32& surface, const std::string& name)
{
    const testsupport::PaletteImage actual = ImageOf(surface);
    testsupport::PaletteImage golden;
    const bool read = testsupport::ReadPalettePng(std::string(VTGAL_GOLDEN_DIR) + "/" + name, golden);
    if (read && golden.width == actual.width && golden.height == actual.height && golden.pixels == actual.pixels)
        return;
    testsupport::PngPalette palette{};
    for (int i = 0; i < 256; ++i)
        palette[i] = {DisplayPalette()[i].red, DisplayPalette()[i].green, DisplayPalette()[i].blue};
    const std::string out = std::string(NRV_BINARY_DIR) + "/vtgal-actual-" + name;
    testsupport::WritePalettePng(out, actual, palette);
    ADD_FAILURE() << name << (read ? " differs from its golden image" : " has no golden image")
                  << "; the drawn image is " << out;
}

}  // namespace vtgaltest
