#pragma once

#include <array>
#include <cstdint>

#include "DisplayServices/CormiraKX3Pool.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIEvents.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIPage.hpp"

// The guidance settings page: the doors to the steering, curve track,
// general guidance and lightbar settings and to the shift-track page. The
// steering button shows only while some steering unit can be set up; the
// unit may report itself at any moment, so the page looks again every
// 500 ms while it is shown.
class KXGuidanceSettings : public UIPage {
public:
    static constexpr std::uint16_t kDataMask = kx3::cormira::KXGuidanceSettings.id;
    static constexpr std::uint32_t kUpdatePeriodMs = 500;
    static constexpr std::uint16_t kSteeringButton = kx3::cormira::SteeringSettingsButton.id;
    static constexpr std::uint16_t kSteeringButtonContainer = kx3::cormira::SteeringSettingsDoor.id;
    static constexpr std::uint16_t kCurveTrackButton = kx3::cormira::CurveTrackSettingsButton.id;
    static constexpr std::uint16_t kGeneralButton = kx3::cormira::GeneralGuidanceSettingsButton.id;
    static constexpr std::uint16_t kLightbarButton = kx3::cormira::LightbarSettingsButton.id;
    static constexpr std::uint16_t kShiftTrackButton = kx3::cormira::ShiftTrackButton.id;

    explicit KXGuidanceSettings(UIHandlerRouter* router);
    ~KXGuidanceSettings() override;

    void ShowPage() override;
    void RefreshData() override;
    void OnTimer() override;

    // A steering unit that has settings to show is present.
    static bool IsSteeringConfigurable();

private:
    void UpdateDispositions();
    void OnSteering(UIButtonActivationEvent* event);
    void OnCurveTrack(UIButtonActivationEvent* event);
    void OnGeneral(UIButtonActivationEvent* event);
    void OnLightbar(UIButtonActivationEvent* event);
    void OnShiftTrack(UIButtonActivationEvent* event);

    UIBooleanDisposition m_steering;
    std::array<std::uint32_t, 5> m_handles;
    // What the section control soft-key pointers were last sent.
    std::array<std::uint16_t, 4> m_softKeyPointers;
};
