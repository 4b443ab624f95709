/*
 * Measures and draws text on a surface. Bytes become UTF-16 through one table per code page, and
 * fonts live in a cache shared by all surfaces, so a surface merely points at its selected one.
 * DrawText filters the text into a shared buffer, then alternates LayoutTextLine, which decides
 * how much belongs to a line, with DrawTextLine, which replays that stretch as runs passed to
 * DrawRun. GetFont has to succeed before TextOutToScreen can draw, and replacing the font factory
 * undoes earlier selections.
 */
#include "VTGAL/VTGALWin32.hpp"

#include "Fonts/Font.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/WideChar.hpp"
#include "VTGAL/VTGALTables.hpp"

#include <algorithm>
#include <array>
#include <map>

namespace {

// Indexed by font size together with kCellHeights: size 3 is a cell of 12 x 16 pixels.
constexpr std::int32_t kCellWidths[15] = {6, 8, 8, 12, 16, 16, 24, 32, 32, 48, 64, 64, 96, 128, 128};
constexpr std::int32_t kCellHeights[15] = {8, 8, 12, 16, 16, 24, 32, 32, 48, 64, 64, 96, 128, 128, 192};
constexpr std::size_t kMaxRun = 255;
constexpr std::size_t kWorkBufferChars = 65535;
// 63 characters. GetFont uses that count both to measure the probe and to work out its target
// width, so the three change together.
constexpr char16_t kProbe[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ 1234567890";

// Shared by all surfaces without a lock: text is drawn on the render thread.
struct TextState {
    std::unique_ptr<FontFactory> factory;
    std::array<std::unique_ptr<Font>, 2048> cache;
    // Raised whenever the cache is emptied. A surface keeps the value it saw when it selected its
    // font, which tells SelectedFont whether the pointer still leads anywhere.
    std::uint64_t generation = 1;
    // Holds the result of FilterText, so the next call for any surface overwrites it.
    std::string work;
    std::uint8_t highlight = 9;
    std::map<std::uint32_t, std::array<char16_t, 256>> codePages;
    std::uint32_t lastCodePage = 0;
    // Points into codePages. Map nodes do not move when others are inserted, so the pointer
    // outlasts later additions.
    const std::array<char16_t, 256>* lastTable = nullptr;
};

TextState& State()
{
    static TextState state;
    return state;
}

// Made on first use. Passing null to SetFontFactory therefore brings back the FreeType factory at
// the next font creation.
FontFactory& Factory()
{
    TextState& state = State();
    if (!state.factory)
        state.factory = MakeFreeTypeFontFactory();
    return *state.factory;
}

// Font types not listed here, unsupported ones included, get Arial in GetFont.
bool IsCourier(std::int32_t fontType)
{
    switch (fontType) {
    case 0:
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
        return true;
    default:
        return false;
    }
}

// The Windows MulDiv: rounded, -1 for a zero divisor.
std::int32_t MulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = a * b;
    const std::int64_t half = (c < 0 ? -c : c) / 2;
    // Adding half before the truncating division rounds to nearest. With a positive divisor,
    // halves go away from zero: 7 / 2 gives (7 + 1) / 2 = 4 and -7 / 2 gives (-7 - 1) / 2 = -4.
    const std::int64_t rounded = ((product < 0) != (c < 0)) ? (product - half) / c : (product + half) / c;
    return static_cast<std::int32_t>(rounded);
}

// Each byte becomes exactly one UTF-16 unit, so byte offsets and lengths hold for the wide text
// too.
std::u16string Widen(std::int32_t fontType, const char* text, std::size_t length)
{
    std::u16string wide(length, u'\0');
    for (std::size_t i = 0; i < length; ++i)
        wide[i] = VTGALWin32::ToWide(fontType, static_cast<std::uint8_t>(text[i]));
    return wide;
}

std::int32_t WidthOf(const Font* font, std::int32_t fontType, const char* text, std::size_t length)
{
    // Layout measures one or two characters at a time: no allocation for those.
    if (length <= 2) {
        char16_t pair[2] = {};
        for (std::size_t i = 0; i < length; ++i)
            pair[i] = VTGALWin32::ToWide(fontType, static_cast<std::uint8_t>(text[i]));
        return font->Extent(pair, length).width;
    }
    const std::u16string wide = Widen(fontType, text, length);
    return font->Extent(wide.data(), wide.size()).width;
}

}  // namespace

// --- Fixed data ---

std::int32_t VTGALWin32::GetFontWidth(std::int32_t size) { return size >= 0 && size < 15 ? kCellWidths[size] : 0; }
// Sizes outside 0 to 14 give 0. For size 15 this makes GetFont's target width 0, and no font is
// created.
std::int32_t VTGALWin32::GetFontHeight(std::int32_t size) { return size >= 0 && size < 15 ? kCellHeights[size] : 0; }

// The low font types and those from 250 up share code pages where they cover the same alphabet: 7
// and 251 both give 28597. A result of 0 means unsupported, which IsSupportedFontType relies on.
std::uint32_t VTGALWin32::GetCodePage(std::int32_t fontType)
{
    switch (fontType) {
    case 0:
    case 255:
        return 28591;
    case 1:
        return 28605;
    case 2:
    case 254:
        return 28592;
    case 4:
    case 252:
        return 28594;
    case 5:
    case 253:
        return 28595;
    case 7:
    case 251:
        return 28597;
    case 250:
        return 28599;
    default:
        return 0;
    }
}

bool VTGALWin32::IsSupportedFontType(std::int32_t fontType) { return GetCodePage(fontType) != 0; }

char16_t VTGALWin32::ToWide(std::int32_t fontType, std::uint8_t byte)
{
    const std::uint32_t codePage = GetCodePage(fontType);
    TextState& state = State();
    // Text usually stays in one code page, so the last table is tried before the map is searched.
    if (state.lastTable != nullptr && state.lastCodePage == codePage)
        return (*state.lastTable)[byte];
    auto& pages = state.codePages;
    auto found = pages.find(codePage);
    if (found == pages.end()) {
        std::array<char16_t, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char narrow = static_cast<char>(b);
            std::u16string wide;
            // A byte that fails to convert, or does not give exactly one unit, becomes the
            // replacement character, which keeps the table usable for all 256 values.
            table[b] = NarrowToWideString(codePage, std::string_view(&narrow, 1), wide) && wide.size() == 1
                           ? wide[0]
                           : u'\uFFFD';
        }
        found = pages.emplace(codePage, table).first;
    }
    state.lastCodePage = codePage;
    state.lastTable = &found->second;
    return found->second[byte];
}

void VTGALWin32::SetFontFactory(std::unique_ptr<FontFactory> factory)
{
    // The cached fonts are released while the factory that made them still exists. Raising the
    // generation then makes SelectedFont return null on each surface until its next GetFont.
    TextState& state = State();
    for (auto& font : state.cache)
        font.reset();
    ++state.generation;
    state.factory = std::move(factory);
}

void VTGALWin32::SetHighlightColour(std::uint8_t colour) { State().highlight = colour; }
std::uint8_t VTGALWin32::GetHighlightColour() { return State().highlight; }

// --- Fonts ---

const Font* VTGALWin32::SelectedFont() const
{
    // The cache owns the font, so the pointer may be used only while the generations match.
    return m_fontGeneration == State().generation ? m_font : nullptr;
}

// Returns the cached font or builds it in two steps, and makes it this surface's selected font. On
// failure it returns null, leaves the earlier selection alone and caches nothing, so the next call
// tries again.
const Font* VTGALWin32::GetFont(std::int32_t size, std::int32_t fontType, std::uint32_t style)
{
    TextState& state = State();
    const bool arial = !IsCourier(fontType);
    // Four style bits, four size bits and the face make up the slot: style 1, size 3 in Arial is
    // 128 + 24 + 1 = 153. The largest is 1920 + 120 + 2 = 2042, inside the 2048 slots. The code
    // page plays no part, because text is converted before it reaches the font.
    const std::size_t index = (style & 15u) * 128 + static_cast<std::size_t>(size & 15) * 8 + (arial ? 1 : 2);
    if (!state.cache[index]) {
        const std::int32_t cellWidth = GetFontWidth(size), cellHeight = GetFontHeight(size);
        FontRequest request;
        request.face = arial ? "Arial" : "Courier New";
        // The probe is measured at the square size; the final font's
        // horizontal size is scaled so that the probe measures its target.
        request.height = cellHeight;
        request.weight = (style & 1u) ? 800 : 100;
        request.italic = (style & 8u) != 0;
        request.underline = (style & 4u) != 0;
        request.strikeOut = (style & 2u) != 0;
        const std::unique_ptr<Font> probe = Factory().CreateFont(request);
        if (!probe)
            return nullptr;
        const std::int32_t measured = probe->Extent(kProbe, 63).width;
        std::int32_t target = 63 * cellWidth;
        // Arial is aimed at nine tenths of the cell width: at size 3, 63 x 12 = 756 becomes 680.
        if (arial)
            target = static_cast<std::int32_t>(target * 0.9);
        // A probe with horizontal size 16 that measures 800 against a target of 680 gives 13.6,
        // rounded to 14.
        request.horizontalSize = MulDiv(probe->HorizontalSize(), target, measured);
        // Also catches a probe that measures nothing, for which MulDiv returns -1.
        if (request.horizontalSize <= 0)
            return nullptr;
        state.cache[index] = Factory().CreateFont(request);
        if (!state.cache[index])
            return nullptr;
    }
    m_font = state.cache[index].get();
    m_fontGeneration = state.generation;
    return m_font;
}

void VTGALWin32::SetTextColours(std::uint8_t textColour, std::uint8_t backgroundColour)
{
    m_textColour = textColour;
    m_backgroundColour = backgroundColour;
}

// Goes through GetFont, so measuring also changes the font that TextOutToScreen will use on this
// surface.
void VTGALWin32::GetTextExtent(VTRect& extent, const char* text, std::int32_t length, std::int32_t size,
                               std::int32_t fontType, std::uint32_t style)
{
    extent = VTRect(0, 0, 0, 0);
    const Font* font = GetFont(size, fontType, style);
    if (font != nullptr)
        GetRenderedTextSizeFromFontHandle(extent, text, length, fontType, font);
}

void VTGALWin32::GetRenderedTextSizeFromFontHandle(VTRect& extent, const char* text, std::int32_t length,
                                                   std::int32_t fontType, const Font* font)
{
    extent = VTRect(0, 0, 0, 0);
    if (font == nullptr || text == nullptr || length <= 0)
        return;
    if (length > static_cast<std::int32_t>(kMaxRun))
        DebugPrintf("*** Truncating pTextToConvert in VTGALWin32::GetRenderedTextSizeFromFontHandle() ***\r\n");
    std::int32_t width = 0, height = 0;
    // Longer text is measured in pieces and the widths are added: 600 characters go as 255, 255
    // and 90. Kerning across a piece boundary is not counted.
    for (std::int32_t start = 0; start < length; start += static_cast<std::int32_t>(kMaxRun)) {
        const std::size_t piece = std::min<std::size_t>(kMaxRun, static_cast<std::size_t>(length - start));
        const std::u16string wide = Widen(fontType, text + start, piece);
        const TextExtent e = font->Extent(wide.data(), wide.size());
        width += e.width;
        height = std::max(height, e.height);
    }
    extent = VTRect(0, 0, width, height);
}

// --- Drawing ---

void VTGALWin32::DrawRun(const Font* font, std::int32_t fontType, const char* text, std::int32_t length,
                         std::int32_t x, std::int32_t y)
{
    if (font == nullptr || length <= 0 || !IsValid())
        return;
    const std::u16string wide = Widen(fontType, text, static_cast<std::size_t>(length));
    TextTarget target;
    target.pixels = m_pixels.get();
    target.stride = m_stride;
    target.width = m_width;
    target.height = m_height;
    // Text follows m_textClip, not m_clip, so a clip set with SetPixelClipRect does not cut it.
    target.clipX = m_textClip.GetX();
    target.clipY = m_textClip.GetY();
    target.clipWidth = m_textClip.GetWidth();
    target.clipHeight = m_textClip.GetHeight();
    font->Draw(wide.data(), wide.size(), x, y, m_textColour, target);
}

// Draws with the font this surface selected last. The font type given here only picks the code
// page, and nothing appears if no current font is selected.
void VTGALWin32::TextOutToScreen(std::int32_t x, std::int32_t y, const char* text, std::int32_t length,
                                 std::int32_t fontType)
{
    if (text == nullptr)
        return;
    if (length > static_cast<std::int32_t>(kMaxRun)) {
        DebugPrintf("*** Truncating pText in VTGALWin32::TextOutToScreen() ***\r\n");
        DebugPrintf("*** Info - x: %d, y: %d, len: %d, ltc: %d\r\n", x, y, length, static_cast<int>(kMaxRun));
        length = static_cast<std::int32_t>(kMaxRun);
    }
    DrawRun(SelectedFont(), fontType, text, length, x, y);
}

// Drops control characters and trims spaces according to the justification. The reference is to
// the shared buffer and holds good until the next call.
const std::string& VTGALWin32::FilterText(const char* text, std::int32_t fontType, std::int32_t justification,
                                          bool keepBackspace)
{
    std::string& out = State().work;
    out.clear();
    if (text == nullptr)
        return out;
    const bool greek = fontType == 7 || fontType == 251;
    for (const char* p = text; *p != '\0' && out.size() < kWorkBufferChars; ++p) {
        // Where char is signed, bytes from 128 up would be negative and fail the range tests
        // below.
        const auto c = static_cast<std::uint8_t>(*p);
        bool keep;
        if (c == '\n' || c == '\r')
            keep = true;
        else if (c == '\b')
            keep = keepBackspace;
        else if ((c >= 32 && c <= 126) || c >= 160)
            keep = !(greek && (c == 174 || c == 210 || c == 255));  // undefined in ISO 8859-7
        else
            keep = false;
        if (keep)
            out.push_back(static_cast<char>(c));
    }
    // Centred text (1) loses spaces at both ends and right-aligned text (2) only the trailing
    // ones, since they would shift it. Just the ends of the whole text are trimmed, not those of
    // each line.
    if (justification == 1)
        out.erase(0, out.find_first_not_of(' ') == std::string::npos ? out.size() : out.find_first_not_of(' '));
    if (justification == 1 || justification == 2) {
        const std::size_t last = out.find_last_not_of(' ');
        out.erase(last == std::string::npos ? 0 : last + 1);
    }
    return out;
}

// Measures from the start of text to the end of one line and reports its width, the bytes it takes
// up, the height to move down and whether more follows. Nothing is drawn. DrawTextLine has to
// treat control characters the same way, or the justified position will not fit the text.
VTGALWin32::TextLine VTGALWin32::LayoutTextLine(const Font* font, std::int32_t fontType, std::int32_t size,
                                                const char* text, std::int32_t boxWidth, bool wrap)
{
    TextLine line;
    if (font == nullptr || text == nullptr)
        return line;
    const std::int32_t cellWidth = GetFontWidth(size), cellHeight = GetFontHeight(size);
    std::int32_t running = 0;
    std::int32_t breakWidth = 0, breakAt = -1;
    for (std::int32_t i = 0;; ++i) {
        const char c = text[i];
        if (c == '\0') {
            line.width = running;
            line.consumed = i;
            return line;
        }
        // Ends the line but adds no height: the step down comes from a line feed. In "ab\r\ncd"
        // the second line begins with the line feed and is lowered by it.
        if (c == '\r') {
            line.width = running;
            line.consumed = i + 1;
            line.more = true;
            return line;
        }
        if (c == '\n') {
            // The width runs on, because a line feed alone keeps the column: in "ab\ncd", "cd"
            // starts one row down, just right of "ab".
            line.advance += cellHeight;
            continue;
        }
        if (c == '\b') {
            // Steps back one full cell, whatever the width of the character before it.
            running -= cellWidth;
            continue;
        }
        // A character's width is what it adds to the one before it, so that
        // kerning between the two is counted.
        const std::int32_t width = i == 0 ? WidthOf(font, fontType, text, 1)
                                          : WidthOf(font, fontType, text + i - 1, 2) -
                                                WidthOf(font, fontType, text + i - 1, 1);
        // Noted before the overflow test, so a space that does not fit can itself be the break. It
        // is consumed but left out of the width: breaking "ab cd" there gives the width of "ab"
        // and 3 bytes, and the next line starts at "c".
        if (wrap && c == ' ') {
            breakWidth = running;
            breakAt = i + 1;
        }
        if (wrap && running + width > boxWidth) {
            line.more = true;
            line.advance += cellHeight;
            if (breakAt > 0) {
                line.width = breakWidth;
                line.consumed = breakAt;
            } else {
                // A character wider than the box still takes a line of its own.
                line.width = i == 0 ? width : running;
                // At least one byte is consumed, so DrawText gets further even when the box is
                // narrower than a character.
                line.consumed = std::max(i, 1);
            }
            return line;
        }
        running += width;
    }
}

// Draws the bytes that LayoutTextLine assigned to a line, splitting them into runs at control
// characters and at the run limit.
void VTGALWin32::DrawTextLine(const Font* font, std::int32_t fontType, std::int32_t size, const char* text,
                              const TextLine& line, std::int32_t x, std::int32_t y, std::int32_t boxWidth,
                              std::int32_t justification)
{
    std::int32_t runX = x;
    // Each half is truncated separately: a box of 100 and a line of 41 give an offset of 50 - 20 =
    // 30.
    if (justification == 1)
        runX = x + boxWidth / 2 - line.width / 2;
    else if (justification == 2)
        runX = x + boxWidth - line.width;
    const std::int32_t cellWidth = GetFontWidth(size), cellHeight = GetFontHeight(size);
    std::int32_t runY = y;
    std::int32_t start = 0;
    // Returns the width of the run so that the caller can move on. An empty run draws nothing.
    auto drawRun = [&](std::int32_t end) {
        DrawRun(font, fontType, text + start, end - start, runX, runY);
        return WidthOf(font, fontType, text + start, static_cast<std::size_t>(end - start));
    };
    for (std::int32_t i = 0; i < line.consumed; ++i) {
        const char c = text[i];
        if (c == '\r') {
            drawRun(i);
            start = i + 1;
        } else if (c == '\n') {
            runX += drawRun(i);
            runY += cellHeight;
            start = i + 1;
        } else if (c == '\b') {
            runX += drawRun(i) - cellWidth;
            start = i + 1;
        } else if (i - start == static_cast<std::int32_t>(kMaxRun)) {
            // The run is full at 255 characters. The next one starts at i, not i + 1, because this
            // character is text still to be drawn.
            runX += drawRun(i);
            start = i;
        }
    }
    drawRun(line.consumed);
}

void VTGALWin32::DrawText(const char* text, std::int32_t x, std::int32_t y, std::int32_t width,
                          std::int32_t height, std::int32_t size, std::int32_t fontType, std::uint8_t fontColour,
                          std::uint8_t backgroundColour, std::uint32_t style, std::int32_t justification, bool wrap,
                          bool keepBackspace)
{
    if (width <= 0 || height <= 0)
        return;
    // The loop below reads straight from the shared buffer, so nothing inside it may call
    // FilterText.
    const std::string& filtered = FilterText(text, fontType, justification, keepBackspace);
    const Font* font = GetFont(size, fontType, style);
    if (font == nullptr)
        return;
    // Style bit 0x80 keeps what is already under the text. Without a font the function has
    // returned by now, so the background is not filled either.
    if ((style & 0x80u) == 0)
        FillRect(backgroundColour, x, y, width, height);
    SetTextColours(fontColour, backgroundColour);
    const std::int32_t cellHeight = GetFontHeight(size);
    const std::int64_t clipTop = m_textClip.GetY();
    const std::int64_t clipEnd = clipTop + m_textClip.GetHeight() + cellHeight;
    const char* rest = filtered.c_str();
    // The position is kept in 64 bits so that adding line heights cannot overflow near the 32-bit
    // limit. Lines above the clip are still laid out, since the later ones depend on where they
    // end.
    for (std::int64_t top = y; top < clipEnd;) {
        const TextLine line = LayoutTextLine(font, fontType, size, rest, width, wrap);
        // One cell of slack, as a line that starts with a line feed draws below its top. With the
        // clip at 100 and a cell of 16, a line at 84 is drawn and one at 83 is not.
        if (top >= clipTop - cellHeight)
            DrawTextLine(font, fontType, size, rest, line, x, static_cast<std::int32_t>(top), width, justification);
        top += line.advance;
        rest += line.consumed;
        // Stopping when nothing was consumed rules out an endless loop.
        if (!line.more || line.consumed == 0)
            break;
    }
}

// Draws a short bold text next to the anchor and returns the area it covered in box, which keeps
// its default value when there is no text.
void VTGALWin32::DrawLabel(VTRect& box, const char* text, std::int32_t length, const VTRect& anchor)
{
    box = VTRect();
    if (text == nullptr || length <= 0)
        return;
    VTRect extent;
    GetTextExtent(extent, text, length, 3, 255, 1);
    const std::int32_t w = extent.GetWidth() + 3, h = extent.GetHeight();
    std::int32_t x = anchor.GetX() + (anchor.GetWidth() - w) / 2;
    // The right edge is corrected first and the left edge last, so a label wider than the surface
    // starts at 0.
    if (x + w > m_width)
        x = m_width - w;
    if (x < 0)
        x = 0;
    const std::int32_t below = anchor.GetY() + anchor.GetHeight() + 3;
    // Three pixels below the anchor if it fits, otherwise above: on a surface 480 high, a label 16
    // high starting at 473 would reach 489, so it moves up.
    const std::int32_t y = below + h < m_height ? below : anchor.GetY() - h - 3;
    const std::uint8_t background = VTGALBlendTable(VTGALBlendForRect(GetHighlightColour()))[1];
    // DrawText expects a terminated string, which text with a given length need not be.
    const std::string copy(text, static_cast<std::size_t>(length));
    DrawText(copy.c_str(), x, y, w, h, 3, 255, 0, background, 1, 0, false, false);
    box = VTRect(x, y, w, h);
}
