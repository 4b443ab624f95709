#include "CormiraKX3UIApp/Pages/Guidance/KXSteeringSettingsPages.hpp"

#include <algorithm>
#include <cmath>

#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "UISupport/MaskManager.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerRouter.hpp"
#include "UISupport/UIManager.hpp"

namespace {

constexpr std::uint16_t kShownAtConstruction = 6402;
// The steering unit turns its direction round on this value.
constexpr std::uint16_t kToggleDirection = 3;
constexpr std::int32_t kEngaged = 4;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

void SetFrom(UISimpleNumberInputField& field, const KXSteeringSetting& setting)
{
    field.SetLimits(static_cast<float>(setting.minimum), static_cast<float>(setting.maximum));
    field.SetValue(setting.value);
}

void RemoveAll(UIHandlerRouter* router, const std::vector<std::uint32_t>& handles)
{
    if (router == nullptr)
        return;
    for (std::uint32_t handle : handles)
        router->RemoveHandler(handle);
}

// The coordinator's indicators as the steering unit present reports them.
void UpdateIndicators(KXGuidanceCoordinator& guidance)
{
    guidance.UpdateTransmissionModeIndicator();
    guidance.UpdateDirectionChangeIndicator();
}

}  // namespace

std::uint16_t KXSettingRequestValue(const UISimpleNumberInputField& field)
{
    double value = field.GetValueAsDouble();
    if (std::isnan(value))
        value = field.GetMinimum();
    value = std::clamp(value, double(field.GetMinimum()), double(field.GetMaximum()));
    return static_cast<std::uint16_t>(std::clamp(std::round(value), 0.0, 65535.0));
}

// Retrofit kit, first page

KXQJUSettings1::KXQJUSettings1(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXQJUSettings1", {}),
      m_steeringWheelSpeed{KXQJUDataModel::kSteeringWheelSpeed, {*router, kSteeringWheelSpeed, 20, 200, 0}},
      m_curveSensitivity{KXQJUDataModel::kCurveSensitivity, {*router, 2427, 0, 200, 0}},
      m_acquireSensitivity{KXQJUDataModel::kAcquireSensitivity, {*router, 2361, 20, 200, 0}},
      m_lineSensitivityHeading{KXQJUDataModel::kLineSensitivityHeading, {*router, 2445, 20, 200, 0}},
      m_lineSensitivityTracking{KXQJUDataModel::kLineSensitivityTracking, {*router, 2367, 20, 400, 0}},
      m_steerPlay{KXQJUDataModel::kSteerPlay, {*router, 2451, 0, 500, 0}},
      m_inputs{&m_steeringWheelSpeed,     &m_curveSensitivity,        &m_acquireSensitivity,
               &m_lineSensitivityHeading, &m_lineSensitivityTracking, &m_steerPlay},
      m_encoder(kEncoder, 0, -KXQJUDataModel::kEncoderOffset),
      m_exitCode(kExitCode),
      m_softwareType(KXQJUDataModel::kSoftwareUnknown)
{
    m_softwareType.AddDisableObject(KXQJUDataModel::kSoftwareUnknown, kSteeringWheelSpeed);
    m_softwareType.AddDisableObject(0, kSteeringWheelSpeed);
    m_softwareType.AddEnableObject(1, kSteeringWheelSpeed);
    m_softwareType.AddEnableObject(255, kSteeringWheelSpeed);
    const std::uint16_t page = GetPageHandle();
    for (KXSettingInput* input : m_inputs)
        m_handles.push_back(router->AddHandler(this, &KXQJUSettings1::OnInput, input->field.GetObjectId(), page));
    for (std::uint16_t object : {kVehicleType, kVehicleTypeOtherSoftware})
        m_handles.push_back(router->AddHandler(this, &KXQJUSettings1::OnVehicleType, object, page));
    m_handles.push_back(router->AddHandler(this, &KXQJUSettings1::OnSetDirection, kSetDirection, page));
}

KXQJUSettings1::~KXQJUSettings1() { RemoveAll(GetRouter(), m_handles); }

void KXQJUSettings1::OnInput(UINumberChangeEvent* event)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    for (KXSettingInput* input : m_inputs)
        if (input->field.GetObjectId() == event->GetObjectId())
            main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(input->type,
                                                                                  KXSettingRequestValue(input->field));
}

void KXQJUSettings1::OnVehicleType(UINumberChangeEvent* event)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(
            KXQJUDataModel::kVehicleType, static_cast<std::uint16_t>(event->GetValue()));
}

void KXQJUSettings1::OnSetDirection(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(KXQJUDataModel::kSetDirection,
                                                                              kToggleDirection);
}

void KXQJUSettings1::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        UpdateIndicators(guidance);
        RefreshEncoder();
        RefreshExitCode();
        m_softwareType.SetValue(guidance.GetQJUDataModel().GetSoftwareType());
    }
    UIWizardPage::RefreshData();
}

void KXQJUSettings1::RefreshValues()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const KXQJUDataModel& model = main->GetGuidanceCoordinator().GetQJUDataModel();
    for (KXSettingInput* input : m_inputs) {
        KXSteeringSetting setting;
        if (model.GetTriple(input->type, setting))
            SetFrom(input->field, setting);
    }
    const std::uint16_t shownOn = model.GetSoftwareType() == 255 ? kVehicleTypeOtherSoftware : kVehicleType;
    UIManager::ChangeNumericValue(shownOn, model.GetVehicleType());
}

void KXQJUSettings1::RefreshEncoder()
{
    if (KXMainCoordinator* main = Main())
        m_encoder.SetValue(main->GetGuidanceCoordinator().GetQJUDataModel().GetEncoderValue());
}

void KXQJUSettings1::RefreshExitCode()
{
    if (KXMainCoordinator* main = Main())
        m_exitCode.SetVariableReference(KXGuidanceCoordinator::GetExitCodeTextObject(
            main->GetGuidanceCoordinator().GetGuidanceDataModel().GetExitCode(), false));
}

// Retrofit kit, second page

KXQJUSettings2::KXQJUSettings2(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXQJUSettings2", {}),
      m_operatorPresence(*router, kOperatorPresence, 0),
      m_ratio{KXQJUDataModel::kAsymmetricSteeringRatio, {*router, kAsymmetricSteeringRatio, 50, 200, 0}}
{
    UIManager::ShowHideObject(kShownAtConstruction, true);
    CreatePageTimer(kLightbarPeriod);
    const std::uint16_t page = GetPageHandle();
    m_handles = {router->AddHandler(this, &KXQJUSettings2::OnOperatorPresence, kOperatorPresence, page),
                 router->AddHandler(this, &KXQJUSettings2::OnRatio, kAsymmetricSteeringRatio, page)};
}

KXQJUSettings2::~KXQJUSettings2() { RemoveAll(GetRouter(), m_handles); }

void KXQJUSettings2::OnTimer()
{
    if (KXMainCoordinator* main = Main())
        main->GetLightbarCoordinator().GetLightbarControl().Update(
            main->GetGuidanceCoordinator().GetGuidanceDataModel().GetLateralTrackError());
}

void KXQJUSettings2::OnOperatorPresence(UINumberChangeEvent* event)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(
            KXQJUDataModel::kOperatorPresence, static_cast<std::uint16_t>(event->GetValueAsByte()));
}

void KXQJUSettings2::OnRatio(UINumberChangeEvent*)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetQJUDataModel().RequestSettingChange(m_ratio.type,
                                                                              KXSettingRequestValue(m_ratio.field));
}

void KXQJUSettings2::RefreshValues()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const KXQJUDataModel& model = main->GetGuidanceCoordinator().GetQJUDataModel();
    KXSteeringSetting setting;
    if (model.GetTriple(m_ratio.type, setting))
        SetFrom(m_ratio.field, setting);
    m_operatorPresence.SetSelectedIndex(model.GetOperatorPresence());
}

// Compatible unit

KXCompQJSettings::KXCompQJSettings(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXCompQJSettings", {}),
      m_operatorPresence(*router, kOperatorPresence, 0),
      m_steerOverride{KXCompQJDataModel::kSteerOverride, {*router, kSteerOverride, 0, 100, 0}}
{
    UIManager::ShowHideObject(6174, false);
    for (std::uint16_t object : {kOperatorPresence, kSteerOverride, kAdvancedSettings}) {
        m_settingsGroup.AddEnableObject(true, object);
        m_settingsGroup.AddDisableObject(false, object);
    }
    m_vehicleTypeField.AddEnableObject(true, kVehicleType);
    m_vehicleTypeField.AddDisableObject(false, kVehicleType);
    m_calibrationKey.AddEnableObject(true, kCalibration);
    m_calibrationKey.AddDisableObject(false, kCalibration);
    const std::uint16_t page = GetPageHandle();
    m_handles = {router->AddHandler(this, &KXCompQJSettings::OnVehicleType, kVehicleType, page),
                 router->AddHandler(this, &KXCompQJSettings::OnOperatorPresence, kOperatorPresence, page),
                 router->AddHandler(this, &KXCompQJSettings::OnSteerOverride, kSteerOverride, page),
                 router->AddHandler(this, &KXCompQJSettings::OnCalibration, kCalibration, page),
                 router->AddHandler(this, &KXCompQJSettings::OnSetDirection, kSetDirection, page),
                 router->AddHandler(this, &KXCompQJSettings::OnAdvancedSettings, kAdvancedSettings, page)};
}

KXCompQJSettings::~KXCompQJSettings() { RemoveAll(GetRouter(), m_handles); }

void KXCompQJSettings::RefreshData()
{
    if (KXMainCoordinator* main = Main())
        UpdateIndicators(main->GetGuidanceCoordinator());
    UpdateSteeringState();
    UIWizardPage::RefreshData();
}

void KXCompQJSettings::RefreshValues()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    const KXCompQJDataModel& model = main->GetGuidanceCoordinator().GetCompQJDataModel();
    KXSteeringSetting setting;
    if (model.GetSteerOverride(setting))
        SetFrom(m_steerOverride.field, setting);
    m_operatorPresence.SetSelectedIndex(model.GetOperatorPresence());
    UIManager::ChangeNumericValue(kVehicleType, model.GetVehicleType());
    UpdateSteeringState();
}

void KXCompQJSettings::UpdateSteeringState()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
    const KXCompQJDataModel& model = guidance.GetCompQJDataModel();
    const bool engaged = guidance.GetGuidanceDataModel().GetHelmsureState() == kEngaged;
    const bool group = !model.IsBusy() && model.GetVehicleType() != 0;
    m_settingsGroup.SetValue(group);
    m_calibrationKey.SetValue(group && !engaged);
    m_vehicleTypeField.SetValue(!model.IsBusy() && !engaged);
}

void KXCompQJSettings::OnVehicleType(UINumberChangeEvent* event)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetCompQJDataModel().RequestSettingChange(
            KXCompQJDataModel::kVehicleType, static_cast<std::uint16_t>(event->GetValue()));
    // The settings wait for the unit's record of the new vehicle.
    UpdateSteeringState();
}

void KXCompQJSettings::OnOperatorPresence(UINumberChangeEvent* event)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetCompQJDataModel().RequestSettingChange(
            KXCompQJDataModel::kOperatorPresence, static_cast<std::uint16_t>(event->GetValueAsByte()));
}

void KXCompQJSettings::OnSteerOverride(UINumberChangeEvent*)
{
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetCompQJDataModel().RequestSettingChange(
            m_steerOverride.type, KXSettingRequestValue(m_steerOverride.field));
}

void KXCompQJSettings::OnCalibration(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetCompQJDataModel().StartCalibration();
}

void KXCompQJSettings::OnSetDirection(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetCompQJDataModel().RequestSettingChange(KXCompQJDataModel::kSetDirection,
                                                                                 kToggleDirection);
}

void KXCompQJSettings::OnAdvancedSettings(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXHelmsureAdvancedSettings1");
    MaskManagerAddWizardPage("KXHelmsureAdvancedSettings2");
    MaskManagerStartWizard();
}

// Advanced settings

namespace {

struct AdvancedRow {
    std::uint16_t input;
    std::uint32_t id;
    std::uint16_t help;
    const char* popup;
};
constexpr AdvancedRow kAdvancedRows[] = {
    {4620, 8, 4609, "LineSensitivityHeadingHelpPopUp"},   {4635, 4, 4628, "HeadingCorrectionHelpPopUp"},
    {4649, 64, 4642, "LineSensitivityTrackingHelpPopUp"}, {4663, 128, 4656, "SteeringWheelSpeedHelpPopUp"},
    {4677, 16, 4670, "CurveSensitivityHelpPopUp"},        {4691, 32, 4684, "AcquireSensitivityPopUp"},
};

}  // namespace

KXHelmsureAdvancedSettings1::KXHelmsureAdvancedSettings1(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXHelmsureAdvancedSettings1", {})
{
    UIManager::ShowHideObject(7083, true);
    UIManager::ShowHideObject(7002, true);
    m_gainAdjust.AddShowObject(true, kGainAdjust);
    m_gainAdjust.AddHideObject(false, kGainAdjust);
    const std::uint16_t page = GetPageHandle();
    for (const AdvancedRow& row : kAdvancedRows) {
        m_settings.push_back(std::make_unique<Setting>(*router, row.id, row.input));
        m_handles.push_back(router->AddHandler(this, &KXHelmsureAdvancedSettings1::OnInput, row.input, page));
        m_handles.push_back(router->AddHandler(this, &KXHelmsureAdvancedSettings1::OnHelp, row.help, page));
    }
    m_handles.push_back(
        router->AddHandler(this, &KXHelmsureAdvancedSettings1::OnResetToDefaults, kResetToDefaults, page));
}

KXHelmsureAdvancedSettings1::~KXHelmsureAdvancedSettings1() { RemoveAll(GetRouter(), m_handles); }

void KXHelmsureAdvancedSettings1::RefreshData()
{
    if (KXMainCoordinator* main = Main()) {
        KXGuidanceCoordinator& guidance = main->GetGuidanceCoordinator();
        m_gainAdjust.SetValue(guidance.GetGuidanceDataModel().IsGainAdjustCapable());
        bool any = false;
        for (const auto& setting : m_settings) {
            double value = 0.0;
            float minimum = 0.0f;
            float maximum = 0.0f;
            const bool found = guidance.GetAdvancedSettingsModel().GetSetting(setting->id, value, minimum, maximum);
            setting->field.SetLimits(minimum, maximum);
            setting->field.SetValue(value);
            UIManager::EnableDisableObject(setting->field.GetObjectId(), found);
            any = any || found;
        }
        UIManager::EnableDisableObject(kResetToDefaults, any);
    }
    UIWizardPage::RefreshData();
}

void KXHelmsureAdvancedSettings1::OnInput(UINumberChangeEvent* event)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    for (const auto& setting : m_settings)
        if (setting->field.GetObjectId() == event->GetObjectId())
            main->GetGuidanceCoordinator().GetAdvancedSettingsModel().RequestChange(
                setting->id,
                static_cast<std::uint8_t>(std::min<std::uint16_t>(KXSettingRequestValue(setting->field), 255)));
}

void KXHelmsureAdvancedSettings1::OnHelp(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    for (const AdvancedRow& row : kAdvancedRows)
        if (row.help == event->GetObjectId())
            MaskManagerShowPopup(row.popup);
}

void KXHelmsureAdvancedSettings1::OnResetToDefaults(UIButtonActivationEvent* event)
{
    if (event->GetKeyActivationCode() != 0)
        return;
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceCoordinator().GetAdvancedSettingsModel().RequestResetToDefaults();
}

KXHelmsureAdvancedSettings2::KXHelmsureAdvancedSettings2(UIHandlerRouter* router)
    : UIWizardPage(router, kDataMask, "KXHelmsureAdvancedSettings2", {})
{
    UIManager::ShowHideObject(kShownAtConstruction, true);
}
