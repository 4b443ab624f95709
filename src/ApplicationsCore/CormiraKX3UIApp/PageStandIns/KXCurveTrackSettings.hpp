#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the first curve track settings page: the smooth tight
// turns check and the turn radius the operator typed, if any.
class KXCurveTrackSettings : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2603;

    explicit KXCurveTrackSettings(UIHandlerRouter* router);

    bool IsSmoothTightTurnsChecked() const { return m_smoothTightTurns; }
    // False while no radius was typed.
    bool GetTurnRadius(double& radius) const;
    void SetValues(bool smoothTightTurns, const double* radius);

private:
    bool m_smoothTightTurns = false;
    bool m_hasRadius = false;
    double m_radius = 0.0;
};
