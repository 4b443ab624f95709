#pragma once

#include <cstdint>

#include "ContextData/ComponentContextData.hpp"
#include "ContextData/PowerDownContextKey.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "RecordingSource/RecordingSourceContextData.hpp"

class DebugHistory;

// "Recording Source": the task's history, registered on first use.
DebugHistory& RecordingSourceLog();

// Sets the task's enabled bit and starts its thread from task-table row
// 1/1100: 0, or 81 when the spawn failed.
std::uint32_t RecordingSourceTaskSpawn();

// The record state and its parts as last computed (current) or published
// (previous).
struct RecordingSourceStatus {
    std::uint8_t RecordState = 0;
    std::uint8_t DocumentationReady = 0;
    std::uint8_t ManualButtonEnabled = 0;
    std::uint8_t SourceSelectionEnabled = 0;
    std::uint8_t NoGPSMonitorMode = 0;
    std::uint8_t GPSPresent = 0;
    std::uint8_t RecordingEnabled = 0;
    std::uint32_t OverallBlockMask = 0;
    std::uint32_t Alarm = 0;
    std::uint32_t SelectedSource = 1;
    std::uint32_t SourceAvailability = 0;
    std::uint32_t SourceStates = 0;
};

// Decides whether documentation records: the selected recording source must
// report working and the record blocks of map logging and field
// documentation must allow it. Every value it derives goes out as simple
// data on "AcRcSQ" when it changes; the selected source and the no-GPS
// monitor mode survive power cycles in "PWR_DOWN.BIN". All state is the
// task thread's own.
class RecordingSourceTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 20;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 64;

    RecordingSourceTask();
    ~RecordingSourceTask() override;

    // For the task's own thread (and tests that drive it from theirs).
    const RecordingSourceStatus& GetCurrentStatus() const { return m_current; }
    bool IsStoredSourcePending() const { return m_storedSourcePending; }
    const RecordingSourceContextData& GetContextRecord() const { return m_context; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

    void UpdateRecordingSourceStatus(bool force);
    // Stores recording enabled; answers the alarm condition.
    bool EvaluateRecordingEnabled();
    void ProcessNewSource();

private:
    struct Handler {
        std::uint32_t type;
        void (RecordingSourceTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void HandleControllerWorkStatusMessage(const IPCMessage& message);
    void HandleControllerOnlineStatusMessage(const IPCMessage& message);
    void HandleRecordBlockStatusMessage(const IPCMessage& message);
    void HandleImplementCANorCCDMessage(const IPCMessage& message);
    void HandleImplementSwitchMessage(const IPCMessage& message);
    void HandleManualRecordingEventMessage(const IPCMessage& message);
    void HandleNewRecordingSourceMessage(const IPCMessage& message);
    void HandleNoGPSMonitorModeSelection(const IPCMessage& message);

    void PublishByte(std::uint32_t type, std::uint8_t value);
    void PublishWord(std::uint32_t type, std::uint32_t value);
    void PublishAvailability();
    void SendAlarmToUI(std::uint32_t alarm, std::uint8_t state);
    void SetStateBit(std::uint32_t bit, bool set);

    RecordingSourceStatus m_current;
    RecordingSourceStatus m_previous;
    bool m_storedSourcePending = false;
    RecordingSourceContextData m_context;
    PowerDownContextKey m_queryKey{POWER_DOWN_KEY_RECORDING_SOURCE};
    PowerDownContextKey m_fileKey{POWER_DOWN_KEY_RECORDING_SOURCE};
    ComponentContextData m_contextStore{CONTEXT_DATA_POWER_DOWN, &m_queryKey, &m_fileKey, &m_context};
    ClientAssociation m_diagnostics;
};
