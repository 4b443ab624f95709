#include "ISODocumentation/ISODocTask.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#include "BDC/BDC_ImplementType.hpp"
#include "BDC/BDC_MachineType.hpp"
#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObject.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISODocumentation/ISODocDebugHistory.hpp"
#include "ISODocumentation/TaskConfigDataObject.hpp"
#include "ISODocumentation/TaskDataRunTimeObject.hpp"
#include "ISODocumentation/TaskDocumentationReads.hpp"
#include "ISODocumentation/TaskDocumentationWrites.hpp"
#include "ISOTaskData/DeviceAllocationElement.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ISOTaskData/ProductElement.hpp"
#include "ISOTaskData/ProductGroupElement.hpp"
#include "ISOTaskData/TaskDataDatabaseAccessor.hpp"
#include "ISOTaskData/TaskElement.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "Reporting/ReportTextSource.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TaskController/ISOBUSHandler/TC_Messages.hpp"
#include "TaskController/TCE_Interface.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 5100;
constexpr char kUserInterfaceQueue[] = "UIKX3Task";

// What the task receives, beside the setup data and the timer.

constexpr std::uint32_t kStatusLength = 28;
constexpr std::uint32_t kWidthDomain = 163;
constexpr std::uint32_t kReadyWatchdog = 2;
constexpr std::uint32_t kUnsafeWatchdog = 3;
constexpr auto kReportPause = std::chrono::milliseconds(10);

constexpr std::int32_t kDocumentedStatus = 2;
constexpr std::int32_t kLeftStatus = 4;
constexpr std::uint16_t kTotalAreaDDI = 116;
constexpr std::uint16_t kEffectiveTimeDDI = 119;
constexpr std::int32_t kCropProductType = 1;
constexpr double kSameRate = 1e-9;

void ISODocTaskMain(void*)
{
    ISODocTask task;
    task.Run();
}

TaskDataDatabaseAccessor Accessor() { return TaskDataDatabaseAccessor(TaskDataDatabase::GetInstance()); }

std::uint32_t WordAt(const IPCMessage& message, std::size_t offset)
{
    std::uint32_t word = 0;
    if (offset + sizeof word <= message.Size())
        std::memcpy(&word, message.Bytes() + offset, sizeof word);
    return word;
}

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

void* PointerAt(const IPCMessage& message, std::size_t offset)
{
    void* pointer = nullptr;
    if (offset + sizeof pointer <= message.Size())
        std::memcpy(&pointer, message.Bytes() + offset, sizeof pointer);
    return pointer;
}

// A number in pointer form at byte 20; invalid when the message is short or
// carries none.
VariableNumber NumberOf(const IPCMessage& message)
{
    VariableNumber number;
    std::uint8_t bytes[VariableNumberIPCHelper::kPointerFormSize] = {};
    if (message.Size() < 20 + sizeof bytes)
        return number;
    std::memcpy(bytes, message.Bytes() + 20, sizeof bytes);
    IPCSerialize serialize(bytes, sizeof bytes);
    if (VariableNumberIPCHelper::DeserializeByPointer(&serialize, &number) != SC_SUCCESS)
        return VariableNumber();
    return number;
}

double MetresOf(const VariableNumber& number)
{
    double metres = 0;
    if (!number.IsValid() || number.GetValueInUnit(&metres, "m") != SC_SUCCESS)
        return 0;
    return metres;
}

bool SameRate(const TaskDataDisplayRecord& a, const TaskDataDisplayRecord& b)
{
    return a.decimals == b.decimals && a.label == b.label && std::fabs(a.value - b.value) <= kSameRate;
}

template <typename Type>
Type* TypeOf(BDC_SetupRoot* root, const BDC_ERID& erid);

template <>
BDC_MachineType* TypeOf<BDC_MachineType>(BDC_SetupRoot* root, const BDC_ERID& erid)
{
    BDC_MachineType* type = nullptr;
    return root->GetMachineType(erid, type) == 0 ? type : nullptr;
}

template <>
BDC_ImplementType* TypeOf<BDC_ImplementType>(BDC_SetupRoot* root, const BDC_ERID& erid)
{
    BDC_ImplementType* type = nullptr;
    return root->GetImplementType(erid, type) == 0 ? type : nullptr;
}

std::uint32_t TypeValue(const BDC_MachineType& type)
{
    std::uint32_t value = 0;
    type.GetMachineTypeValue(value);
    return value;
}

std::uint32_t TypeValue(const BDC_ImplementType& type)
{
    std::uint32_t value = 0;
    type.GetImplementTypeValue(value);
    return value;
}

void ListOf(const BDC_MachineType& type, std::vector<BDC_NameIDPair>& list) { type.GetMachineList(list); }
void ListOf(const BDC_ImplementType& type, std::vector<BDC_NameIDPair>& list) { type.GetImplementList(list); }

// The type's value and name, and the name of its entry of the ERID, from
// the setup data; 0 and empty names when either is not there.
struct TypedName {
    std::uint32_t value = 0;
    std::string typeName;
    std::string name;
};

template <typename Type>
TypedName LookUp(BDC_SetupRoot* root, const BDC_ERID& typeErid, const BDC_ERID& erid)
{
    TypedName found;
    if (root == nullptr)
        return found;
    BDC_SetupRootLock lock(root);
    Type* type = TypeOf<Type>(root, typeErid);
    if (type == nullptr)
        return found;
    found.value = TypeValue(*type);
    type->GetName(found.typeName);
    std::vector<BDC_NameIDPair> list;
    ListOf(*type, list);
    for (const BDC_NameIDPair& entry : list)
        if (entry.GetID() == erid) {
            found.name = entry.GetName();
            break;
        }
    return found;
}

}  // namespace

std::uint32_t ISODocTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_ISODOC_TASK), CompMaskHigh(COMP_ISODOC_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &ISODocTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

ISODocTask::ISODocTask(std::unique_ptr<Reporting> reporting)
    : IPCAppsDataStatusTaskBase(COMP_ISODOC_TASK, QUEUE_DEPTH, 0, "FdISODocBLQ", -1, MAX_MESSAGE_SIZE),
      m_reporting(reporting != nullptr ? std::move(reporting) : std::make_unique<Reporting>()),
      m_config(TaskConfigDataObject::GetInstance()),
      m_runTime(TaskDataRunTimeObject::GetInstance())
{
    ISODocLog();
}

ISODocTask::~ISODocTask() = default;

std::uint32_t ISODocTask::InitializeTask()
{
    const CompMask_T waitedFor = COMP_DISPLAY_SERVICES | COMP_CSDR_BL_TASK;
    SyncComponent::WaitOnSyncFlag(CompMaskLow(waitedFor), CompMaskHigh(waitedFor), SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    m_implementWidth.SetValueWithUnitId(kWidthDomain, "m", 0);
    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    RegisterForSimpleData("ISOTaskDataQ", MT_ISO_TASKDATA_DB_STATUS, 0);
    RegisterForSimpleData("ISOTaskDataQ", MT_ISO_TASKDATA_DB_READY, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORD_STATE, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_ISO_DEVICE_STATUS, 0);
    RegisterForSimpleData("TaskControllerQ", MT_TC_ENGINE_AVAILABLE, 0);
    RegisterForSimpleData("AcDataRulesQ", MT_IMPLEMENT_STATE, 0);
    RegisterForSimpleData("AcDataRulesQ", MT_CSDR_IMPLEMENT_WIDTH, 0);
    RegisterForSimpleData("AcPerfDataQ", MT_PD_LAST_SECOND_DISTANCE, 0);
    m_manager.SetPollTimerQueue(GetQueueId());
    return status;
}

void ISODocTask::Start()
{
    const CompMask_T waitedFor = COMP_DISPLAY_SERVICES | COMP_CSDR_BL_TASK;
    SyncComponent::WaitOnSyncFlag(CompMaskLow(waitedFor), CompMaskHigh(waitedFor), SYNC_FLAG_RUNNING, -1);
    IPCAppsDataStatusTaskBase::Start();
}

void ISODocTask::Stop()
{
    m_manager.Reset();
    IPCAppsDataStatusTaskBase::Stop();
}

void ISODocTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    SysMgrResetWatchdog(kReadyWatchdog);
    if (m_contextStore.Load(true) != SC_SUCCESS)
        m_context.Reset();
    LoadTaskContext();
}

void ISODocTask::AppsDataIsNotSafeToUse()
{
    m_taskDataOpen = false;
    m_manager.SetTaskDataOpen(false);
    SysMgrResetWatchdog(kUnsafeWatchdog);
    SaveTaskContext();
    if (m_contextStore.Save(true) != SC_SUCCESS)
        DebugHistoryLog(&ISODocLog(), "ISODocTask - the documentation choices could not be saved");
    SysMgrResetWatchdog(kUnsafeWatchdog);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void ISODocTask::LoadTaskContext()
{
    if (m_config == nullptr)
        return;
    TaskConfigDataObjectLock lock(m_config);
    m_config->taskId = m_context.taskId;
    m_config->workerId = m_context.workerId;
    m_config->cropTypeId = m_context.cropGroupId;
    m_config->cropProductId = m_context.cropProductId;
    m_config->productGroupId = m_context.productGroupId;
    m_config->productId = m_context.productId;
    m_config->rate = m_context.rate;
    m_config->note = m_context.note;
    SendSetupStatus(ISODOC_STATUS_CHOICES_RESTORED);
}

void ISODocTask::SaveTaskContext()
{
    if (m_config == nullptr)
        return;
    TaskConfigDataObjectLock lock(m_config);
    m_context.taskId = m_config->taskId;
    m_context.workerId = m_config->workerId;
    m_context.cropGroupId = m_config->cropTypeId;
    m_context.cropProductId = m_config->cropProductId;
    m_context.productGroupId = m_config->productGroupId;
    m_context.productId = m_config->productId;
    m_context.rate = m_config->rate;
    m_context.note = m_config->note;
}

std::uint32_t ISODocTask::SendSetupStatus(std::uint32_t value)
{
    if (m_userInterfaceQueue == 0)
        m_userInterfaceQueue = MsgQFindByName(kUserInterfaceQueue);
    if (m_userInterfaceQueue == 0)
        return SC_QUEUE_SEND_ERROR;
    std::uint8_t message[kStatusLength] = {};
    std::memcpy(message, &MT_ISODOC_SETUP_STATUS, 4);
    std::memcpy(message + 4, &kStatusLength, 4);
    std::memcpy(message + 20, &value, 4);
    return MsgQSend(m_userInterfaceQueue, message, sizeof message, 0) == 0 ? SC_SUCCESS : SC_QUEUE_SEND_ERROR;
}

void ISODocTask::SendReportStatus(std::uint32_t status, std::uint32_t count)
{
    const std::uint32_t queue = MsgQFindByName(kUserInterfaceQueue);
    if (queue == 0)
        return;
    std::uint8_t message[kStatusLength] = {};
    std::memcpy(message, &MT_ISODOC_REPORTS, 4);
    std::memcpy(message + 4, &kStatusLength, 4);
    std::memcpy(message + 20, &status, 4);
    std::memcpy(message + 24, &count, 4);
    if (MsgQSend(queue, message, sizeof message, 0) != 0)
        DebugHistoryLog(&ISODocLog(), "ISODocTask - report status %u lost", status);
}

// ---- Messages ----

void ISODocTask::ProcessMessage(const IPCMessage& message)
{
    switch (message.Bytes() != nullptr ? message.Type() : 0) {
    case MT_BDC_SETUP_DATA:
        m_setupRoot = dynamic_cast<BDC_SetupRoot*>(static_cast<IPCCommonDataObject*>(PointerAt(message, 24)));
        return;
    case MT_COMMON_SETUP_DATA_OBJECT:
        m_currentSetup = dynamic_cast<CSDRDataObject*>(static_cast<IPCCommonDataObject*>(PointerAt(message, 24)));
        return;
    case MT_RECORD_STATE:
        HandleRecordingState(ByteAt(message, 20) != 0);
        return;
    case MT_PD_LAST_SECOND_DISTANCE:
        if (!IsImplementConnected() && m_recording)
            HandleGroundSpeed(message);
        return;
    case MT_CSDR_IMPLEMENT_WIDTH:
        OnImplementWidth(message);
        return;
    case MT_ISO_TASKDATA_DB_STATUS:
        m_taskDataOpen = ByteAt(message, 20) != 0;
        m_manager.SetTaskDataOpen(m_taskDataOpen);
        return;
    case MT_ISO_TASKDATA_DB_READY:
        RestoreRunTimeRecord();
        if (IsImplementConnected()) {
            m_manager.OnWorkingSetConnection(true);
            SynchroniseSelections();
        }
        return;
    case MT_ISODOC_SETUP_STATUS:
        OnSetupCommand(message);
        return;
    case MT_ISO_DEVICE_STATUS:
        if (ByteAt(message, 21) != 0 && m_taskDataOpen)
            SynchroniseSelections();
        m_manager.OnImplementStatus(message.Bytes(), message.Size());
        return;
    case MT_ISODOC_REPORTS:
        HandleReportCommand(WordAt(message, 20));
        return;
    case MT_IMPLEMENT_STATE:
        if ((ByteAt(message, 20) & 0x03) != 0) {
            ClearUnusedProducts();
            m_manager.SetupRateMeasurement();
        }
        return;
    case MT_TIMER_EXPIRED:
        m_manager.OnPollTimer();
        return;
    case MT_TC_ENGINE_AVAILABLE:
        m_manager.SetEngine(static_cast<TCE_Interface*>(PointerAt(message, 20)));
        return;
    default:
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
    }
}

void ISODocTask::OnSetupCommand(const IPCMessage& message)
{
    switch (WordAt(message, 20)) {
    case ISODOC_DOCUMENTATION_OFF:
        SynchroniseCurrentTask();
        break;
    case ISODOC_SETUP_COMPLETE:
        if (IsImplementConnected())
            SynchroniseCurrentTask();
        break;
    case ISODOC_REPORT_TEXTS:
        // The user interface's text table, pointer-wide at 24.
        m_reporting->SetReportTextSource(static_cast<const ReportTextSource*>(PointerAt(message, 24)));
        break;
    default:
        break;
    }
}

void ISODocTask::OnImplementWidth(const IPCMessage& message)
{
    const VariableNumber width = NumberOf(message);
    if (width.IsValid() || message.Size() >= 20 + VariableNumberIPCHelper::kPointerFormSize)
        m_implementWidth = width;
}

// ---- Reports ----

void ISODocTask::HandleReportCommand(std::uint32_t command)
{
    switch (command) {
    case ISODOC_REPORTS_COLLECT:
        std::this_thread::sleep_for(kReportPause);
        m_reports.clear();
        m_reporting->GetAllReports(m_reports);
        m_reportCursor = 0;
        m_reportsGenerated = 0;
        m_reportTotal = static_cast<std::uint32_t>(m_reports.size());
        SendReportStatus(ISODOC_REPORTS_COLLECTED, m_reportTotal);
        break;
    case ISODOC_REPORTS_FIRST:
        std::this_thread::sleep_for(kReportPause);
        m_reportCursor = 0;
        GenerateNextReport(true);
        break;
    case ISODOC_REPORTS_NEXT:
        std::this_thread::sleep_for(kReportPause);
        GenerateNextReport(false);
        break;
    case ISODOC_REPORTS_CLEAN_UP:
        m_reporting->CleanUpAllReports();
        SendReportStatus(ISODOC_REPORTS_CLEANED_UP, 0);
        break;
    case ISODOC_REPORTS_RESET_RECORDS:
        ResetRecords();
        break;
    default:
        break;
    }
}

void ISODocTask::GenerateNextReport(bool first)
{
    if (m_reportCursor >= m_reports.size()) {
        SendReportStatus(ISODOC_REPORTS_ALL_DONE, 0);
        return;
    }
    m_reporting->GenerateReport(m_reports[m_reportCursor].get(), m_setupRoot);
    ++m_reportCursor;
    ++m_reportsGenerated;
    if (m_reportCursor >= m_reports.size())
        SendReportStatus(ISODOC_REPORTS_ALL_DONE, m_reportTotal);
    else
        SendReportStatus(first ? ISODOC_REPORTS_FIRST_DONE : ISODOC_REPORTS_NEXT_DONE, m_reportsGenerated);
}

// ---- The documentation of the current task ----

ISODocSelections ISODocTask::ReadSelections() const
{
    ISODocSelections selections;
    if (m_currentSetup == nullptr)
        return selections;
    CSDRDataObjectReader reader(m_currentSetup);
    reader.GetClientERID(selections.client);
    reader.GetFarmERID(selections.farm);
    reader.GetFieldERID(selections.field);
    reader.GetMachineTypeERID(selections.machineType);
    reader.GetMachineNameERID(selections.machine);
    reader.GetImplementTypeERID(selections.implementType, 1);
    reader.GetImplementNameERID(selections.implement, 1);
    return selections;
}

std::pair<ISODocTask::ConfigCopy, ISODocTask::RunTimeCopy> ISODocTask::ReadRecords() const
{
    ConfigCopy config;
    RunTimeCopy runTime;
    TaskConfigDataObjectLock configLock(m_config);
    TaskDataRunTimeObjectLock runTimeLock(m_runTime);
    if (m_config != nullptr)
        config = {m_config->taskId,      m_config->workerId,  m_config->cropTypeId, m_config->cropProductId,
                  m_config->productGroupId, m_config->productId, m_config->rate,       m_config->note};
    if (m_runTime != nullptr) {
        runTime.taskId = m_runTime->taskId;
        runTime.selections = {m_runTime->client,        m_runTime->farm,    m_runTime->field, m_runTime->machineType,
                              m_runTime->machine,       m_runTime->implementType, m_runTime->implement};
        runTime.cropProductId = m_runTime->cropProductId;
        runTime.productId = m_runTime->productId;
        runTime.rate = m_runTime->rate;
        runTime.workerId = m_runTime->workerId;
        runTime.note = m_runTime->note;
    }
    return {config, runTime};
}

void ISODocTask::SetConfiguredTask(std::int32_t taskId)
{
    TaskConfigDataObjectLock lock(m_config);
    if (m_config != nullptr)
        m_config->taskId = taskId;
}

// The task documented until now is left (status 4, its time log stopped)
// and the configuration names the task documented from now on.
void ISODocTask::LeaveTaskFor(std::int32_t leftTaskId, std::int32_t taskId, const DateTime& now)
{
    if (leftTaskId != 0) {
        SetTaskStatus(leftTaskId, kLeftStatus);
        StopLatestTaskTime(leftTaskId, now);
    }
    SetConfiguredTask(taskId);
}

void ISODocTask::ResetRecords()
{
    {
        TaskConfigDataObjectLock lock(m_config);
        if (m_config != nullptr)
            m_config->Reset();
    }
    TaskDataRunTimeObjectLock lock(m_runTime);
    if (m_runTime != nullptr)
        m_runTime->Reset();
}

void ISODocTask::RecordDocumentedTask(std::int32_t taskId, const ISODocSelections& selections,
                                      const ConfigCopy& config, bool withRate)
{
    TaskDataRunTimeObjectLock lock(m_runTime);
    if (m_runTime == nullptr)
        return;
    m_runTime->taskId = taskId;
    m_runTime->client = selections.client;
    m_runTime->farm = selections.farm;
    m_runTime->field = selections.field;
    m_runTime->machineType = selections.machineType;
    m_runTime->machine = selections.machine;
    m_runTime->implementType = selections.implementType;
    m_runTime->implement = selections.implement;
    m_runTime->cropTypeId = config.cropGroupId;
    m_runTime->cropProductId = config.cropProductId;
    m_runTime->productGroupId = config.productGroupId;
    m_runTime->productId = config.productId;
    if (withRate)
        m_runTime->rate = config.rate;
    m_runTime->workerId = config.workerId;
    m_runTime->note = config.note;
}

void ISODocTask::AllocateConfiguredProduct(std::int32_t taskId, const ConfigCopy& config, const DateTime& now,
                                           std::uint16_t rateDDI)
{
    if (config.productId != 0)
        AllocateProduct(config.productId, config.rate, taskId, now, rateDDI);
    else if (config.cropProductId != 0)
        AllocateProduct(config.cropProductId, config.rate, taskId, now, rateDDI);
    else
        AllocatePlaceholderProduct(config.rate, taskId, now, rateDDI);
}

void ISODocTask::AddWorkerAndNoteWhereNew(std::int32_t taskId, const ConfigCopy& config)
{
    if (GetLatestTaskWorker(taskId) != config.workerId)
        AddWorkerAllocation(config.workerId, taskId);
    if (GetLatestComment(taskId) != config.note)
        AddCommentAllocation(config.note, taskId);
}

void ISODocTask::SynchroniseCurrentTask()
{
    const DateTime now = DateTime::Now();
    const ISODocSelections current = ReadSelections();
    const auto [config, runTime] = ReadRecords();

    std::int32_t taskId = config.taskId;
    if (config.taskId == runTime.taskId) {
        if (taskId == 0)
            return;
        if (!runTime.selections.SamePlace(current))
            FindOrCreateTask(current.client, current.farm, current.field, taskId);
        if (taskId == runTime.taskId) {
            if (runTime.workerId != config.workerId)
                AddWorkerAllocation(config.workerId, taskId);
            bool devicesChanged = false;
            if (!IsImplementConnected() && !runTime.selections.SameEquipment(current)) {
                StopLatestTaskTime(taskId, now);
                devicesChanged = AllocateSetupDevices(taskId, current, now);
            }
            const bool sameProduct = config.productId == runTime.productId &&
                                     config.cropProductId == runTime.cropProductId &&
                                     SameRate(config.rate, runTime.rate);
            if (devicesChanged || !sameProduct) {
                const std::uint16_t rateDDI = IsImplementConnected() ? m_manager.GetSetpointDDI() : 0;
                AllocateConfiguredProduct(taskId, config, now, rateDDI);
                const bool newTimeLog = config.productId != runTime.productId ||
                                        config.cropProductId != runTime.cropProductId ||
                                        config.rate.label != runTime.rate.label;
                if (!devicesChanged && newTimeLog) {
                    const std::int32_t device = GetLatestDeviceAllocation(taskId).deviceId;
                    StopLatestTaskTime(taskId, now);
                    m_manager.StartTimeLog(taskId, device, now, true);
                }
            }
            if (config.note != runTime.note)
                AddCommentAllocation(config.note, taskId);
        } else {
            LeaveTaskFor(runTime.taskId, taskId, now);
            StartDocumentingTask(taskId, current, config, now);
        }
    } else if (config.taskId == 0) {
        if (IsImplementConnected()) {
            std::int32_t none = 0;
            m_manager.StartTaskOnDevice(none, false);
        }
        ResetRecords();
        return;
    } else {
        FindOrCreateTask(current.client, current.farm, current.field, taskId);
        LeaveTaskFor(runTime.taskId, taskId, now);
        StartDocumentingTask(taskId, current, config, now);
    }
    if (taskId != 0) {
        SetTaskStatus(taskId, kDocumentedStatus);
        RecordDocumentedTask(taskId, current, config, true);
    }
}

void ISODocTask::SynchroniseSelections()
{
    const DateTime now = DateTime::Now();
    const ISODocSelections current = ReadSelections();
    // Named references, not a structured binding: the lambda below captures
    // them, which clang allows for bindings only from version 16.
    const auto records = ReadRecords();
    const ConfigCopy& config = records.first;
    const RunTimeCopy& runTime = records.second;

    std::int32_t taskId = config.taskId;
    const auto moveTo = [&] {
        LeaveTaskFor(runTime.taskId, taskId, now);
        AddWorkerAndNoteWhereNew(taskId, config);
    };
    if (config.taskId != runTime.taskId && config.taskId != 0) {
        FindOrCreateTask(current.client, current.farm, current.field, taskId);
        moveTo();
    } else if (config.taskId != 0) {
        if (!runTime.selections.SamePlace(current))
            FindOrCreateTask(current.client, current.farm, current.field, taskId);
        if (taskId == runTime.taskId) {
            if (runTime.workerId != config.workerId)
                AddWorkerAllocation(config.workerId, taskId);
            if (runTime.note != config.note)
                AddCommentAllocation(config.note, taskId);
        } else {
            moveTo();
        }
    }
    SetTaskStatus(taskId, kDocumentedStatus);
    RecordDocumentedTask(taskId, current, config, false);
}

void ISODocTask::StartDocumentingTask(std::int32_t& taskId, const ISODocSelections& selections,
                                      const ConfigCopy& config, const DateTime& now)
{
    if (!m_taskDataOpen || taskId == 0)
        return;
    if (IsImplementConnected()) {
        m_manager.StartTaskOnDevice(taskId, true);
    } else {
        AllocateSetupDevices(taskId, selections, now);
        AllocateConfiguredProduct(taskId, config, now, 0);
    }
    if (taskId != 0)
        AddWorkerAndNoteWhereNew(taskId, config);
}

bool ISODocTask::AllocateSetupDevices(std::int32_t taskId, const ISODocSelections& selections, const DateTime& now)
{
    const auto machine = LookUp<BDC_MachineType>(m_setupRoot, selections.machineType, selections.machine);
    const auto implement = LookUp<BDC_ImplementType>(m_setupRoot, selections.implementType, selections.implement);
    bool inserted = false;
    const MachineDeviceIds devices =
        FindOrCreateMachineDevices({static_cast<std::uint8_t>(machine.value), machine.typeName}, machine.name,
                                   {static_cast<std::uint8_t>(implement.value), implement.typeName}, implement.name,
                                   inserted);
    if (inserted) {
        TaskDataDatabaseAccessor accessor = Accessor();
        accessor.CommitBatch();
    }
    const LatestDeviceAllocation latest = GetLatestDeviceAllocation(taskId);
    std::unique_ptr<DeviceAllocationElement> previous;
    if (latest.deviceAllocationId != 0) {
        TaskDataDatabaseAccessor accessor = Accessor();
        previous = accessor.GetDeviceAllocationElement(latest.deviceAllocationId);
    }
    m_manager.AllocateDevice(taskId, devices.implementDeviceId, previous.get(), now, false, true);
    m_manager.AllocateDevice(taskId, devices.machineDeviceId, previous.get(), now, false, false);
    m_manager.StartTimeLog(taskId, devices.implementDeviceId, now, false);
    TaskDataDatabaseAccessor accessor = Accessor();
    if (accessor.CommitBatch() != TASKDATA_DB_OK)
        m_manager.ClearTotals();
    else
        accessor.SaveElementIdCounters();
    return true;
}

void ISODocTask::RestoreRunTimeRecord()
{
    if (m_config == nullptr || m_runTime == nullptr)
        return;
    TaskConfigDataObjectLock configLock(m_config);
    TaskDataRunTimeObjectLock runTimeLock(m_runTime);
    m_runTime->Reset();
    const std::int32_t taskId = m_config->taskId;
    m_runTime->taskId = taskId;
    if (!m_taskDataOpen)
        return;
    const LatestProductAllocation latest = GetLatestProductAllocation(taskId);
    if (!IsImplementConnected())
        m_runTime->rate = latest.rate;
    std::unique_ptr<ProductElement> product;
    std::unique_ptr<ProductGroupElement> group;
    {
        TaskDataDatabaseAccessor accessor = Accessor();
        product = accessor.GetProductElement(latest.productId);
        if (product != nullptr)
            group = accessor.GetProductGroupElement(product->GetProductGroupIdRef().id);
    }
    if (product == nullptr)
        return;
    const std::int32_t groupId = product->GetProductGroupIdRef().id;
    if (group != nullptr && group->GetProductType() == kCropProductType) {
        m_runTime->cropTypeId = groupId;
        m_runTime->cropProductId = latest.productId;
    } else {
        m_runTime->productGroupId = groupId;
        m_runTime->productId = latest.productId;
    }
    m_runTime->note = GetLatestComment(taskId);
    m_runTime->workerId = GetLatestTaskWorker(taskId);
}

void ISODocTask::HandleRecordingState(bool on)
{
    m_recording = on;
    m_lastTime = DateTime::Now();
    if (on)
        SynchroniseCurrentTask();
    std::int32_t taskId = 0;
    {
        TaskDataRunTimeObjectLock lock(m_runTime);
        if (m_runTime == nullptr)
            return;
        taskId = m_runTime->taskId;
    }
    if (taskId == 0)
        return;
    TaskDataDatabaseAccessor accessor = Accessor();
    if (on)
        accessor.EnsurePreliminaryTime(taskId, m_lastTime);
    else
        accessor.SetPreliminaryTimeStop(taskId, m_lastTime);
}

void ISODocTask::HandleGroundSpeed(const IPCMessage& message)
{
    const double distance = MetresOf(NumberOf(message));
    std::int32_t taskId = 0;
    {
        TaskDataRunTimeObjectLock lock(m_runTime);
        if (m_runTime != nullptr)
            taskId = m_runTime->taskId;
    }
    if (taskId == 0)
        return;
    const std::int32_t areaId = FindLoggedValueId(taskId, kTotalAreaDDI);
    const std::int32_t timeId = FindLoggedValueId(taskId, kEffectiveTimeDDI);
    TaskDataDatabaseAccessor accessor = Accessor();
    std::int32_t area = accessor.GetCachedDataLogValue(areaId);
    std::int32_t seconds = accessor.GetCachedDataLogValue(timeId);
    const DateTime now = DateTime::Now();
    // The clock may have been set back (GPS time): that is no documented
    // time to take away.
    const std::int64_t elapsed = static_cast<std::int64_t>(now.GetSeconds()) - m_lastTime.GetSeconds();
    m_lastTime = now;
    area += static_cast<std::int32_t>(distance * MetresOf(m_implementWidth));
    seconds += static_cast<std::int32_t>(elapsed > 0 ? elapsed : 0);
    accessor.SetCachedDataLogValue(areaId, area);
    accessor.SetCachedDataLogValue(timeId, seconds);
}

std::uint32_t ISODocTask::GetSelectedMachineTypeValue() const
{
    const ISODocSelections selections = ReadSelections();
    return LookUp<BDC_MachineType>(m_setupRoot, selections.machineType, selections.machine).value;
}

std::uint32_t ISODocTask::GetSelectedImplementTypeValue() const
{
    const ISODocSelections selections = ReadSelections();
    return LookUp<BDC_ImplementType>(m_setupRoot, selections.implementType, selections.implement).value;
}

void ISODocTask::ClearUnusedProducts()
{
    const std::uint32_t machine = GetSelectedMachineTypeValue();
    const std::uint32_t implement = GetSelectedImplementTypeValue();
    bool clearCrop = false;
    bool clearProduct = false;
    switch (machine) {
    case 1:
        switch (implement) {
        case 1: case 2: case 6: case 19:
            clearProduct = true;
            break;
        case 4: case 5: case 17: case 18:
            clearCrop = true;
            break;
        default:
            break;
        }
        break;
    case 2:
        clearCrop = true;
        break;
    case 3: case 4: case 5: case 6: case 10:
        clearProduct = true;
        break;
    default:
        break;
    }
    TaskDataRunTimeObjectLock lock(m_runTime);
    if (m_runTime == nullptr)
        return;
    if (clearCrop)
        m_runTime->cropTypeId = m_runTime->cropProductId = 0;
    if (clearProduct)
        m_runTime->productGroupId = m_runTime->productId = 0;
}
