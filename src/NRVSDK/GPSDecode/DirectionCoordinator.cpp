/*
 * Tracks whether the machine drives forward or in reverse, fix by fix. Update first lets the
 * validator judge the course, then flips the internal direction on a large course jump, and last
 * lets the transmission direction correct it if nothing has happened for a while. The navigation
 * direction arrives through its own setter and wins over the transmission whenever it is known.
 * Events that settle the direction restart a shared timer and mostly a counter, which hold back
 * the next correction.
 */
#include "GPSDecode/DirectionCoordinator.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "TimerService/TimerService.hpp"

#include <cmath>

namespace {
// Below this a receiver's course is noise.
constexpr float kMovingSpeedKmh = 0.5f;
// The comparison is strict: a turn of exactly 90 degrees does not flip the direction.
constexpr float kCourseJumpDegrees = 90.0f;
constexpr std::uint32_t kTransmissionSyncMs = 5000;
// Counts unchanged repeats, so with the report that brought the change it takes three in a row.
constexpr std::uint32_t kNavigationSyncFixes = 2;
} // namespace

// Stores undetermined values too; the result lets callers log or restart timers on real changes
// only.
bool Direction::Set(std::uint32_t value)
{
    const bool changed = value != m_value;
    m_value = value;
    return changed;
}

void CourseBasedDirection::ToggleGear()
{
    DebugHistoryLog(GpsDMainLog(), "Toggle Gear");
    m_value = m_value == 0 ? 1 : 0;
}

// A negative previous course means there is none yet, so the first course is compared with itself
// and cannot flip. The difference is wrapped into -180 to 180: from 350 to 10 it is 340, wrapped
// to -20, no flip; from 10 to 200 it is -190, wrapped to 170, a flip.
bool CourseBasedDirection::UpdateFromCourse(float course)
{
    const float previous = m_previousCourse < 0.0f ? course : m_previousCourse;
    float d = previous - course;
    if (d > 180.0f)
        d -= 360.0f;
    else if (d < -180.0f)
        d += 360.0f;
    bool toggled = false;
    if (std::fabs(d) > kCourseJumpDegrees) {
        DebugHistoryLog(GpsDMainLog(), "CourseDiff > 90.0");
        DebugHistoryLog(GpsDMainLog(), "Previous and current course: %d.%07u, %d.%07u",
                        DoubleIntegerPart(previous), DoubleFractionE7(previous), DoubleIntegerPart(course),
                        DoubleFractionE7(course));
        ToggleGear();
        toggled = true;
    }
    // Stored after a flip as well, so one jump is counted once and later fixes are compared with
    // the new course.
    m_previousCourse = course;
    return toggled;
}

bool CourseBasedDirection::SetFromContext(std::uint32_t gear, float course)
{
    // Written as a negated range so that NaN, which fails both comparisons, is refused. A refusal
    // leaves gear and course as they were.
    if (!(course >= 0.0f && course <= 360.0f) || (gear != 0 && gear != 1)) {
        DebugHistoryLog(GpsDMainLog(), "Invalid Course Info received from Context");
        return false;
    }
    m_value = gear;
    // The next fix is compared with this course, so a machine that has since turned round flips
    // the gear just loaded.
    m_previousCourse = course;
    return true;
}

bool CourseValidator::Validate(bool speedValid, float speed, bool courseValid, float course)
{
    m_result = 0;
    // The negated comparison treats a NaN speed as standing still.
    if (!speedValid || !(speed > kMovingSpeedKmh)) {
        m_count = 0;
        return false;
    }
    // Stops at the required number, which keeps the 8-bit counter from wrapping. A moving fix with
    // an unusable course still counts, though it is not accepted itself.
    if (m_count < m_required)
        ++m_count;
    if (!courseValid || !(course >= 0.0f && course <= 360.0f))
        return false;
    // With 4 required, moving fixes 1 to 3 fail and the fourth passes. The latch then outlasts a
    // stop: the first moving fix with a usable course passes at once.
    if (m_latched == 0)
        m_latched = m_count >= m_required ? 1 : 0;
    m_result = m_latched;
    return m_result != 0;
}

// Leaves m_result alone, so GetResult changes with the next Validate, which needs just one moving
// fix with a usable course.
void CourseValidator::ForceValid()
{
    m_latched = 1;
    m_count = m_required;
}

void CourseValidator::Reset()
{
    m_count = 0;
    m_result = 0;
}

TransmissionBasedDirectionSync::TransmissionBasedDirectionSync() : m_lastEvent(TimerServiceGetTimestamp())
{
}

void TransmissionBasedDirectionSync::Touch()
{
    m_lastEvent = TimerServiceGetTimestamp();
}

bool TransmissionBasedDirectionSync::IsStale() const
{
    return TimestampDiff(TimerServiceGetTimestamp(), m_lastEvent) > std::int32_t(kTransmissionSyncMs);
}

void DirectionCoordinator::Update(bool speedValid, float speed, bool courseValid, float course)
{
    // The count is still that of the previous fix here. While it is zero the timer keeps
    // restarting, so the five seconds begin with the movement.
    if (m_validator.GetCount() == 0)
        m_syncTimer.Touch();
    if (m_validator.Validate(speedValid, speed, courseValid, course)) {
        if (m_internal.UpdateFromCourse(course)) {
            DebugHistoryLog(GpsDMainLog(), "Nav, Internal Direction: %u %u", m_navigation.Get(),
                            m_internal.Get());
            m_navigationCounter = 0;
            // Makes the sync below return at once, so a flip stands for at least five seconds
            // before the transmission can undo it.
            m_syncTimer.Touch();
        }
        SyncWithTransmission();
    }
    CheckStandstill(speedValid, speed);
}

void DirectionCoordinator::SyncWithTransmission()
{
    if (!m_transmission.IsKnown() || !m_syncTimer.IsStale())
        return;
    // With a known navigation direction the transmission changes nothing, but the timer restarts
    // all the same.
    if (!m_navigation.IsKnown() && m_internal.Set(m_transmission.Get()))
        DebugHistoryLog(GpsDMainLog(), "Sync Internal Direction with RVX Dir = %u", m_internal.Get());
    m_syncTimer.Touch();
}

// Until the machine has first moved, a known transmission direction keeps restarting the timer.
// The flag never goes back to true.
void DirectionCoordinator::CheckStandstill(bool speedValid, float speed)
{
    if (speedValid && speed > kMovingSpeedKmh)
        m_neverMoved = false;
    else if (m_neverMoved && m_transmission.IsKnown())
        m_syncTimer.Touch();
}

void DirectionCoordinator::SetTransmissionDirection(std::uint32_t value)
{
    // A repeated value does not restart the timer, otherwise steady reports would put off the sync
    // for ever.
    if (m_transmission.Set(value) && m_transmission.IsKnown())
        m_syncTimer.Touch();
}

void DirectionCoordinator::SetNavDirection(std::uint32_t value)
{
    SyncWithNavDirection(m_navigation.Set(value));
}

void DirectionCoordinator::SyncWithNavDirection(bool changed)
{
    if (changed) {
        DebugHistoryLog(GpsDMainLog(), "New Nav Direction: %u", m_navigation.Get());
        m_navigationCounter = 0;
        return;
    }
    // An unknown direction or a course not accepted breaks the run, and counting starts over.
    if (!m_navigation.IsKnown() || !m_validator.GetResult()) {
        m_navigationCounter = 0;
        return;
    }
    if (++m_navigationCounter < kNavigationSyncFixes)
        return;
    if (m_internal.Set(m_navigation.Get()))
        DebugHistoryLog(GpsDMainLog(), "Sync Internal Direction with Nav Dir[%u]: %u", m_navigationCounter,
                        m_internal.Get());
    m_navigationCounter = 0;
}

void DirectionCoordinator::SetDirection(std::uint32_t command)
{
    bool changed = false;
    // Commands are one higher than the stored values: 1 stores 0 and 2 stores 1. Unknown commands
    // return without touching timer or counter.
    switch (command) {
    case 1:
        changed = m_internal.Set(0);
        break;
    case 2:
        changed = m_internal.Set(1);
        break;
    case 3:
        m_internal.ToggleGear();
        changed = true;
        break;
    default:
        return;
    }
    if (changed) {
        m_navigationCounter = 0;
        m_syncTimer.Touch();
    }
}

bool DirectionCoordinator::SetFromContext(std::uint32_t gear, float course)
{
    // Live sources take precedence over a remembered state once the course is accepted and either
    // of them is known.
    if (m_validator.GetResult() && (m_navigation.IsKnown() || m_transmission.IsKnown())) {
        DebugHistoryLog(GpsDMainLog(), "Course Val[%d], Nav Dir[%d], Trans Dir[%d]", 1, m_navigation.Get(),
                        m_transmission.Get());
        return false;
    }
    // Must come before ForceValid: refused input must not make the validator accept courses.
    if (!m_internal.SetFromContext(gear, course))
        return false;
    m_validator.ForceValid();
    m_navigationCounter = 0;
    m_syncTimer.Touch();
    return true;
}

// The internal direction itself is kept; just the evidence for changing it starts over.
void DirectionCoordinator::ResetCourseValidation()
{
    m_validator.Reset();
    m_navigationCounter = 0;
    m_syncTimer.Touch();
}

double Differentiator::Update(double x)
{
    m_output = (x - m_previousInput) * 5.7142857142857135 - m_output * 0.14285714285714285;
    m_previousInput = x;
    return m_output;
}

// The next Update measures its step from an input of 0.
void Differentiator::Reset()
{
    m_previousInput = 0.0;
    m_output = 0.0;
}
