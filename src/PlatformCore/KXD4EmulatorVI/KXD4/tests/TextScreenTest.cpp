#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "BuildPaths.hpp"
#include "KXD4/FwLang.hpp"
#include "KXD4/FwRaster.hpp"
#include "KXD4/FwTexts.hpp"
#include "LanguageFolder.hpp"
#include "RasterFixture.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kX = 10;
constexpr int kY = 96;
// The bytes of a column around a font-16 line drawn at kY.
constexpr int kFirstByte = 11;
constexpr int kByteCount = 5;

class TextScreenTest : public RasterFixture, protected LanguageFiles {
protected:
    // Draws a text item as the screens do: its string in its drawing code's
    // font at (kX, kY); the columns it covers.
    Bytes DrawItem(std::uint16_t number, std::string* drawn = nullptr)
    {
        std::uint8_t item[10];
        const char* text = LangGetItem(number, 0, item);
        EXPECT_NE(text, nullptr) << number;
        if (text == nullptr)
            return {};
        if (drawn != nullptr)
            *drawn = text;
        Bytes record = {0x80, static_cast<std::uint8_t>(std::strlen(text) + 1), 0x14};
        record.insert(record.end(), text, text + std::strlen(text));
        gGfxFont = static_cast<std::uint8_t>(item[4] | item[5] << 8);
        EXPECT_EQ(gGfxFont, 16);
        Pen(kX, kY);
        GfxDrawText(record.data());
        return Columns(kX, GfxTextWidth(text, 16), kFirstByte, kByteCount);
    }
    // What the glyph table says the text looks like: each glyph's columns
    // and one spacing column, in the same byte window.
    static Bytes FromGlyphs(const std::string& text)
    {
        Bytes out;
        for (const char c : text) {
            const std::uint8_t* glyph = kProportionalGlyphs[0][2][static_cast<std::uint8_t>(c)];
            const int bytesPerColumn = glyph[0];
            for (int column = 0; column <= glyph[1]; ++column)
                for (int b = 0; b < kByteCount; ++b) {
                    const int inGlyph = kFirstByte + b - kY / 8;
                    const bool inside = column < glyph[1] && inGlyph >= 0 && inGlyph < bytesPerColumn;
                    out.push_back(inside ? glyph[2 + bytesPerColumn * column + inGlyph] : 0);
                }
        }
        return out;
    }
    static Bytes Golden(const std::string& name)
    {
        std::ifstream in(std::string(KXD4_GOLDEN_DIR) + "/" + name);
        Bytes out;
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream words(line.substr(line.find(':') + 1));
            unsigned byte = 0;
            while (words >> std::hex >> byte)
                out.push_back(static_cast<std::uint8_t>(byte));
        }
        return out;
    }
};

TEST_F(TextScreenTest, AShippedTextDrawsInFont16AsItsGoldenColumns)
{
    InstallShipped();
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(LangSelect(1), 1);
    std::string text;
    const Bytes columns = DrawItem(kTxtCalibrationDone, &text);
    EXPECT_EQ(text, "Calibration done");
    const Bytes golden = Golden("calibration_done_font16.txt");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(columns, golden);
    EXPECT_EQ(columns, FromGlyphs(text));
}

TEST_F(TextScreenTest, WithAnotherLanguageSelectedATextOnlyLanguageOneHasStillDraws)
{
    InstallShipped();
    lan::Language german;
    german.number = 2;
    german.code = static_cast<std::uint16_t>('d' << 8 | 'e');
    german.name = "Deutsch";
    german.records.push_back({kTxtSecondaryDisplay, 2, {{16, 0, 0, "Zweitanzeige"}}});
    Write(german);
    ASSERT_EQ(LangInit(), 0);
    ASSERT_EQ(LangSelect(2), 1);
    eeImage[EE_LANGUAGE] = 2;

    std::string text;
    EXPECT_EQ(DrawItem(kTxtCalibrationDone, &text), Golden("calibration_done_font16.txt"));
    EXPECT_EQ(text, "Calibration done");

    SetUp();
    const Bytes own = DrawItem(kTxtSecondaryDisplay, &text);
    EXPECT_EQ(text, "Zweitanzeige");
    EXPECT_EQ(own, FromGlyphs(text));
}

}  // namespace
