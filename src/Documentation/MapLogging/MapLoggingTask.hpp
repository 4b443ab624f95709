#pragma once

#include <array>
#include <cstdint>

#include "FDSRDataObjects/FDSRConfigChangeCode.hpp"
#include "FDSRDataObjects/FDSRConfigDataObject.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObject.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/IPCDataObjectKey.hpp"
#include "MapLoggingDataObjects/MapLoggingPointDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObject.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "RepresentationSystem/VariableNumber.hpp"

class DebugHistory;
class IPCDataObjectManager;
class SystemGPSDataObjectReader;

// "Map Logging": the task's history, registered on first use.
DebugHistory& MapLoggingLog();

// Sets the task's enabled bit and starts its thread from task-table row
// 1/2100: 0, or 81 when the spawn failed.
std::uint32_t MapLoggingTaskSpawn();


// Between GPS input, field documentation and the consumers of positions:
// every system GPS update becomes an Rx point (four navigation records and
// a frequency validator); every documentation run-time update becomes a map
// logging point with its log, map and totals flags; the four record blocks
// go to the recording source. All state is the task thread's own.
class MapLoggingTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 25;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 255;
    // Below this many free bytes on the card documentation stops.
    static constexpr std::uint32_t MINIMUM_LOG_BYTES_FREE = 256000;
    // The slowest speed that counts as moving, miles per hour.
    static constexpr double MINIMUM_SPEED_MPH = 0.4;
    // Distance from speed covers this much time: one update at 5 Hz.
    static constexpr double SPEED_DISTANCE_SECONDS = 0.2;

    // Letters of the "CFTOPSR" mask.
    static constexpr std::uint32_t CONDITION_CARD = 0x40;
    static constexpr std::uint32_t CONDITION_FIELD = 0x20;
    static constexpr std::uint32_t CONDITION_TASK = 0x10;
    static constexpr std::uint32_t CONDITION_OPERATION = 0x08;
    static constexpr std::uint32_t CONDITION_POSITION = 0x04;
    static constexpr std::uint32_t CONDITION_SPEED = 0x02;
    static constexpr std::uint32_t CONDITION_RECORDING = 0x01;

    MapLoggingTask();
    ~MapLoggingTask() override;

    // For the task's own thread (and tests that drive it from theirs).
    std::uint32_t GetRecordBlockBits() const { return m_recordBlockBits; }
    std::uint32_t GetGPSUpdateCount() const { return m_gpsUpdateCount; }
    std::uint8_t IsOffTransitionPending() const { return m_offTransitionPending; }
    std::uint32_t GetLogBytesFree() const { return m_logBytesFree; }
    const std::array<float, FDSRRuntimeNavigationSet::RECORD_COUNT>& GetAccumulatedDistances() const
    {
        return m_accumulatedDistance;
    }
    IPCDataObjectManager* GetPointManager() const { return m_pointManager; }
    IPCDataObjectManager* GetRxManager() const { return m_rxManager; }
    // The points made since the program started.
    static std::uint32_t GetPublicationCount();

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

    void HandleSystemGPSMessage(const IPCMessage& message);
    void HandleGPSMessage(const SystemGPSDataObjectReader& system, bool stale, std::uint32_t index,
                          FDSRRuntimeNavigationInformation& record);
    void HandleFDSRConfigMessage(const IPCMessage& message);
    void HandleFDSRRunTimeMessage(const IPCMessage& message);
    void HandlePerformanceSpeedMessage(const IPCMessage& message);
    void HandleRecordingStatusMessage(const IPCMessage& message);
    void HandleRecordingSourceSelectionMessage(const IPCMessage& message);
    void HandleNoGPSDocumentationMessage(const IPCMessage& message);
    void HandleAppsDataStatisticsMessage(const IPCMessage& message);

    void PublishMapLoggingPoint();
    void ComputeDeltaDistance(std::uint32_t index);
    bool IsSpeedCheckApplicable() const;
    void SendRecordBlocks();

private:
    using UpdateBytes = std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE>;
    struct Handler {
        std::uint32_t type;
        void (MapLoggingTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    struct Conditions {
        bool appsDataLoaded = false;
        bool card = false;
        bool field = false;
        bool task = false;
        bool operation = false;
        bool position = false;
        bool speed = false;
        bool recording = false;
        bool noGPSPoint = false;
        std::uint32_t frequency = 1;
        std::uint32_t Mask() const;
    };
    Conditions ComputeConditions();
    void UpdateRecordingBlocks(const Conditions& conditions);
    static void SetDifferentialType(FDSRRuntimeNavigationInformation& record, std::uint32_t type);
    MapLoggingPointDataObject* CurrentPoint() const;
    // Copies the remembered configuration into the point with the changes
    // gathered since the last point; false (logged once per update) when the
    // producer has reused the copy since it announced it.
    bool StoreConfiguration(MapLoggingPointDataObjectWriter& writer);
    void LogSupersededCopy(const char* which, bool& logged);

    MemoryPartition* m_pointPartition = nullptr;
    IPCDataObjectKey m_pointKey{MT_POINT_DATA};
    MapLoggingPointDataObjectFactory m_pointFactory;
    IPCDataObjectManager* m_pointManager = nullptr;
    MemoryPartition* m_rxPartition = nullptr;
    IPCDataObjectKey m_rxKey{MT_RX_POINT_DATA};
    MapLoggingRxPointDataObjectFactory m_rxFactory;
    IPCDataObjectManager* m_rxManager = nullptr;
    FDSRConfigDataObject* m_configObject = nullptr;
    FDSRRunTimeDataObject* m_runTimeObject = nullptr;
    // The update messages that announced them: their keys tell whether the
    // producer has republished the copies since.
    UpdateBytes m_configUpdate{};
    UpdateBytes m_runTimeUpdate{};
    bool m_configSupersededLogged = false;
    bool m_runTimeSupersededLogged = false;
    FDSRRuntimeNavigationSet m_lastRecords;
    std::uint32_t m_recordingSourceSelection = 1;
    std::uint32_t m_logBytesFree = 0;
    std::uint32_t m_recordBlockBits = 0x0F;
    std::int32_t m_configurationRevision = -1;
    std::uint32_t m_gpsUpdateCount = 0;
    FDSRConfigChangeCode m_accumulatedChangeCode;
    std::array<float, FDSRRuntimeNavigationSet::RECORD_COUNT> m_accumulatedDistance{};
    std::uint8_t m_noGPSDocumentation = 1;
    VariableNumber m_groundSpeed;
    VariableNumber m_distance;
    std::uint32_t m_speedWords[3] = {};
    std::uint8_t m_recordingStatus = 0;
    std::uint8_t m_offTransitionPending = 0;
};
