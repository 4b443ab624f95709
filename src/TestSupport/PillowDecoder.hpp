#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// Pillow (Debian python3-pil) as an independent decoder of bitmaps.
bool PillowAvailable();

// Decodes the bitmap with Pillow into its pixel indexes (top row first), its
// palette as red, green, blue triples and its mode and size ("P 800x480");
// dir takes the script and what it writes.
bool DecodeWithPillow(const std::filesystem::path& bmp, const std::filesystem::path& dir, std::string* pixels,
                      std::string* palette, std::string* mode);

}  // namespace testsupport
