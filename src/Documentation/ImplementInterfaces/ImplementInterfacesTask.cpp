#include "ImplementInterfaces/ImplementInterfacesTask.hpp"

#include "CANController/CANFrame.hpp"
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/DisplayServicesTask.hpp"
#include "DisplayServices/DisplaySrvcVIObjectPool.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOTaskData/ISOTaskDataTask.hpp"
#include "ImplementInterfaces/ImplementInterfacesMessages.hpp"
#include "ImplementModel/ImplementModel.hpp"
#include "MapBasedControl/MBCExternalRate.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <cstring>
#include <new>

namespace {

constexpr const char* kSource = "Documentation\\ImplementInterfaces\\ImplementInterfacesTask";

constexpr std::uint32_t kTaskRow = 1000;
constexpr std::uint32_t kReceiverRow = 600;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr const char* kRegionName = "FdImplementInterfacesRegion";
constexpr const char* kPartitionName = "FdImplementInterfacesPart";


std::atomic<ImplementInterfacesTask*> g_instance{nullptr};
// The receiver's queue the forwarded frames name as their sender.
std::atomic<std::uint32_t> g_isoClientQueue{0};

// Sources whose frames pass with one first data byte only.
struct SourceAndCommand {
    std::uint8_t source;
    std::uint8_t command;
};
constexpr SourceAndCommand kForwardedCommands[] = {
    {0xF6, 0x09}, {0x17, 0x66}, {0xEA, 0xEE}, {0x31, 0x22}, {0xF3, 0x45}, {CAN_ADDRESS_HARVEST_MONITOR, CAN_60_ID},
};
// Sources whose every frame passes.
constexpr std::uint8_t kForwardedSources[] = {CAN_ADDRESS_AIR_CART, 0xB0};
constexpr std::uint32_t kPgnGlobal = 0xFFFF;
constexpr std::uint8_t kGlobalCommand = 0x11;
constexpr std::uint32_t kPgnForageStatus = 0xFF17;
constexpr std::uint32_t kPgnFuelRate = 0xFEF2;

struct CallbackFailure {
    std::uint32_t pgn;
    const char* text;
};
constexpr CallbackFailure kRegistrationFailures[] = {
    {0xEF00, "ERROR - Start() - Could not register for ISORxCallBack receive call back"},
    {0xFFFF, "ERROR - Start() - Could not register for GlobalISORxCallBack receive call back"},
    {0xFFFE, "ERROR - Start() - Could not register for GlobalISORxCallBack receive call back"},
    {0xFF17, "ERROR - Start() - Could not register for SPFH Status CallBack receive call back"},
    {0xFEF2, "ERROR - Start() - Could not register for SPFH Fuel Rate CallBack receive call back"},
    {0xEFD2, "ERROR - Start() - Could not register for Load Counter CallBack receive call back"},
    {0xFFFA, "ERROR - Start() - Could not register for Inoculant CallBack receive call back"},
};
static_assert(std::size(kRegistrationFailures) == std::size(IMPLEMENT_RECEIVE_PGNS));

// The data object a common-data update (or the run-time request) points at;
// null when the message is too short to carry one.
void* ObjectOf(const IPCMessage& message)
{
    void* object = nullptr;
    constexpr std::size_t at = offsetof(IPCDataObjectUpdateMessage, DataObject);
    if (message.Bytes() != nullptr && message.Size() >= at + sizeof object)
        std::memcpy(&object, message.Bytes() + at, sizeof object);
    return object;
}

float FloatAt(const IPCMessage& message, std::size_t offset)
{
    float value = 0.0f;
    if (message.Bytes() != nullptr && message.Size() >= offset + sizeof value)
        std::memcpy(&value, message.Bytes() + offset, sizeof value);
    return value;
}

} // namespace

const ImplementInterfacesTask::Handler ImplementInterfacesTask::kHandlers[] = {
    {MT_COMMON_SETUP_DATA_OBJECT, &ImplementInterfacesTask::OnSetupData},
    {MT_CUT_WIDTH_CHANGE, &ImplementInterfacesTask::OnSetupData},
    {MT_RS232_DATA, &ImplementInterfacesTask::OnRS232Data},
    {MT_RS232_PORT_ASSIGNMENT, &ImplementInterfacesTask::OnPortAssignment},
    {MT_RECORD_STATE, &ImplementInterfacesTask::OnNothing},
    {MT_RECORDING_ENABLED, &ImplementInterfacesTask::OnRecordingSourceState},
    {MT_UOM_SYSTEM_CHANGE, &ImplementInterfacesTask::OnUnitSystem},
    {MT_TOTALS_DATA_OBJECT, &ImplementInterfacesTask::OnNothing},
    {MT_IMPLEMENT_CAN_MESSAGE, &ImplementInterfacesTask::OnCANMessage},
    {MT_ISO_IMPLEMENT_SELECTION, &ImplementInterfacesTask::OnSelection},
    {MT_FDSR_CONFIGURATION_DATA, &ImplementInterfacesTask::OnConfiguration},
    {MT_FDSR_RUNTIME_DATA_REQUEST, &ImplementInterfacesTask::OnRuntimeDataRequest},
    {MT_MBC_RATE_DATA, &ImplementInterfacesTask::OnRateData},
    {MT_SELECTED_CROP, &ImplementInterfacesTask::OnSelectedCrop},
    {MT_SELECTED_TURNOUT, &ImplementInterfacesTask::OnCottonNotice},
    {MT_BSC_SECTION_COMMAND, &ImplementInterfacesTask::OnSectionCommand},
    {MT_BSC_LOOK_AHEAD_TIMES, &ImplementInterfacesTask::OnLookAheadTimes},
    {MT_BSC_SECTION_CONTROL_STATE, &ImplementInterfacesTask::OnSectionControlState},
    {MT_NEW_LOAD, &ImplementInterfacesTask::OnLoadClosed},
    {MT_TIMER_EXPIRED, &ImplementInterfacesTask::OnTimer},
    {MT_TC_ENGINE_AVAILABLE, &ImplementInterfacesTask::OnEngineAvailable},
    {MT_TC_POOL_ACTIVATION_FAILED, &ImplementInterfacesTask::OnDescriptionRejected},
};

ImplementInterfacesTask::ImplementInterfacesTask(const ImplementCreationTable& table)
    : IPCTaskBase(COMP_IMPLEMENT_INTERFACES_MAIN, QUEUE_DEPTH, 1, "FdImplementInterfacesQ", -1, MAX_MESSAGE_SIZE),
      m_implementManager(table)
{
    ImplementInterfacesLog();
    g_instance = this;
}

ImplementInterfacesTask::~ImplementInterfacesTask()
{
    UnregisterCallbacks();
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    g_isoClientQueue = 0;
    if (ImplementModelGetProducers() == &SimpleDataConsumers())
        ImplementModelSetProducers(nullptr);
    ImplementModelSetTaskQueue(0);
    g_instance = nullptr;
    // The factory is a member: the copies go before it.
    DeleteManagers();
    SharedDataRegion::Destroy();
}

ImplementInterfacesTask* ImplementInterfacesTask::GetInstance() { return g_instance.load(); }

std::uint32_t ImplementInterfacesTask::GetTaskQueue() { return ImplementModelGetTaskQueue(); }

std::uint32_t ImplementInterfacesTask::GetISOClientQueue() { return g_isoClientQueue.load(); }

std::uint8_t ImplementInterfacesTask::GetImplementNode() const { return ImplementModelGetNode(); }

bool ImplementInterfacesTask::WaitForDisplayServices()
{
    return SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_DISPLAY_SERVICES), CompMaskHigh(COMP_DISPLAY_SERVICES),
                                         SYNC_FLAG_RUNNING, -1);
}

bool ImplementInterfacesTask::WaitForImplementNode()
{
    std::uint8_t node = ISO_NO_NODE;
    while ((node = NetworkSettingsGetClaimedAddress(NS_DISPLAY_SERVICES)) == ISO_NO_NODE) {
        if (SyncComponent::IsQuitRequested())
            return false;
        TimeBaseSleep(NODE_POLL_MS);
    }
    while (ISOGetAddressClaimStatus(node) != ISO_AC_SUCCESS) {
        if (SyncComponent::IsQuitRequested())
            return false;
        TimeBaseSleep(NODE_POLL_MS);
    }
    ImplementModelSetNode(node);
    return true;
}

void ImplementInterfacesTask::CreateDataObjects()
{
    SetName(kRegionName);
    MemoryPartition* partition =
        AddPartition(IMPLEMENT_DATA_OBJECT_COPY_COUNT, IMPLEMENT_DATA_OBJECT_PARTITION_SIZE, kPartitionName);
    const StatusCode created = Create();
    if (created != SC_SUCCESS) {
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - Initialize() - Error during CreateAllObjects() = %u\n",
                        created);
        AssertionFailed("SC_SUCCESS == status", kSource, __LINE__);
        return;
    }
    if (partition == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - Initialize() - Could not create ImplementInterfacesDataObjectPartition");
        AssertionFailed("NULL != ImplementInterfacesDataObjectPartition", kSource, __LINE__);
        return;
    }
    m_factory.SetPartition(partition);
    m_dataObjectManager =
        CreateManager(m_dataObjectKey, static_cast<std::int32_t>(IMPLEMENT_DATA_OBJECT_COPY_COUNT), &m_factory);
    if (m_dataObjectManager == nullptr) {
        DebugHistoryLog(ImplementInterfacesLog(),
                        "ERROR - Initialize() - Could not add ImplementInterfacesDataDataManager");
        AssertionFailed("NULL != ImplementInterfacesDataDataManager", kSource, __LINE__);
        return;
    }
    m_implementManager.SetDataObjectManager(m_dataObjectManager);
}

void ImplementInterfacesTask::Subscribe()
{
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA, 0);
    RegisterForCommonDataUpdates("FdMapBasedControlQ", MT_MBC_RATE_DATA, 0);
    RegisterForCommonDataUpdates("AcTotalsBLQ", MT_TOTALS_DATA_OBJECT, 0);
    // The display services' pool lock answers nothing once its task ended:
    // then this task hears of no unit system change.
    if (DisplaySrvcVIObjectPool* pool = AcquireDisplayPool())
        pool->Subscribe(GetQueueId());
    ReleaseDisplayPool();
    RegisterForSimpleData("AcRcSQ", MT_RECORDING_ENABLED, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORD_STATE, 0);
    RegisterForSimpleData("FdFDSRQ", MT_SELECTED_CROP, 0);
    RegisterForSimpleData("FdFDSRQ", MT_SELECTED_TURNOUT, 0);
    RegisterForSimpleData("FdFDSRQ", MT_NEW_LOAD, 0);
    RegisterForSimpleData("FdFDSRQ", MT_UNHANDLED_FDSR_NOTICE, 0);
    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForSimpleData("AcDataRulesQ", MT_CUT_WIDTH_CHANGE, 0);
    RegisterForSimpleData("TaskControllerQ", MT_TC_ENGINE_AVAILABLE, 0);
    RegisterForSimpleData("TaskControllerQ", MT_TC_POOL_ACTIVATION_FAILED, 0);
}

std::uint32_t ImplementInterfacesTask::InitializeTask()
{
    // Both waits end on a quit; the queue is made all the same, so the task
    // can take the quit command and end in order.
    const bool displayServicesRun = WaitForDisplayServices();
    const std::uint32_t status = IPCTaskBase::Initialize(1);
    ImplementModelSetTaskQueue(GetQueueId());
    if (!displayServicesRun || GetQueueId() == 0)
        return status;
    CreateDataObjects();
    const std::uint32_t produced[] = {MT_IMPLEMENT_RECORDING_COMMAND, MT_IMPLEMENT_CONTROLLER_TYPE,
                                      MT_POSSIBLE_CROPS, MT_NEW_LOAD,
                                      MT_GREENSEEKER_RX_RATE, MT_ISO_DEVICE_STATUS};
    AddSimpleDataMessageTypes(produced, static_cast<std::uint32_t>(std::size(produced)));
    ImplementModelSetProducers(&SimpleDataConsumers());
    Subscribe();

    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_APPLICATION, kReceiverRow, TASKDB_NO_INDEX, kReceiverDepth);
    if (m_receiver != nullptr)
        g_isoClientQueue = ISOGetClientMsgQueue(m_receiver);
    else
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ISOInitClientMsgReceiver() failed.\n");

    if (!WaitForImplementNode())
        return status;
    if (ISOGetNodeAddress(ImplementModelGetNode()) == ISO_NULL_ADDRESS)
        AssertionFailed("ISOGetNodeSourceAddress( ISONodeHandle ) != ISO_NULL_ADDRESS", kSource, __LINE__);
    m_implementManager.Initialize();
    m_deviceManager.SetImplementManager(&m_implementManager);
    DebugHistoryLog(ImplementInterfacesLog(), "STATUS - Initialize() - Implement Interfaces Initialization Complete!");
    return status;
}

void ImplementInterfacesTask::RegisterCallbacks()
{
    if (m_callbacksRegistered)
        return;
    const std::uint8_t node = ImplementModelGetNode();
    for (const CallbackFailure& pgn : kRegistrationFailures)
        if (ISORegisterReceivePGNCallback(pgn.pgn, &ImplementInterfacesTask::ISORxCallBack, node) != 0)
            DebugHistoryLog(ImplementInterfacesLog(), pgn.text);
    m_callbacksRegistered = true;
}

void ImplementInterfacesTask::UnregisterCallbacks()
{
    if (!m_callbacksRegistered)
        return;
    const std::uint8_t node = ImplementModelGetNode();
    for (std::uint32_t pgn : IMPLEMENT_RECEIVE_PGNS)
        ISOUnregisterReceivePGNCallback(pgn, &ImplementInterfacesTask::ISORxCallBack, node);
    m_callbacksRegistered = false;
}

void ImplementInterfacesTask::Start()
{
    const bool displayServicesRun = WaitForDisplayServices();
    IPCTaskBase::Start();
    // Without a node (a quit during start-up) there is nothing to start.
    if (!displayServicesRun || ImplementModelGetNode() == ISO_NO_NODE)
        return;
    std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
    RegisterCallbacks();
    m_implementManager.Start();
    if (DisplaySrvcVIObjectPool* pool = AcquireDisplayPool())
        pool->SendUnitSystem(GetQueueId());
    ReleaseDisplayPool();
    m_deviceManager.ForgetTaskControllerEngine();
}

void ImplementInterfacesTask::Stop()
{
    {
        std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
        m_implementManager.Stop();
        UnregisterCallbacks();
        m_deviceManager.Stop();
        m_implementManager.StopDetectionTimer();
    }
    IPCTaskBase::Stop();
}

void ImplementInterfacesTask::Quit() { IPCTaskBase::Quit(); }

void ImplementInterfacesTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() != nullptr) {
        for (const Handler& handler : kHandlers) {
            if (handler.type == message.Type()) {
                // The task controller's thread reaches the ISO devices too.
                std::lock_guard<std::recursive_mutex> model(ImplementModelLock());
                (this->*handler.handle)(message);
                return;
            }
        }
    }
    IPCTaskBase::ProcessMessage(message);
}

void ImplementInterfacesTask::OnSetupData(const IPCMessage& message)
{
    m_implementManager.HandleSetupDataChange(message.Bytes());
}

void ImplementInterfacesTask::OnRS232Data(const IPCMessage& message)
{
    m_implementManager.HandleRS232Message(message.Bytes(), message.Size());
}

void ImplementInterfacesTask::OnPortAssignment(const IPCMessage& message) { ForwardRS232PortStatus(message); }

void ImplementInterfacesTask::OnNothing(const IPCMessage&) {}

void ImplementInterfacesTask::OnRecordingSourceState(const IPCMessage& message)
{
    if (message.Size() > IPC_HEADER_SIZE)
        ImplementModelSetRecordingSourceState(message.Bytes()[IPC_HEADER_SIZE]);
}

void ImplementInterfacesTask::OnUnitSystem(const IPCMessage& message)
{
    m_implementManager.HandleUnitSystemChange(message.Bytes(), message.Size());
}

void ImplementInterfacesTask::OnCANMessage(const IPCMessage& message)
{
    m_implementManager.HandleCANMessage(message.Bytes(), message.Size());
}

void ImplementInterfacesTask::OnSelection(const IPCMessage& message)
{
    m_deviceManager.OnSelectionReply(message.Bytes(), message.Size());
}

void ImplementInterfacesTask::OnConfiguration(const IPCMessage& message)
{
    m_implementManager.HandleConfigurationData(static_cast<FDSRConfigDataObject*>(ObjectOf(message)));
}

void ImplementInterfacesTask::OnRuntimeDataRequest(const IPCMessage& message)
{
    m_implementManager.HandleRuntimeDataRequest(static_cast<FDSRRunTimeDataObject*>(ObjectOf(message)));
}

void ImplementInterfacesTask::OnRateData(const IPCMessage& message)
{
    m_implementManager.HandleRateData(static_cast<MBCRateDataObject*>(ObjectOf(message)));
}

void ImplementInterfacesTask::OnSelectedCrop(const IPCMessage& message)
{
    m_implementManager.HandleSelectedCrop(message.Bytes());
}

void ImplementInterfacesTask::OnLoadClosed(const IPCMessage& message)
{
    m_implementManager.HandleLoadClosed(message.Bytes());
}

void ImplementInterfacesTask::OnCottonNotice(const IPCMessage& message)
{
    m_implementManager.ForwardToCotton(message.Bytes(), message.Type());
}

void ImplementInterfacesTask::OnSectionCommand(const IPCMessage& message)
{
    // The implements read the record whole: a short message reads as zeros.
    std::uint8_t record[SECTION_COMMAND_BODY_SIZE] = {};
    if (message.Size() > IPC_HEADER_SIZE)
        std::memcpy(record, message.Bytes() + IPC_HEADER_SIZE,
                    std::min(message.Size() - IPC_HEADER_SIZE, sizeof record));
    m_implementManager.HandleSectionCommand(record);
}

void ImplementInterfacesTask::OnLookAheadTimes(const IPCMessage& message)
{
    m_implementManager.HandleLookAheadTimes(message.Word(IPC_HEADER_SIZE), FloatAt(message, IPC_HEADER_SIZE + 4),
                                            FloatAt(message, IPC_HEADER_SIZE + 8));
}

void ImplementInterfacesTask::OnSectionControlState(const IPCMessage&)
{
    m_implementManager.HandleSectionControlStateChange();
}

void ImplementInterfacesTask::OnTimer(const IPCMessage& message)
{
    m_implementManager.HandleTimer(message.Word(IPC_HEADER_SIZE));
}

void ImplementInterfacesTask::OnEngineAvailable(const IPCMessage& message)
{
    m_deviceManager.SetTaskControllerEngine(message.Bytes(), message.Size());
}

void ImplementInterfacesTask::OnDescriptionRejected(const IPCMessage& message)
{
    m_deviceManager.ForwardRejection(message.Bytes(), message.Size());
}

bool ImplementFrameWanted(const CANFrame& frame, const std::uint8_t* data)
{
    if (frame.pduSpecific == CAN_ADDRESS_DISPLAY)
        return true;
    const std::uint8_t source = frame.sourceAddress;
    if (std::find(std::begin(kForwardedSources), std::end(kForwardedSources), source) != std::end(kForwardedSources))
        return true;
    if (frame.dataLength > 0 && data != nullptr) {
        const std::uint8_t first = data[0];
        for (const SourceAndCommand& c : kForwardedCommands)
            if (c.source == source && c.command == first)
                return true;
        if (frame.pgn == kPgnGlobal && first == kGlobalCommand)
            return true;
    }
    return frame.pgn == kPgnForageStatus || frame.pgn == kPgnFuelRate;
}

void ImplementInterfacesTask::ISORxCallBack(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr || frame->dataLength > CAN_PAYLOAD_SIZE)
        return;
    if (data == nullptr)
        data = frame->data;
    if (!ImplementFrameWanted(*frame, data))
        return;
    ImplementCANMessage message{};
    message.Header.MessageType = MT_IMPLEMENT_CAN_MESSAGE;
    message.Header.MessageLength = sizeof message;
    message.Header.SenderQueueId = g_isoClientQueue.load();
    message.Priority = static_cast<std::uint8_t>((frame->priorityPage >> 2) & 0x07);
    message.DataPage = static_cast<std::uint8_t>(frame->priorityPage & 0x01);
    message.PDUFormat = frame->pduFormat;
    message.PDUSpecific = frame->pduSpecific;
    message.SourceAddress = frame->sourceAddress;
    message.PGN = frame->pgn;
    message.DataLength = static_cast<std::uint8_t>(frame->dataLength);
    std::memcpy(message.Data, data, frame->dataLength);
    if (MsgQSend(ImplementModelGetTaskQueue(), &message, sizeof message, 0) != 0)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "STATUS - ISORxCallBack() - Unable to forward ISO message in call back handler!");
}

void ForwardRS232PortStatus(const IPCMessage& message)
{
    RS232PortAssignmentMessage assignment{};
    std::memcpy(&assignment, message.Bytes(), std::min(message.Size(), sizeof assignment));
    const std::uint32_t queue = MsgQFindByName("FdFDSRQ");
    if (queue == 0 || MsgQSend(queue, &assignment, sizeof assignment, 0) != 0)
        DebugHistoryLog(ImplementInterfacesLog(),
                        "STATUS - ForwardRS232PortStatus - Unable to forward RS232 port status to FDSR!");
}

void ImplementInterfacesTaskMain(void*)
{
    auto* task = new (std::nothrow) ImplementInterfacesTask;
    if (task == nullptr) {
        AssertionFailed("NULL != ImplementInterfacesTask", kSource, __LINE__);
        return;
    }
    task->Run();
    delete task;
}

std::uint32_t StartImplementInterfacesTask()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_IMPLEMENT_INTERFACES_MAIN), CompMaskHigh(COMP_IMPLEMENT_INTERFACES_MAIN),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &ImplementInterfacesTaskMain) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}
