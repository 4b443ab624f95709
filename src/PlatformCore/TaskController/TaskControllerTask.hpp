#pragma once

#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCTaskBase.hpp"
#include "ISOBUSHandler/TC_ISOBUSHandler.hpp"
#include "TaskController/TC_SystemInterfaceForTCE.hpp"
#include "TaskController/TaskControllerEngine.hpp"
#include "TimerService/NRVTimer.hpp"

#include <atomic>
#include <cstdint>

// Sets the enabled bits of both task controller tasks and starts the status
// task (row 0/7000 "ISOTCESTS") and then the task controller task (0/6800
// "ISOTCETsk"), whether the task controller is enabled or not: 0, or 81 when
// the second spawn failed.
std::uint32_t TaskControllerStart();

void TaskControllerTaskMain(void* argument);
void TaskControllerStatusTaskMain(void* argument);

// The ISO 11783-10 task controller server: owns the engine, its node on the
// implement bus and the engine's view of the system, and turns timer
// expiries and received messages into engine calls on its own thread. Other
// tasks register at "TaskControllerQ" for MT_TC_ENGINE_AVAILABLE and
// MT_TC_POOL_ACTIVATION_FAILED. Whether it does anything is the component
// settings' choice.
class TaskControllerTask : public IPCTaskBase, private TC_SystemInterfaceTask {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 512;

    TaskControllerTask();
    ~TaskControllerTask() override;

    // ComponentSettings.sdm [ISOTaskController] Enabled; when that key is
    // missing the applications' switch [QXAApps] Enabled decides and is
    // written into it. No file: disabled.
    static bool IsEnabled();

    // For tests: the engine, to be used as other tasks use it.
    TaskControllerEngine& Engine() { return m_engine; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Terminate() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    std::uint32_t TimerQueueId() const override { return GetQueueId(); }
    void SendToBus(const ISOProcessDataMessage& message) override { m_handler.Send(message); }
    void PublishToConsumers(void* message) override;

    TaskControllerEngine m_engine;
    TC_ISOBUSHandler m_handler;
    TC_SystemInterfaceForTCE m_system;
    ClientAssociation m_statusTask{IPC_TC_STATUS_QUEUE_ID};
    bool m_enabled = false;
    bool m_claimed = false;
};

// Runs the engine's 200 ms status tick on a thread of its own, so that the
// status message keeps going while the task controller's thread is busy.
class TaskControllerStatusTask : public IPCTaskBase {
public:
    static constexpr std::int32_t QUEUE_DEPTH = 100;
    static constexpr std::int32_t MAX_MESSAGE_SIZE = 512;
    static constexpr std::uint32_t kStatusTimerId = 1;
    static constexpr std::uint32_t kStatusPeriodMs = 200;

    TaskControllerStatusTask();
    ~TaskControllerStatusTask() override;

    // Whether the status tick runs; a test reads it from another thread to
    // hold its clock until the tick has taken its phase.
    bool IsTicking() const { return m_ticking.load(std::memory_order_acquire); }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void ProcessMessage(const IPCMessage& message) override;

private:
    void StartTicking();
    void StopTicking();

    TaskControllerEngine* m_engine = nullptr;
    NRVTimer m_statusTimer;
    std::atomic<bool> m_ticking{false};
};
