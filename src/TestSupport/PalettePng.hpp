#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport {

// An image of 8-bit palette indexes, rows top-down without padding.
struct PaletteImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

using PngPalette = std::array<std::array<std::uint8_t, 3>, 256>;

// 8-bit palette PNGs through libpng, so that indexes survive exactly (an RGB
// image would merge indexes of equal colour). False on any libpng error.
bool WritePalettePng(const std::filesystem::path& path, const PaletteImage& image, const PngPalette& palette);
bool ReadPalettePng(const std::filesystem::path& path, PaletteImage& image);

}  // namespace testsupport
