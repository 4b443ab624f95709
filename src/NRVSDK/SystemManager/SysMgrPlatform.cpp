#include "SystemManager/SysMgrPlatform.hpp"

#include <atomic>

namespace {
SysMgrPlatform g_defaults;
std::atomic<SysMgrPlatform*> g_platform{nullptr};
}  // namespace

void SysMgrSetPlatform(SysMgrPlatform* platform) { g_platform = platform; }

SysMgrPlatform& SysMgrGetPlatform()
{
    SysMgrPlatform* p = g_platform.load();
    return p != nullptr ? *p : g_defaults;
}
