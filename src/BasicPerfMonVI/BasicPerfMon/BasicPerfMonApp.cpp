#include "BasicPerfMon/BasicPerfMonApp.hpp"

#include <cstring>
#include <new>

#include "BasicPerfMon/BPMPool.hpp"
#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "CSDR/CSDRIds.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsDefaults.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "IPC/IPCSerialize.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "VIAPI/VIAPI.hpp"

namespace bpm = kx3::bpm;

namespace {

constexpr std::uint32_t kTaskId = 4200;
constexpr int kConnectingInstance = 1;
constexpr std::uint32_t kReceiverTaskId = 2200;
constexpr std::uint32_t kReceiverDepth = 100;
constexpr std::uint32_t kWidthRepresentation = 20;
constexpr double kInitialWidthFeet = 25.0;
constexpr std::uint32_t kManualSource = 0x1;
constexpr std::uint32_t kImplementSwitchSource = 0x2;
constexpr std::uint32_t kWorkStateSource = 0x20;
constexpr std::uint32_t kInvertedWorkStateSource = 0x40;
// The sources the performance data task reports.
constexpr std::uint32_t kPerformanceDataSources = 0x3FF9C;
constexpr std::uint8_t kTractorControllerFunction = 0x86;
constexpr std::uint32_t kWorkingSetMark = 2;
constexpr std::uint32_t kSourceCount = 18;
constexpr std::int64_t kLimitWarningBelow = 20;

// The work-state source of each list index.
constexpr std::uint32_t kSourceBits[kSourceCount] = {0x1,   0x2,   0x4,    0x8,    0x10,   0x20,
                                                     0x40,  0x80,  0x100,  0x200,  0x400,  0x800,
                                                     0x1000, 0x4000, 0x8000, 0x10000, 0x20000, 0x2000};


constexpr const char* kSettingsFile = "PerformanceData.sdm";
constexpr const char* kSettingsSection = "BasicPerfMonData";
constexpr const char* kFunctionKeys[8] = {"FunctionIndex1", "FunctionIndex2", "FunctionIndex3", "FunctionIndex4",
                                          "FunctionIndex5", "FunctionIndex6", "FunctionIndex7", "FunctionIndex8"};

struct Subscription {
    const char* producer;
    std::uint32_t type;
    bool common;
};
constexpr Subscription kSubscriptions[] = {
    {"AcGpsDecodeQ", MT_SYSTEM_GPS_DATA, true},
    {"AcDataRulesQ", MT_MACHINE_IMPLEMENT_TYPE, false},
    {"AcDataRulesQ", MT_PD_IMPLEMENT_WIDTH, false},
    {"AcRcSQ", MT_MANUAL_BUTTON_ENABLED, false},
    {"AcRcSQ", MT_WORK_STATUS, false},
    {"AcPerfDataQ", MT_PD_GROUND_SPEED, false},
    {"AcPerfDataQ", MT_PERF_DATA_SPEED, false},
    {"AcPerfDataQ", MT_PD_REAR_PTO_SPEED, false},
    {"AcPerfDataQ", MT_PD_FRONT_PTO_SPEED, false},
    {"AcPerfDataQ", MT_PD_WHEEL_SLIP, false},
    {"AcPerfDataQ", MT_PD_AVERAGE_FUEL_RATE, false},
    {"AcPerfDataQ", MT_PD_FUEL_PER_AREA, false},
    {"AcPerfDataQ", MT_PD_PRODUCTIVITY, false},
    {"AcPerfDataQ", MT_PD_CURRENT_AREA, false},
    {"AcPerfDataQ", MT_PD_TOTAL_DISTANCE, false},
    {"AcPerfDataQ", MT_PD_AVERAGE_PRODUCTIVITY, false},
    {"AcPerfDataQ", MT_PD_AVERAGE_FUEL_PER_AREA, false},
    {"AcPerfDataQ", MT_PD_AVERAGE_FUEL_ECONOMY, false},
    {"AcPerfDataQ", MT_PD_TOTAL_FUEL, false},
    {"AcPerfDataQ", MT_PD_AVERAGE_SPEED, false},
    {"AcPerfDataQ", MT_PD_IDLE_HOURS, false},
    {"AcPerfDataQ", MT_PD_ENGINE_HOURS, false},
    {"AcPerfDataQ", MT_PD_HOURS_SINCE_SERVICE, false},
    {"AcPerfDataQ", MT_PD_SERVICE_INTERVAL, false},
    {"AcPerfDataQ", MT_PD_RADAR_CONNECTED, false},
    {"AcPerfDataQ", MT_PD_RADAR_CALIBRATABLE, false},
    {"AcPerfDataQ", MT_PD_WHEEL_SLIP_CALIBRATION_RESULT, false},
    {"AcPerfDataQ", MT_PD_CALIBRATION_ENABLED, false},
    {"AcPerfDataQ", MT_PD_RADAR_CALIBRATION_RESULT, false},
    {"AcPerfDataQ", MT_PD_OTHER_GROUND_SPEED, false},
    {"AcPerfDataQ", MT_IMPLEMENT_CAN_OR_CCD_STATUS, false},
    {"AcPerfDataQ", MT_IMPLEMENT_SWITCH_STATE, false},
};

// A number in pointer form at byte 20 (or 24 and on for the speeds).
bool ReadNumber(const IPCMessage& message, std::size_t offset, VariableNumber& number)
{
    std::uint8_t bytes[PD_NUMBER_SIZE] = {};
    if (offset + sizeof bytes > message.Size())
        return false;
    std::memcpy(bytes, message.Bytes() + offset, sizeof bytes);
    IPCSerialize serialize(bytes, sizeof bytes);
    return VariableNumberIPCHelper::DeserializeByPointer(&serialize, &number) == SC_SUCCESS;
}

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

float FloatAt(const IPCMessage& message, std::size_t offset)
{
    float value = 0;
    if (offset + 4 <= message.Size())
        std::memcpy(&value, message.Bytes() + offset, 4);
    return value;
}

double DoubleAt(const IPCMessage& message, std::size_t offset)
{
    double value = 0;
    if (offset + 8 <= message.Size())
        std::memcpy(&value, message.Bytes() + offset, 8);
    return value;
}

}  // namespace

DebugHistory& BasicPerfMonLog()
{
    static DebugHistory history("BasicPerfMonApp", 1024, false, true);
    return history;
}

const BasicPerfMonApp::Handler BasicPerfMonApp::kHandlers[] = {
    {MT_PD_REPUBLISH, &BasicPerfMonApp::OnRepublish},
    {MT_BPM_CONNECTED, &BasicPerfMonApp::OnConnected},
    {MT_BPM_LANGUAGE, &BasicPerfMonApp::OnLanguage},
    {MT_PD_GROUND_SPEED, &BasicPerfMonApp::OnGroundSpeed},
    {MT_PERF_DATA_SPEED, &BasicPerfMonApp::OnWheelSpeed},
    {MT_IMPLEMENT_CAN_OR_CCD_STATUS, &BasicPerfMonApp::OnSwitchStates},
    {MT_IMPLEMENT_SWITCH_STATE, &BasicPerfMonApp::OnImplementSwitch},
    {MT_WORK_STATUS, &BasicPerfMonApp::OnRecordingSourceWork},
    {MT_MANUAL_BUTTON_ENABLED, &BasicPerfMonApp::OnImplementSwitchEnable},
    {MT_PD_REAR_PTO_SPEED, &BasicPerfMonApp::OnPTOSpeed},
    {MT_PD_FRONT_PTO_SPEED, &BasicPerfMonApp::OnPTOSpeed},
    {MT_PD_AVERAGE_FUEL_RATE, &BasicPerfMonApp::OnNumber},
    {MT_PD_CURRENT_AREA, &BasicPerfMonApp::OnNumber},
    {MT_PD_PRODUCTIVITY, &BasicPerfMonApp::OnNumber},
    {MT_PD_FUEL_PER_AREA, &BasicPerfMonApp::OnNumber},
    {MT_PD_TOTAL_DISTANCE, &BasicPerfMonApp::OnNumber},
    {MT_PD_AVERAGE_PRODUCTIVITY, &BasicPerfMonApp::OnNumber},
    {MT_PD_AVERAGE_FUEL_PER_AREA, &BasicPerfMonApp::OnNumber},
    {MT_PD_AVERAGE_FUEL_ECONOMY, &BasicPerfMonApp::OnNumber},
    {MT_PD_TOTAL_FUEL, &BasicPerfMonApp::OnNumber},
    {MT_PD_AVERAGE_SPEED, &BasicPerfMonApp::OnNumber},
    {MT_PD_ENGINE_HOURS, &BasicPerfMonApp::OnFloat},
    {MT_PD_IDLE_HOURS, &BasicPerfMonApp::OnFloat},
    {MT_PD_WHEEL_SLIP, &BasicPerfMonApp::OnWheelSlip},
    {MT_BPM_USER_EVENT, &BasicPerfMonApp::OnUserEvent},
    {MT_PD_HOURS_SINCE_SERVICE, &BasicPerfMonApp::OnCounterMessage},
    {MT_PD_RADAR_CALIBRATION_RESULT, &BasicPerfMonApp::OnRadarCalibrationResult},
    {MT_PD_WHEEL_SLIP_CALIBRATION_RESULT, &BasicPerfMonApp::OnWheelSlipCalibrationResult},
    {MT_PD_RADAR_CONNECTED, &BasicPerfMonApp::OnRadarConnected},
    {MT_PD_OTHER_GROUND_SPEED, &BasicPerfMonApp::OnOtherGroundSpeed},
    {MT_PD_SERVICE_INTERVAL, &BasicPerfMonApp::OnLimitMessage},
    {MT_PD_RADAR_CALIBRATABLE, &BasicPerfMonApp::OnRadarCalibratable},
    {MT_PD_CALIBRATION_ENABLED, &BasicPerfMonApp::OnCalibrationEnabled},
    {MT_PD_IMPLEMENT_WIDTH, &BasicPerfMonApp::OnSetupWidth},
    {MT_SYSTEM_GPS_DATA, &BasicPerfMonApp::OnSystemGPS},
    {MT_MACHINE_IMPLEMENT_TYPE, &BasicPerfMonApp::OnMachineType},
    {MT_TIMER_EXPIRED, &BasicPerfMonApp::OnTimer},
};

const BasicPerfMonApp::EventHandler BasicPerfMonApp::kEventHandlers[] = {
    {bpm::RadarConnected, &BasicPerfMonApp::OnRadarConnectedInput},
    {bpm::WorkButton, &BasicPerfMonApp::OnWorkButton},
    {bpm::AreaResetButton, &BasicPerfMonApp::OnAreaReset},
    {bpm::RadarStopButton, &BasicPerfMonApp::OnRadarStop},
    {bpm::RadarStartButton, &BasicPerfMonApp::OnRadarStart},
    {bpm::WheelSlipCalibrationButton, &BasicPerfMonApp::OnWheelSlipCalibration},
    {bpm::TotalsResetButton, &BasicPerfMonApp::OnTotalsReset},
    {bpm::DistanceResetButton, &BasicPerfMonApp::OnDistanceReset},
    {bpm::CounterResetButton, &BasicPerfMonApp::OnCounterReset},
    {bpm::CounterLimit, &BasicPerfMonApp::OnLimitInput},
    {bpm::SourceList, &BasicPerfMonApp::OnSourceChoice},
    {bpm::ImplementWidth, &BasicPerfMonApp::OnWidthInput},
    {bpm::FunctionList1, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList2, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList3, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList4, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList5, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList6, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList7, &BasicPerfMonApp::OnFunctionChoice},
    {bpm::FunctionList8, &BasicPerfMonApp::OnFunctionChoice},
};

BasicPerfMonApp::BasicPerfMonApp(std::uint8_t enabledValue)
    : IPCTaskBase(COMP_BPM_MAIN, QUEUE_DEPTH, 1, "AcBPMQ", -1, BPM_MAX_MESSAGE_SIZE),
      m_detectController(enabledValue != 1)
{
    m_implementWidth.SetValueWithUnitId(kWidthRepresentation, "ft", kInitialWidthFeet);
}

BasicPerfMonApp::~BasicPerfMonApp()
{
    JoinConnectingThread();
    // A task destroyed without its quit still ends its receiver, whose task
    // would otherwise run on and hand the stack's events to a gone client.
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
}

// --- Start, stop, quit ---

void BasicPerfMonApp::Start()
{
    DebugHistoryRegister(&BasicPerfMonLog());
    IPCTaskBase::Start();
    DebugPrintf("BPM: Start\n");
    for (NRVTimer* timer : {&m_blinkTimer, &m_detectTimer, &m_connectionTimer})
        timer->SetOwnerQueue(GetQueueId());
    // The search for a tractor controller takes up to 9 s of timers; the
    // system manager does not wait for it to report the task running.
    SetRunningFlag();
    if (!m_detectionDone) {
        m_detectAttempts = 0;
        m_detectTimer.Start(1, kDetectFirstMs, kDetectTimerId);
        return;
    }
    if (m_running)
        WarmRefresh();
}

void BasicPerfMonApp::DetectStep()
{
    if (!m_detectController) {
        m_detectionDone = true;
        EndDetection(0);
        return;
    }
    if (IsTECUPresent()) {
        m_detectionDone = true;
        EndDetection(1);
        return;
    }
    if (SysMgrIsSleepRequestActive()) {
        DebugPrintf("BPM: State Manager sleep request still active\n");
        EndDetection(2);
        return;
    }
    if (++m_detectAttempts < kDetectAttempts) {
        m_detectTimer.Start(1, kDetectRetryMs, kDetectTimerId);
        return;
    }
    m_detectionDone = true;
    DebugHistoryLog(BasicPerfMonLog(), "Retries exhausted, there is no TECU on the bus\n");
    EndDetection(0);
}

void BasicPerfMonApp::EndDetection(std::uint32_t result)
{
    if (result == 0) {
        DebugPrintf("BPM: No TECU found\n");
        InitializeAfterTECUDetection();
        return;
    }
    if (m_running)
        WarmRefresh();
}

bool BasicPerfMonApp::IsTECUPresent()
{
    const std::uint32_t nodes = ISOGetNumNodes();
    for (std::uint32_t i = 0; i < nodes && i < 254; ++i) {
        ISONodeEntry entry{};
        if (ISOGetNodeEntry(static_cast<std::uint8_t>(i), &entry) != 0)
            continue;
        if (entry.name.bytes[5] == kTractorControllerFunction && (entry.flags & kWorkingSetMark) != 0) {
            DebugPrintf("BPM: TECU FOUND\n");
            return true;
        }
    }
    return false;
}

void BasicPerfMonApp::InitializeAfterTECUDetection()
{
    DebugHistoryLog(BasicPerfMonLog(), "BasicPerfMonApp::InitializeAfterTECUDetection\n");
    if (!m_connectedOnce && m_receiver == nullptr)
        InitISO();
    m_reconnect = m_connectedOnce;
    if (m_reconnect)
        m_client.ForgetShownState();
    StartConnecting();
    // Connected once whatever the first connection comes to: its threads and
    // the receiver's callbacks outlive it, so a later start only reconnects.
    if (m_connecting != nullptr)
        m_connectedOnce = true;
}

void BasicPerfMonApp::InitISO()
{
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverTaskId, TASKDB_NO_INDEX, kReceiverDepth);
    if (m_receiver == nullptr)
        DebugPrintf("BPM: ERROR - couldn't spawn ISO receive task in InitISO\n");
    m_receiverId = ISOGetClientMsgQueue(m_receiver);
}

void BasicPerfMonApp::StartConnecting()
{
    JoinConnectingThread();
    m_connectionTimer.Start(1, kConnectionLimitMs, kConnectionTimerId);
    m_connecting = TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, kConnectingInstance, &ConnectingThread, 1, this);
    if (m_connecting == nullptr) {
        m_connectionTimer.Stop();
        DebugPrintf("BPM: ERROR - couldn't connect to VT.\n");
    }
}

// The connection runs here, away from the task's queue: the client's
// connection waits for the terminal, which may never come.
void BasicPerfMonApp::ConnectingThread(void* self)
{
    auto* app = static_cast<BasicPerfMonApp*>(self);
    const std::uint32_t result =
        app->m_reconnect ? app->m_client.Reconnect() : app->m_client.ConnectToVT(app->m_receiverId);
    auto message = IPCMakeMessage<IPCUInt32Message>(MT_BPM_CONNECTED);
    message.Value = result == 0 ? 1 : 0;
    MsgQSend(app->GetQueueId(), &message, sizeof message, MSGQ_WAIT_FOREVER, 0);
}

void BasicPerfMonApp::JoinConnectingThread()
{
    if (m_connecting == nullptr)
        return;
    WaitForThreadExit(m_connecting);
    m_connecting = nullptr;
}

void BasicPerfMonApp::OnConnected(const IPCMessage& message)
{
    JoinConnectingThread();
    m_connectionTimer.Stop();
    CompleteInitialization(message.Word(20) != 0);
}

void BasicPerfMonApp::CompleteInitialization(bool connected)
{
    if (!connected || GetState() == IPC_TASK_STOPPED || GetState() == IPC_TASK_QUIT) {
        DebugHistoryLog(BasicPerfMonLog(), "The client did not connect: the monitor stays idle\n");
        return;
    }
    m_connectedOnce = true;
    Subscribe(true);
    LoadSettings();
    m_currentSource = kManualSource;
    SelectSource(m_selectedSource, false);
    m_client.EnableObject(bpm::RadarOutputButton, false);
    m_client.EnableObject(bpm::TractorRadarButton, false);
    m_client.EnableObject(bpm::WheelSlipCalibrationButton, false);
    for (std::uint32_t n = 0; n < m_functionIndexes.size(); ++n)
        m_client.ShowFunctionIndex(n, m_functionIndexes[n]);
    m_running = true;
    WarmRefresh();
}

void BasicPerfMonApp::WarmRefresh()
{
    DebugHistoryLog(BasicPerfMonLog(), "The BPM is running, do the normal warm boot initialization\n");
    m_client.AssumeShownSources(0x61);
    m_client.UpdateSourceList(m_availableSources);
    m_client.UpdateLanguageAndUnits(m_client.TerminalLanguage().c_str(), true);
    m_limitWarned = false;
    CheckLimit();
    ShowAndPublishWidth();
    PublishByte(MT_PD_RADAR_OUTPUT, 1);
}

void BasicPerfMonApp::Subscribe(bool on)
{
    if (on == m_subscribed)
        return;
    m_subscribed = on;
    for (const Subscription& s : kSubscriptions) {
        if (!on)
            UnregisterFromProducer(s.producer, s.type);
        else if (s.common)
            RegisterForCommonDataUpdates(s.producer, s.type, 0);
        else
            RegisterForSimpleData(s.producer, s.type, 0);
    }
}

void BasicPerfMonApp::Stop()
{
    m_detectTimer.Stop();
    // A connection still on its way is given up: the stop must not wait
    // for a terminal.
    if (m_connecting != nullptr) {
        VIAPI_StopClient(&m_client.GetContext());
        JoinConnectingThread();
        m_connectionTimer.Stop();
    }
    if (m_running)
        SaveSettings();
    for (VariableNumber* width : {&m_implementWidth, &m_setupWidth})
        if (width->IsValid()) {
            const VariableNumber kept = *width;
            width->SetValueLike(0.0, kept);
        }
    if (m_running)
        m_client.ShowImplementWidth(m_currentSource == kImplementSwitchSource ? m_setupWidth : m_implementWidth,
                                    m_currentSource != kImplementSwitchSource);
    m_detectionDone = false;
    if (m_client.IsConnected())
        m_client.Pool().DeleteObjectPool();
    Subscribe(false);
    m_blinkTimer.Stop();
    IPCTaskBase::Stop();
}

void BasicPerfMonApp::Quit()
{
    m_detectTimer.Stop();
    if (m_connecting != nullptr) {
        VIAPI_StopClient(&m_client.GetContext());
        JoinConnectingThread();
        m_connectionTimer.Stop();
    }
    // The receiver goes also when the client never connected: its task
    // would otherwise outlive the stack it reads from.
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    m_receiver = nullptr;
    if (m_running) {
        m_client.Release();
        m_running = false;
        m_connectedOnce = false;
    }
    m_blinkTimer.Stop();
    IPCTaskBase::Quit();
}

// --- Settings ---

void BasicPerfMonApp::LoadSettings()
{
    ScopedSettingsFile file(SDOpenSharedData(1, FS_PATH_VEHICLE, "", kSettingsFile, 0, 0));
    if (!file)
        return;
    for (std::size_t n = 0; n < m_functionIndexes.size(); ++n)
        SDGetValue(file.Get(), kSettingsSection, kFunctionKeys[n], SD_TYPE_UNSIGNED, &m_functionIndexes[n], 1);
    SDGetValue(file.Get(), kSettingsSection, "SelectedSource", SD_TYPE_UNSIGNED, &m_selectedSource, 4);
    float width = 0;
    char units[20] = {};
    const bool haveWidth = SDGetValue(file.Get(), kSettingsSection, "ImplementWidth", SD_TYPE_FLOAT, &width, 4) != 0;
    const bool haveUnits =
        SDGetValue(file.Get(), kSettingsSection, "ImplementWidthUnits", SD_TYPE_STRING, units, sizeof units - 1) != 0;
    if (!haveWidth || !haveUnits)
        return;
    VariableNumber stored;
    stored.SetValueWithUnitId(kWidthRepresentation, units, width);
    if (!stored.IsValid()) {
        DebugHistoryLog(BasicPerfMonLog(), "LoadSettings - ImplementWidthUnits names no known unit, width kept\n");
        DebugPrintf("BPM: WARNING - ImplementWidthUnits \"%s\" names no known unit; the width stays as it was\n",
                    units);
        return;
    }
    stored.SetTargetUnitOfMeasureById(units);
    m_implementWidth = stored;
}

void BasicPerfMonApp::SaveSettings()
{
    // The file is the monitor's own: a vehicle without one gets it now, so
    // that the operator's choices are not lost.
    SettingsFile* handle = SDOpenSharedData(1, FS_PATH_VEHICLE, "", kSettingsFile, 1, 0);
    if (handle == nullptr)
        handle = SDCreateSharedData(1, FS_PATH_VEHICLE, "", kSettingsFile, 0);
    ScopedSettingsFile file(handle);
    if (!file)
        return;
    for (std::size_t n = 0; n < m_functionIndexes.size(); ++n)
        SDSetValue(file.Get(), kSettingsSection, kFunctionKeys[n], SD_TYPE_UNSIGNED, &m_functionIndexes[n], 1);
    SDSetValue(file.Get(), kSettingsSection, "SelectedSource", SD_TYPE_UNSIGNED, &m_selectedSource, 4);
    const UnitOfMeasure* unit = m_implementWidth.GetTargetUnitOfMeasure();
    // Converted only when it must be: a width typed in feet stays the
    // number typed.
    double value = m_implementWidth.GetSourceValue();
    if (unit != nullptr && unit != m_implementWidth.GetSourceUnitOfMeasure())
        m_implementWidth.GetValueInUnit(&value, unit->GetDomainId());
    const auto width = static_cast<float>(value);
    SDSetValue(file.Get(), kSettingsSection, "ImplementWidth", SD_TYPE_FLOAT, &width, 4);
    if (unit != nullptr) {
        const std::string& id = unit->GetDomainId();
        SDSetValue(file.Get(), kSettingsSection, "ImplementWidthUnits", SD_TYPE_STRING, id.c_str(),
                   static_cast<std::uint32_t>(id.size()));
    }
}

// --- Sources and work state ---

void BasicPerfMonApp::SelectSource(std::uint32_t bit, bool store)
{
    if ((m_availableSources & bit) == 0 || bit == 0)
        return;
    const std::uint32_t old = m_currentSource;
    m_currentSource = bit;
    if (store)
        m_selectedSource = bit;
    if (bit == old)
        return;
    const bool workButton = bit == kManualSource || (bit == kImplementSwitchSource && m_implementSwitchEnable != 0);
    m_client.EnableObject(bpm::WorkButton, workButton);
    if (bit == kManualSource)
        m_workStates &= ~kManualSource;
    if (bit == kImplementSwitchSource || old == kImplementSwitchSource)
        ShowAndPublishWidth();
    UpdateWorkingState();
    m_client.SelectSourceItem(bit);
}

void BasicPerfMonApp::SetSourceAvailable(std::uint32_t bit, bool available)
{
    const std::uint32_t before = m_availableSources;
    m_availableSources = available ? before | bit : before & ~bit;
    if (m_availableSources == before)
        return;
    m_client.UpdateSourceList(m_availableSources);
    if (available && bit == m_selectedSource)
        SelectSource(bit, false);
}

void BasicPerfMonApp::SetWorkState(std::uint32_t bit, bool on)
{
    DebugHistoryLog(BasicPerfMonLog(), "Source is  %d, workState is %d\n", static_cast<int>(bit), on ? 1 : 0);
    m_workStates = on ? m_workStates | bit : m_workStates & ~bit;
    if (bit == m_currentSource)
        UpdateWorkingState();
}

void BasicPerfMonApp::UpdateWorkingState()
{
    const bool working = (m_workStates & m_currentSource) != 0;
    if (working == m_working)
        return;
    m_working = working;
    if (!working) {
        m_blinkTimer.Stop();
        m_client.SetWorkLamp(bpm::LampOff);
    } else {
        m_blinkTimer.Start(2, kBlinkPeriodMs, kBlinkTimerId);
        m_lampDim = false;
        m_client.SetWorkLamp(bpm::LampOn);
    }
    PublishByte(MT_PD_RECORDING, working ? 1 : 0);
}

// --- Counter and limit ---

void BasicPerfMonApp::CheckLimit()
{
    // In 64 bits with signs: a counter near 2^32 must not wrap into a
    // difference below 20.
    const std::int64_t left = static_cast<std::int64_t>(m_limit) - static_cast<std::int64_t>(m_counter);
    if (m_limit == 0 || left >= kLimitWarningBelow || m_limitWarned)
        return;
    m_client.ShowLimitWarning(left <= 0);
    m_limitWarned = true;
}

void BasicPerfMonApp::HandleCounter(std::uint32_t counter)
{
    m_client.ShowCounter(counter);
    m_counter = counter;
    CheckLimit();
}

void BasicPerfMonApp::NewLimit(std::uint32_t limit, bool check)
{
    m_limit = limit;
    m_client.ShowLimit(limit);
    if (check)
        CheckLimit();
}

// --- Implement width ---

void BasicPerfMonApp::ShowAndPublishWidth()
{
    const bool setup = m_currentSource == kImplementSwitchSource;
    const VariableNumber& width = setup ? m_setupWidth : m_implementWidth;
    m_client.ShowImplementWidth(width, !setup);
    if (!width.IsValid())
        return;
    PerformanceNumberMessage message{};
    message.header.MessageType = MT_PD_IMPLEMENT_WIDTH;
    message.header.MessageLength = sizeof message;
    IPCSerialize serialize(message.number, sizeof message.number);
    VariableNumberIPCHelper::SerializeByPointer(&serialize, width);
    PublishSimpleData(&message, 0, 0);
}

void BasicPerfMonApp::PublishByte(std::uint32_t type, std::uint8_t value)
{
    auto message = IPCMakeMessage<IPCUInt8Message>(type);
    message.Value = value;
    PublishSimpleData(&message, 0, 0);
}

void BasicPerfMonApp::PublishWord(std::uint32_t type, std::uint32_t value)
{
    auto message = IPCMakeMessage<IPCUInt32Message>(type);
    message.Value = value;
    PublishSimpleData(&message, 0, 0);
}

// --- Messages ---

void BasicPerfMonApp::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& h : kHandlers)
        if (h.type == message.Type()) {
            (this->*h.handle)(message);
            return;
        }
    IPCTaskBase::ProcessMessage(message);
}

void BasicPerfMonApp::OnRepublish(const IPCMessage&)
{
    PublishByte(MT_PD_REPUBLISH, 1);
    ShowAndPublishWidth();
}

void BasicPerfMonApp::OnLanguage(const IPCMessage& message)
{
    const char code[3] = {static_cast<char>(ByteAt(message, 20)), static_cast<char>(ByteAt(message, 21)), '\0'};
    m_client.UpdateLanguageAndUnits(code, ByteAt(message, 22) != 0);
}

void BasicPerfMonApp::OnGroundSpeed(const IPCMessage& message)
{
    VariableNumber speed;
    if (ReadNumber(message, 20, speed))
        m_client.ShowSpeedA(speed);
}

void BasicPerfMonApp::OnWheelSpeed(const IPCMessage& message)
{
    VariableNumber speed;
    if (ReadNumber(message, 20, speed))
        m_client.ShowSpeedB(speed);
}

void BasicPerfMonApp::OnSwitchStates(const IPCMessage& message)
{
    const std::uint32_t available = (m_availableSources & ~kPerformanceDataSources) |
                                    (message.Word(20) & kPerformanceDataSources);
    const std::uint32_t states = (m_workStates & ~kPerformanceDataSources) | (message.Word(24) & kPerformanceDataSources);
    if (available != m_availableSources) {
        m_availableSources = available;
        m_client.UpdateSourceList(available);
        if ((available & m_selectedSource) != 0 && m_selectedSource != m_currentSource)
            SelectSource(m_selectedSource, false);
    }
    if (states != m_workStates) {
        m_workStates = states;
        UpdateWorkingState();
    }
}

void BasicPerfMonApp::OnImplementSwitch(const IPCMessage& message)
{
    const bool on = ByteAt(message, 20) != 0;
    SetWorkState(kWorkStateSource, on);
    SetWorkState(kInvertedWorkStateSource, !on);
}

void BasicPerfMonApp::OnRecordingSourceWork(const IPCMessage& message)
{
    SetSourceAvailable(kImplementSwitchSource, true);
    SetWorkState(kImplementSwitchSource, ByteAt(message, 20) != 0);
}

void BasicPerfMonApp::OnImplementSwitchEnable(const IPCMessage& message)
{
    m_implementSwitchEnable = ByteAt(message, 20);
    if (m_currentSource == kImplementSwitchSource)
        m_client.EnableObject(bpm::WorkButton, m_implementSwitchEnable != 0);
}

void BasicPerfMonApp::OnPTOSpeed(const IPCMessage& message)
{
    if (const BPMDisplayRow* row = BasicPerfMonVI::FindRow(message.Type()))
        m_client.ShowPlainValue(*row, DoubleAt(message, 24));
}

void BasicPerfMonApp::OnNumber(const IPCMessage& message)
{
    VariableNumber number;
    const BPMDisplayRow* row = BasicPerfMonVI::FindRow(message.Type());
    if (row != nullptr && ReadNumber(message, 20, number))
        m_client.ShowMeasuredValue(*row, number);
}

void BasicPerfMonApp::OnFloat(const IPCMessage& message)
{
    if (const BPMDisplayRow* row = BasicPerfMonVI::FindRow(message.Type()))
        m_client.ShowPlainValue(*row, FloatAt(message, 20));
}

void BasicPerfMonApp::OnWheelSlip(const IPCMessage& message) { m_client.ShowWheelSlip(ByteAt(message, 20)); }

void BasicPerfMonApp::OnCounterMessage(const IPCMessage& message) { HandleCounter(message.Word(20)); }

void BasicPerfMonApp::OnRadarCalibrationResult(const IPCMessage& message)
{
    const bool ok = ByteAt(message, 20) != 0;
    m_client.ShowObject(ok ? bpm::RadarCalibrated : bpm::RadarNotCalibrated, true);
}

void BasicPerfMonApp::OnWheelSlipCalibrationResult(const IPCMessage& message)
{
    const bool ok = ByteAt(message, 20) != 0;
    m_client.ShowObject(ok ? bpm::WheelSlipCalibrated : bpm::WheelSlipNotCalibrated, true);
}

void BasicPerfMonApp::OnRadarConnected(const IPCMessage& message)
{
    const std::uint8_t value = ByteAt(message, 20);
    m_client.ShowRadarConnected(value);
    m_client.EnableObject(bpm::RadarOutputButton, value != 0);
}

void BasicPerfMonApp::OnOtherGroundSpeed(const IPCMessage& message)
{
    if (ByteAt(message, 20) == 0)
        return;
    m_client.ShowObject(bpm::RadarSection, false);
    PublishByte(MT_PD_RADAR_CONNECTED_SET, 0);
}

void BasicPerfMonApp::OnLimitMessage(const IPCMessage& message) { NewLimit(message.Word(20), true); }

void BasicPerfMonApp::OnRadarCalibratable(const IPCMessage& message)
{
    m_client.EnableObject(bpm::TractorRadarButton, ByteAt(message, 20) != 0);
}

void BasicPerfMonApp::OnCalibrationEnabled(const IPCMessage& message)
{
    m_client.EnableObject(bpm::RadarOutputButton, ByteAt(message, 20) != 0);
}

void BasicPerfMonApp::OnSetupWidth(const IPCMessage& message)
{
    VariableNumber width;
    if (!ReadNumber(message, 20, width))
        return;
    m_setupWidth = width;
    if (m_currentSource == kImplementSwitchSource)
        ShowAndPublishWidth();
}

void BasicPerfMonApp::OnSystemGPS(const IPCMessage& message)
{
    float speed = 0;
    bool valid = false;
    {
        SystemGPSDataObjectReader system(message.Bytes());
        if (const GPSDataObject* machine = system.GetMachineGPSDataObject()) {
            GPSDataObjectReader reader(machine);
            valid = reader.GetSpeed(speed, false);
        }
    }
    m_client.ShowGPSSpeed(valid, speed);
}

void BasicPerfMonApp::OnMachineType(const IPCMessage& message) { m_client.ShowMachinePicture(message.Word(24)); }

void BasicPerfMonApp::OnTimer(const IPCMessage& message)
{
    switch (message.Word(20)) {
    case kBlinkTimerId:
        m_lampDim = !m_lampDim;
        m_client.SetWorkLamp(m_lampDim ? bpm::LampDim : bpm::LampOn);
        break;
    case kDetectTimerId:
        DetectStep();
        break;
    case kConnectionTimerId:
        if (m_connecting != nullptr) {
            DebugPrintf("BPM: ERROR - no connection to the VT within %u ms; the monitor stays idle\n",
                        kConnectionLimitMs);
            VIAPI_StopClient(&m_client.GetContext());
        }
        break;
    default:
        break;
    }
}

// --- User events ---

void BasicPerfMonApp::OnUserEvent(const IPCMessage& message)
{
    const auto event = message.As<BPMUserEvent>();
    for (const EventHandler& h : kEventHandlers)
        if (h.id == event.objectId) {
            (this->*h.handle)(event);
            return;
        }
    DebugPrintf("BPMApp: Received invalid user event message, ID= %d\n", event.objectId);
}

void BasicPerfMonApp::OnRadarConnectedInput(const BPMUserEvent& event)
{
    PublishByte(MT_PD_RADAR_CONNECTED_SET, event.value8);
    if (event.value8 != 0)
        m_client.EnableObject(bpm::RadarOutputButton, true);
}

void BasicPerfMonApp::OnWorkButton(const BPMUserEvent&)
{
    if (m_currentSource != kImplementSwitchSource) {
        SetWorkState(kManualSource, (m_workStates & kManualSource) == 0);
        return;
    }
    PublishByte(MT_WORK_STATUS, (m_workStates & kImplementSwitchSource) != 0 ? 0 : 2);
}

void BasicPerfMonApp::OnAreaReset(const BPMUserEvent&)
{
    m_client.ShowScaled(*BasicPerfMonVI::FindRow(MT_PD_CURRENT_AREA), 0);
    PublishByte(MT_PD_RESET_AREA, 1);
}

void BasicPerfMonApp::OnRadarStop(const BPMUserEvent&) { PublishByte(MT_PD_RADAR_CALIBRATION, 0); }
void BasicPerfMonApp::OnRadarStart(const BPMUserEvent&) { PublishByte(MT_PD_RADAR_CALIBRATION, 1); }
void BasicPerfMonApp::OnWheelSlipCalibration(const BPMUserEvent&) { PublishByte(MT_PD_WHEEL_SLIP_CALIBRATION, 1); }

void BasicPerfMonApp::OnTotalsReset(const BPMUserEvent&)
{
    for (std::uint32_t type : {MT_PD_CURRENT_AREA, MT_PD_AVERAGE_PRODUCTIVITY, MT_PD_FUEL_PER_AREA,
                               MT_PD_AVERAGE_FUEL_PER_AREA, MT_PD_AVERAGE_FUEL_ECONOMY, MT_PD_TOTAL_FUEL,
                               MT_PD_AVERAGE_SPEED, MT_PD_IDLE_HOURS, MT_PD_ENGINE_HOURS})
        m_client.ShowScaled(*BasicPerfMonVI::FindRow(type), 0);
    PublishByte(MT_PD_RESET_TOTALS, 1);
}

void BasicPerfMonApp::OnDistanceReset(const BPMUserEvent&)
{
    m_client.ShowScaled(*BasicPerfMonVI::FindRow(MT_PD_TOTAL_DISTANCE), 0);
    PublishByte(MT_PD_RESET_DISTANCE, 1);
}

void BasicPerfMonApp::OnCounterReset(const BPMUserEvent&)
{
    m_client.ShowCounter(0);
    PublishByte(MT_PD_RESET_SERVICE_HOURS, 1);
}

void BasicPerfMonApp::OnLimitInput(const BPMUserEvent& event)
{
    NewLimit(event.value32, false);
    PublishWord(MT_PD_SERVICE_INTERVAL_SET, event.value32);
}

void BasicPerfMonApp::OnSourceChoice(const BPMUserEvent& event)
{
    if (event.value8 < kSourceCount)
        SelectSource(kSourceBits[event.value8], true);
}

void BasicPerfMonApp::OnWidthInput(const BPMUserEvent& event)
{
    VariableNumber width;
    if (!m_client.WidthFromInput(event.value32, width))
        return;
    m_implementWidth = width;
    ShowAndPublishWidth();
}

void BasicPerfMonApp::OnFunctionChoice(const BPMUserEvent& event)
{
    static constexpr std::uint16_t kLists[] = {bpm::FunctionList1, bpm::FunctionList2, bpm::FunctionList3,
                                               bpm::FunctionList4, bpm::FunctionList5, bpm::FunctionList6,
                                               bpm::FunctionList7, bpm::FunctionList8};
    for (std::size_t n = 0; n < std::size(kLists); ++n)
        if (kLists[n] == event.objectId)
            m_functionIndexes[n] = event.value8;
}

// --- Start hook and task entry ---

std::uint8_t IsBPMEnabled()
{
    std::uint32_t enabled = settings_default::kBasicPerfMonEnabled;
    ScopedSettingsFile settings(SDOpenSharedData(1, FS_PATH_PERSISTENT, "StartUp", "ComponentSettings.sdm", 0, 0));
    if (settings)
        SDGetValue(settings.Get(), "BasicPerfMon", "BPMEnabled", SD_TYPE_UNSIGNED, &enabled, sizeof enabled);
    return static_cast<std::uint8_t>(enabled & 0xFF);
}

std::uint32_t StartBasicPerfMon()
{
    const std::uint8_t enabled = IsBPMEnabled();
    if (enabled == 0)
        return SC_SUCCESS;
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_BPM_MAIN), CompMaskHigh(COMP_BPM_MAIN), SYNC_FLAG_ENABLED);
    void* argument = reinterpret_cast<void*>(static_cast<std::uintptr_t>(enabled));
    TaskDBSpawnTask(TASKDB_GROUP_PLATFORM, kTaskId, TASKDB_NO_INDEX, &BasicPerfMonTaskEntry, 1, argument);
    return SC_SUCCESS;
}

void BasicPerfMonTaskEntry(void* enabledValue)
{
    const auto enabled = static_cast<std::uint8_t>(reinterpret_cast<std::uintptr_t>(enabledValue));
    auto* task = new (std::nothrow) BasicPerfMonApp(enabled);
    if (task == nullptr)
        return;
    task->Run();
    VIAPI_WaitForShutdown(&task->Client().GetContext());
    delete task;
}
