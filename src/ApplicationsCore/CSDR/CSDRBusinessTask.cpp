#include "CSDR/CSDRBusinessTask.hpp"

#include "BDC/BDC_SetupRoot.hpp"
#include "BDC/BDC_SetupRootLock.hpp"
#include "CSDR/CSDRDataObjectWriter.hpp"
#include "CSDR/CSDRIds.hpp"
#include "CSDR/CSDRLog.hpp"
#include "CSDR/CSDRTargets.hpp"
#include "CSDR/MachineImplementTypeMessage.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "SpatialCatalog/SpatialCatalogTask.hpp"
#include "SystemManager/SysMgrAPI.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kSource = "ApplicationsCore\\CSDR\\CSDRBusinessTask";
constexpr std::uint16_t kTaskRow = 1500;
constexpr std::int32_t kRequestedQueueDepth = 30;
constexpr std::int32_t kMaxMessageSize = 288;
constexpr std::uint32_t kCopyCount = 5;
constexpr std::uint32_t kRegionId = 0x05010004;    // "AcDataRulesRegion"
constexpr std::uint32_t kPartitionId = 0x03010004; // "AcDataRulesPart1"
constexpr std::uint32_t kGpsDecodeQueue = 0x04010008;
constexpr std::int32_t kWaitForever = -1;

// Simple data of the other tasks this one follows or answers.
constexpr std::uint32_t MT_UNUSED_SETUP_NOTICE = 0x02010031;

// Announcement codes of the lock state of the field and the implement width.
constexpr std::uint32_t kFieldLockAnnouncement = 7;
constexpr std::uint32_t kWidthLockAnnouncement = 8;

constexpr std::uint16_t kNoComponentBit = 0xFFFF;
constexpr std::uint32_t kResourceField = 1;
constexpr std::uint32_t kResourceTask = 2;

// The one counter of the program: the bits it hands out stay with their
// queues for the program's life.
std::uint16_t g_nextComponentBit = 1;

// Targets each lock source code covers, in the order they are locked.
const std::array<std::initializer_list<std::uint32_t>, 7> kLockTargets{{
    {1,  2,  3,  49, 51, 50, 55, 52, 54, 53, 33, 34, 35, 36, 37, 38, 39, 42, 45, 46, 47,
     48, 22, 23, 24, 25, 26, 27, 21, 16, 18, 19, 20, 29, 31, 32, 58, 60, 61, 62, 64, 65},
    {1, 2, 3},
    {1, 2, 3},
    {1, 2, 3},
    {1, 2, 3, 4, 49, 51, 50, 55},
    {14, 15, 13},
    {1, 2, 3, 4, 5},
}};

// The data-object update message: change count at 20, the copy at 24.
void* ObjectOf(const IPCMessage& message)
{
    void* object = nullptr;
    if (message.Size() >= sizeof(IPCDataObjectUpdateMessage))
        std::memcpy(&object, message.Bytes() + offsetof(IPCDataObjectUpdateMessage, DataObject),
                    sizeof object);
    return object;
}

struct LockAnnouncement {
    IPCMessageHeader header;
    std::uint32_t code;
    std::uint32_t lockMask;
};
static_assert(sizeof(LockAnnouncement) == 28);

// u32 valid flag, f64 value and three pointers: 36 bytes on a 64-bit host,
// where the device's 32-bit words gave 24.
struct ImplementWidthMessage {
    IPCMessageHeader header;
    std::uint8_t width[VariableNumberIPCHelper::kPointerFormSize];
};

struct ImplementStateMessage {
    IPCMessageHeader header;
    std::uint8_t state;
    std::uint8_t unused[3];
};
static_assert(sizeof(ImplementStateMessage) == 24);

constexpr std::size_t kUnitSystemNameOffset = 20;
constexpr std::size_t kUnitSystemNameLimit = 50;

} // namespace

const CSDRBusinessTask::Handler CSDRBusinessTask::kHandlers[] = {
    {MT_BDC_SETUP_DATA, &CSDRBusinessTask::HandleBDCMessage},
    {MT_CSDR_LOCK_DATA, &CSDRBusinessTask::HandleLockDataMessage},
    {MT_CSDR_UNLOCK_DATA, &CSDRBusinessTask::HandleUnlockDataMessage},
    {MT_UNUSED_SETUP_NOTICE, &CSDRBusinessTask::Ignore},
    {MT_CSDR_PENDING_ON_CHANGE, &CSDRBusinessTask::HandlePendingOnChangeMessage},
    {MT_CUT_WIDTH_CHANGE, &CSDRBusinessTask::HandleCutWidthChangeMessage},
    {MT_UOM_SYSTEM_CHANGE, &CSDRBusinessTask::HandleSystemUnitMessage},
    {MT_SPATIAL_CATALOG_FIELD_LOADED, &CSDRBusinessTask::HandleFieldDataLoadedMessage},
    {MT_FDSR_RUNTIME_DATA, &CSDRBusinessTask::Ignore},
    {MT_MACHINE_IMPLEMENT_TYPE, &CSDRBusinessTask::HandleMachineImplementTypeMessage},
    {MT_CSDR_UI_EVENT, &CSDRBusinessTask::HandleUIMessage},
    {MT_CSDR_UI_SELECTION, &CSDRBusinessTask::HandleUISelectionMessage},
    {MT_CSDR_CHANGE_FIELD, &CSDRBusinessTask::HandleChangeFieldMessage},
    {MT_CSDR_DOC_CHANGE_FIELD, &CSDRBusinessTask::HandleDocChangeFieldMessage},
    {MT_CSDR_CHANGE_TASK, &CSDRBusinessTask::HandleChangeTaskMessage},
    {MT_FDSR_CONFIGURATION_DATA, &CSDRBusinessTask::HandleFDSRConfigData},
};

CSDRBusinessTask::CSDRBusinessTask()
    : IPCAppsDataStatusTaskBase(COMP_CSDR_BL_TASK, kRequestedQueueDepth, 1, "AcDataRulesQ", -1,
                                kMaxMessageSize),
      m_logic(m_storage), m_gpsDecode(kGpsDecodeQueue),
      m_resolution(m_storage, m_logic, m_setupData, m_modelOffsets, *this),
      m_sections(m_storage, m_logic, m_setupData),
      m_fieldAndTask(m_storage, m_setupData, m_resolution, *this),
      m_operatorChanges(m_storage, m_logic, m_setupData, m_resolution, m_fieldAndTask, *this),
      m_reported(m_storage, m_logic, m_setupData, m_resolution, m_modelOffsets, *this),
      m_transfer(m_storage, m_logic, m_setupData, m_context)
{
    DebugHistoryRegister(CSDRDebugLog());
    m_logic.CreateDataItems();
}

CSDRBusinessTask::~CSDRBusinessTask()
{
    // The factory is a member: the copies go before it.
    DeleteManagers();
    SharedDataRegion::Destroy();
}

void CSDRBusinessTask::ResetComponentBitCounter()
{
    g_nextComponentBit = 1;
}

// ---- Life cycle ----

std::uint32_t CSDRBusinessTask::InitializeTask()
{
    DebugHistoryLog(CSDRDebugLog(), "CSDRBusinessTask: Initialize");
    const CompMask_T needed = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK | COMP_SPATIAL_CATALOG_TASK;
    SyncComponent::WaitOnSyncFlag(CompMaskLow(needed), CompMaskHigh(needed), SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();

    const std::uint32_t produced[] = {MT_CSDR_LOCK_DATA, MT_CSDR_UNLOCK_DATA, MT_MACHINE_IMPLEMENT_TYPE,
                                      MT_BDC_SETUP_DATA, MT_CSDR_IMPLEMENT_WIDTH};
    AddSimpleDataMessageTypes(produced, 5);

    SetName(IPCGetObjectName(kRegionId));
    MemoryPartition* partition =
        AddPartition(kCopyCount, sizeof(CSDRDataObject), IPCGetObjectName(kPartitionId));
    m_modelOffsets.InitModelOffsetTable();
    if (Create() != SC_SUCCESS || partition == nullptr) {
        DebugHistoryLog(CSDRDebugLog(),
                        "CSDRBusinessTask: ERROR - Initialize() - could not create the data region");
    } else {
        m_factory.SetPartition(partition);
        if (CreateManager(m_key, std::int32_t(kCopyCount), &m_factory) == nullptr)
            DebugHistoryLog(CSDRDebugLog(),
                            "CSDRBusinessTask: ERROR - Initialize() - could not create the manager");
    }

    RegisterForSimpleData("FdFDSRQ", MT_MACHINE_IMPLEMENT_TYPE, 0);
    RegisterForCommonDataUpdates("AcBdcSetupQ", MT_BDC_SETUP_DATA, 0);
    for (const char* producer : {"AcBoundRecordQ", "GdBusinessLogicQ", "FdFDSRQ"}) {
        RegisterForSimpleData(producer, MT_CSDR_LOCK_DATA, 0);
        RegisterForSimpleData(producer, MT_CSDR_UNLOCK_DATA, 0);
    }
    // No display services object exists to list this task as a listener for
    // unit system changes; whoever changes the unit system sends
    // MT_UOM_SYSTEM_CHANGE here.
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA, 0);
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_RUNTIME_DATA, 0);
    RegisterForSimpleData("AcJobsBLQ", MT_CSDR_LOCK_DATA, 0);
    RegisterForSimpleData("AcJobsBLQ", MT_CSDR_UNLOCK_DATA, 0);
    DebugHistoryLog(CSDRDebugLog(), "CSDRBusinessTask: Initialize done");
    return status;
}

void CSDRBusinessTask::Start()
{
    const CompMask_T needed = COMP_DISPLAY_SERVICES | COMP_BDC_SETUP_TASK;
    SyncComponent::WaitOnSyncFlag(CompMaskLow(needed), CompMaskHigh(needed), SYNC_FLAG_RUNNING, -1);
    DebugHistoryLog(CSDRDebugLog(), "BL::Start()");
    IPCAppsDataStatusTaskBase::Start();
}

void CSDRBusinessTask::Stop()
{
    DebugHistoryLog(CSDRDebugLog(), "BL::Stop()");
    IPCAppsDataStatusTaskBase::Stop();
}

void CSDRBusinessTask::Quit()
{
    DebugHistoryLog(CSDRDebugLog(), "BL::Quit()");
    IPCAppsDataStatusTaskBase::Quit();
}

void CSDRBusinessTask::AppsDataIsReadyToUse()
{
    SysMgrResetWatchdog(2);
    DebugHistoryLog(CSDRDebugLog(), "BL::AppsDataIsReadyToUse()");
    m_transfer.ResetContextToDefaults();
    if (m_contextStore.Load(true) == SC_SUCCESS)
        m_context.SetUsingDefaults(0);
}

void CSDRBusinessTask::AppsDataIsNotSafeToUse()
{
    DebugHistoryLog(CSDRDebugLog(), "BL::AppsDataIsNotSafeToUse()");
    SysMgrResetWatchdog(3);
    m_transfer.SaveCurrentSetupToContext();
    m_contextStore.Save(true);
    SysMgrResetWatchdog(3);
    if (m_fieldChangePending) {
        DebugHistoryLog(CSDRDebugLog(),
                        "WARNING: A pending field change was canceled by ::AppsDataIsNotSafeToUse()");
        m_fieldChangePending = false;
    }
    m_newerFieldWaits = false;
    for (std::uint32_t owner : {4u, 3u, 5u, 9u, 7u, 6u})
        RelinquishOwner(owner);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void CSDRBusinessTask::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

// ---- Setup root ----

void CSDRBusinessTask::HandleBDCMessage(const IPCMessage& message)
{
    // Relayed first, as received, to the tasks that take the root from here.
    std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> relay{};
    const auto copied = static_cast<std::uint32_t>(std::min<std::size_t>(message.Size(), relay.size()));
    std::memcpy(relay.data(), message.Bytes(), copied);
    // Never more than arrived, whatever the header claims.
    const std::uint32_t length = std::min(message.Length(), copied);
    std::memcpy(relay.data() + offsetof(IPCMessageHeader, MessageLength), &length, sizeof length);
    PublishSimpleData(relay.data(), 0, 0);

    auto* root = dynamic_cast<BDC_SetupRoot*>(static_cast<IPCCommonDataObject*>(ObjectOf(message)));
    m_setupData.SetSetupRoot(root);
    if (!m_setupData.HasSetupRoot()) {
        // The system manager waits for this task while it loads: with no
        // setup data there is no field to wait for.
        if (GetAppsDataState() == ADAS_LOADING) {
            SendLoadFieldData(BDC_ERID());
            ReportAppsDataInUse();
        }
        return;
    }
    {
        BDC_SetupRootLock lock(root);
        if (!root->IsLoaded())
            return;
    }
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleBDCMessage - Received valid BDC");
    for (std::uint32_t target = CSDR_FIRST_TARGET; target <= CSDR_LAST_TARGET; ++target)
        ReleaseOwnerLocks(target);
    if (m_context.GetUsingDefaults() == 0) {
        m_transfer.ValidateContextAgainstSetupData();
        m_transfer.RestoreCurrentSetupFromContext(CSDR_OWNER_CONTEXT_FILE);
    } else {
        m_transfer.RestoreCurrentSetupFromContext(CSDR_OWNER_CONTEXT_DEFAULTS);
    }
    m_reported.UpdateEquipmentIfSetByFDSR();
    m_reported.ApplyControllerModel();
    m_resolution.RefreshFromSetupData();
    if (m_pendedLocks != 0) {
        for (std::uint32_t code = 0; code <= 13; ++code) {
            if ((m_pendedLocks & (1u << code)) != 0)
                HandleLockData(code);
        }
        m_pendedLocks = 0;
    }
    PublishCSDRDataObject(1, 1, 1, 8, false);
    SendMachineImplementType();
    SendImplementWidthToBPM();
    PendFieldChangeForSpatialCatalog();
    PendResourceChangeForRegisteredComponents(kResourceTask);
}

// ---- Locks ----

void CSDRBusinessTask::HandleLockDataMessage(const IPCMessage& message)
{
    HandleLockData(message.Word(20));
}

void CSDRBusinessTask::HandleLockData(std::uint32_t code)
{
    DebugHistoryLog(CSDRDebugLog(), "BL::LockData() - %d lock", static_cast<int>(code));
    if (!m_setupData.HasSetupRoot()) {
        const std::uint32_t bit = code & 0xFF;
        if (bit < 32)
            m_pendedLocks |= 1u << bit;
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleLockDataMessage() - BDC not available, lock pended");
        return;
    }
    if (code >= kLockTargets.size()) {
        DebugHistoryLog(CSDRDebugLog(),
                        "CSDRBL::HandleLockDataMessage() - Got lock message from unknown source");
        return;
    }
    for (std::uint32_t target : kLockTargets[code])
        LockTarget(target, code);
}

void CSDRBusinessTask::HandleUnlockDataMessage(const IPCMessage& message)
{
    const std::uint32_t code = message.Word(20);
    DebugHistoryLog(CSDRDebugLog(), "BL::HandleUnlockDataMessage() - Received %d unlock",
                    static_cast<int>(code));
    const std::uint32_t bit = code & 0xFF;
    if (bit < 32 && (m_pendedLocks & (1u << bit)) != 0) {
        m_pendedLocks &= ~(1u << bit);
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleUnlockDataMessage() - removing pended lock");
    }
    if (code >= kLockTargets.size()) {
        DebugHistoryLog(CSDRDebugLog(),
                        "CSDRBL::HandleUnlockDataMessage() - Got unlock message from unknown source");
        return;
    }
    for (std::uint32_t target : kLockTargets[code])
        UnlockTarget(target, code);
    if (code == 0) {
        const bool reResolved = m_reported.UpdateEquipmentIfSetByFDSR();
        const bool applied = m_reported.ApplyControllerModel();
        if (reResolved || applied)
            PublishEquipmentChange(1);
    }
    if (code == 6)
        RelinquishOwner(CSDR_OWNER_DOC_FIELD_CHANGE);
}

void CSDRBusinessTask::LockTarget(std::uint32_t target, std::uint32_t lockOwner)
{
    m_storage.LockData(target, lockOwner);
    AnnounceLockState(target);
}

void CSDRBusinessTask::UnlockTarget(std::uint32_t target, std::uint32_t lockOwner)
{
    m_storage.UnlockData(target, lockOwner);
    AnnounceLockState(target);
}

void CSDRBusinessTask::AnnounceLockState(std::uint32_t target)
{
    if (target != TARGET_FIELD && target != TARGET_IMPLEMENT_WIDTH)
        return;
    const bool locked = m_storage.IsLocked(target);
    auto message = IPCMakeMessage<LockAnnouncement>(locked ? MT_CSDR_LOCK_DATA : MT_CSDR_UNLOCK_DATA);
    message.code = target == TARGET_FIELD ? kFieldLockAnnouncement : kWidthLockAnnouncement;
    message.lockMask = m_storage.GetLockMask(target);
    PublishSimpleData(&message, 0, 0);
}

std::uint32_t CSDRBusinessTask::ReleaseOwnerLocks(std::uint32_t target)
{
    const std::uint32_t mask = m_storage.GetLockMask(target);
    if (mask != 0) {
        for (std::uint32_t owner = CSDR_LOCK_EQUIPMENT_FROM_FDSR; owner <= CSDR_LOCK_SETUP_DATA_OFFSETS;
             ++owner)
            UnlockTarget(target, owner);
    }
    return mask;
}

void CSDRBusinessTask::RestoreOwnerLocks(std::uint32_t target, std::uint32_t lockMask)
{
    for (std::uint32_t owner = CSDR_LOCK_EQUIPMENT_FROM_FDSR; owner <= CSDR_LOCK_SETUP_DATA_OFFSETS;
         ++owner) {
        if ((lockMask & (1u << owner)) != 0)
            LockTarget(target, owner);
    }
}

void CSDRBusinessTask::RelinquishOwner(std::uint32_t owner)
{
    for (std::uint32_t target = CSDR_FIRST_TARGET; target <= CSDR_LAST_TARGET; ++target)
        m_storage.RelinquishDataOwner(target, owner);
}

// ---- Pend on change ----

void CSDRBusinessTask::HandlePendingOnChangeMessage(const IPCMessage& message)
{
    const std::uint32_t queueId = message.SenderQueueId();
    const std::uint32_t words = message.Word(20);
    const std::uint16_t status = static_cast<std::uint16_t>(words & 0xFFFF);
    const std::uint16_t resources = static_cast<std::uint16_t>(words >> 16);
    if ((status & 1) != 0) {
        const std::uint16_t bit = GetComponentBitMask(queueId, true);
        if (bit == kNoComponentBit)
            DebugHistoryLog(
                CSDRDebugLog(),
                "BL::HandlePendingOnChangeMessage - Registration failed for queueId %d - no valid bitmask "
                "found",
                static_cast<int>(queueId));
        else
            RegisterComponentToPendOnChange(resources, bit);
    } else if ((status & 2) != 0) {
        const std::uint16_t bit = GetComponentBitMask(queueId, false);
        if (bit == kNoComponentBit)
            DebugHistoryLog(
                CSDRDebugLog(),
                "BL::HandlePendingOnChangeMessage - Pending change finished failed for queueId %d - no "
                "valid bitmask found",
                static_cast<int>(queueId));
        else
            MarkComponentDonePendingOnChange(resources, bit);
    } else {
        DebugHistoryLog(CSDRDebugLog(), "BL::HandlePendingOnChangeMessage - Unknown status");
    }
}

std::uint16_t CSDRBusinessTask::GetComponentBitMask(std::uint32_t queueId, bool allocate)
{
    const auto known = m_componentBits.find(queueId);
    if (known != m_componentBits.end())
        return known->second;
    if (!allocate)
        return kNoComponentBit;
    if (g_nextComponentBit == 0) {
        DebugHistoryLog(
            CSDRDebugLog(),
            "BL::GetComponentBitMask - Could not register queue id %d since max number of 16 components "
            "reached",
            static_cast<int>(queueId));
        return kNoComponentBit;
    }
    const std::uint16_t bit = g_nextComponentBit;
    g_nextComponentBit = static_cast<std::uint16_t>(g_nextComponentBit << 1);
    m_componentBits[queueId] = bit;
    return bit;
}

void CSDRBusinessTask::RegisterComponentToPendOnChange(std::uint32_t resources, std::uint16_t bit)
{
    if ((resources & kResourceField) != 0)
        m_fieldRegistered |= bit;
    if ((resources & kResourceTask) != 0)
        m_taskRegistered |= bit;
    if ((resources & (kResourceField | kResourceTask)) == 0)
        DebugHistoryLog(CSDRDebugLog(), "BL::RegisterComponentToPendOnChange - Unknown resource %X",
                        resources);
}

void CSDRBusinessTask::PendResourceChangeForRegisteredComponents(std::uint32_t resources)
{
    DebugHistoryLog(CSDRDebugLog(),
                    "BL::PendResourceChangeForRegisteredComponents() -Changed resources mask: 0x%X",
                    resources);
    if ((resources & kResourceField) != 0) {
        m_fieldPending = m_fieldRegistered.load();
        if (m_fieldPending != 0) {
            for (std::uint32_t target : {TARGET_CLIENT, TARGET_FARM, TARGET_FIELD})
                LockTarget(target, CSDR_LOCK_PEND_ON_CHANGE);
        }
    }
    if ((resources & kResourceTask) != 0) {
        m_taskPending = m_taskRegistered.load();
        if (m_taskPending != 0)
            LockTarget(TARGET_TASK, CSDR_LOCK_PEND_ON_CHANGE);
    }
    if ((resources & (kResourceField | kResourceTask)) == 0)
        DebugHistoryLog(CSDRDebugLog(), "BL::PendResourceChangeForRegisteredComponents - Unknown resource %X",
                        resources);
}

bool CSDRBusinessTask::MarkDone(std::atomic<std::uint16_t>& pending, std::uint16_t bit,
                                const PendingTexts& texts, std::initializer_list<std::uint32_t> targets)
{
    bool cleared = false;
    if ((pending & bit) != 0) {
        pending &= static_cast<std::uint16_t>(~bit);
        cleared = true;
    } else {
        DebugHistoryLog(CSDRDebugLog(), texts.inappropriate, static_cast<int>(bit));
    }
    if (pending != 0) {
        DebugHistoryLog(CSDRDebugLog(), texts.waiting, static_cast<std::uint32_t>(pending.load()));
    } else {
        for (std::uint32_t target : targets)
            UnlockTarget(target, CSDR_LOCK_PEND_ON_CHANGE);
        DebugHistoryLog(CSDRDebugLog(), texts.finished);
    }
    return cleared;
}

void CSDRBusinessTask::MarkComponentDonePendingOnChange(std::uint32_t resources, std::uint16_t bit)
{
    static const PendingTexts field{
        "BL::MarkComponentDonePendingOnChange - Component %d sent an inappropriate \"finished loading "
        "field\" message.",
        "BL::MarkComponentDonePendingOnChange - Still waiting on field components %X",
        "BL::MarkComponentDonePendingOnChange - All field components have reported finished"};
    static const PendingTexts task{
        "BL::MarkComponentDonePendingOnChange - Component %d sent an inappropriate \"finished loading task\" "
        "message.",
        "BL::MarkComponentDonePendingOnChange - Still waiting on task components %X",
        "BL::MarkComponentDonePendingOnChange - All task components have reported finished"};
    bool cleared = false;
    if ((resources & kResourceField) != 0)
        cleared |= MarkDone(m_fieldPending, bit, field, {TARGET_CLIENT, TARGET_FARM, TARGET_FIELD});
    if ((resources & kResourceTask) != 0)
        cleared |= MarkDone(m_taskPending, bit, task, {TARGET_TASK});
    if ((resources & (kResourceField | kResourceTask)) == 0)
        DebugHistoryLog(CSDRDebugLog(), "BL::MarkComponentDonePendingOnChange - Unknown resource %X",
                        resources);
    if (!IsPendingOnComponents() && cleared) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::MarkComponentDonePendingOnChange - Not waiting on any components, "
                        "clearing the system manager loading settings screen");
        ReportAppsDataInUse();
    }
}

// ---- Field load ----

void CSDRBusinessTask::SendLoadFieldData(const BDC_ERID& field)
{
    auto message = IPCMakeMessage<SpatialCatalogFieldMessage>(MT_SPATIAL_CATALOG_LOAD_FIELD);
    message.header.SenderQueueId = GetQueueId();
    std::memcpy(message.fieldId, field.GetID(), sizeof message.fieldId);
    PublishSimpleData(&message, kWaitForever, 0);
}

void CSDRBusinessTask::PendFieldChangeForSpatialCatalog()
{
    if (m_fieldChangePending) {
        DebugHistoryLog(CSDRDebugLog(),
                        "ERROR - BL::PendFieldChangeForSpatialCatalog - Field change request while a "
                        "previous field change was still pending!");
        m_newerFieldWaits = true;
        return;
    }
    m_fieldChangePending = true;
    DebugHistoryLog(CSDRDebugLog(), "Sending load field data message - field change is pending data load");
    PendResourceChangeForRegisteredComponents(kResourceField);
    BDC_ERID field;
    m_storage.GetValue(TARGET_FIELD, field);
    SendLoadFieldData(field);
}

void CSDRBusinessTask::HandleFieldDataLoadedMessage(const IPCMessage& message)
{
    if (!m_fieldChangePending) {
        DebugHistoryLog(CSDRDebugLog(),
                        "ERROR: Received field data loaded message when there was no pending field change.");
        return;
    }
    BDC_ERID field;
    m_storage.GetValue(TARGET_FIELD, field);
    if (m_newerFieldWaits) {
        // The catalog has finished with the earlier field; now it loads the
        // one selected since, and only its answer ends the change.
        m_newerFieldWaits = false;
        SendLoadFieldData(field);
        return;
    }
    BDC_ERID loaded;
    if (message.Size() >= sizeof(SpatialCatalogFieldMessage))
        loaded.SetID(message.Bytes() + offsetof(SpatialCatalogFieldMessage, fieldId));
    if (message.Size() < sizeof(SpatialCatalogFieldMessage) || loaded != field) {
        DebugHistoryLog(
            CSDRDebugLog(),
            "ERROR: Received field data loaded message for the wrong field -- another one was pended!");
        return;
    }
    DebugHistoryLog(CSDRDebugLog(), "Data loaded successfully - publishing updated field to consumers");
    m_fieldChangePending = false;
    PublishCSDRDataObject(0, 0, 0, 0, true);
    // With nobody registered to be waited for, nothing else would tell the
    // system manager that the loaded field is in use.
    if (!IsPendingOnComponents())
        ReportAppsDataInUse();
}

// ---- Publish ----

bool CSDRBusinessTask::IsSafeToPublish() const
{
    const std::int32_t state = IPCAppsDataStatusTaskBase::GetAppsDataState();
    return (state == ADAS_LOADING || state == ADAS_DATA_LOADED) && m_setupData.HasSetupRoot() &&
           !m_fieldChangePending;
}

bool CSDRBusinessTask::PublishCSDRDataObject(int resourcesChanged, int conditionsChanged,
                                             int equipmentChanged, std::int32_t reason, bool publishNow)
{
    IPCDataObjectManager* manager = FindManager(&m_key);
    NRV_ASSERT(manager != NULL, kSource);
    if (manager == nullptr)
        return false;
    auto* object = dynamic_cast<CSDRDataObject*>(manager->GetCurrentObject());
    NRV_ASSERT(object != NULL, kSource);
    if (object == nullptr)
        return false;

    std::uint8_t resources = 0;
    std::uint8_t conditions = 0;
    std::uint8_t equipment = 0;
    {
        CSDRDataObjectWriter writer(object);
        writer.HasResourcesChanged(resources);
        writer.HasConditionsChanged(conditions);
        writer.HasEquipmentChanged(equipment);
        resources = static_cast<std::uint8_t>(resources | resourcesChanged);
        conditions = static_cast<std::uint8_t>(conditions | conditionsChanged);
        equipment = static_cast<std::uint8_t>(equipment | equipmentChanged);
        writer.SetResourcesChanged(resources);
        writer.SetConditionsChanged(conditions);
        writer.SetEquipmentChanged(equipment);
        if (reason != 0)
            writer.SetReasonForPublish(reason);
    }
    if (!IsSafeToPublish() || !publishNow) {
        DebugHistoryLog(CSDRDebugLog(),
                        "CSDR Data Object NOT Published - not safe to publish - Reason for publish was: %d",
                        static_cast<int>(reason));
        return false;
    }
    m_sections.FillPublishedSections(object, resources, conditions, equipment);
    DebugHistoryLog(CSDRDebugLog(), "CSDR Data Object Published - Reason: %d", static_cast<int>(reason));
    {
        CSDRDataObjectReader reader(object);
        std::uint8_t changed = 0;
        if (reader.HasEquipmentChanged(changed) && changed != 0)
            CSDRBusinessLogic::SendMachineImplementConfiguration(reader, GetQueueId(), m_gpsDecode);
    }
    const std::uint32_t status = object->Publish(kWaitForever, 0, nullptr);
    auto* next = dynamic_cast<CSDRDataObject*>(manager->GetCurrentObject());
    if (next != nullptr && next != object) {
        // Only this task ever writes a copy, and consumers only read the
        // published one, so it is read here without its lock. Holding it
        // while taking the next copy's would chain the five copies' locks
        // round the ring, each publish one link further.
        CSDRDataObjectWriter writer(next);
        next->ResetAndCopyFrom(object);
        writer.SetConditionsChanged(0);
        writer.SetEquipmentChanged(0);
        writer.SetResourcesChanged(0);
    }
    return status == SC_SUCCESS;
}

void CSDRBusinessTask::PublishEquipmentChange(std::int32_t reason)
{
    PublishCSDRDataObject(0, 0, 1, reason, true);
    SendMachineImplementType();
    SendImplementWidthToBPM();
}

// ---- Relays and small senders ----

void CSDRBusinessTask::HandleCutWidthChangeMessage(const IPCMessage& message)
{
    HandleCutWidthChange(message);
}

std::uint32_t CSDRBusinessTask::HandleCutWidthChange(const IPCMessage& message)
{
    // The change is the sender's BaseNumber object copied in whole (one
    // address space): its value follows the object's table pointer.
    double value = 0.0;
    constexpr std::size_t kChangeOffset = 24;
    constexpr std::size_t kValueOffset = kChangeOffset + sizeof(void*);
    static_assert(sizeof(BaseNumber) == sizeof(void*) + 2 * sizeof(double) + 2 * sizeof(void*),
                  "the change's layout is the BaseNumber object's");
    if (message.Size() >= kChangeOffset + sizeof(BaseNumber))
        std::memcpy(&value, message.Bytes() + kValueOffset, sizeof value);
    DebugHistoryLog(CSDRDebugLog(), "HandleCutWidthChange() - Cut width changed by %d.%07u on %s side.",
                    DoubleIntegerPart(value), DoubleFractionE7(value), message.Word(20) != 0 ? "R" : "L");
    const std::uint32_t queue = MsgQFindByName("FdImplementInterfacesQ");
    if (queue == MSGQ_NULL_ID || MsgQSend(queue, message.Bytes(), std::uint32_t(message.Size()), 0) != 0)
        return SC_QUEUE_SEND_ERROR;
    return SC_SUCCESS;
}

void CSDRBusinessTask::HandleSystemUnitMessage(const IPCMessage& message)
{
    char name[kUnitSystemNameLimit + 1] = {};
    if (message.Size() > kUnitSystemNameOffset) {
        const std::size_t available = std::min(message.Size() - kUnitSystemNameOffset, kUnitSystemNameLimit);
        std::memcpy(name, message.Bytes() + kUnitSystemNameOffset, available);
    }
    const std::string text(name, strnlen(name, kUnitSystemNameLimit));
    m_logic.SetUnitSystemName(text);

    // Until a record was loaded, the widths follow the unit system.
    if (m_context.GetUsingDefaults() != 0) {
        DebugHistoryLog(
            CSDRDebugLog(),
            "BL::HandleSystemUnitMessage - Setting the context data to defaults based on new UOM system");
        m_transfer.ResetContextToDefaults();
        const ImplementWidthSettings widths =
            m_context.GetEquipment().GetImplement(1)->GetImplementWidthSettings();
        if (m_logic.SetImplementWidths(widths, CSDR_OWNER_UNIT_SYSTEM_RESET)) {
            m_resolution.StoreImplementSettingsToBDC();
            PublishCSDRDataObject(0, 1, 0, 8, true);
        }
    }
    if (text.size() < 5)
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::HandleSystemUnitMessage - UOM System changed but name too short");
    else
        DebugHistoryLog(CSDRDebugLog(), "BL::HandleSystemUnitMessage - UOM System changed to %c%c", text[3],
                        text[4]);
}

void CSDRBusinessTask::SendImplementWidthToBPM()
{
    VariableNumber width;
    if (!m_storage.GetValue(TARGET_IMPLEMENT_WIDTH, width)) {
        DebugHistoryLog(CSDRDebugLog(),
                        "BL::SendImplementWidthToBPM - Couldn't retrieve width from data storage");
        return;
    }
    auto message = IPCMakeMessage<ImplementWidthMessage>(MT_CSDR_IMPLEMENT_WIDTH);
    IPCSerialize serialize(message.width, sizeof message.width);
    VariableNumberIPCHelper::SerializeByPointer(&serialize, width);
    PublishSimpleData(&message, 0, 0);
}

void CSDRBusinessTask::SendMachineImplementType()
{
    auto message = IPCMakeMessage<MachineImplementTypeMessage>(MT_MACHINE_IMPLEMENT_TYPE);
    message.machineValid = 1;
    m_storage.GetValue(TARGET_MACHINE_TYPE_REF, message.machineType);
    message.implementValid = 1;
    message.implementNumber = 1;
    m_storage.GetValue(TARGET_IMPLEMENT1_TYPE_REF, message.implementType);
    PublishSimpleData(&message, 0, 0);
}

void CSDRBusinessTask::HandleMachineImplementTypeMessage(const IPCMessage& message)
{
    m_reported.HandleMachineImplementTypeMessage(message.As<MachineImplementTypeMessage>());
    SendImplementState(message);
}

void CSDRBusinessTask::HandleFDSRConfigData(const IPCMessage& message)
{
    m_reported.HandleFDSRConfigData(message);
}

void CSDRBusinessTask::SendImplementState(const IPCMessage& received)
{
    const auto in = received.As<MachineImplementTypeMessage>();
    auto message = IPCMakeMessage<ImplementStateMessage>(MT_IMPLEMENT_STATE);
    if (in.machineValid != 0 && in.machineType != 0) {
        message.state = 1;
        if (in.implementValid != 0 && in.implementType != 0)
            message.state |= 2;
        if (in.implementControlled != 0)
            message.state |= 4;
    }
    PublishSimpleData(&message, 0, 0);
}

// ---- Operator, field and task changes ----

namespace {

BDC_ERID IdAt20(const IPCMessage& message)
{
    BDC_ERID id;
    if (message.Size() >= 36)
        id.SetID(message.Bytes() + 20);
    return id;
}

} // namespace

void CSDRBusinessTask::HandleUIMessage(const IPCMessage& message)
{
    m_operatorChanges.HandleUIMessage(message);
}

void CSDRBusinessTask::HandleUISelectionMessage(const IPCMessage& message)
{
    m_operatorChanges.HandleUISelectionMessage(message);
}

void CSDRBusinessTask::HandleChangeFieldMessage(const IPCMessage& message)
{
    m_fieldAndTask.HandleChangeFieldMessage(IdAt20(message), CSDR_OWNER_FIELD_CHANGE);
}

void CSDRBusinessTask::HandleDocChangeFieldMessage(const IPCMessage& message)
{
    m_fieldAndTask.HandleChangeFieldMessage(IdAt20(message), CSDR_OWNER_DOC_FIELD_CHANGE);
}

void CSDRBusinessTask::HandleChangeTaskMessage(const IPCMessage& message)
{
    m_fieldAndTask.HandleChangeTaskMessage(IdAt20(message));
}

// ---- Thread ----

void CSDRBusinessTaskMain(void*)
{
    auto task = std::make_unique<CSDRBusinessTask>();
    task->Run();
    DebugPrintf("CSDRBusiness task's execution finished\n");
}

std::uint32_t CSDRBusinessTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_CSDR_BL_TASK), CompMaskHigh(COMP_CSDR_BL_TASK),
                               SYNC_FLAG_ENABLED);
    TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &CSDRBusinessTaskMain, 1, nullptr);
    return SC_SUCCESS;
}
