/*
 * Renders text with FreeType into an 8-bit palette target, as monochrome glyphs without blending.
 * The factory maps a face name and style to a file, opens it with a FreeType library of its own
 * and passes both to the font, which frees them. The font turns the requested cell height into an
 * em size once, then loads each character on first use and keeps it as runs of set pixels.
 * Measuring and drawing share these cached glyphs and the same rounding, so a string ends where
 * its extent says.
 */
#include "Fonts/Font.hpp"

#include "OSWrapper/DebugPrint.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// One rendered character as kept in the font's cache. A character that fails to load stays at
// these defaults: it takes no room and draws nothing.
struct Glyph {
    std::int64_t advance = 0;  // 16.16 pixels
    std::int32_t left = 0;  // bitmap offset right of the pen
    std::int32_t top = 0;   // bitmap rows above the baseline
    std::int32_t width = 0, rows = 0;
    // The set pixels as runs along the rows, rows top-down: drawing fills
    // runs rather than testing every bit of the bitmap.
    struct Run {
        std::int32_t row = 0, column = 0, length = 0;
    };
    // In the order they are found, top row first and left to right within a row. Draw relies on
    // this to stop at the first run below the clip.
    std::vector<Run> runs;
};

// Logs a file that cannot be opened the first time only: the renderer asks
// for fonts again on every draw that misses its cache.
void LogMissingOnce(const std::string& path)
{
    // Shared by all factories and fonts of the process, hence the lock. The key is the full path,
    // so each style's file gets its own report.
    static std::mutex lock;
    static std::set<std::string> logged;
    std::lock_guard<std::mutex> guard(lock);
    if (logged.insert(path).second)
        DebugPrintf("Fonts: ERROR - cannot load font file %s\n", path.c_str());
}

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FT_Library library, FT_Face face, const FontRequest& request) : m_library(library), m_face(face)
    {
        // A face may lack the OS/2 table. The general ascender and descender then stand in, and
        // the descender is negated because FreeType gives it as negative below the baseline.
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        const std::int64_t upem = face->units_per_EM;
        // As the device's font calls read a positive height: the Windows
        // ascent and descent together fill the cell.
        const std::int64_t winAscent = os2 ? os2->usWinAscent : face->ascender;
        const std::int64_t winDescent = os2 ? os2->usWinDescent : -face->descender;
        // At least 1, as it is the divisor for the em size.
        const std::int64_t cellUnits = std::max<std::int64_t>(winAscent + winDescent, 1);
        m_height = request.height;
        // The em is smaller than the cell when ascent and descent add up to more than one em. With
        // 2048 units per em and a cell of 2560 units, height 20 gives 20 * 64 * 2048 / 2560 =
        // 1024, an em of 16 pixels.
        const std::int64_t emY = std::int64_t{request.height} * 64 * upem / cellUnits;  // 26.6 pixels
        const std::int64_t emX = request.horizontalSize > 0 ? request.horizontalSize : emY;
        m_emX = std::max<std::int64_t>(emX, 1);
        m_unitsPerEm = std::max<std::int64_t>(upem, 1);
        // At 72 dpi a point is one pixel, so the sizes can be passed as 26.6 pixels. Width and
        // height are separate, which lets a face be stretched or narrowed.
        FT_Set_Char_Size(face, static_cast<FT_F26Dot6>(std::max<std::int64_t>(emX, 1)),
                         static_cast<FT_F26Dot6>(std::max<std::int64_t>(emY, 1)), 72, 72);
        m_ascent = static_cast<std::int32_t>((winAscent * emY / upem + 32) / 64);
        // Rounded to whole pixels, but at least one, so that a bar does not vanish in small text.
        const std::int64_t thickness = std::max<std::int64_t>((face->underline_thickness * emY / upem + 32) / 64, 1);
        m_barThickness = static_cast<std::int32_t>(thickness);
        // The position is negative below the baseline. Division cuts towards zero, so 32 is
        // subtracted to round to the nearest row: -100 becomes -132 / 64 = -2, two rows below the
        // baseline.
        m_underlineRow = m_ascent - static_cast<std::int32_t>((face->underline_position * emY / upem - 32) / 64);
        // The strike-out bar sits at half the height of a small x. Without that figure in the
        // table, half an em is taken for the x height.
        const std::int64_t xHeight = os2 && os2->sxHeight > 0 ? os2->sxHeight : upem / 2;
        m_strikeRow = m_ascent - static_cast<std::int32_t>((xHeight * emY / upem / 2 + 32) / 64);
        m_underline = request.underline;
        m_strikeOut = request.strikeOut;
    }

    ~FreeTypeFont() override
    {
        // The face goes first: FT_Done_FreeType also releases the faces still open in its library,
        // so the other order would free this one twice.
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }

    std::int32_t HorizontalSize() const override { return static_cast<std::int32_t>(m_emX); }

    // Adds up the exact advances and rounds once at the end. Ten characters of 8.4 pixels measure
    // 84, where rounding each one would give 80.
    TextExtent Extent(const char16_t* text, std::size_t length) const override
    {
        std::int64_t pen = 0;
        for (std::size_t i = 0; i < length; ++i)
            pen += GlyphOf(text[i]).advance;
        return {WholePixels(pen), m_height};
    }

    void Draw(const char16_t* text, std::size_t length, std::int32_t x, std::int32_t y, std::uint8_t colour,
              const TextTarget& target) const override
    {
        // The clip rectangle is cut to the target here, and everything below writes only inside
        // these four bounds.
        const std::int32_t left = std::max(target.clipX, 0), top = std::max(target.clipY, 0);
        const std::int32_t right = std::min(target.clipX + target.clipWidth, target.width);
        const std::int32_t bottom = std::min(target.clipY + target.clipHeight, target.height);
        if (target.pixels == nullptr || left >= right || top >= bottom)
            return;
        const std::int64_t baseline = std::int64_t{y} + m_ascent;
        // Each glyph starts on the whole pixel nearest its exact position.
        // Its rows and columns are cut to the clip before the bits are read.
        std::int64_t pen = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const Glyph& g = GlyphOf(text[i]);
            const std::int64_t gx = std::int64_t{x} + WholePixels(pen) + g.left;
            const std::int64_t gy = baseline - g.top;
            // The pen moves before any of the tests that skip a glyph, so text to the left of the
            // clip still pushes the rest to its right place.
            pen += g.advance;
            // The glyph's own rows and columns that fall inside the clip. With the glyph's top at
            // row 3 and the clip's at row 5, r0 is 2 and the first two rows are left out.
            const std::int64_t r0 = std::max<std::int64_t>(0, top - gy);
            const std::int64_t r1 = std::min<std::int64_t>(g.rows, bottom - gy);
            const std::int64_t c0 = std::max<std::int64_t>(0, left - gx);
            const std::int64_t c1 = std::min<std::int64_t>(g.width, right - gx);
            if (c0 >= c1)
                continue;
            for (const Glyph::Run& run : g.runs) {
                if (run.row < r0)
                    continue;
                if (run.row >= r1)
                    break;
                const std::int64_t from = std::max<std::int64_t>(run.column, c0);
                const std::int64_t to = std::min<std::int64_t>(run.column + run.length, c1);
                // The test also guards the length: a negative difference cast to size_t would
                // become a huge one.
                if (from < to)
                    std::memset(target.pixels + (gy + run.row) * target.stride + gx + from, colour,
                                static_cast<std::size_t>(to - from));
            }
        }
        // Rounded as in Extent, so the bars are as wide as the measured text. They are drawn over
        // the whole run at once and therefore cross spaces too.
        const std::int64_t end = std::int64_t{x} + WholePixels(pen);
        auto bar = [&](std::int64_t row) {
            const std::int64_t from = std::max<std::int64_t>(x, left), to = std::min<std::int64_t>(end, right);
            for (std::int64_t r = std::max<std::int64_t>(row, top);
                 r < std::min<std::int64_t>(row + m_barThickness, bottom); ++r)
                for (std::int64_t c = from; c < to; ++c)
                    target.pixels[r * target.stride + c] = colour;
        };
        if (m_underline)
            bar(std::int64_t{y} + m_underlineRow);
        if (m_strikeOut)
            bar(std::int64_t{y} + m_strikeRow);
    }

private:
    // Rounds 16.16 to the nearest pixel by adding one half: 2.5 is 0x28000, plus 0x8000 makes
    // 0x30000, which gives 3.
    static std::int32_t WholePixels(std::int64_t fixed) { return static_cast<std::int32_t>((fixed + 0x8000) >> 16); }

    // Looks in the array for characters below 256, then in the map, and renders only when both
    // miss. The result is stored even if loading failed, so a bad character is not tried again on
    // each draw.
    const Glyph& GlyphOf(char16_t character) const
    {
        // The map's nodes stay put, so the common characters are kept by
        // address too, without a hash per character drawn.
        const bool latin = character < m_latin.size();
        if (latin && m_latin[character] != nullptr)
            return *m_latin[character];
        auto found = m_glyphs.find(character);
        if (found != m_glyphs.end())
            return found->second;
        Glyph glyph;
        // Monochrome hinting and rendering: every text pixel is the colour.
        if (FT_Load_Char(m_face, character, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0) {
            const FT_GlyphSlot slot = m_face->glyph;
            // The design advance at the exact horizontal size: hinting
            // rounds sizes to whole pixels per em (4 % at the smallest
            // cells), and the renderer fits its cells by scaling a measured
            // string, so spacing must follow the scale exactly.
            FT_Fixed units = 0;
            // The advance comes back in font units. Times m_emX it is in 26.6, and 1024 takes that
            // to 16.16. For 1229 units of 2048 at 8 pixels (m_emX 512) this is 314624, or about
            // 4.8 pixels.
            if (FT_Get_Advance(m_face, FT_Get_Char_Index(m_face, character), FT_LOAD_NO_SCALE, &units) == 0)
                glyph.advance = std::int64_t{units} * m_emX * 1024 / m_unitsPerEm;
            else
                glyph.advance = slot->linearHoriAdvance;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<std::int32_t>(slot->bitmap.width);
            glyph.rows = static_cast<std::int32_t>(slot->bitmap.rows);
            for (std::int32_t r = 0; r < glyph.rows; ++r) {
                // One bit per pixel, the leftmost in the top bit of each byte. Rows are pitch
                // bytes apart, which can be more than the width needs.
                const std::uint8_t* bits = slot->bitmap.buffer + r * slot->bitmap.pitch;
                auto set = [bits](std::int32_t c) { return (bits[c / 8] & (0x80 >> (c % 8))) != 0; };
                // Collects neighbouring set bits: a row of 01101110 becomes a run of 2 at column 1
                // and a run of 3 at column 4.
                for (std::int32_t c = 0; c < glyph.width;) {
                    if (!set(c)) {
                        ++c;
                        continue;
                    }
                    std::int32_t end = c + 1;
                    while (end < glyph.width && set(end))
                        ++end;
                    glyph.runs.push_back({r, c, end - c});
                    c = end;
                }
            }
        }
        const Glyph& made = m_glyphs.emplace(character, std::move(glyph)).first->second;
        if (latin)
            m_latin[character] = &made;
        return made;
    }

    FT_Library m_library;
    FT_Face m_face;
    std::int32_t m_height = 0;
    std::int64_t m_emX = 64;  // 26.6 pixels
    std::int64_t m_unitsPerEm = 2048;
    std::int32_t m_ascent = 0;
    std::int32_t m_barThickness = 1;
    std::int32_t m_underlineRow = 0;
    std::int32_t m_strikeRow = 0;
    bool m_underline = false;
    bool m_strikeOut = false;
    // Filled from const methods without a lock, which is why a font must stay with one thread.
    // Entries are not removed while the font lives, as m_latin points into this map.
    mutable std::unordered_map<char16_t, Glyph> m_glyphs;
    mutable std::array<const Glyph*, 256> m_latin{};
};

class FreeTypeFactory final : public FontFactory {
public:
    explicit FreeTypeFactory(std::string folder) : m_folder(std::move(folder)) {}

    std::unique_ptr<Font> CreateFont(const FontRequest& request) override
    {
        std::string family;
        // The face name must match exactly, including case.
        if (request.face == "Courier New")
            family = "LiberationMono";
        else if (request.face == "Arial")
            family = "LiberationSans";
        else
            return nullptr;
        const bool bold = request.weight >= 600;
        const char* style = bold ? (request.italic ? "BoldItalic" : "Bold") : (request.italic ? "Italic" : "Regular");
        const std::string path = m_folder + "/" + family + "-" + style + ".ttf";
        if (request.height <= 0)
            return nullptr;
        // A library per font: fonts are used from one thread each, and
        // FreeType's objects are not shared between threads.
        FT_Library library = nullptr;
        if (FT_Init_FreeType(&library) != 0)
            return nullptr;
        FT_Face face = nullptr;
        // The font does not exist yet at this point, so a failure has to release the library here.
        // On success the font takes over both handles.
        if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
            FT_Done_FreeType(library);
            LogMissingOnce(path);
            return nullptr;
        }
        return std::make_unique<FreeTypeFont>(library, face, request);
    }

private:
    std::string m_folder;
};

}  // namespace

const std::string& LiberationFolder()
{
    // Built on the first call, so it is ready even when used as a default argument during the
    // start-up of other static objects.
    static const std::string folder = "/usr/share/fonts/truetype/liberation2";
    return folder;
}

std::unique_ptr<FontFactory> MakeFreeTypeFontFactory(const std::string& folder)
{
    return std::make_unique<FreeTypeFactory>(folder);
}
