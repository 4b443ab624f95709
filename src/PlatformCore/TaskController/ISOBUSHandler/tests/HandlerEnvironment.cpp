#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

namespace {
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
// Claims and transport time-outs run on a hand-stepped clock.
const auto* const g_timers = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);
}  // namespace
