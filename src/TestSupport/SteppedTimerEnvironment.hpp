#pragma once

#include <gtest/gtest.h>

class SteppedClock;

namespace testsupport {

// The timer service running on a hand-stepped clock (starting at 10000 ms)
// for a whole test program: register it with
// ::testing::AddGlobalTestEnvironment(new testsupport::SteppedTimerEnvironment)
// after the PlatformEnvironment, and step time with SteppedTimerClock().
class SteppedTimerEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
};

// The clock of the running environment.
SteppedClock& SteppedTimerClock();

} // namespace testsupport
