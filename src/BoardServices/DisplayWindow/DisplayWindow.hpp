#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Cabshell/FrameBuffer.hpp"

// The program's one window: 800 x 480, titled "KX3 Display". The frame buffer
// of palette indexes is converted to the window's pixels on paint. Without a
// display the same code runs on SDL's dummy video driver, so every paint path
// also runs headless.
class DisplayWindow {
public:
    struct Events {
        virtual ~Events() = default;
        virtual void OnClose() = 0;
        virtual void OnKeyDown(std::uint32_t virtualKey, bool repeat) = 0;
        virtual void OnKeyUp(std::uint32_t virtualKey) = 0;
        virtual void OnLeftButton(bool pressed, int x, int y) = 0;
        virtual void OnRightButton(bool pressed) = 0;
        virtual void OnMiddleButton(bool pressed) = 0;
        virtual void OnWheel(int delta) = 0;
    };

    static constexpr const char* kTitle = "KX3 Display";

    DisplayWindow();
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Chooses the dummy driver when no display is reachable, opens the window.
    bool Open(FrameBuffer& frame);
    void Close();
    bool Headless() const { return m_headless; }

    // Waits at most timeoutMs for input (0: does not wait) and dispatches
    // everything pending.
    void PumpEvents(Events& events, int timeoutMs);
    // Ends the current or next wait of the window's loop: any thread may call
    // Wake, a signal handler only WakeFromSignal. A drawing into the frame
    // buffer wakes it by itself. Headless, the loop waits on WakeDescriptor
    // (readable once woken) and clears it with TakeWake.
    void Wake();
    void WakeFromSignal();
    int WakeDescriptor() const;
    void TakeWake();
    // Copies the frame buffer's dirty area to the screen.
    void Paint();
    // The panel's backlight as the window shows it: black while off, else
    // each colour scaled by the perceived brightness of level (0..255).
    // Any thread; the whole window is painted again.
    void SetBacklight(bool on, std::uint32_t level);
    static std::uint32_t LitPixel(std::uint32_t argb, bool on, std::uint32_t level);

    // The key table, for --help: host key name and the bezel key it gives.
    static std::string KeyTableText();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    FrameBuffer* m_frame = nullptr;
    bool m_headless = false;
};
