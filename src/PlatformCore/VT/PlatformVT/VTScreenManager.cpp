#include "PlatformVT/VTScreenManager.hpp"

#include "VTGAL/VTGALWin32.hpp"

void VTScreenManager::RenderPass(VTGALWin32& surface)
{
    VTGALWin32::LockBackBuffer(true);
    surface.FillRect(0, 0, 0, surface.GetWidth(), surface.GetHeight());
    VTGALWin32::BlitToScreen(0, 0, surface.GetWidth(), surface.GetHeight(), surface, 0, 0);
    VTGALWin32::LockBackBuffer(false);
    m_ticks = 0;
    ++m_passes;
}
