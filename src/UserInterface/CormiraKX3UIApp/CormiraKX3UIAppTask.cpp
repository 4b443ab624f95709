#include "CormiraKX3UIApp/CormiraKX3UIAppTask.hpp"

#include <atomic>

#include "BDC/BDCMain.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "CormiraKX3UIApp/Coordinators/KXTaskDataAccess.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCIds.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "Reprogramming/ReprogrammingTask.hpp"
#include "TimerService/TimerService.hpp"
#include "UISupport/UICommandRouter.hpp"
#include "UISupport/UIHandlerRouter.hpp"

namespace {

constexpr CompMask_T kAwaited = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK;
constexpr std::uint32_t kTaskGroup = 1;
constexpr std::uint32_t kTaskId = 4900;
constexpr IPCId_T kGuidancePagesQueue = 0x04030002;  // "GdUILogicQ"
constexpr IPCId_T kGpsDecodeQueue = 0x04010008;      // "AcGpsDecodeQ"
constexpr std::uint32_t kGpsDataPeriodMs = 900;
// Beyond the 16-bit ids of the pages' and coordinators' timers.
constexpr std::uint32_t kRequeueTimerId = 0x00010001;
constexpr std::uint32_t kOneShot = 1;

struct Subscription {
    IPCId_T producer;
    std::uint32_t type;
    bool commonData;
};
constexpr Subscription kSubscriptions[] = {
    {0x0404000B, MT_FILE_SYSTEM_STATUS, false},             // "FileSystem": transfer reports
    {0x04010003, MT_BOUNDARY_DATA_CHANGED, false},          // "AcBoundRecordQ": the boundary collection
    {0x0401000D, MT_RECORDING_SOURCE_AVAILABILITY, false},  // "AcRcSQ"
    {0x0401000D, MT_RECORDING_SOURCE_SELECTION, false},     // "AcRcSQ": recording source
    {0x0401000D, MT_RECORD_STATE, false},                   // "AcRcSQ": recording on or off
    {0x0401000D, MT_MANUAL_BUTTON_ENABLED, false},          // "AcRcSQ": recording may be started
    {0x04010004, MT_IMPLEMENT_STATE, false},                // "AcDataRulesQ": rules flags
    {0x04010004, MT_COMMON_SETUP_DATA_OBJECT, true},        // "AcDataRulesQ": the current setup data object
    {0x04040007, MT_SYS_MGR_EXTMEDIA_STATUS, false},        // "SystemManagerQ": MT_SYS_MGR_EXTMEDIA_STATUS
    {0x0401000D, MT_RECORD_BLOCK_STATUS, false},            // "AcRcSQ": status bits
    {0x04020001, MT_ISO_DEVICE_STATUS, false},              // "FdImplementInterfacesQ": documentation byte
    {0x0401000D, MT_WORK_STATUS, false},                    // "AcRcSQ": recording-source state
    {0x04040002, MT_RPG_SESSION_STATE, false},              // "PlReprog": reprogramming state
    {0x0401002D, MT_ISO_TASKDATA_DB_STATUS, false},         // "ISOTaskDataQ": ISO task data active
};

std::atomic<CormiraKX3UIAppTask::MessageTrace> g_trace{nullptr};

void WaitForAwaited(std::uint32_t flag)
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kAwaited), CompMaskHigh(kAwaited), flag, -1);
}

void CormiraKX3UIAppTaskBody(void*)
{
    {
        CormiraKX3UIAppTask task(TheUIHandlerRouter(), g_trace.load());
        task.Run();
    }
    DebugPrintf("kxKX3UIAppTask task's execution finished\n");
}

}  // namespace

CormiraKX3UIAppTask::CormiraKX3UIAppTask(UIHandlerRouter& router, MessageTrace trace)
    : IPCAppsDataStatusTaskBase(COMP_APPCORE_KX_KX3, kQueueDepth, 1, "UIKX3Task", -1, kLargestMessage),
      m_router(router),
      m_trace(trace)
{
}

CormiraKX3UIAppTask::~CormiraKX3UIAppTask() = default;

std::uint32_t CormiraKX3UIAppTask::InitializeTask()
{
    WaitForAwaited(SYNC_FLAG_INITIALIZED);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    for (const Subscription& s : kSubscriptions) {
        if (s.commonData)
            RegisterForCommonDataUpdates(IPCGetObjectName(s.producer), s.type, 0);
        else
            RegisterForSimpleData(IPCGetObjectName(s.producer), s.type, 0);
    }
    if (GetQueueId() != 0) {
        MsgQAddName(GetQueueId(), IPCGetObjectName(kGuidancePagesQueue));
        m_requeueTimer.SetOwnerQueue(GetQueueId());
        m_router.SetQueue(GetQueueId());
    }
    return status;
}

void CormiraKX3UIAppTask::Start()
{
    WaitForAwaited(SYNC_FLAG_RUNNING);
    IPCAppsDataStatusTaskBase::Start();
    KXTaskDataAccess::Install(&KXTaskDataAccess::Database());
    KXMainCoordinator::Create(&m_router);
    ResendHeld();
}

void CormiraKX3UIAppTask::Stop()
{
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->Stop();
    IPCAppsDataStatusTaskBase::Stop();
}

void CormiraKX3UIAppTask::Quit()
{
    IPCAppsDataStatusTaskBase::Quit();
    m_requeueTimer.Stop();
    m_held.clear();
    KXMainCoordinator::Delete();
    KXTaskDataAccess::Install(nullptr);
}

namespace {

// Operator input, and the setup task's report of a failed load: it can come
// before the start, and the operator must still learn of it. So can a
// producer's simple data: its last value comes the moment the task
// registers, before the start, and the producer sends it again only once it
// changes (the recording source, which completes the setup, may never).
bool IsHeldUntilStarted(std::uint32_t type)
{
    if (type == UISupportMessage || type == MT_BDC_SETUP_FILE_STATUS)
        return true;
    for (const Subscription& s : kSubscriptions)
        if (!s.commonData && s.type == type)
            return true;
    return false;
}

}  // namespace

bool CormiraKX3UIAppTask::AcceptMessage(const IPCMessage* message)
{
    if (message != nullptr && (IsHeldUntilStarted(message->Type()) || IsRequeueTimer(*message)))
        return GetState() != IPC_TASK_QUIT;
    return IPCAppsDataStatusTaskBase::AcceptMessage(message);
}

bool CormiraKX3UIAppTask::IsRequeueTimer(const IPCMessage& message) const
{
    return message.Type() == MT_TIMER_EXPIRED && message.Word(IPC_HEADER_SIZE) == kRequeueTimerId;
}

// Before the start the main coordinator may not exist: the message waits and
// comes back to the queue every 50 ms, to be routed once the task runs.
void CormiraKX3UIAppTask::HoldUntilStarted(const IPCMessage& message)
{
    m_held.emplace_back(message.Bytes(), message.Bytes() + message.Size());
    if (!m_requeueTimer.IsRunning())
        m_requeueTimer.Start(kOneShot, kRequeueMs, kRequeueTimerId);
}

void CormiraKX3UIAppTask::ResendHeld()
{
    m_requeueTimer.Stop();
    while (!m_held.empty()) {
        const std::vector<std::uint8_t>& bytes = m_held.front();
        MsgQSend(GetQueueId(), bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        m_held.pop_front();
    }
}

void CormiraKX3UIAppTask::ProcessMessage(const IPCMessage& message)
{
    if (IsRequeueTimer(message)) {
        ResendHeld();
        return;
    }
    if (GetState() == IPC_TASK_INITIALIZED && IsHeldUntilStarted(message.Type())) {
        HoldUntilStarted(message);
        return;
    }
    if (m_trace != nullptr)
        m_trace(message);
    if (m_router.ProcessMessage(message))
        return;
    KXMainCoordinator* main = KXMainCoordinator::Instance();
    if (main != nullptr && main->ProcessMessage(message) != 0)
        return;
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void CormiraKX3UIAppTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    RegisterForCommonDataUpdates(IPCGetObjectName(kGpsDecodeQueue), MT_SYSTEM_GPS_DATA, kGpsDataPeriodMs);
}

void CormiraKX3UIAppTask::AppsDataIsNotSafeToUse()
{
    UnregisterFromProducer(IPCGetObjectName(kGpsDecodeQueue), MT_SYSTEM_GPS_DATA);
    if (KXMainCoordinator* main = KXMainCoordinator::Instance())
        main->OnAppsDataNotSafe();
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

ThreadHandle SpawnCormiraKX3UIAppTask()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_APPCORE_KX_KX3), CompMaskHigh(COMP_APPCORE_KX_KX3), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(kTaskGroup, kTaskId, TASKDB_NO_INDEX, &CormiraKX3UIAppTaskBody, 0, nullptr);
}

void CormiraKX3UIAppSetMessageTrace(CormiraKX3UIAppTask::MessageTrace trace) { g_trace.store(trace); }
