/*
 * Tests the surface itself: creation, clipping, fills, patterns, blends and blits, then the static
 * services around it, which are copying to the window's frame buffer, the busy cursor and the back
 * buffer lock. Surface tests draw pixels whose values encode their position, so one read tells
 * which source pixel arrived. The window tests follow a picture from a back buffer through the
 * registered FrameBuffer to the SDL renderer. Cursor and lock state is shared by the whole
 * process, so those tests reset or destroy it around their own work.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "Cabshell/BusyCursor.hpp"
#include "Cabshell/FrameBuffer.hpp"
#include "Cabshell/Palette.hpp"
#include "Cabshell/WindowServices.hpp"
#include "DisplayWindow/DisplayWindow.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "VTGAL/VTGALTables.hpp"
#include "VTGAL/VTGALWin32.hpp"
#include "VTGALTestSupport.hpp"

namespace {

using vtgaltest::Count;
using vtgaltest::Surface;

// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership of the object; it must not be deleted here.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);


// An 8 x 8 pattern whose pixel (x, y) is 8y + x.
std::unique_ptr<VTGALWin32> Pattern()
{
    auto p = std::make_unique<VTGALWin32>();
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
    // function has to return one.
    EXPECT_TRUE(p->Create(8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p->Point(static_cast<std::uint8_t>(8 * y + x), x, y);
    return p;
}

TEST(VTGALSurface, CreateSizesAndClip)
{
    VTGALWin32 s;
    EXPECT_FALSE(s.IsValid());
    // A size of 0 is raised to 1, and rows are padded to a multiple of 4 bytes: width 1 gives
    // stride 4, and width 13 below gives 16.
    ASSERT_TRUE(s.Create(0, 0));
    EXPECT_EQ(s.GetWidth(), 1);
    EXPECT_EQ(s.GetHeight(), 1);
    EXPECT_EQ(s.GetStride(), 4);
    ASSERT_TRUE(s.Create(13, 3));
    EXPECT_EQ(s.GetStride(), 16);
    EXPECT_EQ(s.GetClipRect(), VTRect(0, 0, 13, 3));
    // A refused Create leaves the surface invalid; the 13 by 3 pixels from before are not kept.
    EXPECT_FALSE(s.Create(-1, 5));
    EXPECT_FALSE(s.IsValid());
    EXPECT_FALSE(s.Create(0x7FFFFFFF, 0x7FFFFFFF));

    // Initial data must already have padded rows: width 5 needs 8 bytes a row, so pixel (4, 1) is
    // byte 8 + 4 = 12.
    std::vector<std::uint8_t> initial(8 * 2);
    for (std::size_t i = 0; i < initial.size(); ++i)
        initial[i] = static_cast<std::uint8_t>(i);
    ASSERT_TRUE(s.Create(5, 2, initial.data()));
    EXPECT_EQ(s.GetPixel(4, 1), 12);  // rows are 8 bytes apart

    // The clip is cut to the surface. Columns -3 to 2 leave 0 to 2, and the height of 100 becomes
    // 2.
    s.SetClipRect(-3, -3, 6, 100);
    EXPECT_EQ(s.GetClipRect(), VTRect(0, 0, 3, 2));
    EXPECT_EQ(s.GetTextClipRect(), VTRect(0, 0, 3, 2));
    s.SetPixelClipRect(VTRect(1, 0, 2, 2));
    // Intersecting narrows the current pixel clip instead of replacing it: columns 1 to 2 remain,
    // and of rows 0 to 1 only row 1.
    s.IntersectPixelClipRect(0, 1, 10, 10);
    EXPECT_EQ(s.GetClipRect(), VTRect(1, 1, 2, 1));
    EXPECT_EQ(s.GetTextClipRect(), VTRect(0, 0, 3, 2));  // only SetClipRect moves the text clip
}

TEST(VTGALSurface, PrimitivesOnASurfaceWithoutPixelsLogAndDrawNothing)
{
    VTGALWin32 none;
    VTGALWin32 source = Surface(4, 4);
    const VTPoint points[2] = {{0, 0}, {3, 3}};
    struct Case {
        const char* line;
        std::function<void()> call;
    };
    // The full output must match, so each call may log just once. Polyline reports under Line's
    // name. The last case runs on a valid surface: a StretchBlit with destination width 0 gives
    // the same message as one without pixels.
    const Case cases[] = {
        {"VTGAL: ERROR - Point() called on invalid surface.\n", [&] { none.Point(1, 0, 0); }},
        {"VTGAL: ERROR - FillRect() called on invalid surface.\n", [&] { none.FillRect(1, 0, 0, 2, 2); }},
        {"VTGAL: ERROR - AlphaBlendRect() called on invalid surface.\n", [&] { none.AlphaBlendRect(0, 0, 0, 2, 2); }},
        {"VTGAL: ERROR - DitherRect() called on invalid surface, or invalid params.\n",
         [&] { none.DitherRect(1, 0, 0, 2, 2); }},
        {"VTGAL: ERROR - Blit(pBuffer) called on invalid surface, or invalid params.\n",
         [&] {
             const std::uint8_t b[16] = {};
             none.Blit(b, sizeof b);
         }},
        {"VTGAL: ERROR - Blit() called on invalid surface.\n", [&] { none.Blit(0, 0, 2, 2, source, 0, 0); }},
        {"VTGAL: ERROR - StretchBlit() called on invalid surface.\n",
         [&] { none.StretchBlit(0, 0, 2, 2, source, 0, 0, 4, 4); }},
        {"VTGAL: ERROR - Line() called on invalid surface.\n", [&] { none.Line(1, 0, 0, 3, 3, 1, ~0u); }},
        {"VTGAL: ERROR - Rect() called on invalid surface.\n", [&] { none.Rect(1, 0, 0, 3, 3, 1, ~0u, 0); }},
        {"VTGAL: ERROR - Line() called on invalid surface.\n",
         [&] { none.Polyline(1, 0, 0, 2, points, false, 1, ~0u); }},
        {"VTGAL: ERROR - StretchBlit() called on invalid surface.\n",
         [&] { source.StretchBlit(0, 0, 0, 2, source, 0, 0, 4, 4); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each case keeps the output of earlier calls out of the comparison.
        testsupport::OutputCapture capture;
        c.call();
        EXPECT_EQ(capture.Text(), c.line);
    }
}

TEST(VTGALSurface, FillsClipAndEmptyFillsAreSilent)
{
    VTGALWin32 s = Surface(10, 10);
    testsupport::OutputCapture capture;
    // Unlike StretchBlit, these three treat a zero or negative size as nothing to do and log no
    // error.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 5}, {5, -3}}) {
        s.FillRect(7, 2, 2, w, h);
        s.AlphaBlendRect(0, 2, 2, w, h);
        s.DitherRect(7, 2, 2, w, h);
    }
    EXPECT_EQ(capture.Text(), "");
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(s.GetPixel(x, y), 0);

    s.SetClipRect(2, 2, 4, 4);
    // The huge rectangle is cut to the clip, columns and rows 2 to 5.
    s.FillRect(7, -100, -100, 1000, 1000);
    EXPECT_EQ(s.GetPixel(1, 2), 0);
    EXPECT_EQ(s.GetPixel(2, 2), 7);
    EXPECT_EQ(s.GetPixel(5, 5), 7);
    EXPECT_EQ(s.GetPixel(6, 5), 0);
    // Point returns whether it drew. (6, 6) is just past the clip, and (5, 5) is its last pixel.
    EXPECT_FALSE(s.Point(3, 6, 6));
    EXPECT_TRUE(s.Point(3, 5, 5));
    // A pixel clip set past the surface still never reaches outside it.
    s.SetPixelClipRect(VTRect(-5, -5, 100, 100));
    // The new pixel clip replaces the 4 by 4 one from above, so this fill reaches the far corner
    // (9, 9).
    s.FillRect(9, -5, -5, 100, 100);
    EXPECT_EQ(s.GetPixel(9, 9), 9);
}

TEST(VTGALSurface, PatternIsAnchoredAtTheSurfaceOrigin)
{
    auto pattern = Pattern();
    VTGALWin32 s = Surface(40, 40);
    s.FillRect(0, 3, 5, 10, 6, pattern.get());
    EXPECT_EQ(s.GetPixel(3, 5), 8 * 5 + 3);  // pattern pixel (3, 5)
    // An adjacent fill continues where the first ended.
    s.FillRect(0, 13, 5, 10, 6, pattern.get());
    // This block lies below the other two. Together the three fills cover columns 3 to 22 and rows
    // 5 to 16, and no seam may show in the pattern.
    s.FillRect(0, 3, 11, 20, 6, pattern.get());
    for (int y = 5; y < 17; ++y)
        for (int x = 3; x < 23; ++x)
            ASSERT_EQ(s.GetPixel(x, y), 8 * (y % 8) + x % 8) << x << "," << y;
    // A pattern without pixels fills with the colour.
    VTGALWin32 empty;
    s.FillRect(200, 0, 0, 2, 2, &empty);
    EXPECT_EQ(s.GetPixel(1, 1), 200);
}

TEST(VTGALSurface, DitherAndBlend)
{
    VTGALWin32 s = Surface(6, 6, 1);
    // Dithering colours the pixels whose x + y is odd and leaves the others as they were.
    s.DitherRect(12, 0, 0, 6, 6);
    EXPECT_EQ(s.GetPixel(0, 0), 1);
    EXPECT_EQ(s.GetPixel(1, 0), 12);
    EXPECT_EQ(s.GetPixel(0, 1), 12);
    EXPECT_EQ(s.GetPixel(1, 1), 1);
    // Parity is the surface's, not the rectangle's.
    VTGALWin32 t = Surface(6, 6, 1);
    t.DitherRect(12, 1, 0, 3, 1);
    EXPECT_EQ(t.GetPixel(1, 0), 12);
    EXPECT_EQ(t.GetPixel(2, 0), 1);
    EXPECT_EQ(t.GetPixel(3, 0), 12);

    VTGALWin32 b = Surface(4, 1, 0);
    b.Point(12, 1, 0);
    b.Point(200, 2, 0);
    // Each pixel is replaced by the table's entry for its old value. Colour 0 selects the black
    // table here, whereas AlphaBlendTriangle uses the white one for 0, so the two calls can't
    // share one colour mapping.
    b.AlphaBlendRect(0, 0, 0, 3, 1);
    const auto& black = VTGALBlendTable(VTBlend::Black);
    EXPECT_EQ(b.GetPixel(0, 0), black[0]);
    EXPECT_EQ(b.GetPixel(1, 0), black[12]);
    EXPECT_EQ(b.GetPixel(2, 0), black[200]);
    EXPECT_EQ(b.GetPixel(3, 0), 0);  // outside the rectangle
    // Colour 77 selects the white table; the pixel still holds 0 because the first blend stopped
    // before column 3.
    b.AlphaBlendRect(77, 3, 0, 1, 1);
    EXPECT_EQ(b.GetPixel(3, 0), VTGALBlendTable(VTBlend::White)[0]);
}

TEST(VTGALSurface, BlitsClipBothSides)
{
    // Pixel (x, y) holds 10y + x + 1, so values run from 1 to 34 and differ from the background
    // 99.
    VTGALWin32 source = Surface(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            source.Point(static_cast<std::uint8_t>(10 * y + x + 1), x, y);

    VTGALWin32 s = Surface(6, 6, 99);
    s.SetClipRect(1, 1, 5, 5);
    s.Blit(0, 0, 4, 4, source, 0, 0);
    EXPECT_EQ(s.GetPixel(0, 0), 99);
    EXPECT_EQ(s.GetPixel(1, 1), 12);  // the source start moved with the clip
    EXPECT_EQ(s.GetPixel(3, 3), 34);

    // Past the source's right and bottom edge nothing is read.
    VTGALWin32 t = Surface(6, 6, 99);
    // From (2, 2) only 2 by 2 source pixels are left. They fill (0, 0) to (1, 1), and the rest of
    // the 6 by 6 request keeps its 99.
    t.Blit(0, 0, 6, 6, source, 2, 2);
    EXPECT_EQ(t.GetPixel(1, 1), 34);
    EXPECT_EQ(t.GetPixel(2, 0), 99);
    EXPECT_EQ(t.GetPixel(0, 2), 99);
    // A source start outside the source moves the destination instead.
    VTGALWin32 u = Surface(6, 6, 99);
    u.Blit(0, 0, 4, 4, source, -1, -2);
    EXPECT_EQ(u.GetPixel(0, 0), 99);
    // Source pixel (0, 0), value 1, lands one column right and two rows down.
    EXPECT_EQ(u.GetPixel(1, 2), 1);

    // Transparency skips the key colour.
    VTGALWin32 v = Surface(4, 4, 99);
    // Value 12 is source pixel (1, 1), so that destination pixel keeps 99 while its neighbour gets
    // 13.
    v.Blit(0, 0, 4, 4, source, 0, 0, true, 12);
    EXPECT_EQ(v.GetPixel(1, 1), 99);
    EXPECT_EQ(v.GetPixel(2, 1), 13);

    // The buffer form checks the buffer's length.
    VTGALWin32 w = Surface(3, 2, 0);
    // Rows of width 3 are padded to 4 bytes, so two rows need 8. A length of 7 is refused as a
    // whole and logged, not copied in part.
    const std::uint8_t rows[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    testsupport::OutputCapture capture;
    w.Blit(rows, 7);
    EXPECT_EQ(w.GetPixel(0, 0), 0);
    EXPECT_TRUE(capture.Contains("Blit(pBuffer)"));
    w.Blit(rows, 8);
    EXPECT_EQ(w.GetPixel(2, 1), 6);
}

TEST(VTGALSurface, StretchBlitSamplesIn16Dot16)
{
    // Each column holds its own number, so a pixel read after stretching names the source column
    // it came from.
    VTGALWin32 source = Surface(100, 100);
    for (int x = 0; x < 100; ++x)
        source.Line(static_cast<std::uint8_t>(x), x, 0, x, 99, 1, ~0u);

    VTGALWin32 s = Surface(200, 200, 255);
    s.SetClipRect(10, 0, 190, 200);
    // 100 columns stretched to 200 advance half a source column per pixel, 0x8000 in 16.16.
    // Clipping 10 columns must skip 10 x 0.5 = 5 source columns: pixel 10 reads 5.0, 11 reads 5.5
    // and truncates to 5, and 12 reads 6.
    s.StretchBlit(0, 0, 200, 200, source, 0, 0, 100, 100);
    EXPECT_EQ(s.GetPixel(9, 0), 255);
    EXPECT_EQ(s.GetPixel(10, 0), 5);  // starts at source column sx + 5
    EXPECT_EQ(s.GetPixel(11, 0), 5);
    EXPECT_EQ(s.GetPixel(12, 0), 6);
    EXPECT_EQ(s.GetPixel(199, 199), 99);

    // A source rectangle reaching past the source is cut, not read.
    VTGALWin32 t = Surface(50, 10, 255);
    // The scale is 1:1, but the source has only columns 90 to 99 and rows 95 to 99 left. So 10 by
    // 5 pixels are written and the rest keeps 255.
    t.StretchBlit(0, 0, 50, 10, source, 90, 95, 50, 10);
    EXPECT_EQ(t.GetPixel(9, 0), 99);
    EXPECT_EQ(t.GetPixel(10, 0), 255);
    EXPECT_EQ(t.GetPixel(0, 5), 255);

    VTGALWin32 u = Surface(4, 4, 255);
    // Sampling starts at column 3. The first pixel is copied, and the second has the key value 4
    // and is skipped.
    u.StretchBlit(0, 0, 4, 4, source, 3, 0, 4, 4, true, 4);
    EXPECT_EQ(u.GetPixel(0, 0), 3);
    EXPECT_EQ(u.GetPixel(1, 0), 255);
}

// Gives each window test its own frame buffer and registers it for BlitToScreen. Registration
// passes a raw pointer while the fixture keeps ownership, so TearDown must clear it before the
// buffer is destroyed; otherwise the global would point at freed memory.
class VTGALWindow : public ::testing::Test {
protected:
    void SetUp() override { RegisterWindowFrameBuffer(frame.get()); }
    void TearDown() override { RegisterWindowFrameBuffer(nullptr); }
    std::unique_ptr<FrameBuffer> frame = std::make_unique<FrameBuffer>();
};

TEST_F(VTGALWindow, BlitToScreenCopiesExactlyTheRectangle)
{
    VTGALWin32 back = Surface(800, 480, 0);
    back.FillRect(12, 100, 50, 20, 10);
    back.FillRect(9, 0, 0, 800, 10);
    // Taking the dirty area also clears it, so the next take reports only what the blit below
    // changed.
    frame->TakeDirty();

    // The rectangle lies inside the patch of colour 12, so the pixels around it would be 12 too if
    // the copy went one too far.
    ASSERT_TRUE(VTGALWin32::BlitToScreen(105, 52, 10, 5, back, 105, 52));
    EXPECT_EQ(frame->At(105, 52), 12);
    EXPECT_EQ(frame->At(114, 56), 12);
    EXPECT_EQ(frame->At(104, 52), 0);
    EXPECT_EQ(frame->At(115, 52), 0);
    EXPECT_EQ(frame->At(105, 57), 0);
    EXPECT_EQ(frame->At(0, 0), 0);  // the rest of the back buffer stays behind
    const FrameBuffer::Rect dirty = frame->TakeDirty();
    EXPECT_EQ(dirty.x, 105);
    EXPECT_EQ(dirty.y, 52);
    EXPECT_EQ(dirty.width, 10);
    EXPECT_EQ(dirty.height, 5);

    // Clipped to both sides.
    ASSERT_TRUE(VTGALWin32::BlitToScreen(790, -5, 50, 10, back, 0, 0));
    const FrameBuffer::Rect clipped = frame->TakeDirty();
    EXPECT_EQ(clipped.x, 790);
    EXPECT_EQ(clipped.y, 0);
    EXPECT_EQ(clipped.width, 10);
    EXPECT_EQ(clipped.height, 5);
    EXPECT_EQ(frame->At(790, 0), 9);
    EXPECT_EQ(frame->At(790, 5), 0);
    // A source start past the back buffer's right edge leaves nothing to copy, which returns
    // false, as does a missing frame buffer below.
    EXPECT_FALSE(VTGALWin32::BlitToScreen(0, 0, 10, 10, back, 800, 0));

    RegisterWindowFrameBuffer(nullptr);
    EXPECT_FALSE(VTGALWin32::BlitToScreen(0, 0, 10, 10, back, 0, 0));
}

TEST_F(VTGALWindow, HeadlessPaintShowsThePaletteColours)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    VTGALWin32 back = Surface(800, 480, 0);
    const std::uint8_t colours[] = {1, 12, 104, 214, 239, 255};
    for (int i = 0; i < 6; ++i)
        back.FillRect(colours[i], 10 * i, 0, 10, 10);
    // SDL reads SDL_VIDEODRIVER when its video subsystem starts, so the variable has to be set
    // before the window opens.
    DisplayWindow window;
    ASSERT_TRUE(window.Open(*frame));
    window.Paint();
    ASSERT_TRUE(VTGALWin32::BlitToScreen(0, 0, 60, 10, back, 0, 0));
    // The window has already painted once, so this second Paint must pick up the pixels changed
    // since then.
    window.Paint();

    // SDL numbers windows from 1. This lookup finds the right one only if no other window was
    // created before it in the same video session.
    SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1));
    ASSERT_NE(renderer, nullptr);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(int{colours[i]});
        Uint32 pixel = 0;
        // Reads one pixel from the middle of each 10 by 10 square, at x = 5, 15, 25 and so on,
        // away from the borders between colours.
        SDL_Rect one{10 * i + 5, 5, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        const auto& c = DisplayPalette()[colours[i]];
        EXPECT_EQ((pixel >> 16) & 0xFF, c.red);
        EXPECT_EQ((pixel >> 8) & 0xFF, c.green);
        EXPECT_EQ(pixel & 0xFF, c.blue);
    }
    window.Close();
}

TEST(VTGALBusyCursor, TheSequence)
{
    BusyCursorReset();
    // Drops a request left by an earlier test. Taking returns -1 for none, 1 for show and 0 for
    // hide, and clears the request.
    TakeCursorRequest();
    VTGALWin32::SetBusyCursorEnabled(true);
    EXPECT_EQ(TakeCursorRequest(), -1);  // nothing asked for yet
    // Requests are counted: two starts and one end leave 1, so the cursor stays up, and
    // UpdateBusyCursor keeps it while the count is above 0.
    VTGALWin32::BusyCursor(true);
    VTGALWin32::BusyCursor(true);
    VTGALWin32::BusyCursor(false);
    EXPECT_TRUE(VTGALWin32::IsBusyCursorShown());
    EXPECT_EQ(TakeCursorRequest(), 1);
    VTGALWin32::UpdateBusyCursor();
    EXPECT_TRUE(VTGALWin32::IsBusyCursorShown());
    VTGALWin32::BusyCursor(false);
    EXPECT_TRUE(VTGALWin32::IsBusyCursorShown());  // hidden by the render loop, not at once
    VTGALWin32::UpdateBusyCursor();
    EXPECT_FALSE(VTGALWin32::IsBusyCursorShown());
    EXPECT_EQ(TakeCursorRequest(), 0);
    VTGALWin32::BusyCursor(false);
    EXPECT_EQ(BusyCursorCount(), 0);  // never below 0

    // Disabled: counted, not shown; enabling with a count shows it at once.
    VTGALWin32::SetBusyCursorEnabled(false);
    VTGALWin32::BusyCursor(true);
    EXPECT_FALSE(VTGALWin32::IsBusyCursorShown());
    EXPECT_EQ(BusyCursorCount(), 1);
    VTGALWin32::SetBusyCursorEnabled(true);
    EXPECT_TRUE(VTGALWin32::IsBusyCursorShown());
    EXPECT_TRUE(IsCursorRequested());
    // Disabling hides the cursor at once, without UpdateBusyCursor and although the count is still
    // 1.
    VTGALWin32::SetBusyCursorEnabled(false);
    EXPECT_FALSE(VTGALWin32::IsBusyCursorShown());
    EXPECT_FALSE(IsCursorRequested());
    BusyCursorReset();
}

TEST(VTGALBusyCursor, RequestsFromManyThreads)
{
    BusyCursorReset();
    VTGALWin32::SetBusyCursorEnabled(true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            // Every thread ends only what it began, so the count never has to be held at 0 and a
            // lost update would show in the final count.
            for (int i = 0; i < 2000; ++i) {
                VTGALWin32::BusyCursor(true);
                VTGALWin32::UpdateBusyCursor();
                VTGALWin32::BusyCursor(false);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(BusyCursorCount(), 0);
    // The last end may leave the cursor up, because hiding is left to UpdateBusyCursor.
    VTGALWin32::UpdateBusyCursor();
    EXPECT_FALSE(VTGALWin32::IsBusyCursorShown());
    BusyCursorReset();
}

TEST(VTGALBackBuffer, LockIsExclusive)
{
    // Creates the mutex behind LockBackBuffer, so it has to run before the threads start.
    // DestroyShared follows only after all of them have joined.
    VTGALWin32::InitializeShared();
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                VTGALWin32::LockBackBuffer(true);
                // fetch_add returns the value before adding, so anything but 0 means another
                // thread is between lock and unlock.
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                // The count goes down while the lock is still held; after the unlock, the next
                // thread could enter and see a false overlap.
                inside.fetch_sub(1);
                VTGALWin32::LockBackBuffer(false);
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(overlap.load());
    VTGALWin32::DestroyShared();
    VTGALWin32::LockBackBuffer(true);  // without the mutex nothing happens
    VTGALWin32::LockBackBuffer(false);
}

}  // namespace
