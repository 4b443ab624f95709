#pragma once

#include <atomic>
#include <cstdint>

class VTGALWin32;

// The screen manager as the server drives it. Until the render pass proper
// lands, a pass clears the back buffer and shows it.
class VTScreenManager {
public:
    void RenderPass(VTGALWin32& surface);
    void RequestFullRedraw() {}
    void RepaintAll() {}
    void RepaintOverlay() {}
    // Counts ticks since the last pass; the server redraws at 2 and 10.
    std::uint32_t NextTick() { return ++m_ticks; }
    std::uint32_t GetPassCount() const { return m_passes.load(); }
    // The last print-screen capture (header and compressed image); none
    // until screen captures land.
    const std::uint8_t* GetCaptureBuffer() const { return nullptr; }
    std::uint32_t GetCaptureSize() const { return 0; }

private:
    std::uint32_t m_ticks = 0;
    std::atomic<std::uint32_t> m_passes{0};
};
