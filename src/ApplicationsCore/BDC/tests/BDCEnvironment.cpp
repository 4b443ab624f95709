#include <gtest/gtest.h>

#include "TestSupport/PlatformEnvironment.hpp"

namespace {

// The setup root lives in a shared region, which needs the OS wrapper running.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

}  // namespace
