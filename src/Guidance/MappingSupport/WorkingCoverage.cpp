#include "MappingSupport/WorkingCoverage.hpp"

#include <cmath>

namespace {

constexpr double kOffLine = 0.1;       // metres from the line through the last two points
constexpr double kMaximumStretch = 10.0;  // metres from the anchor
constexpr double kNoLine = 999999.0;

}  // namespace

WorkingCoverage::Decision WorkingCoverage::Decide(float x, float y, const std::vector<float>& sectionValues)
{
    const std::uint32_t previousMask = m_sectionMask;
    m_sectionMask = 0;
    for (std::size_t i = 0; i < sectionValues.size() && i < 32; ++i)
        if (sectionValues[i] > 0.0f)
            m_sectionMask |= 1u << i;
    if (m_reversing)
        return Add;
    if (m_state != 0) {
        if (x == m_anchorX && y == m_anchorY)
            return Skip;
        if (m_state == 1) {
            m_directionX = x;
            m_directionY = y;
            m_state = 2;
            return Add;
        }
        const double x1 = m_anchorX, y1 = m_anchorY, x2 = m_directionX, y2 = m_directionY;
        const double length = std::hypot(x2 - x1, y2 - y1);
        const double fromLine =
            length == 0.0 ? kNoLine : std::fabs((y1 - y2) * x + (x2 - x1) * y + (x1 * y2 - x2 * y1)) / length;
        const double fromAnchor = std::hypot(x - x1, y - y1);
        if (m_sectionMask == previousMask && fromLine < kOffLine && fromAnchor < kMaximumStretch)
            return Extend;
    }
    m_anchorX = x;
    m_anchorY = y;
    m_state = 1;
    return Add;
}

void WorkingCoverage::SetReversing(bool reversing)
{
    if (reversing != m_reversing)
        Reset();
    m_reversing = reversing;
}

void WorkingCoverage::Reset()
{
    m_state = 0;
    m_sectionMask = 0;
}
