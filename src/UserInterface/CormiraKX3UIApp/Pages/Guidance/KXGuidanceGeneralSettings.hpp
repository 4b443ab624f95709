#pragma once

#include <cstdint>

#include "UISupport/UICheckField.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UINumberInputField.hpp"
#include "UISupport/UIWizardPage.hpp"

// The first page of the general guidance settings wizard: turning view,
// steering deactivation messages, turn predictor and heading arrow. It shows
// the guidance data model's values and only collects the operator's; the
// guidance coordinator sends them when the wizard is accepted.
class KXGuidanceGeneralSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2517;
    static constexpr std::uint16_t kTurningView = 2562;
    static constexpr std::uint16_t kDeactivationMessage = 2567;
    static constexpr std::uint16_t kSteeringOnly = 2566;
    static constexpr std::uint16_t kTurnPredictor = 4397;
    static constexpr std::uint16_t kHeadingArrow = 6435;

    explicit KXGuidanceGeneralSettings1(UIHandlerRouter* router);

    // The wizard is always this page and the second.
    void ShowPage() override;
    void RefreshData() override;

    // What accept sends: a check the mode leaves disabled gives the data
    // model's own value.
    bool GetTurningView() const;
    bool GetTurnPredictor() const;
    bool GetDeactivationMessage() const { return m_deactivationMessage.IsChecked(); }
    bool GetHeadingArrow() const { return m_headingArrow.IsChecked(); }

private:
    UICheckField m_turningView;
    UICheckField m_deactivationMessage;
    UICheckField m_turnPredictor;
    UICheckField m_headingArrow;
};

// The second page: tracking tones with their minimum, and lead compensation;
// accepting it commits both pages.
class KXGuidanceGeneralSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2518;
    static constexpr std::uint16_t kTrackingTones = 2548;
    static constexpr std::uint16_t kTonesMinimum = 2549;
    static constexpr std::uint16_t kTonesMinimumUnit = 2552;
    static constexpr std::uint16_t kLeadCompensation = 2557;
    static constexpr std::uint16_t kLeadCompensationUnit = 2560;
    static constexpr std::uint32_t kTonesMinimumRepresentation = 92;
    static constexpr std::uint32_t kLeadCompensationRepresentation = 93;

    explicit KXGuidanceGeneralSettings2(UIHandlerRouter* router);
    ~KXGuidanceGeneralSettings2() override;

    void RefreshData() override;
    void InitializePage() override;
    void AcceptEvent() override;

    bool IsTrackingTonesChecked() const { return m_trackingTones.IsChecked(); }
    // In millimetres; false while the input holds no value.
    bool GetTonesMinimum(double& value);
    bool GetLeadCompensation(double& value);

private:
    void OnTonesChanged(UINumberChangeEvent* event);

    UICheckField m_trackingTones;
    UINumberInputField m_tonesMinimum;
    UINumberInputField m_leadCompensation;
    std::uint32_t m_tonesDelegate = UIHandlerKey::kNoHandle;
};
