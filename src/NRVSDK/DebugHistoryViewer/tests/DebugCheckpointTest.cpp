#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "DebugHistoryViewer/DebugCheckpoint.hpp"
#include "TimerService/SteppedClock.hpp"
#include "ViewerTestSupport.hpp"

namespace {

class DebugCheckpointTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimerServiceSetClock(&m_clock);
        DebugCheckpointInit();
    }
    void TearDown() override { DebugCheckpointShutdown(); }

    SteppedClock m_clock{1000};
};

TEST_F(DebugCheckpointTest, LogsTheFirstPassAndPassesWithinTheLimits)
{
    DebugCheckpoint("GPS fix", 200, 300);
    DebugHistory* log = DebugCheckpointLog();
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(log->GetName(), "Checkpoint Log");
    EXPECT_EQ(log->GetCapacity(), 8192u);

    struct Step {
        std::uint32_t advanceMs;
        bool logged;
    };
    const std::vector<Step> steps = {{250, true}, {100, false}, {200, true}, {300, true}, {302, false}};
    std::string expected = ": GPS fix:  Difference was 0.000 seconds\n";
    for (const auto& s : steps) {
        m_clock.Jump(s.advanceMs);
        DebugCheckpoint("GPS fix", 200, 300);
        if (s.logged)
            expected += ": GPS fix:  Difference was 0." + std::to_string(s.advanceMs) + " seconds\n";
    }
    EXPECT_EQ(Lines(*log), expected);

    // Another name keeps its own last pass; whole seconds print before the point.
    m_clock.Jump(1000);
    DebugCheckpoint("Map draw", 0, 0xFFFFFFFF);
    m_clock.Jump(12034);
    DebugCheckpoint("Map draw", 0, 0xFFFFFFFF);
    EXPECT_NE(Lines(*log).find(": Map draw:  Difference was 12.034 seconds\n"), std::string::npos);
}

TEST_F(DebugCheckpointTest, The65thDistinctNameIsRefusedAndNotLogged)
{
    std::vector<std::string> names;
    for (int i = 0; i < 65; ++i)
        names.push_back("point " + std::to_string(i));
    for (int i = 0; i < 64; ++i)
        DebugCheckpoint(names[i].c_str(), 0, 0);
    DebugHistory* log = DebugCheckpointLog();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetCount(), 64u);

    OutputCapture output;
    DebugCheckpoint(names[64].c_str(), 0, 0);
    EXPECT_EQ(output.Text(), "ERROR - DebugCheckpoint has too many distinct entries.\n");
    EXPECT_EQ(log->GetCount(), 64u);
    // The 64 known names still work.
    DebugCheckpoint(names[63].c_str(), 0, 0);
    EXPECT_EQ(log->GetCount(), 65u);
}

TEST_F(DebugCheckpointTest, NamesThatLookAlikeAreDistinctAndPercentSignsPrintAsThemselves)
{
    DebugCheckpoint("loop", 0, 10);
    DebugCheckpoint("loop2", 0, 10);
    DebugCheckpoint("100% %s done", 0, 10);
    m_clock.Jump(4);
    DebugCheckpoint("loop", 0, 10);
    EXPECT_EQ(Lines(*DebugCheckpointLog()), ": loop:  Difference was 0.000 seconds\n"
                                            ": loop2:  Difference was 0.000 seconds\n"
                                            ": 100% %s done:  Difference was 0.000 seconds\n"
                                            ": loop:  Difference was 0.004 seconds\n");
}

TEST(DebugCheckpoint, RefusesCallsOutsideInitAndShutdownAndANullName)
{
    {
        OutputCapture output;
        DebugCheckpoint("early", 0, 0);
        EXPECT_EQ(output.Text(), "ERROR - DebugCheckpointInit() needs to be called before using DebugCheckpoint.\n");
    }
    DebugCheckpointInit();
    {
        OutputCapture output;
        DebugCheckpoint(nullptr, 0, 0);
        EXPECT_EQ(output.Text(), "ERROR - DebugCheckpoint was given a NULL name.\n");
    }
    DebugCheckpoint("live", 0, 0);
    EXPECT_NE(DebugCheckpointLog(), nullptr);
    DebugCheckpointShutdown();
    EXPECT_EQ(DebugCheckpointLog(), nullptr);
    OutputCapture output;
    DebugCheckpoint("late", 0, 0);
    EXPECT_EQ(output.Text(), "ERROR - DebugCheckpointInit() needs to be called before using DebugCheckpoint.\n");
}

}  // namespace

namespace {

TEST_F(DebugCheckpointTest, TasksPassingCheckpointsAtOnceLoseNoPass)
{
    constexpr int kThreads = 4;
    constexpr int kNamesEach = 16;  // 64 names in all: the table's limit
    constexpr int kPasses = 5;
    std::vector<std::string> names;
    for (int i = 0; i < kThreads * kNamesEach; ++i)
        names.push_back("task point " + std::to_string(i));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int pass = 0; pass < kPasses; ++pass)
                for (int n = 0; n < kNamesEach; ++n)
                    DebugCheckpoint(names[t * kNamesEach + n].c_str(), 0, 0xFFFFFFFF);
        });
    }
    for (auto& thread : threads)
        thread.join();
    ASSERT_NE(DebugCheckpointLog(), nullptr);
    EXPECT_EQ(DebugCheckpointLog()->GetCount(), static_cast<std::uint32_t>(kThreads * kNamesEach * kPasses));
}

}  // namespace
