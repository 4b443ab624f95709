#pragma once

#include <atomic>
#include <cstdint>

#include "IPC/IPCTaskBase.hpp"
#include "NetworkAccess/CCDTransmit.hpp"
#include "NetworkAccess/CalibrationSession.hpp"

// Sets the task's enabled bit and starts its thread from its task-table row:
// 0, or 81 when the spawn failed.
std::uint32_t SpawnNetworkAccessTask();

// The vehicle gateway's task on "GdNetAccessQ". No steering unit, tractor or
// lightbar is reached on any bus yet, and their wire forms are not settled, so
// it takes every message the guidance tasks send it without ever holding a
// sender up: it keeps the steering gain in force, the diagnostic switch and
// the calibration session, logs every other command by name in "Network
// Access", and only counts the track data that come once per fix. Everything
// runs on the task's thread; the getters may be read from any.
class NetworkAccessTask : public IPCTaskBase {
public:
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 256;

    NetworkAccessTask();
    ~NetworkAccessTask() override;

    std::uint8_t GetSteeringGain() const { return m_steeringGain.load(std::memory_order_acquire); }
    std::uint32_t GetDiagnosticState() const { return m_diagnostics.load(std::memory_order_acquire); }
    // Track data, track position, alternate track position and control data.
    std::uint32_t GetTrackDataCount() const { return m_trackData.load(std::memory_order_acquire); }
    // Every guidance message taken, the track data included.
    std::uint32_t GetMessageCount() const { return m_messages.load(std::memory_order_acquire); }

protected:
    void ProcessMessage(const IPCMessage& message) override;

private:
    struct Handler {
        std::uint32_t type;
        void (NetworkAccessTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void CountTrackData(const IPCMessage& message);
    void HandleSteeringGain(const IPCMessage& message);
    void HandleDiagnosticSwitch(const IPCMessage& message);
    void HandleCalibrationCommand(const IPCMessage& message);
    void LogByte(const IPCMessage& message);
    void LogHalfWord(const IPCMessage& message);
    void LogWord(const IPCMessage& message);
    void LogAdvancedSetting(const IPCMessage& message);
    void LogRunFunction(const IPCMessage& message);

    CCDTransmit m_ccdTransmit;
    CalibrationSession m_calibration;
    std::atomic<std::uint8_t> m_steeringGain{0};
    std::atomic<std::uint32_t> m_diagnostics{0};
    std::atomic<std::uint32_t> m_trackData{0};
    std::atomic<std::uint32_t> m_messages{0};
};
