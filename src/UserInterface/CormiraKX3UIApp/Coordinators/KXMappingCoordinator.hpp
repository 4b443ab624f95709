#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "CormiraKX3UIApp/Pages/Map/KXClearMapPages.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXLeftMapDataMask.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapSettings.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapPage.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXMapView.hpp"
#include "CormiraKX3UIApp/Pages/Map/KXRecordingControl.hpp"
#include "UISupport/UIHandlerKey.hpp"

class BDC_ERID;
class DebugHistory;
class IPCMessage;
class UIHandlerRouter;
class UIPageEvent;

// The run screen's maps: which of the eight map pages is in use and how each
// view is placed (kept across restarts), the coverage record button, the
// coverage map alarms, the left map region's mode, and clearing stored
// coverage maps through the guidance map support task and the map engine.
class KXMappingCoordinator {
public:
    enum View : std::int32_t { kFixed = 0, kMoving = 1, kPerspective = 2 };
    // The four view settings records, in the order they are kept.
    enum Settings : std::size_t {
        kPerspectiveSettings = 0,
        kFixedSettings = 1,
        kMovingSettings = 2,
        kTurningSettings = 3
    };
    // Member order of the map pages.
    enum Page : std::size_t {
        kPerspectivePage,
        kPerspectivePageFull,
        kFixedPage,
        kFixedPageFull,
        kMovingPage,
        kMovingPageFull,
        kTurningPage,
        kTurningPageFull,
        kPageCount
    };
    // Clear kinds of the swath control coordinator and of the map support task.
    enum ClearKind : std::int32_t { kClearCurrent = 0, kClearAll = 1, kClearAllButCurrent = 2, kClearOne = 3 };

    static constexpr std::uint32_t kStraightLineLayer = 0x10;
    static constexpr std::uint32_t kCurveLayers = 0x1C0;
    static constexpr std::uint32_t kCircleLayer = 0x20;
    static constexpr std::uint32_t kGuidanceLineLayers = 0x1F0;
    // 632 / 359: the large map area's width over its height.
    static constexpr double kLargeMapAspect = 1.7604456824512535;

    explicit KXMappingCoordinator(UIHandlerRouter* router);
    virtual ~KXMappingCoordinator();
    KXMappingCoordinator(const KXMappingCoordinator&) = delete;
    KXMappingCoordinator& operator=(const KXMappingCoordinator&) = delete;

    // Non-zero when the message was a recording or coverage report.
    int ProcessMessage(const IPCMessage& message);
    void LoadViewSettings();
    void SaveViewSettings();
    void LoadMapViewSettings() { LoadViewSettings(); }
    void SaveMapViewSettings() { SaveViewSettings(); }

    KXMapPage& CurrentMapPage();
    void ShowCurrentMapPage();
    void ShowRunPage() { ShowCurrentMapPage(); }
    void NoteMapPageShown(std::uint16_t pageHandle);
    void EnableTurningView();
    void ExitTurningView();
    void SetTurningView(bool on) { on ? EnableTurningView() : ExitTurningView(); }
    bool IsTurningViewOn() const { return m_turningViewActive; }
    void RequestRecordingStateChange(bool on);

    void ShowStraightLineLayers();
    void ShowCurveLineLayers();
    void ShowCircleLayers();
    void HideGuidanceLineLayers();
    void SelectABLineLayer() { ShowStraightLineLayers(); }
    void ClearGuidanceLineLayers() { HideGuidanceLineLayers(); }
    void ClearGuidanceMapLayers() { HideGuidanceLineLayers(); }
    void UpdateLeftMapIndicators() { m_leftMapMask.UpdateIndicators(); }

    void UpdateLeftMapMode();
    void SetGaiEffect(std::uint8_t value);
    std::uint8_t GetGAIEffect() const { return m_gaiEffect; }
    void SetGAIEffect(std::uint8_t value) { SetGaiEffect(value); }

    void ClearThisFieldMap(const BDC_ERID& field);
    void ClearCurrentFieldMap();
    void ClearAllFieldMaps();
    void ClearAllMapsExceptCurrent();
    void ClearMapDataForField(const BDC_ERID& field);

    void SetRedrawPending() { m_redrawPending = true; }
    bool IsRedrawPending() const { return m_redrawPending; }
    void ClearViewFlag();
    void RefreshMap();
    void OnCurrentSetupChanged() {}
    // The id of a page event 121 or 122: whose working set is active.
    void OnWorkingSetChange(std::uint16_t) {}

    bool IsCoverageRecording() const { return m_coverageRecording != 0; }
    bool IsLeftMapPageShown() const { return m_leftMapPageShown != 0; }
    std::uint8_t GetGaiEffect() const { return m_gaiEffect; }
    std::int32_t GetCurrentView() const { return m_currentView; }
    bool IsFullPage() const { return m_fullPage != 0; }
    const MapViewState& GetViewSettings(Settings which) const { return m_viewSettings[which]; }
    KXMapView& GetMapView() { return m_mapView; }
    KXRecordingControl& GetRecordingControl() { return m_recordingControl; }
    KXMapPage& GetMapPage(Page page) { return *m_mapPages[page]; }
    KXLeftMapDataMask& GetLeftMapMask() { return m_leftMapMask; }
    KXClearFieldMap& GetClearFieldMapPage() { return m_clearFieldMapPage; }
    KXMapSettings& GetMapSettingsPage() { return m_mapSettingsPage; }
    KXGPSAccuracy& GetGPSAccuracyPage() { return m_gpsAccuracyPage; }
    KXClearCoveragePopup& GetClearCoveragePopup() { return m_clearCoveragePopup; }
    KXFieldCoverageMapWarning& GetAlmostFullAlarm() { return m_almostFullAlarm; }
    KXFieldCoverageMapWarning& GetFullAlarm() { return m_fullAlarm; }

    // The history of recording-state lines.
    static DebugHistory& GetRecordingHistory();
    // The settings file's text of an id: "%08x-%04x-%04x-%04x-%06x%06x".
    static std::string IdText(const BDC_ERID& id);

private:
    void OnRecordingStateChange(bool on);
    void OnPageShown(UIPageEvent* event);
    bool IsMapPage(std::uint16_t pageHandle, Page* which = nullptr) const;
    bool SendClear(std::int32_t kind);
    bool ReadTurningViewWidth(float& width) const;
    std::uint32_t MapSupportQueue();
    std::uint32_t RecordingSourceQueue();

    UIHandlerRouter* m_router;
    KXMapView m_mapView;
    // Written on the application's task as the recording source reports, and
    // read from threads other than it.
    std::atomic<std::uint8_t> m_coverageRecording{0};
    std::uint8_t m_leftMapPageShown = 0;
    std::uint8_t m_gaiEffect = 0;
    std::int32_t m_currentView = kPerspective;
    std::uint8_t m_fullPage = 0;
    std::uint8_t m_turningViewActive = 0;
    std::array<MapViewState, 4> m_viewSettings;
    KXRecordingControl m_recordingControl;
    KXClearFieldMap m_clearFieldMapPage;
    KXMapSettings m_mapSettingsPage;
    KXGPSAccuracy m_gpsAccuracyPage;
    std::array<std::unique_ptr<KXMapPage>, kPageCount> m_mapPages;
    KXFieldCoverageMapWarning m_almostFullAlarm;
    KXFieldCoverageMapWarning m_fullAlarm;
    KXClearCoveragePopup m_clearCoveragePopup;
    KXLeftMapDataMask m_leftMapMask;
    std::uint32_t m_pageShownDelegate = UIHandlerKey::kNoHandle;
    // The page the page manager showed last.
    std::uint16_t m_shownPage = 0xFFFF;
    std::uint32_t m_mapSupportQueue = 0;
    std::uint32_t m_recordingSourceQueue = 0;
    bool m_redrawPending = false;
};
