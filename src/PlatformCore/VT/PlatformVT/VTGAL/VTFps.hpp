#pragma once

#include <cstdint>

class VTGALWin32;

// The frames-per-second overlay of the render pass (debug commands VTFpsShow
// and VTFpsHide). The flag is one word written by the debug command handler
// and read by the render thread.

void VTSetFpsDisplay(bool show);
bool VTIsFpsDisplayShown();

// The overlay's box in the top left corner of the surface.
constexpr std::int32_t kVTFpsWidth = 136;
constexpr std::int32_t kVTFpsHeight = 16;

// Folds one pass of that many milliseconds into the smoothed rate (0.8 old,
// 0.2 new; a pass under 1 ms counts as 1000 frames per second) and draws it
// into the box after clearing it.
void VTDrawFps(VTGALWin32& surface, float& average, std::uint32_t milliseconds);
