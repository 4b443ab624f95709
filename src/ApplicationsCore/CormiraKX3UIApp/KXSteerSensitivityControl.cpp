/*
 * Keeps the value, its limits and the operator's requested value, which steps move without
 * touching the value itself.
 */
#include "CormiraKX3UIApp/KXSteerSensitivityControl.hpp"

KXSteerSensitivityControl::KXSteerSensitivityControl(UIHandlerRouter* router) : m_router(router) {}
KXSteerSensitivityControl::~KXSteerSensitivityControl() = default;

void KXSteerSensitivityControl::SetLimits(std::uint16_t minimum, std::uint16_t maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

void KXSteerSensitivityControl::Reset()
{
    m_value = 100;
    m_minimum = 50;
    m_maximum = 200;
    m_requested = m_value;
}

void KXSteerSensitivityControl::RequestValue(std::int32_t step)
{
    const std::int32_t wanted = static_cast<std::int32_t>(m_requested) + step;
    // A step past a limit is dropped, not clamped: with a maximum of 200, a step of 10 from 195
    // leaves 195.
    if (wanted >= m_minimum && wanted <= m_maximum)
        m_requested = static_cast<std::uint16_t>(wanted);
}
