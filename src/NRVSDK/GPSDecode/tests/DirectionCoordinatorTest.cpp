/*
 * Drives a direction coordinator with made-up speeds and courses and checks when its internal
 * direction flips between 0 and 1. The cases cover course jumps, the count of moving fixes needed
 * first, and the navigation, transmission, context and command inputs that can set the direction
 * too. Time comes from a shared stepped clock, so durations follow from the number of fixes. A
 * last test checks the differentiator on its own.
 */
#include "GPSDecode/DirectionCoordinator.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "TestSupport/HistoryText.hpp"
#include "GPSDecodeTestSupport.hpp"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// Fixes 200 ms apart on a hand-stepped clock, as a receiver at 5 Hz sends them.
class DirectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log outlives a single test, so without the restart Logged could match a line written
        // by an earlier one.
        GpsDMainLog().ResetAndStart();
    }

    void Fix(float speed, float course)
    {
        // The clock moves before the update, so n fixes span (n - 1) x 200 ms from the first to
        // the last.
        m_clock.Jump(200);
        m_direction.Update(true, speed, true, course);
    }
    void Drive(int fixes, float speed, float course)
    {
        for (int i = 0; i < fixes; ++i)
            Fix(speed, course);
    }
    bool Logged(const std::string& line)
    {
        // Finds the text anywhere in the history since SetUp; it proves neither the order nor the
        // number of entries.
        return testsupport::HistoryText(GpsDMainLog()).find(line) != std::string::npos;
    }

    SteppedClock& m_clock = gpstest::Clock();
    DirectionCoordinator m_direction;
};

} // namespace

TEST_F(DirectionTest, ForwardStopBackUpAndForwardAgain)
{
    EXPECT_EQ(m_direction.GetInternalDirection(), 0u);
    Drive(6, 5.0f, 0.0f);
    EXPECT_EQ(m_direction.GetInternalDirection(), 0u);
    Drive(3, 0.0f, 0.0f);
    // Backing up: the antenna's course turns round. The course stays
    // validated through the stop, so the first moving fix counts.
    Fix(3.0f, 180.0f);
    EXPECT_EQ(m_direction.GetInternalDirection(), 1u);
    EXPECT_TRUE(Logged("CourseDiff > 90.0"));
    EXPECT_TRUE(Logged("Previous and current course: 0.0000000, 180.0000000"));
    // One degree of drift from 180 is no reversal, so the direction holds.
    Drive(3, 3.0f, 181.0f);
    EXPECT_EQ(m_direction.GetInternalDirection(), 1u);
    Drive(3, 0.0f, 180.0f);
    // From about 180 to 1 degree is again a jump above 90, which turns the direction back to 0.
    Fix(5.0f, 1.0f);
    EXPECT_EQ(m_direction.GetInternalDirection(), 0u);
}

TEST_F(DirectionTest, CourseJumpsAboveNinetyDegreesToggle)
{
    struct Case {
        float from;
        float to;
        bool toggles;
    };
    // The difference is taken the short way round: 350 to 10 is 20 degrees, not 340, and 45 to 314
    // is 91, not 269. Exactly 90 does not toggle.
    const Case cases[] = {{0.0f, 90.0f, false},   {0.0f, 90.5f, true},    {350.0f, 10.0f, false},
                          {10.0f, 350.0f, false}, {100.0f, 280.0f, true}, {45.0f, 314.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        DirectionCoordinator direction;
        // With a count of 1 the first update already validates its course, so the second is the
        // one compared with it.
        direction.SetRequiredCount(1);
        direction.Update(true, 5.0f, true, c.from);
        direction.Update(true, 5.0f, true, c.to);
        EXPECT_EQ(direction.GetInternalDirection(), c.toggles ? 1u : 0u);
    }
}

TEST_F(DirectionTest, SlowOrInvalidFixesNeverValidate)
{
    struct Step {
        bool speedValid;
        float speed;
        float course;
        std::uint32_t gear;
    };
    // Required count 4: a course jump counts only from the fourth consecutive
    // moving fix on; a slow or speedless fix starts the count again.
    const Step steps[] = {
        {true, 5.0f, 0.0f, 0},
        {true, 5.0f, 180.0f, 0},
        {true, 5.0f, 0.0f, 0},
        {true, 0.5f, 180.0f, 0},
        {true, 5.0f, 0.0f, 0},
        {true, 5.0f, 180.0f, 0},
        {true, 5.0f, 0.0f, 0},
        {false, 5.0f, 180.0f, 0},
        {true, 5.0f, 180.0f, 0},
        {true, 5.0f, 0.0f, 0},
        {true, 5.0f, 180.0f, 0},
        {true, 5.0f, 0.0f, 0}, // fourth: validated, the first course it compares with
        {true, 5.0f, 180.0f, 1},
    };
    DirectionCoordinator direction;
    direction.SetRequiredCount(4);
    int n = 0;
    // Courses swing by 180 degrees so that a comparison made too early would show as a toggle.
    // Three moving fixes are cut off by the slow one, three more by the speedless one; the next
    // four validate, and only the thirteenth fix flips the direction.
    for (const Step& s : steps) {
        direction.Update(s.speedValid, s.speed, true, s.course);
        EXPECT_EQ(direction.GetInternalDirection(), s.gear) << "fix " << n++;
    }
}

TEST_F(DirectionTest, NavigationDirectionSyncsOnTheSecondValidatedFix)
{
    m_direction.SetRequiredCount(1);
    m_direction.SetDirection(2);
    ASSERT_EQ(m_direction.GetInternalDirection(), 1u);
    // No fix has come yet, so the navigation direction is logged but the internal one stays at 1,
    // as it does after a single fix.
    m_direction.SetNavDirection(0);
    EXPECT_TRUE(Logged("New Nav Direction: 0"));
    Fix(5.0f, 30.0f);
    m_direction.SetNavDirection(0);
    EXPECT_EQ(m_direction.GetInternalDirection(), 1u);
    Fix(5.0f, 30.0f);
    m_direction.SetNavDirection(0);
    EXPECT_EQ(m_direction.GetInternalDirection(), 0u);
    EXPECT_TRUE(Logged("Sync Internal Direction with Nav Dir[2]: 0"));
}

TEST_F(DirectionTest, TransmissionDirectionSyncsAfterFiveSeconds)
{
    m_direction.SetRequiredCount(1);
    m_direction.SetTransmissionDirection(1);
    Drive(26, 5.0f, 90.0f); // exactly 5 s of driving since the first fix
    EXPECT_EQ(m_direction.GetInternalDirection(), 0u);
    // The 26th fix came 25 x 200 = 5000 ms after the first, which is not enough; this one, at 5200
    // ms, is past the limit.
    Fix(5.0f, 90.0f);
    EXPECT_EQ(m_direction.GetInternalDirection(), 1u);
    EXPECT_TRUE(Logged("Sync Internal Direction with RVX Dir = 1"));

    // A known navigation direction takes precedence over the transmission.
    DirectionCoordinator withNav;
    withNav.SetRequiredCount(1);
    withNav.SetNavDirection(0);
    withNav.SetTransmissionDirection(1);
    // Forty fixes span 7800 ms, well past the five seconds, so only the navigation direction can
    // be what holds back the sync.
    for (int i = 0; i < 40; ++i) {
        m_clock.Jump(200);
        withNav.Update(true, 5.0f, true, 90.0f);
    }
    EXPECT_EQ(withNav.GetInternalDirection(), 0u);
}

TEST_F(DirectionTest, ContextAndCommands)
{
    struct Case {
        std::uint32_t gear;
        float course;
        bool accepted;
    };
    // A gear of 2 or a course above 360 is refused, and a refusal leaves the direction at 0.
    for (const Case& c : {Case{2, 45.0f, false}, Case{1, 361.0f, false}, Case{1, 45.0f, true}}) {
        SCOPED_TRACE(testing::Message() << "gear " << c.gear << " course " << c.course);
        DirectionCoordinator direction;
        EXPECT_EQ(direction.SetFromContext(c.gear, c.course), c.accepted);
        EXPECT_EQ(direction.GetInternalDirection(), c.accepted ? 1u : 0u);
    }
    EXPECT_TRUE(Logged("Invalid Course Info received from Context"));

    // Accepted context validates at once: the next moving fix is compared
    // with the restored course.
    DirectionCoordinator restored;
    ASSERT_TRUE(restored.SetFromContext(1, 45.0f));
    // 225 is 180 degrees from the restored 45, so the restored direction 1 toggles to 0 on the
    // very first fix.
    restored.Update(true, 5.0f, true, 225.0f);
    EXPECT_EQ(restored.GetInternalDirection(), 0u);
    // Validated and another source known: refused.
    restored.SetNavDirection(0);
    EXPECT_FALSE(restored.SetFromContext(1, 45.0f));
    EXPECT_TRUE(Logged("Course Val[1], Nav Dir[0], Trans Dir[4]"));

    DirectionCoordinator toggled;
    // Command 3 toggles the direction on each call, while 7 leaves it as it was.
    toggled.SetDirection(3);
    EXPECT_EQ(toggled.GetInternalDirection(), 1u);
    toggled.SetDirection(3);
    EXPECT_EQ(toggled.GetInternalDirection(), 0u);
    toggled.SetDirection(7);
    EXPECT_EQ(toggled.GetInternalDirection(), 0u);
}

TEST(Differentiator, DerivativeThroughTheLowPass)
{
    Differentiator d;
    // For inputs rising by 1 the output settles at 5, each error being -1/7 of the one before:
    // 5/7, -5/49, 5/343.
    const double expected[] = {0.0, 5.7142857, 4.8979592, 5.0145773};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(d.Update(i), expected[i], 5e-8) << i;
    // Had the last input, 3, been kept, the drop to 0 would give a negative derivative instead of
    // exactly 0.
    d.Reset();
    EXPECT_EQ(d.Update(0.0), 0.0);
}
