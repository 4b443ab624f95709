#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "BasicPerfMon/BasicPerfMonVI.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "ISO11783/ISOClient.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RepresentationSystem/VariableNumber.hpp"
#include "TimerService/NRVTimer.hpp"

class DebugHistory;

// "BasicPerfMonApp": the task's history, registered when the task starts.
DebugHistory& BasicPerfMonLog();

// The basic performance monitor on "AcBPMQ": for a tractor whose controller
// shows no pool of its own on this display, it shows the performance data
// task's speeds, totals and rates on its own pool, keeps the work state of
// the source the operator chose and sends the operator's commands to the
// producers as simple data. Its choices persist in "PerformanceData.sdm".
//
// The tractor controller is looked for on the task's own timers and the
// client connects on a thread of its own, so the task keeps taking its
// messages meanwhile: a stop or quit ends either at once, and a connection
// that does not come within kConnectionLimitMs is given up (logged), the task
// then staying idle.
class BasicPerfMonApp : public IPCTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 200;
    static constexpr std::uint32_t kDetectFirstMs = 1000;
    static constexpr std::uint32_t kDetectRetryMs = 200;
    static constexpr std::uint32_t kDetectAttempts = 40;
    static constexpr std::uint32_t kConnectionLimitMs = 60000;
    static constexpr std::uint32_t kBlinkPeriodMs = 1000;
    static constexpr std::uint32_t kBlinkTimerId = 1;
    static constexpr std::uint32_t kDetectTimerId = 2;
    static constexpr std::uint32_t kConnectionTimerId = 3;

    // enabledValue: "BPMEnabled"; 1 starts without looking for a tractor
    // controller.
    explicit BasicPerfMonApp(std::uint8_t enabledValue = 2);
    ~BasicPerfMonApp() override;

    BasicPerfMonVI& Client() { return m_client; }

    // For the task's own thread (and tests that drive it from theirs).
    bool IsRunning() const { return m_running; }
    bool IsDetectionDone() const { return m_detectionDone; }
    std::uint32_t CurrentSource() const { return m_currentSource; }
    std::uint32_t SelectedSource() const { return m_selectedSource; }
    std::uint32_t AvailableSources() const { return m_availableSources; }
    std::uint32_t WorkStates() const { return m_workStates; }
    bool IsWorking() const { return m_working; }
    bool LimitWarned() const { return m_limitWarned; }
    std::uint8_t FunctionIndex(std::size_t n) const { return m_functionIndexes[n]; }
    const VariableNumber& OperatorWidth() const { return m_implementWidth; }

    // A tractor controller shows its pool on this display: a node of
    // function 0x86 carrying the terminal's working-set mark.
    static bool IsTECUPresent();

protected:
    void Start() override;
    void Stop() override;
    void Quit() override;
    void ProcessMessage(const IPCMessage& message) override;

    // The steps after the search for a tractor controller.
    void InitializeAfterTECUDetection();
    // The connection's result, on the task's thread.
    void CompleteInitialization(bool connected);
    void LoadSettings();
    void SaveSettings();
    void SelectSource(std::uint32_t bit, bool store);
    void SetSourceAvailable(std::uint32_t bit, bool available);
    void SetWorkState(std::uint32_t bit, bool on);
    void HandleCounter(std::uint32_t counter);
    void NewLimit(std::uint32_t limit, bool check);
    void ShowAndPublishWidth();
    void PublishByte(std::uint32_t type, std::uint8_t value);
    void PublishWord(std::uint32_t type, std::uint32_t value);
    // Connects (or reconnects) the client on the connecting thread.
    virtual void StartConnecting();

private:
    struct Handler {
        std::uint32_t type;
        void (BasicPerfMonApp::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];
    struct EventHandler {
        std::uint16_t id;
        void (BasicPerfMonApp::*handle)(const BPMUserEvent& event);
    };
    static const EventHandler kEventHandlers[];

    void DetectStep();
    void EndDetection(std::uint32_t result);
    void WarmRefresh();
    void JoinConnectingThread();
    static void ConnectingThread(void* self);
    void Subscribe(bool on);
    void InitISO();
    void UpdateWorkingState();
    void CheckLimit();

    void OnRepublish(const IPCMessage& message);
    void OnConnected(const IPCMessage& message);
    void OnLanguage(const IPCMessage& message);
    void OnGroundSpeed(const IPCMessage& message);
    void OnWheelSpeed(const IPCMessage& message);
    void OnSwitchStates(const IPCMessage& message);
    void OnImplementSwitch(const IPCMessage& message);
    void OnRecordingSourceWork(const IPCMessage& message);
    void OnImplementSwitchEnable(const IPCMessage& message);
    void OnPTOSpeed(const IPCMessage& message);
    void OnNumber(const IPCMessage& message);
    void OnFloat(const IPCMessage& message);
    void OnWheelSlip(const IPCMessage& message);
    void OnUserEvent(const IPCMessage& message);
    void OnCounterMessage(const IPCMessage& message);
    void OnRadarCalibrationResult(const IPCMessage& message);
    void OnWheelSlipCalibrationResult(const IPCMessage& message);
    void OnRadarConnected(const IPCMessage& message);
    void OnOtherGroundSpeed(const IPCMessage& message);
    void OnLimitMessage(const IPCMessage& message);
    void OnRadarCalibratable(const IPCMessage& message);
    void OnCalibrationEnabled(const IPCMessage& message);
    void OnSetupWidth(const IPCMessage& message);
    void OnSystemGPS(const IPCMessage& message);
    void OnMachineType(const IPCMessage& message);
    void OnTimer(const IPCMessage& message);

    void OnRadarConnectedInput(const BPMUserEvent& event);
    void OnWorkButton(const BPMUserEvent& event);
    void OnAreaReset(const BPMUserEvent& event);
    void OnRadarStop(const BPMUserEvent& event);
    void OnRadarStart(const BPMUserEvent& event);
    void OnWheelSlipCalibration(const BPMUserEvent& event);
    void OnTotalsReset(const BPMUserEvent& event);
    void OnDistanceReset(const BPMUserEvent& event);
    void OnCounterReset(const BPMUserEvent& event);
    void OnLimitInput(const BPMUserEvent& event);
    void OnSourceChoice(const BPMUserEvent& event);
    void OnWidthInput(const BPMUserEvent& event);
    void OnFunctionChoice(const BPMUserEvent& event);

    BasicPerfMonVI m_client;
    bool m_running = false;
    bool m_detectController = true;
    bool m_detectionDone = false;
    std::uint32_t m_receiverId = 0;
    ISOReceiverHandle m_receiver = nullptr;
    std::uint32_t m_counter = 0;
    std::uint32_t m_limit = 0;
    bool m_limitWarned = false;
    std::array<std::uint8_t, 8> m_functionIndexes{1, 2, 5, 6, 7, 8, 9, 10};
    VariableNumber m_implementWidth;
    bool m_working = false;
    std::uint32_t m_currentSource = 1;
    std::uint32_t m_selectedSource = 2;
    std::uint32_t m_availableSources = 0x61;
    std::uint32_t m_workStates = 0x40;
    VariableNumber m_setupWidth;
    std::uint8_t m_implementSwitchEnable = 0;
    NRVTimer m_blinkTimer;
    bool m_lampDim = false;
    bool m_connectedOnce = false;

    NRVTimer m_detectTimer;
    std::uint32_t m_detectAttempts = 0;
    NRVTimer m_connectionTimer;
    ThreadHandle m_connecting = nullptr;
    std::atomic<bool> m_reconnect{false};
    bool m_subscribed = false;
};

// "BPMEnabled" of [BasicPerfMon] in "ComponentSettings.sdm" (StartUp,
// persistent data) as one byte; 2 when the file or key is missing.
std::uint8_t IsBPMEnabled();
// The system manager's start hook: unless disabled, sets COMP_BPM_MAIN in
// ENABLED and spawns row 0/4200 with the enabled value. Always 0.
std::uint32_t StartBasicPerfMon();
// The task's thread: builds the task, runs it, waits for the client's
// shut-down when it connected, destroys the task.
void BasicPerfMonTaskEntry(void* enabledValue);
