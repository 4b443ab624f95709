#include <gtest/gtest.h>

#include <SDL.h>
#include <cstdlib>
#include <memory>
#include <thread>

#include "DisplayWindow/DisplayWindow.hpp"
#include "Cabshell/Palette.hpp"
#include "Cabshell/Splash.hpp"
#include "Cabshell/WindowServices.hpp"

namespace {
struct IgnoreEvents : DisplayWindow::Events {
    int closes = 0;
    void OnClose() override { ++closes; }
    void OnKeyDown(std::uint32_t, bool) override {}
    void OnKeyUp(std::uint32_t) override {}
    void OnLeftButton(bool, int, int) override {}
    void OnRightButton(bool) override {}
    void OnMiddleButton(bool) override {}
    void OnWheel(int) override {}
};
}  // namespace

// The real paint path on the dummy video driver: what reaches the window's
// pixels is the frame buffer seen through the palette.
TEST(DisplayWindow, HeadlessPaintShowsTheSplashThroughThePalette)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto frame = std::make_unique<FrameBuffer>();
    Splash splash(*frame);
    splash.Redraw(true);
    splash.SetProgress(1, 100);

    DisplayWindow window;
    ASSERT_TRUE(window.Open(*frame));
    EXPECT_TRUE(window.Headless());
    window.Paint();
    EXPECT_TRUE(frame->TakeDirty().Empty());

    SDL_Window* sdlWindow = SDL_GetWindowFromID(1);
    ASSERT_NE(sdlWindow, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 480);
    EXPECT_STREQ(SDL_GetWindowTitle(sdlWindow), "KX3 Display");

    SDL_Renderer* renderer = SDL_GetRenderer(sdlWindow);
    ASSERT_NE(renderer, nullptr);
    const auto& palette = DisplayPalette();
    struct Probe {
        int x, y;
    } probes[] = {{0, 0}, {300, 200}, {225, 357}, {230, 365}, {558, 365}, {799, 479}};
    for (const auto& p : probes) {
        Uint32 pixel = 0;
        SDL_Rect one{p.x, p.y, 1, 1};
        ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        const auto& c = palette[frame->At(p.x, p.y)];
        EXPECT_EQ((pixel >> 16) & 0xFF, c.red) << p.x << "," << p.y;
        EXPECT_EQ((pixel >> 8) & 0xFF, c.green) << p.x << "," << p.y;
        EXPECT_EQ(pixel & 0xFF, c.blue) << p.x << "," << p.y;
    }

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    IgnoreEvents events;
    window.PumpEvents(events, 100);
    EXPECT_EQ(events.closes, 1);
    window.Close();
}

// A cursor request from another thread is applied on the window's next pump.
TEST(DisplayWindow, CursorRequestsApplyOnThePump)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto frame = std::make_unique<FrameBuffer>();
    DisplayWindow window;
    ASSERT_TRUE(window.Open(*frame));
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    IgnoreEvents events;
    std::thread requester([] { RequestCursor(true); });
    requester.join();
    window.PumpEvents(events, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
    EXPECT_EQ(TakeCursorRequest(), -1);  // taken by the pump
    RequestCursor(false);
    window.PumpEvents(events, 0);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window.Close();
}

// The window is the panel: black with the backlight off, dimmer at a lower
// level, and the palette's own colours at full light again.
TEST(DisplayWindow, ThePaintedPixelsFollowTheBacklight)
{
    struct Case {
        bool on;
        std::uint32_t level;
        std::uint32_t white;  // what white becomes
    };
    const Case cases[] = {{true, 255, 0xFFFFFFFFu}, {false, 255, 0xFF000000u}, {true, 0, 0xFF000000u},
                          // Through the gamma: a quarter of the light looks about half as bright.
                          {true, 64, 0xFF888888u}, {true, 127, 0xFFBABABAu}};
    for (const Case& c : cases)
        EXPECT_EQ(DisplayWindow::LitPixel(0xFFFFFFFFu, c.on, c.level), c.white) << c.on << " " << c.level;
    EXPECT_EQ(DisplayWindow::LitPixel(0xFF204060u, true, 64), 0xFF112233u) << "each channel alike";

    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto frame = std::make_unique<FrameBuffer>();
    Splash splash(*frame);
    splash.Redraw(true);
    DisplayWindow window;
    ASSERT_TRUE(window.Open(*frame));
    window.Paint();
    // The window's id depends on the windows opened before it.
    SDL_Renderer* renderer = nullptr;
    for (Uint32 id = 1; id < 64 && renderer == nullptr; ++id)
        if (SDL_Window* sdlWindow = SDL_GetWindowFromID(id))
            renderer = SDL_GetRenderer(sdlWindow);
    ASSERT_NE(renderer, nullptr);
    const auto& palette = DisplayPalette();
    const auto& c = palette[frame->At(300, 200)];
    const Uint32 full = 0xFF000000u | Uint32(c.red) << 16 | Uint32(c.green) << 8 | c.blue;
    const auto shown = [&] {
        Uint32 pixel = 0;
        SDL_Rect one{300, 200, 1, 1};
        EXPECT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0);
        return pixel;
    };
    EXPECT_EQ(shown(), full);
    // Nothing in the frame changed: the light alone paints the window again.
    window.SetBacklight(false, 255);
    window.Paint();
    EXPECT_EQ(shown(), 0xFF000000u);
    window.SetBacklight(true, 64);
    window.Paint();
    EXPECT_EQ(shown(), DisplayWindow::LitPixel(full, true, 64));
    window.SetBacklight(true, 255);
    window.Paint();
    EXPECT_EQ(shown(), full);
    window.Close();
}
