#include "CormiraKX3UIApp/PageStandIns/KXCurveTrackSettings.hpp"

KXCurveTrackSettings::KXCurveTrackSettings(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXCurveTrackSettings", {}) {}

bool KXCurveTrackSettings::GetTurnRadius(double& radius) const
{
    if (m_hasRadius)
        radius = m_radius;
    return m_hasRadius;
}

void KXCurveTrackSettings::SetValues(bool smoothTightTurns, const double* radius)
{
    m_smoothTightTurns = smoothTightTurns;
    m_hasRadius = radius != nullptr;
    m_radius = radius != nullptr ? *radius : 0.0;
}
