#include <gtest/gtest.h>

#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"

namespace {
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
}  // namespace
