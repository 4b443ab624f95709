#pragma once

#include "Cabshell/FrameBuffer.hpp"

// What the rest of the program may ask of the one window from any thread.

// The frame buffer the window paints from; whoever draws into the window
// copies into it (under its DrawLock) and invalidates what it changed. The
// program registers its own; tests register theirs. Null until registered.
void RegisterWindowFrameBuffer(FrameBuffer* frame);
FrameBuffer* GetWindowDC();

// Show (true) or hide the wait cursor. The request is kept until the window
// applies it on its next pump; the last request wins.
void RequestCursor(bool show);
// For the window: the pending request (1 show, 0 hide), or -1 when none.
int TakeCursorRequest();
// Whether the last request asked for the cursor (the state headless runs keep).
bool IsCursorRequested();

// Whether a mouse can point at the window: it runs on a real display, not
// on the headless dummy driver. Set by the window when it opens.
void SetMousePresent(bool present);
bool IsMousePresent();

// The shape the window's cursor takes when shown; kept until the window
// applies it on its next pump.
enum class CursorShape { Wait = 0, Cross = 1 };
void RequestCursorShape(CursorShape shape);
// For the window: the pending shape, or -1 when none.
int TakeCursorShapeRequest();
