#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>

// The window's 800 x 480 frame buffer of 8-bit palette indexes, top row first.
// Whoever draws marks the rectangle it changed; the window copies the dirty
// area to the screen on its next paint.
class FrameBuffer {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 480;
    static constexpr int kStride = kWidth;

    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
        bool Empty() const { return width <= 0 || height <= 0; }
    };

    std::uint8_t* Pixels() { return m_pixels.data(); }
    const std::uint8_t* Pixels() const { return m_pixels.data(); }
    std::uint8_t At(int x, int y) const { return m_pixels[static_cast<std::size_t>(y) * kStride + x]; }
    void SetPixel(int x, int y, std::uint8_t index);
    void FillRect(int x, int y, int width, int height, std::uint8_t index);

    // Adds a rectangle to the area waiting to be painted.
    void Invalidate(const Rect& r);
    // Called, on the drawing thread, when a rectangle starts a new dirty
    // area: the window waits for this rather than looking for work.
    void SetDirtyObserver(std::function<void()> observer);
    void InvalidateAll() { Invalidate({0, 0, kWidth, kHeight}); }
    // Returns and clears the area waiting to be painted.
    Rect TakeDirty();

    // Held by whoever draws (the system manager moves the splash bar from its
    // own thread) and by the paint that copies pixels to the screen, so a
    // paint never shows half a drawing.
    std::mutex& DrawLock() { return m_drawLock; }

private:
    std::array<std::uint8_t, kWidth * kHeight> m_pixels{};
    std::mutex m_dirtyLock;
    std::mutex m_drawLock;
    Rect m_dirty;
    std::function<void()> m_dirtyObserver;  // guarded by m_dirtyLock
};
