#pragma once

#include <cstdint>
#include <functional>

#include "CormiraKX3UIApp/Controls/KXBargraphControl.hpp"
#include "UISupport/UICheckField.hpp"
#include "UISupport/UICheckGroup.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UINumberInputField.hpp"
#include "UISupport/UIWarningPage.hpp"
#include "UISupport/UIWizardPage.hpp"

class KXLightbarCoordinator;
class UINumberChangeEvent;

// A check group that tells its owner the operator's choice.
class KXChoiceGroup : public UICheckGroup {
public:
    KXChoiceGroup(UIHandlerRouter& router, std::uint16_t first, std::uint16_t second, std::function<void(int)> onChoice)
        : UICheckGroup(router, first, second), m_onChoice(std::move(onChoice))
    {
    }
    void OnSelectionChanged(int index) override
    {
        if (m_onChoice)
            m_onChoice(index);
    }

private:
    std::function<void(int)> m_onChoice;
};

// The lightbar wizard's first step: step size and steer style. With an
// external lightbar it leads on to the other two steps, else it ends here.
class KXLightbarSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2658;
    static constexpr std::uint16_t kStepSizeInput = 2423;
    static constexpr std::uint16_t kStepSizeUnit = 2431;
    static constexpr std::uint16_t kSteerStyleOne = 2457;
    static constexpr std::uint16_t kSteerStyleZero = 2465;
    static constexpr std::uint16_t kForwardPointer = 2438;
    static constexpr std::uint16_t kNextButton = 4025;
    static constexpr std::uint16_t kAcceptButton = 1143;
    static constexpr std::uint32_t kStepSizeRepresentation = 94;

    KXLightbarSettings1(UIHandlerRouter* router, KXLightbarCoordinator& coordinator);
    ~KXLightbarSettings1() override;

    void ShowPage() override;
    void RefreshData() override;
    void AcceptEvent() override;
    void CancelEvent() override;

    UINumberInputField& GetStepSizeInput() { return m_stepSize; }
    KXChoiceGroup& GetSteerStyleGroup() { return m_steerStyle; }

private:
    void OnStepSizeChange(UINumberChangeEvent* event);

    KXLightbarCoordinator& m_coordinator;
    UINumberInputField m_stepSize;
    KXChoiceGroup m_steerStyle;
    std::uint32_t m_stepSizeHandle = UIHandlerKey::kNoHandle;
};

// The second step: the external lightbar on or off and its brightness
// balance by day and by night.
class KXLightbarSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2659;
    static constexpr std::uint16_t kEnabledCheck = 2116;
    static constexpr std::uint16_t kDayInput = 3490;
    static constexpr std::uint16_t kDayBarGraph = 2475;
    static constexpr std::uint16_t kDayMarker = 2479;
    static constexpr std::uint16_t kDayMarkerY = 189;
    static constexpr std::uint16_t kNightInput = 3494;
    static constexpr std::uint16_t kNightBarGraph = 2488;
    static constexpr std::uint16_t kNightMarker = 2490;
    static constexpr std::uint16_t kNightMarkerY = 319;

    KXLightbarSettings2(UIHandlerRouter* router, KXLightbarCoordinator& coordinator);
    ~KXLightbarSettings2() override;

    void RefreshData() override;
    void AcceptEvent() override;
    void CancelEvent() override;

private:
    void OnEnabledChange(UINumberChangeEvent* event);

    KXLightbarCoordinator& m_coordinator;
    UICheckField m_enabled;
    KXBargraphControl m_day;
    KXBargraphControl m_night;
    std::uint32_t m_enabledHandle = UIHandlerKey::kNoHandle;
};

// The third step: how the external lightbar is mounted. While it is shown
// the lightbar shows which way it thinks it is mounted.
class KXLightbarSettings3 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2660;
    static constexpr std::uint16_t kOrientationFour = 1979;
    static constexpr std::uint16_t kOrientationFive = 2081;

    KXLightbarSettings3(UIHandlerRouter* router, KXLightbarCoordinator& coordinator);

    void ShowPage() override;
    void RefreshData() override;
    void AcceptEvent() override;
    void CancelEvent() override;
    void PreviousEvent() override;

private:
    KXLightbarCoordinator& m_coordinator;
    KXChoiceGroup m_orientation;
};

// Asks how a newly found external lightbar is mounted.
class KXLightbarDetected : public UIWarningPage {
public:
    static constexpr std::uint16_t kDataMask = 4106;
    static constexpr std::uint8_t kPriority = 128;
    static constexpr std::uint16_t kOrientationFour = 4197;
    static constexpr std::uint16_t kOrientationFive = 4198;

    KXLightbarDetected(UIHandlerRouter* router, KXLightbarCoordinator& coordinator);

    void ShowPage() override;
    void AcceptEvent() override;

private:
    KXLightbarCoordinator& m_coordinator;
    KXChoiceGroup m_orientation;
};
