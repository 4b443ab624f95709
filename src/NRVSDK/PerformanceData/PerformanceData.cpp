#include "PerformanceData/PerformanceData.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "CCDServ/CCDServ.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSVehicleFolder.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"

namespace {

PerformanceData* g_instance = nullptr;

constexpr std::uint32_t kPeriodic = 2;
constexpr std::uint32_t kOneShot = 1;
constexpr double kDefaultRadarConstant = 0.007785;  // m per pulse
constexpr double kRadarReferenceSpeed = 44.704;     // m/s, 100 miles per hour
constexpr std::uint32_t PGN_IMPLEMENT_WORK_STATE = 65095;

// The CCD messages taken while running, registered at each start in this
// order.
constexpr std::uint8_t kCCDMessages[] = {104, 72, 40, 182, 73, 56, 88, 33, 51, 57, 185, 29, 193, 172};
constexpr std::uint8_t kCCDIdentity = 45;
// Sent at each start, for n = 1 to 5: (150, 0x20 | n, 192).
constexpr std::uint8_t kCCDValveSetUp = 150;
constexpr std::uint8_t kTractorFunction = 134;
constexpr std::uint8_t kNonSpecificFunction = 0;
// A node answers a request for its claim at once; the claim itself may take
// the 250 ms of a contended claim.
constexpr std::uint32_t kClaimAnswersMs = 300;

// The types whose latest message the IPC layer keeps for late consumers.
constexpr std::uint32_t kDeclaredTypes[] = {
    MT_PD_GROUND_SPEED,         MT_PERF_DATA_SPEED,
    MT_PD_REAR_PTO_SPEED,       MT_PD_FRONT_PTO_SPEED,
    MT_PD_WHEEL_SLIP,           MT_PD_AVERAGE_FUEL_RATE,
    MT_PD_FUEL_PER_AREA,        MT_PD_PRODUCTIVITY,
    MT_PD_CURRENT_AREA,         MT_PD_TOTAL_DISTANCE,
    MT_PD_AVERAGE_PRODUCTIVITY, MT_PD_AVERAGE_FUEL_PER_AREA,
    MT_PD_AVERAGE_FUEL_ECONOMY, MT_PD_TOTAL_FUEL,
    MT_PD_AVERAGE_SPEED,        MT_PD_IDLE_HOURS,
    MT_PD_ENGINE_HOURS,         MT_PD_HOURS_SINCE_SERVICE,
    MT_PD_SERVICE_INTERVAL,     MT_PD_RADAR_CONNECTED,
    MT_PD_RADAR_CALIBRATABLE,   MT_PD_WHEEL_SLIP_CALIBRATION_RESULT,
    MT_PD_CALIBRATION_ENABLED,  MT_PD_RADAR_CALIBRATION_RESULT,
    MT_IMPLEMENT_SWITCH_STATE,  MT_IMPLEMENT_CAN_OR_CCD_STATUS,
};
static_assert(std::size(kDeclaredTypes) == 26);

// The monitor's commands, registered at "AcBPMQ" in this order.
constexpr std::uint32_t kCommands[] = {
    MT_PD_RESET_TOTALS,        MT_PD_RESET_AREA,          MT_PD_RESET_DISTANCE, MT_PD_RADAR_CALIBRATION,
    MT_PD_WHEEL_SLIP_CALIBRATION, MT_PD_RADAR_CONNECTED_SET, MT_PD_RESET_SERVICE_HOURS,
    MT_PD_SERVICE_INTERVAL_SET, MT_PD_REPUBLISH,          MT_PD_IMPLEMENT_WIDTH, MT_PD_RECORDING,
    MT_PD_RADAR_OUTPUT,
};

constexpr const char* kVehicleSystems[] = {
    "NonSpecificSystem", "Tractor",   "Tillage",         "SecondaryTillage",  "Planters",     "Fertilizers",
    "Sprayers",          "Harvesters", "RootHarvesters", "Forage",            "Irrigation",   "Transport",
    "FarmYard",          "PoweredAuxiliary", "SpecialCrops", "EarthWork",     "Skidder",      "SensorSystems",
};

std::uint8_t ByteAt(const IPCMessage& message, std::size_t offset)
{
    return offset < message.Size() ? message.Bytes()[offset] : 0;
}

}  // namespace

DebugHistory& PerformanceDataLog()
{
    // The CAN receiver logs here too, so unlike the device's it takes a lock.
    static DebugHistory history("PerformanceData", 1024, true, true);
    return history;
}

PerformanceData* PerformanceDataInstance() { return g_instance; }

const char* VehicleSystemName(std::uint32_t deviceClass)
{
    return deviceClass < std::size(kVehicleSystems) ? kVehicleSystems[deviceClass] : "UnknownDeviceClass";
}

bool IsVehicle(const VehicleIdentity& identity)
{
    return identity.system != VehicleSystemName(0) || identity.number != "0";
}

VehicleIdentity FindVehicleIdentity(std::uint32_t nodeCount,
                                    const std::function<bool(std::uint8_t node, ISONodeEntry& entry)>& readEntry)
{
    for (std::uint32_t i = 0; i < nodeCount && i < ISO_NO_NODE; ++i) {
        ISONodeEntry entry{};
        if (!readEntry(static_cast<std::uint8_t>(i), entry))
            continue;
        const ISONameFields name = ISODecodeNAME(entry.name);
        if (name.function != kNonSpecificFunction && name.function != kTractorFunction)
            continue;
        const std::uint32_t deviceClass = name.function == kTractorFunction ? 1 : name.vehicleSystem;
        return {VehicleSystemName(deviceClass), std::to_string(static_cast<int>(name.identityNumber))};
    }
    return {VehicleSystemName(0), "0"};
}

double RadarConstantFromExternal(std::uint32_t external)
{
    return external == 0 ? 0.0 : kRadarReferenceSpeed / external;
}

std::uint32_t RadarConstantToExternal(double metresPerPulse)
{
    if (metresPerPulse == 0)
        return 0;
    return static_cast<std::uint32_t>(kRadarReferenceSpeed / metresPerPulse + 0.5);
}

SpeedSourceStep ChooseSpeedSource(SpeedSource current, SpeedSource offered, double canWheelKmh, double ccdWheelKmh)
{
    constexpr double limit = PerformanceData::kWheelSpeedLimit;
    if (offered == SpeedSource::CANWheel && canWheelKmh < limit)
        return {SpeedSource::CANWheel, SpeedSourceStep::Log::None};
    if (offered == SpeedSource::CCDWheel && ccdWheelKmh < limit)
        return {SpeedSource::CCDWheel, SpeedSourceStep::Log::None};
    if ((current == SpeedSource::CANWheel && canWheelKmh > limit) ||
        (current == SpeedSource::CCDWheel && ccdWheelKmh > limit))
        return {offered, SpeedSourceStep::Log::None};
    if ((current == SpeedSource::CANGround || current == SpeedSource::CCDRadar) && offered == SpeedSource::GPS)
        return {SpeedSource::GPS, SpeedSourceStep::Log::Upgrading};
    if (current == SpeedSource::None)
        return {offered, SpeedSourceStep::Log::Setting};
    return {current, SpeedSourceStep::Log::None};
}

const PerformanceData::Handler PerformanceData::kHandlers[] = {
    {MT_PD_REPUBLISH, &PerformanceData::OnRepublish},
    {MT_PD_RESET_SERVICE_HOURS, &PerformanceData::OnResetServiceHours},
    {MT_PD_RESET_TOTALS, &PerformanceData::OnResetTotals},
    {MT_PD_RESET_AREA, &PerformanceData::OnResetArea},
    {MT_PD_RESET_DISTANCE, &PerformanceData::OnResetDistance},
    {MT_PD_RADAR_CONNECTED_SET, &PerformanceData::OnRadarConnected},
    {MT_PD_RADAR_CALIBRATION, &PerformanceData::OnRadarCalibration},
    {MT_PD_WHEEL_SLIP_CALIBRATION, &PerformanceData::OnWheelSlipCalibration},
    {MT_PD_SERVICE_INTERVAL_SET, &PerformanceData::OnServiceInterval},
    {MT_PD_IMPLEMENT_WIDTH, &PerformanceData::OnImplementWidth},
    {MT_PD_RECORDING, &PerformanceData::OnRecording},
    {MT_PD_RADAR_OUTPUT, &PerformanceData::OnRadarOutput},
    {MT_SYSTEM_GPS_DATA, &PerformanceData::OnSystemGPS},
    {MT_TIMER_EXPIRED, &PerformanceData::OnTimer},
};

PerformanceData::PerformanceData()
    : IPCTaskBase(COMP_PERF_DATA, kQueueDepth, 1, "AcPerfDataQ", -1, kMaxMessageSize),
      m_can(*this),
      m_ccd(*this, CCDServ),
      m_switch(&TheImplementSwitch())
{
    g_instance = this;
}

PerformanceData::~PerformanceData()
{
    // The task lives as long as the program; tests build several in turn.
    if (g_instance == this)
        g_instance = nullptr;
}

// --- Initialisation, start, stop, quit ---

std::uint32_t PerformanceData::InitializeTask()
{
    DebugHistoryRegister(&PerformanceDataLog());
    const std::uint32_t status = IPCTaskBase::InitializeTask();
    DeclareAndSetUp();
    m_can.InitCAN();
    StartCCDSide();
    RadarInputStart();
    m_switch->Initialize();
    DetermineVehicleIdentity();
    LoadTotals();
    for (NRVTimer* timer : {&m_timerRates, &m_timerRefresh, &m_timerPerSecond, &m_timerFuelAverage,
                            &m_timerGroundSpeedOut, &m_timerSourcing, &m_timerWheelSpeedOut})
        timer->SetOwnerQueue(GetQueueId());
    SubscribeToProducers();
    return status;
}

void PerformanceData::DeclareAndSetUp()
{
    AddSimpleDataMessageTypes(kDeclaredTypes, static_cast<std::uint32_t>(std::size(kDeclaredTypes)));
    m_implementWidth.SetValueWithUnitId(20, "m", 0);
    m_totalDistance.SetValueWithUnitId(78, "m", 0);
    m_productivity.SetValueWithUnitId(133, "ha1hr-1", 0);
    m_fuelPerArea.SetValueWithUnitId(31, "l1ha-1", 0);
    m_averageProductivity.SetValueWithUnitId(133, "ha1hr-1", 0);
    m_currentArea.SetValueWithUnitId(67, "ha", 0);
    m_averageFuelPerArea.SetValueWithUnitId(31, "l1ha-1", 0);
    m_averageFuelEconomy.SetValueWithUnitId(99, "l1hr-1", 0);
    m_totalFuel.SetValueWithUnitId(100, "l", 0);
    m_averageOperatingSpeed.SetValueWithUnitId(81, "km1hr-1", 0);
}

bool PerformanceData::StartCCDSide()
{
    m_ccd.SetUpValues();
    if (!CCDServ.IsBusConnected())
        return false;
    if (!m_ccd.SpawnReceiveTask() || !m_ccd.WaitForQueue())
        return false;
    m_ccd.RegisterMessage(kCCDIdentity);
    m_ccdPresent = true;
    DebugHistoryLog(PerformanceDataLog(), "CCD network detected, use data from CCD bus\n");
    return true;
}

void PerformanceData::DetermineVehicleIdentity()
{
    if (m_ccdPresent) {
        std::uint32_t identity = 0;
        for (std::uint32_t i = 0; i < kIdentityReadings && identity == 0 && !SyncComponent::IsQuitRequested(); ++i) {
            {
                std::lock_guard held(m_lock);
                identity = m_ccd.Identity();
            }
            if (identity == 0)
                TimeBaseSleep(kIdentityPauseMs);
        }
        m_vehicle = {VehicleSystemName(identity != 0 ? 1 : 0), std::to_string(identity)};
        if (!FSSetVehicleFolder(m_vehicle.system.c_str(), m_vehicle.system.size(), m_vehicle.number.c_str(),
                                m_vehicle.number.size()))
            DebugHistoryLog(PerformanceDataLog(), "The vehicle folder was already set; the totals stay in it\n");
        return;
    }
    const auto fromTable = [] {
        return FindVehicleIdentity(ISOGetNumNodes(), [](std::uint8_t node, ISONodeEntry& entry) {
            return ISOGetNodeEntry(node, &entry) == 0 && entry.inUse != 0;
        });
    };
    m_vehicle = fromTable();
    // A tractor that claimed its address before this display listened is in
    // the node table only once it answered a request for the claims. Each
    // answer is a new device the stack reports; the first vehicle among them
    // ends the wait.
    if (m_can.Node() != PerformanceDataCAN::kNoNode && !IsVehicle(m_vehicle)) {
        const std::uint32_t asked = TimerServiceGetTimestamp();
        ISOSendRequestPGN(ISO_PGN_ADDRESS_CLAIMED, ISO_GLOBAL_ADDRESS, m_can.Node());
        for (;;) {
            const std::uint64_t seen = ISOClaimChangeCount();
            m_vehicle = fromTable();
            const std::int32_t left = TimeBaseLeft(kClaimAnswersMs, asked);
            if (IsVehicle(m_vehicle) || left <= 0 || SyncComponent::IsQuitRequested())
                break;
            // On the program's time base, so that a stepped clock does not
            // run on while this waits in real time.
            ISOWaitForClaimChange(seen, TimeBaseHostSlice(static_cast<std::uint32_t>(left)));
        }
    }
    if (!FSSetVehicleFolder(m_vehicle.system.c_str(), m_vehicle.system.size(), m_vehicle.number.c_str(),
                            m_vehicle.number.size()))
        DebugHistoryLog(PerformanceDataLog(), "The vehicle folder was already set; the totals stay in it\n");
}

void PerformanceData::SubscribeToProducers()
{
    RegisterForCommonDataUpdates("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA, 0);
    for (std::uint32_t type : kCommands)
        RegisterForSimpleData("AcBPMQ", type, 0);
}

void PerformanceData::Start()
{
    IPCTaskBase::Start();
    PublishStartSet();
    m_can.ResetIdentification();
    m_timerRates.Start(kPeriodic, kRatesMs, kTimerRates);
    m_timerRefresh.Start(kPeriodic, kRefreshMs, kTimerRefresh);
    m_perSecondStartMs = TimerServiceGetTimestamp();
    m_secondsCounted = 0;
    m_timerPerSecond.Start(kPeriodic, kPerSecondMs, kTimerPerSecond);
    m_timerFuelAverage.Start(kPeriodic, kFuelAverageMs, kTimerFuelAverage);
    {
        std::lock_guard held(m_lock);
        m_can.ClearReceivedMarks();
        if (m_ccdPresent)
            m_ccd.ClearReceivedMarks();
    }
    m_timerSourcing.Start(kOneShot, kSourcingMs, kTimerSourcing);
    m_can.RegisterPGNs();
    if (m_ccdPresent) {
        RegisterCCDMessages();
        for (std::uint8_t n = 1; n <= PerformanceDataCCD::kValves; ++n) {
            const std::uint8_t setUp[] = {kCCDValveSetUp, static_cast<std::uint8_t>(0x20 | n), 192};
            m_ccd.Transmit(setUp, sizeof setUp);
        }
        m_can.RegisterPGN(PGN_IMPLEMENT_WORK_STATE);
    }
    m_registered = true;
}

void PerformanceData::RegisterCCDMessages()
{
    for (std::uint8_t id : kCCDMessages)
        m_ccd.RegisterMessage(id);
}

void PerformanceData::UnregisterCCDMessages()
{
    for (std::uint8_t id : kCCDMessages)
        m_ccd.UnregisterMessage(id);
}

void PerformanceData::StopTimers()
{
    for (NRVTimer* timer : {&m_timerRates, &m_timerRefresh, &m_timerPerSecond, &m_timerFuelAverage,
                            &m_timerGroundSpeedOut, &m_timerWheelSpeedOut})
        timer->Stop();
}

void PerformanceData::PublishStartSet()
{
    if (RadarExternal() == 0) {
        PublishWord(MT_PD_RADAR_CONNECTED, 0);
    } else {
        PublishWord(MT_PD_RADAR_CONNECTED, 1);
        PublishWord(MT_PD_CALIBRATION_ENABLED, 1);
    }
    PublishWord(MT_PD_SERVICE_INTERVAL, m_serviceInterval);
    PublishWord(MT_PD_HOURS_SINCE_SERVICE, m_secondsSinceService / 3600);
    PublishNumber(MT_PD_CURRENT_AREA, m_currentArea);
    PublishNumber(MT_PD_AVERAGE_PRODUCTIVITY, m_averageProductivity);
    PublishNumber(MT_PD_AVERAGE_FUEL_PER_AREA, m_averageFuelPerArea);
    PublishNumber(MT_PD_AVERAGE_FUEL_ECONOMY, m_averageFuelEconomy);
    PublishNumber(MT_PD_AVERAGE_SPEED, m_averageOperatingSpeed);
    PublishFloat(MT_PD_ENGINE_HOURS, m_totalEngineHours);
    PublishFloat(MT_PD_IDLE_HOURS, m_totalIdleTime);
    PublishNumber(MT_PD_TOTAL_DISTANCE, m_totalDistance);
    PublishNumber(MT_PD_TOTAL_FUEL, m_totalFuel);
    PollImplementSwitch(true);
}

void PerformanceData::PollImplementSwitch(bool forced)
{
    if (m_switch->Poll() != 0 || forced)
        PublishWord(MT_IMPLEMENT_SWITCH_STATE, m_switch->GetState());
}

void PerformanceData::Stop()
{
    if (m_registered) {
        m_can.UnregisterPGNs();
        if (m_ccdPresent) {
            UnregisterCCDMessages();
            m_can.UnregisterPGN(PGN_IMPLEMENT_WORK_STATE);
        }
    }
    m_registered = false;
    StopTimers();
    SaveTotals();
    m_radarOutputEnabled = false;
    IPCTaskBase::Stop();
}

void PerformanceData::Quit()
{
    // A quit without a stop leaves no registration pointing at a closed
    // receiver.
    if (m_registered) {
        m_can.UnregisterPGNs();
        if (m_ccdPresent) {
            UnregisterCCDMessages();
            m_can.UnregisterPGN(PGN_IMPLEMENT_WORK_STATE);
        }
    }
    m_registered = false;
    m_can.CloseCAN();
    if (m_ccdPresent) {
        // Nothing is left for the service to deliver into a queue that goes
        // with the task.
        m_ccd.UnregisterMessage(kCCDIdentity);
        m_ccd.StopReceiveTask();
    }
    StopTimers();
    m_timerSourcing.Stop();
    m_switch->Shutdown();
    IPCTaskBase::Quit();
}

// --- Messages ---

void PerformanceData::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& h : kHandlers)
        if (h.type == message.Type()) {
            (this->*h.handle)(message);
            return;
        }
    IPCTaskBase::ProcessMessage(message);
}

// The timer service skips the periods it checked too late for, and an expiry
// that finds the queue full is lost: each expiry counts the seconds of the
// timer's grid since Start that are not counted yet, so that a busy machine
// delays the totals but loses no second of them. An expiry from before the
// last Start counts nothing; one without its time counts one second.
void PerformanceData::OnPerSecondTimer(const IPCMessage& message)
{
    if (message.Size() < TIMER_EXPIRED_MESSAGE_SIZE) {
        EverySecond();
        return;
    }
    const std::int32_t since = TimestampDiff(message.Word(TIMER_EXPIRED_TIME_OFFSET), m_perSecondStartMs);
    if (since < 0)
        return;
    const std::uint32_t due = static_cast<std::uint32_t>(since) / kPerSecondMs;
    for (; m_secondsCounted < due; ++m_secondsCounted)
        EverySecond();
}

void PerformanceData::OnTimer(const IPCMessage& message)
{
    switch (message.Word(20)) {
    case kTimerPerSecond:
        OnPerSecondTimer(message);
        break;
    case kTimerRefresh:
        EveryRefreshTick();
        break;
    case kTimerRates:
        EveryRatesTick();
        break;
    case kTimerFuelAverage:
        FuelAverageStep();
        break;
    case kTimerGroundSpeedOut:
        SendGroundSpeed();
        break;
    case kTimerSourcing:
        // A decision that comes due after a stop waits for the next start.
        if (m_registered)
            DecideSpeedSourcing();
        break;
    case kTimerWheelSpeedOut:
        SendWheelSpeed();
        break;
    default:
        break;
    }
}

void PerformanceData::OnSystemGPS(const IPCMessage& message)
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
    TakeGPSSpeed(valid, speed);
}

void PerformanceData::TakeGPSSpeed(bool valid, float kmh)
{
    std::lock_guard held(m_lock);
    if (valid) {
        m_gpsSpeed = kmh;
        OfferSpeedSourceLocked(SpeedSource::GPS);
        m_gpsValid = true;
        return;
    }
    if (!m_gpsValid)
        return;
    m_gpsSpeed = 0;
    m_speedSource = SpeedSource::None;
    m_gpsValid = false;
}

void PerformanceData::OnRadarConnected(const IPCMessage& message)
{
    const std::uint8_t connected = ByteAt(message, 20);
    m_radarConnected = connected != 0;
    DebugHistoryLog(PerformanceDataLog(), "New Radar connected value: %d\n", static_cast<int>(connected));
    if (connected == 0 && !m_ccdPresent)
        PublishWord(MT_PD_CALIBRATION_ENABLED, 0);
    SetRadarConstant(connected != 0 ? kDefaultRadarConstant : 0.0);
}

void PerformanceData::OnRadarOutput(const IPCMessage& message) { m_radarOutputEnabled = ByteAt(message, 20) != 0; }

void PerformanceData::OnServiceInterval(const IPCMessage& message) { m_serviceInterval = message.Word(20); }

void PerformanceData::OnImplementWidth(const IPCMessage& message)
{
    std::uint8_t bytes[PD_NUMBER_SIZE] = {};
    if (message.Size() < 20 + sizeof bytes)
        return;
    std::memcpy(bytes, message.Bytes() + 20, sizeof bytes);
    IPCSerialize serialize(bytes, sizeof bytes);
    VariableNumber width;
    if (VariableNumberIPCHelper::DeserializeByPointer(&serialize, &width) != SC_SUCCESS || !width.IsValid())
        return;
    m_implementWidth = width;
    double metres = 0;
    m_implementWidth.GetValueInUnit(&metres, "m");
    const double whole = std::floor(metres);
    DebugHistoryLog(PerformanceDataLog(), "Received new implement width message of %d.%07u\n",
                    static_cast<int>(whole), static_cast<unsigned>((metres - whole) * 1e7));
}

void PerformanceData::OnRecording(const IPCMessage& message)
{
    m_recording = ByteAt(message, 20) != 0;
    if (m_recording)
        return;
    if (!m_recordingOffSeen) {
        m_recordingOffSeen = true;
        return;
    }
    m_productivity.SetValueWithUnitId(133, "ha1hr-1", 0);
    m_fuelPerArea.SetValueWithUnitId(31, "l1ha-1", 0);
    PublishNumber(MT_PD_PRODUCTIVITY, m_productivity);
    PublishNumber(MT_PD_FUEL_PER_AREA, m_fuelPerArea);
}

void PerformanceData::OnRepublish(const IPCMessage&)
{
    if (!m_republishSeen) {
        m_republishSeen = true;
        return;
    }
    if (m_recording)
        return;
    PublishNumber(MT_PD_CURRENT_AREA, m_currentArea);
    PublishNumber(MT_PD_PRODUCTIVITY, m_productivity);
    PublishNumber(MT_PD_FUEL_PER_AREA, m_fuelPerArea);
    PublishNumber(MT_PD_AVERAGE_PRODUCTIVITY, m_averageProductivity);
    PublishNumber(MT_PD_AVERAGE_FUEL_PER_AREA, m_averageFuelPerArea);
}

// --- The speed source ---

double PerformanceData::SpeedOfLocked(SpeedSource source) const
{
    switch (source) {
    case SpeedSource::GPS:
        return m_gpsSpeed;
    case SpeedSource::CANGround:
        return m_can.GroundSpeed();
    case SpeedSource::CCDWheel:
        return m_ccd.WheelSpeed();
    case SpeedSource::CCDRadar:
        return m_ccd.RadarSpeed();
    default:
        return m_can.WheelSpeed();
    }
}

void PerformanceData::OfferSpeedSource(SpeedSource offered)
{
    std::lock_guard held(m_lock);
    OfferSpeedSourceLocked(offered);
}

void PerformanceData::OfferSpeedSourceLocked(SpeedSource offered)
{
    const SpeedSource current = m_speedSource;
    const SpeedSourceStep step =
        ChooseSpeedSource(current, offered, m_can.WheelSpeed(), SpeedOfLocked(SpeedSource::CCDWheel));
    m_speedSource = step.next;
    if (step.log == SpeedSourceStep::Log::Upgrading)
        DebugHistoryLog(PerformanceDataLog(), "Upgrading speed source from %d to %d\n", static_cast<int>(current),
                        static_cast<int>(step.next));
    else if (step.log == SpeedSourceStep::Log::Setting)
        DebugHistoryLog(PerformanceDataLog(), "Setting the speed source from %d to %d\n", static_cast<int>(current),
                        static_cast<int>(step.next));
}

SpeedSource PerformanceData::CurrentSource()
{
    std::lock_guard held(m_lock);
    return m_speedSource;
}

double PerformanceData::CurrentSpeed()
{
    std::lock_guard held(m_lock);
    return SpeedOfLocked(m_speedSource) * 1000.0 / 3600.0;
}

// --- Switches and publications ---

void PerformanceData::ReportSwitch(std::uint32_t bits, bool on)
{
    auto message = IPCMakeMessage<PerformanceSwitchMessage>(MT_IMPLEMENT_CAN_OR_CCD_STATUS);
    {
        std::lock_guard held(m_lock);
        m_switchKnown |= bits;
        if (on)
            m_switchStates |= bits;
        else
            m_switchStates &= ~bits;
        message.known = m_switchKnown;
        message.states = m_switchStates;
    }
    PublishSimpleData(&message, 0, 0);
}

std::uint32_t PerformanceData::SwitchKnown()
{
    std::lock_guard held(m_lock);
    return m_switchKnown;
}

std::uint32_t PerformanceData::SwitchStates()
{
    std::lock_guard held(m_lock);
    return m_switchStates;
}

void PerformanceData::PublishWord(std::uint32_t type, std::uint32_t value)
{
    auto message = IPCMakeMessage<IPCUInt32Message>(type);
    message.Value = value;
    PublishSimpleData(&message, 0, 0);
}

void PerformanceData::PublishFloat(std::uint32_t type, float value)
{
    auto message = IPCMakeMessage<IPCFloat32Message>(type);
    message.Value = value;
    PublishSimpleData(&message, 0, 0);
}

void PerformanceData::PublishNumber(std::uint32_t type, const VariableNumber& number)
{
    if (!number.IsValid())
        return;
    auto message = IPCMakeMessage<PerformanceNumberMessage>(type);
    IPCSerialize serialize(message.number, sizeof message.number);
    if (VariableNumberIPCHelper::SerializeByPointer(&serialize, number) != SC_SUCCESS)
        return;
    PublishSimpleData(&message, 0, 0);
}

void PerformanceData::PublishSpeed(std::uint32_t type, double kmh, double metres, SpeedSource source)
{
    VariableNumber speed;
    VariableNumber distance;
    if (speed.SetValueWithUnitId(81, "km1hr-1", kmh) != SC_SUCCESS ||
        distance.SetValueWithUnitId(78, "m", metres) != SC_SUCCESS)
        return;
    auto message = IPCMakeMessage<SpeedDistanceMessage>(type);
    IPCSerialize first(message.speed, sizeof message.speed);
    IPCSerialize second(message.distance, sizeof message.distance);
    if (VariableNumberIPCHelper::SerializeByPointer(&first, speed) != SC_SUCCESS ||
        VariableNumberIPCHelper::SerializeByPointer(&second, distance) != SC_SUCCESS)
        return;
    message.source = static_cast<std::uint32_t>(source);
    message.wordA = 1;
    message.wordB = 0;
    PublishSimpleData(&message, 0, 0);
}

void PerformanceData::PublishPTO(std::uint32_t type, double rpm)
{
    auto message = IPCMakeMessage<PerformancePTOMessage>(type);
    message.Value = rpm;
    PublishSimpleData(&message, 0, 0);
}

void PerformanceData::PublishSlip(std::uint8_t slip)
{
    auto message = IPCMakeMessage<IPCUInt8Message>(MT_PD_WHEEL_SLIP);
    message.Value = slip;
    PublishSimpleData(&message, 0, 0);
}

// --- The task's thread ---

void PerformanceDataTaskEntry(void*)
{
    auto* task = new (std::nothrow) PerformanceData;
    if (task == nullptr)
        return;
    task->Run();
    delete task;
}
