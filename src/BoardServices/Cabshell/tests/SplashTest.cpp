#include <gtest/gtest.h>

#include <memory>

#include "Cabshell/Palette.hpp"
#include "Cabshell/Splash.hpp"

namespace {

struct SplashFixture : ::testing::Test {
    std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
    Splash splash{*frame};
    void SetUp() override { splash.Redraw(true); }
};

int FillWidthOfRow(const FrameBuffer& f, int y, std::uint8_t fill)
{
    int w = 0;
    while (Splash::kFillX + w < Splash::kFillX + Splash::kFillWidth && f.At(Splash::kFillX + w, y) == fill)
        ++w;
    return w;
}

}  // namespace

TEST(Palette, FixedColoursCubeAndDisplayEntries)
{
    const auto& p = DisplayPalette();
    struct Case {
        int index;
        int r, g, b;
    } cases[] = {
        {0, 0, 0, 0},         {1, 255, 255, 255},   {2, 0, 153, 0},       {7, 204, 204, 204},
        {9, 0, 0, 255},       {12, 255, 0, 0},      {15, 0, 0, 153},      {16, 0, 0, 0},
        {17, 0, 0, 51},       {22, 0, 51, 0},       {52, 51, 0, 0},       {65, 51, 102, 51},
        {221, 255, 204, 51}, {230, 255, 255, 204}, {231, 255, 255, 255}, {232, 255, 255, 182},
        {237, 52, 110, 26},   {249, 0, 0, 25},      {254, 66, 254, 254},  {255, 66, 254, 254},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(p[c.index].red, c.r) << c.index;
        EXPECT_EQ(p[c.index].green, c.g) << c.index;
        EXPECT_EQ(p[c.index].blue, c.b) << c.index;
    }
}

TEST_F(SplashFixture, BarFrameHasBorderAndInnerRows)
{
    for (int y = 357; y < 374; ++y) {
        bool border = y <= 359 || y >= 371;
        for (int x = 225; x < 225 + 337; ++x) {
            std::uint8_t want = (border || x < 228 || x >= 559) ? 65 : 1;
            ASSERT_EQ(frame->At(x, y), want) << x << "," << y;
        }
    }
    // Just outside the frame the picture shows.
    EXPECT_EQ(frame->At(224, 360), Splash::PicturePixel(224 - 80, 360));
    EXPECT_EQ(frame->At(562, 360), Splash::PicturePixel(562 - 80, 360));
    EXPECT_EQ(frame->At(300, 356), Splash::PicturePixel(300 - 80, 356));
    EXPECT_EQ(frame->At(300, 374), Splash::PicturePixel(300 - 80, 374));
}

TEST_F(SplashFixture, SideBandsRepeatThePicturesTopRow)
{
    for (int y : {0, 23, 24, 239, 479})
        for (int x = 0; x < 80; ++x) {
            ASSERT_EQ(frame->At(x, y), Splash::PicturePixel(x, 0)) << x << "," << y;
            ASSERT_EQ(frame->At(720 + x, y), Splash::PicturePixel(x, 0)) << x << "," << y;
        }
    EXPECT_EQ(frame->At(80 + 10, 200), Splash::PicturePixel(10, 200));
}

TEST_F(SplashFixture, ProgressTargetsAndFillWidthsPerPhase)
{
    struct Step {
        int phase, value;
        int position;  // position after the call
    } steps[] = {
        {1, 0, 25}, {1, 100, 40}, {2, 0, 45}, {2, 10, 50}, {2, 5, 50},  // never backwards
        {2, 50, 70}, {2, 100, 70},                                       // phase 2 at 100 does not move
        {2, 98, 94}, {3, 0, 100},
    };
    for (const auto& s : steps) {
        splash.SetProgress(s.phase, s.value);
        EXPECT_EQ(splash.Position(), s.position) << s.phase << "/" << s.value;
        if (s.position < 100) {
            int want = s.position * 331 / 100 + 1;
            for (int y = 360; y <= 370; ++y)
                ASSERT_EQ(FillWidthOfRow(*frame, y, 65), want) << s.position << " row " << y;
        }
    }
    EXPECT_EQ(FillWidthOfRow(*frame, 365, 65), 331);
    EXPECT_EQ(splash.FillIndex(), 221);
}

TEST_F(SplashFixture, ResetRedrawsInTheResetColour)
{
    splash.SetProgress(1, 0);
    splash.ResetProgress();
    EXPECT_EQ(splash.Position(), 0);
    splash.Redraw(true);
    splash.SetProgress(4, 0, "Exiting ...");  // shut-down phase draws nothing
    EXPECT_EQ(frame->At(228, 365), 1);
    splash.SetProgress(2, 0);
    EXPECT_EQ(FillWidthOfRow(*frame, 365, 221), 45 * 331 / 100 + 1);
}

TEST_F(SplashFixture, DirtyAreaCoversWhatChanged)
{
    frame->TakeDirty();
    splash.SetProgress(1, 0);
    auto r = frame->TakeDirty();
    EXPECT_EQ(r.x, 228);
    EXPECT_EQ(r.y, 360);
    EXPECT_EQ(r.width, 331);
    EXPECT_EQ(r.height, 11);
    splash.SetProgress(3, 0);
    r = frame->TakeDirty();
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 480);
}
