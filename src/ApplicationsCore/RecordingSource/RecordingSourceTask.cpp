#include "RecordingSource/RecordingSourceTask.hpp"

#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 1100;
constexpr IPCId_T kDiagnosticsQueueId = 0x04020007;
constexpr IPCId_T kMapLoggingQueueId = 0x04020003;
constexpr IPCId_T kFDSRQueueId = 0x04020006;

// The types this task produces; a consumer that registers late gets the last
// one sent at once.
constexpr std::uint32_t kProducedTypes[] = {
    MT_RECORD_STATE,
    MT_RECORDING_SOURCE_SELECTION,
    MT_MANUAL_BUTTON_ENABLED,
    MT_RECORDING_SOURCE_AVAILABILITY,
    MT_RECORDING_SOURCE_SELECTION_ENABLED,
    MT_WORK_STATUS,
    MT_DOCUMENTATION_READY,
    MT_NO_GPS_DOCUMENTATION,
};

struct Subscription {
    const char* producer;
    std::uint32_t type;
};
const Subscription kSubscriptions[] = {
    {"AcRcSUIQ", MT_WORK_STATUS},
    {"AcRcSUIQ", MT_RECORDING_SOURCE_SELECTION},
    {"AcRcSUIQ", MT_NO_GPS_MONITOR_MODE_SELECTION},
    {"FdImplementInterfacesQ", MT_IMPLEMENT_RECORDING_COMMAND},
    {"FdImplementInterfacesQ", MT_IMPLEMENT_CONTROLLER_TYPE},
    {"FdMapLoggingQ", MT_RECORD_BLOCK_STATUS},
    {"FdFDSRQ", MT_RECORD_BLOCK_STATUS},
    {"AcBPMQ", MT_WORK_STATUS},
    {"AcPerfDataQ", MT_IMPLEMENT_CAN_OR_CCD_STATUS},
    {"AcPerfDataQ", MT_IMPLEMENT_SWITCH_STATE},
};

void RecordingSourceTaskMain(void*)
{
    RecordingSourceTask task;
    task.Run();
}

// The queue of one of the two block producers; 0 when it does not exist.
std::uint32_t ProducerQueue(IPCId_T id)
{
    const char* name = IPCGetObjectName(id);
    return name != nullptr ? MsgQFindByName(name) : MSGQ_NULL_ID;
}

std::uint8_t Bit(bool value) { return value ? 1 : 0; }

}  // namespace

DebugHistory& RecordingSourceLog()
{
    static DebugHistory history("Recording Source", 1024, false, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

std::uint32_t RecordingSourceTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_RECORD_SOURCE_MAIN), CompMaskHigh(COMP_RECORD_SOURCE_MAIN),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &RecordingSourceTaskMain, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

const RecordingSourceTask::Handler RecordingSourceTask::kHandlers[] = {
    {MT_IMPLEMENT_RECORDING_COMMAND, &RecordingSourceTask::HandleControllerWorkStatusMessage},
    {MT_IMPLEMENT_CONTROLLER_TYPE, &RecordingSourceTask::HandleControllerOnlineStatusMessage},
    {MT_RECORD_BLOCK_STATUS, &RecordingSourceTask::HandleRecordBlockStatusMessage},
    {MT_IMPLEMENT_CAN_OR_CCD_STATUS, &RecordingSourceTask::HandleImplementCANorCCDMessage},
    {MT_IMPLEMENT_SWITCH_STATE, &RecordingSourceTask::HandleImplementSwitchMessage},
    {MT_WORK_STATUS, &RecordingSourceTask::HandleManualRecordingEventMessage},
    {MT_RECORDING_SOURCE_SELECTION, &RecordingSourceTask::HandleNewRecordingSourceMessage},
    {MT_NO_GPS_MONITOR_MODE_SELECTION, &RecordingSourceTask::HandleNoGPSMonitorModeSelection},
};

RecordingSourceTask::RecordingSourceTask()
    : IPCAppsDataStatusTaskBase(COMP_RECORD_SOURCE_MAIN, QUEUE_DEPTH, 1, "AcRcSQ", -1, MAX_MESSAGE_SIZE),
      m_diagnostics(kDiagnosticsQueueId)
{
}

RecordingSourceTask::~RecordingSourceTask() = default;

std::uint32_t RecordingSourceTask::InitializeTask()
{
    DebugHistoryLog(RecordingSourceLog(), "BL - Initialize()");
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    AddSimpleDataMessageTypes(kProducedTypes, std::uint32_t(std::size(kProducedTypes)));
    for (const Subscription& s : kSubscriptions)
        RegisterForSimpleData(s.producer, s.type, 0);
    return status;
}

void RecordingSourceTask::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void RecordingSourceTask::Start()
{
    DebugHistoryLog(RecordingSourceLog(), "BL - Start()");
    IPCAppsDataStatusTaskBase::Start();
    m_current.DocumentationReady = 0;
    m_current.NoGPSMonitorMode = 0;
    m_current.GPSPresent = 0;
    if (SysMgrIsColdBoot()) {
        m_current = RecordingSourceStatus{};
        m_previous = RecordingSourceStatus{};
        m_storedSourcePending = false;
        m_current.SourceAvailability =
            RECORDING_SOURCE_MANUAL | RECORDING_SOURCE_IMPLEMENT_SWITCH | RECORDING_SOURCE_IMPLEMENT_SWITCH_INVERTED;
        m_current.SelectedSource = RECORDING_SOURCE_MANUAL;
        m_current.SourceSelectionEnabled = 1;
        UpdateRecordingSourceStatus(true);
        return;
    }
    // A warm start keeps the status but not what depended on a controller
    // or on the operator being at the button.
    constexpr std::uint32_t kDropped = RECORDING_SOURCE_AUTOMATIC | 0x2000;
    if (m_current.SelectedSource == RECORDING_SOURCE_AUTOMATIC || m_current.SelectedSource == 0x2000)
        m_current.SelectedSource = RECORDING_SOURCE_MANUAL;
    m_current.SourceAvailability &= ~kDropped;
    m_current.SourceStates &= ~(kDropped | RECORDING_SOURCE_MANUAL);
    m_current.SourceSelectionEnabled = 1;
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    SysMgrResetWatchdog(SMW_DATA_LOAD);
    // A missing record leaves the defaults, or what was read last time.
    m_contextStore.Load(true);
    if ((m_current.OverallBlockMask & RECORD_BLOCK_NO_POSITION) == 0) {
        m_current.NoGPSMonitorMode = 0;
        m_current.GPSPresent = 1;
    } else {
        m_current.NoGPSMonitorMode = m_context.GetNoGPSMonitorMode();
        m_current.GPSPresent = 0;
    }
    DebugHistoryLog(RecordingSourceLog(), "BL - AppsDataIsReadyToUse() - Context Source %u - Current Source %u\n",
                    m_context.GetSource(), m_current.SelectedSource);
    DebugHistoryLog(RecordingSourceLog(),
                    "BL - AppsDataIsReadyToUse() - Context No GPS Monitor Mode %u - Current No GPS Monitor Mode %u\n",
                    m_context.GetNoGPSMonitorMode(), m_current.NoGPSMonitorMode);
    m_storedSourcePending = true;
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::AppsDataIsNotSafeToUse()
{
    SysMgrResetWatchdog(SMW_DATA_UNLOAD);
    bool changed = false;
    if (m_current.SelectedSource != m_context.GetSource() && m_context.SetSource(m_current.SelectedSource))
        changed = true;
    if (m_current.NoGPSMonitorMode != m_context.GetNoGPSMonitorMode()) {
        m_context.SetNoGPSMonitorMode(m_current.NoGPSMonitorMode);
        changed = true;
    }
    if (changed)
        m_contextStore.Save(true);
    SysMgrResetWatchdog(SMW_DATA_UNLOAD);
    DebugHistoryLog(RecordingSourceLog(), "BL - AppsDataIsNotSafeToUse() - Context Source %u - Current Source %u\n",
                    m_context.GetSource(), m_current.SelectedSource);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void RecordingSourceTask::SetStateBit(std::uint32_t bit, bool set)
{
    if (set)
        m_current.SourceStates |= bit;
    else
        m_current.SourceStates &= ~bit;
}

void RecordingSourceTask::HandleControllerWorkStatusMessage(const IPCMessage& message)
{
    SetStateBit(RECORDING_SOURCE_AUTOMATIC, message.As<IPCUInt8Message>().Value != 0);
    DebugHistoryLog(RecordingSourceLog(), "BL - HandleControllerWorkStatusMessage() - Auto Work State %u ",
                    Bit((m_current.SourceStates & RECORDING_SOURCE_AUTOMATIC) != 0));
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleControllerOnlineStatusMessage(const IPCMessage& message)
{
    const auto m = message.As<ImplementControllerTypeMessage>();
    if (m.QBCANOnline != 0) {
        m_current.SourceAvailability |= RECORDING_SOURCE_AUTOMATIC;
        m_current.SourceSelectionEnabled = 0;
        if (m_current.SelectedSource != RECORDING_SOURCE_AUTOMATIC) {
            m_current.SelectedSource = RECORDING_SOURCE_AUTOMATIC;
            SetStateBit(RECORDING_SOURCE_AUTOMATIC, false);
        }
    } else if (m.RS232Online != 0) {
        m_current.SourceAvailability |= RECORDING_SOURCE_AUTOMATIC;
        m_current.SourceSelectionEnabled = 1;
        if (m_current.SelectedSource == RECORDING_SOURCE_MANUAL) {
            m_current.SelectedSource = RECORDING_SOURCE_AUTOMATIC;
            SetStateBit(RECORDING_SOURCE_AUTOMATIC, false);
        }
    } else {
        m_current.SourceAvailability &= ~RECORDING_SOURCE_AUTOMATIC;
        SetStateBit(RECORDING_SOURCE_AUTOMATIC, false);
        m_current.SourceSelectionEnabled = 1;
        if (m_current.SelectedSource == RECORDING_SOURCE_AUTOMATIC) {
            m_current.SourceAvailability |= RECORDING_SOURCE_MANUAL;
            SetStateBit(RECORDING_SOURCE_MANUAL, false);
            m_current.SelectedSource = RECORDING_SOURCE_MANUAL;
        }
    }
    DebugHistoryLog(RecordingSourceLog(),
                    "BL - HandleControllerOnlineStatusMessage() - QB CAN %u - RS232 %u - Source %u", m.QBCANOnline,
                    m.RS232Online, m_current.SelectedSource);
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleRecordBlockStatusMessage(const IPCMessage& message)
{
    const std::uint32_t sender = message.SenderQueueId();
    const std::uint32_t bits = message.Word(20);
    // A queue that does not exist (id 0) matches no sender.
    const std::uint32_t mapLogging = ProducerQueue(kMapLoggingQueueId);
    if (mapLogging != MSGQ_NULL_ID && sender == mapLogging) {
        m_current.OverallBlockMask = (m_current.OverallBlockMask & ~RECORD_BLOCK_MAP_LOGGING) | bits;
        if ((m_current.OverallBlockMask & RECORD_BLOCK_NO_POSITION) == 0) {
            m_current.GPSPresent = 1;
            m_current.NoGPSMonitorMode = 0;
        } else {
            m_current.GPSPresent = 0;
        }
    } else {
        const std::uint32_t documentation = ProducerQueue(kFDSRQueueId);
        if (documentation != MSGQ_NULL_ID && sender == documentation)
            m_current.OverallBlockMask = (m_current.OverallBlockMask & ~RECORD_BLOCK_DOCUMENTATION) | bits;
    }
    m_current.DocumentationReady =
        Bit((m_current.OverallBlockMask & (RECORD_BLOCK_NO_TASK | RECORD_BLOCK_NO_FIELD)) == 0);
    DebugHistoryLog(RecordingSourceLog(),
                    "BL - HandleRecordBlockStatusMessage() - QID %u - QID Block 0x%02X - Overall Block 0x%02X", sender,
                    bits, m_current.OverallBlockMask);
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleImplementCANorCCDMessage(const IPCMessage& message)
{
    const auto m = message.As<RecordingSourceMasksMessage>();
    constexpr std::uint32_t kSignals = RECORDING_SOURCE_WORK_STATE_SIGNALS;
    m_current.SourceAvailability = (m_current.SourceAvailability & ~kSignals) | (m.Availability & kSignals);
    m_current.SourceStates = (m_current.SourceStates & ~kSignals) | (m.States & kSignals);
    DebugHistoryLog(RecordingSourceLog(),
                    "BL - HandleImplementCANorCCDMessage() - Source Availability 0x%04X - Source States 0x%04X",
                    m_current.SourceAvailability, m_current.SourceStates);
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleImplementSwitchMessage(const IPCMessage& message)
{
    const std::uint8_t state = message.As<IPCUInt8Message>().Value;
    DebugHistoryLog(RecordingSourceLog(), "BL - HandleImplementSwitchMessage() - Switch State %u", state);
    SetStateBit(RECORDING_SOURCE_IMPLEMENT_SWITCH, state != 0);
    SetStateBit(RECORDING_SOURCE_IMPLEMENT_SWITCH_INVERTED, state == 0);
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleManualRecordingEventMessage(const IPCMessage& message)
{
    SetStateBit(RECORDING_SOURCE_MANUAL, message.As<IPCUInt8Message>().Value != 0);
    DebugHistoryLog(RecordingSourceLog(), "BL - HandleManualRecordingEventMessage() - Manual Work State %u",
                    Bit((m_current.SourceStates & RECORDING_SOURCE_MANUAL) != 0));
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleNewRecordingSourceMessage(const IPCMessage& message)
{
    const std::uint32_t source = message.Word(20);
    DebugHistoryLog(RecordingSourceLog(), "BL - HandleNewRecordingSourceMessage() - Selected Source %u", source);
    m_storedSourcePending = false;
    if (source == m_current.SelectedSource)
        return;
    m_current.SelectedSource = source;
    // Manual recording always starts stopped.
    if (source == RECORDING_SOURCE_MANUAL)
        SetStateBit(RECORDING_SOURCE_MANUAL, false);
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::HandleNoGPSMonitorModeSelection(const IPCMessage& message)
{
    m_current.NoGPSMonitorMode = message.As<IPCUInt8Message>().Value;
    DebugHistoryLog(RecordingSourceLog(), "BL - HandleNoGPSMonitorModeSelection() - No GPS Monitor Mode %d",
                    int(m_current.NoGPSMonitorMode));
    UpdateRecordingSourceStatus(false);
}

void RecordingSourceTask::ProcessNewSource()
{
    if (!m_storedSourcePending)
        return;
    if ((m_current.SourceAvailability & RECORDING_SOURCE_AUTOMATIC) != 0) {
        m_storedSourcePending = false;
        DebugHistoryLog(RecordingSourceLog(), "BL - ProcessNewSource() - AUTO source detected - throwing away context");
    }
    const std::uint32_t stored = m_context.GetSource();
    for (std::uint32_t n = 0; n <= 17 && m_storedSourcePending; ++n) {
        const std::uint32_t bit = 1u << n;
        if ((m_current.SourceAvailability & bit) != 0 && bit == stored) {
            m_storedSourcePending = false;
            m_current.SelectedSource = bit;
        }
    }
    DebugHistoryLog(RecordingSourceLog(), "BL - ProcessNewSource() - Context Source %u - Selected Source %u", stored,
                    m_current.SelectedSource);
}

bool RecordingSourceTask::EvaluateRecordingEnabled()
{
    const std::uint32_t blocks = m_current.OverallBlockMask;
    const std::uint32_t others = blocks & ~RECORD_BLOCK_OPERATIONS_COMPLETE;
    bool enabled = false;
    if ((blocks & (RECORD_BLOCK_NO_TASK | RECORD_BLOCK_NO_FIELD)) == 0) {
        // One complete operation is required, and nothing may block.
        if ((blocks & RECORD_BLOCK_OPERATIONS_COMPLETE) != 0) {
            std::uint32_t rest = others;
            if (m_current.NoGPSMonitorMode != 0)
                rest &= ~RECORD_BLOCK_NO_POSITION;
            enabled = rest == 0;
        }
    } else {
        // Without a task, recording needs a moving machine with a position
        // and apps data; the field and the card play no part.
        enabled = (blocks & 0x001E) == RECORD_BLOCK_NO_TASK;
    }
    m_current.RecordingEnabled = Bit(enabled);
    const bool working = (m_current.SourceStates & m_current.SelectedSource) != 0;
    return !enabled && working && (blocks & RECORD_BLOCK_NO_TASK) == 0 && others != RECORD_BLOCK_NOT_MOVING;
}

void RecordingSourceTask::PublishByte(std::uint32_t type, std::uint8_t value)
{
    auto m = IPCMakeMessage<IPCUInt8Message>(type);
    m.Value = value;
    PublishSimpleData(&m, 0, 0);
}

void RecordingSourceTask::PublishWord(std::uint32_t type, std::uint32_t value)
{
    auto m = IPCMakeMessage<IPCUInt32Message>(type);
    m.Value = value;
    PublishSimpleData(&m, 0, 0);
}

void RecordingSourceTask::PublishAvailability()
{
    auto m = IPCMakeMessage<RecordingSourceMasksMessage>(MT_RECORDING_SOURCE_AVAILABILITY);
    m.Availability = m_current.SourceAvailability;
    m.States = m_current.SourceStates;
    PublishSimpleData(&m, 0, 0);
}

void RecordingSourceTask::SendAlarmToUI(std::uint32_t alarm, std::uint8_t state)
{
    auto m = IPCMakeMessage<RecordingSourceFlagMessage>(MT_RECORDING_SOURCE_ALARM);
    m.Id = alarm;
    m.State = state;
    PublishSimpleData(&m, 0, 0);
    DebugHistoryLog(RecordingSourceLog(), "BL - SendAlarmToUI - Alarm %u - State %u", alarm, state);
}

void RecordingSourceTask::UpdateRecordingSourceStatus(bool force)
{
    ProcessNewSource();
    const bool alarmCondition = EvaluateRecordingEnabled();
    RecordingSourceStatus& c = m_current;
    const RecordingSourceStatus& p = m_previous;

    if (force || c.RecordingEnabled != p.RecordingEnabled)
        PublishByte(MT_RECORDING_ENABLED, c.RecordingEnabled);
    if (force || c.DocumentationReady != p.DocumentationReady)
        PublishByte(MT_DOCUMENTATION_READY, c.DocumentationReady);
    if (force || c.GPSPresent != p.GPSPresent)
        PublishByte(MT_RECORDING_GPS_PRESENT, c.GPSPresent);
    if (force || c.NoGPSMonitorMode != p.NoGPSMonitorMode)
        PublishByte(MT_NO_GPS_DOCUMENTATION, c.NoGPSMonitorMode);
    if (force || c.OverallBlockMask != p.OverallBlockMask)
        PublishWord(MT_RECORD_BLOCK_STATUS, c.OverallBlockMask);
    // The states alone do not make this go out, and neither does force.
    if (c.SourceAvailability != p.SourceAvailability)
        PublishAvailability();
    if (force || c.SourceSelectionEnabled != p.SourceSelectionEnabled)
        PublishByte(MT_RECORDING_SOURCE_SELECTION_ENABLED, c.SourceSelectionEnabled);
    if (force || c.SelectedSource != p.SelectedSource)
        PublishWord(MT_RECORDING_SOURCE_SELECTION, c.SelectedSource);

    c.ManualButtonEnabled = c.SelectedSource == RECORDING_SOURCE_MANUAL ? c.RecordingEnabled : 0;
    if (force || c.ManualButtonEnabled != p.ManualButtonEnabled) {
        PublishByte(MT_MANUAL_BUTTON_ENABLED, c.ManualButtonEnabled);
        DebugHistoryLog(RecordingSourceLog(), "BL - UpdateRecordingSourceStatus() - Manual Button Enabled %u",
                        c.ManualButtonEnabled);
    }

    const bool working = (c.SourceStates & c.SelectedSource) != 0;
    const bool wasWorking = (p.SourceStates & p.SelectedSource) != 0;
    if (force || working != wasWorking)
        PublishByte(MT_WORK_STATUS, Bit(working));

    c.RecordState = Bit(working && c.RecordingEnabled != 0);
    if (force || c.RecordState != p.RecordState) {
        PublishByte(MT_RECORD_STATE, c.RecordState);
        auto flag = IPCMakeMessage<RecordingSourceFlagMessage>(MT_DIAGNOSTIC_STATUS_FLAG);
        flag.Id = DIAGNOSTIC_FLAG_RECORDING_SOURCE;
        flag.State = Bit(c.RecordState == 0);
        m_diagnostics.SendMessage(&flag, 0, 0);
    }

    c.Alarm = alarmCondition ? RECORDING_SOURCE_ALARM_BLOCKED : 0;
    if (c.Alarm != p.Alarm) {
        if (p.Alarm != 0)
            SendAlarmToUI(p.Alarm, 0);
        if (c.Alarm != 0)
            SendAlarmToUI(c.Alarm, 1);
    }

    m_previous = m_current;
    DebugHistoryLog(RecordingSourceLog(),
                    "BL - UpdateRecordingSourceStatus() - Source %u - Block 0x%02X - Work State %u - Record State %u",
                    c.SelectedSource, c.OverallBlockMask, Bit(working), c.RecordState);
}
