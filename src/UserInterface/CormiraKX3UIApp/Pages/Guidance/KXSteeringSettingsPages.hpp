#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"
#include "UISupport/UIListField.hpp"
#include "UISupport/UISimpleNumberField.hpp"
#include "UISupport/UISimpleNumberInputField.hpp"
#include "UISupport/UIStringField.hpp"
#include "UISupport/UIWizardPage.hpp"

class UIButtonActivationEvent;
class UINumberChangeEvent;

// A number input whose changes become one setting request of a steering
// model, identified by its setting type.
struct KXSettingInput {
    std::int32_t type;
    UISimpleNumberInputField field;
};

// The value of a number input as a setting request takes it: within the
// input's limits first, then rounded half away from zero.
std::uint16_t KXSettingRequestValue(const UISimpleNumberInputField& field);

// The retrofit kit's tuning values, vehicle type and direction.
class KXQJUSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2219;
    static constexpr std::uint16_t kSteeringWheelSpeed = 2348;
    static constexpr std::uint16_t kVehicleType = 2834;
    static constexpr std::uint16_t kVehicleTypeOtherSoftware = 2252;
    static constexpr std::uint16_t kEncoder = 2374;
    static constexpr std::uint16_t kExitCode = 2385;
    static constexpr std::uint16_t kSetDirection = 5804;

    explicit KXQJUSettings1(UIHandlerRouter* router);
    ~KXQJUSettings1() override;

    void RefreshData() override;
    // From the kit's record.
    void RefreshValues();
    void RefreshEncoder();
    void RefreshExitCode();
    const std::vector<KXSettingInput*>& GetInputs() const { return m_inputs; }
    std::uint16_t GetExitCodeText() const { return m_exitCode.GetVariableReference(); }

private:
    void OnInput(UINumberChangeEvent* event);
    void OnVehicleType(UINumberChangeEvent* event);
    void OnSetDirection(UIButtonActivationEvent* event);

    KXSettingInput m_steeringWheelSpeed;
    KXSettingInput m_curveSensitivity;
    KXSettingInput m_acquireSensitivity;
    KXSettingInput m_lineSensitivityHeading;
    KXSettingInput m_lineSensitivityTracking;
    KXSettingInput m_steerPlay;
    std::vector<KXSettingInput*> m_inputs;
    UISimpleNumberField m_encoder;
    UIStringField m_exitCode;
    UIIntegerDisposition m_softwareType;
    std::vector<std::uint32_t> m_handles;
};

// The retrofit kit's operator presence and asymmetric steering ratio, with
// the on-screen lightbar following the steering.
class KXQJUSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 2223;
    static constexpr std::uint16_t kOperatorPresence = 2477;
    static constexpr std::uint16_t kAsymmetricSteeringRatio = 2484;
    static constexpr std::uint32_t kLightbarPeriod = 200;

    explicit KXQJUSettings2(UIHandlerRouter* router);
    ~KXQJUSettings2() override;

    void OnTimer() override;
    void RefreshValues();

private:
    void OnOperatorPresence(UINumberChangeEvent* event);
    void OnRatio(UINumberChangeEvent* event);

    UIListField m_operatorPresence;
    KXSettingInput m_ratio;
    std::vector<std::uint32_t> m_handles;
};

// The compatible unit's settings and its doors to calibration and to the
// advanced settings. While the unit's record is not current, or it
// calibrates, its settings cannot be changed.
class KXCompQJSettings : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 5801;
    static constexpr std::uint16_t kVehicleType = 5814;
    static constexpr std::uint16_t kOperatorPresence = 5843;
    static constexpr std::uint16_t kSteerOverride = 5854;
    static constexpr std::uint16_t kCalibration = 5823;
    static constexpr std::uint16_t kSetDirection = 5804;
    static constexpr std::uint16_t kAdvancedSettings = 5825;

    explicit KXCompQJSettings(UIHandlerRouter* router);
    ~KXCompQJSettings() override;

    void RefreshData() override;
    void RefreshValues();
    void UpdateSteeringState();

private:
    void OnVehicleType(UINumberChangeEvent* event);
    void OnOperatorPresence(UINumberChangeEvent* event);
    void OnSteerOverride(UINumberChangeEvent* event);
    void OnCalibration(UIButtonActivationEvent* event);
    void OnSetDirection(UIButtonActivationEvent* event);
    void OnAdvancedSettings(UIButtonActivationEvent* event);

    UIListField m_operatorPresence;
    KXSettingInput m_steerOverride;
    UIBooleanDisposition m_settingsGroup;
    UIBooleanDisposition m_vehicleTypeField;
    UIBooleanDisposition m_calibrationKey;
    std::vector<std::uint32_t> m_handles;
};

// The six advanced steering settings the unit published; one it did not
// publish is disabled.
class KXHelmsureAdvancedSettings1 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 4589;
    static constexpr std::uint16_t kResetToDefaults = 4697;
    static constexpr std::uint16_t kGainAdjust = 6183;

    explicit KXHelmsureAdvancedSettings1(UIHandlerRouter* router);
    ~KXHelmsureAdvancedSettings1() override;

    void RefreshData() override;

private:
    struct Setting {
        Setting(UIHandlerRouter& router, std::uint32_t id, std::uint16_t input)
            : id(id), field(router, input, 0, 200, 0)
        {
        }
        std::uint32_t id;
        UISimpleNumberInputField field;
    };
    void OnInput(UINumberChangeEvent* event);
    void OnHelp(UIButtonActivationEvent* event);
    void OnResetToDefaults(UIButtonActivationEvent* event);

    std::vector<std::unique_ptr<Setting>> m_settings;
    UIBooleanDisposition m_gainAdjust;
    std::vector<std::uint32_t> m_handles;
};

// The advanced settings' second page shows only the pool's own content.
class KXHelmsureAdvancedSettings2 : public UIWizardPage {
public:
    static constexpr std::uint16_t kDataMask = 6438;
    explicit KXHelmsureAdvancedSettings2(UIHandlerRouter* router);
};
