#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "BoundaryRecording/BR_BRContextData.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionStorage.hpp"
#include "BoundaryRecording/BR_GPSSpeedFilter.hpp"
#include "BoundaryRecording/BR_MapLayers.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BR_NoticeSender.hpp"
#include "BoundaryRecording/BR_PolygonRecorder.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "ContextData/ComponentContextData.hpp"
#include "ContextData/FieldContextKey.hpp"
#include "GPSDataObject/GPSOffsetPosition.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TimerService/NRVTimer.hpp"

class GeographicProjection;
class UnitOfMeasure;

// Sets the task's enabled bit and starts its thread from task-table row
// 1/1400: 0, or 81 when the spawn failed.
std::uint32_t BR_BLTaskSpawn();

// The boundary recording task: owns the current field's boundaries. It
// follows the field of the current setup data, loads and saves the field's
// boundaries through the spatial catalog, records exterior, interior and
// headland boundaries from the filtered fixes while the operator drives,
// draws them on the map and publishes the collection after every change
// (MT_BOUNDARY_DATA_CHANGED) to guidance, section control and the pages.
// The pages drive it with commands on "AcBoundRecordQ"; it answers with
// notices to the user interface task. All state is the task thread's own;
// other tasks reach the collection only through its handle.
class BR_BLTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    static constexpr std::uint16_t kTaskRow = 1400;
    // Machine kinds reported to the pages.
    static constexpr std::uint8_t MACHINE_KIND_HARVESTER = 2;

    BR_BLTask();
    ~BR_BLTask() override;

    // For the task's own thread (and tests that drive it from theirs).
    BoundaryCollectionHandle& GetHandle() { return handle; }
    const BR_BoundaryCollection& GetCollection() const { return collection; }
    const BR_BRContextData& GetContext() const { return context; }
    BR_Boundary* GetCurrentBoundary() const { return currentBoundary; }
    std::int32_t GetRecorderState() const { return recorder.GetRecordingState(); }
    std::uint16_t GetPauseReasons() const { return pauseReasons; }
    bool IsRecording() const { return recording; }
    const VariableNumber& GetImplementWidth() const { return implementWidth; }
    std::uint8_t GetMachineKind() const { return machineKind; }
    const NRVTimer& GetLossTimer() const { return lossTimer; }
    BR_MapLayers& GetMapLayers() { return mapLayers; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

    // What InitializeTask makes once the components it needs are up.
    void Prepare();

private:
    struct Handler {
        std::uint32_t type;
        void (BR_BLTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];
    struct CommandHandler {
        std::uint32_t command;
        std::uint32_t length;
        void (BR_BLTask::*handle)(const IPCMessage& message);
    };
    static const CommandHandler kCommands[];

    void HandleSetupUpdate(const IPCMessage& message);
    void HandleCommand(const IPCMessage& message);
    void HandleGpsUpdate(const IPCMessage& message);
    void HandleTimerExpiry(const IPCMessage& message);

    void NameInterior(const IPCMessage& message);
    void ClearBoundaryPoints(const IPCMessage& message);
    void Identify(const IPCMessage& message);
    void SelectType(const IPCMessage& message);
    void SetOffset(const IPCMessage& message);
    void ChangeRecordingState(const IPCMessage& message);
    void Publish(const IPCMessage& message);

    void SetField(const BDC_ERID& fieldId);
    void AssignDefaults();
    void ApplyLoadedContext();
    void SaveContext();
    void SaveCollection();
    void LoadCollection();
    void SetBoundaryType(std::uint32_t type);
    void SelectCurrentBoundary();
    void SetHeadland(const BDC_ERID& tag);
    void SetInterior(std::int32_t id);
    void SetImpassableInterior(std::int32_t id);
    void CreateFirstHeadlandGroup();
    void AddNewHeadlandGroup(const std::string& name);
    bool SetRecordingLateralOffset(double offset, UnitOfMeasure* unit, std::uint32_t side);
    void SetDefaultLateralOffset();
    VariableNumber DefaultHeadlandDistance() const;

    // Recording control.
    void SetRecordingState(std::int32_t request);
    void StartRecording();
    bool CreateRecordedBoundary();
    void EndRecording(bool keep);
    void Resume();
    void Pause();
    void SimplifyBoundaries(const std::vector<BR_Boundary*>& boundaries);
    void BeginCalculationMode(std::uint32_t code);
    void EndCalculationMode(std::uint32_t code);
    void CheckReverse(bool reverse);
    void AnnounceNewRun();

    // Reports and messages.
    void ReportCollection();
    void SendSettings();
    void SendState(std::int32_t state, bool force);
    void SendRecordingState();
    void SendLock(bool locked);
    void SendPendOnChange(std::uint16_t status);
    void SendTransportMode(bool ended);
    void PublishCollection();
    void RegisterForGps();
    void UnregisterFromGps();

    // True when this call took the task's own access (and so must give it
    // back); false when it was held already.
    bool AcquireOwnAccess();
    void ReleaseOwnAccess(bool acquired);

    std::uint8_t machineKind = 0;
    VariableNumber implementWidth;
    GPSOffsetPosition recordingPosition;
    std::uint32_t differentialType = 9;
    std::unique_ptr<GeographicProjection> projection;
    BR_PolygonRecorder recorder{20.0, 20.0};
    BR_BoundaryCollection collection;
    BR_Boundary* currentBoundary = nullptr;
    NRVTimer lossTimer;
    BR_GPSSpeedFilter speedFilter;
    bool interrupted = false;
    std::uint16_t pauseReasons = BR_PAUSE_OPERATOR | BR_PAUSE_GPS_LOST;
    bool recording = false;
    FieldContextKey fileKey;
    FieldContextKey queryKey;
    BR_BRContextData context;
    ComponentContextData contextStore{CONTEXT_DATA_BNDRY, &queryKey, &fileKey, &context};
    ClientAssociation dataRules;
    ClientAssociation diagnostics;
    bool diagnosticsFailureLogged = false;
    BoundaryCollectionHandle handle;
    BR_BoundaryCollectionAccess ownAccess;
    BR_MapLayers mapLayers;
    BR_BoundaryCollectionStorage storage;
    BR_NoticeSender notices;
    bool gpsRegistered = false;
    bool calculating = false;
};
