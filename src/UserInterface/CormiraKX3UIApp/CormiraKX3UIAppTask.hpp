#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/NRVTimer.hpp"

class IPCMessage;
class UIHandlerRouter;

// The thread and queue ("UIKX3Task") of the operator's user interface. It
// owns nothing of the interface itself: it subscribes to the producers whose
// data the pages show, and gives every message to the handler router and
// then to the main coordinator, which it creates once the display services,
// the setup data task and the current setup data task run. It also serves
// what the business logic sends the guidance pages' logic ("GdUILogicQ"),
// whose name it gives its own queue, so those messages reach the same
// dispatch on the same thread.
class CormiraKX3UIAppTask : public IPCAppsDataStatusTaskBase {
public:
    static constexpr std::uint32_t kQueueDepth = 500;
    // The business logic's headland sequence records to the guidance pages
    // are the longest messages the queue takes.
    static constexpr std::int32_t kLargestMessage = 688;
    // An early UI support message comes back this often until the start.
    static constexpr std::uint32_t kRequeueMs = 50;

    // Called with each message the task takes, before it is routed.
    using MessageTrace = void (*)(const IPCMessage& message);

    explicit CormiraKX3UIAppTask(UIHandlerRouter& router, MessageTrace trace = nullptr);
    ~CormiraKX3UIAppTask() override;

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;
    void Stop() override;
    void Quit() override;
    bool AcceptMessage(const IPCMessage* message) override;
    void ProcessMessage(const IPCMessage& message) override;
    void AppsDataIsReadyToUse() override;
    void AppsDataIsNotSafeToUse() override;

private:
    bool IsRequeueTimer(const IPCMessage& message) const;
    void HoldUntilStarted(const IPCMessage& message);
    void ResendHeld();

    UIHandlerRouter& m_router;
    MessageTrace m_trace;
    NRVTimer m_requeueTimer;
    std::deque<std::vector<std::uint8_t>> m_held;
};

// Sets the component's ENABLED bit and spawns task-table row (1, 4900).
ThreadHandle SpawnCormiraKX3UIAppTask();
// The trace the running program's task gives each message it takes.
void CormiraKX3UIAppSetMessageTrace(CormiraKX3UIAppTask::MessageTrace trace);
