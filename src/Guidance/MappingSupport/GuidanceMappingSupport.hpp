#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "MappingSupport/CircleTrack.hpp"
#include "MappingSupport/CoverageLayerManager.hpp"
#include "MappingSupport/CurvedTrack.hpp"
#include "MappingSupport/MSMachineIcon.hpp"
#include "MappingSupport/StraightTrack.hpp"
#include "MappingSupport/TrackMapBase.hpp"
#include "MappingSupport/TurningViewCheck.hpp"
#include "TimerService/NRVTimer.hpp"

class GridLayer;
class GuidanceRecordedDataRead;
class MappingEngineProxyAPI;

// Sets the task's enabled bit and starts its thread from its task-table row
// (1/3600 "tGidMapS"): 0, or 81 when the spawn failed.
std::uint32_t GuidanceMappingSupportSpawn();

// The guidance mapping support task on "GdMapSupportQ". It keeps the map
// engine's guidance layers in step with guidance: the grid, the AB line and
// its parallels, the curved track's lines, the circle rings and the guidance
// icons. It also decides whether the user interface shows the turning view
// and whether the heading arrow is shown. It reaches the engine only through
// the proxy, in its own thread.
class GuidanceMappingSupport : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::uint32_t kHeadingArrowTimerId = 90;
    static constexpr std::uint32_t kHeadingArrowVisibleMs = 10000;
    static constexpr std::uint32_t kHeadingArrowDebounce = 10;
    static constexpr double kHeadingArrowMinimumSpeed = 1341.12;
    static constexpr std::uint8_t kArrowOnLineColour = 2;
    static constexpr std::uint8_t kArrowOffLineColour = 14;
    static constexpr std::uint32_t kRecordedPathBudgetMs = 50;
    static constexpr std::uint32_t kABCurveBudgetMs = 99;
    static constexpr std::uint32_t kPredictedPoints = 99;
    static constexpr std::uint32_t kExtensionSegments = 60;

    GuidanceMappingSupport();
    ~GuidanceMappingSupport() override;

    // The message dispatch (on the task's thread; tests call it directly).
    void ProcessMessage(const IPCMessage& message) override;

    // The drawing side of the initialisation: the grid and every track
    // object's layers. Without an API nothing is drawn.
    void CreateLayers(MappingEngineProxyAPI* api);
    // The queue the heading arrow's expiry comes back on.
    void BindHeadingArrowTimer(std::uint32_t queueId) { m_headingArrowTimer.SetOwnerQueue(queueId); }
    // Puts other senders in place of the task's own (tests record what is
    // sent); null gives the task's own back.
    void SetClients(IClientAssociation* ui, IClientAssociation* networkAccess);

    std::int32_t GetTrackingMode() const { return m_trackingMode; }
    TrackMapBase* GetCurrentTrack() const { return m_currentTrack; }
    TrackMapBase& GetNeutralTrack() { return m_neutralTrack; }
    StraightTrack& GetStraightTrack() { return m_straightTrack; }
    CurvedTrack& GetCurvedTrack() { return m_curvedTrack; }
    CircleTrack& GetCircleTrack() { return m_circleTrack; }
    MSMachineIcon& GetMachineIcon() { return m_machineIcon; }
    CoverageLayerManager& GetCoverage() { return m_coverage; }
    TurningViewCheck& GetTurningViewCheck() { return m_turningViewCheck; }
    bool GetTurningViewState() const { return m_turningViewState; }
    double GetTrackSpacing() const { return m_trackSpacing; }
    double GetImplementWidth() const { return m_implementWidth; }
    bool IsHeadingArrowTimerRunning() const { return m_headingArrowTimerRunning; }
    std::uint32_t GetDebounceCounter() const { return m_debounceCounter; }
    bool IsABLineValid() const { return m_abLineValid; }
    bool AreCurvesSelected() const { return m_curvesSelected; }
    std::uint32_t GetRecordedPathIndex() const { return m_recordedPathIndex; }
    GridLayer* GetGridLayer() const { return m_gridLayer; }
    // Messages handled so far (any thread).
    std::uint32_t GetMessagesHandled() const { return m_messagesHandled.load(); }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void AppsDataIsNotSafeToUse() override;

private:
    struct Handler {
        std::uint32_t type;
        const char* name;
        bool periodic;             // logged in the periodic history
        std::uint32_t minimumSize;  // a shorter message is logged and dropped
        void (GuidanceMappingSupport::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void HandleCurvedTrackRecordStatus(const IPCMessage& m);
    void HandleLineStyle(const IPCMessage& m);
    void HandleABLineTrackZero(const IPCMessage& m);
    void HandleCurvedPredictedSegments(const IPCMessage& m);
    void HandleTrackData(const IPCMessage& m);
    void HandleTrackingModeMessage(const IPCMessage& m);
    void HandleTrackSpacing(const IPCMessage& m);
    void HandleFieldTagId(const IPCMessage& m);
    void HandleTurningViewCancel(const IPCMessage& m);
    void HandleTurningViewEnable(const IPCMessage& m);
    void HandleSetHeadingArrowEnable(const IPCMessage& m);
    void HandleImplementWidth(const IPCMessage& m);
    void HandleGPSState(const IPCMessage& m);
    void HandleCircleCenter(const IPCMessage& m);
    void HandleRadiusOffset(const IPCMessage& m);
    void HandleTimerExpired(const IPCMessage& m);
    void HandleReloadGuidanceLines(const IPCMessage& m);
    void HandleCoverageMessage(const IPCMessage& m);
    void HandlePointData(const IPCMessage& m);

    void HandleTrackingMode(std::int32_t mode);
    void ResetTurningView();
    void SendUIBooleanMessage(std::uint32_t type, bool value);
    void SendNetworkAccessBooleanMessage(std::uint32_t type, bool value);
    void SendABLineLayerMessage(bool value);
    void SendBoolean(IClientAssociation* client, std::uint32_t type, bool value);

    void UpdateHeadingArrow(bool trackChanged, double headingError, double speed);
    void SetHeadingArrowState(std::int32_t state);
    void StartHeadingArrowVisibleTimer();
    void StopHeadingArrowVisibleTimer();
    void HideHeadingArrow();

    // The curved track's data and their drawing.
    LatLon ToLatLon(double eastMm, double northMm) const;
    void UpdateCurvedDisplay();
    // The recorded curve's drawing that goes on with every track data cycle.
    void UpdateCurvedFromTrackData();
    bool ReadCurvePoint(GuidanceRecordedDataRead* reader, std::uint32_t index, LatLon& point, bool& gap) const;
    bool CurvedGateOpen(const char* text) const;
    void CurvedTrackPredictedPathUpdate();
    void CurvedTrackExtensionPathUpdate();
    void CurvedTrackRecordedPathUpdate(bool abCurve);
    void FlushRecordedPointCache();
    void CleanupRecordedPath();
    void CurvedTrackABCurveUpdate();
    void DrawABCurveTracks(bool positiveSide, std::uint32_t start);
    bool ABCurveTracksLeft() const;

    MappingEngineProxyAPI* m_api = nullptr;
    GridLayer* m_gridLayer = nullptr;
    TrackMapShared m_shared;
    TrackMapBase m_neutralTrack{m_shared};
    StraightTrack m_straightTrack{m_shared};
    CurvedTrack m_curvedTrack{m_shared};
    CircleTrack m_circleTrack{m_shared};
    MSMachineIcon m_machineIcon{m_shared};
    CoverageLayerManager m_coverage;
    TrackMapBase* m_currentTrack = &m_neutralTrack;
    ClientAssociation m_ownUiClient;
    ClientAssociation m_ownNetworkAccessClient;
    IClientAssociation* m_uiClient = &m_ownUiClient;
    IClientAssociation* m_networkAccessClient = &m_ownNetworkAccessClient;
    std::int32_t m_trackingMode = 0;
    TurningViewCheck m_turningViewCheck;
    bool m_turningViewState = false;
    bool m_lastSentTurningViewState = false;
    std::int32_t m_currentTrackNumber = TrackMapBase::kNoTrack;
    std::int32_t m_previousTrackNumber = TrackMapBase::kNoTrack;
    GPSPosition m_currentPosition;
    GPSPosition m_pointA;
    GPSPosition m_pointB;
    GPSPosition m_circleCentre;
    bool m_gpsInvalid = true;
    bool m_abLineValid = false;
    bool m_curvesSelected = false;
    bool m_circleValid = false;
    double m_trackSpacing = 9.144;
    double m_implementWidth = 9.144;
    double m_radiusOffset = 0.0;
    float m_radialHeading = 0.0f;
    BDC_ERID m_fieldTag;
    BDC_ERID m_trackAndErrorFieldTag;
    double m_headingError = 0.0;
    double m_crossTrackError = 0.0;
    double m_vehicleSpeed = 0.0;
    std::uint32_t m_gear = 0;

    // The curved-track data, in latitude and longitude.
    double m_curveOriginLatitude = 0.0;
    double m_curveOriginLongitude = 0.0;
    double m_perDegreeLatitude = 1.0;
    double m_perDegreeLongitude = 1.0;
    std::array<LatLon, kPredictedPoints> m_predictedPath{};
    LatLon m_curveSegments[kExtensionSegments][2] = {};
    std::array<LatLon, CurvedTrack::kCacheSize> m_recordedPointCache{};
    std::uint32_t m_recordedPointCacheCount = 0;
    std::uint32_t m_numPredictedSegments = 0;
    std::uint32_t m_previousNumPredictedSegments = 0;
    std::uint32_t m_numRecordedPoints = 0;
    std::uint32_t m_recordedPathIndex = 0;
    std::uint32_t m_abCurvePositiveTracks = 0;
    std::uint32_t m_abCurveNegativeTracks = 0;
    std::uint32_t m_abCurvePositiveIndex = 0;
    std::uint32_t m_abCurveNegativeIndex = 0;
    bool m_refreshRecordedPath = false;
    bool m_curvedDataReceived = false;
    bool m_extensionRefresh = false;
    std::uint32_t m_numExtensionSegments = 0;
    GuidanceRecordedDataRead* m_recordedCurveReader = nullptr;
    GuidanceRecordedDataRead* m_abCurveReader = nullptr;

    NRVTimer m_headingArrowTimer;
    bool m_headingArrowTimerRunning = false;
    std::uint32_t m_debounceCounter = 0;
    bool m_headingArrowAllowed = true;
    bool m_recordingOn = false;
    bool m_recordingStoppedPulse = false;
    bool m_recordingStartedPulse = false;
    bool m_headingArrowEnabled = false;
    bool m_firstTrack = true;

    std::atomic<std::uint32_t> m_messagesHandled{0};
};
