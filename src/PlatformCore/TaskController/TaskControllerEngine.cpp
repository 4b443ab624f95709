#include "TaskController/TaskControllerEngine.hpp"

#include <algorithm>
#include <new>

#include "TaskController/TCE_DeviceConfigDescriptionStorageInterface.hpp"
#include "TaskController/TCE_SystemInterface.hpp"
#include "TaskController/TCE_WorkingSet.hpp"
#include "TaskController/TCE_WorkingSetConnectionUpdateInterface.hpp"
#include "TaskController/TCE_WorkingSetDataUpdateInterface.hpp"

namespace {

constexpr const char* kLockName = "WorkingSetSemaphore";
// The status goes out on every tenth tick (2 s) when nothing changes.
constexpr std::uint8_t kStatusEveryTicks = 10;
constexpr std::uint8_t kVersionRequest = 0x00;
constexpr std::uint8_t kDeactivate = 0x00;
constexpr std::uint32_t kNackCommandNotSupported = 1;
constexpr std::uint16_t kNoElement = 0xFFF;
constexpr std::uint16_t kNoDDI = 0xFFFF;
constexpr std::size_t kNameLength = 8;

// Activation answer codes (ISO 11783-10): the activation error bits and the
// object pool error bits. A pool cut short or holding no objects is a pool
// with errors, "any other error": the out-of-memory bit and the "pool
// deleted" bit would send a client after the wrong fault.
constexpr std::uint32_t kActivated = 0;
constexpr std::uint32_t kPoolErrors = 1;
constexpr std::uint32_t kAnyOtherError = 4;

// The object-pool error code of the answer for the first check error.
std::uint32_t ObjectPoolErrorFor(std::int32_t checkCode)
{
    if (checkCode == TCE_CHECK_MISSING_REFERENCE || checkCode == TCE_CHECK_MISSING_PARENT)
        return 2; // a referenced object is missing
    if (checkCode >= TCE_CHECK_INVALID_OBJECT_ID && checkCode <= TCE_CHECK_WRONG_OBJECT_KIND)
        return 1; // an attribute is invalid
    if (checkCode == TCE_CHECK_UNKNOWN_OBJECT_TYPE)
        return 1; // an object the task controller does not support
    return kAnyOtherError;
}

// A copy of the pool with its references resolved among its own objects,
// handed to other threads: they keep it whole for as long as they hold it.
std::shared_ptr<const TCE_DeviceConfigurationDescription> Snapshot(const TCE_DeviceConfigurationDescription& pool)
{
    std::unique_ptr<TCE_DeviceConfigurationDescription> copy = pool.CopyObjects();
    TCE_CheckErrorList errors;
    // The objects passed this check in the pool they came from, so they
    // pass it here too; it is run only to resolve the copy's references.
    copy->Validate(errors);
    return std::shared_ptr<const TCE_DeviceConfigurationDescription>(std::move(copy));
}

} // namespace

struct TaskControllerEngine::Received {
    std::uint8_t nodeIndex;
    std::uint32_t length;
    const std::uint8_t* data;
};

struct TaskControllerEngine::PGNEntry {
    std::uint32_t pgn;
    void (TaskControllerEngine::*handle)(const Received&);
};

struct TaskControllerEngine::CommandEntry {
    std::uint8_t command;
    void (TaskControllerEngine::*handle)(TCE_WorkingSet&, const Received&);
};

struct TaskControllerEngine::SubCommandEntry {
    std::uint8_t byte0;
    void (TaskControllerEngine::*handle)(TCE_WorkingSet&, const Received&);
};

const TaskControllerEngine::PGNEntry TaskControllerEngine::kPGNs[] = {
    {TCE_PROCESS_DATA_PGN, &TaskControllerEngine::OnProcessData},
    {kWorkingSetMasterPGN, &TaskControllerEngine::OnWorkingSetMaster},
    {kWorkingSetMemberPGN, &TaskControllerEngine::OnWorkingSetMember},
};

// Commands a working set may send; the others are refused with a negative
// acknowledge. Technical capabilities are answered before the working set is
// looked up.
const TaskControllerEngine::CommandEntry TaskControllerEngine::kCommands[] = {
    {TCE_CMD_DEVICE_DESCRIPTOR, &TaskControllerEngine::OnDeviceDescriptor},
    {TCE_CMD_VALUE, &TaskControllerEngine::OnValue},
    {TCE_CMD_PROCESS_DATA_NACK, &TaskControllerEngine::OnPDNACK},
    {TCE_CMD_WORKING_SET_TASK, &TaskControllerEngine::OnWorkingSetTask},
};

const TaskControllerEngine::SubCommandEntry TaskControllerEngine::kSubCommands[] = {
    {TCE_DD_REQUEST_STRUCTURE_LABEL, &TaskControllerEngine::OnRequestStructureLabel},
    {TCE_DD_REQUEST_LOCALIZATION_LABEL, &TaskControllerEngine::OnRequestLocalizationLabel},
    {TCE_DD_REQUEST_OBJECT_POOL_TRANSFER, &TaskControllerEngine::OnRequestTransfer},
    {TCE_DD_OBJECT_POOL_TRANSFER, &TaskControllerEngine::OnTransfer},
    {TCE_DD_OBJECT_POOL_ACTIVATE, &TaskControllerEngine::OnActivate},
    {TCE_DD_DELETE_OBJECT_POOL, &TaskControllerEngine::OnDeletePool},
    {TCE_DD_CHANGE_DESIGNATOR, &TaskControllerEngine::OnChangeDesignator},
};

TaskControllerEngine::TaskControllerEngine() : m_lock(true, kLockName)
{
    m_status.SetDestination(TCE_NODE_GLOBAL);
}

TaskControllerEngine::~TaskControllerEngine()
{
    SemaphoreGuard guard(m_lock);
    m_nodeTable.clear();
    m_workingSets.clear();
}

// ---------------------------------------------------------------------------
// Owner's operations

void TaskControllerEngine::SetSystemInterface(TCE_SystemInterface* system)
{
    m_system = system;
    m_running = false;
    SemaphoreGuard guard(m_lock);
    m_statusTickCount = 0;
}

bool TaskControllerEngine::Start()
{
    if (m_system == nullptr)
        return false;
    m_running = false;
    {
        SemaphoreGuard guard(m_lock);
        m_status = TCE_PDM_TaskControllerStatus{};
        m_status.SetDestination(TCE_NODE_GLOBAL);
        m_taskActiveCount = 0;
        m_statusTickCount = 0;
    }
    return m_system->ControlTimer(true, kStartupTimer, kStartupDelayMs, false);
}

void TaskControllerEngine::Stop()
{
    m_running = false;
    if (m_system != nullptr) {
        for (const std::uint8_t timer : {kStatusTimer, kStartupTimer, kAgeingTimer, kSendTimer})
            m_system->ControlTimer(false, timer, 0, false);
    }
    SemaphoreGuard guard(m_lock);
    m_sendTicking = false;
    m_sendWakeAsked = false;
    m_nodeTable.clear();
    m_workingSets.clear();
    m_storage = nullptr;
    m_connectionHandlers.clear();
}

void TaskControllerEngine::OnTimer(std::uint32_t timerId)
{
    switch (timerId) {
    case kStatusTimer:
        OnStatusTick();
        break;
    case kAgeingTimer:
        OnAgeingTick();
        break;
    case kStartupTimer:
        OnStartupTimer();
        break;
    case kSendTimer:
    case kSendWake:
        OnSendTick(timerId == kSendWake);
        break;
    default:
        break;
    }
}

void TaskControllerEngine::OnStartupTimer()
{
    if (m_system == nullptr)
        return;
    m_system->ControlTimer(true, kStatusTimer, kStatusPeriodMs, true);
    m_running = m_system->ControlTimer(true, kAgeingTimer, kAgeingPeriodMs, true);
    if (!m_running)
        return;
    {
        SemaphoreGuard guard(m_lock);
        Send(m_status);
    }
    // Commands queued before the engine ran start the send tick now.
    OnSendTick(true);
    m_system->PublishEngine();
}

void TaskControllerEngine::OnStatusTick()
{
    if (!m_running)
        return;
    // Changes and the send share the lock, so no change is lost between the
    // build and the clearing of the changed mark.
    SemaphoreGuard guard(m_lock);
    ++m_statusTickCount;
    if (m_statusTickCount >= kStatusEveryTicks || m_status.IsChanged()) {
        Send(m_status);
        m_statusTickCount = 0;
    }
}

void TaskControllerEngine::OnAgeingTick()
{
    std::size_t i = 0;
    for (;;) {
        TCE_WorkingSet* workingSet = nullptr;
        {
            SemaphoreGuard guard(m_lock);
            if (i >= m_workingSets.size())
                return;
            workingSet = m_workingSets[i].get();
            workingSet->AddAge(kAgeingPeriodMs);
            if (!workingSet->IsTimedOut()) {
                ++i;
                continue;
            }
        }
        // Only this thread deletes working sets, so the record outlives the
        // calls made without the lock.
        const std::uint8_t nodeIndex = workingSet->GetNodeIndex();
        ForEachConnectionHandler(
            [nodeIndex](TCE_WorkingSetConnectionUpdateInterface& handler) { handler.OnWorkingSetLost(nodeIndex); });
        SemaphoreGuard guard(m_lock);
        ForgetMembers(*workingSet);
        m_nodeTable.erase(nodeIndex);
        m_workingSets.erase(m_workingSets.begin() + static_cast<std::ptrdiff_t>(i));
        m_status.SetOutOfMemory(0);
    }
}

void TaskControllerEngine::OnSendTick(bool wake)
{
    SemaphoreGuard guard(m_lock);
    // A wake only starts the tick, so that a working set still gets at most
    // one message every 10 ms however its commands come.
    bool queued = false;
    for (auto& workingSet : m_workingSets) {
        if (!wake)
            workingSet->SendNextMessage();
        queued = queued || workingSet->GetQueuedMessageCount() != 0;
    }
    m_sendWakeAsked = false;
    if (queued == m_sendTicking || m_system == nullptr || !m_running)
        return;
    if (queued) {
        m_sendTicking = m_system->ControlTimer(true, kSendTimer, kSendPeriodMs, true);
    } else {
        m_system->ControlTimer(false, kSendTimer, 0, false);
        m_sendTicking = false;
    }
}

// ---------------------------------------------------------------------------
// Received messages

void TaskControllerEngine::OnISOMessage(std::uint32_t pgn, std::uint8_t nodeIndex, std::uint32_t length,
                                        const std::uint8_t* data)
{
    if (!m_running) {
        ReportDebugCode(TCE_DBG_NOT_READY);
        return;
    }
    const Received message{nodeIndex, data != nullptr ? length : 0, data};
    for (const PGNEntry& entry : kPGNs) {
        if (entry.pgn == pgn) {
            (this->*entry.handle)(message);
            return;
        }
    }
    ReportDebugCode(TCE_DBG_UNKNOWN_COMMAND);
}

void TaskControllerEngine::OnProcessData(const Received& message)
{
    if (message.length == 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    const std::uint8_t byte0 = message.data[0];
    const std::uint8_t command = byte0 & 0x0F;
    if (command == TCE_CMD_TECHNICAL_CAPABILITIES) {
        // Any node may ask which version this server speaks.
        if (byte0 != kVersionRequest) {
            ReportDebugCode(TCE_DBG_UNKNOWN_COMMAND);
            SendNegativeAcknowledge(message.nodeIndex);
            return;
        }
        TCE_PDM_Version answer;
        answer.SetDestination(message.nodeIndex);
        Send(answer);
        return;
    }
    TCE_WorkingSet* workingSet = nullptr;
    {
        SemaphoreGuard guard(m_lock);
        workingSet = FindWorkingSet(message.nodeIndex);
    }
    if (workingSet == nullptr) {
        ReportDebugCode(TCE_DBG_UNKNOWN_WORKING_SET);
        return;
    }
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) {
            (this->*entry.handle)(*workingSet, message);
            return;
        }
    }
    ReportDebugCode(TCE_DBG_UNKNOWN_COMMAND);
    SendNegativeAcknowledge(message.nodeIndex);
}

void TaskControllerEngine::OnWorkingSetMaster(const Received& message)
{
    if (message.length == 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    // Byte 0 counts the master too; 0 wraps to 255 members.
    const auto members = static_cast<std::uint8_t>(message.data[0] - 1);
    SemaphoreGuard guard(m_lock);
    if (TCE_WorkingSet* known = FindWorkingSet(message.nodeIndex)) {
        if (known->GetMemberCount() != members) {
            ForgetMembers(*known);
            known->SetMemberCount(members);
            ReportDebugCode(TCE_DBG_OUT_OF_MEMORY);
        }
        return;
    }
    if (m_system == nullptr || m_status.GetOutOfMemory() != 0)
        return;
    std::unique_ptr<TCE_WorkingSet> created = CreateWorkingSet(message.nodeIndex, members);
    if (!created) {
        m_status.SetOutOfMemory(1);
        ReportDebugCode(TCE_DBG_OUT_OF_MEMORY);
        return;
    }
    m_nodeTable[message.nodeIndex] = created.get();
    m_workingSets.push_back(std::move(created));
}

void TaskControllerEngine::OnWorkingSetMember(const Received& message)
{
    SemaphoreGuard guard(m_lock);
    TCE_WorkingSet* workingSet = FindWorkingSet(message.nodeIndex);
    if (workingSet == nullptr) {
        ReportDebugCode(TCE_DBG_MISSING_WORKING_SET_DATA);
        return;
    }
    if (message.length < kNameLength) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    std::uint8_t name[kNameLength];
    std::copy(message.data, message.data + kNameLength, name);
    const TCE_NameFields fields = TCE_DecodeNameFields(name);
    const std::uint8_t member =
        m_system != nullptr ? m_system->FindNodeByName(fields, workingSet->GetNodeIndex()) : TCE_NODE_NONE;
    if (member == TCE_NODE_NONE || member == TCE_NODE_GLOBAL) {
        ReportDebugCode(TCE_DBG_UNKNOWN_WORKING_SET);
        return;
    }
    if (m_nodeTable.emplace(member, workingSet).second)
        workingSet->AddMember(member);
}

void TaskControllerEngine::OnValue(TCE_WorkingSet& workingSet, const Received& message)
{
    {
        SemaphoreGuard guard(m_lock);
        if (workingSet.poolActive == 0)
            return;
    }
    TCE_PDM_DDIValue value;
    if (value.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    ForEachDataHandler(workingSet, [&value](TCE_WorkingSetDataUpdateInterface& handler) {
        handler.OnValue(value.GetElementNumber(), value.GetDDI(), value.GetValue());
    });
}

void TaskControllerEngine::OnPDNACK(TCE_WorkingSet& workingSet, const Received& message)
{
    {
        SemaphoreGuard guard(m_lock);
        if (workingSet.poolActive == 0)
            return;
    }
    TCE_PDM_PDNACK nack;
    if (nack.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    ForEachDataHandler(workingSet, [&nack](TCE_WorkingSetDataUpdateInterface& handler) {
        handler.OnPDNACK(nack.GetElementNumber(), nack.GetDDI(), nack.GetErrorCodes());
    });
}

void TaskControllerEngine::OnWorkingSetTask(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_TaskControllerStatus task;
    if (task.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
        return;
    }
    const std::uint32_t state = task.GetTaskActive();
    bool tell = false;
    {
        SemaphoreGuard guard(m_lock);
        workingSet.ResetAge();
        if (workingSet.taskState == state)
            return;
        workingSet.taskState = state;
        tell = workingSet.poolActive != 0;
    }
    if (tell)
        ForEachDataHandler(workingSet,
                           [state](TCE_WorkingSetDataUpdateInterface& handler) { handler.OnTaskStateChanged(state); });
}

// ---------------------------------------------------------------------------
// Device descriptor commands

void TaskControllerEngine::OnDeviceDescriptor(TCE_WorkingSet& workingSet, const Received& message)
{
    const std::uint8_t byte0 = message.data[0];
    const std::uint8_t address = m_system != nullptr ? m_system->GetAddress(message.nodeIndex) : TCE_NODE_GLOBAL;
    {
        SemaphoreGuard guard(m_lock);
        m_status.SetExecutingCommand(1, address, byte0);
    }
    const SubCommandEntry* found = nullptr;
    for (const SubCommandEntry& entry : kSubCommands) {
        if (entry.byte0 == byte0)
            found = &entry;
    }
    if (found != nullptr) {
        (this->*found->handle)(workingSet, message);
    } else {
        ReportDebugCode(TCE_DBG_UNKNOWN_COMMAND);
        SendNegativeAcknowledge(message.nodeIndex);
    }
    SemaphoreGuard guard(m_lock);
    m_status.SetExecutingCommand(0, 0, 0);
}

void TaskControllerEngine::OnRequestStructureLabel(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_StructureLabel answer;
    answer.SetWorkingSet(&workingSet);
    if (answer.Parse(message.length, message.data) != 0)
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
    TCE_DeviceConfigDescriptionStorageInterface* storage = nullptr;
    bool labelled = false;
    {
        SemaphoreGuard guard(m_lock);
        if (const TCE_DVCObject* device = workingSet.GetPool().GetDeviceObject()) {
            answer.SetLabel(device->GetStructureLabel());
            labelled = true;
        }
        storage = m_storage;
    }
    if (!labelled && storage != nullptr) {
        TCE_NameFields name;
        if (m_system != nullptr)
            m_system->GetNameFields(workingSet.GetNodeIndex(), &name);
        {
            SemaphoreGuard guard(m_lock);
            m_status.SetBusyReading(1);
        }
        storage->GetStoredStructureLabel(answer.GetLabel(), &name, &workingSet.GetPool());
        SemaphoreGuard guard(m_lock);
        m_status.SetBusyReading(0);
        if (const TCE_DVCObject* device = workingSet.GetPool().GetDeviceObject())
            answer.SetLabel(device->GetStructureLabel());
    }
    Send(answer);
}

void TaskControllerEngine::OnRequestLocalizationLabel(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_LocalizationLabel answer;
    answer.SetWorkingSet(&workingSet);
    if (answer.Parse(message.length, message.data) != 0)
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
    {
        SemaphoreGuard guard(m_lock);
        if (const TCE_DVCObject* device = workingSet.GetPool().GetDeviceObject())
            answer.SetLabel(device->GetLocalizationLabel());
    }
    Send(answer);
}

void TaskControllerEngine::OnRequestTransfer(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_ObjectPoolTransferRequest answer;
    answer.SetWorkingSet(&workingSet);
    if (answer.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
    } else {
        SemaphoreGuard guard(m_lock);
        answer.SetResponse(static_cast<std::uint32_t>(workingSet.GetPool().AllocateTransferBuffer(answer.GetRequestedSize())));
    }
    Send(answer);
}

void TaskControllerEngine::OnTransfer(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_ObjectPoolTransfer answer;
    answer.SetWorkingSet(&workingSet);
    if (answer.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
    } else {
        SemaphoreGuard guard(m_lock);
        answer.SetResponse(static_cast<std::uint8_t>(
            workingSet.GetPool().AppendTransferData(answer.GetPoolDataLength(), answer.GetPoolData())));
    }
    Send(answer);
}

void TaskControllerEngine::OnActivate(TCE_WorkingSet& workingSet, const Received& message)
{
    // A client deactivates (byte 1 = 0x00) before it uploads a changed pool;
    // taking that for an activation would store and announce the old pool
    // once more.
    if (message.length >= 2 && message.data[1] == kDeactivate)
        Deactivate(workingSet);
    else
        Activate(workingSet);
}

void TaskControllerEngine::Deactivate(TCE_WorkingSet& workingSet)
{
    SetPoolActive(workingSet, 0);
    TCE_PDM_ObjectPoolActivation answer;
    answer.SetWorkingSet(&workingSet);
    answer.SetActivationErrorCodes(kActivated);
    Send(answer);
}

void TaskControllerEngine::Activate(TCE_WorkingSet& workingSet)
{
    TCE_PDM_ObjectPoolActivation answer;
    answer.SetWorkingSet(&workingSet);
    SetPoolActive(workingSet, 0);
    Pool snapshot;
    {
        SemaphoreGuard guard(m_lock);
        TCE_DeviceConfigurationDescription& pool = workingSet.GetPool();
        TCE_CheckErrorList errors;
        if (pool.Parse() != 0) {
            answer.SetActivationErrorCodes(kPoolErrors);
            answer.SetObjectPoolErrorCodes(kAnyOtherError);
            ReportDebugCode(TCE_DBG_POOL_OUT_OF_MEMORY);
        } else if (pool.IsEmpty()) {
            answer.SetActivationErrorCodes(kPoolErrors);
            answer.SetObjectPoolErrorCodes(kAnyOtherError);
            ReportDebugCode(TCE_DBG_NO_POOL_TO_ACTIVATE);
        } else if (pool.Validate(errors)) {
            answer.SetActivationErrorCodes(kActivated);
            snapshot = Snapshot(pool);
        } else {
            answer.SetActivationErrorCodes(kPoolErrors);
            if (!errors.empty()) {
                answer.SetObjectPoolErrorCodes(ObjectPoolErrorFor(errors.front().code));
                answer.SetParentObjectId(errors.front().parentId);
                answer.SetFaultingObjectId(errors.front().objectId);
            }
            pool.Clear();
        }
    }
    Send(answer);

    if (answer.GetActivationErrorCodes() != kActivated) {
        if (m_system != nullptr)
            m_system->ReportActivationFailure(workingSet.GetNodeIndex(), answer.GetObjectPoolErrorCodes(),
                                              answer.GetParentObjectId(), answer.GetFaultingObjectId());
        return;
    }
    TCE_DeviceConfigDescriptionStorageInterface* storage = nullptr;
    {
        SemaphoreGuard guard(m_lock);
        storage = m_storage;
        if (storage != nullptr)
            m_status.SetBusySaving(1);
    }
    if (storage != nullptr) {
        storage->StorePool(snapshot);
        SemaphoreGuard guard(m_lock);
        m_status.SetBusySaving(0);
    }
    SetPoolActive(workingSet, 1, std::move(snapshot));
}

void TaskControllerEngine::OnDeletePool(TCE_WorkingSet& workingSet, const Received&)
{
    SetPoolActive(workingSet, 0);
    TCE_PDM_ObjectPoolDelete answer;
    answer.SetWorkingSet(&workingSet);
    {
        SemaphoreGuard guard(m_lock);
        answer.SetResponse(static_cast<std::uint32_t>(workingSet.GetPool().Clear()));
    }
    Send(answer);
}

void TaskControllerEngine::OnChangeDesignator(TCE_WorkingSet& workingSet, const Received& message)
{
    TCE_PDM_ChangeDesignator answer;
    answer.SetWorkingSet(&workingSet);
    bool tell = false;
    if (answer.Parse(message.length, message.data) != 0) {
        ReportDebugCode(TCE_DBG_PARSING_ERROR);
    } else {
        SemaphoreGuard guard(m_lock);
        TCE_DeviceDescriptionObjectBase* object = workingSet.GetPool().FindObject(answer.GetObjectId());
        // A designator the pool's own check would refuse is refused here, so
        // that an active pool never holds one.
        if (object != nullptr && answer.GetDesignator().size() <= TCE_MAX_TEXT_LENGTH) {
            object->SetDesignator(answer.GetDesignator());
            answer.SetErrorCodes(0);
            if (workingSet.poolActive != 0) {
                // Readers keep the copy they hold; new readers get the change.
                workingSet.activePool = Snapshot(workingSet.GetPool());
                tell = true;
            }
        }
    }
    Send(answer);
    if (tell) {
        const std::uint16_t objectId = answer.GetObjectId();
        const std::string designator = answer.GetDesignator();
        ForEachDataHandler(workingSet, [objectId, &designator](TCE_WorkingSetDataUpdateInterface& handler) {
            handler.OnDesignatorChanged(objectId, designator);
        });
    }
}

// ---------------------------------------------------------------------------
// Helpers

void TaskControllerEngine::SetPoolActive(TCE_WorkingSet& workingSet, std::uint8_t active, Pool pool)
{
    const std::uint8_t flag = active != 0 ? 1 : 0;
    std::uint32_t taskState = 0;
    {
        SemaphoreGuard guard(m_lock);
        if (workingSet.poolActive == flag)
            return;
        workingSet.poolActive = flag;
        workingSet.activePool = flag != 0 ? pool : Pool{};
        taskState = workingSet.taskState;
    }
    const std::uint8_t nodeIndex = workingSet.GetNodeIndex();
    ForEachConnectionHandler([&](TCE_WorkingSetConnectionUpdateInterface& handler) {
        if (flag != 0) {
            // Each handler gets its own copy to point at.
            std::uint32_t state = taskState;
            handler.OnPoolActivated(nodeIndex, pool, &state);
        } else {
            handler.OnPoolDeactivated(nodeIndex);
        }
    });
}

void TaskControllerEngine::SendNegativeAcknowledge(std::uint8_t nodeIndex)
{
    TCE_PDM_PDNACK nack;
    nack.SetDestination(nodeIndex);
    nack.SetErrorCodes(kNackCommandNotSupported);
    nack.SetElementNumber(kNoElement);
    nack.SetDDI(kNoDDI);
    Send(nack);
}

void TaskControllerEngine::Send(TCE_ProcessDataMessageBase& message)
{
    if (m_system != nullptr)
        m_system->SendMessage(&message);
}

void TaskControllerEngine::ReportDebugCode(int code)
{
    if (m_system != nullptr)
        m_system->ReportDebugCode(code, this);
}

TCE_WorkingSet* TaskControllerEngine::FindWorkingSet(std::uint8_t nodeIndex) const
{
    const auto it = m_nodeTable.find(nodeIndex);
    return it != m_nodeTable.end() ? it->second : nullptr;
}

void TaskControllerEngine::ForgetMembers(TCE_WorkingSet& workingSet)
{
    for (const std::uint8_t member : workingSet.GetMembers())
        m_nodeTable.erase(member);
    workingSet.GetMembers().clear();
}

template <typename Call>
void TaskControllerEngine::ForEachDataHandler(TCE_WorkingSet& workingSet, Call call)
{
    // A copy, so that handlers registered or removed meanwhile on other
    // threads never disturb the walk; a removed handler may get this one call.
    std::vector<TCE_WorkingSetDataUpdateInterface*> handlers;
    {
        SemaphoreGuard guard(m_lock);
        handlers = workingSet.GetDataUpdateHandlers();
    }
    for (TCE_WorkingSetDataUpdateInterface* handler : handlers)
        call(*handler);
}

template <typename Call>
void TaskControllerEngine::ForEachConnectionHandler(Call call)
{
    std::vector<TCE_WorkingSetConnectionUpdateInterface*> handlers;
    {
        SemaphoreGuard guard(m_lock);
        handlers = m_connectionHandlers;
    }
    for (TCE_WorkingSetConnectionUpdateInterface* handler : handlers)
        call(*handler);
}

std::unique_ptr<TCE_WorkingSet> TaskControllerEngine::CreateWorkingSet(std::uint8_t nodeIndex,
                                                                       std::uint8_t memberCount)
{
    return std::unique_ptr<TCE_WorkingSet>(new (std::nothrow) TCE_WorkingSet(nodeIndex, memberCount, m_system));
}

// ---------------------------------------------------------------------------
// Operations for other tasks

void TaskControllerEngine::AddDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler)
{
    SemaphoreGuard guard(m_lock);
    if (TCE_WorkingSet* workingSet = FindWorkingSet(nodeIndex))
        workingSet->AddDataUpdateHandler(handler);
}

void TaskControllerEngine::RemoveDataUpdateHandler(std::uint8_t nodeIndex, TCE_WorkingSetDataUpdateInterface* handler)
{
    SemaphoreGuard guard(m_lock);
    if (TCE_WorkingSet* workingSet = FindWorkingSet(nodeIndex))
        workingSet->RemoveDataUpdateHandler(handler);
}

void TaskControllerEngine::AddConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler)
{
    if (handler == nullptr)
        return;
    SemaphoreGuard guard(m_lock);
    m_connectionHandlers.push_back(handler);
}

void TaskControllerEngine::RemoveConnectionUpdateHandler(TCE_WorkingSetConnectionUpdateInterface* handler)
{
    if (handler == nullptr)
        return;
    SemaphoreGuard guard(m_lock);
    const auto it = std::find(m_connectionHandlers.begin(), m_connectionHandlers.end(), handler);
    if (it != m_connectionHandlers.end())
        m_connectionHandlers.erase(it);
}

void TaskControllerEngine::SetStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage)
{
    if (storage == nullptr)
        return;
    SemaphoreGuard guard(m_lock);
    m_storage = storage;
}

void TaskControllerEngine::ClearStorageInterface(TCE_DeviceConfigDescriptionStorageInterface* storage)
{
    SemaphoreGuard guard(m_lock);
    if (m_storage == storage)
        m_storage = nullptr;
}

void TaskControllerEngine::SetTaskActive(std::uint8_t active)
{
    if (!m_running)
        return;
    SemaphoreGuard guard(m_lock);
    if (active == 1)
        ++m_taskActiveCount;
    else if (m_taskActiveCount > 0)
        --m_taskActiveCount;
    m_status.SetTaskActive(m_taskActiveCount > 0 ? 1 : 0);
}

template <typename Request, typename Fill>
std::uint8_t TaskControllerEngine::QueueCommand(std::uint8_t nodeIndex, bool needsTask, Fill fill)
{
    SemaphoreGuard guard(m_lock);
    TCE_WorkingSet* workingSet = FindWorkingSet(nodeIndex);
    if (workingSet == nullptr)
        return TCE_RESULT_NO_WORKING_SET;
    if (needsTask && workingSet->taskState != 1)
        return TCE_RESULT_TASK_NOT_ACTIVE;
    Request* request = new (std::nothrow) Request;
    if (request == nullptr)
        return TCE_RESULT_NO_MEMORY;
    fill(*request);
    request->SetWorkingSet(workingSet);
    workingSet->QueueMessage(request);
    // Called on any thread: the engine's own thread starts the tick.
    if (!m_sendTicking && !m_sendWakeAsked && m_system != nullptr)
        m_sendWakeAsked = m_system->WakeEngine(kSendWake);
    return TCE_RESULT_DONE;
}

std::uint8_t TaskControllerEngine::SetChangeThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber,
                                                      std::uint16_t ddi, std::int32_t value)
{
    return QueueCommand<TCE_PDM_DDIValueRequest>(nodeIndex, true, [&](TCE_PDM_DDIValueRequest& request) {
        request.SetElementNumber(elementNumber);
        request.SetDDI(ddi);
        request.SetChangeThreshold(static_cast<std::uint32_t>(value));
    });
}

std::uint8_t TaskControllerEngine::SetTimeInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber,
                                                   std::uint16_t ddi, std::int32_t intervalMs)
{
    return QueueCommand<TCE_PDM_DDIValueRequest>(nodeIndex, true, [&](TCE_PDM_DDIValueRequest& request) {
        request.SetElementNumber(elementNumber);
        request.SetDDI(ddi);
        request.SetTimeInterval(static_cast<std::uint32_t>(intervalMs));
    });
}

std::uint8_t TaskControllerEngine::SetThreshold(std::uint8_t nodeIndex, std::uint16_t elementNumber,
                                                std::uint16_t ddi, std::int32_t value, bool maximum)
{
    return QueueCommand<TCE_PDM_DDIValueRequest>(nodeIndex, true, [&](TCE_PDM_DDIValueRequest& request) {
        request.SetElementNumber(elementNumber);
        request.SetDDI(ddi);
        request.SetThreshold(static_cast<std::uint32_t>(value), maximum ? 1 : 0);
    });
}

std::uint8_t TaskControllerEngine::SetDistanceInterval(std::uint8_t nodeIndex, std::uint16_t elementNumber,
                                                       std::uint16_t ddi, std::int32_t distanceMm)
{
    return QueueCommand<TCE_PDM_DDIValueRequest>(nodeIndex, true, [&](TCE_PDM_DDIValueRequest& request) {
        request.SetElementNumber(elementNumber);
        request.SetDDI(ddi);
        request.SetDistanceInterval(static_cast<std::uint32_t>(distanceMm));
    });
}

std::uint8_t TaskControllerEngine::RequestValue(std::uint8_t nodeIndex, std::uint16_t elementNumber,
                                                std::uint16_t ddi)
{
    return QueueCommand<TCE_PDM_DDIValueRequest>(nodeIndex, false, [&](TCE_PDM_DDIValueRequest& request) {
        request.SetElementNumber(elementNumber);
        request.SetDDI(ddi);
        request.SetRequestValue();
    });
}

std::uint8_t TaskControllerEngine::SetValue(std::uint8_t nodeIndex, std::uint16_t elementNumber, std::uint16_t ddi,
                                            std::int32_t value)
{
    return QueueCommand<TCE_PDM_DDIValue>(nodeIndex, false, [&](TCE_PDM_DDIValue& message) {
        message.SetElementNumber(elementNumber);
        message.SetDDI(ddi);
        message.SetValue(value);
    });
}

template <typename Read>
std::uint8_t TaskControllerEngine::ReadActivePool(std::uint8_t nodeIndex, Read read)
{
    SemaphoreGuard guard(m_lock);
    const TCE_WorkingSet* workingSet = FindWorkingSet(nodeIndex);
    if (workingSet == nullptr)
        return TCE_RESULT_NO_WORKING_SET;
    if (workingSet->poolActive == 0 || !workingSet->activePool)
        return TCE_RESULT_POOL_NOT_ACTIVE;
    return read(workingSet->activePool);
}

std::uint8_t TaskControllerEngine::GetDeviceDescription(std::uint8_t nodeIndex, Pool& pool)
{
    return ReadActivePool(nodeIndex, [&pool](const Pool& active) -> std::uint8_t {
        if (active->IsEmpty()) {
            pool.reset();
            return TCE_RESULT_EMPTY_POOL;
        }
        pool = active;
        return TCE_RESULT_DONE;
    });
}

std::uint8_t TaskControllerEngine::GetObjectDesignator(std::uint8_t nodeIndex, std::uint16_t objectId,
                                                       std::string& designator)
{
    return ReadActivePool(nodeIndex, [&](const Pool& active) -> std::uint8_t {
        const TCE_DeviceDescriptionObjectBase* object = active->FindObject(objectId);
        if (object == nullptr)
            return TCE_RESULT_NO_OBJECT;
        designator = object->GetDesignator();
        return TCE_RESULT_DONE;
    });
}

std::uint8_t TaskControllerEngine::CheckDeviceObject(std::uint8_t nodeIndex)
{
    return ReadActivePool(nodeIndex, [](const Pool& active) -> std::uint8_t {
        return active->GetDeviceObject() != nullptr ? TCE_RESULT_DONE : TCE_RESULT_NO_DEVICE_OBJECT;
    });
}

std::uint8_t TaskControllerEngine::CheckPoolActive(std::uint8_t nodeIndex)
{
    return ReadActivePool(nodeIndex, [](const Pool&) -> std::uint8_t { return TCE_RESULT_DONE; });
}

std::uint8_t TaskControllerEngine::GetDeviceNameFields(std::uint8_t nodeIndex, TCE_NameFields& nameFields)
{
    return ReadActivePool(nodeIndex, [&nameFields](const Pool& active) -> std::uint8_t {
        const TCE_DVCObject* device = active->GetDeviceObject();
        if (device == nullptr)
            return TCE_RESULT_NO_DEVICE_OBJECT;
        nameFields = device->GetDeviceNameFields();
        return TCE_RESULT_DONE;
    });
}
