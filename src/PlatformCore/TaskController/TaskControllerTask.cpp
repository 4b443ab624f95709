/*
 * Runs the task controller engine behind two message-queue tasks: one turns bus messages and timer
 * expiries into engine calls, the other calls the engine's status tick from its own thread.
 * Start-up goes in steps: the main task waits for the status task's initialized bit, starts the
 * engine, waits for the status task's running bit and then sends it the engine pointer. The
 * pointer is also kept in a global under a lock, so that a queued tick can be dropped once the
 * owner is going. Received bus messages carry a heap record, freed here whether it is handled,
 * refused or left queued.
 */
#include "TaskController/TaskControllerTask.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TaskController/TCE_DebugHistory.hpp"
#include "TimerService/TimerService.hpp"

#include <memory>
#include <mutex>

namespace {

constexpr std::uint32_t kTaskRow = 6800;
constexpr std::uint32_t kStatusTaskRow = 7000;
constexpr std::uint32_t kPeriodic = 2;
constexpr const char* kSettingsFolder = "StartUp";
constexpr const char* kSettingsFile = "ComponentSettings.sdm";

// The status task ticks the engine from its own thread, and a tick may be
// queued when the task controller task ends: it ticks only the engine that
// still lives, under this lock, which the owner takes before the engine goes.
std::mutex g_engineLock;
TaskControllerEngine* g_liveEngine = nullptr;

void SetFlag(CompMask_T component, std::uint32_t flag)
{
    SyncComponent::SetSyncFlag(CompMaskLow(component), CompMaskHigh(component), flag);
}

SettingsFile* OpenSettings(std::int32_t writable)
{
    return SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_PERSISTENT, kSettingsFolder, kSettingsFile, writable, 0);
}

} // namespace

std::uint32_t TaskControllerStart()
{
    SetFlag(COMP_TASK_CONTROLLER_TASK, SYNC_FLAG_ENABLED);
    SetFlag(COMP_TASK_CONTROLLER_STATUS_TASK, SYNC_FLAG_ENABLED);
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kStatusTaskRow, TASKDB_NO_INDEX, &TaskControllerStatusTaskMain, 1, nullptr);
    return TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskRow, TASKDB_NO_INDEX, &TaskControllerTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

void TaskControllerTaskMain(void*)
{
    TaskControllerTask task;
    task.Run();
}

void TaskControllerStatusTaskMain(void*)
{
    TaskControllerStatusTask task;
    task.Run();
}

TaskControllerTask::TaskControllerTask()
    : IPCTaskBase(COMP_TASK_CONTROLLER_TASK, QUEUE_DEPTH, 1, IPCGetObjectName(IPC_TC_QUEUE_ID), -1, MAX_MESSAGE_SIZE)
{
    // The history is shared by the whole program, so a second task object must not register it
    // again.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&TCE_DebugHistory()); });
    std::lock_guard lock(g_engineLock);
    g_liveEngine = &m_engine;
}

TaskControllerTask::~TaskControllerTask()
{
    m_system.StopAllTimers();
    // A status tick runs under the same lock, so this waits for one in progress. Afterwards no
    // tick is inside the engine, and later ones find null.
    std::lock_guard lock(g_engineLock);
    // A newer task object may have put its own engine here; that one stays.
    if (g_liveEngine == &m_engine)
        g_liveEngine = nullptr;
}

bool TaskControllerTask::IsEnabled()
{
    std::uint32_t enabled = 0;
    {
        // The read-only handle closes at the end of this block, before the same file is opened for
        // writing.
        ScopedSettingsFile file(OpenSettings(0));
        if (!file)
            return false;
        // Non-zero means the key was found, so an explicit 0 is final and does not fall through to
        // the other switch.
        if (SDGetValue(file.Get(), "ISOTaskController", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled) != 0)
            return enabled != 0;
    }
    ScopedSettingsFile file(OpenSettings(1));
    if (!file)
        return false;
    // Cleared again, so that nothing the failed read may have left can count as the switch.
    enabled = 0;
    SDGetValue(file.Get(), "QXAApps", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled);
    // Once written, this key answers the first look-up on later calls and the QXAApps switch no
    // longer counts.
    SDSetValue(file.Get(), "ISOTaskController", "Enabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled);
    return enabled != 0;
}

std::uint32_t TaskControllerTask::InitializeTask()
{
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    // Neither a disabled component nor a failed claim changes the returned status; Start looks at
    // m_enabled and m_claimed instead.
    m_enabled = IsEnabled();
    if (!m_enabled)
        return status;
    // A node that could not claim answers nothing: the task then runs
    // without the engine.
    m_claimed = m_handler.Initialize(GetQueueId()) == SC_SUCCESS;
    m_engine.SetSystemInterface(&m_system);
    const std::uint32_t types[] = {MT_TC_ENGINE_AVAILABLE, MT_TC_POOL_ACTIVATION_FAILED};
    // The 2 is the length of types and has to change with it.
    AddSimpleDataMessageTypes(types, 2);
    return status;
}

void TaskControllerTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_TASK_CONTROLLER_STATUS_TASK),
                                  CompMaskHigh(COMP_TASK_CONTROLLER_STATUS_TASK), SYNC_FLAG_INITIALIZED, -1);
    if (!m_enabled)
        return;
    IPCTaskBase::Start();
    // After this return the base task runs, but the engine is not started, the running bit stays
    // unset and the status task gets no engine, so it ignores its timer messages.
    if (!m_claimed || !m_handler.Register(SysMgrIsColdBoot()))
        return;
    // The system interface must know its task and engine before the engine starts and begins to
    // use it.
    m_system.SetTask(this, &m_engine);
    const bool started = m_engine.Start();
    SetFlag(COMP_TASK_CONTROLLER_TASK, SYNC_FLAG_RUNNING);
    // The status task forgets its engine when it handles its own start: the
    // engine goes to it only once it runs.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_TASK_CONTROLLER_STATUS_TASK),
                                  CompMaskHigh(COMP_TASK_CONTROLLER_STATUS_TASK), SYNC_FLAG_RUNNING, -1);
    const TCPointerMessage msg = TCMakePointerMessage(MT_TC_STATUS_ENGINE, &m_engine);
    // The engine is handed over whether or not it started; a failed start is only logged.
    m_statusTask.SendMessage(&msg, -1, 0);
    if (!started)
        DebugHistoryLog(&TCE_DebugHistory(), "Task Controller Component: Failed to start Task Controller Engine.\n");
}

void TaskControllerTask::Stop()
{
    if (m_enabled) {
        // The engine stops first, while its timers and its bus node are still there for whatever
        // it does on the way out. This also runs when the claim failed and the engine was not
        // started.
        m_engine.Stop();
        m_system.StopAllTimers();
        m_handler.Unregister();
    }
    IPCTaskBase::Stop();
}

// A received message owns its record: the receiver goes on handing them over
// after the stop, until the program ends, and one the stopped or ending task
// refuses must not be lost with its record.
bool TaskControllerTask::AcceptMessage(const IPCMessage* message)
{
    if (IPCTaskBase::AcceptMessage(message))
        return true;
    // The type test comes before the pointer is read: other messages hold no record, and their
    // bytes would be taken for an address.
    if (message != nullptr && message->Type() == MT_TC_ISO_MESSAGE_RECEIVED)
        delete TCGetPointer<ISOProcessDataMessage>(*message);
    return false;
}

// Those still queued when the loop ends go with the queue.
void TaskControllerTask::Terminate()
{
    // Forwarding ends before the queue is drained; otherwise a record could arrive after the loop
    // has found the queue empty.
    m_handler.StopForwarding();
    if (const std::uint32_t queue = GetQueueId(); queue != 0) {
        const auto buffer = std::make_unique<std::uint8_t[]>(MAX_MESSAGE_SIZE);
        int received;
        // A negative result ends the loop. Messages of other types are taken out and dropped.
        while ((received = MsgQReceive(queue, buffer.get(), MAX_MESSAGE_SIZE, 0)) >= 0) {
            const IPCMessage message(buffer.get(), std::size_t(received));
            if (message.Type() == MT_TC_ISO_MESSAGE_RECEIVED)
                delete TCGetPointer<ISOProcessDataMessage>(message);
        }
    }
    IPCTaskBase::Terminate();
}

void TaskControllerTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_TIMER_EXPIRED:
        // The expired timer's id is read at position 20 and passed on unchanged, so timers must be
        // started with the engine's own ids.
        m_engine.OnTimer(message.Word(20));
        break;
    case MT_TC_ISO_MESSAGE_RECEIVED: {
        // Ownership is taken before the engine call, so the record is freed on every way out. The
        // data pointer is valid only during OnISOMessage.
        std::unique_ptr<ISOProcessDataMessage> received(TCGetPointer<ISOProcessDataMessage>(message));
        if (received != nullptr)
            m_engine.OnISOMessage(received->pgn, received->source, received->dataLength, received->GetData());
        break;
    }
    default:
        IPCTaskBase::ProcessMessage(message);
        break;
    }
}

void TaskControllerTask::PublishToConsumers(void* message) { SimpleDataConsumers().SendToConsumers(message, -1, 0); }

TaskControllerStatusTask::TaskControllerStatusTask()
    : IPCTaskBase(COMP_TASK_CONTROLLER_STATUS_TASK, QUEUE_DEPTH, 1, IPCGetObjectName(IPC_TC_STATUS_QUEUE_ID), -1,
                  MAX_MESSAGE_SIZE)
{
}

TaskControllerStatusTask::~TaskControllerStatusTask() { StopTicking(); }

void TaskControllerStatusTask::StartTicking()
{
    m_statusTimer.Start(kPeriodic, kStatusPeriodMs, kStatusTimerId);
    // Follows the timer rather than the request: a timer that did not start does not show as
    // ticking. The release pairs with the acquire in IsTicking.
    m_ticking.store(m_statusTimer.IsRunning(), std::memory_order_release);
}

void TaskControllerStatusTask::StopTicking()
{
    m_statusTimer.Stop();
    m_ticking.store(false, std::memory_order_release);
}

std::uint32_t TaskControllerStatusTask::InitializeTask()
{
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    // Expiries go to this task's own queue, which is what puts the tick on its thread.
    m_statusTimer.SetOwnerQueue(GetQueueId());
    return status;
}

void TaskControllerStatusTask::Start()
{
    IPCTaskBase::Start();
    m_engine = nullptr;
    StopTicking();
    // This bit ends the main task's second wait, so the engine message it then sends is handled
    // after the reset above.
    SetFlag(COMP_TASK_CONTROLLER_STATUS_TASK, SYNC_FLAG_RUNNING);
}

void TaskControllerStatusTask::Stop()
{
    StopTicking();
    IPCTaskBase::Stop();
}

void TaskControllerStatusTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_TC_STATUS_ENGINE:
        m_engine = TCGetPointer<TaskControllerEngine>(message);
        // A null pointer takes the engine away, and the tick with it.
        if (m_engine == nullptr)
            StopTicking();
        break;
    case MT_TC_STATUS_TIMER_START:
        // A request that arrives before an engine is dropped, not remembered.
        if (m_engine != nullptr)
            StartTicking();
        break;
    case MT_TC_STATUS_TIMER_STOP:
        if (m_engine != nullptr)
            StopTicking();
        break;
    case MT_TIMER_EXPIRED:
        if (m_engine != nullptr) {
            std::lock_guard lock(g_engineLock);
            // m_engine may already dangle here, so it is only compared until it proves to be the
            // live engine. The lock is held through OnTimer to keep the owner's destructor
            // waiting.
            if (g_liveEngine == m_engine)
                m_engine->OnTimer(kStatusTimerId);
        }
        break;
    default:
        IPCTaskBase::ProcessMessage(message);
        break;
    }
}
