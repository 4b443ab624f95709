#pragma once

#include "IPC/ClientAssociation.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TimerService/NRVTimer.hpp"

#include <cstdint>
#include <map>
#include <memory>

class ISOProcessDataMessage;
class TCE_Interface;

// What the system interface needs of the task that owns it: the task's queue
// (its timers' owner), the task's node on the bus and the task's simple-data
// consumers. The task controller task is one; tests give their own.
class TC_SystemInterfaceTask {
public:
    virtual ~TC_SystemInterfaceTask() = default;
    virtual std::uint32_t TimerQueueId() const = 0;
    virtual void SendToBus(const ISOProcessDataMessage& message) = 0;
    // `message` is a whole IPC message whose header gives type and length.
    virtual void PublishToConsumers(void* message) = 0;
};

// The engine's view of the running program: node look-ups in the CAN stack,
// sending through the task's node, timers of the timer service on the task's
// queue (the status timer on the status task), the engine and refused pools
// published to the task's consumers, and debug codes on the debug console.
// Until the task is given every operation that needs it does nothing.
class TC_SystemInterfaceForTCE : public TCE_SystemInterface {
public:
    static constexpr std::uint8_t kStatusTimerId = 1;

    TC_SystemInterfaceForTCE() = default;

    // The task from its start on; the engine published is `engine`.
    void SetTask(TC_SystemInterfaceTask* task, TCE_Interface* engine);
    // Stops and forgets every timer but the status timer.
    void StopAllTimers();
    // Timers in the table (tests).
    std::size_t TimerCount() const { return m_timers.size(); }

    std::uint8_t FindNodeByName(const TCE_NameFields& name, std::uint8_t nodeIndex) override;
    void SendMessage(TCE_ProcessDataMessageBase* message) override;
    bool ControlTimer(bool start, std::uint8_t timerId, std::uint16_t durationMs, bool periodic) override;
    // Posts the expiry of `id` to the task's queue.
    bool WakeEngine(std::uint8_t id) override;
    void PublishEngine() override;
    void ReportDebugCode(int code, void* engine) override;
    void GetNameFields(std::uint8_t nodeIndex, TCE_NameFields* name) override;
    std::uint8_t GetAddress(std::uint8_t nodeIndex) override;
    void ReportActivationFailure(std::uint8_t nodeIndex, std::uint32_t objectPoolError, std::uint16_t parentObjectId,
                                 std::uint16_t faultingObjectId) override;

private:
    TC_SystemInterfaceTask* m_task = nullptr;
    TCE_Interface* m_engine = nullptr;
    std::map<std::uint8_t, std::unique_ptr<NRVTimer>> m_timers;
    ClientAssociation m_statusTask{IPC_TC_STATUS_QUEUE_ID};
};
