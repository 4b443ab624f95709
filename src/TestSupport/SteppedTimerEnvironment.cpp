#include "TestSupport/SteppedTimerEnvironment.hpp"

#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerClock.hpp"
#include "TimerService/TimerService.hpp"

namespace testsupport {

namespace {
SteppedClock* g_clock = nullptr;
}

void SteppedTimerEnvironment::SetUp()
{
    g_clock = new SteppedClock(10000);
    TimerServiceSetClock(g_clock);
    ASSERT_EQ(TimerServiceInit(), 0u);
}

void SteppedTimerEnvironment::TearDown()
{
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    delete g_clock;
    g_clock = nullptr;
}

SteppedClock& SteppedTimerClock()
{
    return *g_clock;
}

} // namespace testsupport
