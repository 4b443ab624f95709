#include "PlatformVT/VTInternalPools.hpp"

#include <atomic>

namespace {
std::atomic<std::uint32_t> g_dimModeState{0};
}

void VTBrightnessSetDimMode(std::uint32_t on, std::uint32_t /*graceful*/) { g_dimModeState = on != 0 ? 1 : 0; }
std::uint32_t VTBrightnessGetDimModeState() { return g_dimModeState.load(); }
