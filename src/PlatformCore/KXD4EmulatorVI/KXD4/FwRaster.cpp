#include "KXD4/FwRaster.hpp"

#include <algorithm>
#include <cstring>

#include "KXD4/Eeprom.hpp"
#include "KXD4/FwRings.hpp"
#include "KXD4/IO_NRV.hpp"

std::int16_t gGfxX = 0;
std::int16_t gGfxY = 0;
std::uint8_t gGfxLayer = 0;
std::uint8_t gGfxColour = 0;
std::uint8_t gGfxThick = 1;
std::uint8_t gGfxFont = 12;
std::uint8_t* gGfxPtr = nullptr;
std::uint8_t gGfxBitOffset = 0;
std::uint8_t* gGfxLayerEnd = nullptr;
bool gGfxMargin = false;

namespace {

constexpr std::uint8_t kMasks[9] = {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0xFF};
constexpr int kColumns = static_cast<int>(kKXD4ScreenWidth);
constexpr int kLines = static_cast<int>(kKXD4ScreenHeight);
constexpr int kColumnBytes = static_cast<int>(kKXD4ColumnBytes);
constexpr int kMarginColumns = static_cast<int>(kKXD4PageHead / kKXD4ColumnBytes);
constexpr std::uint8_t kOwnNode = 128;
constexpr std::size_t EE_ACCENT_FLAGS = 450;
constexpr std::size_t EE_DECIMAL_COMMA = 491;

// The cell masks of the font being drawn, shifted to the pen's bit offset,
// and the mask the next glyph goes through.
std::uint8_t g_cellMask[6];
std::uint8_t g_tallMask[6];
const std::uint8_t* g_glyphMask = nullptr;
// Column work buffers, one byte longer than the tallest column.
std::uint8_t g_shifted[kColumnBytes + 1];
std::uint8_t g_maskShifted[kColumnBytes + 1];

struct FontCells {
    std::uint8_t bytes;
    std::uint8_t normal[3];
    std::uint8_t tall[3];
};

// nullptr for a font other than the six.
const FontCells* CellsOf(std::uint8_t font)
{
    static constexpr FontCells k12 = {2, {0xFF, 0xF0}, {0xFF, 0xFE}};
    static constexpr FontCells k14 = {2, {0xFF, 0xFC}, {0xFF, 0xFF}};
    static constexpr FontCells k16 = {2, {0xFF, 0xFF}, {0xFF, 0xFF}};
    static constexpr FontCells k52 = {3, {0xFF, 0xFF, 0xF0}, {0xFF, 0xFF, 0xF0}};
    switch (font) {
    case 12: return &k12;
    case 14: return &k14;
    case 46: return &k14;
    case 16: return &k16;
    case 48: return &k16;
    case 52: return &k52;
    default: return nullptr;
    }
}

// 0-2 for fonts 12, 14, 16 and 46, 48, 52; -1 otherwise.
int ProportionalIndex(std::uint8_t font) { return font == 12 ? 0 : font == 14 ? 1 : font == 16 ? 2 : -1; }
int NumericIndex(std::uint8_t font) { return font == 46 ? 0 : font == 48 ? 1 : font == 52 ? 2 : -1; }

std::uint8_t* LayerStart()
{
    std::uint8_t* video = NRVVideoMemory();
    return video == nullptr ? nullptr : video + HalPageOffset(gGfxLayer);
}

int MarginColumns() { return gGfxMargin ? kMarginColumns : 0; }

// Lines [y0, y1) of columns [x0, x1), cut to the layer's area: set, or
// cleared with colour 1, a whole byte at a time.
void Span(int x0, int x1, int y0, int y1)
{
    std::uint8_t* layer = LayerStart();
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kColumns);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, kLines);
    if (layer == nullptr || x0 >= x1 || y0 >= y1)
        return;
    const bool clear = gGfxColour == 1;
    for (int x = x0; x < x1; ++x) {
        std::uint8_t* column = layer + kColumnBytes * (x + MarginColumns());
        for (int byte = y0 / 8; byte <= (y1 - 1) / 8; ++byte) {
            const int from = std::max(y0, 8 * byte) - 8 * byte;
            const int to = std::min(y1, 8 * byte + 8) - 8 * byte;
            const std::uint8_t mask = kMasks[to] & static_cast<std::uint8_t>(~kMasks[from]);
            column[byte] = clear ? static_cast<std::uint8_t>(column[byte] & ~mask) : column[byte] | mask;
        }
    }
}

int Positive(int value) { return value > 0 ? value : 0; }
int Thickness() { return std::min<int>(gGfxThick, 8); }

void VRun(int x, int y, int length, int thickness) { Span(x, x + thickness, y, y + Positive(length)); }
void HRun(int x, int y, int length, int thickness) { Span(x, x + Positive(length), y, y + thickness); }

// Writes the shifted column bytes through the shifted mask at ptr, cut to
// the column's 40 bytes and to the 200 visible columns.
void WriteColumn(std::uint8_t* ptr, int count, const std::uint8_t* source, const std::uint8_t* mask)
{
    std::uint8_t* layer = LayerStart();
    if (layer == nullptr || ptr == nullptr || ptr < layer)
        return;
    const long offset = ptr - layer;
    const long column = offset / kColumnBytes - MarginColumns();
    const int first = static_cast<int>(offset % kColumnBytes);
    if (column < 0 || column >= kColumns)
        return;
    const int total = count + (gGfxBitOffset != 0 ? 1 : 0);
    for (int i = 0; i < total && first + i < kColumnBytes; ++i) {
        const std::uint8_t bits = gGfxColour == 1 ? static_cast<std::uint8_t>(~source[i]) : source[i];
        ptr[i] = static_cast<std::uint8_t>((ptr[i] & ~mask[i]) | (bits & mask[i]));
    }
}

std::uint8_t GlyphSet() { return GfxGlyphSetOf(GfxLanguage()); }

bool AccentFlag()
{
    const std::uint16_t language = GfxLanguage();
    return language >= 1 && language <= 4 && eeImage[EE_ACCENT_FLAGS + language - 1] != 0;
}

}  // namespace

void GfxReset()
{
    gGfxX = 0;
    gGfxY = 0;
    gGfxLayer = 0;
    gGfxColour = 0;
    gGfxThick = 1;
    gGfxFont = 12;
    gGfxPtr = nullptr;
    gGfxBitOffset = 0;
    gGfxLayerEnd = nullptr;
    gGfxMargin = false;
    g_glyphMask = nullptr;
}

std::uint16_t GfxLanguage() { return static_cast<std::uint16_t>(eeImage[EE_LANGUAGE] | eeImage[EE_LANGUAGE + 1] << 8); }

std::uint8_t GfxGlyphSetOf(std::uint16_t language) { return language == 16 ? 1 : language == 20 ? 2 : 0; }

void GfxLocate()
{
    if (gGfxX < 0 || gGfxX > kColumns) {
        AlarmRaise(gGfxX < 0 ? 97 : 98, 0, 0);
        gGfxX = 0;
    }
    if (gGfxY < 0 || gGfxY >= kLines) {
        AlarmRaise(gGfxY < 0 ? 99 : 100, 0, 0);
        gGfxY = 0;
    }
    std::uint8_t* layer = LayerStart();
    gGfxBitOffset = static_cast<std::uint8_t>(gGfxY % 8);
    if (layer == nullptr) {
        gGfxPtr = gGfxLayerEnd = nullptr;
        return;
    }
    gGfxPtr = layer + kColumnBytes * (gGfxX + MarginColumns()) + gGfxY / 8;
    gGfxLayerEnd = layer + kColumnBytes * (kColumns + 2 + MarginColumns());
}

void GfxShiftBytes(std::uint8_t count, const std::uint8_t* source, std::uint8_t* destination)
{
    const unsigned b = gGfxBitOffset & 7u;
    std::uint8_t carry = 0;
    for (unsigned i = 0; i < count; ++i) {
        destination[i] = static_cast<std::uint8_t>(carry | source[i] >> b);
        carry = b == 0 ? 0 : static_cast<std::uint8_t>(source[i] << (8 - b));
    }
    destination[count] = carry;
}

void GfxBlitColumn(std::uint8_t count, const std::uint8_t* source, const std::uint8_t* mask)
{
    count = std::min<std::uint8_t>(count, kColumnBytes);
    GfxShiftBytes(count, source, g_shifted);
    WriteColumn(gGfxPtr, count, g_shifted, mask);
}

void GfxVLine(std::int16_t length)
{
    GfxLocate();
    VRun(gGfxX, gGfxY, length, gGfxThick);
}

void GfxHLine(std::int16_t length)
{
    GfxLocate();
    HRun(gGfxX, gGfxY, length, Thickness());
}

void GfxLine(std::int16_t endX, std::int16_t endY)
{
    GfxLocate();
    int x = gGfxX;
    int y = gGfxY;
    int dx = endX - x;
    int dy = endY - y;
    const int sx = dx < 0 ? -1 : 1;
    const int sy = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool steep = dy > dx;
    const int major = steep ? dy : dx;
    const int minor = steep ? dx : dy;
    auto point = [&] {
        if (steep)
            VRun(x, y, 1, gGfxThick);
        else
            HRun(x, y, 1, Thickness());
    };
    point();
    int err = 2 * minor - major;
    for (int i = 1; i <= major; ++i) {
        while (err >= 0 && minor != 0) {
            if (steep)
                x += sx;
            else
                y += sy;
            err -= 2 * major;
        }
        if (steep)
            y += sy;
        else
            x += sx;
        point();
        err += 2 * minor;
    }
    gGfxX = endX;
    gGfxY = endY;
}

void GfxFillRect(std::int16_t width, std::int16_t height)
{
    GfxLocate();
    Span(gGfxX, gGfxX + Positive(width), gGfxY, gGfxY + Positive(height));
    // The pen and thickness end where the byte-wise fill leaves them: above
    // the whole bytes, with the thickness of the last partial byte.
    const int b = gGfxBitOffset;
    int h = Positive(height);
    if (h + b <= 8) {
        gGfxThick = static_cast<std::uint8_t>(h);
        return;
    }
    int y = gGfxY;
    if (b != 0) {
        y += 8 - b;
        h -= 8 - b;
    }
    y += h - h % 8;
    gGfxY = static_cast<std::int16_t>(std::min(y, 32767));
    gGfxThick = static_cast<std::uint8_t>(h % 8);
}

void GfxTab(std::int16_t width, std::int16_t height)
{
    gGfxColour = 0;
    GfxLocate();
    const std::int16_t x = gGfxX;
    const std::int16_t y = gGfxY;
    const int n = Positive(height) / 4;
    GfxFillRect(static_cast<std::int16_t>(width - n), height);
    for (int k = 1; k <= n; ++k)
        VRun(x + width - n + k - 1, y + 2 * k, height - 4 * k, 1);
    gGfxThick = 1;
    gGfxX = x;
    gGfxY = y;
}

void GfxTabOutline(std::int16_t width, std::int16_t height)
{
    GfxLocate();
    const int x = gGfxX;
    const int y = gGfxY;
    const int h = Positive(height);
    const int slant = h / 4;
    const int edge = width - slant;
    HRun(x, y, edge, 2);
    VRun(x, y, h, 2);
    HRun(x, y + h - 2, edge, 2);
    int column = x + edge;
    int start = y + h - 4;
    for (int k = 0; k + 1 < slant; ++k, ++column, start -= 2)
        VRun(column, start, 2, 1);
    // Back from the point: the first run of an odd height is one pixel, a
    // line higher.
    for (int j = 0; j < slant; ++j, --column, start -= 2) {
        const bool point = j == 0 && h % 2 == 1;
        VRun(column, point ? start + 1 : start, point ? 1 : 2, 1);
    }
    gGfxThick = 1;
}

void GfxPixel()
{
    GfxLocate();
    Span(gGfxX, gGfxX + 1, gGfxY, gGfxY + 1);
}

void GfxBitmap(const std::uint8_t* image, const std::uint8_t* mask, bool masked)
{
    if (image == nullptr || image[0] == 0)
        return;
    GfxLocate();
    const std::uint8_t bytes = std::min<std::uint8_t>(image[0], kColumnBytes);
    static constexpr std::uint8_t kFull[kColumnBytes] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const bool useMask = masked && mask != nullptr && mask[0] == image[0] && mask[1] == image[1];
    std::uint8_t* ptr = gGfxPtr;
    for (unsigned c = 0; c < image[1] && gGfxX + c < static_cast<unsigned>(kColumns); ++c, ptr += kColumnBytes) {
        const std::uint8_t* column = image + 2 + static_cast<std::size_t>(image[0]) * c;
        GfxShiftBytes(bytes, useMask ? mask + 2 + static_cast<std::size_t>(image[0]) * c : kFull, g_maskShifted);
        GfxShiftBytes(bytes, column, g_shifted);
        WriteColumn(ptr, bytes, g_shifted, g_maskShifted);
    }
}

void GfxClearRect(std::uint8_t layer, const std::uint16_t rectangle[4])
{
    const std::int16_t x = gGfxX, y = gGfxY;
    const std::uint8_t savedLayer = gGfxLayer, colour = gGfxColour, thick = gGfxThick, font = gGfxFont;
    std::uint8_t* const ptr = gGfxPtr;
    std::uint8_t* const end = gGfxLayerEnd;
    const std::uint8_t bit = gGfxBitOffset;
    gGfxLayer = layer;
    gGfxX = static_cast<std::int16_t>(rectangle[0]);
    gGfxY = static_cast<std::int16_t>(rectangle[1]);
    gGfxColour = 1;
    GfxFillRect(static_cast<std::int16_t>(rectangle[2]), static_cast<std::int16_t>(rectangle[3]));
    gGfxX = x;
    gGfxY = y;
    gGfxLayer = savedLayer;
    gGfxColour = colour;
    gGfxThick = thick;
    gGfxFont = font;
    gGfxPtr = ptr;
    gGfxLayerEnd = end;
    gGfxBitOffset = bit;
}

void GfxGlyph(const std::uint8_t* glyph)
{
    static constexpr std::uint8_t kBlank[kColumnBytes] = {};
    if (g_glyphMask == nullptr) {
        std::memset(g_cellMask, 0xFF, sizeof g_cellMask);
        g_glyphMask = g_cellMask;
    }
    const std::uint8_t stride = glyph[0];
    // The cell masks hold a column of at most 5 bytes.
    const std::uint8_t bytes = std::min<std::uint8_t>(stride, sizeof g_cellMask - 1);
    const std::uint8_t columns = glyph[1];
    gGfxX = static_cast<std::int16_t>(gGfxX + columns + 1);
    if (gGfxPtr == nullptr)
        return;
    for (unsigned c = 0; c <= columns; ++c) {
        if (gGfxPtr >= gGfxLayerEnd) {
            AlarmRaise(2, 0, 0);
            return;
        }
        GfxBlitColumn(bytes, c < columns ? glyph + 2 + static_cast<std::size_t>(stride) * c : kBlank, g_glyphMask);
        gGfxPtr += kColumnBytes;
    }
}

void GfxDrawText(const std::uint8_t* record)
{
    const unsigned count = record[1] > 0 ? record[1] - 1u : 0u;
    if (count == 0)
        return;
    const FontCells* cells = CellsOf(gGfxFont);
    if (cells == nullptr) {
        AlarmRaise(8, record[0], gGfxFont);
        return;
    }
    const int proportional = ProportionalIndex(gGfxFont);
    const int numeric = NumericIndex(gGfxFont);
    const std::uint8_t* const* glyphs =
        proportional >= 0 ? kProportionalGlyphs[GlyphSet()][proportional] : kNumericGlyphs[numeric];
    GfxLocate();
    GfxShiftBytes(cells->bytes, cells->normal, g_cellMask);
    GfxShiftBytes(cells->bytes, cells->tall, g_tallMask);
    const bool accent = AccentFlag();
    const bool swapSeparators = record[0] == kOwnNode && eeImage[EE_DECIMAL_COMMA] != 0;
    const std::uint8_t* text = record + 3;
    for (unsigned i = 0; i < count && text[i] != 0; ++i) {
        std::uint8_t c = text[i];
        g_glyphMask = accent || c >= 128 ? g_tallMask : g_cellMask;
        if (swapSeparators && (c == 15 || c == 16))
            c = c == 15 ? 16 : 15;
        unsigned glyph = c;
        if (numeric >= 0) {
            if (c >= 14 && c <= 16)
                glyph = c - 4u;
            else if (c == '+')
                glyph = 13;
            else if (c == '-')
                glyph = 14;
            else
                glyph = c >= 48 && c - 48u <= 15 ? c - 48u : 15;
        } else if (c == '^' && i + 1 < count && text[i + 1] != 0) {
            glyph = (text[++i] - 64u) & 63u;
        }
        GfxGlyph(glyphs[glyph]);
    }
}

void GfxRenderPicture(const std::uint8_t* videoMemory, std::uint32_t pageOffset, std::uint8_t* picture)
{
    std::memset(picture, kPictureWhite, kKXD4ScreenWidth * kKXD4ScreenHeight);
    for (int x = 0; x < kColumns; ++x) {
        const std::uint8_t* column = videoMemory + pageOffset + kKXD4PageHead + kColumnBytes * x;
        for (int byte = 0; byte < kColumnBytes; ++byte) {
            if (column[byte] == 0)
                continue;
            for (int bit = 0; bit < 8; ++bit)
                if ((column[byte] & (0x80 >> bit)) != 0)
                    picture[(kLines - 1 - (8 * byte + bit)) * kColumns + x] = kPictureBlack;
        }
    }
}

std::uint16_t GfxTextWidth(const char* text, std::uint8_t font)
{
    const int proportional = ProportionalIndex(font);
    const int numeric = NumericIndex(font);
    if (text == nullptr || (proportional < 0 && numeric < 0))
        return 0;
    unsigned width = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c) {
        const std::uint8_t* glyph = nullptr;
        if (numeric >= 0) {
            const unsigned g = *c >= 14 && *c <= 16 ? *c - 4u : *c >= '0' && *c <= '?' ? *c - 48u : 15u;
            glyph = kNumericGlyphs[numeric][g];
        } else {
            unsigned g = *c;
            if (*c == '^' && c[1] != 0)
                g = (*++c - 64u) & 63u;
            glyph = kProportionalGlyphs[GlyphSet()][proportional][g];
        }
        width += glyph[1] + 1u;
    }
    return static_cast<std::uint16_t>(std::min(width, 65535u));
}
