#include "CormiraKX3UIApp/Pages/Guidance/KXLightbarSettings.hpp"

#include "CormiraKX3UIApp/Coordinators/KXLightbarCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::int32_t kOrientationFour = 4;
constexpr std::int32_t kOrientationFive = 5;
// The forward button's place in the mask, as the mask's attribute letter.
constexpr char kForwardButtonPosition = 70;

}  // namespace

KXLightbarSettings1::KXLightbarSettings1(UIHandlerRouter* router, KXLightbarCoordinator& coordinator)
    : UIWizardPage(router, kDataMask, "KXLightbarSettings1", ""),
      m_coordinator(coordinator),
      m_stepSize(*router, kStepSizeInput, kStepSizeUnit),
      m_steerStyle(*router, kSteerStyleOne, kSteerStyleZero,
                   [this](int index) { m_coordinator.SendSteerStyle(index == 0 ? 1 : 0); })
{
    m_stepSizeHandle = router->AddHandler(this, &KXLightbarSettings1::OnStepSizeChange, kStepSizeInput, UI_ANY_ID);
}

KXLightbarSettings1::~KXLightbarSettings1() { GetRouter()->RemoveHandler(m_stepSizeHandle); }

void KXLightbarSettings1::ShowPage()
{
    std::uint16_t forward = kAcceptButton;
    if (m_coordinator.GetDetected() != 0) {
        MaskManagerAddWizardPage("KXLightbarSettings2");
        MaskManagerAddWizardPage("KXLightbarSettings3");
        forward = kNextButton;
    }
    UIManager::ChangeNumericValue(kForwardPointer, forward);
    UIManager::ChangeMaskObjectAttribute(UIManager::DataMask{kDataMask}, forward, kForwardButtonPosition);
    UIWizardPage::ShowPage();
}

void KXLightbarSettings1::RefreshData()
{
    m_stepSize.SetValue(kStepSizeRepresentation, "mm", m_coordinator.GetStepSize());
    m_steerStyle.SelectValue(m_coordinator.GetSteerStyle() != 1 ? 1 : 0);
    UIWizardPage::RefreshData();
}

void KXLightbarSettings1::AcceptEvent()
{
    m_coordinator.CommitSettings();
    UIWizardPage::AcceptEvent();
}

void KXLightbarSettings1::CancelEvent()
{
    m_coordinator.RestoreSettings();
    UIWizardPage::CancelEvent();
}

void KXLightbarSettings1::OnStepSizeChange(UINumberChangeEvent*)
{
    double millimetres = 0.0;
    if (m_stepSize.GetValueInUnit("mm", millimetres))
        m_coordinator.SendStepSize(millimetres);
}

KXLightbarSettings2::KXLightbarSettings2(UIHandlerRouter* router, KXLightbarCoordinator& coordinator)
    : UIWizardPage(router, kDataMask, "KXLightbarSettings2", ""),
      m_coordinator(coordinator),
      m_enabled(*router, kEnabledCheck),
      m_day(*router, kDayInput, kDayBarGraph, kDayMarker, kDayMarkerY,
            [this](std::int32_t value) { m_coordinator.SendDayBalance(static_cast<std::uint8_t>(value)); }),
      m_night(*router, kNightInput, kNightBarGraph, kNightMarker, kNightMarkerY,
              [this](std::int32_t value) { m_coordinator.SendNightBalance(static_cast<std::uint8_t>(value)); })
{
    m_enabledHandle = router->AddHandler(this, &KXLightbarSettings2::OnEnabledChange, kEnabledCheck, UI_ANY_ID);
}

KXLightbarSettings2::~KXLightbarSettings2() { GetRouter()->RemoveHandler(m_enabledHandle); }

void KXLightbarSettings2::RefreshData()
{
    m_day.SetValue(m_coordinator.GetDayBalance());
    m_night.SetValue(m_coordinator.GetNightBalance());
    m_enabled.SetChecked(m_coordinator.GetEnabled() != 0);
    UIWizardPage::RefreshData();
}

void KXLightbarSettings2::AcceptEvent()
{
    m_coordinator.CommitSettings();
    UIWizardPage::AcceptEvent();
}

void KXLightbarSettings2::CancelEvent()
{
    m_coordinator.RestoreSettings();
    UIWizardPage::CancelEvent();
}

void KXLightbarSettings2::OnEnabledChange(UINumberChangeEvent*)
{
    m_coordinator.SendEnabled(m_enabled.IsChecked() ? 1 : 0);
}

KXLightbarSettings3::KXLightbarSettings3(UIHandlerRouter* router, KXLightbarCoordinator& coordinator)
    : UIWizardPage(router, kDataMask, "KXLightbarSettings3", ""),
      m_coordinator(coordinator),
      m_orientation(*router, kOrientationFour, kOrientationFive, [this](int index) {
          m_coordinator.SendOrientation(index == 0 ? ::kOrientationFour : ::kOrientationFive);
      })
{
}

void KXLightbarSettings3::ShowPage()
{
    m_coordinator.SendCheckOrientationMode(1);
    UIWizardPage::ShowPage();
}

void KXLightbarSettings3::RefreshData()
{
    m_orientation.SelectValue(m_coordinator.GetOrientation() != ::kOrientationFour ? 1 : 0);
    UIWizardPage::RefreshData();
}

void KXLightbarSettings3::AcceptEvent()
{
    m_coordinator.SendCheckOrientationMode(0);
    m_coordinator.CommitSettings();
    UIWizardPage::AcceptEvent();
}

void KXLightbarSettings3::CancelEvent()
{
    m_coordinator.SendCheckOrientationMode(0);
    m_coordinator.RestoreSettings();
    UIWizardPage::CancelEvent();
}

void KXLightbarSettings3::PreviousEvent()
{
    m_coordinator.SendCheckOrientationMode(0);
    UIWizardPage::PreviousEvent();
}

KXLightbarDetected::KXLightbarDetected(UIHandlerRouter* router, KXLightbarCoordinator& coordinator)
    : UIWarningPage(router, kDataMask, "LightbarDetectedAlarm", kPriority, 1143, 0xFFFF, 0xFFFF, 0xFFFF, 1010, 1002,
                    ""),
      m_coordinator(coordinator),
      m_orientation(*router, kOrientationFour, kOrientationFive, {})
{
}

void KXLightbarDetected::ShowPage()
{
    m_orientation.SelectValue(m_coordinator.GetOrientation() == ::kOrientationFive ? 1 : 0);
    m_coordinator.SendCheckOrientationMode(1);
    UIWarningPage::ShowPage();
}

void KXLightbarDetected::AcceptEvent()
{
    m_coordinator.SendCheckOrientationMode(0);
    m_coordinator.SendOrientation(m_orientation.GetSelectedValue() == 1 ? ::kOrientationFive : ::kOrientationFour);
    m_coordinator.CommitSettings();
    UIWarningPage::AcceptEvent();
}
