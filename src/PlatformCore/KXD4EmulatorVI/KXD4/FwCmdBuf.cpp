/*
 * Builds the shared list of screen commands in gCmdBuf. One of the Begin functions restarts the
 * list, the builders append to it and CmdEnd closes it. A builder collects its records in a
 * Records object and passes them to Append, which checks the space once for the whole set. CmdText
 * takes its place and look from the gTxt registers and leaves the end of the text in gTxtEnd, so
 * that the next text can go on there. The number fields bypass the list and go through the ring
 * state.
 */
#include "KXD4/FwCmdBuf.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "KXD4/FwRaster.hpp"
#include "KXD4/FwRings.hpp"

std::uint8_t gCmdBuf[kCmdBufBytes] = {};
std::int16_t gCmdLen = 0;
std::int16_t gTxtRow = 0;
std::uint8_t gTxtVAlign = 0;
std::uint8_t gTxtFont = 12;
std::int16_t gTxtX = 0;
std::uint8_t gTxtInverse = 0;
std::int16_t gTxtEnd = 0;
std::uint16_t gTxtCharSet = 0;
std::uint8_t gTabWidth = 0;

namespace {

constexpr std::uint8_t kPageControl = 0x10;
constexpr std::uint8_t kFont = 0x11;
constexpr std::uint8_t kMoveTo = 0x12;
constexpr std::uint8_t kText = 0x14;
constexpr std::uint8_t kLineBy = 0x15;
constexpr std::uint8_t kFrame = 0x16;
constexpr std::uint8_t kClearRect = 0x17;
constexpr std::uint8_t kFillRect = 0x18;
constexpr std::uint8_t kTabFigure = 0x1A;
constexpr std::uint8_t kDrawSymbol = 0x4D;
constexpr std::uint8_t kMaxTextRecord = 80;
// CmdEnd's record and its end bytes 0, 255: every other builder leaves room
// for them, so a list can always be finished.
constexpr int kEndBytes = 6;

// The records one builder appends, written to the list together or not at all.
class Records {
public:
    Records& Add(std::initializer_list<std::uint8_t> bytes)
    {
        for (std::uint8_t b : bytes)
            Put(b);
        return *this;
    }
    // Two signed 12-bit values in three bytes: the high nibbles, then the low bytes.
    Records& Pair(std::uint8_t command, int first, int second, int extra = -1)
    {
        // The second byte counts what follows it: the command and three packed bytes, plus the
        // extra byte if there is one. The pair 178 (0x0B2) and 300 (0x12C) becomes 0x01, 0xB2,
        // 0x2C. Values outside -2048 to 2047 would lose their upper bits.
        Add({kOwnSource, static_cast<std::uint8_t>(extra < 0 ? 4 : 5), command,
             static_cast<std::uint8_t>(((first >> 8) & 0x0F) << 4 | ((second >> 8) & 0x0F)),
             static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)});
        if (extra >= 0)
            Put(static_cast<std::uint8_t>(extra));
        return *this;
    }
    Records& Move(int x, int y) { return Pair(kMoveTo, x, y); }
    Records& Font(std::uint8_t font, std::uint8_t inverse) { return Add({kOwnSource, 3, kFont, font, inverse}); }
    Records& Text(const char* text)
    {
        // The cut keeps the text record at 83 bytes and its count within one byte.
        const std::size_t n = std::min<std::size_t>(std::strlen(text), kMaxTextRecord);
        Add({kOwnSource, static_cast<std::uint8_t>(n + 1), kText});
        for (std::size_t i = 0; i < n; ++i)
            Put(static_cast<std::uint8_t>(text[i]));
        return *this;
    }
    const std::uint8_t* Data() const { return m_bytes.data(); }
    int Size() const { return m_size; }

private:
    void Put(std::uint8_t b)
    {
        if (m_size < static_cast<int>(m_bytes.size()))
            m_bytes[m_size++] = b;
    }
    // The largest set comes from CmdText: move 6, font 6, text 83 and closing font 6, together 101
    // bytes. Put drops what goes beyond the array, so a longer set needs a larger one.
    std::array<std::uint8_t, 128> m_bytes{};
    int m_size = 0;
};

// The 0 stands where the next record would start and is not counted, so the next append overwrites
// it and the list is readable at every moment.
void Terminate()
{
    if (gCmdLen >= 0 && gCmdLen < kCmdBufBytes)
        gCmdBuf[gCmdLen] = 0;
}

// Appends bytes and the uncounted 0 after them, when they fit with room for
// `reserve` more bytes behind.
bool Append(const std::uint8_t* bytes, int count, int reserve = kEndBytes)
{
    // At least one byte must stay free for the 0 mark. With 910 bytes in the list a set of 10
    // still fits, as 910 + 10 + 6 is 926; a set of 11 is refused.
    if (gCmdLen < 0 || gCmdLen + count + std::max(reserve, 1) > kCmdBufBytes) {
        // The third byte of a set is the command of its first record, which tells in the alarm
        // what did not fit.
        AlarmRaise(kCmdBufFullAlarm, count > 2 ? bytes[2] : 0, 0);
        Terminate();
        return false;
    }
    std::memcpy(gCmdBuf + gCmdLen, bytes, static_cast<std::size_t>(count));
    gCmdLen = static_cast<std::int16_t>(gCmdLen + count);
    Terminate();
    return true;
}

bool Append(const Records& records) { return Append(records.Data(), records.Size()); }

// Setting the length to 0 is enough to drop the old list, as the new records and their end mark
// overwrite its start.
void Begin(const Records& records)
{
    gCmdLen = 0;
    Append(records);
}

// The numeric fonts 46, 48 and 52 are codes with heights of their own; for the others the code is
// the height.
int FontHeight(std::uint8_t font)
{
    switch (font) {
    case 46: return 14;
    case 48: return 16;
    case 52: return 20;
    default: return font;
    }
}

int CellWidth(std::uint8_t font) { return font == 46 ? 11 : font == 48 ? 12 : 15; }

// The number of whole cells to drop for an overshoot: 23 pixels at 11 per cell give 3. No
// overshoot gives 0.
int CeilDiv(int a, int b) { return a <= 0 ? 0 : (a + b - 1) / b; }

// A copy of at most `limit` characters.
template <std::size_t N>
void CopyText(std::array<char, N>& copy, const char* text, std::size_t limit)
{
    // N - 1 leaves room for the closing 0, whatever limit the caller names.
    const std::size_t n = std::min({std::strlen(text), limit, N - 1});
    std::memcpy(copy.data(), text, n);
    copy[n] = 0;
}

}  // namespace

void CmdReset()
{
    std::memset(gCmdBuf, 0, sizeof gCmdBuf);
    gCmdLen = 0;
    gTxtRow = 0;
    gTxtVAlign = 0;
    gTxtFont = 12;
    gTxtX = 0;
    gTxtInverse = 0;
    gTxtEnd = 0;
    gTxtCharSet = 0;
    gTabWidth = 0;
}

void CmdBegin(std::uint8_t pageKind) { Begin(Records().Add({kOwnSource, 3, kPageControl, pageKind, 255})); }

void CmdBeginPopup(std::uint8_t code, std::uint8_t layout)
{
    Begin(Records().Add({kOwnSource, 4, kPageControl, 7, code, layout}));
}

void CmdBeginWarning(std::uint8_t code) { Begin(Records().Add({kOwnSource, 3, kPageControl, 6, code})); }

void CmdEnd()
{
    // The close record and the 0, 255 behind it are the six bytes of kEndBytes. Asking for a
    // reserve of only 2 lets this record use the room that the other builders had to leave.
    static constexpr std::uint8_t kClose[] = {kOwnSource, 2, kPageControl, 0};
    // Append has already put the 0 at gCmdLen; 255 goes right behind it, also uncounted.
    if (Append(kClose, 4, 2))
        gCmdBuf[gCmdLen + 1] = 255;
}

void CmdSound(std::uint8_t pattern) { Append(Records().Add({kOwnSource, 2, 0x01, pattern})); }

// The bytes must be whole records with correct counts, because the reader finds each record from
// the count of the one before.
void CmdRaw(const std::uint8_t* bytes, std::uint16_t count) { Append(bytes, count); }

void CmdRule(std::int16_t y)
{
    // The rules at one and at seven rows of 42 pixels are two pixels thick, the first of them
    // starting at 41.
    const bool thick = y == 294 || y == 42;
    Append(Records().Move(0, y == 42 ? 41 : y).Pair(kLineBy, 200, 0, thick ? 2 : 1));
}

void CmdClearBand(std::int16_t y) { Append(Records().Move(0, y).Pair(kClearRect, 200, 41)); }

void CmdLine(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2, std::uint8_t thickness, bool white)
{
    // A line with an end beyond the 200 x 320 screen is left out as a whole, without clipping or
    // alarm.
    if (x1 > 199 || x2 > 199 || y1 > 319 || y2 > 319)
        return;
    // Thickness in the low nibble, colour above it; HandleLineBy takes the byte apart the same
    // way.
    const int style = (thickness & 0x0F) | (white ? 0x10 : 0);
    Append(Records().Move(x1, y1).Pair(kLineBy, x2 - x1, y2 - y1, style));
}

void CmdFrame(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height, std::uint8_t thickness,
              std::uint8_t colour)
{
    Append(Records().Move(x, y).Pair(kFrame, width, height, static_cast<std::uint8_t>(colour * 16 + thickness)));
}

void CmdFillRect(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height, bool white)
{
    Append(Records().Move(x, y).Pair(white ? kClearRect : kFillRect, width, height));
}

void CmdTabMark(std::int16_t x)
{
    // The last byte is the style that HandleTab reads: 0 draws the solid tab for inverse text, 1
    // the outline.
    Append(Records()
               .Move(x, gTxtRow + 3)
               .Add({kOwnSource, 5, kTabFigure, 0, gTabWidth, 37, static_cast<std::uint8_t>(gTxtInverse == 1 ? 0 : 1)}));
}

void CmdSymbol(std::int16_t x, std::int16_t y, std::uint8_t set, std::uint8_t symbol, std::uint8_t masked)
{
    // The font record is there for its attribute 0, since HandleDrawSymbol takes its colour from
    // the node's attribute. It also leaves font 16 selected.
    Append(Records().Font(16, 0).Move(x, y).Add({kOwnSource, 4, kDrawSymbol, set, symbol, masked}));
}

void CmdRowMarker(std::int16_t y) { CmdSymbol(178, y == 0 ? 1 : static_cast<std::int16_t>(y + 2), 0, 9, 0); }
void CmdRowMarker2(std::int16_t y) { CmdSymbol(178, static_cast<std::int16_t>(y + 2), 0, 8, 0); }
void CmdRowMarker3(std::int16_t y) { CmdSymbol(178, static_cast<std::int16_t>(y + 1), 0, 10, 0); }

// Six filled rectangles scaled from the given size. Width 50 and height 42 give g 12, e 21, a 16,
// b 8, p 12 and q 15, so the outer columns stand at x and x + 38 and the block between them at x +
// 13, 24 wide. The width holds four units of g and two gaps of one pixel, hence the width - 2.
void CmdPictogram(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height)
{
    const int g = (width - 2) / 4;
    const int e = height / 2;
    const int a = 4 * g / 3;
    const int b = 2 * g / 3;
    const int p = 4 * e / 7;
    const int q = 5 * e / 7;
    const int m = x + g + 1 + (2 * g - a) / 2;
    const int v = y + (e - q) / 2;
    const int rects[6][4] = {{x, y, g, e},           {x + g + 1, v, 2 * g, q},       {x + 3 * g + 2, y, g, e},
                             {m, v + q, a, e},        {m - b - 2, y + height - p, b, p}, {m + a + 2, y + height - p, b, p}};
    // Each rectangle is appended on its own, so the all-or-nothing rule holds for a rectangle and
    // not for the figure.
    for (const auto& r : rects)
        CmdFillRect(static_cast<std::int16_t>(r[0]), static_cast<std::int16_t>(r[1]), static_cast<std::int16_t>(r[2]),
                    static_cast<std::int16_t>(r[3]), false);
}

// Finds the alignment from gTxtX, works out a width that fits the screen, and from it the start
// position and gTxtEnd. Fitting changes only the width used for placing; the record still gets the
// text itself, up to its 80 characters.
void CmdText(char* text)
{
    enum class Kind { Left, Right, Centred };
    // After a right-aligned text gTxtEnd is its right edge, so a continuing text starts there as a
    // left-aligned one.
    int e = gTxtX > 19000 ? gTxtEnd : gTxtX;
    const Kind kind = e < 0 ? Kind::Right : e > 10000 ? Kind::Centred : Kind::Left;
    if (kind == Kind::Right)
        gTxtEnd = static_cast<std::int16_t>(-e);
    int n = static_cast<int>(std::strlen(text));
    int w = 0;
    bool cut = false;
    if (gTxtFont < 46) {
        w = TxtWidth(text, 0, gTxtFont);
        bool fits = false;
        while (n != 0) {
            if (kind == Kind::Centred) {
                const int half = (w + 1) / 2;
                // Centre values carry an offset of 10000, so the test keeps both ends within 0 to
                // 199. A width of 51 at 10100 has half 26 and starts at 74.
                fits = e + half < 10200 && e - half > 9999;
            } else {
                fits = kind == Kind::Left ? e + w < 200 : e + w <= 0;
            }
            if (fits)
                break;
            --n;
            // A count of 0 makes TxtWidth measure the whole text, so when n runs out w is the full
            // width again. That is why it is capped at 200 below.
            w = TxtWidth(text, static_cast<std::uint8_t>(std::min(n, 255)), gTxtFont);
        }
        if (kind == Kind::Centred && fits)
            e = e - (w + 1) / 2 - 10000;
        if (!fits && kind != Kind::Left) {
            // Not even one character fits: at the left edge, cut to the screen.
            w = std::min(w, 200);
            cut = true;
        }
    } else {
        // Rewrites the caller's text in place. Numeric fonts have cells of one width, so the
        // fitting below is arithmetic and needs no loop.
        const int i = TxtNumericCodes(text);
        const int f = CellWidth(gTxtFont);
        w = f * i;
        // Whole cells are dropped until the end is at 199 or less: three characters of font 46 at
        // 180 reach 213, 14 too many, so two cells go and w is 11.
        if (kind == Kind::Left && e + w > 199) {
            w = f * (n - CeilDiv(e + w - 199, f));
        } else if (kind == Kind::Right && e + w > 0) {
            w = f * (i - CeilDiv(e + w, f));
        } else if (kind == Kind::Centred) {
            const int m = e - 10000;
            // The left side is corrected first and the right side then works with the smaller
            // width; the order matters for a text too wide on both sides.
            if (m - (w + 1) / 2 < 0) {
                n -= CeilDiv((w + 1) / 2 - m, f);
                w = f * n;
            }
            if (m + (w + 1) / 2 > 199)
                w = f * (n - CeilDiv(m + (w + 1) / 2 - 199, f));
            w = std::max(w, 0);
            e = std::max(m - (w + 1) / 2, 0);
        }
        w = std::max(w, 0);
    }
    // A right edge is stored as its negative: -190 with width 33 starts at 157.
    int x = kind == Kind::Right ? -e - w : e;
    if (cut)
        x = 0;
    if (kind == Kind::Centred && cut)
        gTxtEnd = static_cast<std::int16_t>(w);
    else if (kind != Kind::Right)
        gTxtEnd = static_cast<std::int16_t>(e + w);
    // gTxtRow is the start of the row; font height and vertical alignment give the offset within
    // it.
    const std::int16_t y = TxtRowOffset(gTxtFont, gTxtRow, gTxtVAlign);
    Records records;
    records.Move(x, y);
    // The extra byte makes HandleFont switch the language, and the record after the text switches
    // it back with 0. Both go into one append, as a list with only the first would leave the
    // language changed.
    if (gTxtCharSet != 0)
        records.Add({kOwnSource, 4, kFont, gTxtFont, gTxtInverse, static_cast<std::uint8_t>(gTxtCharSet)});
    else
        records.Font(gTxtFont, gTxtInverse);
    records.Text(text);
    if (gTxtCharSet != 0)
        records.Add({kOwnSource, 4, kFont, gTxtFont, gTxtInverse, 0});
    Append(records);
}

void CmdText80(const char* text)
{
    // CmdText may rewrite its text, so a constant one needs this copy.
    std::array<char, 80> copy{};
    CopyText(copy, text, 79);
    CmdText(copy.data());
}

void CmdTextAt(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font, std::uint8_t inverse)
{
    Append(Records().Move(x, y).Font(font, inverse).Text(text));
}

void CmdTextFramed(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font)
{
    std::array<char, 100> copy{};
    CopyText(copy, text, 99);
    TxtUpper(copy.data());
    CmdTextAt(copy.data(), x, y, font, 0);
    // The frame starts 2 pixels left of the text and is 4 wider: a 30-pixel text at 10 gets a
    // frame from 8, 34 wide. The width must be that of the upper-case copy, which is what is
    // drawn.
    CmdFrame(static_cast<std::int16_t>(x - 2), static_cast<std::int16_t>(y + 2),
             static_cast<std::int16_t>(TxtWidth(copy.data(), 0, font) + 4), font, 1, 0);
}

void CmdTextOnWhite(const char* text, std::int16_t x, std::int16_t y, std::uint8_t font)
{
    // The white box must come before the text, or it would wipe it out. It is sized for the
    // upper-case form, while the text is drawn as given.
    CmdFillRect(static_cast<std::int16_t>(x - 2), static_cast<std::int16_t>(y + 2),
                static_cast<std::int16_t>(TxtWidthUpper(text, font) + 4), font, true);
    CmdTextAt(text, x, y, font, 0);
}

std::uint16_t TxtWidth(const char* text, std::uint8_t count, std::uint8_t font)
{
    // The low five bits choose the table, so 46 is measured as 14 and 48 as 16. Font 52 gives 20,
    // which has no table, and the width is 0.
    const std::uint8_t table = font & 0x1F;
    if (text == nullptr || (table != 12 && table != 14 && table != 16))
        return 0;
    // A character set chosen for the next texts goes before the display language, so that
    // measuring and drawing use the same glyphs.
    const std::uint8_t set = GfxGlyphSetOf(gTxtCharSet != 0 ? gTxtCharSet : GfxLanguage());
    const std::uint8_t* widths = kWidthTables[set][(table - 12) / 2];
    const unsigned limit = count == 0 ? 255u : count;
    unsigned width = 0;
    for (unsigned i = 0; i < limit && text[i] != 0; ++i)
        width += widths[static_cast<unsigned char>(text[i])];
    return static_cast<std::uint16_t>(width);
}

void TxtUpper(char* text)
{
    // Lower-case letters lie 32 above their capitals, for a to z and for the accented ones from
    // 224 up, so 228 becomes 196. 247 is the division sign and has no capital.
    for (unsigned char* c = reinterpret_cast<unsigned char*>(text); *c != 0; ++c)
        if ((*c >= 'a' && *c <= 'z') || (*c >= 224 && *c != 247))
            *c = static_cast<unsigned char>(*c - 32);
}

std::uint8_t TxtNumericCodes(char* text)
{
    std::uint8_t i = 0;
    // Codes 14, 15 and 16 stand for space, point and comma, and digits keep their value. A second
    // pass changes nothing, as the new codes match none of the tests.
    for (; i < 80 && text[i] != 0; ++i)
        text[i] = text[i] == ' ' ? 14 : text[i] == '.' ? 15 : text[i] == ',' ? 16 : text[i];
    return i;
}

std::uint16_t TxtWidthCopy(const char* text, std::uint8_t font)
{
    std::array<char, 100> copy{};
    CopyText(copy, text, 99);
    return TxtWidth(copy.data(), 0, font);
}

std::uint16_t TxtWidthUpper(const char* text, std::uint8_t font)
{
    std::array<char, 100> copy{};
    CopyText(copy, text, 99);
    TxtUpper(copy.data());
    return TxtWidth(copy.data(), 0, font);
}

std::int16_t TxtRowOffset(std::uint8_t font, std::int16_t y, std::uint8_t alignment)
{
    if (alignment > 2)
        return y;
    const int h = FontHeight(font);
    // For the row of 42 pixels, font 16 in the middle gets 19 - 8 = 11; numeric font 48 has the
    // same height but ends at 10 because of the step below.
    int offset = alignment == 0 ? 3 : alignment == 1 ? 19 - h / 2 : 38 - h;
    if (font >= 46)
        --offset;
    return static_cast<std::int16_t>(y + offset);
}

namespace {

void ValueField(const std::uint8_t* textRecord, std::uint8_t highlight, std::uint16_t x, std::uint16_t y,
                std::uint8_t fontIndex, std::uint8_t pageKind)
{
    RingState& rings = Rings();
    // Highlight and position are no arguments of CmdPostValueText. They are left in the shared
    // ring state, so they must be set before the call, and the next field overwrites them.
    rings.valueAttribute = highlight;
    rings.valueX = x;
    rings.valueY = y;
    CmdPostValueText(textRecord, fontIndex, pageKind);
}

}  // namespace

void NumFieldDraw(const std::uint8_t* textRecord, std::uint8_t highlight, std::uint16_t x, std::uint16_t y)
{
    ValueField(textRecord, highlight, x, y, 4, 12);
}

void NumFieldDrawSmall(const std::uint8_t* textRecord, std::uint8_t highlight, std::uint16_t x, std::uint16_t y)
{
    ValueField(textRecord, highlight, x, y, 1, 8);
}
