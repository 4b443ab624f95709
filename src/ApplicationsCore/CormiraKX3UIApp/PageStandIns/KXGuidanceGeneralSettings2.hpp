#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the second general guidance settings page: the tracking
// tones check and the tones minimum and lead compensation, when typed.
class KXGuidanceGeneralSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2518;

    explicit KXGuidanceGeneralSettings2(UIHandlerRouter* router);

    bool IsTrackingTonesChecked() const { return m_tones; }
    // False while no value was typed.
    bool GetTonesMinimum(double& value) const;
    bool GetLeadCompensation(double& value) const;
    void SetValues(bool tones, const double* minimum, const double* leadCompensation);

private:
    bool m_tones = false;
    bool m_hasMinimum = false;
    double m_minimum = 0.0;
    bool m_hasLead = false;
    double m_lead = 0.0;
};
