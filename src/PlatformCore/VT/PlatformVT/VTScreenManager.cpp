/*
 * Draws a pass by clearing the back buffer, adding the frame rate when enabled, and blitting it to
 * the screen, all under the back buffer lock.
 */
#include "PlatformVT/VTScreenManager.hpp"

#include "TimerService/TimerService.hpp"
#include "VTGAL/VTFps.hpp"
#include "VTGAL/VTGALWin32.hpp"

void VTScreenManager::RenderPass(VTGALWin32& surface)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    VTGALWin32::LockBackBuffer(true);
    surface.FillRect(0, 0, 0, surface.GetWidth(), surface.GetHeight());
    if (VTIsFpsDisplayShown())
        VTDrawFps(surface, m_fpsAverage, TimerServiceElapsed(start));
    VTGALWin32::BlitToScreen(0, 0, surface.GetWidth(), surface.GetHeight(), surface, 0, 0);
    VTGALWin32::LockBackBuffer(false);
    // Restarts the count that NextTick advances.
    m_ticks = 0;
    ++m_passes;
}
