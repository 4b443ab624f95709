#pragma once

#include <array>
#include <cstdint>

#include "CormiraKX3UIApp/Pages/Map/KXMapControl.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"
#include "UISupport/UIBooleanDisposition.hpp"
#include "UISupport/UIDataMask.hpp"
#include "UISupport/UIHandlerKey.hpp"
#include "UISupport/UIIntegerDisposition.hpp"

class UIButtonActivationEvent;
class UIHandlerRouter;

// The small map of the guidance run that the left region of the screen
// shows beside any other page, with its status icons: steering, gear,
// section control, tracking mode, curve recording and the shortcut area.
// The terminal shows and hides its mask by itself; while a map page is in
// front with the left region hidden the small map would only repeat the
// large one, so it then neither talks to the engine nor redraws.
class KXLeftMapDataMask : public UIDataMask {
public:
    static constexpr std::uint16_t kDataMask = 5991;
    static constexpr std::uint16_t kPicture = 5992;
    static constexpr std::uint16_t kMapWidth = 160;
    static constexpr std::uint16_t kMapHeight = 218;
    static constexpr std::uint32_t kRefreshMs = 200;
    static constexpr const char* kMapName = "LeftGuidanceMap";
    static constexpr std::uint16_t kSectionControlString = 6292;
    static constexpr std::uint16_t kSectionControlOnVariable = 5018;
    static constexpr std::uint16_t kSectionControlOffVariable = 4964;
    static constexpr std::uint16_t kSectionControlOnMessage = 5912;
    static constexpr std::uint16_t kNoGuidanceMessage = 1472;
    // View modes.
    enum ViewMode : std::int32_t { kMoving = 1, kPerspective = 2 };
    // The three view states, in the order they are kept.
    enum View : std::size_t { kPerspectiveView = 0, kMovingView = 1, kTurningView = 2 };

    struct LeftPageStateInfo {
        std::uint32_t AssociatedPageState;
        std::uint16_t MessageVariable;
        std::uint8_t Timed;
    };
    // One entry per recording state: 0 stopped, 1 recording, 2 paused.
    static constexpr std::array<LeftPageStateInfo, 3> LeftPageStateInfoArray = {
        {{0, 0xFFFF, 0}, {1, 6110, 1}, {2, 6111, 1}}};
    static_assert(LeftPageStateInfoArray[0].AssociatedPageState == 0);
    static_assert(LeftPageStateInfoArray[1].AssociatedPageState == 1);
    static_assert(LeftPageStateInfoArray[2].AssociatedPageState == 2);

    explicit KXLeftMapDataMask(UIHandlerRouter* router);
    ~KXLeftMapDataMask() override;

    void ShowDataMask() override;
    void OnTimer() override;

    void SaveSettings();
    void LoadSettings();
    bool IsActive() const;
    void Refresh();
    void RefreshView();
    void UpdateIndicators();
    void UpdateModeIndicator();
    void SetSectionControlVariable(bool sectionControlOn);
    void SetLeftPageState(std::int32_t state);
    void SetMessageAreaActive(bool active);
    void SetShortcutState(std::int32_t state);
    void SetTurningView(bool on);
    void ShowStraightLineLayers() { ShowGuidanceLineLayers(0x10); }
    void ShowCurveLineLayers() { ShowGuidanceLineLayers(0x1C0); }
    void ShowCircleLayers() { ShowGuidanceLineLayers(0x20); }
    void HideGuidanceLineLayers();

    KXMapControl& CurrentControl();
    std::int32_t GetViewMode() const { return m_viewMode; }
    bool IsTurningViewOn() const { return m_turningView; }
    bool IsMessageAreaActive() const { return m_messageAreaActive; }
    std::int32_t GetLeftPageState() const { return m_leftPageState; }
    std::int32_t GetShortcutState() const;
    // How often the status icons were recomputed.
    std::uint32_t GetIndicatorUpdates() const { return m_indicatorUpdates; }
    MapViewState& GetViewState(View view) { return m_viewStates[view]; }
    KXMapView& GetMapView() { return m_mapView; }

private:
    void ShowGuidanceLineLayers(std::uint32_t bits);
    void ApplyCurrentView() { CurrentControl().ApplyView(); }
    void OnViewToggle(UIButtonActivationEvent* event);
    void OnExitTurning(UIButtonActivationEvent* event);
    void OnZoomIn(UIButtonActivationEvent* event);
    void OnZoomOut(UIButtonActivationEvent* event);

    UIHandlerRouter* m_router;
    std::int32_t m_viewMode = kPerspective;
    bool m_turningView = false;
    bool m_messageAreaActive = false;
    std::int32_t m_leftPageState = 0;
    std::array<MapViewState, 3> m_viewStates;
    KXMapView m_mapView;
    KXMapControl m_perspectiveControl;
    KXMapControl m_movingControl;
    KXMapControl m_turningControl;
    UIBooleanDisposition m_turningIcons;
    UIBooleanDisposition m_steeringIndicator;
    UIBooleanDisposition m_gearIndicator;
    UIBooleanDisposition m_sectionControlIndicator;
    UIIntegerDisposition m_trackingModeIcon{0};
    UIIntegerDisposition m_recordingState{0};
    UIIntegerDisposition m_shortcutArea;
    std::array<std::uint32_t, 4> m_handles;
    std::uint32_t m_indicatorUpdates = 0;
};
