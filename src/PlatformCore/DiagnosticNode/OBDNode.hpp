#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "DiagnosticNode/OBDNodeInputs.hpp"
#include "DiagnosticNode/OBDNodeTables.hpp"

// The engine calls the node makes; the program's are the engine's own, tests
// put recorders in their place.
struct OBDNodeEngineCalls {
    std::function<int(std::uint32_t index, bool present)> setFault;
    std::function<int()> engineering;
    std::function<int(std::uint32_t kind, std::uint16_t formatFlags, std::uint8_t width)> answerFormat;
    std::function<int()> sessionState;
    std::function<int(int served)> setSessionState;
    // The terminal's parameter command, 8 bytes; false when it could not go.
    std::function<bool(const std::uint8_t* bytes)> sendTerminal;
};
OBDNodeEngineCalls OBDNodeEngineCallsOfTheEngine();

struct OBDNodeMonitor {
    std::int32_t valid;
    std::int32_t value;
    std::int32_t changed;
};
static_assert(sizeof(OBDNodeMonitor) == 12);
constexpr const char* kOBDNodeDataName = "VTOBDNodeData";
constexpr const char* kOBDNodeFolder = "OBDNode";
constexpr const char* kOBDNodeSettingsFile = "OBDData.sdm";
constexpr const char* kOBDNodeFaultFile = "OBDFaults2.dat";
constexpr std::uint32_t kOBDNodeHoursPeriodMs = 360000;

// The display's diagnostic node without its task: the tables, the health
// monitors sampled one cycle at a time, the read and write callbacks behind
// the addresses, the settings file and the fault file. Sampling belongs to
// the node task's thread; the engine's thread calls the callbacks. Values the
// two share are single words, or the monitors under their lock.
class OBDNode {
public:
    OBDNode(OBDNodeInputs& inputs, OBDNodeEngineCalls calls);

    OBDNodeAddressTable& Addresses() { return m_addresses; }
    OBDNodeFaultTable& Faults() { return m_faults; }
    // The start-time disabling, taken once for the node's lifetime.
    void DisableAtStart();

    // Start of the task body: monitors unsampled, flags clear, CCD state
    // unknown, the settings file loaded (created when missing).
    void BeginTask();
    // One cycle after the engine runs: sampling, "VTOBDNodeData", engine
    // hours, the settings save, the manufacturing block, its fault code.
    void Cycle();
    void SampleMonitors();

    int PrepareFaultFile(std::uint32_t count, std::uint8_t version);
    int AccessFaultFile(int read, std::uint32_t offset, std::uint32_t length, std::uint8_t* data);
    int IsFaultActive(std::uint32_t index) const { return index < kOBDNodeFaultCount ? m_faultSet[index].load() : 0; }
    void FaultStart(std::uint32_t index);
    void FaultStop(std::uint32_t index);

    int ReadAddress(std::uint32_t address, std::uint8_t* bytes, std::uint8_t* length);
    int AddressChanged(std::uint32_t address);
    int WriteAddress(std::uint32_t address, const std::uint8_t* bytes, std::uint8_t length);

    std::uint32_t EngineHours() const { return m_engineHours; }
    std::int32_t ModelNumber() const { return m_model; }
    std::int32_t SerialNumber() const { return m_serial; }
    const OBDNodeMonitor& Monitor(std::uint32_t index) const { return m_monitors[index]; }
    const std::array<OBDNodeMonitor, kOBDNodeMonitorCount>& Monitors() const { return m_monitors; }
    std::uint32_t PendingSave() const { return m_pendingSave; }

private:
    struct Analog {
        std::uint32_t monitor;
        std::uint32_t address;
        std::uint32_t channel;
        std::int32_t last;
        std::int32_t low;
        std::int32_t high;
        std::uint32_t lowFault;
        std::uint32_t highFault;
    };

    bool Served(std::uint32_t address) const;
    const OBDNE_AddressRecord* Record(std::uint32_t address) const;
    void SetMonitor(std::uint32_t index, std::int32_t value);
    void InvalidateMonitor(std::uint32_t index);
    void MarkMonitorChanged(std::uint32_t index);
    OBDNodeMonitor MonitorNow(std::uint32_t index) const;
    void SampleAnalog(Analog& record);
    void SampleTemperature();
    void CheckCcd();
    void SampleKeys(std::uint32_t monitor, std::uint32_t bits, const int (&faults)[5], int count);
    void LoadSettings();
    void SaveSettings();
    void CountEngineHours();
    void UpdateMfgInfo();
    void UpdateMfgFault();
    void Publish();
    void ReservedPairCheck();
    int PostRead();
    bool SendParameter(std::uint32_t address, std::int32_t value);
    bool ReadTerminalValue(std::uint32_t address, std::int32_t& value);
    static void PutValue(std::int32_t value, std::uint8_t* bytes, std::uint8_t* length);
    std::string FaultFilePath() const;

    OBDNodeInputs& m_inputs;
    OBDNodeEngineCalls m_calls;
    OBDNodeAddressTable m_addresses;
    OBDNodeFaultTable m_faults;
    bool m_disabled = false;

    // Set by the task's sampling, read by the engine's thread.
    std::array<std::atomic<std::uint8_t>, kOBDNodeFaultCount> m_faultSet{};
    std::array<OBDNodeMonitor, kOBDNodeMonitorCount> m_monitors{};
    // The engine's thread reads the monitors and clears their change marks
    // while the task's sampling writes them. Held for each touch alone, never
    // across a call out (the engine calls in under its own lock).
    mutable std::mutex m_monitorLock;
    std::array<Analog, 12> m_analog{};
    std::int32_t m_lastTemperature = 0;
    std::uint32_t m_lastKeys = 0;
    std::uint16_t m_lastActivity[2] = {1, 1};
    std::int32_t m_lastTraffic = 1;
    std::uint32_t m_lastPulses = 0;
    std::uint32_t m_lastPulseMs = 0;
    std::int32_t m_lastDigital = 1;
    std::uint32_t m_lastIgnition = 0;
    int m_ccd = -1;  // unknown
    int m_mfgValid = -1;
    bool m_adcNotReadyLogged = false;

    // Written by the engine's thread (tool writes), saved by the task's.
    std::uint32_t m_version = 0;
    std::atomic<std::uint32_t> m_engineHours{0};
    std::atomic<std::int32_t> m_model{-1};
    std::atomic<std::int32_t> m_serial{-1};
    std::int64_t m_reservedModel = -1;
    std::int64_t m_reservedSerial = -1;
    std::atomic<std::uint32_t> m_pendingSave{0};
    std::atomic<std::int32_t> m_origModel{0};
    std::atomic<std::int32_t> m_origSerial{0};
    std::atomic<std::uint32_t> m_pendingOrig{0};
    bool m_hoursStarted = false;
    std::uint32_t m_hoursPeriodStart = 0;
};
