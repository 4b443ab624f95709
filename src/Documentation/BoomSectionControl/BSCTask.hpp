#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "BDC/BDC_ERID.hpp"
#include "BSCMessages/BSCMessages.hpp"
#include "BoomSectionControl/BSCDataObject.hpp"
#include "BoomSectionControl/BscSection.hpp"
#include "GPSDataObject/GPSOffsetPosition.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "IPC/IPCMessage.hpp"
#include "NRVUtilities/MovingAverage.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "TimerService/NRVTimer.hpp"

struct BoundaryCollectionHandle;
class BndSpatialInterface;
class BSCBitMap;
class FDSRConfigDataObjectReader;
class FDSREquipmentConfiguration;
class FDSRRunTimeDataObject;
class IPoint;
class LocalProjection;

// Sets the task's enabled bit and starts "tBSCMain" from task-table row
// 1/1200: 0, or 81 when the spawn failed.
std::uint32_t BSCTaskSpawn();

// The task's 200 ms step works through these in order until it runs.
enum BSCTaskState : std::uint32_t {
    BSC_STATE_INITIAL = 0,
    BSC_STATE_WAIT_FOR_FIELD = 1,
    BSC_STATE_START_FROM_FILE = 2,
    BSC_STATE_START_FROM_BOUNDARIES = 3,
    BSC_STATE_START_FROM_FIX = 4,
    BSC_STATE_LOAD_BOUNDARIES = 5,
    BSC_STATE_LOAD_COVERAGE = 6,
    BSC_STATE_RUNNING = 7,
    BSC_STATE_SUSPENDED = 8,
};

enum BSCGPSLossState : std::uint32_t {
    BSC_GPS_FINE = 0,
    BSC_GPS_MISSING = 1,  // for less than the loss time
    BSC_GPS_LOST = 2,
};

// The operator's choices and what the chosen equipment tells about itself.
struct BSCSettings {
    std::uint8_t controlMode = 0;  // 1: automatic section control on
    std::uint8_t equipmentCapable = 0;
    VariableNumber lookAheadOnTime;   // "sec"
    VariableNumber lookAheadOffTime;  // "sec"
    std::uint32_t meterCount = 0;
    std::uint32_t sectionCount = 0;
    std::array<double, BSC_MAX_SECTIONS> sectionWidths{};  // inches
    VariableNumber referenceLength;                        // "in"
};

// Boom section control: switches the sprayer's sections off where the field
// is already covered, outside its exterior boundaries or inside an interior
// one, judged a look-ahead time ahead of the boom. Every system GPS update
// runs the section cycle; a 200 ms step finds the field grid's start point,
// loads boundaries and coverage and then moves between running and
// suspended. Everything here runs on the task's own thread.
class BSCTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 80;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    static constexpr std::uint32_t STEP_TIMER_ID = 300;
    static constexpr std::uint32_t STEP_PERIOD_MS = 200;
    static constexpr std::uint32_t GPS_LOSS_TIMER_ID = 500;
    static constexpr std::uint32_t GPS_LOSS_MS = 3000;
    static constexpr std::uint32_t FILE_WORK_PRIORITY = 253;

    BSCTask();
    ~BSCTask() override;

    // --- task lifecycle ---
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    // Map support may report its layer before the start command.
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;
    void CardIsSafeToUse();
    void RegisterForPeriodicMsg();
    void UnRegisterForPeriodicMsg();
    void LowerPriority();
    void RestorePriority();

    // --- handlers ---
    void HandleCurrentSetupUpdate(const IPCMessage& message);
    void HandleImplementWorking(const IPCMessage& message);
    void HandleNoGPSDocumentationMessage(const IPCMessage& message);
    void HandleBoundaryCollectionMessage(const IPCMessage& message);
    void HandleBoundaryRecordingState(const IPCMessage& message);
    void HandleConfigUpdate(const IPCMessage& message);
    void HandleRunTimeUpdate(const IPCMessage& message);
    void HandleTimer(const IPCMessage& message);
    void StepStateMachine();
    std::uint32_t LoadBoundaries(const BDC_ERID& fieldId);

    // --- the section cycle (every system GPS update) ---
    void HandleGPSUpdate(const IPCMessage& message);
    std::uint32_t UpdateAcceleration(double speed, std::int32_t elapsedMs);
    std::uint32_t UpdateHeading(std::uint32_t gear, double heading, std::int32_t elapsedMs);
    std::uint32_t UpdateTurnRadius();
    std::uint32_t CalculateVirtualSectionPosition(BSCDataObject* model, std::uint32_t gear);
    double GetLookAheadOnTime();
    double GetLookAheadOffTime();
    void CalculateLookAheadOffset(double seconds, std::uint32_t gear, double& dx, double& dy, double& angle);
    void CalculateLookAheadPositions(BSCDataObject* model, std::uint32_t gear);
    std::uint32_t ClampToGrid(double& x, double& y);
    void OperationUpdate();
    void ExtendEdgeSection(BscSection& section, std::uint32_t side);
    void SuspendSections();
    // Every section off, and told so at once while commands go out.
    void SwitchSectionsOff();

    // --- the equipment model ---
    void UpdateImplementInfo(const IPCMessage& configUpdate);
    std::uint32_t UpdateSectionStatus(BSCDataObject* model, FDSRRunTimeDataObject* runTime);
    std::uint32_t SendArmedIndicators();
    std::uint32_t SendApplyingIndicators();
    void HandlePrescriptionUpdate(const IPCMessage& message);
    void DeleteSections();
    void ResetEquipmentModel();

    // --- settings ---
    void SetDefaultSettings();
    void LoadSettings();
    void SaveSettings();

    // --- messages ---
    void SendSectionCommand(std::uint32_t meterId, const std::vector<std::uint32_t>& sectionIds);
    void SendLookAheadTimes();
    void SendSectionControlState();
    void SendStatusToMBC(std::uint8_t state);
    bool SendUIItem(std::uint32_t item, const std::uint8_t (&value)[8]);
    bool SendUIItem(std::uint32_t item, std::uint8_t value);
    void SendImplementInfo(std::uint32_t type, std::uint32_t subType, std::uint32_t meterCount,
                           std::uint32_t sectionCount, const double* widths, double referenceLengthInches);
    void SendLookAheadTimesToUI();
    void SendSettingsToUI();
    void SendAvailability(std::uint8_t available, std::uint8_t state);
    void SetSectionControlOn(std::uint8_t value);
    void HandleUICommand(const IPCMessage& message);
    void SendDiagnostics();
    void ClearDiagnosticsRecord();
    // The decision status of the section at this position of the meters'
    // lists, in the slot's 64 bytes; a later position is not recorded.
    void RecordDecisionStatus(std::uint32_t slot, std::uint32_t position, std::uint8_t status);

    // --- start point and coverage persistence ---
    std::uint32_t FindStartPoint();
    std::uint32_t ReadStartPointFromFile(const BDC_ERID& fieldId, IPoint* gridOrigin, double& referenceLatitude);
    std::uint32_t LoadCoverage(const BDC_ERID& fieldId);
    std::uint32_t SaveCoverage();
    // The boundary lines for the field's file: the collection's now, else
    // those last read for that field.
    std::optional<std::string> BoundaryLinesOf(const BDC_ERID& fieldId);
    void HandleOSMLayerStatusMessage(const IPCMessage& message);

    // --- what tests and the diagnostics look at ---
    std::uint32_t GetTaskState() const { return m_state; }
    void SetTaskState(std::uint32_t state) { m_state = state; }
    const BSCSettings& GetSettings() const { return m_settings; }
    std::uint8_t GetExteriorPercent() const { return m_exteriorPercent; }
    std::uint8_t GetInteriorPercent() const { return m_interiorPercent; }
    std::uint8_t GetCoveragePercent() const { return m_coveragePercent; }
    const BSCDiagnosticsRecord& GetDiagnosticsRecord() const { return m_diagnostics; }
    BSCDataObject* GetModel() const { return m_model.get(); }
    BSCBitMap* GetBitMap() const { return m_bitMap.get(); }
    BndSpatialInterface* GetBoundaryInterface() const { return m_boundaryInterface.get(); }
    IPoint* GetGridOrigin() const { return m_gridOrigin; }
    double GetReferenceLatitude() const { return m_referenceLatitude; }
    const BDC_ERID& GetCurrentFieldId() const { return m_currentFieldId; }
    const BDC_ERID& GetLastFieldId() const { return m_lastFieldId; }
    std::uint32_t GetGPSLossState() const { return m_gpsLossState; }
    bool IsAvailable() const { return m_available != 0; }

protected:
    using UpdateBytes = std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE>;
    struct Handler {
        std::uint32_t type;
        void (BSCTask::*handle)(const IPCMessage& message);
        std::size_t minimumSize;
    };
    static const Handler kHandlers[];

    // A data-update message as the accessors read it: the object's key and
    // address, the rest zero.
    static UpdateBytes UpdateOf(const IPCMessage& message);

    // The section list of the chosen equipment, and the settings it brings.
    void BuildSections(const FDSREquipmentConfiguration& equipment);
    void ApplyEquipmentSettings(const FDSREquipmentConfiguration& equipment);
    std::uint32_t RecordingStateWord() const;
    std::uint32_t RecordingSide() const;
    // False, logged once per configuration, when the documentation task has
    // handed the announced copy out again.
    bool ConfigCopyIsCurrent(const FDSRConfigDataObjectReader& reader);
    bool SendToQueue(const char* queueName, void* message, std::size_t size, bool stamped);
    std::uint32_t Now() const;

    // The last configuration update as it arrived: the object is reached only
    // through an accessor that finds its copy still the announced one.
    UpdateBytes m_configUpdate{};
    bool m_haveConfigUpdate = false;
    bool m_configSeen = false;
    bool m_runTimeArmed = false;
    bool m_runTimeSeen = false;
    bool m_configSupersededLogged = false;

    BSCDiagnosticsRecord m_diagnostics;
    BSCSettings m_settings;
    std::uint8_t m_exteriorPercent = 100;
    std::uint8_t m_interiorPercent = 0;
    std::uint8_t m_coveragePercent = 100;

    std::unique_ptr<BSCDataObject> m_model;
    std::unique_ptr<BndSpatialInterface> m_boundaryInterface;
    std::unique_ptr<BSCBitMap> m_bitMap;

    GPSOffsetPosition m_offsetPosition;
    // Mathematical degrees, unwrapped; degrees; degrees; miles per hour;
    // miles per hour per second; degrees per second.
    MovingAverage m_headingFilter{3};
    MovingAverage m_longitudeFilter{3};
    MovingAverage m_latitudeFilter{3};
    MovingAverage m_speedFilter{3};
    MovingAverage m_accelerationFilter{3};
    MovingAverage m_yawRateFilter{3};
    double m_turnRadius = 500.0;  // feet; 500 is straight

    static constexpr const char* kGridUnit = "in";
    double m_referenceLatitude = 0.0;
    std::unique_ptr<LocalProjection> m_localProjection;
    GeographicProjection m_geographicProjection;
    IPoint* m_gridOrigin = nullptr;
    IPoint* m_currentLocal = nullptr;
    IPoint* m_currentGeographic = nullptr;

    BDC_ERID m_currentFieldId;
    BDC_ERID m_lastFieldId;
    std::uint32_t m_state = BSC_STATE_INITIAL;
    std::uint8_t m_available = 0;
    std::uint8_t m_implementWorking = 0;
    std::uint8_t m_noGPSDocumentation = 0;

    // Motion bookkeeping of the section cycle.
    std::int32_t m_revolutions = 0;
    double m_lastHeading = 0.0;
    double m_lastSpeed = 0.0;
    double m_straightLineHeading = 0.0;
    std::uint32_t m_lastGPSTime = 0;
    std::uint32_t m_previousGear = 3;
    bool m_outOfGrid = false;
    std::uint8_t m_lastWarningSent = 0;

    NRVTimer m_stepTimer;
    NRVTimer m_gpsLossTimer;
    std::uint32_t m_gpsLossState = BSC_GPS_FINE;
    bool m_periodicRegistered = false;

    bool m_coverageLayerLoaded = false;
    // From the apps data's unloading to their next loading: the boundaries
    // and coverage are on their way out, and nothing judged from them holds.
    bool m_appsDataGone = false;
    bool m_firstPosition = true;

    BoundaryCollectionHandle* m_boundaryHolder = nullptr;
    // The boundary lines of a field's file as last read from the collection:
    // what a save writes when the collection is busy or already on its way
    // to another field, as it is when the apps data go.
    BDC_ERID m_boundaryLinesField;
    std::optional<std::string> m_boundaryLines;
    // The boundary recording task's recording state word at 20 and its side
    // (0 left, 2 right) at 24.
    std::array<std::uint8_t, 28> m_recordingState{};

    ClientAssociation m_uiClient;
    std::array<std::uint8_t, BSC_SECTION_COMMAND_SIZE> m_sectionCommand{};
    std::uint8_t m_lastAvailableSent = 0;
    std::uint8_t m_lastStateSent = 0;
    bool m_tooManySectionsLogged = false;
};
