#include "CormiraKX3UIApp/Pages/Guidance/KXGuidanceSettings.hpp"

#include <string>
#include <vector>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kSectionControlSoftKey = 5579;
constexpr std::uint16_t kSectionControlPointers[] = {2525, 3650, 2946, 3357};

void StartWizard(const std::vector<std::string>& pages)
{
    MaskManagerClearWizardPages();
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->RefreshAllPages();
    for (const std::string& page : pages)
        MaskManagerAddWizardPage(page);
    MaskManagerStartWizard();
}

}  // namespace

KXGuidanceSettings::KXGuidanceSettings(UIHandlerRouter* router) : UIPage(router, kDataMask, "KXGuidanceSettings")
{
    m_handles.fill(UIHandlerKey::kNoHandle);
    m_softKeyPointers.fill(0xFFFF);
    m_steering.AddShowObject(true, kSteeringButtonContainer);
    m_steering.AddHideObject(false, kSteeringButtonContainer);
    CreatePageTimer(kUpdatePeriodMs);
    if (router == nullptr)
        return;
    const std::uint16_t page = GetPageHandle();
    m_handles = {
        router->AddHandler(this, &KXGuidanceSettings::OnSteering, kSteeringButton, page),
        router->AddHandler(this, &KXGuidanceSettings::OnCurveTrack, kCurveTrackButton, page),
        router->AddHandler(this, &KXGuidanceSettings::OnGeneral, kGeneralButton, page),
        router->AddHandler(this, &KXGuidanceSettings::OnLightbar, kLightbarButton, page),
        router->AddHandler(this, &KXGuidanceSettings::OnShiftTrack, kShiftTrackButton, page),
    };
}

KXGuidanceSettings::~KXGuidanceSettings()
{
    if (GetRouter() == nullptr)
        return;
    for (std::uint32_t handle : m_handles)
        GetRouter()->RemoveHandler(handle);
}

bool KXGuidanceSettings::IsSteeringConfigurable()
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main == nullptr)
        return false;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    return guidance.GetQJUDataModel().IsKitPresent() || guidance.GetCompQJDataModel().IsKitPresent() ||
           guidance.GetAdvancedSettingsModel().GetCapable() == 1 ||
           guidance.GetGuidanceDataModel().IsGainAdjustCapable();
}

void KXGuidanceSettings::UpdateDispositions()
{
    m_steering.SetValue(IsSteeringConfigurable());
    for (std::size_t i = 0; i < std::size(kSectionControlPointers); ++i)
        UIManager::ChangeNumericValueShortIfChanged(kSectionControlPointers[i], &m_softKeyPointers[i],
                                                    kSectionControlSoftKey);
}

void KXGuidanceSettings::ShowPage()
{
    UpdateDispositions();
    UIPage::ShowPage();
}

void KXGuidanceSettings::RefreshData()
{
    UpdateDispositions();
    UIPage::RefreshData();
}

void KXGuidanceSettings::OnTimer() { UpdateDispositions(); }

void KXGuidanceSettings::OnSteering(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    if (guidance.GetQJUDataModel().IsKitPresent())
        StartWizard({"KXQJUSettings1", "KXQJUSettings2"});
    else if (guidance.GetCompQJDataModel().IsKitPresent())
        StartWizard({"KXCompQJSettings"});
    else if (guidance.GetAdvancedSettingsModel().GetCapable() == 1)
        StartWizard({"KXHelmsureAdvancedSettings1", "KXHelmsureAdvancedSettings2"});
    else {
        MaskManagerClearWizardPages();
        main->RefreshAllPages();
        MaskManagerShowPopup("KXHelmsureIntegratedSettings");
    }
    SetInputObject(kSteeringButton);
}

void KXGuidanceSettings::OnCurveTrack(UIButtonActivationEvent* event)
{
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (event->GetKeyActivationCode() != 0 || main == nullptr)
        return;
    main->GetGuidanceCoordinator().OpenCurveTrackSettings();
    SetInputObject(kCurveTrackButton);
}

void KXGuidanceSettings::OnGeneral(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    StartWizard({"KXGuidanceGeneralSettings1"});
    SetInputObject(kGeneralButton);
}

void KXGuidanceSettings::OnLightbar(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    StartWizard({"KXLightbarSettings1"});
    SetInputObject(kLightbarButton);
}

void KXGuidanceSettings::OnShiftTrack(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    MaskManagerShowPage("KXShiftTrack");
    SetInputObject(kShiftTrackButton);
}
