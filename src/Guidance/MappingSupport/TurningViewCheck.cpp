#include "MappingSupport/TurningViewCheck.hpp"

#include <cmath>

#include "DebugHistory/DebugHistory.hpp"
#include "MappingSupport/MappingSupportLog.hpp"

bool TurningViewCheck::SetTrackingMode(std::int32_t mode)
{
    m_modeHasAngle = true;
    switch (mode) {
    case 1:
    case 2:
    case 5:
        m_activationAngle = 45.0;
        return true;
    case 3:
        m_activationAngle = 60.0;
        return true;
    default:
        m_modeHasAngle = false;
        DebugHistoryLog(GuidanceMappingLog(), "SetTrackingMode: no activation angle for this mode");
        return false;
    }
}

bool TurningViewCheck::Check(double headingErrorDegrees)
{
    const double magnitude = std::fabs(headingErrorDegrees);
    const bool wasActive = m_active;
    if (wasActive && magnitude < kDeactivationAngle) {
        m_active = false;
        m_cancelled = false;
    }
    if (!wasActive && magnitude > m_activationAngle && !m_cancelled)
        m_active = true;
    return (m_active && !m_cancelled && m_enabled && m_modeHasAngle && !m_noLine) || m_forced;
}

void TurningViewCheck::Reset()
{
    m_cancelled = false;
    m_active = false;
    m_forced = false;
    m_noLine = false;
}
