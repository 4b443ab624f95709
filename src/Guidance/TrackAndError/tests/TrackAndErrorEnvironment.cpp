#include "TestSupport/PlatformEnvironment.hpp"

namespace {
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
}
