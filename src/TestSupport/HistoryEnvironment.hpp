#pragma once

#include <gtest/gtest.h>

namespace testsupport {

// Creates the list of all histories once for a test program whose code
// registers its histories: register it with
// ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment).
class HistoryEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
};

} // namespace testsupport
