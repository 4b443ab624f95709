#include <gtest/gtest.h>

#include "ImplementModelFixture.hpp"
#include "TestSupport/HistoryEnvironment.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TestSupport/RepresentationEnvironment.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace {

SteppedClock* g_clock = nullptr;

// The timer service on a hand-stepped clock: section passes and implement
// timers see exactly the time a test moves on.
class TimerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_clock = new SteppedClock(10000);
        TimerServiceSetClock(g_clock);
        ASSERT_EQ(TimerServiceInit(), 0u);
    }
    void TearDown() override
    {
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
        delete g_clock;
        g_clock = nullptr;
    }
};

const auto* const g_platform = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);
const auto* const g_histories = ::testing::AddGlobalTestEnvironment(new testsupport::HistoryEnvironment);
const auto* const g_catalogues =
    ::testing::AddGlobalTestEnvironment(new testsupport::RepresentationEnvironment(NRV_CONTENT_DIR));
const auto* const g_timers = ::testing::AddGlobalTestEnvironment(new TimerEnvironment);

}  // namespace

SteppedClock& ImplementClock()
{
    return *g_clock;
}
