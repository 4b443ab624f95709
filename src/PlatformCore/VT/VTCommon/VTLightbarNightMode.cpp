#include "VTCommon/VTLightbarNightMode.hpp"

#include <atomic>

namespace {
std::atomic<VTLightbarNightModeFunction> g_nightMode{nullptr};
}  // namespace

void VTSetLightbarNightModeFunction(VTLightbarNightModeFunction function) { g_nightMode = function; }

void VTTellLightbarNightMode(std::uint8_t night)
{
    if (VTLightbarNightModeFunction function = g_nightMode.load())
        function(night);
}
