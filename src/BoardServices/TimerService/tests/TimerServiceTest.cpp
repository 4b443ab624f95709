#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OSWrapper/BinarySemaphore.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TestSupport/OutputCapture.hpp"
#include "TestSupport/PlatformEnvironment.hpp"
#include "TimerService/NRVTimer.hpp"
#include "TimerService/SteppedClock.hpp"
#include "TimerService/TimerService.hpp"
#include "TimerService/TimerServiceInternal.hpp"

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::PlatformEnvironment);

using testsupport::OutputCapture;

struct Expiry {
    std::uint32_t timerId;
    std::uint32_t time;
    bool operator==(const Expiry&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Expiry& e)
{
    return os << "{id " << e.timerId << ", t " << e.time << "}";
}

// Everything waiting in a queue, without waiting for more.
std::vector<Expiry> Drain(std::uint32_t queue)
{
    std::vector<Expiry> out;
    std::uint8_t buf[64];
    int n;
    while ((n = MsgQReceive(queue, buf, sizeof(buf), 0)) > 0) {
        EXPECT_EQ(n, static_cast<int>(TIMER_EXPIRED_MESSAGE_SIZE));
        Expiry e{};
        std::memcpy(&e.timerId, buf + TIMER_EXPIRED_TIMER_ID_OFFSET, 4);
        std::memcpy(&e.time, buf + TIMER_EXPIRED_TIME_OFFSET, 4);
        out.push_back(e);
    }
    return out;
}

class TimerServiceTest : public ::testing::Test {
protected:
    explicit TimerServiceTest(std::uint32_t start = 1000) : clock(start) {}

    void SetUp() override
    {
        TimerServiceSetClock(&clock);
        ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
        queue = MsgQCreate(20, 64);
        ASSERT_NE(queue, 0u);
        // Timers added straight through the service report with the header
        // the first NRVTimer defines.
        NRVTimer defineHeader(queue);
    }
    void TearDown() override
    {
        TimerServiceExit();
        TimerServiceSetClock(nullptr);
        MsgQDelete(queue);
    }

    SteppedClock clock;
    std::uint32_t queue = 0;
};

}  // namespace

TEST(TimestampDiffTest, SignedAndSafeAcrossTheWrap)
{
    struct Case {
        std::uint32_t a, b;
        std::int32_t diff;
    } cases[] = {
        {10, 4, 6},
        {4, 10, -6},
        {5, 0xFFFFFFFBu, 10},        // after the wrap minus before it
        {0xFFFFFFFBu, 5, -10},
        {0, 0xFFFFFFFFu, 1},
        {0x7FFFFFFFu, 0, INT32_MAX},
        {0x80000000u, 0, INT32_MIN}, // beyond half the range the sign flips
        {123, 123, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimestampDiff(c.a, c.b), c.diff) << c.a << " - " << c.b;
}

TEST(TimerClockTest, SteppedClockDrivesTheTimeBase)
{
    SteppedClock clock(0xFFFFFFF0u);
    EXPECT_EQ(TimerServiceSetClock(&clock), nullptr);
    EXPECT_EQ(TimerServiceGetTimestamp(), 0xFFFFFFF0u);
    clock.Advance(20);
    EXPECT_EQ(TimerServiceGetTimestamp(), 4u);
    EXPECT_EQ(TimerServiceElapsed(0xFFFFFFF0u), 20u);
    clock.Jump(7);
    EXPECT_EQ(TimerServiceGetTimestamp(), 11u);
    EXPECT_EQ(TimerServiceSetClock(nullptr), &clock);
}

TEST(TimerClockTest, SteadyClockMovesInTwoMillisecondSteps)
{
    const std::uint32_t a = TimerServiceGetTimestamp();
    EXPECT_EQ(a % TIMER_SERVICE_TICK_MS, 0u);
    EXPECT_GE(TimestampDiff(TimerServiceGetTimestamp(), a), 0);
}

TEST(TimerClockTest, SteadyClockWaitEndsOnTheTickThatReachesTheTarget)
{
    SteadyTimerClock clock;
    const std::uint32_t now = clock.NowMs();
    EXPECT_EQ(clock.MsUntil(now), 1u);  // reached: never a zero wait
    EXPECT_EQ(clock.MsUntil(now - 10), 1u);
    // A wait of the given length always ends with the target reached, an odd
    // target on the tick after it; and it is never longer than the ticks up
    // to the target.
    for (const std::uint32_t ahead : {2u, 5u, 12u}) {
        const std::uint32_t target = clock.NowMs() + ahead;
        const std::uint32_t wait = clock.MsUntil(target);
        EXPECT_GE(wait, 1u);
        EXPECT_LE(wait, ahead + 1) << "ahead " << ahead;
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        EXPECT_GE(TimestampDiff(clock.NowMs(), target), 0) << "ahead " << ahead;
    }
}

// A thread still running when the program exits (a task never joined, as in
// a program that returns from main while its timer task runs) reads the time
// base while the program's statics are destroyed; the steady clock outlives
// them. A clock destroyed under it is a call through a dead object: a pure
// virtual call, and a race ThreadSanitizer reports.
TEST(TimerClockTest, TheSteadyClockOutlivesTheStaticsOfAProgramThatExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::atomic<bool> read{false};
            TimerServiceSetClock(nullptr);
            std::thread([] {
                for (;;) {
                    static_cast<void>(TimerServiceGetTimestamp());
                    read = true;
                }
            }).detach();
            while (!read.load())
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(TimerClockTest, OneWakeUpForTimersDueWithinATickOfTheEarliest)
{
    struct Case {
        std::vector<std::uint32_t> expiries;
        std::uint32_t wake;
    };
    const Case cases[] = {
        {{100}, 100},
        {{100, 102}, 102},             // the next tick's timer joins the check
        {{102, 100}, 102},             // whatever the table order
        {{100, 101}, 101},
        {{100, 103}, 100},             // further away: a check of its own
        {{100, 104, 102}, 102},        // one tick at most, not a chain
        {{100, 100, 300}, 100},
        {{0xFFFFFFFFu, 1}, 1},         // across the wrap of the time base
        {{2, 0xFFFFFFFEu, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TimerServiceGroupedWake(c.expiries.data(), c.expiries.size()), c.wake)
            << "first " << c.expiries.front();
}

TEST_F(TimerServiceTest, PeriodicTimerKeepsItsGridWhenACheckComesLate)
{
    NRVTimer timer(queue);
    ASSERT_EQ(timer.Start(TIMER_PERIODIC, 200, 7), SC_SUCCESS);
    clock.Advance(198);
    EXPECT_TRUE(Drain(queue).empty());
    clock.Jump(7);  // the check arrives 5 ms late, at 1205
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{7, 1205}}));
    clock.Advance(195);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{7, 1400}}));
    clock.Advance(600);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{7, 1600}, {7, 1800}, {7, 2000}}));
}

// The idle program wakes once per period for all timers of that period,
// never sooner than a whole period after a start; periods that share no grid
// and one-shots keep their own times.
TEST_F(TimerServiceTest, PeriodicTimersOfOnePeriodShareAPhase)
{
    NRVTimer first(queue), joined(queue), other(queue), once(queue);
    ASSERT_EQ(first.Start(TIMER_PERIODIC, 100, 1), SC_SUCCESS);
    clock.Advance(30);
    ASSERT_EQ(joined.Start(TIMER_PERIODIC, 100, 2), SC_SUCCESS);
    ASSERT_EQ(other.Start(TIMER_PERIODIC, 150, 3), SC_SUCCESS);
    ASSERT_EQ(once.Start(TIMER_ONE_SHOT, 100, 4), SC_SUCCESS);
    clock.Advance(270);
    EXPECT_EQ(Drain(queue),
              (std::vector<Expiry>{{1, 1100}, {4, 1130}, {3, 1180}, {1, 1200}, {2, 1200}, {1, 1300}, {2, 1300}}));

    // Restarted just after the shared expiry, it waits a whole period at least.
    clock.Advance(10);
    ASSERT_EQ(joined.Start(TIMER_PERIODIC, 100, 2), SC_SUCCESS);
    // A period that is a multiple of others takes the grid of the most
    // frequent of them, so its expiries come with theirs.
    NRVTimer multiple(queue);
    ASSERT_EQ(multiple.Start(TIMER_PERIODIC, 300, 5), SC_SUCCESS);
    clock.Advance(200);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{3, 1330}, {1, 1400}, {3, 1480}, {1, 1500}, {2, 1500}}));
    clock.Advance(300);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{1, 1600}, {2, 1600}, {3, 1630}, {1, 1700}, {2, 1700}, {5, 1700},
                                                 {3, 1780}, {1, 1800}, {2, 1800}}));
}

TEST_F(TimerServiceTest, ExpiryMessageBytes)
{
    NRVTimer timer(queue);
    ASSERT_EQ(timer.Start(TIMER_ONE_SHOT, 10, 0xA1B2C3D4u), SC_SUCCESS);
    clock.Advance(10);
    std::uint8_t buf[64];
    ASSERT_EQ(MsgQReceive(queue, buf, sizeof(buf), 0), 28);
    const std::uint8_t expected[28] = {
        0x23, 0x00, 0x04, 0x02,  // MT_TIMER_EXPIRED
        20,   0,    0,    0,     // header length field
        0,    0,    0,    0,     // time stamp
        0,    0,    0,    0,     // sender
        0,    0,    0,    0,     // reserved
        0xD4, 0xC3, 0xB2, 0xA1,  // timer id
        0xF2, 0x03, 0,    0,     // time of the check: 1010
    };
    EXPECT_EQ(std::memcmp(buf, expected, sizeof(expected)), 0);
}

TEST_F(TimerServiceTest, OneShotFiresOnceAndStopCancels)
{
    NRVTimer once(queue);
    NRVTimer cancelled(queue);
    ASSERT_EQ(once.Start(TIMER_ONE_SHOT, 100, 1), SC_SUCCESS);
    ASSERT_EQ(cancelled.Start(TIMER_ONE_SHOT, 100, 2), SC_SUCCESS);
    EXPECT_TRUE(cancelled.IsRunning());
    clock.Advance(50);
    EXPECT_EQ(cancelled.Stop(), SC_SUCCESS);
    EXPECT_FALSE(cancelled.IsRunning());
    EXPECT_EQ(cancelled.Stop(), SC_SUCCESS);  // stopping a stopped timer does nothing
    clock.Advance(500);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{1, 1100}}));
}

TEST_F(TimerServiceTest, StartingARunningTimerRestartsIt)
{
    NRVTimer timer(queue);
    ASSERT_EQ(timer.Start(TIMER_ONE_SHOT, 100, 3), SC_SUCCESS);
    clock.Advance(80);
    ASSERT_EQ(timer.Start(TIMER_ONE_SHOT, 100, 3), SC_SUCCESS);
    clock.Advance(80);
    EXPECT_TRUE(Drain(queue).empty());
    clock.Advance(20);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{3, 1180}}));

    // Restarted under another id, the old id must not go on firing.
    ASSERT_EQ(timer.Start(TIMER_PERIODIC, 50, 4), SC_SUCCESS);
    ASSERT_EQ(timer.Start(TIMER_PERIODIC, 50, 5), SC_SUCCESS);
    clock.Advance(100);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{5, 1230}, {5, 1280}}));
}

TEST_F(TimerServiceTest, DestroyingARunningTimerStopsIt)
{
    {
        NRVTimer timer(queue);
        ASSERT_EQ(timer.Start(TIMER_PERIODIC, 20, 9), SC_SUCCESS);
        clock.Advance(20);
    }
    clock.Advance(200);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{9, 1020}}));
}

TEST_F(TimerServiceTest, SameIdOnTwoQueuesAreTwoTimers)
{
    const std::uint32_t other = MsgQCreate(20, 64);
    NRVTimer a(queue), b(other);
    ASSERT_EQ(a.Start(TIMER_PERIODIC, 100, 1), SC_SUCCESS);
    ASSERT_EQ(b.Start(TIMER_PERIODIC, 150, 1), SC_SUCCESS);
    clock.Advance(300);
    EXPECT_EQ(a.Stop(), SC_SUCCESS);
    clock.Advance(150);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{1, 1100}, {1, 1200}, {1, 1300}}));
    EXPECT_EQ(Drain(other), (std::vector<Expiry>{{1, 1150}, {1, 1300}, {1, 1450}}));
    MsgQDelete(other);
}

TEST_F(TimerServiceTest, FiftyFirstTimerIsRefusedWithTheMaxTimersText)
{
    OutputCapture out;
    for (std::uint32_t id = 0; id < MAX_TIMERS; ++id)
        ASSERT_EQ(TimerServiceAddTimer(id, TIMER_REPORT_QUEUE, queue, TIMER_ONE_SHOT, 100 + id), SC_SUCCESS);
    clock.Settle();
    EXPECT_FALSE(out.Contains("MAX_TIMERS"));
    EXPECT_EQ(TimerServiceAddTimer(50, TIMER_REPORT_QUEUE, queue, TIMER_ONE_SHOT, 10), SC_SUCCESS);
    clock.Settle();
    EXPECT_EQ(out.Count("TimerService: DESIGN ERROR - can't add another timer. Need to bump up the MAX_TIMERS define.\n"),
              1u);
    // The queue holds only 20 messages: drain as time goes on.
    std::vector<Expiry> all;
    for (int step = 0; step < 15; ++step) {
        clock.Advance(10);
        auto got = Drain(queue);
        all.insert(all.end(), got.begin(), got.end());
    }
    ASSERT_EQ(all.size(), MAX_TIMERS);
    for (std::uint32_t id = 0; id < MAX_TIMERS; ++id)
        EXPECT_EQ(all[id], (Expiry{id, 1100 + id + (id % 2)})) << "timer " << id;

    // The table has room again once those one-shots have gone.
    EXPECT_EQ(TimerServiceAddTimer(50, TIMER_REPORT_QUEUE, queue, TIMER_ONE_SHOT, 10), SC_SUCCESS);
    clock.Advance(10);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{50, 1160}}));
}

TEST_F(TimerServiceTest, BadArgumentsAreRefusedWithTheirTexts)
{
    struct Case {
        std::uint32_t method;
        TimerTarget target;
        std::uint32_t type;
        std::uint32_t duration;
        const char* text;
    } cases[] = {
        {0, 1000, 1, 10, "TimerService: DESIGN ERROR - invalid reportingMethod (0) in add timer.\n"},
        {3, 0, 7, 0, "TimerService: DESIGN ERROR - invalid reportingMethod (3) in add timer.\n"},
        {1, 0, 3, 0, "TimerService: DESIGN ERROR - invalid timerType (3) in add timer.\n"},
        {1, 1000, 1, 0, "TimerService: DESIGN ERROR - timer duration must be at least 1.\n"},
        {1, 0, 2, 10, "TimerService: DESIGN ERROR - invalid queue ID (0) in add timer.\n"},
        {2, 0, 2, 10, "TimerService: DESIGN ERROR - invalid event ID (0) in add timer.\n"},
    };
    for (const auto& c : cases) {
        OutputCapture out;
        EXPECT_EQ(TimerServiceAddTimer(1, c.method, c.target, c.type, c.duration), SC_PARAMETER_ERROR) << c.text;
        EXPECT_EQ(out.Text(), c.text);
    }
    NRVTimer ownerless;
    EXPECT_EQ(ownerless.Start(TIMER_ONE_SHOT, 10, 1), SC_PARAMETER_ERROR);
}

TEST_F(TimerServiceTest, ExpiryHeaderDefinitionIsCheckedAndOnlyOnce)
{
    NRVTimer timer(queue);  // defines the header
    const std::uint32_t header[2] = {1, 2};
    OutputCapture out;
    EXPECT_EQ(TimerServiceDefineExpiryMessage(nullptr, 8), SC_PARAMETER_ERROR);
    EXPECT_EQ(TimerServiceDefineExpiryMessage(header, 6), SC_PARAMETER_ERROR);
    EXPECT_EQ(TimerServiceDefineExpiryMessage(header, 0), SC_PARAMETER_ERROR);
    EXPECT_EQ(TimerServiceDefineExpiryMessage(header, 8), SC_FAIL);
    EXPECT_EQ(out.Text(),
              "TimerService: DESIGN ERROR - invalid headerData pointer in message header definition.\n"
              "TimerService: DESIGN ERROR - invalid headerSize (6) in message header definition.\n"
              "TimerService: DESIGN ERROR - invalid headerSize (0) in message header definition.\n"
              "TimerService: DESIGN ERROR - attempt to define message data more than once.\n");
}

TEST_F(TimerServiceTest, PeriodicTimerAcrossTheWrapOfTheTimeBase)
{
    TimerServiceExit();
    SteppedClock wrapping(0xFFFFFF00u);
    TimerServiceSetClock(&wrapping);
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    NRVTimer timer(queue);
    ASSERT_EQ(timer.Start(TIMER_PERIODIC, 200, 1), SC_SUCCESS);
    wrapping.Advance(600);
    EXPECT_EQ(Drain(queue), (std::vector<Expiry>{{1, 0xFFFFFFC8u}, {1, 0x90u}, {1, 0x158u}}));
    ASSERT_EQ(timer.Stop(), SC_SUCCESS);
    TimerServiceExit();
    TimerServiceSetClock(&clock);
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
}

TEST_F(TimerServiceTest, EventReportingGivesTheSemaphore)
{
    BinarySemaphore event;
    const auto target = reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(&event));
    ASSERT_EQ(TimerServiceAddTimer(1, TIMER_REPORT_EVENT, target, TIMER_PERIODIC, 50), SC_SUCCESS);
    clock.Advance(49);
    EXPECT_EQ(event.Take(0), SC_SEMA_TIMEOUT_STATUS);
    clock.Advance(1);
    EXPECT_EQ(event.Take(0), SC_SUCCESS);
    clock.Advance(50);
    EXPECT_EQ(event.Take(0), SC_SUCCESS);
    ASSERT_EQ(TimerServiceRemoveTimer(1, TIMER_REPORT_EVENT, target), SC_SUCCESS);
    clock.Advance(100);
    EXPECT_EQ(event.Take(0), SC_SEMA_TIMEOUT_STATUS);
    EXPECT_TRUE(Drain(queue).empty());
}

// An event whose Give waits for the test: it holds the service inside an
// expiry report, and notes whether a removal had already returned by the end.
class GatedEvent : public SemaphoreBase {
public:
    explicit GatedEvent(const std::atomic<bool>& removalReturned) : m_removalReturned(removalReturned) {}
    StatusCode Give() override
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_inGive = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        m_reportOutlivedRemoval = m_removalReturned.load();
        m_given = true;
        m_cv.notify_all();
        return SC_SUCCESS;
    }
    void WaitUntilGiven()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [this] { return m_inGive; });
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_open = true;
        m_cv.notify_all();
    }
    bool ReportOutlivedRemoval()
    {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [this] { return m_given; });
        return m_reportOutlivedRemoval;
    }

private:
    const std::atomic<bool>& m_removalReturned;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_inGive = false;
    bool m_open = false;
    bool m_given = false;
    bool m_reportOutlivedRemoval = false;
};

TEST_F(TimerServiceTest, RemovingAnEventTimerWaitsForAReportUnderWay)
{
    // The caller may destroy the event once the removal returns, so the
    // service must be done with it by then.
    std::atomic<bool> removalReturned{false};
    GatedEvent event(removalReturned);
    const auto target = reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(&event));
    ASSERT_EQ(TimerServiceAddTimer(1, TIMER_REPORT_EVENT, target, TIMER_PERIODIC, 10), SC_SUCCESS);
    clock.Settle();
    ASSERT_TRUE(TimerServiceTick(clock.NowMs() + 10));  // the check is queued, not waited for
    event.WaitUntilGiven();

    const std::uint32_t serviceQueue = MsgQFindByName("TimerServiceQ");
    ASSERT_NE(serviceQueue, 0u);
    std::thread remover([&] {
        EXPECT_EQ(TimerServiceRemoveTimer(1, TIMER_REPORT_EVENT, target), SC_SUCCESS);
        removalReturned = true;
    });
    // Either the removal has returned while the report is still under way,
    // or its command waits behind the report.
    while (!removalReturned.load() && MsgQGetCount(serviceQueue) < 1)
        std::this_thread::yield();
    event.Open();
    remover.join();
    EXPECT_FALSE(event.ReportOutlivedRemoval());
    clock.Advance(50);
}

TEST_F(TimerServiceTest, FullOwnerQueueLosesExpiriesAndSaysSoOncePerRun)
{
    const std::uint32_t small = MsgQCreate(1, 64);
    OutputCapture out;
    NRVTimer timer(small);
    ASSERT_EQ(timer.Start(TIMER_PERIODIC, 10, 5), SC_SUCCESS);
    clock.Advance(40);  // 1 delivered, 3 lost
    EXPECT_EQ(Drain(small), (std::vector<Expiry>{{5, 1010}}));
    clock.Advance(10);  // delivered again: the run of failures ends
    EXPECT_EQ(Drain(small), (std::vector<Expiry>{{5, 1050}}));
    EXPECT_EQ(out.Count("ERROR: queue send failed, timerId=0x00000005"), 1u);
    clock.Advance(20);  // a second run of failures
    EXPECT_EQ(out.Count("ERROR: queue send failed, timerId=0x00000005"), 2u);
    char line[128];
    std::snprintf(line, sizeof(line), "queue:0x%08x(%u), numErrors:2\n", small, small);
    EXPECT_TRUE(out.Contains(line)) << out.Text();
    ASSERT_EQ(timer.Stop(), SC_SUCCESS);
    MsgQDelete(small);
}

TEST(TimerServiceLifeTest, AddAndRemoveFailWhileTheServiceIsNotRunning)
{
    EXPECT_EQ(TimerServiceAddTimer(1, TIMER_REPORT_QUEUE, 1000, TIMER_ONE_SHOT, 10), SC_FAIL);
    EXPECT_EQ(TimerServiceRemoveTimer(1, TIMER_REPORT_QUEUE, 1000), SC_FAIL);
}

TEST(TimerServiceLifeTest, TimerStartedBeforeTheServiceRunsOnceItIsUp)
{
    SteppedClock clock(0);
    TimerServiceSetClock(&clock);
    const std::uint32_t queue = MsgQCreate(20, 64);
    NRVTimer timer(queue);
    std::uint32_t result = 0xFFFFFFFFu;
    std::thread starter([&] { result = timer.Start(TIMER_ONE_SHOT, 30, 11); });
    const std::uint32_t init = TimerServiceInit();
    starter.join();  // returns only once the service runs
    ASSERT_EQ(init, SC_SUCCESS);
    EXPECT_EQ(result, SC_SUCCESS);
    clock.Advance(30);
    auto got = Drain(queue);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].timerId, 11u);
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    MsgQDelete(queue);
}

TEST(TimerServiceLifeTest, SteadyClockTicksTheTimersByItself)
{
    // The one test on real time: it waits for a message, never for a time-out.
    OutputCapture out;
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    EXPECT_TRUE(out.Contains("TimerService: Interrupt started\n"));
    const std::uint32_t queue = MsgQCreate(20, 64);
    NRVTimer timer(queue);
    const std::uint32_t start = TimerServiceGetTimestamp();
    ASSERT_EQ(timer.Start(TIMER_ONE_SHOT, 10, 42), SC_SUCCESS);
    std::uint8_t buf[64];
    ASSERT_EQ(MsgQReceive(queue, buf, sizeof(buf), 10000), 28);
    std::uint32_t id, t;
    std::memcpy(&id, buf + 20, 4);
    std::memcpy(&t, buf + 24, 4);
    EXPECT_EQ(id, 42u);
    EXPECT_GE(TimestampDiff(t, start), 10);
    TimerServiceExit();
    MsgQDelete(queue);
}

TEST(TimerServiceLifeTest, TimerArmedWhileTheTickSleepsForALaterOneFiresOnTime)
{
    // With one timer an hour away the tick sleeps; a shorter one armed
    // meanwhile must wake it. The bounds only keep a broken build from
    // hanging: the hour-long timer would never let the short one through.
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    const std::uint32_t queue = MsgQCreate(20, 64);
    NRVTimer later(queue), sooner(queue);
    ASSERT_EQ(later.Start(TIMER_ONE_SHOT, 3600000, 1), SC_SUCCESS);
    TimerServiceSync();
    ASSERT_EQ(sooner.Start(TIMER_PERIODIC, 20, 2), SC_SUCCESS);
    std::uint8_t buf[64];
    for (int expiry = 0; expiry < 3; ++expiry) {
        ASSERT_EQ(MsgQReceive(queue, buf, sizeof(buf), 10000), 28) << "expiry " << expiry;
        std::uint32_t id;
        std::memcpy(&id, buf + 20, 4);
        EXPECT_EQ(id, 2u);
    }
    sooner.Stop();
    later.Stop();
    TimerServiceExit();
    MsgQDelete(queue);
}

TEST(TimerServiceLifeTest, ManyThreadsAddAndRemoveWhileTimeIsStepped)
{
    SteppedClock clock(0);
    TimerServiceSetClock(&clock);
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    const std::uint32_t queue = MsgQCreate(400, 64);
    std::vector<std::thread> threads;
    for (std::uint32_t t = 0; t < 4; ++t) {
        threads.emplace_back([t, queue] {
            for (std::uint32_t i = 0; i < 20; ++i) {
                NRVTimer timer(queue);
                timer.Start(TIMER_PERIODIC, 4 + i % 3, t * 100 + i);
                timer.Stop();
            }
        });
    }
    std::thread stepper([&] {
        for (int i = 0; i < 50; ++i)
            clock.Advance(2);
    });
    for (auto& th : threads)
        th.join();
    stepper.join();
    // Every timer was stopped: once the service has caught up nothing more comes.
    clock.Settle();
    Drain(queue);
    clock.Advance(100);
    EXPECT_TRUE(Drain(queue).empty());
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
    MsgQDelete(queue);
}

namespace {

// An event that notes a report coming after its owner declared it gone.
class WatchedEvent : public SemaphoreBase {
public:
    StatusCode Give() override
    {
        if (gone.load())
            lateReports.fetch_add(1);
        gives.fetch_add(1);
        return SC_SUCCESS;
    }
    std::atomic<bool> gone{false};
    std::atomic<int> gives{0};
    std::atomic<int> lateReports{0};
};

}  // namespace

TEST(TimerServiceLifeTest, EventTimersRemovedFromManyThreadsAreNotReportedAfterTheirRemoval)
{
    // Removals from several threads at once each return only once the service
    // is done with their own event, whatever order their commands arrive in.
    SteppedClock clock(0);
    TimerServiceSetClock(&clock);
    ASSERT_EQ(TimerServiceInit(), SC_SUCCESS);
    constexpr int kThreads = 4;
    constexpr int kRounds = 30;
    std::vector<std::unique_ptr<WatchedEvent>> events;
    for (int i = 0; i < kThreads * kRounds; ++i)
        events.push_back(std::make_unique<WatchedEvent>());
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kRounds; ++i) {
                WatchedEvent& event = *events[t * kRounds + i];
                const auto target = reinterpret_cast<TimerTarget>(static_cast<SemaphoreBase*>(&event));
                EXPECT_EQ(TimerServiceAddTimer(7, TIMER_REPORT_EVENT, target, TIMER_PERIODIC, 2), SC_SUCCESS);
                while (event.gives.load() == 0)
                    std::this_thread::yield();
                EXPECT_EQ(TimerServiceRemoveTimer(7, TIMER_REPORT_EVENT, target), SC_SUCCESS);
                event.gone = true;
            }
            running.fetch_sub(1);
        });
    }
    while (running.load() > 0)
        clock.Advance(2);
    for (auto& th : threads)
        th.join();
    clock.Settle();
    clock.Advance(10);
    int late = 0;
    for (const auto& e : events)
        late += e->lateReports.load();
    EXPECT_EQ(late, 0);
    TimerServiceExit();
    TimerServiceSetClock(nullptr);
}
