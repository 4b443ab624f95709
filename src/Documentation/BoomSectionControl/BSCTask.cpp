#include "BoomSectionControl/BSCTask.hpp"

#include <algorithm>
#include <cstring>

#include "BoomSectionControl/BSCBitMap.hpp"
#include "BoomSectionControl/BSCDebugHistory.hpp"
#include "BoomSectionControl/BndSpatialInterface.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapBasedControl/MBCIds.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/LocalProjection.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr const char* kSource = "Documentation\\BoomSectionControl\\BSCTask";
constexpr std::uint16_t kTaskRow = 1200;
constexpr IPCId_T kUIQueueId = 0x0401002C;  // "UIKX3Task"
constexpr std::uint32_t kAppsDataWatchdog = 3;

constexpr CompMask_T kNeededInitialized = COMP_DISPLAY_SERVICES | COMP_RECORD_SOURCE_MAIN |
                                          COMP_MAP_BASED_CONTROL_MAIN | COMP_FDSR_BL_TASK | COMP_CSDR_BL_TASK |
                                          COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK | COMP_BR_BL_TASK;
constexpr CompMask_T kNeededRunning = COMP_DISPLAY_SERVICES | COMP_FDSR_BL_TASK | COMP_CSDR_BL_TASK |
                                      COMP_SPATIAL_LIBRARY_TASK | COMP_BR_BL_TASK | COMP_APPCORE_KX_KX3;

constexpr std::size_t kUpdateObjectAt = offsetof(IPCDataObjectUpdateMessage, DataObject);
constexpr std::size_t kUpdateSize = kUpdateObjectAt + sizeof(void*);
constexpr std::size_t kBoundaryHolderAt = 24;
constexpr std::size_t kRecordingStateSize = 28;
constexpr std::size_t kRecordingStateAt = 20;
constexpr std::size_t kRecordingSideAt = 24;
constexpr std::size_t kByteBodySize = 21;
constexpr std::size_t kTimerMessageSize = 24;

void BSCTaskMain(void*)
{
    BSCTask task;
    task.Run();
}

void* PointerAt(const IPCMessage& message, std::size_t at)
{
    void* pointer = nullptr;
    std::memcpy(&pointer, message.Bytes() + at, sizeof pointer);
    return pointer;
}

}  // namespace

std::uint32_t BSCTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_BSC), CompMaskHigh(COMP_BSC), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &BSCTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

const BSCTask::Handler BSCTask::kHandlers[] = {
    {MT_COMMON_SETUP_DATA_OBJECT, &BSCTask::HandleCurrentSetupUpdate, kUpdateSize},
    {MT_WORK_STATUS, &BSCTask::HandleImplementWorking, kByteBodySize},
    {MT_NO_GPS_DOCUMENTATION, &BSCTask::HandleNoGPSDocumentationMessage, kByteBodySize},
    {MT_BOUNDARY_DATA_CHANGED, &BSCTask::HandleBoundaryCollectionMessage, kBoundaryHolderAt + sizeof(void*)},
    {MT_BR_RECORDING_STATE, &BSCTask::HandleBoundaryRecordingState, kRecordingStateSize},
    {MT_OSM_LAYER_STATUS, &BSCTask::HandleOSMLayerStatusMessage, kByteBodySize},
    {MT_SYSTEM_GPS_DATA, &BSCTask::HandleGPSUpdate, kUpdateSize},
    {MT_FDSR_CONFIGURATION_DATA, &BSCTask::HandleConfigUpdate, kUpdateSize},
    {MT_FDSR_RUNTIME_DATA, &BSCTask::HandleRunTimeUpdate, kUpdateSize},
    {MT_MBC_RATE_DATA, &BSCTask::HandlePrescriptionUpdate, kUpdateSize},
    {MT_BSC_UI_COMMAND, &BSCTask::HandleUICommand, BSC_UI_KIND_AT + 4},
    {MT_TIMER_EXPIRED, &BSCTask::HandleTimer, kTimerMessageSize},
};

BSCTask::BSCTask()
    : IPCAppsDataStatusTaskBase(COMP_BSC, QUEUE_DEPTH, 1, "FdBSCQ", -1, MAX_MESSAGE_SIZE), m_uiClient(kUIQueueId)
{
    BSC_DebugHistory();
}

BSCTask::~BSCTask()
{
    DeleteSections();
    if (SpatialLibraryManager::IsCreated()) {
        for (IPoint* point : {m_gridOrigin, m_currentLocal, m_currentGeographic})
            if (point != nullptr)
                SpatialLibraryManager::GetInstance()->DeletePoint(point);
    }
}

BSCTask::UpdateBytes BSCTask::UpdateOf(const IPCMessage& message)
{
    UpdateBytes bytes{};
    std::memcpy(bytes.data(), message.Bytes(), std::min(message.Size(), bytes.size()));
    return bytes;
}

std::uint32_t BSCTask::Now() const { return TimerServiceGetTimestamp(); }

std::uint32_t BSCTask::InitializeTask()
{
    // A quit while waiting ends the wait; the task then takes the quit.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededInitialized), CompMaskHigh(kNeededInitialized),
                                  SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    BSCSetGroupCounts();
    BSC_DebugHistory();
    for (MovingAverage* filter : {&m_headingFilter, &m_longitudeFilter, &m_latitudeFilter, &m_speedFilter,
                                  &m_accelerationFilter, &m_yawRateFilter})
        filter->SetWindowSize(3);

    m_localProjection = std::make_unique<LocalProjection>(m_referenceLatitude, kGridUnit);
    if (SpatialLibraryManager::IsCreated()) {
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_gridOrigin);
        library->CreatePoint(0.0, 0.0, m_localProjection.get(), m_currentLocal);
        library->CreatePoint(0.0, 0.0, &m_geographicProjection, m_currentGeographic);
    }
    SetDefaultSettings();

    m_boundaryInterface = std::make_unique<BndSpatialInterface>();
    m_model = std::make_unique<BSCDataObject>();
    m_bitMap = std::make_unique<BSCBitMap>();

    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA, 0);
    RegisterForCommonDataUpdates("AcDataRulesQ", MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForSimpleData("AcRcSQ", MT_WORK_STATUS, 0);
    RegisterForSimpleData("AcBoundRecordQ", MT_BOUNDARY_DATA_CHANGED, 0);
    RegisterForSimpleData("AcBoundRecordQ", MT_BR_RECORDING_STATE, 0);
    RegisterForSimpleData("AcRcSQ", MT_NO_GPS_DOCUMENTATION, 0);

    LoadSettings();
    SendSettingsToUI();

    m_stepTimer.SetOwnerQueue(GetQueueId());
    m_gpsLossTimer.SetOwnerQueue(GetQueueId());

    ClearDiagnosticsRecord();
    DebugHistoryLog(BSC_DebugHistory(), "STATUS - Initialize() - Boom Section Control Initialization Complete!");
    return status;
}

void BSCTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededRunning), CompMaskHigh(kNeededRunning), SYNC_FLAG_RUNNING, -1);
    IPCAppsDataStatusTaskBase::Start();
    SendSettingsToUI();
}

void BSCTask::AppsDataIsReadyToUse() { CardIsSafeToUse(); }

void BSCTask::CardIsSafeToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    m_appsDataGone = false;
    DebugHistoryLog(BSC_DebugHistory(), "BSC: CardIsSafeToUse() WaitForCatalogReady - Before.\n");
    if (!SpatialCatalogManager::GetInstance().WaitForCatalogReady())
        return;
    DebugHistoryLog(BSC_DebugHistory(), "BSC: CardIsSafeToUse() WaitForCatalogReady - After.\n");
    RegisterForPeriodicMsg();
}

void BSCTask::AppsDataIsNotSafeToUse()
{
    // The machine may still be moving while the boundaries and coverage go:
    // the sprayer is switched off first, and stays off.
    m_appsDataGone = true;
    SwitchSectionsOff();
    SysMgrResetWatchdog(kAppsDataWatchdog);
    SaveCoverage();
    SysMgrResetWatchdog(kAppsDataWatchdog);
    UnRegisterForPeriodicMsg();
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void BSCTask::Stop()
{
    UnRegisterForPeriodicMsg();
    SaveSettings();
    ResetEquipmentModel();
    IPCAppsDataStatusTaskBase::Stop();
}

void BSCTask::Quit()
{
    m_stepTimer.Stop();
    m_gpsLossTimer.Stop();
    m_bitMap.reset();
    m_boundaryInterface.reset();
    DeleteSections();
    m_model.reset();
    if (SpatialLibraryManager::IsCreated()) {
        for (IPoint** point : {&m_gridOrigin, &m_currentLocal, &m_currentGeographic}) {
            if (*point != nullptr)
                SpatialLibraryManager::GetInstance()->DeletePoint(*point);
            *point = nullptr;
        }
    }
    m_localProjection.reset();
    IPCAppsDataStatusTaskBase::Quit();
}

void BSCTask::RegisterForPeriodicMsg()
{
    DebugHistoryLog(BSC_DebugHistory(), "RegisterForPeriodicMsg()");
    DebugHistoryLog(BSC_DebugHistory(), "Before: %d\n", std::int32_t(GetSubscriptionCount()));
    RegisterForCommonDataUpdates("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA, 100);
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_RUNTIME_DATA, 0);
    RegisterForCommonDataUpdates("FdMapBasedControlQ", MT_MBC_RATE_DATA, 0);
    DebugHistoryLog(BSC_DebugHistory(), "After: %d\n", std::int32_t(GetSubscriptionCount()));
    m_stepTimer.Start(TIMER_PERIODIC, STEP_PERIOD_MS, STEP_TIMER_ID);
    m_periodicRegistered = true;
}

void BSCTask::UnRegisterForPeriodicMsg()
{
    m_stepTimer.Stop();
    DebugHistoryLog(BSC_DebugHistory(), "UnRegisterForPeriodicMsg()");
    UnregisterFromProducer("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA);
    UnregisterFromProducer("FdFDSRQ", MT_FDSR_RUNTIME_DATA);
    UnregisterFromProducer("FdMapBasedControlQ", MT_MBC_RATE_DATA);
    m_periodicRegistered = false;
}

void BSCTask::LowerPriority()
{
    UnRegisterForPeriodicMsg();
    SetThreadPriorityCE(GetCurrentThreadHandle(), FILE_WORK_PRIORITY);
}

void BSCTask::RestorePriority()
{
    TaskDBRow row{};
    if (TaskDBGetTaskParams(TASKDB_GROUP_APPLICATION, kTaskRow, &row) == SC_SUCCESS)
        SetThreadPriorityCE(GetCurrentThreadHandle(), row.priority);
    RegisterForPeriodicMsg();
}

bool BSCTask::AcceptMessage(const IPCMessage* message)
{
    if (message != nullptr && message->Type() == MT_OSM_LAYER_STATUS && GetState() != IPC_TASK_QUIT)
        return true;
    return IPCAppsDataStatusTaskBase::AcceptMessage(message);
}

void BSCTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() != nullptr) {
        for (const Handler& handler : kHandlers) {
            if (handler.type != message.Type())
                continue;
            if (message.Size() < handler.minimumSize) {
                DebugHistoryLog(BSC_DebugHistory(), "BSC: Message 0x%08X too short - %u bytes, ignored.\n",
                                message.Type(), std::uint32_t(message.Size()));
                return;
            }
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

// --- handlers ---

void BSCTask::HandleCurrentSetupUpdate(const IPCMessage& message)
{
    {
        const auto update = UpdateOf(message);
        CSDRDataObjectReader reader(update.data());
        BDC_ERID field;
        if (reader.GetFieldERID(field))
            m_currentFieldId = field;
    }
    if (m_currentFieldId == m_lastFieldId)
        return;
    SaveCoverage();
    if (m_bitMap != nullptr && !m_bitMap->IsEmpty())
        m_bitMap->ClearBitMap();
    if (m_boundaryInterface != nullptr)
        m_boundaryInterface->ClearBoundaries();
    m_state = BSC_STATE_WAIT_FOR_FIELD;
    m_lastFieldId = m_currentFieldId;
}

void BSCTask::HandleImplementWorking(const IPCMessage& message)
{
    m_implementWorking = message.Bytes()[IPC_HEADER_SIZE];
}

void BSCTask::HandleNoGPSDocumentationMessage(const IPCMessage& message)
{
    m_noGPSDocumentation = message.Bytes()[IPC_HEADER_SIZE];
    DebugHistoryLog(BSC_DebugHistory(), "STATUS - HandleNoGPSDocumentationMessage() - No GPS Doc -> %u",
                    std::uint32_t(m_noGPSDocumentation));
}

void BSCTask::HandleBoundaryCollectionMessage(const IPCMessage& message)
{
    m_boundaryHolder = static_cast<BoundaryCollectionHandle*>(PointerAt(message, kBoundaryHolderAt));
    LoadBoundaries(m_currentFieldId);
    if (m_state == BSC_STATE_START_FROM_FIX)
        m_state = BSC_STATE_START_FROM_BOUNDARIES;
}

void BSCTask::HandleBoundaryRecordingState(const IPCMessage& message)
{
    std::memcpy(m_recordingState.data(), message.Bytes(), m_recordingState.size());
}

std::uint32_t BSCTask::RecordingStateWord() const
{
    std::uint32_t word = 0;
    std::memcpy(&word, m_recordingState.data() + kRecordingStateAt, 4);
    return word;
}

std::uint32_t BSCTask::RecordingSide() const
{
    std::uint32_t word = 0;
    std::memcpy(&word, m_recordingState.data() + kRecordingSideAt, 4);
    return word;
}

std::uint32_t BSCTask::LoadBoundaries(const BDC_ERID& fieldId)
{
    DebugHistoryLog(BSC_DebugHistory(), "BSCTask::LoadBoundaries");
    if (m_boundaryInterface == nullptr)
        return SC_FAIL;
    m_boundaryInterface->ClearBoundaries();
    if (m_boundaryInterface->InitializeAndLoadBoundaries(m_boundaryHolder, fieldId, m_localProjection.get()) !=
        SC_SUCCESS) {
        DebugHistoryLog(BSC_DebugHistory(), "BSCTask::LoadBoundaries - Failed to load boundaries!");
        return SC_FAIL;
    }
    BoundaryLinesOf(fieldId);
    return SC_SUCCESS;
}

void BSCTask::HandleConfigUpdate(const IPCMessage& message)
{
    m_configSeen = false;
    m_runTimeArmed = false;
    m_configUpdate = UpdateOf(message);
    m_haveConfigUpdate = PointerAt(message, kUpdateObjectAt) != nullptr;
    m_configSupersededLogged = false;
    if (!m_haveConfigUpdate)
        return;
    ClearDiagnosticsRecord();
    UpdateImplementInfo(message);
    m_configSeen = true;
}

void BSCTask::HandleRunTimeUpdate(const IPCMessage& message)
{
    if (m_available && m_configSeen && m_runTimeArmed && m_runTimeSeen) {
        auto* dataFDSRRunTime = static_cast<FDSRRunTimeDataObject*>(PointerAt(message, kUpdateObjectAt));
        NRV_ASSERT(dataFDSRRunTime != NULL, kSource);
        if (dataFDSRRunTime != nullptr) {
            if (m_model == nullptr || !m_model->valid) {
                DebugHistoryLog(BSC_DebugHistory(), "BSC - Invalid bsc data object.\n");
            } else if (ConfigCopyIsCurrent(FDSRConfigDataObjectReader(m_configUpdate.data()))) {
                if (UpdateSectionStatus(m_model.get(), dataFDSRRunTime) != SC_SUCCESS)
                    DebugHistoryLog(BSC_DebugHistory(), "BSC - Unable to update section status.\n");
                if (SendArmedIndicators() != SC_SUCCESS)
                    DebugHistoryLog(BSC_DebugHistory(), "BSC - Unable to update section armed indicators.\n");
                if (SendApplyingIndicators() != SC_SUCCESS)
                    DebugHistoryLog(BSC_DebugHistory(), "BSC - Unable to update section applying indicators.\n");
            }
        }
    }
    m_runTimeSeen = true;
    if (m_configSeen)
        m_runTimeArmed = true;
}

void BSCTask::HandleTimer(const IPCMessage& message)
{
    switch (message.Word(IPC_HEADER_SIZE)) {
    case STEP_TIMER_ID:
        if (m_model != nullptr && m_model->valid && m_gpsLossState != BSC_GPS_LOST) {
            if (m_state == BSC_STATE_SUSPENDED)
                m_state = BSC_STATE_RUNNING;
        } else if (m_state == BSC_STATE_RUNNING) {
            m_state = BSC_STATE_SUSPENDED;
        }
        StepStateMachine();
        SendDiagnostics();
        break;
    case GPS_LOSS_TIMER_ID:
        m_gpsLossTimer.Stop();
        m_gpsLossState = BSC_GPS_LOST;
        break;
    default: break;
    }
}

void BSCTask::StepStateMachine()
{
    switch (m_state) {
    case BSC_STATE_INITIAL:
        DebugHistoryLog(BSC_DebugHistory(), "Initialize state");
        if (m_bitMap != nullptr && m_boundaryInterface != nullptr) {
            m_bitMap->ClearBitMap();
            m_boundaryInterface->ClearBoundaries();
        }
        m_state = BSC_STATE_WAIT_FOR_FIELD;
        break;
    case BSC_STATE_WAIT_FOR_FIELD:
        if (SpatialCatalogManager::GetInstance().IsCatalogLoaded() && (!m_lastFieldId.IsUndefined() || m_available))
            m_state = BSC_STATE_START_FROM_FILE;
        break;
    case BSC_STATE_START_FROM_FILE:
    case BSC_STATE_START_FROM_BOUNDARIES:
    case BSC_STATE_START_FROM_FIX: FindStartPoint(); break;
    case BSC_STATE_LOAD_BOUNDARIES:
        LoadBoundaries(m_currentFieldId);
        m_state = BSC_STATE_LOAD_COVERAGE;
        break;
    case BSC_STATE_LOAD_COVERAGE:
        LoadCoverage(m_currentFieldId);
        m_state = BSC_STATE_SUSPENDED;
        break;
    case BSC_STATE_RUNNING: break;
    case BSC_STATE_SUSPENDED: SuspendSections(); break;
    default: break;
    }
}
