#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

namespace {
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
// The tasks' timers, the claims and the engine's start-up run on a hand-stepped clock.
const auto* const g_timers = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);
}  // namespace
