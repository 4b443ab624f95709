#include "CormiraKX3UIApp/PageStandIns/KXGuidanceGeneralSettings2.hpp"

KXGuidanceGeneralSettings2::KXGuidanceGeneralSettings2(UIHandlerRouter* router) : UIWizardPage(router, kDataMask, "KXGuidanceGeneralSettings2", {}) {}

bool KXGuidanceGeneralSettings2::GetTonesMinimum(double& value) const
{
    if (m_hasMinimum)
        value = m_minimum;
    return m_hasMinimum;
}

bool KXGuidanceGeneralSettings2::GetLeadCompensation(double& value) const
{
    if (m_hasLead)
        value = m_lead;
    return m_hasLead;
}

void KXGuidanceGeneralSettings2::SetValues(bool tones, const double* minimum, const double* leadCompensation)
{
    m_tones = tones;
    m_hasMinimum = minimum != nullptr;
    m_minimum = m_hasMinimum ? *minimum : 0.0;
    m_hasLead = leadCompensation != nullptr;
    m_lead = m_hasLead ? *leadCompensation : 0.0;
}
