#pragma once

#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "FDSR/FDSRUIBaseClass.hpp"
#include "RepresentationSystem/DefinedTypeValue.hpp"
#include "TimerService/NRVTimer.hpp"

// Counts the recording time of the active load until it reaches the minimum:
// a small state machine over the record state (RS) and the expiry of a
// one-shot timer (TC). Bit 0 of the state means recording, bit 1 that the
// minimum was reached. The time already recorded survives pauses, so a
// second recording period only runs the timer for what is left.
class LoadTimer {
public:
    static constexpr std::uint32_t TIMER_ID = 1001;
    static constexpr std::uint32_t MINIMUM_LOAD_TIME_MS = 60000;
    static constexpr std::uint32_t ONE_SHOT = 1;

    enum State : std::uint32_t { IDLE = 0, TIMING = 1, COMPLETE = 2, COMPLETE_RECORDING = 3 };

    explicit LoadTimer(std::uint32_t ownerQueueId) : m_timer(ownerQueueId) {}

    // One step with the inputs as they are now.
    void Update();

    std::uint8_t RS = 0;
    std::uint8_t TC = 0;

    std::uint32_t GetState() const { return m_state; }
    bool IsRunning() const { return m_running; }
    std::uint32_t GetAccumulated() const { return m_accumulated; }
    // Any recorded time: running, counted, or the minimum reached.
    bool HasRecordedTime() const { return m_running || m_accumulated > 0 || (m_state & COMPLETE) != 0; }
    const NRVTimer& GetTimer() const { return m_timer; }

private:
    void Start();
    void Stop(bool reset);
    void LogRejected(const char* format) const;

    NRVTimer m_timer;
    std::uint32_t m_startTime = 0;
    std::uint32_t m_accumulated = 0;
    std::uint32_t m_state = IDLE;
    bool m_running = false;
};

// Numbers the loads of harvested crop (1 to 99999, kept across power cycles
// as "ActiveLoad" in "Documentation.sdm") and closes the active one on a
// field change, a crop change, a combine event or an implement's request,
// the first two only once the load was recorded for the minimum time.
class LoadElement_T : public FDSRUIBaseClass {
public:
    static constexpr std::uint32_t MAX_LOAD_NUMBER = 99999;
    static constexpr std::uint16_t OVERRIDE_MODEL_ID = 5;
    // Load type members the closing rules test.
    static constexpr std::uint32_t LOAD_BULK = 5078;
    static constexpr std::uint32_t LOAD_TANK = 5080;
    static constexpr std::uint32_t LOAD_VOLUME = 5082;

    explicit LoadElement_T(std::uint32_t ownerQueueId);
    ~LoadElement_T() override = default;

    void HandleMessage(const IPCMessage& message) override;
    void LoadFromConfigRecord(std::uint32_t operationId) override;
    bool SaveToConfigRecord(std::uint32_t operationId, bool publish) override;

    // 1015, 1016 or 1032 (any other tag is taken as 1015).
    void SelectLoadTypeRepresentation(std::uint32_t domainTag);
    void SendLoadNumberMessage();
    void NotifyCropChange(std::uint32_t cropId);
    void CloseActiveLoad(bool suppressPublish);

    std::uint32_t GetLoadNumber() const { return m_loadNumber; }
    bool IsTimeComplete() const { return m_timeComplete; }
    const DefinedTypeValue& GetSelectedLoadType() const { return m_selectedLoadType; }
    const DefinedTypeValue& GetActiveRepresentation() const { return m_activeRepresentation; }
    std::int16_t GetModelOverride() const { return m_modelOverride; }
    const LoadTimer& GetLoadTimer() const { return m_loadTimer; }

private:
    struct Handler {
        std::uint32_t type;
        void (LoadElement_T::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void HandleSetupDataUpdate(const IPCMessage& message);
    void HandleMachineModelMessage(const IPCMessage& message);
    void HandleFieldChange();
    void HandleMachineModelChange(const BDC_ERID& machineModel);
    void HandleRecordState(const IPCMessage& message);
    void HandleTimerExpired(const IPCMessage& message);
    void HandleCombineStatusEnded(const IPCMessage& message);
    void HandleNewLoad(const IPCMessage& message);
    std::uint32_t SelectedMember() const;
    const DefinedTypeValue& ConfiguredTypeOfActiveRepresentation() const;
    const DefinedTypeValue& DefaultTypeOf(std::uint32_t domainTag) const;

    DefinedTypeValue m_default1015;
    DefinedTypeValue m_configured1015;
    DefinedTypeValue m_default1016;
    DefinedTypeValue m_configured1016;
    DefinedTypeValue m_default1032;
    DefinedTypeValue m_configured1032;
    DefinedTypeValue m_defaultOverride;
    DefinedTypeValue m_configuredOverride;
    DefinedTypeValue m_activeRepresentation;
    BDC_ERID m_field;
    std::uint32_t m_lastCrop = 0;
    DefinedTypeValue m_selectedLoadType;
    std::uint32_t m_loadNumber = 1;
    bool m_timeComplete = false;
    LoadTimer m_loadTimer;
    std::int16_t m_modelOverride = 0;
    // The settings' number goes into the configuration once per element,
    // that is once per run of the documentation task.
    bool m_loadNumberTakenOver = false;
};

// "ActiveLoad" of "Documentation.sdm": the number read, or 1 (written back)
// when it is missing or outside 1 to 99999.
std::uint32_t LoadElementReadActiveLoad();
void LoadElementWriteActiveLoad(std::uint32_t loadNumber);
