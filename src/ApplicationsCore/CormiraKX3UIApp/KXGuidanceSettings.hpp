#pragma once

#include <array>
#include <cstdint>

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
    static constexpr std::uint16_t kDataMask = 1575;
    static constexpr std::uint32_t kUpdatePeriodMs = 500;
    static constexpr std::uint16_t kSteeringButton = 2138;
    static constexpr std::uint16_t kSteeringButtonContainer = 2649;
    static constexpr std::uint16_t kCurveTrackButton = 2147;
    static constexpr std::uint16_t kGeneralButton = 2128;
    static constexpr std::uint16_t kLightbarButton = 2135;
    static constexpr std::uint16_t kShiftTrackButton = 2140;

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
