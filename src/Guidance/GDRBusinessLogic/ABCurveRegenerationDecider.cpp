#include "GDRBusinessLogic/ABCurveRegenerationDecider.hpp"

#include <cmath>

#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "IPC/IClientAssociation.hpp"

bool ABCurveRegenerationDecider::SetImplementSpacing(double value)
{
    m_implementSpacing = value;
    return CheckRegeneration();
}

bool ABCurveRegenerationDecider::SetCurveSpacing(double value)
{
    m_curveSpacing = value == 0.0 ? m_implementSpacing : value;
    return CheckRegeneration();
}

bool ABCurveRegenerationDecider::ResetCurveSpacing()
{
    m_curveSpacing = m_implementSpacing;
    return CheckRegeneration();
}

bool ABCurveRegenerationDecider::SetEasyStartActive(bool active)
{
    m_easyStartActive = active;
    return CheckRegeneration();
}

bool ABCurveRegenerationDecider::CheckRegeneration()
{
    // The easy-start wizard changes the implement step by step: wait for its end.
    if (m_easyStartActive || m_implementSpacing == 0.0 || m_curveSpacing == 0.0 ||
        std::fabs(m_implementSpacing - m_curveSpacing) <= SPACING_TOLERANCE)
        return false;
    m_curveSpacing = m_implementSpacing;
    if (m_regenerateClient != nullptr)
        m_regenerateClient->SendEventMessage(MT_AB_CURVE_REGENERATE, nullptr);
    return true;
}
