// Writes the emulated display's glyph tables, width tables and icons as one
// C++ source. Proportional fonts come from a sans face, numeric fonts from a
// mono face, both rendered by FreeType in monochrome mode; icons come from
// text files of '#' (set) and '.' (clear) rows, top row first: the image,
// a blank line, then the mask. The widths are taken from the generated
// glyphs and checked against them again before anything is written.
//
// Usage: kxd4glyphs --sans FILE --mono FILE --out FILE ICON_FILE...

#include <ft2build.h>
#include FT_FREETYPE_H

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Record = std::vector<std::uint8_t>;

struct Failure {
    std::string what;
};

[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

// A monochrome image with its placement: rows top-down, left offset and top
// above the baseline in pixels, and the advance.
struct Image {
    int width = 0;
    int rows = 0;
    int left = 0;
    int top = 0;
    int advance = 0;
    std::vector<bool> bits;
    bool At(int x, int r) const { return bits[static_cast<std::size_t>(r) * width + x]; }
};

class Face {
public:
    Face(FT_Library library, const std::string& path)
    {
        if (FT_New_Face(library, path.c_str(), 0, &m_face) != 0)
            Fail("cannot open font " + path);
    }
    ~Face() { FT_Done_Face(m_face); }
    Face(const Face&) = delete;
    Face& operator=(const Face&) = delete;

    void SetSize(int pixels)
    {
        if (FT_Set_Pixel_Sizes(m_face, 0, static_cast<FT_UInt>(pixels)) != 0)
            Fail("cannot set pixel size");
    }
    bool Has(std::uint32_t codePoint) const { return FT_Get_Char_Index(m_face, codePoint) != 0; }

    Image Render(std::uint32_t codePoint)
    {
        if (FT_Load_Char(m_face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) != 0)
            Fail("cannot render code point " + std::to_string(codePoint));
        const FT_GlyphSlot slot = m_face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.rows != 0)
            Fail("glyph not rendered in monochrome mode");
        Image image;
        image.width = static_cast<int>(bitmap.width);
        image.rows = static_cast<int>(bitmap.rows);
        image.left = slot->bitmap_left;
        image.top = slot->bitmap_top;
        image.advance = static_cast<int>(slot->advance.x >> 6);
        image.bits.resize(static_cast<std::size_t>(image.width) * image.rows);
        for (int r = 0; r < image.rows; ++r) {
            const unsigned char* row = bitmap.buffer + r * bitmap.pitch;
            for (int x = 0; x < image.width; ++x)
                image.bits[static_cast<std::size_t>(r) * image.width + x] = (row[x / 8] & (0x80 >> (x % 8))) != 0;
        }
        return image;
    }

private:
    FT_Face m_face = nullptr;
};

// Column bits of a record: line 0 (the lowest) in the first byte's top bit.
void SetLine(Record& record, int column, int line)
{
    const int bytes = record[0];
    record[2 + static_cast<std::size_t>(column) * bytes + line / 8] |= static_cast<std::uint8_t>(0x80 >> (line % 8));
}

Record EmptyRecord(int bytesPerColumn, int columns)
{
    Record record(2 + static_cast<std::size_t>(bytesPerColumn) * columns, 0);
    record[0] = static_cast<std::uint8_t>(bytesPerColumn);
    record[1] = static_cast<std::uint8_t>(columns);
    return record;
}

// Places the image with its baseline at line `baseline`, offset by `shift`
// columns; lines at or above `height` are cut.
void Place(Record& record, const Image& image, int shift, int baseline, int height)
{
    for (int r = 0; r < image.rows; ++r) {
        const int line = baseline + image.top - 1 - r;
        if (line < 0 || line >= height)
            continue;
        for (int x = 0; x < image.width; ++x) {
            const int column = shift + x;
            if (image.At(x, r) && column >= 0 && column < record[1])
                SetLine(record, column, line);
        }
    }
}

// ---- Proportional fonts ----

struct ProportionalFont {
    int number;
    int normal;
    int tall;
};
constexpr ProportionalFont kProportional[3] = {{12, 12, 15}, {14, 14, 16}, {16, 16, 16}};
constexpr const char* kCodePages[3] = {"ISO-8859-1", "ISO-8859-5", "ISO-8859-7"};

// Glyphs 0-31, reached by the '^' escapes; 14, 15 and 16 are the display's
// blank, decimal point and group separator.
constexpr std::uint32_t kOwnSymbols[32] = {
    0x25A1, 0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2195, 0x2022, 0x25CA, 0x25A0, 0x25B2,
    0x25BA, 0x25BC, 0x25C4, ' ',    '.',    ',',    0x25CB, 0x25CF, 0x221A, 0x221E, 0x2248,
    0x2260, 0x2264, 0x2265, 0x00B1, 0x00B0, 0x00B5, 0x2211, 0x2126, 0x2206, 0x2030};

// The code point of each byte of a code page, 0 where it names none.
std::array<std::uint32_t, 256> DecodeCodePage(const char* page)
{
    std::array<std::uint32_t, 256> out{};
    iconv_t cd = iconv_open("UTF-32LE", page);
    if (cd == reinterpret_cast<iconv_t>(-1))
        Fail(std::string("iconv has no ") + page);
    for (int byte = 32; byte < 256; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        unsigned char result[4] = {};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(result);
        std::size_t inLeft = 1;
        std::size_t outLeft = 4;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && outLeft == 0)
            out[byte] = result[0] | result[1] << 8 | result[2] << 16 | static_cast<std::uint32_t>(result[3]) << 24;
    }
    iconv_close(cd);
    return out;
}

// The largest pixel size at which printable ASCII fits the normal cell, and
// the baseline (the deepest descent) at that size.
void FitCell(Face& face, int height, int& size, int& baseline)
{
    for (size = height + 4; size > 4; --size) {
        face.SetSize(size);
        int ascent = 0;
        int descent = 0;
        for (std::uint32_t c = 33; c < 127; ++c) {
            const Image image = face.Render(c);
            if (image.rows == 0)
                continue;
            ascent = std::max(ascent, image.top);
            descent = std::max(descent, image.rows - image.top);
        }
        if (ascent + descent <= height) {
            baseline = descent;
            return;
        }
    }
    Fail("no pixel size fits a cell of " + std::to_string(height));
}

Record ProportionalGlyph(Face& face, std::uint32_t codePoint, int baseline, int height)
{
    if (codePoint == 0 || (codePoint >= 0x7F && codePoint < 0xA0) || !face.Has(codePoint))
        codePoint = codePoint == 0xA0 ? ' ' : (face.Has(0x25A1) ? 0x25A1 : '?');
    const Image image = face.Render(codePoint);
    const int shift = std::max(0, -image.left);
    const int columns = std::clamp(std::max(image.advance - 1, shift + image.left + image.width), 1, 254);
    Record record = EmptyRecord(2, columns);
    Place(record, image, shift + image.left, baseline, height);
    return record;
}

// ---- Numeric fonts ----

struct NumericFont {
    int number;
    int height;
    int cell;
};
constexpr NumericFont kNumeric[3] = {{46, 14, 11}, {48, 16, 12}, {52, 20, 15}};
constexpr std::uint32_t kNumericCodes[16] = {'0', '1', '2', '3', '4', '5', '6', '7',
                                             '8', '9', ' ', '.', ',', '+', '-', '?'};

std::vector<Record> NumericGlyphs(Face& face, const NumericFont& font)
{
    const int columns = font.cell - 1;
    int size = font.height + 8;
    int baseline = 1;
    for (; size > 4; --size) {
        face.SetSize(size);
        int top = 0;
        int widest = 0;
        for (std::uint32_t c : kNumericCodes) {
            const Image image = face.Render(c);
            if (c >= '0' && c <= '9')
                top = std::max(top, image.top);
            widest = std::max(widest, image.width);
        }
        const Image comma = face.Render(',');
        baseline = std::max(1, comma.rows - comma.top);
        if (top + baseline <= font.height && widest <= columns - 1)
            break;
    }
    if (size <= 4)
        Fail("no pixel size fits numeric font " + std::to_string(font.number));
    std::vector<Record> out;
    for (std::uint32_t c : kNumericCodes) {
        const Image image = face.Render(c);
        Record record = EmptyRecord((font.height + 7) / 8, columns);
        Place(record, image, (columns - image.width) / 2, baseline, font.height);
        out.push_back(record);
    }
    return out;
}

// ---- Icons ----

struct Icon {
    std::string name;
    Record image;
    Record mask;
};

Record RowsToRecord(const std::vector<std::string>& rows, const std::string& file)
{
    const int height = static_cast<int>(rows.size());
    const int width = static_cast<int>(rows.front().size());
    if (height > 40 || width > 200)
        Fail(file + ": an icon is at most 200 x 40");
    Record record = EmptyRecord((height + 7) / 8, width);
    for (int r = 0; r < height; ++r) {
        if (static_cast<int>(rows[r].size()) != width)
            Fail(file + ": rows of different lengths");
        for (int x = 0; x < width; ++x) {
            if (rows[r][x] == '#')
                SetLine(record, x, height - 1 - r);
            else if (rows[r][x] != '.')
                Fail(file + ": only '#' and '.' draw an icon");
        }
    }
    return record;
}

Icon ReadIcon(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        Fail("cannot read " + path);
    std::vector<std::vector<std::string>> blocks(1);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty()) {
            if (!blocks.back().empty())
                blocks.emplace_back();
            continue;
        }
        blocks.back().push_back(line);
    }
    if (blocks.back().empty())
        blocks.pop_back();
    if (blocks.size() != 2)
        Fail(path + ": an icon is its image, a blank line and its mask");
    if (blocks[0].size() != blocks[1].size() || blocks[0].front().size() != blocks[1].front().size())
        Fail(path + ": the mask has another shape than the image");
    const std::size_t slash = path.find_last_of('/');
    return {path.substr(slash == std::string::npos ? 0 : slash + 1), RowsToRecord(blocks[0], path),
            RowsToRecord(blocks[1], path)};
}

// ---- Output ----

void WriteArray(std::ostream& out, const std::string& name, const Record& record)
{
    out << "const std::uint8_t " << name << "[] = {";
    for (std::size_t i = 0; i < record.size(); ++i)
        out << (i % 24 == 0 ? "\n    " : " ") << static_cast<int>(record[i]) << ',';
    out << "\n};\n";
}

// Every glyph's record must be whole, and its width its columns plus one.
void Check(const std::vector<Record>& glyphs, const std::array<std::uint8_t, 256>* widths, int bytesPerColumn,
           const std::string& what)
{
    for (std::size_t code = 0; code < glyphs.size(); ++code) {
        const Record& g = glyphs[code];
        if (g.size() < 2 || g[0] != bytesPerColumn || g.size() != 2 + static_cast<std::size_t>(g[0]) * g[1])
            Fail(what + ": glyph " + std::to_string(code) + " is not a whole record");
        if (widths != nullptr && (*widths)[code] != g[1] + 1)
            Fail(what + ": width of glyph " + std::to_string(code) + " is not its columns + 1");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::string sans;
    std::string mono;
    std::string outPath;
    std::vector<std::string> icons;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sans" && i + 1 < argc)
            sans = argv[++i];
        else if (arg == "--mono" && i + 1 < argc)
            mono = argv[++i];
        else if (arg == "--out" && i + 1 < argc)
            outPath = argv[++i];
        else
            icons.push_back(arg);
    }
    if (sans.empty() || mono.empty() || outPath.empty()) {
        std::cerr << "usage: kxd4glyphs --sans FILE --mono FILE --out FILE ICON_FILE...\n";
        return 2;
    }
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        std::cerr << "kxd4glyphs: FreeType does not start\n";
        return 1;
    }
    int status = 0;
    try {
        if (icons.size() != 21)
            Fail("21 icon files are needed, got " + std::to_string(icons.size()));
        std::ostringstream out;
        out << "// Generated by kxd4glyphs from the Liberation fonts and the icon sources: do not edit.\n"
               "#include \"KXD4/FwRaster.hpp\"\n\nnamespace {\n\n";
        std::ostringstream tables;

        Face sansFace(library, sans);
        std::array<std::array<std::array<std::uint8_t, 256>, 3>, 3> widths{};
        std::array<int, 3> sizes{};
        std::array<int, 3> baselines{};
        for (int f = 0; f < 3; ++f)
            FitCell(sansFace, kProportional[f].normal, sizes[f], baselines[f]);
        tables << "const std::uint8_t* const kProportionalGlyphs[kGlyphSets][kProportionalFonts][256] = {\n";
        for (int set = 0; set < 3; ++set) {
            const std::array<std::uint32_t, 256> page = DecodeCodePage(kCodePages[set]);
            tables << "  {\n";
            for (int f = 0; f < 3; ++f) {
                sansFace.SetSize(sizes[f]);
                std::vector<Record> glyphs;
                for (int code = 0; code < 256; ++code) {
                    const std::uint32_t cp = code < 32 ? kOwnSymbols[code] : page[code];
                    // Codes below 128 stay in the normal cell, the others may use the tall one.
                    const int height = code < 128 ? kProportional[f].normal : kProportional[f].tall;
                    glyphs.push_back(ProportionalGlyph(sansFace, cp, baselines[f], height));
                    widths[set][f][code] = static_cast<std::uint8_t>(glyphs.back()[1] + 1);
                }
                const std::string what = "set " + std::to_string(set) + " font " + std::to_string(kProportional[f].number);
                Check(glyphs, &widths[set][f], 2, what);
                tables << "    {";
                for (int code = 0; code < 256; ++code) {
                    const std::string name =
                        "p" + std::to_string(set) + "_" + std::to_string(kProportional[f].number) + "_" + std::to_string(code);
                    WriteArray(out, name, glyphs[code]);
                    tables << (code % 8 == 0 ? "\n      " : " ") << name << ',';
                }
                tables << "\n    },\n";
            }
            tables << "  },\n";
        }
        tables << "};\n\n";

        Face monoFace(library, mono);
        tables << "const std::uint8_t* const kNumericGlyphs[kNumericFonts][16] = {\n";
        for (const NumericFont& font : kNumeric) {
            const std::vector<Record> glyphs = NumericGlyphs(monoFace, font);
            Check(glyphs, nullptr, (font.height + 7) / 8, "numeric font " + std::to_string(font.number));
            tables << "  {";
            for (std::size_t g = 0; g < glyphs.size(); ++g) {
                if (glyphs[g][1] + 1 != font.cell)
                    Fail("numeric font " + std::to_string(font.number) + ": a glyph is not its cell wide");
                const std::string name = "n" + std::to_string(font.number) + "_" + std::to_string(g);
                WriteArray(out, name, glyphs[g]);
                tables << ' ' << name << ',';
            }
            tables << " },\n";
        }
        tables << "};\n\n";

        tables << "const std::uint8_t kWidthTables[kGlyphSets][kProportionalFonts][256] = {\n";
        for (const auto& set : widths) {
            tables << "  {\n";
            for (const auto& font : set) {
                tables << "    {";
                for (int code = 0; code < 256; ++code)
                    tables << (code % 24 == 0 ? "\n      " : " ") << static_cast<int>(font[code]) << ',';
                tables << "\n    },\n";
            }
            tables << "  },\n";
        }
        tables << "};\n\n";

        std::sort(icons.begin(), icons.end());
        tables << "const GfxIcon kIcons[kIconCount] = {\n";
        for (std::size_t i = 0; i < icons.size(); ++i) {
            const Icon icon = ReadIcon(icons[i]);
            WriteArray(out, "icon" + std::to_string(i + 1), icon.image);
            WriteArray(out, "icon" + std::to_string(i + 1) + "_mask", icon.mask);
            tables << "    {icon" << i + 1 << ", icon" << i + 1 << "_mask},  // " << icon.name << '\n';
        }
        tables << "};\n";

        out << "}  // namespace\n\n" << tables.str();
        std::ofstream file(outPath, std::ios::binary | std::ios::trunc);
        file << out.str();
        if (!file)
            Fail("cannot write " + outPath);
    } catch (const Failure& failure) {
        std::cerr << "kxd4glyphs: " << failure.what << '\n';
        std::remove(outPath.c_str());
        status = 1;
    }
    FT_Done_FreeType(library);
    return status;
}
