#include "Cabshell/WindowServices.hpp"

#include <atomic>

namespace {
std::atomic<FrameBuffer*> g_frame{nullptr};
std::atomic<int> g_pendingCursor{-1};
std::atomic<bool> g_cursorRequested{false};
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
