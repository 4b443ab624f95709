#include <gtest/gtest.h>

#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

namespace {

const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_timers = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);

}  // namespace
