#include <gtest/gtest.h>

#include "TestSupport/PlatformEnvironment.hpp"

namespace {
// The terminal metrics publish their values through the OS wrapper's shared
// memory.
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
} // namespace
