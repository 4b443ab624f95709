#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "BDC/BDC_ERID.hpp"
#include "GPSDataObject/GPSOffsetPosition.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "TrackAndError/ExtentPathCreator.hpp"
#include "TrackAndError/CollisionDetection.hpp"
#include "TrackAndError/BoundaryTurnCreator.hpp"
#include "TrackAndError/ABCurvesTask.hpp"
#include "TrackAndError/CurvedTrackTask.hpp"
#include "TrackAndError/RegionTransitionFinder.hpp"
#include "TrackAndError/GuidanceCurvedPredictedSegments.hpp"
#include "TrackAndError/GuidanceMappingTrackZero.hpp"
#include "TrackAndError/GuidanceTrackData.hpp"
#include "TrackAndError/ImplementGuidanceTask.hpp"
#include "TrackAndError/IPCDataObjectContainer.hpp"
#include "TrackAndError/PathManager.hpp"
#include "TrackAndError/PathMapHelper.hpp"
#include "TrackAndError/TrackAndErrorData.hpp"
#include "TrackAndError/TrackingModeTask.hpp"
#include "TrackAndError/TransitionMonitor.hpp"

struct BoundaryCollectionHandle;

// Sets the task's enabled bit and starts its thread from its task-table row:
// 0, or 81 when the spawn failed.
std::uint32_t SpawnTrackAndErrorTask();

// Turns every machine fix into guidance track data: keeps the current
// tracking mode, checks each GPS record, holds the heading at a crawl, moves
// the antenna to the guidance point with the lead compensation, lets the mode
// navigate (switching mode when the followed path calls for another), feeds
// the transition monitors and publishes one GuidanceTrackData object to the
// guidance tasks. Everything runs on the task's one thread.
class TrackAndErrorTask : public IPCAppsDataStatusTaskBase,
                          public TrackingModeParent,
                          public ImplementGuidanceParent,
                          public CurvedTrackParent,
                          public PathMapHost {
public:
    static constexpr std::uint32_t MODE_COUNT = 7;
    // Clients by index: the guidance tasks the data go to.
    static constexpr std::uint32_t CLIENT_BUSINESS_LOGIC = 0;
    static constexpr std::uint32_t CLIENT_NETWORK_ACCESS = 4;
    static constexpr std::uint32_t CLIENT_UI_LOGIC = 5;
    static constexpr std::uint32_t CLIENT_COUNT = 7;
    // Below this speed (mm/s) the heading of the last fix driven faster stays.
    static constexpr double HOLD_HEADING_SPEED = 131.944444444444;
    // From this speed (mm/s) upward the guidance point leads the antenna.
    static constexpr double LEAD_COMPENSATION_SPEED = 424.688;

    TrackAndErrorTask();
    ~TrackAndErrorTask() override;

    std::uint32_t GetClientQueue(std::uint32_t client) const override;
    IPCDataObjectManagerList* GetManagerList() override { return this; }

    void SetTrackingMode(std::uint32_t mode);
    std::uint32_t GetTrackingModeNumber() const override { return m_trackingModeNumber; }
    TrackingModeTask* GetCurrentMode() const { return m_currentMode; }
    // Puts another mode object in a slot (the slots of modes without a class
    // of their own hold the base object). The task does not own it.
    void SetModeObject(std::uint32_t mode, TrackingModeTask* object);

    bool GetGuidancePosition(GPSPosition& out, bool preferMachine) const override;
    GuidanceCurvedPredictedSegments* GetCurvedPredictedSegmentsObject() const override
    {
        return m_predictedSegments.GetCurrentObject();
    }

    PathManager& GetPathManager() { return m_pathManager; }
    TransitionMonitor& GetHeadlandMonitor() { return m_headlandMonitor; }
    TransitionMonitor& GetPassableMonitor() { return m_passableMonitor; }
    const GPSOffsetPosition& GetOffsetPosition() const { return m_offsetPosition; }
    bool IsImplementReceiverAvailable() const override { return m_implementReceiverAvailable != 0; }
    ImplementGuidanceTask& GetImplementGuidance() { return m_implementGuidance; }
    PathMapHelper& GetPathMapHelper() { return m_pathMapHelper; }

    // Between the curved mode and implement guidance: the curved mode's local
    // frame and its predicted segments.
    int SetCurvedPredictedSegments(const SegmentListMessage& segments) override;
    const GPSPosition* GetCurvedReferencePosition() const override { return &m_curvedMode->GetOriginPosition(); }
    const CurvedTrackOrigin* GetCurvedTrackOrigin() const override { return &m_curvedMode->GetOrigin(); }
    bool GetAlternatePredictedSegments(SegmentListMessage& out) const override
    {
        return m_implementGuidance.GetAlternatePredictedSegments(out);
    }
    void GetImplementLocalOffsets(double& north, double& east) override
    {
        m_implementGuidance.GetImplementLocalOffsets(north, east);
    }
    void ResetAlternateHistory(bool changed) override { m_implementGuidance.ResetAlternateHistory(changed); }
    CurvedTrackTask& GetCurvedMode() { return *m_curvedMode; }
    ABCurvesTask& GetABCurvesMode() { return *m_abCurvesMode; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

private:
    struct Handler {
        std::uint32_t type;
        const char* name;  // the "Got" line; null logs none
        void (TrackAndErrorTask::*handle)(const std::uint8_t* message);
    };
    static const Handler kHandlers[];

    // Commands.
    void HandleABLineData(const std::uint8_t* m);
    void HandleGPSData(const std::uint8_t* m);
    void HandleBoundaryDataChanged(const std::uint8_t* m);
    void HandleCurvedTrackClearData(const std::uint8_t* m);
    void HandleCurvedTrackRecordStatus(const std::uint8_t* m);
    void HandleLeadCompensation(const std::uint8_t* m);
    void HandleTrackingMode(const std::uint8_t* m);
    void HandleLateralOffset(const std::uint8_t* m);
    void HandleSetABLinePoint(const std::uint8_t* m);
    void HandleShiftTrackCenter(const std::uint8_t* m);
    void HandleShiftTrackClear(const std::uint8_t* m);
    void HandleShiftTrackIncrement(const std::uint8_t* m);
    void HandleRVXCapabilities(const std::uint8_t* m);
    void HandleRVXStatus(const std::uint8_t* m);
    void HandleRVXSteerEnable(const std::uint8_t* m);
    void HandleTrackSpacingMessage(const std::uint8_t* m);
    void HandleFieldTagId(const std::uint8_t* m);
    void HandleRollAngleCosine(const std::uint8_t* m);
    void HandleCircleDefinitionCommand(const std::uint8_t* m);
    void HandleCircleData(const std::uint8_t* m);
    void HandleCenterTrackResumeRequest(const std::uint8_t* m);
    void HandleABCurveTagId(const std::uint8_t* m);
    void HandleABCurveCancel(const std::uint8_t* m);
    void HandleABCurveRemove(const std::uint8_t* m);
    void HandleABCurveRegenerate(const std::uint8_t* m);
    void HandleSmoothTightTurns(const std::uint8_t* m);
    void HandleTurnRadius(const std::uint8_t* m);
    void HandleABCurveEdit(const std::uint8_t* m);
    void HandleABCurveSave(const std::uint8_t* m);
    void HandleTurnConfirmation(const std::uint8_t* m);
    void HandleMissionAutomationStateMessage(const std::uint8_t* m);
    void HandleMachineUpdate(const std::uint8_t* m);
    void HandleImplementUpdate(const std::uint8_t* m);
    void HandleMachineOffset(const std::uint8_t* m);
    void HandleImplementOffset(const std::uint8_t* m);
    void HandleImplementGuidanceMode(const std::uint8_t* m);
    void HandleImplementGuidanceState(const std::uint8_t* m);
    void HandleCurveRepeatMode(const std::uint8_t* m);
    void HandleEndOfPathTransitionMode(const std::uint8_t* m);
    void HandleCurveTrackRecordingMode(const std::uint8_t* m);
    void HandleImplementGuidanceSetting(const std::uint8_t* m);

    void LogUnexpected(const char* handler) const;
    void SyncPaths();
    void UpdateLeadCompensation();
    void HandleTrackSpacing(double spacing);
    void HandleRVXStatusMessage(std::uint32_t status);
    void SetSteering(bool on);
    void HandleMissionAutomationState(std::uint32_t state, std::uint8_t reset);
    void ResetMissionAutomation();
    void ApplyGear(std::uint32_t gear);
    void UpdateBoundaries();
    bool IsBoundaryCollectionCurrent() const;
    void SendReceiverAvailability(bool available);

    // The per-fix cycle.
    void ProcessGPSData(const std::uint8_t* message);
    bool ReadGPSDataMessage(const std::uint8_t* message, GPSPosition& fix);
    bool CheckGPSCorrection();
    void UpdateOffsetPositions(const GPSPosition& fix);
    std::uint8_t NavigateFix(const GPSPosition& position);
    std::uint8_t NavigateAndSelectMode(const GPSPosition& position);
    void UpdateTransitionMonitors(std::uint8_t status);
    bool RefreshCollisionData();
    void UpdateCorrectionLevel(const std::uint8_t* message);
    void SendTrackData();
    bool IsSteerReady(bool reversing);
    BoundaryTurnTrackTask* GetBoundaryTurnMode() const;

    // The task's own mode objects, the base object where a mode has no class
    // of its own.
    std::array<std::unique_ptr<TrackingModeTask>, MODE_COUNT> m_ownModes;
    // The adaptive curve mode, also when a test puts another object in slot 3:
    // the task's start and stop and implement guidance reach it here.
    CurvedTrackTask* m_curvedMode = nullptr;
    // The AB curves mode, which the task also asks outside mode 4.
    ABCurvesTask* m_abCurvesMode = nullptr;
    // Implement guidance runs beside the current mode on its own track.
    ImplementGuidanceTask m_implementGuidance;
    std::array<TrackingModeTask*, MODE_COUNT> m_trackingModes{};
    TrackingModeTask* m_currentMode = nullptr;

    GPSOffsetPosition m_offsetPosition{1, 0.0f, GPSOffsetPosition::OFFSET_NONE, 0.0f, GPSOffsetPosition::OFFSET_NONE,
                                     GPSOffsetPosition::HEADING_FROM_FIX, 0, 0.0f};
    GPSPosition m_receiverPosition{GPSPosition::UNITS_MILLIMETRES};
    GPSPosition m_machinePosition{GPSPosition::UNITS_MILLIMETRES};
    PathManager m_pathManager;
    ExtentPathCreator m_extentPathCreator{&m_pathManager};
    TransitionMonitor m_headlandMonitor;
    TransitionMonitor m_passableMonitor;
    PathMapHelper m_pathMapHelper;
    BoundaryTurnCreator m_boundaryTurnCreator;
    RegionTransitionFinder m_regionFinder;
    CollisionDetection m_collisionDetection;
    IPCDataObjectContainer<GuidanceTrackData, 5> m_trackData;
    IPCDataObjectContainer<GuidanceMappingTrackZero, 2> m_trackZero;
    IPCDataObjectContainer<GuidanceCurvedPredictedSegments, 5> m_predictedSegments;
    GPSPosition m_lastMachineFix{GPSPosition::UNITS_MILLIMETRES};

    std::uint32_t m_trackingModeNumber = 7;
    std::uint8_t m_modeJustChanged = 0;
    double m_leadCompensation = 0.0;
    std::uint8_t m_fieldTagJustChanged = 0;
    std::int32_t m_lastTrackNumber = TrackAndErrorData::NO_TRACK;
    double m_currentSpeed = 0.0;
    double m_trackSpacing = 0.0;
    std::uint8_t m_spacingJustChanged = 0;
    float m_heldHeading = 0.0f;
    std::uint8_t m_heldHeadingSet = 0;
    BDC_ERID m_fieldTagId{};
    std::uint8_t m_lastSteerReady = 255;
    std::uint8_t m_correctionOK = 0;
    std::uint8_t m_steerEnableReceived = 0;
    std::uint8_t m_steeringActive = 0;
    std::int32_t m_gear = 0;
    float m_gpsFrequency = 5.0f;
    std::uint8_t m_gpsCopied = 0;
    std::int32_t m_positionMode = 1;
    std::int32_t m_differentialType = 0;
    std::int32_t m_correctionLevel = 0;
    std::int32_t m_gpsQuality = 0;
    std::uint8_t m_trackDataValid = 0;
    std::uint8_t m_centerResumeRequest = 0;
    // A missing dim state is told once, not for every fix.
    bool m_dimStateMissingTold = false;
    std::uint8_t m_centerResumeResult = 0;
    std::uint8_t m_suppressTrackChange = 0;
    std::uint8_t m_implementReceiverFix = 0;
    std::int32_t m_missionAutomationState = 0;
    std::int32_t m_boundaryTurnCount = 0;
    // Only compared, never followed: the machine's current path at the last
    // navigated fix, so that a turn counts once when it becomes current.
    const PathBase* m_lastCurrentPath = nullptr;
    TransitionRecords m_transitionRecords{};
    std::uint32_t m_boundaryVersion = 0;
    BoundaryCollectionHandle* m_boundaryCollectionHolder = nullptr;
    CollisionRecord m_collisionRecord{};
    std::uint8_t m_exteriorBoundaryPresent = 0;
    std::uint8_t m_exteriorHeadlandPresent = 0;
    std::uint8_t m_boundariesChanged = 0;
    std::uint8_t m_copiedFixCount = 0;
    std::int32_t m_implementGuidanceMode = 0;
    std::int32_t m_implementGuidanceState = 0;
    std::uint8_t m_implementReceiverAvailable = 0;
    std::int32_t m_implementReceiverMissCount = 0;
    std::uint8_t m_igNoReverseSent = 0;
    std::uint8_t m_navigateStatus = 0;
    std::uint8_t m_steeringEnabled = 0;
};
