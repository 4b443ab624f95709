#include "Cabshell/WindowServices.hpp"

#include <atomic>

namespace {
std::atomic<FrameBuffer*> g_frame{nullptr};
std::atomic<int> g_pendingCursor{-1};
std::atomic<bool> g_cursorRequested{false};
std::atomic<bool> g_mousePresent{false};
std::atomic<int> g_pendingShape{-1};
}  // namespace

void RegisterWindowFrameBuffer(FrameBuffer* frame) { g_frame = frame; }

FrameBuffer* GetWindowDC() { return g_frame.load(); }

void RequestCursor(bool show)
{
    g_cursorRequested = show;
    g_pendingCursor = show ? 1 : 0;
}

int TakeCursorRequest() { return g_pendingCursor.exchange(-1); }

bool IsCursorRequested() { return g_cursorRequested.load(); }

void SetMousePresent(bool present) { g_mousePresent = present; }

bool IsMousePresent() { return g_mousePresent.load(); }

void RequestCursorShape(CursorShape shape) { g_pendingShape = static_cast<int>(shape); }

int TakeCursorShapeRequest() { return g_pendingShape.exchange(-1); }
