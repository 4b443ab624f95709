#pragma once

#include <cstdint>

// The firmware's screen raster: pen registers and bit operations on the
// layers of video memory (one bit a pixel, 40 bytes a column, the lowest
// line in the most significant bit), the six bitmap fonts and the built-in
// icons. Everything runs on the firmware's thread and allocates nothing.
//
// Every run, fill, tab, bitmap and glyph column is clipped to the layer's
// 200 x 320 area: sizes come from the bus and may reach 2047.

// The pen registers, loaded by the command handlers.
extern std::int16_t gGfxX;
extern std::int16_t gGfxY;
extern std::uint8_t gGfxLayer;
// 1 draws white (clears bits; text and bitmaps inverted), any other black.
extern std::uint8_t gGfxColour;
extern std::uint8_t gGfxThick;
extern std::uint8_t gGfxFont;
extern std::uint8_t* gGfxPtr;
extern std::uint8_t gGfxBitOffset;
extern std::uint8_t* gGfxLayerEnd;
// Set at start-up for the display types with the 800-byte column margin.
extern bool gGfxMargin;

// A fresh raster: pen at (0, 0) on layer 0, black, thickness 1, font 12.
void GfxReset();

void GfxLocate();
void GfxShiftBytes(std::uint8_t count, const std::uint8_t* source, std::uint8_t* destination);
void GfxBlitColumn(std::uint8_t count, const std::uint8_t* source, const std::uint8_t* mask);
void GfxVLine(std::int16_t length);
void GfxHLine(std::int16_t length);
void GfxLine(std::int16_t endX, std::int16_t endY);
void GfxFillRect(std::int16_t width, std::int16_t height);
void GfxTab(std::int16_t width, std::int16_t height);
void GfxTabOutline(std::int16_t width, std::int16_t height);
void GfxPixel();
// Bitmap records: [bytes per column][columns][the columns].
void GfxBitmap(const std::uint8_t* image, const std::uint8_t* mask, bool masked);
// rectangle: x, y, width, height.
void GfxClearRect(std::uint8_t layer, const std::uint16_t rectangle[4]);
// Text ends at its 0 byte.
std::uint16_t GfxTextWidth(const char* text, std::uint8_t font);
void GfxGlyph(const std::uint8_t* glyph);
// record: [source][length][opcode][length - 1 characters].
void GfxDrawText(const std::uint8_t* record);

// The shown page as the terminal's picture: 200 x 320 colour indexes, top
// line first, 0 for a set bit and 230 for a clear one.
constexpr std::uint8_t kPictureBlack = 0;
constexpr std::uint8_t kPictureWhite = 230;
void GfxRenderPicture(const std::uint8_t* videoMemory, std::uint32_t pageOffset, std::uint8_t* picture);

// The glyph set of a language number: 1 for 16, 2 for 20, else 0.
std::uint8_t GfxGlyphSetOf(std::uint16_t language);
// The current language number (EEPROM word 406).
std::uint16_t GfxLanguage();

// The generated glyph, width and icon tables. A glyph or bitmap record is
// [bytes per column][columns n][n columns, left to right], the lowest line
// in the most significant bit of a column's first byte.
constexpr unsigned kGlyphSets = 3;
constexpr unsigned kProportionalFonts = 3;
constexpr unsigned kNumericFonts = 3;
constexpr unsigned kIconCount = 21;
// [glyph set][font 12, 14, 16][code]
extern const std::uint8_t* const kProportionalGlyphs[kGlyphSets][kProportionalFonts][256];
// [font 46, 48, 52][glyph]: digits 0-9, blank, point, separator, '+', '-', '?'.
extern const std::uint8_t* const kNumericGlyphs[kNumericFonts][16];
// Advance in pixels (columns + 1) of every proportional glyph.
extern const std::uint8_t kWidthTables[kGlyphSets][kProportionalFonts][256];
struct GfxIcon {
    const std::uint8_t* image;
    const std::uint8_t* mask;
};
// Built-in symbols 1 to 21 at 0 to 20.
extern const GfxIcon kIcons[kIconCount];
