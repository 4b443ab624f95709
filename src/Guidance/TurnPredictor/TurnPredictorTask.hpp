#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "BDC/BDC_ERID.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "TurnPredictor/TPMode.hpp"
#include "TurnPredictor/TPModeBase.hpp"

class DebugHistory;

// "TurnPredictor" and "TurnPredictor Periodic", registered on first use.
DebugHistory& TurnPredictorLog();
DebugHistory& TurnPredictorPeriodicLog();

// Sets the task's enabled bit and starts its thread from its task-table row
// (1/900 "tGidTurn"): 0, or 81 when the spawn failed.
std::uint32_t StartTurnPredictorTask();

// The turn predictor task on "GdTurnPredictQ". It holds the mode without
// prediction and the prediction mode, makes one of them current from the
// tracking mode, the operator's switch and the boundary-distance override,
// and hands each guidance message to the current mode (the line, tag and
// circle messages to both, so the prediction mode keeps them while idle). It
// tells the user interface the distance to the next turn and its events and
// asks the tracking tones for the turn tones. The turn points are loaded when
// the apps data become ready and saved when they become unsafe.
class TurnPredictorTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::uint32_t MODE_NONE = 0;
    static constexpr std::uint32_t MODE_PREDICT = 1;
    // Before any distance was sent, so that the first one always is.
    static constexpr double NO_DISTANCE_SENT = -9999.9;

    TurnPredictorTask();
    ~TurnPredictorTask() override;

    // The message dispatch (on the task's thread; tests call it directly).
    void ProcessMessage(const IPCMessage& message) override;

    // What goes to the user interface and to the tracking tones.
    void NotifyUiLogic(double distance);
    void NotifyUiLogic(std::uint32_t type);
    void NotifyTrackingTones(std::uint32_t toneEvent);

    // Puts other senders in place of the task's own (tests record what is
    // sent); null gives the task's own back.
    void SetClients(IClientAssociation* ui, IClientAssociation* tones);

    TPModeBase& GetBaseMode() { return m_baseMode; }
    TPMode& GetPredictMode() { return m_predictMode; }
    TPModeBase* GetCurrentMode() const { return m_currentMode; }
    std::uint32_t GetModeIndex() const { return m_modeIndex; }
    const TPTrackState& GetTrackState() const { return m_trackState; }
    // Apps-data readiness changes handled so far (any thread).
    std::uint32_t GetAppsDataChanges() const { return m_appsDataChanges.load(); }
    // Messages handled so far (any thread).
    std::uint32_t GetMessagesHandled() const { return m_messagesHandled.load(); }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

private:
    struct Handler {
        std::uint32_t type;
        const char* log;  // logged in "TurnPredictor" before the action; null logs nothing
        void (TurnPredictorTask::*handle)(const IPCMessage& message);
    };
    static const Handler kHandlers[];

    void OnABLineData(const IPCMessage& m);
    void OnABLineTag(const IPCMessage& m);
    void OnTrackData(const IPCMessage& m);
    void OnTrackingMode(const IPCMessage& m);
    void OnSteeringStatus(const IPCMessage& m);
    void OnEnabledState(const IPCMessage& m);
    void OnTrackSpacing(const IPCMessage& m);
    void OnFieldTag(const IPCMessage& m);
    void OnInlineOffset(const IPCMessage& m);
    void OnCircleCenterSave(const IPCMessage& m);
    void OnRadiusOffset(const IPCMessage& m);
    void OnBoundaryDistanceOverride(const IPCMessage& m);
    void ChooseMode();
    void Send(IClientAssociation* client, const void* message, const char* failure);

    TPTrackState m_trackState;
    double m_lastDistanceSent = NO_DISTANCE_SENT;
    TPModeBase m_baseMode{*this, m_trackState};
    TPMode m_predictMode{*this, m_trackState};
    std::array<TPModeBase*, 2> m_modes{&m_baseMode, &m_predictMode};
    TPModeBase* m_currentMode = m_modes[0];
    std::uint32_t m_modeIndex = MODE_NONE;
    std::uint8_t m_turnPredictorEnabled = 0;
    std::uint32_t m_trackingMode = 0;
    BDC_ERID m_fieldTag;
    std::uint8_t m_boundaryDistanceOverride = 0;
    ClientAssociation m_ownUiClient;
    ClientAssociation m_ownTonesClient;
    IClientAssociation* m_uiClient = &m_ownUiClient;
    IClientAssociation* m_tonesClient = &m_ownTonesClient;
    std::atomic<std::uint32_t> m_appsDataChanges{0};
    std::atomic<std::uint32_t> m_messagesHandled{0};
};
