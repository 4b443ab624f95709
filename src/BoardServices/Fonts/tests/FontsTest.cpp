/*
 * Checks both font factories through the public interface by drawing into small in-memory canvases
 * and inspecting their pixels. The FreeType tests need the Liberation files in the default folder,
 * and they test limits and proportions rather than exact glyph shapes. The fake font's results are
 * exact and are compared number by number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Fonts/Font.hpp"
#include "TestSupport/OutputCapture.hpp"

namespace {

// An 8-bit target that starts out as all zeros, so the tests draw in other colours and count 0 as
// untouched.
struct Canvas {
    int width, height;
    std::vector<std::uint8_t> pixels;
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w * h), 0) {}
    // A negative clip size stands for the full width or height. The target points into pixels, so
    // the canvas must outlive it.
    TextTarget Target(int clipX = 0, int clipY = 0, int clipW = -1, int clipH = -1)
    {
        return {pixels.data(), width, width, height, clipX, clipY, clipW < 0 ? width : clipW,
                clipH < 0 ? height : clipH};
    }
    int Count(std::uint8_t colour) const
    {
        int n = 0;
        for (std::uint8_t p : pixels)
            n += p == colour;
        return n;
    }
};

// Takes the width in whole pixels and converts it to 1/64. Width 0 stays 0 and asks for the face's
// own proportions.
FontRequest Request(const char* face, int height, int width = 0)
{
    FontRequest r;
    r.face = face;
    r.height = height;
    r.horizontalSize = width * 64;
    return r;
}

TEST(FreeTypeFonts, FacesAndFiles)
{
    auto factory = MakeFreeTypeFontFactory();
    EXPECT_NE(factory->CreateFont(Request("Courier New", 16)), nullptr);
    EXPECT_NE(factory->CreateFont(Request("Arial", 16)), nullptr);
    EXPECT_EQ(factory->CreateFont(Request("Times New Roman", 16)), nullptr);
    EXPECT_EQ(factory->CreateFont(Request("Arial", 0)), nullptr);

    // A missing file fails creation and is logged once, however often asked.
    auto missing = MakeFreeTypeFontFactory("/nonexistent/fonts");
    // The capture has to start before the first request, since a path is reported once in the
    // whole process and the message would otherwise be missed.
    testsupport::OutputCapture capture;
    EXPECT_EQ(missing->CreateFont(Request("Arial", 16)), nullptr);
    EXPECT_EQ(missing->CreateFont(Request("Arial", 16)), nullptr);
    EXPECT_EQ(capture.Count("cannot load font file /nonexistent/fonts/LiberationSans-Regular.ttf"), 1u);
}

TEST(FreeTypeFonts, MonochromeGlyphsInTheCell)
{
    auto factory = MakeFreeTypeFontFactory();
    for (const char* face : {"Courier New", "Arial"}) {
        SCOPED_TRACE(face);
        auto font = factory->CreateFont(Request(face, 24));
        ASSERT_NE(font, nullptr);
        // The last three characters lie outside ASCII, and the Cyrillic and Greek ones also
        // outside the font's array of 256, so both ways of caching are used.
        const std::u16string text = u"Hgjy\u00e9\u0416\u03a9";  // Latin, Cyrillic, Greek
        const TextExtent extent = font->Extent(text.data(), text.size());
        EXPECT_EQ(extent.height, 24);
        EXPECT_GT(extent.width, 0);
        Canvas canvas(extent.width + 8, 40);
        font->Draw(text.data(), text.size(), 4, 8, 9, canvas.Target());
        EXPECT_GT(canvas.Count(9), 0);
        // Only the background and the text colour may occur, which shows that no edge was smoothed
        // into other palette indexes.
        EXPECT_EQ(canvas.Count(0) + canvas.Count(9), canvas.width * canvas.height);
        // Everything inside the cell rows and the run's columns.
        for (int y = 0; y < canvas.height; ++y)
            for (int x = 0; x < canvas.width; ++x)
                if (canvas.pixels[y * canvas.width + x] == 9) {
                    // The text was drawn at y 8 with a cell of 24 rows, so rows 8 to 31 are
                    // allowed. The columns get 2 pixels of slack on the right, as a glyph's shape
                    // may reach past its advance.
                    ASSERT_TRUE(y >= 8 && y < 32) << x << "," << y;
                    ASSERT_TRUE(x >= 4 && x < 4 + extent.width + 2) << x << "," << y;
                }
        // The clip rectangle holds.
        Canvas clipped(extent.width + 8, 40);
        // This clip allows columns 10 to 29 and rows 12 to 19.
        font->Draw(text.data(), text.size(), 4, 8, 9, clipped.Target(10, 12, 20, 8));
        for (int y = 0; y < clipped.height; ++y)
            for (int x = 0; x < clipped.width; ++x)
                if (clipped.pixels[y * clipped.width + x] == 9) {
                    ASSERT_TRUE(x >= 10 && x < 30 && y >= 12 && y < 20) << x << "," << y;
                }
    }
    // Mono advances are whole pixels and equal for every Courier character.
    auto mono = factory->CreateFont(Request("Courier New", 16, 8));
    ASSERT_NE(mono, nullptr);
    EXPECT_EQ(mono->Extent(u"iiii", 4).width, mono->Extent(u"WWWW", 4).width);
}

TEST(FreeTypeFonts, WidthScalesAndBars)
{
    auto factory = MakeFreeTypeFontFactory();
    auto narrow = factory->CreateFont(Request("Arial", 32, 8));
    auto wide = factory->CreateFont(Request("Arial", 32, 16));
    const std::u16string text = u"abcdefghij";
    const int a = narrow->Extent(text.data(), text.size()).width, b = wide->Extent(text.data(), text.size()).width;
    // The height is the same in both, so the width alone must follow the requested em width. The
    // tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(b, 2 * a, a * 0.1);

    FontRequest plain = Request("Courier New", 24, 12);
    // Runs the same check for each bar by choosing the flag through a pointer to member.
    for (auto set : {&FontRequest::underline, &FontRequest::strikeOut}) {
        FontRequest styled = plain;
        styled.*set = true;
        Canvas base(200, 40), barred(200, 40);
        factory->CreateFont(plain)->Draw(u"a c", 3, 0, 0, 4, base.Target());
        factory->CreateFont(styled)->Draw(u"a c", 3, 0, 0, 4, barred.Target());
        // The text is the same in both canvases and a bar only sets pixels, so the styled one must
        // have more.
        EXPECT_GT(barred.Count(4), base.Count(4));
        // The bar runs under the space as well.
        int inSpace = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 13; x < 23; ++x)
                inSpace += barred.pixels[y * 200 + x] == 4;
        EXPECT_GT(inSpace, 0);
    }
}

TEST(FakeFonts, WidthsKerningAndBoxes)
{
    FakeFontMetrics metrics;
    metrics.widths[static_cast<unsigned char>('i')] = 3;
    metrics.kerning = -2;
    // The factory is a temporary and is gone after this line; the font works from its own copy of
    // the metrics.
    auto font = MakeFakeFontFactory(metrics)->CreateFont(Request("Courier New", 10, 6));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Extent(u"ab", 2).width, 12);
    // 6 + 3 + 6, with the narrower width given to "i".
    EXPECT_EQ(font->Extent(u"aib", 3).width, 15);
    EXPECT_EQ(font->Extent(u"AV", 2).width, 10);
    EXPECT_EQ(font->Extent(u"VA", 2).width, 12);
    EXPECT_EQ(font->Extent(u"a", 1).height, 10);
    Canvas canvas(30, 12);
    font->Draw(u"a V", 3, 1, 1, 7, canvas.Target());
    // Two boxes of 5 x 9 pixels; the space between them draws nothing.
    EXPECT_EQ(canvas.Count(7), 2 * 5 * 9);
    EXPECT_EQ(canvas.pixels[1 * 30 + 1], 7);
    EXPECT_EQ(canvas.pixels[1 * 30 + 6], 0);   // box is one pixel narrower than the advance
    // 1 + 6 + 6 = 13. The kerning does not apply, as the character before V is a space.
    EXPECT_EQ(canvas.pixels[1 * 30 + 13], 7);  // V after the space
}

}  // namespace
