#pragma once

#include <cstdint>

// The wait cursor shown while the terminal or the map engine is busy. Busy
// requests are counted from several threads (pool transfer, the terminal
// loop, the map engine, the clients); the cursor shows while the count is
// above 0 and the busy cursor is enabled (the system manager enables it once
// booting completes and disables it on the way to sleep or shut-down). A
// finished request does not hide the cursor at once: the terminal's render
// loop hides it through BusyCursorUpdate, so short requests do not flicker.
// Everything changes under the named lock "VTGALBusyCursorMutex".
void BusyCursorRequest(bool busy);
void BusyCursorSetEnabled(bool enabled);
bool BusyCursorIsShown();
void BusyCursorUpdate();
std::int32_t BusyCursorCount();
// Back to the start state: disabled, not shown, count 0 (tests).
void BusyCursorReset();
