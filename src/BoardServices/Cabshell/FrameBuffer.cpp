/*
 * Draws clipped pixels and rectangles and gathers changed areas into one dirty rectangle until the
 * painter takes it. The drawing methods neither lock nor mark anything dirty: the caller holds
 * DrawLock() and calls Invalidate itself.
 */
#include "Cabshell/FrameBuffer.hpp"

#include <algorithm>

void FrameBuffer::SetPixel(int x, int y, std::uint8_t index)
{
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight)
        return;
    m_pixels[static_cast<std::size_t>(y) * kStride + x] = index;
}

void FrameBuffer::FillRect(int x, int y, int width, int height, std::uint8_t index)
{
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // Clips to the frame: x = -10 with width 30 fills columns 0 to 19.
    int x1 = std::min(x + width, kWidth), y1 = std::min(y + height, kHeight);
    for (int row = y0; row < y1; ++row)
        std::fill(m_pixels.begin() + row * kStride + x0, m_pixels.begin() + row * kStride + x1, index);
}

void FrameBuffer::Invalidate(const Rect& r)
{
    if (r.Empty())
        return;
    std::unique_lock<std::mutex> guard(m_dirtyLock);
    if (m_dirty.Empty()) {
        m_dirty = r;
        // The observer is copied and called after unlocking, so it may itself call TakeDirty or
        // Invalidate without deadlock.
        std::function<void()> observer = m_dirtyObserver;
        guard.unlock();
        if (observer)
            observer();
        return;
    }
    // Grows to the bounding box of both areas: {10, 10, 20, 20} and {100, 50, 10, 10} give {10,
    // 10, 100, 50}.
    int x0 = std::min(m_dirty.x, r.x), y0 = std::min(m_dirty.y, r.y);
    int x1 = std::max(m_dirty.x + m_dirty.width, r.x + r.width);
    int y1 = std::max(m_dirty.y + m_dirty.height, r.y + r.height);
    m_dirty = {x0, y0, x1 - x0, y1 - y0};
}

FrameBuffer::Rect FrameBuffer::TakeDirty()
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    Rect r = m_dirty;
    // Emptying the area also makes the next Invalidate notify the observer again.
    m_dirty = {};
    return r;
}

void FrameBuffer::SetDirtyObserver(std::function<void()> observer)
{
    std::lock_guard<std::mutex> guard(m_dirtyLock);
    m_dirtyObserver = std::move(observer);
}
