#include "PlatformVT/VTInternalPools.hpp"

#include <atomic>
#include <mutex>

#include "IPC/RuntimeRegistry.hpp"

namespace {
std::atomic<std::uint32_t> g_dimModeState{0};
std::atomic<std::uint32_t> g_dayNightToggles{0};
// Orders a change with its registry write, so that the item ends up with the
// last state set.
std::mutex g_dimModeLock;

void ShareDimModeState(std::uint32_t state)
{
    const std::uint8_t shared = static_cast<std::uint8_t>(state);
    RuntimeRegistrySet("DimModeState", &shared, sizeof shared);
}
}  // namespace

void VTBrightnessSetDimMode(std::uint32_t on, std::uint32_t /*graceful*/)
{
    const std::uint32_t state = on != 0 ? 1 : 0;
    std::lock_guard guard(g_dimModeLock);
    if (g_dimModeState.exchange(state) != state)
        ShareDimModeState(state);
}

std::uint32_t VTBrightnessGetDimModeState() { return g_dimModeState.load(); }

void VTBrightnessToggleDayNight() { ++g_dayNightToggles; }

std::uint32_t VTBrightnessGetDayNightToggles() { return g_dayNightToggles.load(); }

void VTBrightnessShareDimModeState()
{
    std::lock_guard guard(g_dimModeLock);
    ShareDimModeState(g_dimModeState.load());
}
