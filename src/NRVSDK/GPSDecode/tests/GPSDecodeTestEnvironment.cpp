#include "GPSDecodeTestSupport.hpp"

namespace {
// One for the whole test program: every test runs on its hand-stepped clock.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new gpstest::Environment);
}  // namespace
