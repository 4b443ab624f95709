#include "UISupport/UITerminalEpoch.hpp"

namespace {

constinit std::uint32_t g_epoch = 0;

}  // namespace

std::uint32_t UITerminalEpoch() { return g_epoch; }

void UIStartFreshTerminal() { ++g_epoch; }
