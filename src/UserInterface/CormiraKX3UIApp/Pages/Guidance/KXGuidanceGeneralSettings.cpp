#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceGeneralSettings.hpp"

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

bool TurningViewMode(std::int32_t mode) { return mode == 2 || mode == 3 || mode == 5; }

}  // namespace

KXGuidanceGeneralSettings1::KXGuidanceGeneralSettings1(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXGuidanceGeneralSettings1", {}),
      m_turningView(*router, kTurningView),
      m_deactivationMessage(*router, kDeactivationMessage),
      m_turnPredictor(*router, kTurnPredictor),
      m_headingArrow(*router, kHeadingArrow)
{
}

void KXGuidanceGeneralSettings1::ShowPage()
{
    MaskManagerRemoveWizardPagesAfterCurrent();
    MaskManagerAddWizardPage("KXGuidanceGeneralSettings2");
    UIWizardPage::ShowPage();
}

void KXGuidanceGeneralSettings1::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
        m_turnPredictor.SetChecked(model.IsTurnPredictorActive());
        m_turnPredictor.SetEnabled(model.IsTurnPredictSelectionActive());
        m_turningView.SetChecked(model.IsTurningViewActive());
        m_turningView.SetEnabled(TurningViewMode(model.GetTrackingMode()));
        m_deactivationMessage.SetChecked(model.IsDeactivationMessageEnabled());
        UIManager::ShowHideObject(kSteeringOnly, model.GetHelmsureState() != 0);
        m_headingArrow.SetChecked(model.IsHeadingArrowEnabled());
    }
    UIWizardPage::RefreshData();
}

bool KXGuidanceGeneralSettings1::GetTurningView() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return m_turningView.IsChecked();
    const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    return TurningViewMode(model.GetTrackingMode()) ? m_turningView.IsChecked() : model.IsTurningViewEnabled();
}

bool KXGuidanceGeneralSettings1::GetTurnPredictor() const
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return m_turnPredictor.IsChecked();
    const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
    return model.IsTurnPredictSelectionActive() ? m_turnPredictor.IsChecked() : model.IsTurnPredictorOn();
}

KXGuidanceGeneralSettings2::KXGuidanceGeneralSettings2(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXGuidanceGeneralSettings2", {}),
      m_trackingTones(*router, kTrackingTones),
      m_tonesMinimum(*router, kTonesMinimum, kTonesMinimumUnit),
      m_leadCompensation(*router, kLeadCompensation, kLeadCompensationUnit)
{
    // After the check field's own delegate, so the check is already taken.
    m_tonesDelegate = router->AddHandler(this, &KXGuidanceGeneralSettings2::OnTonesChanged, kTrackingTones, UI_ANY_ID);
}

KXGuidanceGeneralSettings2::~KXGuidanceGeneralSettings2()
{
    if (GetRouter() != nullptr)
        GetRouter()->RemoveHandler(m_tonesDelegate);
}

void KXGuidanceGeneralSettings2::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        const KXGuidanceDataModel& model = main->GetGuidanceCoordinator().GetGuidanceDataModel();
        m_trackingTones.SetChecked(model.IsTrackingTonesEnabled());
        UIManager::EnableDisableObject(kTonesMinimum, m_trackingTones.IsChecked());
        m_tonesMinimum.SetValue(kTonesMinimumRepresentation, "mm", model.GetTrackingTonesMinimum());
        m_leadCompensation.SetValue(kLeadCompensationRepresentation, "mm", model.GetLeadCompensation());
    }
    UIWizardPage::RefreshData();
}

void KXGuidanceGeneralSettings2::InitializePage()
{
    m_tonesMinimum.Refresh();
    m_leadCompensation.Refresh();
    UIWizardPage::InitializePage();
}

void KXGuidanceGeneralSettings2::OnTonesChanged(UINumberChangeEvent*)
{
    UIManager::EnableDisableObject(kTonesMinimum, m_trackingTones.IsChecked());
}

void KXGuidanceGeneralSettings2::AcceptEvent()
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().CommitGuidanceGeneralSettings();
    UIWizardPage::AcceptEvent();
}

bool KXGuidanceGeneralSettings2::GetTonesMinimum(double& value) { return m_tonesMinimum.GetValueInUnit("mm", value); }

bool KXGuidanceGeneralSettings2::GetLeadCompensation(double& value)
{
    return m_leadCompensation.GetValueInUnit("mm", value);
}
