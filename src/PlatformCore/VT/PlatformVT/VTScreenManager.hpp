#pragma once

#include <atomic>
#include <cstdint>

class VTGALWin32;
class VTMessage;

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
    // Operator input from the second stage; until the screen items land the
    // manager only counts what it was given.
    void RebuildItems() { ++m_rebuilds; }
    void OnPointer(std::int16_t /*x*/, std::int16_t /*y*/, std::uint8_t /*state*/) { ++m_pointerEvents; }
    void OnKey(const VTMessage& /*key*/) { ++m_keyEvents; }
    bool IsDropDownOpen() const { return false; }
    bool IsEditOpen() const { return false; }
    bool IsInputObjectSelected() const { return false; }
    // Drops a key or touch taken but not yet acted on.
    void ClearPendingInput() {}
    std::uint32_t GetKeyEvents() const { return m_keyEvents.load(); }
    std::uint32_t GetPointerEvents() const { return m_pointerEvents.load(); }
    std::uint32_t GetRebuilds() const { return m_rebuilds.load(); }

private:
    std::uint32_t m_ticks = 0;
    float m_fpsAverage = 0;
    std::atomic<std::uint32_t> m_keyEvents{0};
    std::atomic<std::uint32_t> m_pointerEvents{0};
    std::atomic<std::uint32_t> m_rebuilds{0};
    std::atomic<std::uint32_t> m_passes{0};
};
