#include <gtest/gtest.h>

#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/SteppedTimerEnvironment.hpp"

// One place for the whole test program, in the order they need each other.
namespace {

const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_timer = ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);

}  // namespace
