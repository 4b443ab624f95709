#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Starts the OS wrapper and loads the platform's task rows once for a test
// program, before its first test: register it with
// ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment).
class PlatformEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

} // namespace testsupport
