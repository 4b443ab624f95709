/*
 * Draws the frame rate overlay on small surfaces and compares every pixel with a reference built
 * from FillRect and DrawText. The caller's average carries the smoothing from one call to the
 * next, so the order of the draws matters. The second test checks the display switch by its flag
 * and its logged lines.
 */
#include <gtest/gtest.h>

#include "TestSupport/OutputCapture.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"

namespace {

using vtgaltest::Count;
using vtgaltest::Surface;

constexpr std::uint8_t kScene = 100;

TEST(FpsOverlay, ShowsTheSmoothedRateInsideItsBoxOnly)
{
    testsupport::OutputCapture quiet;
    VTGALWin32 surface = Surface(200, 40, kScene);
    surface.SetClipRect(10, 5, 150, 30);
    float average = 0;
    // Each call keeps 0.8 of the old average and adds 0.2 of 1000 / milliseconds: 10 ms gives 0 +
    // 20 = 20, then 20 ms gives 16 + 10 = 26.
    VTDrawFps(surface, average, 10);
    EXPECT_FLOAT_EQ(average, 20.0f);
    VTDrawFps(surface, average, 20);
    EXPECT_FLOAT_EQ(average, 0.8f * 20.0f + 0.2f * 50.0f);
    EXPECT_EQ(surface.GetClipRect(), VTRect(10, 5, 150, 30)) << "the pass's clip stays";

    // The box holds the text as the renderer draws it there, white on black.
    VTGALWin32 expected = Surface(200, 40, kScene);
    expected.FillRect(0, 0, 0, kVTFpsWidth, kVTFpsHeight);
    expected.DrawText("fps:  26.00", 0, 0, kVTFpsWidth, kVTFpsHeight, 3, 0, 1, 0, 0, 0, false, false);
    EXPECT_GT(Count(expected, 1), 0);
    for (int y = 0; y < surface.GetHeight(); ++y)
        for (int x = 0; x < surface.GetWidth(); ++x)
            ASSERT_EQ(surface.GetPixel(x, y), expected.GetPixel(x, y)) << x << "," << y;

    average = 0;
    VTDrawFps(surface, average, 0);
    EXPECT_FLOAT_EQ(average, 200.0f) << "a pass under a millisecond counts as 1000 frames per second";
}

TEST(FpsOverlay, TheDebugCommandsSwitchIt)
{
    testsupport::OutputCapture output;
    VTSetFpsDisplay(true);
    EXPECT_TRUE(VTIsFpsDisplayShown());
    VTSetFpsDisplay(false);
    EXPECT_FALSE(VTIsFpsDisplayShown());
    EXPECT_EQ(output.Text(), "VT: SHOW frames per second\nVT: HIDE frames per second\n");
}

}  // namespace
