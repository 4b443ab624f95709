/*
 * Keeps a smoothed frame rate and draws it as text into a small box on the surface, when the
 * render pass calls VTDrawFps with its average and the duration of the pass.
 */
#include "VTGAL/VTFps.hpp"

#include <atomic>
#include <cstdio>

#include "OSWrapper/DebugPrint.hpp"
#include "VTGAL/VTGALWin32.hpp"

namespace {

std::atomic<bool> g_show{false};

// 12 x 16 cells: the eleven characters of the text fill the box's width.
constexpr std::int32_t kFontSize = 3;
constexpr std::int32_t kFontType = 0;
constexpr std::uint8_t kTextColour = 1;        // white
constexpr std::uint8_t kBackgroundColour = 0;  // black

}  // namespace

void VTSetFpsDisplay(bool show)
{
    g_show = show;
    DebugPrintf("VT: %s frames per second\n", show ? "SHOW" : "HIDE");
}

bool VTIsFpsDisplayShown() { return g_show.load(); }

void VTDrawFps(VTGALWin32& surface, float& average, std::uint32_t milliseconds)
{
    const float current = milliseconds < 1 ? 1000.0f : 1000.0f / static_cast<float>(milliseconds);
    // The caller keeps the average between passes. With 50 stored and a pass of 10 ms, the current
    // rate is 100 and the new average 60.
    average = 0.8f * average + 0.2f * current;
    char text[21];
    std::snprintf(text, sizeof text, "fps:%7.2f", static_cast<double>(average));
    // The pass's clips stay as they were for whatever draws after.
    const VTRect pixelClip = surface.GetClipRect();
    const VTRect textClip = surface.GetTextClipRect();
    surface.SetClipRect(0, 0, kVTFpsWidth, kVTFpsHeight);
    surface.FillRect(kBackgroundColour, 0, 0, kVTFpsWidth, kVTFpsHeight);
    surface.DrawText(text, 0, 0, kVTFpsWidth, kVTFpsHeight, kFontSize, kFontType, kTextColour, kBackgroundColour, 0, 0,
                     false, false);
    // The pixel clip is restored last, so it ends at its own saved value even where it differs
    // from the text clip.
    surface.SetClipRect(textClip.GetX(), textClip.GetY(), textClip.GetWidth(), textClip.GetHeight());
    surface.SetPixelClipRect(pixelClip);
}
