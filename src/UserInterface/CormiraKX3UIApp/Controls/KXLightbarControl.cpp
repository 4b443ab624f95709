#include "CormiraKX3UIApp/Controls/KXLightbarControl.hpp"

#include <cmath>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIManager.hpp"

namespace {

using Rectangle = kx3::PoolObject<kx3::VTType::Rectangle>;

}  // namespace

KXLightbarControl::KXLightbarControl() : m_number(kErrorNumber, kErrorUnit)
{
    m_current.fill(kUnknown);
    m_next.fill(kDark);
}

KXLightbarControl::~KXLightbarControl() = default;

std::int32_t KXLightbarControl::LitSegments(double error) const
{
    if (m_stepSize == 0.0 || std::isnan(error))
        return 0;
    // Capped before the conversion: a huge, infinite or tiny-step quotient
    // would not fit an int, and no more than half the bar can light anyway.
    const double steps = std::fmax(-double(kCentre), std::fmin(double(kCentre), error / m_stepSize));
    const auto n = static_cast<std::int32_t>(steps);
    return m_steerStyleOne ? n : -n;
}

void KXLightbarControl::Update(double error)
{
    namespace pool = kx3::cormira;
    const double size = std::fabs(error);
    // Without a number to show the bar says "--", not the last error.
    const bool known = std::isfinite(size);
    if (known)
        m_number.SetValue(size > kCoarseAboveMm ? kCoarseRepresentation : kFineRepresentation, "mm", size);
    if (known != m_errorShown) {
        m_errorShown = known;
        UIManager::ChangeNumericValue(pool::LightbarErrorPointer, known ? std::uint16_t(pool::LightbarErrorReadout)
                                                                        : std::uint16_t(pool::LightbarErrorUnknown));
    }
    const std::int32_t range = std::isnan(size) ? kNoRange : size < m_stepSize ? kWithinStep : kBeyondStep;
    if (range != m_rangeState) {
        m_rangeState = range;
        const std::uint16_t fills[] = {pool::LightbarNoErrorFill, kWithinStepFill, kBeyondStepFill};
        UIManager::ChangeRectangleFillAttributes(Rectangle{kRangeRectangle}, fills[range]);
    }
    m_lastError = error;

    const std::int32_t n = LitSegments(error);
    const std::size_t lit = static_cast<std::size_t>(n < 0 ? -n : n);
    m_next.fill(kDark);
    for (std::size_t i = 0; i < lit; ++i)
        m_next[n >= 0 ? kCentre + i : kCentre - 1 - i] = kLit;
    for (std::size_t i = 0; i < kSegmentCount; ++i)
        if (m_next[i] != m_current[i])
            UIManager::ChangeRectangleFillAttributes(Rectangle{kSegments[i]}, m_next[i] == kLit ? kLitFill : kDarkFill);
    std::swap(m_current, m_next);
}
