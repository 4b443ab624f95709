#pragma once

#include <cstdint>

#include "UISupport/UIWizardPage.hpp"

// Stands in for the first general guidance settings page: the turn
// predictor and turning view switches and two check fields.
class KXGuidanceGeneralSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2517;

    explicit KXGuidanceGeneralSettings1(UIHandlerRouter* router);

    struct Values {
        bool turnPredictor = false;
        bool turningView = false;
        bool deactivationMessage = false;
        bool headingArrow = false;
    };

    bool IsTurnPredictorEnabled() const { return m_values.turnPredictor; }
    bool IsTurningViewEnabled() const { return m_values.turningView; }
    bool IsDeactivationMessageChecked() const { return m_values.deactivationMessage; }
    bool IsHeadingArrowChecked() const { return m_values.headingArrow; }
    void SetValues(const Values& values) { m_values = values; }

private:
    Values m_values;
};
