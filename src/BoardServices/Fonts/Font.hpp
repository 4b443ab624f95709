#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// What a text face is asked for: the cell height (ascent + descent, as the
// device's font calls read a positive height), the horizontal size of the em
// in 1/64 pixels (0: the same as the vertical one, the face's own
// proportions), weight (600 and above is bold) and the three styles.
struct FontRequest {
    std::string face;  // "Courier New" or "Arial"
    std::int32_t height = 0;
    std::int32_t horizontalSize = 0;
    std::int32_t weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

struct TextExtent {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

// An 8-bit palette target and the rectangle text may touch (clipped to the
// target as well).
struct TextTarget {
    std::uint8_t* pixels = nullptr;
    std::int32_t stride = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
};

// One created font. Text runs are UTF-16; advances are whole pixels.
class Font {
public:
    virtual ~Font() = default;
    virtual TextExtent Extent(const char16_t* text, std::size_t length) const = 0;
    // The horizontal em size in 1/64 pixels, as made (see FontRequest).
    virtual std::int32_t HorizontalSize() const = 0;
    // Draws with the cell's top at y: every pixel set is the colour.
    virtual void Draw(const char16_t* text, std::size_t length, std::int32_t x, std::int32_t y, std::uint8_t colour,
                      const TextTarget& target) const = 0;
};

class FontFactory {
public:
    virtual ~FontFactory() = default;
    // Null when the face cannot be had.
    virtual std::unique_ptr<Font> CreateFont(const FontRequest& request) = 0;
};

// Where Debian's fonts-liberation2 installs its files.
const std::string& LiberationFolder();

// Liberation Mono for "Courier New", Liberation Sans for "Arial", regular,
// bold, italic or both, from that folder; any other face fails. A missing or
// unreadable file fails creation and is logged once.
std::unique_ptr<FontFactory> MakeFreeTypeFontFactory(const std::string& folder = LiberationFolder());

// For layout tests: every character one em wide (the horizontal size,
// rounded to whole pixels) unless given its own width, one kerning pair, and each
// character other than a space drawn as a box one pixel smaller than its
// advance and height.
struct FakeFontMetrics {
    std::int32_t widths[128] = {};  // 0: the font's width
    char16_t kernFirst = u'A';
    char16_t kernSecond = u'V';
    std::int32_t kerning = 0;
};
std::unique_ptr<FontFactory> MakeFakeFontFactory(const FakeFontMetrics& metrics = {});
