#include <gtest/gtest.h>

#include "TestSupport/PlatformEnvironment.hpp"

namespace {

// The OS wrapper's shared regions hold the runtime registry the controllers
// publish in.
const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

}  // namespace
