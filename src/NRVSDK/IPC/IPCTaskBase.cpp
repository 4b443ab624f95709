#include "IPC/IPCTaskBase.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <exception>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCLog.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/LastError.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/SharedMemory.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSource = "NRVSDK\\IPC\\IPCTaskBase";
// After a receive error other than a time-out the loop pauses, so a broken
// queue does not spin the task.
constexpr auto kReceiveErrorPause = std::chrono::milliseconds(1500);
constexpr std::int32_t kSimpleMessageTimeoutMs = 3000;
constexpr std::uint32_t kTaskCommands[] = {MT_TASK_START_COMMAND, MT_TASK_STOP_COMMAND, MT_TASK_QUIT_COMMAND};

std::uint32_t ToQueueTimeout(std::int32_t timeout)
{
    return timeout < 0 ? MSGQ_WAIT_FOREVER : static_cast<std::uint32_t>(timeout);
}

const char* RegistrationName(std::uint32_t type)
{
    switch (type) {
    case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
        return "MT_REGISTER_FOR_COMMON_DATA_UPDATES";
    case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
        return "MT_UNREGISTER_FOR_COMMON_DATA_UPDATES";
    case MT_REGISTER_FOR_DATA_UPDATES:
        return "MT_REGISTER_FOR_DATA_UPDATES";
    case MT_UNREGISTER_FOR_DATA_UPDATES:
        return "MT_UNREGISTER_FOR_DATA_UPDATES";
    case MT_REGISTER_FOR_SIMPLE_DATA:
        return "MT_REGISTER_FOR_SIMPLE_DATA";
    default:
        return "MT_UNREGISTER_FOR_SIMPLE_DATA";
    }
}

// Tasks whose subscriptions wait for a producer's queue to appear: each gets
// one notice on its own queue when a queue is named, and looks again then
// rather than at its next retry. The notice is the IPC layer's own; the task
// never hands it on.
constexpr std::uint32_t MT_IPC_SUBSCRIPTIONS_RETRY = 0x020400F1;

struct WaitingSubscriber {
    std::uint32_t queueId;
    bool noticeSent;
};

struct WaitingSubscribers {
    std::mutex lock;
    std::vector<WaitingSubscriber> tasks;
};

WaitingSubscribers& Waiting()
{
    static auto* waiting = new WaitingSubscribers;
    return *waiting;
}

void NotifyWaitingSubscribers()
{
    WaitingSubscribers& waiting = Waiting();
    std::vector<std::uint32_t> queues;
    {
        std::lock_guard<std::mutex> guard(waiting.lock);
        for (WaitingSubscriber& task : waiting.tasks) {
            if (task.noticeSent)
                continue;
            task.noticeSent = true;
            queues.push_back(task.queueId);
        }
    }
    const IPCMessageHeader notice{MT_IPC_SUBSCRIPTIONS_RETRY, sizeof(IPCMessageHeader), 0, 0, 0};
    // A full queue is a busy task: it comes round to its subscriptions anyway.
    for (std::uint32_t queue : queues)
        MsgQSend(queue, &notice, sizeof notice, 0);
}

void SetWaitingForProducer(std::uint32_t queueId, bool waiting)
{
    static std::once_flag observed;
    std::call_once(observed, [] { MsgQSetNameObserver(&NotifyWaitingSubscribers); });
    WaitingSubscribers& list = Waiting();
    std::lock_guard<std::mutex> guard(list.lock);
    auto it = std::find_if(list.tasks.begin(), list.tasks.end(),
                           [queueId](const WaitingSubscriber& task) { return task.queueId == queueId; });
    if (waiting && it == list.tasks.end())
        list.tasks.push_back({queueId, false});
    else if (!waiting && it != list.tasks.end())
        list.tasks.erase(it);
}

// The task has taken its notice: the next naming may send another.
void NoticeTaken(std::uint32_t queueId)
{
    WaitingSubscribers& list = Waiting();
    std::lock_guard<std::mutex> guard(list.lock);
    for (WaitingSubscriber& task : list.tasks)
        if (task.queueId == queueId)
            task.noticeSent = false;
}

}  // namespace

IPCTaskBase::IPCTaskBase(CompMask_T SyncCompId, std::int32_t queueDepth, std::int32_t option, const char* queueName,
                         std::int32_t receiveTimeout, std::int32_t maxMessageSize)
    : m_domainId(static_cast<std::int32_t>(SELF_DOMAIN_ID)),
      m_compMask(SyncCompId),
      m_maxMessageSize(maxMessageSize),
      m_queueDepth(queueDepth < MIN_QUEUE_DEPTH ? MIN_QUEUE_DEPTH : queueDepth),
      m_option(option),
      m_queueName(queueName),
      m_configuredTimeout(receiveTimeout)
{
    IPCDebugLog("IPCTaskBase( params )");
    NRV_ASSERT(SyncCompId != COMP_NONE, kSource);
    // The last task command is kept for late subscribers from construction on:
    // the queue id is visible to other threads before the task has finished
    // initialising, and a command broadcast in that window would otherwise
    // reach nobody, leaving the tasks that subscribe next waiting for ever.
    m_simpleDataConsumers.AddMessageTypes(kTaskCommands, std::uint32_t(std::size(kTaskCommands)));
}

IPCTaskBase::~IPCTaskBase()
{
    IPCDebugLog("~IPCTaskBase()");
    if (const std::uint32_t queueId = GetQueueId(); queueId != 0)
        SetWaitingForProducer(queueId, false);
    UnregisterAll();
}

std::uint32_t IPCTaskBase::Initialize(std::uint32_t flag)
{
    IPCDebugLog("Initialize( %u )", flag);
    const std::uint32_t queueId = MsgQCreate(std::uint32_t(m_queueDepth), std::uint32_t(m_maxMessageSize));
    if (queueId == 0) {
        SetStatus(SC_QUEUE_CREATE_ERROR);
    } else {
        m_queueId.store(queueId, std::memory_order_release);
        for (auto& s : m_subscriptions)
            s->SetConsumerQueueId(queueId);
        m_receiveBuffer.reset(new (std::nothrow) std::uint8_t[std::size_t(m_maxMessageSize)]);
        std::uint8_t* PermanentReceiveBuffer = m_receiveBuffer.get();
        NRV_ASSERT(NULL != PermanentReceiveBuffer, kSource);
        if (m_queueName != nullptr) {
            if (MsgQSetName(queueId, m_queueName) != 0)
                SetStatus(SC_OBJ_NAME_SET_ERROR);
            SetState(IPC_TASK_INITIALIZED);
        }
    }
    IPCDebugLog("Queue %s = %u", m_queueName ? m_queueName : "", GetQueueId());
    m_simpleDataConsumers.SetQueueId(GetQueueId());

    if (flag == 0)
        return GetStatus();
    const char* systemManager = IPCGetObjectName(IPC_SYSTEM_MANAGER_QUEUE_ID);
    for (std::uint32_t command : kTaskCommands)
        RegisterForSimpleData(systemManager, command, 0);
    return GetStatus();
}

std::uint32_t IPCTaskBase::InitializeTask() { return Initialize(1); }

void IPCTaskBase::Terminate()
{
    IPCDebugLog("Terminate()");
    const std::uint32_t queueId = GetQueueId();
    if (queueId == 0)
        return;
    SetWaitingForProducer(queueId, false);
    m_receiveBuffer.reset();
    if (MsgQDelete(queueId) != 0) {
        SetStatus(SC_QUEUE_DELETE_ERROR);
        return;
    }
    m_queueId.store(0, std::memory_order_release);
}

void IPCTaskBase::Start()
{
    IPCDebugLog("Start()");
    SetState(IPC_TASK_STARTING);
}

void IPCTaskBase::Stop()
{
    IPCDebugLog("Stop()");
    SetState(IPC_TASK_STOPPED);
}

void IPCTaskBase::Quit()
{
    IPCDebugLog("Quit()");
    UnregisterAll();
    SetState(IPC_TASK_QUIT);
}

void IPCTaskBase::SetInitializedFlag()
{
    if (SyncComponent* sync = GetSyncComponent())
        sync->SetSyncFlag(CompMaskLow(m_compMask), CompMaskHigh(m_compMask), SYNC_FLAG_INITIALIZED);
}

void IPCTaskBase::SetRunningFlag()
{
    if (SyncComponent* sync = GetSyncComponent())
        sync->SetSyncFlag(CompMaskLow(m_compMask), CompMaskHigh(m_compMask), SYNC_FLAG_RUNNING);
}

void IPCTaskBase::ResetRunningFlag()
{
    if (SyncComponent* sync = GetSyncComponent())
        sync->ResetSyncFlag(CompMaskLow(m_compMask), CompMaskHigh(m_compMask), SYNC_FLAG_RUNNING);
}

void IPCTaskBase::ResetInitializedFlag()
{
    if (SyncComponent* sync = GetSyncComponent())
        sync->ResetSyncFlag(CompMaskLow(m_compMask), CompMaskHigh(m_compMask), SYNC_FLAG_INITIALIZED);
}

void IPCTaskBase::OnReceiveTimeout() {}

std::uint32_t IPCTaskBase::Run()
{
    // The module's history joins the list of all when its first task runs.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&DebugHistoryIPCDebug()); });
    IPCDebugLog("Run()");
    // A task stopped by a failed check is unwound out of here: it takes its
    // flags down with it, so that the system manager's stop does not wait
    // for an answer that cannot come.
    struct FlagsDownOnUnwind {
        IPCTaskBase* task;
        int unwinding = std::uncaught_exceptions();
        ~FlagsDownOnUnwind()
        {
            if (std::uncaught_exceptions() > unwinding) {
                task->ResetRunningFlag();
                task->ResetInitializedFlag();
            }
        }
    } flagsDown{this};
    InitializeTask();

    // Queue ids are never handed out twice, so a program that keeps creating
    // queues runs out. Without a queue the task can neither receive commands
    // nor serve consumers: say so plainly and end instead of spinning on
    // receive errors. The system manager then reports the task as never
    // initialised.
    if (GetQueueId() == 0) {
        IPCSevereLog("IPC: ERROR - task %s has no queue (out of message queues?), status=%u; the task ends\n",
                     m_queueName ? m_queueName : "(unnamed)", GetStatus());
        if (GetStatus() == SC_SUCCESS)
            SetStatus(SC_QUEUE_CREATE_ERROR);
        return GetStatus();
    }
    SetInitializedFlag();

    while (GetState() != IPC_TASK_QUIT) {
        m_currentTimeout = m_configuredTimeout;
        const std::int32_t state = GetState();
        if (state == IPC_TASK_INITIALIZED || state == IPC_TASK_STARTING)
            ProcessPendingSubscriptions();
        WaitForNextMessage();
    }
    // Consumers still registered unregister through this queue; serve them
    // until none is left so their entries (and attachments) are undone.
    while (m_simpleDataConsumerCount > 0 || m_dataConsumerCount > 0 || m_commonDataConsumerCount > 0)
        WaitForNotification(-1);

    ResetInitializedFlag();
    Terminate();
    return GetStatus();
}

void IPCTaskBase::ProcessPendingSubscriptions()
{
    bool pending = false;
    for (;;) {
        // A queue named while this pass looked for its producers is looked
        // for again at once: its notice may have gone out before this task
        // was listed for one.
        const std::uint64_t namesSeen = MsgQNameCount();
        pending = false;
        for (auto& s : m_subscriptions) {
            if (s->ProcessPending() != SC_SUCCESS)
                pending = true;
        }
        std::erase_if(m_subscriptions, [](const std::unique_ptr<IPCProducerParams>& s) {
            return s->GetState() == IPCProducerParams::STATE_UNREGISTERED;
        });
        const bool waiting = pending && !m_subscriptions.empty();
        if (const std::uint32_t queueId = GetQueueId(); queueId != 0)
            SetWaitingForProducer(queueId, waiting);
        if (!waiting || MsgQNameCount() == namesSeen)
            break;
    }
    if (pending && !m_subscriptions.empty()) {
        if (m_currentTimeout == -1 || m_currentTimeout > m_pendingRetryMs)
            m_currentTimeout = m_pendingRetryMs;
        m_pendingRetryMs = std::min(2 * m_pendingRetryMs, PENDING_RETRY_MAX_MS);
        if (m_pendingRetryMs == PENDING_RETRY_MAX_MS && !m_longWaitLogged) {
            m_longWaitLogged = true;
            IPCDebugLog("IPC: queue 0x%x still has registrations waiting for their producers; retried every "
                        "%d ms\n",
                        GetQueueId(), int(PENDING_RETRY_MAX_MS));
        }
        return;
    }
    m_pendingRetryMs = PENDING_RETRY_MS;
    m_longWaitLogged = false;
    if (GetState() == IPC_TASK_STARTING)
        SetState(IPC_TASK_RUNNING);
}

void IPCTaskBase::WaitForNextMessage() { WaitForNotification(m_currentTimeout); }

void IPCTaskBase::WaitForNotification(std::int32_t timeout)
{
    const std::uint32_t queueId = GetQueueId();
    const int received = MsgQReceive(queueId, m_receiveBuffer.get(), std::uint32_t(m_maxMessageSize),
                                     ToQueueTimeout(timeout));
    if (received < 0) {
        const std::uint32_t error = GetLastErrorCE();
        if (MsgQIsTimeout(error)) {
            if (GetState() != IPC_TASK_STOPPED)
                OnReceiveTimeout();
            return;
        }
        IPCSevereLog("IPC: ERROR - WaitForNotification failed to receive message: Qid = 0x%x, timeOut = %d, "
                     "Err = 0x%x\n",
                     queueId, timeout, error);
        std::this_thread::sleep_for(kReceiveErrorPause);
        SetStatus(SC_QUEUE_RECEIVE_ERROR);
        return;
    }
    IPCMessage message(m_receiveBuffer.get(), std::size_t(received));
    if (message.Type() == MT_IPC_SUBSCRIPTIONS_RETRY) {
        // The loop's next pass looks for the producers again.
        NoticeTaken(queueId);
        return;
    }
    if (AcceptMessage(&message))
        ProcessMessage(message);
}

bool IPCTaskBase::AcceptMessage(const IPCMessage* message)
{
    if (message == nullptr)
        return false;
    const std::int32_t state = GetState();
    if (state == IPC_TASK_STARTING || state == IPC_TASK_RUNNING)
        return true;
    const std::uint32_t type = message->Type();
    switch (type) {
    case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
    case MT_UNREGISTER_FOR_DATA_UPDATES:
    case MT_UNREGISTER_FOR_SIMPLE_DATA:
        return true;
    case MT_TASK_START_COMMAND:
    case MT_TASK_STOP_COMMAND:
    case MT_TASK_QUIT_COMMAND:
    case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
    case MT_REGISTER_FOR_DATA_UPDATES:
    case MT_REGISTER_FOR_SIMPLE_DATA:
    case MT_TASK_INFO_REQUEST:
    case MT_TASK_INFO_RESPONSE:
        if (state != IPC_TASK_QUIT)
            return true;
        break;
    default:
        break;
    }
    IPCDebugLog("WARNING - Message 0x%08X from %u rejected", type, message->SenderQueueId());
    return false;
}

void IPCTaskBase::CountRegistration(const IPCMessage& message, std::uint32_t status, std::uint32_t& count, bool add)
{
    const std::uint32_t type = message.Type();
    if (status != SC_SUCCESS) {
        // During a quit a producer may have quit before a registration came
        // (it turns it away, and the consumer's unregistration then finds
        // nobody), or may have ended its start-up before it made its data
        // objects: the quit's own order, noted but no fault.
        if (SyncComponent::IsQuitRequested()) {
            IPCDebugLog("IPC: %s not served while quitting: to Qid = 0x%x, from Qid = 0x%x, msg = 0x%08x, error=%d\n",
                        RegistrationName(type), GetQueueId(), message.Word(20), message.Word(24), int(status));
            return;
        }
        // One text per message type; only the name differs.
        IPCSevereLog("IPC: ERROR - %s failed: to Qid = 0x%x, from Qid = 0x%x, msg = 0x%08x, error=%d\n",
                     RegistrationName(type), GetQueueId(), message.Word(20), message.Word(24), int(status));
        return;
    }
    if (add) {
        ++count;
    } else if (count > 0) {
        --count;
    } else {
        IPCSevereLog("IPC: WARNING - Too many %s received: to Qid = 0x%x, from Qid = 0x%x, msg = 0x%08x\n",
                     RegistrationName(type), GetQueueId(), message.Word(20), message.Word(24));
    }
}

void IPCTaskBase::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_TASK_START_COMMAND:
        Start();
        SetRunningFlag();
        break;
    case MT_TASK_STOP_COMMAND:
        Stop();
        ResetRunningFlag();
        break;
    case MT_TASK_QUIT_COMMAND:
        Quit();
        break;
    case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
        CountRegistration(message, AddDataConsumer(message), m_commonDataConsumerCount, true);
        break;
    case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
        CountRegistration(message, RemoveDataConsumer(message), m_commonDataConsumerCount, false);
        break;
    case MT_REGISTER_FOR_DATA_UPDATES:
        CountRegistration(message, AddDataConsumer(message), m_dataConsumerCount, true);
        break;
    case MT_UNREGISTER_FOR_DATA_UPDATES:
        CountRegistration(message, RemoveDataConsumer(message), m_dataConsumerCount, false);
        break;
    case MT_REGISTER_FOR_SIMPLE_DATA:
        CountRegistration(message, AddSimpleDataConsumer(message), m_simpleDataConsumerCount, true);
        break;
    case MT_UNREGISTER_FOR_SIMPLE_DATA:
        CountRegistration(message, RemoveSimpleDataConsumer(message), m_simpleDataConsumerCount, false);
        break;
    case MT_TASK_INFO_REQUEST:
        AnswerTaskInfoRequest(message);
        break;
    case MT_TASK_INFO_RESPONSE:
        OnTaskInfoResponse(message);
        break;
    default:
        IPCDebugLog("IPCTaskBase: Unknown message type %X", message.Type());
        break;
    }
}

std::uint32_t IPCTaskBase::AddDataConsumer(const IPCMessage& message)
{
    IPCDataObjectManager* manager = FindManager(GetDataObjectKey(message));
    if (manager == nullptr)
        return SC_NO_OBJECT_MANAGER_ERROR;
    switch (message.Type()) {
    case MT_REGISTER_FOR_DATA_UPDATES:
        return manager->AddDataConsumer(message);
    case MT_REGISTER_FOR_COMMON_DATA_UPDATES:
        return manager->AddCommonDataConsumer(message);
    default:
        return SC_INVALID_MESSAGE_TYPE;
    }
}

std::uint32_t IPCTaskBase::RemoveDataConsumer(const IPCMessage& message)
{
    IPCDataObjectManager* manager = FindManager(GetDataObjectKey(message));
    if (manager == nullptr)
        return SC_NO_OBJECT_MANAGER_ERROR;
    switch (message.Type()) {
    case MT_UNREGISTER_FOR_DATA_UPDATES:
        return manager->RemoveDataConsumer(message);
    case MT_UNREGISTER_FOR_COMMON_DATA_UPDATES:
        return manager->RemoveCommonDataConsumer(message);
    default:
        return SC_INVALID_MESSAGE_TYPE;
    }
}

std::uint32_t IPCTaskBase::AddSimpleDataConsumer(const IPCMessage& message)
{
    const auto reg = message.As<IPCDataRegistrationMessage>();
    return m_simpleDataConsumers.AddConsumer(reg.ConsumerQueueId, reg.SubscribedType, reg.MinimumPeriod);
}

std::uint32_t IPCTaskBase::RemoveSimpleDataConsumer(const IPCMessage& message)
{
    const auto reg = message.As<IPCDataRegistrationMessage>();
    return m_simpleDataConsumers.RemoveConsumer(reg.ConsumerQueueId, reg.SubscribedType, true);
}

void IPCTaskBase::OnTaskInfoResponse(const IPCMessage&) {}

void IPCTaskBase::AnswerTaskInfoRequest(const IPCMessage& message)
{
    const auto request = message.As<IPCTaskInfoMessage>();
    if (request.QueueId == 0) {
        SetStatus(SC_OBJ_NAME_GET_ERROR);
        return;
    }
    auto response = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_RESPONSE);
    response.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    response.Item = request.Item;
    response.QueueId = GetQueueId();
    switch (request.Item) {
    case IPC_TASK_INFO_STATE:
        response.Value = std::uint32_t(GetState());
        break;
    case IPC_TASK_INFO_STATUS:
        response.Value = GetStatus();
        break;
    case IPC_TASK_INFO_QUEUE_DEPTH:
        response.Value = std::uint32_t(m_queueDepth);
        break;
    case IPC_TASK_INFO_OPTION:
        response.Value = std::uint32_t(m_option);
        break;
    case IPC_TASK_INFO_TIMEOUT:
        response.Value = std::uint32_t(m_currentTimeout);
        break;
    case IPC_TASK_INFO_RESERVED3:
    case IPC_TASK_INFO_RESERVED7:
        response.Value = 0;
        break;
    default:
        response.Item = 0;
        response.Value = 0;
        break;
    }
    if (MsgQSend(request.QueueId, &response, sizeof(response), MSGQ_WAIT_FOREVER, 0) != 0)
        SetStatus(SC_QUEUE_SEND_ERROR);
}

void IPCTaskBase::SendTaskInfoRequest(const char* queueName, std::uint32_t item)
{
    const std::uint32_t target = queueName ? MsgQFindByName(queueName) : 0;
    if (target == 0) {
        SetStatus(SC_OBJ_NAME_GET_ERROR);
        return;
    }
    auto request = IPCMakeMessage<IPCTaskInfoMessage>(MT_TASK_INFO_REQUEST);
    request.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    request.Item = item;
    request.QueueId = GetQueueId();
    if (MsgQSend(target, &request, sizeof(request), MSGQ_WAIT_FOREVER, 0) != 0)
        SetStatus(SC_QUEUE_SEND_ERROR);
}

void IPCTaskBase::SendSimpleMessage(std::uint32_t messageType)
{
    if (!((MT_TASK_START_COMMAND == messageType) || (MT_TASK_STOP_COMMAND == messageType) ||
          (MT_TASK_QUIT_COMMAND == messageType)))
        AssertionFailed("( MT_TASK_START_COMMAND == messageType ) || ( MT_TASK_STOP_COMMAND == messageType ) || "
                        "( MT_TASK_QUIT_COMMAND == messageType )",
                        kSource, __LINE__);
    auto command = IPCMakeMessage<IPCTaskCommandMessage>(messageType);
    command.BasicMessage.Header.TimeStamp = TimerServiceGetTimestamp();
    if (m_simpleDataConsumers.SendToConsumers(&command, kSimpleMessageTimeoutMs, 0) != SC_SUCCESS)
        IPCSevereLog("IPC: ERROR - SendPowerManagementMessage failed in SendSimpleMessage\n");
}

void IPCTaskBase::AddSimpleDataMessageTypes(const std::uint32_t* types, std::uint32_t count)
{
    m_simpleDataConsumers.AddMessageTypes(types, count);
}

std::uint32_t IPCTaskBase::PublishSimpleData(void* message, std::int32_t timeout, std::uint32_t priority)
{
    if (message == nullptr)
        return SC_PARAMETER_ERROR;
    IPCMessageHeader header;
    std::memcpy(&header, message, sizeof(header));
    if (header.MessageLength < sizeof(IPCMessageHeader) || header.MessageLength > IPC_MAX_SIMPLE_DATA_MESSAGE)
        return SC_PARAMETER_ERROR;
    return m_simpleDataConsumers.SendToConsumers(message, timeout, priority);
}

void IPCTaskBase::AddSubscription(std::unique_ptr<IPCProducerParams> theParams)
{
    NRV_ASSERT(theParams != NULL, kSource);
    if (!theParams)
        return;
    for (auto& existing : m_subscriptions) {
        if (existing->IsEqual(*theParams)) {
            existing->SendRegistration();
            theParams.reset();
            break;
        }
    }
    if (theParams) {
        m_subscriptions.push_back(std::move(theParams));
        m_subscriptions.back()->SendRegistration();
        // A new subscription's producer may be just about to come.
        m_pendingRetryMs = PENDING_RETRY_MS;
    }
    if (GetState() == IPC_TASK_RUNNING)
        SetState(IPC_TASK_STARTING);
}

void IPCTaskBase::RemoveSubscription(const IPCProducerParams& probe)
{
    for (auto& existing : m_subscriptions) {
        if (existing->IsEqual(probe)) {
            existing->SendUnregistration();
            existing->AbandonIfNew();
            if (GetState() == IPC_TASK_RUNNING)
                SetState(IPC_TASK_STARTING);
            return;
        }
    }
}

void IPCTaskBase::UnregisterAll()
{
    // Destroying a subscription sends its unregistration when it was
    // registered or still pending.
    m_subscriptions.clear();
    if (GetState() == IPC_TASK_RUNNING)
        SetState(IPC_TASK_STARTING);
}

void IPCTaskBase::RegisterForCommonDataUpdates(const char* producerQueueName, std::uint32_t messageType,
                                               std::uint32_t minimumPeriod)
{
    AddSubscription(std::make_unique<IPCProducerParams>(
        GetQueueId(), producerQueueName, messageType, minimumPeriod, m_domainId, 0, 0, 0,
        MT_REGISTER_FOR_COMMON_DATA_UPDATES, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES));
}

void IPCTaskBase::RegisterForSimpleData(const char* producerQueueName, std::uint32_t messageType,
                                        std::uint32_t parameter)
{
    AddSubscription(std::make_unique<IPCProducerParams>(GetQueueId(), producerQueueName, messageType, parameter, 0, 0,
                                                        0, 0, MT_REGISTER_FOR_SIMPLE_DATA,
                                                        MT_UNREGISTER_FOR_SIMPLE_DATA));
}

void IPCTaskBase::RegisterForDataUpdates(const char* producerQueueName, std::uint32_t messageType,
                                         std::uint32_t minimumPeriod, std::uint32_t regionId,
                                         std::uint32_t partitionId, std::uint32_t furtherWord)
{
    AddSubscription(std::make_unique<IPCProducerParams>(GetQueueId(), producerQueueName, messageType, minimumPeriod, 0,
                                                        regionId, partitionId, furtherWord,
                                                        MT_REGISTER_FOR_DATA_UPDATES, MT_UNREGISTER_FOR_DATA_UPDATES));
}

void IPCTaskBase::UnregisterFromProducer(const char* producerQueueName, std::uint32_t messageType)
{
    IPCProducerParams probe(GetQueueId(), producerQueueName, messageType, 0, m_domainId, 0, 0, 0,
                            MT_REGISTER_FOR_COMMON_DATA_UPDATES, MT_UNREGISTER_FOR_COMMON_DATA_UPDATES);
    RemoveSubscription(probe);
}

void IPCTaskBase::UnregisterFromSimpleData(const char* producerQueueName, std::uint32_t messageType)
{
    IPCProducerParams probe(GetQueueId(), producerQueueName, messageType, 0, 0, 0, 0, 0, MT_REGISTER_FOR_SIMPLE_DATA,
                            MT_UNREGISTER_FOR_SIMPLE_DATA);
    RemoveSubscription(probe);
}

void IPCTaskBase::UnregisterFromDataUpdates(const char* producerQueueName, std::uint32_t messageType)
{
    IPCProducerParams probe(GetQueueId(), producerQueueName, messageType, 0, 0, 0, 0, 0, MT_REGISTER_FOR_DATA_UPDATES,
                            MT_UNREGISTER_FOR_DATA_UPDATES);
    RemoveSubscription(probe);
}
