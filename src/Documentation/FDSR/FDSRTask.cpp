#include "FDSR/FDSRTask.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>

#include "BDC/BDC_SetupRoot.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSR/TabManagerClass.hpp"
#include "FDSR/VarietyLocatorElement_T.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TimerService/TimerService.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 1600;
constexpr IPCId_T kSetupDataQueue = 0x04010004;
constexpr IPCId_T kDiagnosticsQueue = 0x04020007;
constexpr std::uint32_t kDiagnosticNoTask = 2;
constexpr std::uint32_t kWatchdogAppsData = 3;

// The components whose data this task reads before it can start.
constexpr CompMask_T kNeededComponents = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK |
                                         COMP_SPATIAL_CATALOG_TASK;

FDSRTask* g_instance = nullptr;
FDSRConfigDataObject* g_currentConfiguration = nullptr;
BDC_SetupRoot* g_setupRoot = nullptr;
std::uint8_t g_recordState = 0;


void FDSRTaskMain(void*)
{
    FDSRTask task;
    task.Run();
}

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

bool Undefined(const BDC_ERID& id) { return id.IsEqualToNumber(0); }

template <typename T> T* ObjectOf(const IPCMessage& message)
{
    if (message.Bytes() == nullptr ||
        message.Size() < offsetof(IPCDataObjectUpdateMessage, DataObject) + sizeof(void*))
        return nullptr;
    void* object = nullptr;
    std::memcpy(&object, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof object);
    return static_cast<T*>(object);
}

// The bytes of a data-update message as accessors read them: the whole
// buffer, whatever did not arrive read as zero.
std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> UpdateOf(const IPCMessage& message)
{
    std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> bytes{};
    if (message.Bytes() != nullptr)
        std::memcpy(bytes.data(), message.Bytes(), std::min(message.Size(), bytes.size()));
    return bytes;
}

struct PendingOnChangeMessage {
    IPCMessageHeader header;
    std::uint16_t status;
    std::uint16_t resources;
};
static_assert(sizeof(PendingOnChangeMessage) == 24);

struct DiagnosticFlagMessage {
    IPCMessageHeader header;
    std::uint32_t flag;
    std::uint8_t value;
    std::uint8_t pad[3];
};
static_assert(sizeof(DiagnosticFlagMessage) == 28 && offsetof(DiagnosticFlagMessage, value) == 24);

struct RunTimeNoticeMessage {
    IPCMessageHeader header;
    std::uint32_t reserved;
    FDSRRunTimeDataObject* runTime;
    std::uint8_t pad[64 - 24 - sizeof(void*)];
};
static_assert(sizeof(RunTimeNoticeMessage) == 64 && offsetof(RunTimeNoticeMessage, runTime) == 24);

struct OperationPrescriptionMessage {
    IPCMessageHeader header;
    std::uint32_t reserved;
    std::uint8_t prescription[16];
    std::uint32_t reference;
};
static_assert(offsetof(OperationPrescriptionMessage, prescription) == 24 &&
              offsetof(OperationPrescriptionMessage, reference) == 40);

// The copy just published becomes the start of the next one. The copies of
// one object trade places at every publication, so the two are locked in the
// order of their addresses, whichever is read: a fixed order between any two
// copies, whatever their places.
template <typename Object>
void CopyIntoNext(Object& next, Object& published)
{
    const bool nextFirst = std::less<const Object*>()(&next, &published);
    const IPCDataObjectAccessor first(nextFirst ? &next : &published);
    const IPCDataObjectAccessor second(nextFirst ? &published : &next);
    next = published;
    next.PrepareUpdateMessage();
}

}  // namespace

DebugHistory& FDSRLog()
{
    static DebugHistory history("FDSR BL", 512, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

std::uint32_t FDSRTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_FDSR_BL_TASK), CompMaskHigh(COMP_FDSR_BL_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &FDSRTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

void FDSREnsureDocumentationSettings()
{
    if (SettingsFile* settings = SDOpenSharedData(1, 1, "KX3Applications", "Documentation.sdm", 0, 1)) {
        SDCloseSharedData(settings);
        return;
    }
    if (SettingsFile* created = SDCreateSharedData(1, 1, "KX3Applications", "Documentation.sdm", 1))
        SDCloseSharedData(created);
}

const FDSRTask::Handler FDSRTask::kHandlers[] = {
    {MT_BDC_SETUP_DATA, &FDSRTask::HandleBDCUpdate},
    {MT_COMMON_SETUP_DATA_OBJECT, &FDSRTask::HandleCSDRMessage},
    {MT_RS232_PORT_ASSIGNMENT, &FDSRTask::HandleTabManagerMessage},
    {MT_UNHANDLED_FDSR_NOTICE, &FDSRTask::HandleTabManagerMessage},
    {MT_IMPLEMENT_RECORDING_COMMAND, &FDSRTask::HandleImplementRecordingCommand},
    {MT_RECORD_STATE, &FDSRTask::HandleRecordState},
    {MT_WORK_STATUS, &FDSRTask::HandleWorkStatus},
    {MT_RECORDING_SOURCE_SELECTION, &FDSRTask::HandleRecordingSourceSelection},
    {MT_FDSR_OPERATION_PRESCRIPTION, &FDSRTask::HandleOperationPrescription},
    {MT_IMPLEMENT_DATA_OBJECT, &FDSRTask::HandleImplementUpdate},
    {MT_IMPLEMENT_NOTIFICATION_UPDATE, &FDSRTask::HandleImplementNotification},
    {MT_POSSIBLE_CROPS, &FDSRTask::HandleTabManagerMessage},
    {MT_COMBINE_STATUS_ENDED, &FDSRTask::HandleTabManagerMessage},
    {MT_SELECTED_CROP, &FDSRTask::HandleTabManagerMessage},
    {MT_VARIETY_LOCATOR_STATE, &FDSRTask::HandleTabManagerMessage},
    {MT_VARIETY_LOCATOR_CURRENT_VARIETY, &FDSRTask::HandleTabManagerMessage},
    {MT_NEW_LOAD, &FDSRTask::HandleTabManagerMessage},
    {MT_TIMER_EXPIRED, &FDSRTask::HandleTabManagerMessage},
};

FDSRTask::FDSRTask()
    : IPCAppsDataStatusTaskBase(COMP_FDSR_BL_TASK, QUEUE_DEPTH, 1, "FdFDSRQ", -1, MAX_MESSAGE_SIZE),
      m_waitForCatalog([] { return SpatialCatalogManager::GetInstance().WaitForCatalogReady(); }),
      m_contextStore(CONTEXT_DATA_FDSR, &m_queryKey, &m_fileKey, &m_contextRecord),
      m_setupDataClient(kSetupDataQueue),
      m_diagnosticsClient(kDiagnosticsQueue)
{
    g_instance = this;
    FDSRLog();
}

FDSRTask::~FDSRTask()
{
    delete m_tabManager;
    m_tabManager = nullptr;
    // The factories are members: the copies go before them.
    DeleteManagers();
    SharedDataRegion::Destroy();
    if (g_instance == this) {
        g_instance = nullptr;
        g_currentConfiguration = nullptr;
        // The width's units belong to the unit system the shut-down deletes
        // after this task: a program started again in the same process
        // starts without them, as the first did.
        CurrentEquipmentWidth().Reset();
        g_recordState = 0;
    }
}

FDSRTask* FDSRTask::GetInstance() { return g_instance; }
FDSRConfigDataObject* FDSRTask::GetCurrentConfiguration() { return g_currentConfiguration; }
BDC_SetupRoot* FDSRTask::GetSetupRoot() { return g_setupRoot; }
std::uint8_t FDSRTask::GetRecordState() { return g_recordState; }
VariableNumber& FDSRTask::CurrentEquipmentWidth()
{
    static VariableNumber width;
    return width;
}

std::uint32_t FDSRTask::InitializeTask()
{
    FDSREnsureDocumentationSettings();
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents),
                                  SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    FDSRCreateUtilityMutex();

    g_setupRoot = nullptr;
    g_currentConfiguration = nullptr;
    SetName(IPCGetObjectName(0x05020005));
    m_configPartition = AddPartition(PARTITION_BLOCKS, PARTITION_BLOCK_SIZE, IPCGetObjectName(0x03020006));
    m_runTimePartition = AddPartition(PARTITION_BLOCKS, PARTITION_BLOCK_SIZE, IPCGetObjectName(0x03020007));
    if (m_configPartition != nullptr && m_runTimePartition != nullptr && Create() == SC_SUCCESS) {
        m_configFactory.SetPartition(m_configPartition);
        m_configManager = CreateManager(m_configKey, std::int32_t(COPY_COUNT), &m_configFactory);
        m_runTimeFactory.SetPartition(m_runTimePartition);
        m_runTimeManager = CreateManager(m_runTimeKey, std::int32_t(COPY_COUNT), &m_runTimeFactory);
    } else {
        DebugHistoryLog(FDSRLog(), "ERROR - Initialize() - Could not create the documentation data objects");
    }

    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    RegisterForCommonDataUpdates("FdImplementInterfacesQ", MT_IMPLEMENT_DATA_OBJECT, 0);
    RegisterForSimpleData("AcRcSQ", MT_WORK_STATUS, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_IMPLEMENT_RECORDING_COMMAND, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORDING_SOURCE_SELECTION, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORD_STATE, 0);
    RegisterForSimpleData("FdVarietyLocatorQ", MT_VARIETY_LOCATOR_CURRENT_VARIETY, 0);
    RegisterForSimpleData("FdVarietyLocatorQ", MT_VARIETY_LOCATOR_STATE, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_POSSIBLE_CROPS, 0);
    RegisterForSimpleData("FdFDSRQ", MT_SELECTED_CROP, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_NEW_LOAD, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_COMBINE_STATUS_ENDED, 0);
    const std::uint32_t produced[] = {MT_RECORD_BLOCK_STATUS, MT_NEW_LOAD};
    AddSimpleDataMessageTypes(produced, 2);

    if (m_configManager != nullptr)
        g_currentConfiguration = static_cast<FDSRConfigDataObject*>(m_configManager->GetCurrentObject());
    if (m_runTimeManager != nullptr)
        m_runTimeData = static_cast<FDSRRunTimeDataObject*>(m_runTimeManager->GetCurrentObject());
    LinkRunTimeDataToConfiguration();
    CreateDefaultEquipment();
    m_tabManager = new TabManagerClass(GetQueueId());
    TabManagerClass::SetInstance(m_tabManager);
    return status;
}

void FDSRTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents), SYNC_FLAG_RUNNING,
                                  -1);
    IPCAppsDataStatusTaskBase::Start();
    if (SysMgrIsColdBoot()) {
        SendPendingOnChange(PEND_REGISTER);
        PublishRecordBlocks();
        if (m_tabManager != nullptr)
            m_tabManager->SendHarvestLoadNumber();
    }
    if (m_tabManager != nullptr)
        m_tabManager->StartTimer();
}

void FDSRTask::Stop()
{
    if (m_tabManager != nullptr)
        m_tabManager->StopTimer();
    IPCAppsDataStatusTaskBase::Stop();
}

void FDSRTask::Quit()
{
    if (m_tabManager != nullptr) {
        TabManagerClass::SetInstance(nullptr);
        delete m_tabManager;
        m_tabManager = nullptr;
    }
    IPCAppsDataStatusTaskBase::Quit();
}

void FDSRTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() != nullptr) {
        for (const Handler& handler : kHandlers) {
            if (handler.type == message.Type()) {
                (this->*handler.handle)(message);
                return;
            }
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void FDSRTask::AppsDataIsNotSafeToUse()
{
    m_setupDataReady = false;
    SysMgrResetWatchdog(kWatchdogAppsData);
    SaveContexts();
    SysMgrResetWatchdog(kWatchdogAppsData);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

// A key with an undefined field or task is never saved: it names no
// documented work.
void FDSRTask::SaveContexts()
{
    BDC_ERID field;
    BDC_ERID task;
    m_queryKey.GetFieldERID(field);
    m_queryKey.GetTaskERID(task);
    if (Undefined(field) || Undefined(task))
        return;
    SaveContextsFromConfiguration();
    m_fileKey = m_queryKey;
    m_contextStore.Save(true);
}

// --- messages ---

// The harvest load learns of a field change from the same update.
void FDSRTask::HandleCSDRMessage(const IPCMessage& message)
{
    HandleCSDRUpdate(message);
    HandleTabManagerMessage(message);
}

void FDSRTask::HandleTabManagerMessage(const IPCMessage& message)
{
    if (m_tabManager != nullptr)
        m_tabManager->HandleMessage(message);
}

void FDSRTask::HandleImplementRecordingCommand(const IPCMessage& message)
{
    if (m_recordingSource == RECORDING_SOURCE_AUTOMATIC)
        HandleWorkStatus(message);
}

void FDSRTask::HandleRecordState(const IPCMessage& message)
{
    g_recordState = ByteAt(message, 20);
    if (m_tabManager != nullptr) {
        m_tabManager->RefreshScreen(message);
        m_tabManager->HandleMessage(message);
    }
}

void FDSRTask::HandleWorkStatus(const IPCMessage& message)
{
    const std::uint8_t workState = ByteAt(message, 20);
    LockCurrentSetupData(workState);
    SetSectionRecordingState(workState);
}

void FDSRTask::HandleRecordingSourceSelection(const IPCMessage& message) { m_recordingSource = message.Word(20); }

void FDSRTask::HandleOperationPrescription(const IPCMessage& message)
{
    OperationPrescriptionMessage body{};
    std::memcpy(&body, message.Bytes(), std::min(message.Size(), sizeof body));
    m_pendingPrescription.SetID(body.prescription);
    m_pendingPrescriptionReference = body.reference;
}

void FDSRTask::HandleImplementNotification(const IPCMessage&) { PublishRunTimeData(); }

void FDSRTask::HandleBDCUpdate(const IPCMessage& message)
{
    DebugHistoryLog(FDSRLog(), "HandleBDCUpdate");
    g_setupRoot = dynamic_cast<BDC_SetupRoot*>(ObjectOf<IPCCommonDataObject>(message));
    if (g_setupRoot == nullptr)
        return;
    if (m_waitForCatalog && !m_waitForCatalog())
        return;
    m_setupDataReady = true;
    if (m_tabManager != nullptr)
        m_tabManager->RebuildTabs();
}

void FDSRTask::LockCurrentSetupData(std::uint8_t workState)
{
    auto m = IPCMakeMessage<IPCUInt32Message>(workState != 0 ? MT_CSDR_LOCK_DATA : MT_CSDR_UNLOCK_DATA, 28);
    m.Value = LOCK_SOURCE_DOCUMENTATION;
    std::uint8_t bytes[28] = {};
    std::memcpy(bytes, &m, sizeof m);
    PublishSimpleData(bytes, 0, 0);
}

void FDSRTask::SendPendingOnChange(std::uint16_t status)
{
    auto m = IPCMakeMessage<PendingOnChangeMessage>(MT_CSDR_PENDING_ON_CHANGE);
    m.header.SenderQueueId = GetQueueId();
    m.status = status;
    m.resources = PEND_FIELD_AND_TASK;
    if (m_setupDataClient.SendMessage(&m, 0, 0) != SC_SUCCESS && status == PEND_FINISHED)
        DebugHistoryLog(FDSRLog(), "Failed to send ACK");
}

void FDSRTask::HandleCSDRUpdate(const IPCMessage& message)
{
    DebugHistoryLog(FDSRLog(), "HandleCSDRUpdate");
    std::int32_t reason = 0;
    std::uint8_t conditions = 0;
    std::uint8_t equipment = 0;
    std::uint8_t resources = 0;
    BDC_ERID client;
    BDC_ERID farm;
    BDC_ERID field;
    BDC_ERID task;
    {
        const auto update = UpdateOf(message);
        CSDRDataObjectReader reader(update.data());
        reader.GetReasonForPublish(reason);
        reader.HasConditionsChanged(conditions);
        reader.HasEquipmentChanged(equipment);
        reader.HasResourcesChanged(resources);
        if (conditions != 0)
            UpdateConditionElements(reader);
        if (equipment != 0)
            UpdateEquipmentFromCSDR(reader);
        BDC_ERID model;
        reader.GetMachineModelERID(model);
        if (m_tabManager != nullptr) {
            struct {
                IPCMessageHeader header;
                std::uint8_t model[16];
            } machineModel{};
            machineModel.header.MessageType = MT_FDSR_MACHINE_MODEL;
            machineModel.header.MessageLength = sizeof machineModel;
            std::memcpy(machineModel.model, model.GetID(), sizeof machineModel.model);
            m_tabManager->HandleMessage(IPCMessage(&machineModel, sizeof machineModel));
        }
        if (resources != 0)
            UpdateOperatorERID(reader);
        reader.GetClientERID(client);
        reader.GetFarmERID(farm);
        reader.GetFieldERID(field);
        reader.GetTaskERID(task);
        UpdateSelectionBlocks(field, task);
    }
    {
        FDSRConfigDataObjectWriter writer(g_currentConfiguration);
        writer.SetClient(client);
        writer.SetFarm(farm);
        writer.SetField(field);
        writer.SetTask(task);
    }

    BDC_ERID queryField;
    BDC_ERID queryTask;
    m_queryKey.GetFieldERID(queryField);
    m_queryKey.GetTaskERID(queryTask);
    if (field != queryField || task != queryTask) {
        SaveContexts();
        m_queryKey.SetFieldERID(field);
        m_queryKey.SetTaskERID(task);
        if ((reason == 4 || reason == 5 || reason == 7) && TaskHasDocumentationSetup(task)) {
            m_contextRecord.Clear();
            UpdateContextsFromTask(task);
            ApplyContextsToConfiguration();
        } else if (m_contextStore.Load(true) == SC_SUCCESS) {
            ApplyContextsToConfiguration();
        }
        {
            FDSRConfigDataObjectWriter writer(g_currentConfiguration);
            if (writer.GetConfigObject() != nullptr)
                writer.GetConfigObject()->SetContextData(&m_contextRecord);
        }
        if (g_setupRoot != nullptr && m_setupDataReady && m_tabManager != nullptr)
            m_tabManager->RebuildTabs();
    } else if (equipment != 0 || resources != 0) {
        PublishConfiguration();
    } else {
        return;
    }
    if (resources != 0) {
        DebugHistoryLog(FDSRLog(), "Sending field change ACK");
        SendPendingOnChange(PEND_FINISHED);
    }
}

void FDSRTask::UpdateSelectionBlocks(const BDC_ERID& field, const BDC_ERID& task)
{
    if (Undefined(field))
        m_recordBlockBits |= BLOCK_NO_FIELD;
    else
        m_recordBlockBits &= ~BLOCK_NO_FIELD;
    if (Undefined(task)) {
        m_recordBlockBits |= BLOCK_NO_TASK;
        if (!m_noTaskReported) {
            m_noTaskReported = true;
            SendNoTaskDiagnostic(1);
        }
    } else {
        m_recordBlockBits &= ~BLOCK_NO_TASK;
        if (m_noTaskReported) {
            m_noTaskReported = false;
            SendNoTaskDiagnostic(0);
        }
    }
}

// --- publication ---

void FDSRTask::PublishConfiguration()
{
    if (g_setupRoot == nullptr || !m_setupDataReady || m_configManager == nullptr)
        return;
    ConvertTargetElementsToMetric();
    FDSRConfigDataObject* published = g_currentConfiguration;
    if (published == nullptr)
        return;
    {
        FDSRConfigDataObjectWriter writer(published);
        writer.IncrementConfigurationNumber();
        const VariableNumber& width = CurrentEquipmentWidth();
        const bool ready = UpdateOperationStatus() && width.IsValid() && width.GetValue() > 0.0;
        published->SetDocumentationReady(ready);
        if (m_recordBlockBits != m_publishedBlockBits) {
            PublishRecordBlocks();
            m_publishedBlockBits = m_recordBlockBits;
        }
    }
    // Outside the writer: publishing locks the next copy, and two copies are
    // only ever held together in the order CopyIntoNext keeps.
    published->Publish(0, 0, nullptr);
    auto* next = static_cast<FDSRConfigDataObject*>(m_configManager->GetCurrentObject());
    if (next != nullptr && next != published) {
        CopyIntoNext(*next, *published);
        g_currentConfiguration = next;
    }
    SendRunTimeDataNotice();
}

void FDSRTask::PublishRunTimeData()
{
    if (g_setupRoot == nullptr || !m_setupDataReady || m_runTimeManager == nullptr || m_runTimeData == nullptr)
        return;
    FDSRRunTimeDataObject* published = m_runTimeData;
    // Publishing takes the copy's lock to mark it valid and then the next
    // copy's; holding the first across it would lock two copies out of order.
    published->Publish(0, 0, nullptr);
    auto* next = static_cast<FDSRRunTimeDataObject*>(m_runTimeManager->GetCurrentObject());
    if (next != nullptr && next != published) {
        CopyIntoNext(*next, *published);
        m_runTimeData = next;
    }
    LinkRunTimeDataToConfiguration();
    SendRunTimeDataNotice();
}

void FDSRTask::LinkRunTimeDataToConfiguration()
{
    FDSRConfigDataObjectWriter writer(g_currentConfiguration);
    writer.SetRunTimeDataObject(m_runTimeData);
}

void FDSRTask::PublishRecordBlocks()
{
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_RECORD_BLOCK_STATUS);
    m.Value = m_recordBlockBits;
    PublishSimpleData(&m, 0, 0);
}

void FDSRTask::SendNoTaskDiagnostic(std::uint8_t value)
{
    auto m = IPCMakeMessage<DiagnosticFlagMessage>(MT_DIAGNOSTIC_STATUS_FLAG);
    m.flag = kDiagnosticNoTask;
    m.value = value;
    m_diagnosticsClient.SendMessage(&m, 0, 0);
}

void FDSRTask::SendRunTimeDataNotice()
{
    const std::uint32_t queue = MsgQFindByName("FdImplementInterfacesQ");
    if (queue == 0)
        return;
    auto m = IPCMakeMessage<RunTimeNoticeMessage>(MT_FDSR_RUNTIME_DATA_REQUEST, 28);
    m.runTime = m_runTimeData;
    MsgQSend(queue, &m, sizeof m, 0);
}
