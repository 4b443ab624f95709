#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "IPC/IPCDataObjectManagerList.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCProducerParams.hpp"
#include "IPC/IPCSimpleDataConsumerParamsList.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/SharedDataRegion.hpp"

// Task states, as reported in the task information.
enum IPCTaskState : std::int32_t {
    IPC_TASK_CONSTRUCTED = 0,
    IPC_TASK_INITIALIZED = 1,
    IPC_TASK_STARTING = 2,
    IPC_TASK_RUNNING = 3,
    IPC_TASK_STOPPED = 4,
    IPC_TASK_QUIT = 5,
};

// Items of the task information request.
enum IPCTaskInfoItem : std::uint32_t {
    IPC_TASK_INFO_STATE = 1,
    IPC_TASK_INFO_STATUS = 2,
    IPC_TASK_INFO_RESERVED3 = 3,
    IPC_TASK_INFO_QUEUE_DEPTH = 4,
    IPC_TASK_INFO_OPTION = 5,
    IPC_TASK_INFO_TIMEOUT = 6,
    IPC_TASK_INFO_RESERVED7 = 7,
};

// Base of every IPC task: one thread, one task object, one named queue. It
// owns the receive loop, keeps what may be processed before the task is
// started, answers the IPC layer's own messages, keeps the subscriptions this
// task holds at producers and the consumers other tasks hold here, and reports
// the task's progress in the sync flags. The object is used by its own thread
// only; other tasks reach it through its queue.
// The managers are destroyed after the derived task's members: a task whose
// data-object factories are members calls DeleteManagers in its destructor.
class IPCTaskBase : public SharedDataRegion, public IPCDataObjectManagerList {
public:
    static constexpr std::int32_t MIN_QUEUE_DEPTH = 250;
    // Subscriptions that could not be sent are retried this often at first;
    // a queue named meanwhile has them retried at once. A producer that does
    // not come soon may never come (no task of this program makes that
    // queue): each retry that still finds one missing waits twice as long,
    // up to PENDING_RETRY_MAX_MS, until a pass finds nothing missing.
    static constexpr std::int32_t PENDING_RETRY_MS = 200;
    static constexpr std::int32_t PENDING_RETRY_MAX_MS = 3200;

    IPCTaskBase(CompMask_T SyncCompId, std::int32_t queueDepth, std::int32_t option, const char* queueName,
                std::int32_t receiveTimeout, std::int32_t maxMessageSize);
    ~IPCTaskBase() override;
    IPCTaskBase(const IPCTaskBase&) = delete;
    IPCTaskBase& operator=(const IPCTaskBase&) = delete;

    // The task's whole life; returns the last error status.
    std::uint32_t Run();

    // Consumer side: subscriptions at other tasks' queues.
    void RegisterForCommonDataUpdates(const char* producerQueueName, std::uint32_t messageType,
                                      std::uint32_t minimumPeriod);
    void RegisterForSimpleData(const char* producerQueueName, std::uint32_t messageType, std::uint32_t parameter);
    void RegisterForDataUpdates(const char* producerQueueName, std::uint32_t messageType, std::uint32_t minimumPeriod,
                                std::uint32_t regionId, std::uint32_t partitionId, std::uint32_t furtherWord);
    void UnregisterFromProducer(const char* producerQueueName, std::uint32_t messageType);
    void UnregisterFromSimpleData(const char* producerQueueName, std::uint32_t messageType);
    void UnregisterFromDataUpdates(const char* producerQueueName, std::uint32_t messageType);

    // Broadcasts one of the three task commands to this task's simple-data
    // consumers (the system manager starts, stops and quits all tasks so).
    void SendSimpleMessage(std::uint32_t messageType);
    void SendTaskInfoRequest(const char* queueName, std::uint32_t item);

    // Producer side of simple data: declared types keep their last message.
    void AddSimpleDataMessageTypes(const std::uint32_t* types, std::uint32_t count);
    // Publishes a simple-data message (at most 1024 bytes) to its consumers.
    std::uint32_t PublishSimpleData(void* message, std::int32_t timeout, std::uint32_t priority);

    std::int32_t GetState() const { return m_state.load(std::memory_order_acquire); }
    std::uint32_t GetStatus() const { return m_status.load(std::memory_order_acquire); }
    std::uint32_t GetQueueId() const { return m_queueId.load(std::memory_order_acquire); }
    std::int32_t GetQueueDepth() const { return m_queueDepth; }
    CompMask_T GetComponentMask() const { return m_compMask; }
    const char* GetQueueName() const { return m_queueName; }
    // Safe from any thread: the list takes its own lock.
    std::size_t GetSimpleDataConsumerListSize() const { return m_simpleDataConsumers.ConsumerCount(); }

protected:
    virtual std::uint32_t Initialize(std::uint32_t flag);
    virtual std::uint32_t InitializeTask();
    virtual void Terminate();
    virtual void Start();
    virtual void Stop();
    virtual void Quit();
    virtual void SetInitializedFlag();
    virtual void SetRunningFlag();
    virtual void ResetRunningFlag();
    virtual void ResetInitializedFlag();
    virtual void OnReceiveTimeout();
    virtual std::uint32_t AddDataConsumer(const IPCMessage& message);
    virtual std::uint32_t AddSimpleDataConsumer(const IPCMessage& message);
    virtual std::uint32_t RemoveDataConsumer(const IPCMessage& message);
    virtual std::uint32_t RemoveSimpleDataConsumer(const IPCMessage& message);
    virtual void OnTaskInfoResponse(const IPCMessage& message);
    virtual void WaitForNextMessage();
    virtual void WaitForNotification(std::int32_t timeout);
    virtual bool AcceptMessage(const IPCMessage* message);
    virtual void ProcessMessage(const IPCMessage& message);

    void ProcessPendingSubscriptions();
    void AddSubscription(std::unique_ptr<IPCProducerParams> subscription);
    void RemoveSubscription(const IPCProducerParams& probe);
    // Unregisters every subscription and empties the list.
    void UnregisterAll();

    void SetState(std::int32_t state) { m_state.store(state, std::memory_order_release); }
    void SetStatus(std::uint32_t status) { m_status.store(status, std::memory_order_release); }
    void SetCurrentTimeout(std::int32_t timeout) { m_currentTimeout = timeout; }
    std::int32_t GetCurrentTimeout() const { return m_currentTimeout; }
    std::int32_t GetConfiguredTimeout() const { return m_configuredTimeout; }
    std::uint32_t GetSimpleDataConsumerCount() const { return m_simpleDataConsumerCount; }
    std::uint32_t GetDataConsumerCount() const { return m_dataConsumerCount; }
    std::uint32_t GetCommonDataConsumerCount() const { return m_commonDataConsumerCount; }
    std::size_t GetSubscriptionCount() const { return m_subscriptions.size(); }
    std::int32_t GetDomainId() const { return m_domainId; }
    IPCSimpleDataConsumerParamsList& SimpleDataConsumers() { return m_simpleDataConsumers; }

private:
    void AnswerTaskInfoRequest(const IPCMessage& message);
    void CountRegistration(const IPCMessage& message, std::uint32_t status, std::uint32_t& count, bool add);

    std::atomic<std::int32_t> m_state{IPC_TASK_CONSTRUCTED};
    std::atomic<std::uint32_t> m_status{0};
    std::int32_t m_domainId;
    CompMask_T m_compMask;
    std::atomic<std::uint32_t> m_queueId{0};
    std::int32_t m_maxMessageSize;
    std::int32_t m_queueDepth;
    std::int32_t m_option;
    const char* m_queueName;
    std::int32_t m_configuredTimeout;
    std::vector<std::unique_ptr<IPCProducerParams>> m_subscriptions;
    IPCSimpleDataConsumerParamsList m_simpleDataConsumers;
    std::unique_ptr<std::uint8_t[]> m_receiveBuffer;
    std::int32_t m_currentTimeout = -1;
    std::int32_t m_pendingRetryMs = PENDING_RETRY_MS;
    bool m_longWaitLogged = false;
    std::uint32_t m_simpleDataConsumerCount = 0;
    std::uint32_t m_dataConsumerCount = 0;
    std::uint32_t m_commonDataConsumerCount = 0;
};
