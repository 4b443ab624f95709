#pragma once

#include <cstdint>
#include <mutex>

#include "Cabshell/FrameBuffer.hpp"

// The start-up picture with its progress bar, drawn into the window's frame
// buffer. The system manager moves the bar through the boot phases.
class Splash {
public:
    static constexpr int kPictureWidth = 640;
    static constexpr int kPictureHeight = 480;
    static constexpr int kPictureX = 80;

    static constexpr int kBarX = 225;
    static constexpr int kBarY = 357;
    static constexpr int kBarWidth = 337;
    static constexpr int kBarHeight = 17;
    static constexpr int kFillX = 228;
    static constexpr int kFillY = 360;
    static constexpr int kFillWidth = 331;
    static constexpr int kFillRows = 11;

    static constexpr std::uint8_t kBorderIndex = 65;
    static constexpr std::uint8_t kInnerIndex = 1;
    static constexpr std::uint8_t kStartFillIndex = 65;
    static constexpr std::uint8_t kResetFillIndex = 221;

    explicit Splash(FrameBuffer& frame) : m_frame(frame) {}

    // Phase 1 board start-up, 2 applications, 3 done, 4 shut-down.
    void SetProgress(int phase, int value, const char* text = nullptr);
    void Redraw(bool drawBar);
    void ResetProgress();

    int Position() const;
    std::uint8_t FillIndex() const;

    // Palette index of the built-in picture at (x, y) of the picture.
    static std::uint8_t PicturePixel(int x, int y);

private:
    void DrawBarFrame();
    void DrawFill(int target);

    FrameBuffer& m_frame;
    // The system manager moves the bar from its thread while the window
    // resets it on close: position and colour change under this lock.
    mutable std::mutex m_lock;
    int m_position = 0;
    std::uint8_t m_fillIndex = kStartFillIndex;
};

// The one splash of the program's window; the free functions below act on it
// and do nothing while none is installed.
void SplashInstall(Splash* splash);
void SplashSetProgress(int phase, int value, const char* text = nullptr);
void SplashRedraw(bool drawBar);
void SplashResetProgress();
