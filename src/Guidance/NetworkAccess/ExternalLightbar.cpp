#include "NetworkAccess/ExternalLightbar.hpp"

#include <cmath>
#include <limits>

#include "DebugHistory/DebugHistory.hpp"

namespace {

const char* SideName(ExternalLightbar::Side side)
{
    switch (side) {
    case ExternalLightbar::Side::Left:
        return "left";
    case ExternalLightbar::Side::Right:
        return "right";
    default:
        return "centre";
    }
}

// No lightbar is reached on any bus yet: the program's sink records what the
// bar would show.
class HistorySink final : public ExternalLightbar::Sink {
public:
    void Show(const ExternalLightbar::LedPattern& p) override
    {
        switch (p.kind) {
        case ExternalLightbar::PatternKind::AllOff:
            DebugHistoryLog(&ExternalLightbar::Log(), "LED pattern: all off\n");
            break;
        case ExternalLightbar::PatternKind::OrientationCheck:
            DebugHistoryLog(&ExternalLightbar::Log(), "LED pattern: orientation check (steer style %u, balance %u)\n",
                            p.steerStyle, p.balance);
            break;
        case ExternalLightbar::PatternKind::Error:
            DebugHistoryLog(&ExternalLightbar::Log(), "LED pattern: error %s %u (steer style %u, balance %u)\n",
                            SideName(p.side), p.index, p.steerStyle, p.balance);
            break;
        }
    }
};

HistorySink g_historySink;

// The step arrives as a double; converting NaN, a negative or a too large
// value to unsigned would be undefined, so those are pinned first.
std::uint32_t StepFromDouble(double step)
{
    if (!(step >= 1.0))
        return 0;
    if (step >= static_cast<double>(std::numeric_limits<std::uint32_t>::max()))
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(step);
}

}  // namespace

DebugHistory& ExternalLightbar::Log()
{
    static DebugHistory history("External Lightbar", 512, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

ExternalLightbar::ExternalLightbar() : m_sink(&g_historySink) {}

ExternalLightbar& ExternalLightbar::GetInstance()
{
    static ExternalLightbar instance;
    return instance;
}

void ExternalLightbar::SetAccuracyStep(double step)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_step = StepFromDouble(step);
    if (m_step != 0)
        m_zeroStepLogged = false;
}

void ExternalLightbar::SetSteerStyle(std::uint32_t style)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_steerStyle = style;
}

void ExternalLightbar::SetReversed(bool reversed)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_reversed = reversed;
}

void ExternalLightbar::SetBalances(std::uint8_t day, std::uint8_t night)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_dayBalance = day;
    m_nightBalance = night;
}

void ExternalLightbar::SetNightMode(std::uint8_t night)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_night = night;
}

std::uint32_t ExternalLightbar::GetAccuracyStep() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_step;
}

std::uint32_t ExternalLightbar::GetSteerStyle() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_steerStyle;
}

bool ExternalLightbar::IsReversed() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_reversed;
}

std::uint8_t ExternalLightbar::GetBalanceInForce() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return BalanceLocked();
}

ExternalLightbar::Sink* ExternalLightbar::SetSink(Sink* sink)
{
    std::lock_guard<std::mutex> guard(m_lock);
    Sink* previous = m_sink;
    m_sink = sink != nullptr ? sink : &g_historySink;
    return previous;
}

void ExternalLightbar::ShowLocked(PatternKind kind, Side side, std::uint32_t index)
{
    m_sink->Show(LedPattern{kind, side, index, m_steerStyle, BalanceLocked()});
}

void ExternalLightbar::SendLedPattern(Pattern pattern)
{
    std::lock_guard<std::mutex> guard(m_lock);
    ShowLocked(pattern == ORIENTATION_CHECK ? PatternKind::OrientationCheck : PatternKind::AllOff, Side::None, 0);
}

void ExternalLightbar::SendLedPattern(double error, bool valid)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!valid || !std::isfinite(error)) {
        ShowLocked(PatternKind::AllOff, Side::None, 0);
        return;
    }
    if (m_step == 0) {
        if (!m_zeroStepLogged) {
            DebugHistoryLog(&Log(), "External Lightbar: WARNING - accuracy step below 1, all LEDs off\n");
            m_zeroStepLogged = true;
        }
        ShowLocked(PatternKind::AllOff, Side::None, 0);
        return;
    }
    // Compared as a double first: any error too large for the bar lights the
    // last LED, without a conversion that could overflow.
    const double steps = std::fabs(error) / m_step;
    const std::uint32_t index = steps >= MAX_LED_INDEX ? MAX_LED_INDEX : static_cast<std::uint32_t>(steps);
    const bool left = (error >= 0.0) != m_reversed;
    ShowLocked(PatternKind::Error, left ? Side::Left : Side::Right, index);
}
