/*
 * Checks how the lightbar driver turns an error or a fixed command into an LED pattern. The driver
 * is one program-wide object, so the fixture gives it known settings and a recording sink before a
 * test and puts the earlier sink back afterwards. Most checks set a value, send, and compare the
 * last pattern shown. Two tests go further: one reads the driver's own history, the other switches
 * night mode from a second thread during the sends.
 */
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "DebugHistory/DebugHistory.hpp"
#include "NetworkAccess/ExternalLightbar.hpp"
#include "TestSupport/HistoryText.hpp"

namespace {

using Kind = ExternalLightbar::PatternKind;
using Side = ExternalLightbar::Side;
using Pattern = ExternalLightbar::LedPattern;

// Keeps the patterns in order of arrival. The mutex covers Show and both readers, so a test can
// ask for the last pattern or the count while another thread is at work.
class RecordingSink : public ExternalLightbar::Sink {
public:
    void Show(const Pattern& pattern) override
    {
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back(pattern);
    }
    Pattern Last()
    {
        std::lock_guard<std::mutex> guard(lock);
        return shown.empty() ? Pattern{} : shown.back();
    }
    std::size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return shown.size();
    }
    std::mutex lock;
    std::vector<Pattern> shown;
};

// The program-wide driver with known settings and a recording sink, both
// given back afterwards.
class ExternalLightbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar.SetAccuracyStep(100.0);
        bar.SetSteerStyle(1);
        bar.SetReversed(false);
        bar.SetBalances(75, 25);
        bar.SetNightMode(0);
        previous = bar.SetSink(&sink);
    }
    // The driver outlives the fixture while sink dies with it, so the old sink has to be back
    // before the members are destroyed.
    void TearDown() override { bar.SetSink(previous); }

    ExternalLightbar& bar = ExternalLightbar::GetInstance();
    RecordingSink sink;
    ExternalLightbar::Sink* previous = nullptr;
};

TEST_F(ExternalLightbarTest, ErrorPatternsFollowStepSignAndMounting)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const Pattern off{Kind::AllOff, Side::None, 0, 1, 75};
    struct Case {
        double step;
        bool reversed;
        double error;
        bool valid;
        Pattern expected;
    } cases[] = {
        {100.0, false, 250.0, true, {Kind::Error, Side::Left, 2, 1, 75}},
        {100.0, false, -250.0, true, {Kind::Error, Side::Right, 2, 1, 75}},
        {100.0, true, 250.0, true, {Kind::Error, Side::Right, 2, 1, 75}},
        {100.0, true, -250.0, true, {Kind::Error, Side::Left, 2, 1, 75}},
        {100.0, false, 99.999, true, {Kind::Error, Side::Left, 0, 1, 75}},
        {100.0, false, 1300.0, true, {Kind::Error, Side::Left, 13, 1, 75}},
        {100.0, false, 5000.0, true, {Kind::Error, Side::Left, 13, 1, 75}},
        {100.0, false, 1e300, true, {Kind::Error, Side::Left, 13, 1, 75}},
        {100.0, false, -1e300, true, {Kind::Error, Side::Right, 13, 1, 75}},
        {100.0, false, 250.0, false, off},
        {100.0, false, std::nan(""), true, off},
        {100.0, false, inf, true, off},
        {100.0, false, -inf, true, off},
        {0.0, false, 250.0, true, off},
        {0.99, false, 250.0, true, off},
        {-5.0, false, 250.0, true, off},
        {std::nan(""), false, 250.0, true, off},
        // The step is kept as a whole number.
        {101.6, false, 350.0, true, {Kind::Error, Side::Left, 3, 1, 75}},
        {101.6, false, 303.0, true, {Kind::Error, Side::Left, 3, 1, 75}},
        {1e30, false, 250.0, true, {Kind::Error, Side::Left, 0, 1, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " reversed " << c.reversed << " error " << c.error);
        // Truncation shows in the 303 row: with the step kept as 101 the count is 3, where 101.6
        // would have given 2. A step of 1e30 is held at the largest 32-bit value, so 250 gives 0.
        bar.SetAccuracyStep(c.step);
        bar.SetReversed(c.reversed);
        bar.SendLedPattern(c.error, c.valid);
        EXPECT_EQ(sink.Last(), c.expected);
    }
}

TEST_F(ExternalLightbarTest, StepIsStoredTruncated)
{
    bar.SetAccuracyStep(101.6);
    EXPECT_EQ(bar.GetAccuracyStep(), 101u);
    bar.SetAccuracyStep(1e300);
    EXPECT_EQ(bar.GetAccuracyStep(), std::numeric_limits<std::uint32_t>::max());
    bar.SetAccuracyStep(-1.0);
    EXPECT_EQ(bar.GetAccuracyStep(), 0u);
}

TEST_F(ExternalLightbarTest, FixedPatternsCarryStyleAndTheBalanceInForce)
{
    bar.SetSteerStyle(3);
    bar.SendLedPattern(ExternalLightbar::ORIENTATION_CHECK);
    EXPECT_EQ(sink.Last(), (Pattern{Kind::OrientationCheck, Side::None, 0, 3, 75}));
    bar.SetNightMode(1);
    bar.SendLedPattern(ExternalLightbar::ALL_OFF);
    EXPECT_EQ(sink.Last(), (Pattern{Kind::AllOff, Side::None, 0, 3, 25}));
    // Night mode is still on, so the new second value, 10, applies to the next pattern at once; 60
    // comes into force when night mode goes off.
    bar.SetBalances(60, 10);
    bar.SendLedPattern(-100.0, true);
    EXPECT_EQ(sink.Last(), (Pattern{Kind::Error, Side::Right, 1, 3, 10}));
    bar.SetNightMode(0);
    EXPECT_EQ(bar.GetBalanceInForce(), 60);
}

// The program's own sink records in its history; a step below 1 is reported
// once, not once per fix.
TEST_F(ExternalLightbarTest, ProgramSinkLogsPatternsAndAZeroStepOnce)
{
    // A null sink selects the program's own one. The history is restarted so that the searches
    // below see the lines of this test.
    bar.SetSink(nullptr);
    ExternalLightbar::Log().ResetAndStart();
    bar.SendLedPattern(-350.0, true);
    bar.SetAccuracyStep(0.5);
    bar.SendLedPattern(100.0, true);
    bar.SendLedPattern(100.0, true);
    const std::string text = testsupport::HistoryText(ExternalLightbar::Log());
    EXPECT_NE(text.find("LED pattern: error right 3 (steer style 1, balance 75)"), std::string::npos) << text;
    EXPECT_NE(text.find("LED pattern: all off"), std::string::npos) << text;
    const auto warning = text.find("accuracy step below 1");
    ASSERT_NE(warning, std::string::npos) << text;
    EXPECT_EQ(text.find("accuracy step below 1", warning + 1), std::string::npos) << text;
}

// The terminal switches night mode from its thread while the business logic
// sends a pattern per fix: every pattern carries one of the two balances.
TEST_F(ExternalLightbarTest, NightModeFromAnotherThreadKeepsPatternsWhole)
{
    std::atomic<bool> stop{false};
    std::thread terminal([&] {
        for (int i = 0; !stop.load(); ++i)
            bar.SetNightMode(static_cast<std::uint8_t>(i & 1));
    });
    for (int i = 0; i < 2000; ++i)
        bar.SendLedPattern(i * 10.0, true);
    stop = true;
    terminal.join();
    // A count of exactly 2000 also shows that switching night mode sends no pattern of its own.
    ASSERT_EQ(sink.Count(), 2000u);
    for (const Pattern& p : sink.shown)
        EXPECT_TRUE(p.balance == 75 || p.balance == 25) << int(p.balance);
}

}  // namespace
