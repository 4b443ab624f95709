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
