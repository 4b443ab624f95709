#include "BasicPerfMon/BasicPerfMonVI.hpp"

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "BasicPerfMon/BPMPool.hpp"
#include "BasicPerfMon/BasicPerfMonInputs.hpp"
#include "BasicPerfMon/BasicPerfMonMessages.hpp"
#include "FileSystem/FSPaths.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "ISO11783/ISOName.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"
#include "SystemState/TimeBaseWait.hpp"
#include "TimerService/TimerService.hpp"
#include "UnitSystem/UnitSystemManager.hpp"
#include "VIAPI/VIAPI.hpp"
#include "VIAPI/VIConnection.hpp"

namespace bpm = kx3::bpm;

namespace {

struct BasicPerfMonSlot;

constexpr const char* kNodeName = "BPMVI";
constexpr const char* kIdentificationCode = "BPM";
constexpr const char* kPoolFolder = "BasicPerfMonVI";
constexpr const char* kPoolFile = "BPM.iop";
constexpr const char* kTaskQueue = "AcBPMQ";
constexpr std::uint32_t kSpeedRepresentation = 81;
// Above this the transfer goes through the transport protocol (255 packets
// of 7 bytes), whose end the stack reports.
constexpr std::uint32_t kSinglePacketSessionLimit = 1785;
constexpr std::uint32_t kWorkingSetId = bpm::BPMWorkingSet;

constexpr int kGPS = 0, kSpeedA = 1, kSpeedB = 2;
constexpr double kLowSpeedBelow = 0.3;
constexpr double kLowSpeedClearedAt = 1.0;
constexpr double kSpeedBCorrection = 1.05;
constexpr double kSlipButtonLow = 7.0, kSlipButtonHigh = 9.0;

using U = BPMUnitKind;
constexpr std::uint16_t kNone = 0xFFFF;

// The displays of measured values, by the message that carries them.
constexpr BPMDisplayRow kRows[] = {
    {MT_SYSTEM_GPS_DATA, bpm::GPSSpeedPointer, bpm::GPSSpeedShown, bpm::GPSSpeed, U::Speed, 10, true},
    {MT_PD_GROUND_SPEED, bpm::GroundSpeedPointer, bpm::GroundSpeedShown, bpm::GroundSpeed, U::Speed, 10, true},
    {MT_PERF_DATA_SPEED, bpm::WheelSpeedPointer, bpm::WheelSpeedShown, bpm::WheelSpeed, U::Speed, 10, true},
    {MT_PD_REAR_PTO_SPEED, bpm::RearPTOPointer, bpm::RearPTOShown, bpm::RearPTO, U::None, 1, true},
    {MT_PD_FRONT_PTO_SPEED, bpm::FrontPTOPointer, bpm::FrontPTOShown, bpm::FrontPTO, U::None, 1, true},
    {MT_PD_WHEEL_SLIP, bpm::WheelSlipPointer, bpm::WheelSlipShown, bpm::WheelSlip, U::None, 1, true},
    {MT_PD_AVERAGE_FUEL_RATE, bpm::FuelRatePointer, bpm::FuelRateShown, bpm::FuelRate, U::VolumeRate, 10, true},
    {MT_PD_PRODUCTIVITY, bpm::WorkRatePointer, bpm::WorkRateShown, bpm::WorkRate, U::AreaRate, 10, true},
    {MT_PD_FUEL_PER_AREA, bpm::FuelPerAreaPointer, bpm::FuelPerAreaShown, bpm::FuelPerArea, U::ApplicationRate, 10,
     true},
    {MT_PD_AVERAGE_PRODUCTIVITY, bpm::AverageWorkRatePointer, bpm::AverageWorkRateShown, bpm::AverageWorkRate,
     U::AreaRate, 10, true},
    {MT_PD_AVERAGE_FUEL_PER_AREA, bpm::AverageFuelPerAreaPointer, bpm::AverageFuelPerAreaShown, bpm::AverageFuelPerArea,
     U::ApplicationRate, 10, false},
    {MT_PD_AVERAGE_FUEL_ECONOMY, bpm::FuelEconomyPointer, bpm::FuelEconomyShown, bpm::FuelEconomy, U::VolumeRate, 10,
     false},
    {MT_PD_TOTAL_FUEL, bpm::TotalFuelPointer, bpm::TotalFuelShown, bpm::TotalFuel, U::Volume, 10, false},
    {MT_PD_AVERAGE_SPEED, bpm::AverageSpeedPointer, bpm::AverageSpeedShown, bpm::AverageSpeed, U::Speed, 10, false},
    {MT_PD_CURRENT_AREA, kNone, kNone, bpm::AreaTotal, U::AreaTotal, 100, false},
    {MT_PD_TOTAL_DISTANCE, kNone, kNone, bpm::DistanceTotal, U::Distance, 10, false},
    {MT_PD_IDLE_HOURS, kNone, kNone, bpm::IdleHours, U::None, 10, false},
    {MT_PD_ENGINE_HOURS, kNone, kNone, bpm::EngineHours, U::None, 10, false},
};
static_assert(std::size(kRows) <= 32, "one first-update bit a row");

// The source list's items, by source index (the task's source table).
constexpr std::uint16_t kSourceItems[] = {
    bpm::SourceManual,   bpm::SourceImplementSwitch, bpm::SourceRearPTO, bpm::SourceFrontPTO,
    bpm::SourceRearHitch, bpm::SourceWorkState,      bpm::SourceWorkStateInverted, bpm::SourceValve1,
    bpm::SourceValve2,   bpm::SourceValve3,          bpm::SourceValve4,  bpm::SourceValve5,
    bpm::SourceValve6,   bpm::SourceValve7,          bpm::SourceValve8,  bpm::SourceValve9,
    bpm::SourceValve10,  bpm::SourceImplementInWork,
};
constexpr std::uint32_t kSourceBits[] = {0x1,   0x2,    0x4,    0x8,    0x10,    0x20,    0x40,    0x80,   0x100,
                                         0x200, 0x400,  0x800,  0x1000, 0x4000,  0x8000,  0x10000, 0x20000, 0x2000};
static_assert(std::size(kSourceItems) == std::size(kSourceBits));

constexpr std::uint16_t kFunctionLists[] = {bpm::FunctionList1, bpm::FunctionList2, bpm::FunctionList3,
                                            bpm::FunctionList4, bpm::FunctionList5, bpm::FunctionList6,
                                            bpm::FunctionList7, bpm::FunctionList8};

int IndexOfRow(const BPMDisplayRow& row) { return static_cast<int>(&row - kRows); }

const BPMDisplayRow& RowOf(std::uint32_t type) { return *BasicPerfMonVI::FindRow(type); }

}  // namespace

BasicPerfMonVI::BasicPerfMonVI() { m_pool.SetVI(this); }

BasicPerfMonVI::~BasicPerfMonVI()
{
    EndClientThreads();
    m_pool.SetVI(nullptr);
}

const BPMDisplayRow* BasicPerfMonVI::FindRow(std::uint32_t messageType)
{
    for (const BPMDisplayRow& row : kRows)
        if (row.messageType == messageType)
            return &row;
    return nullptr;
}

std::uint32_t BasicPerfMonVI::ConnectToVT(std::uint32_t receiverQueue)
{
    m_gpsSpeed.SetValueWithUnitId(kSpeedRepresentation, "km1hr-1", 0.0);
    SetObjectPool(&m_pool);
    m_pool.SetVI(this);
    InitializeConnectionData();

    VIAPIContext& context = GetContext();
    VIAPIBoundCallbacks<BasicPerfMonSlot>::Install(&context);
    std::snprintf(context.pumpName, sizeof context.pumpName, "%s", kNodeName);

    ISO_NAME name{};
    NetworkSettingsGetCANName(&name, NS_BASIC_PERF_MON);
    VIConnection connection;
    connection.SetContext(&context);
    connection.SetName(ISODecodeNAME(name));
    connection.SetPreferredAddress(NetworkSettingsGetPreferredAddress(NS_BASIC_PERF_MON));
    connection.SetCANChannel(static_cast<std::uint8_t>(NetworkSettingsGetCanNode(NS_BASIC_PERF_MON)));
    Connect(connection, receiverQueue);

    // Connect comes back without a terminal only when the engine or this
    // client was stopped.
    bool ok = VIAPI_IsEngineActive() && context.runFlag.load() != 0 &&
              context.state.load() >= VIAPIState::StartupRequestsSent;
    if (ok) {
        m_claimedAddress = context.ownAddress.load();
        std::snprintf(m_languageCode, sizeof m_languageCode, "%s", TerminalLanguage().c_str());
        ok = LoadObjectPool(m_languageCode) == 0;
    }
    if (!ok) {
        DebugPrintf("BPM: ERROR - couldn't connect to VT.\n");
        return 1;
    }
    const auto node = static_cast<std::uint8_t>(context.node.load());
    NetworkSettingsSetClaimedAddress(NS_BASIC_PERF_MON, node);
    m_responder.Register(node, kIdentificationCode, false);
    m_connected = true;
    return 0;
}

void BasicPerfMonVI::ForgetShownState()
{
    m_firstUpdate = 0;
    m_areaUnits = 1;
    m_distanceUnits = 1;
    m_volumeUnits = 2;
}

std::uint32_t BasicPerfMonVI::Reconnect()
{
    if (VI::Reconnect(true) != 0) {
        DebugPrintf("BPM: ERROR - couldn't reconnect to VT.\n");
        return 1;
    }
    if (LoadObjectPool(m_languageCode) != 0) {
        DebugPrintf("BPM: ERROR - couldn't reload object pool to VT.\n");
        return 1;
    }
    return 0;
}

namespace {

// The transfer's end on the bus: the stack clears the pending flag when the
// transport completes. A transport that never completes gives up after the
// limit; the engine's stop ends the wait too.
bool WaitForTransport(VIAPIContext& context, std::uint32_t limitMs)
{
    const std::uint32_t start = TimerServiceGetTimestamp();
    std::unique_lock lock(context.changeLock);
    return TimeBaseWaitUntil(context.changed, lock, limitMs, start, [&] {
        return context.poolTransferPending.load() == 0 || !VIAPI_IsEngineActive() || context.runFlag.load() == 0;
    });
}

bool Transfer(BasicPerfMonVI& client, bool sendEnd)
{
    VIAPIContext& context = client.GetContext();
    const std::uint32_t size = client.Pool().GetPoolDataSize();
    client.Pool().TransferPool();
    if (size > kSinglePacketSessionLimit) {
        if (!WaitForTransport(context, BasicPerfMonVI::kPoolTransportLimitMs)) {
            DebugPrintf("BPM: ERROR - the pool's transport did not end within %u ms\n",
                        BasicPerfMonVI::kPoolTransportLimitMs);
            return false;
        }
    }
    if (!VIAPI_IsEngineActive() || context.runFlag.load() == 0)
        return false;
    if (sendEnd)
        VIAPI_EndOfObjectPool(&context);
    return true;
}

}  // namespace

std::uint32_t BasicPerfMonVI::LoadObjectPool(char* language)
{
    m_pool.ClearPoolData();
    if (m_pool.LoadFromFileSys(FS_PATH_VERSIONED, kPoolFolder, kPoolFile) == 0) {
        DebugPrintf("BPM: ERROR - LoadFromFileSys() failed for '%s'\n", kPoolFile);
        return 1;
    }
    // A warm boot loads the pool again: the objects made at the last load
    // go first, or each new one would replace its twin with a warning.
    m_pool.RemoveAllObjects();
    if (CreateDynamicObjects() != 0) {
        DebugPrintf("BPM: ERROR - CreateDynamicObjects() failed \n");
        return 2;
    }
    // The language part follows as a transfer of its own, which ends the
    // pool: its objects replace those of the base part.
    if (!Transfer(*this, false))
        return 2;
    m_pool.ClearPoolData();
    if (m_pool.LoadLanguageFile(language) == 0) {
        DebugPrintf("BPM: ERROR - LoadLanguageFile() failed for language '%s'\n", language);
        return 3;
    }
    // The answer to End of Object Pool releases the pool data on the
    // client's message thread: nothing here touches them after it.
    if (!Transfer(*this, true))
        return 3;
    if (m_pool.LoadVTPlusFile() == 0) {
        DebugPrintf("BPM: Warning - LoadVTPlusFile() failed\n");
        return 4;
    }
    ShowTitle();
    return 0;
}

std::uint32_t BasicPerfMonVI::CreateDynamicObjects()
{
    VIObjectPool* pool = &m_pool;
    for (std::uint16_t id : {std::uint16_t(bpm::WorkButton), std::uint16_t(bpm::CounterResetButton),
                             std::uint16_t(bpm::TotalsResetButton), std::uint16_t(bpm::AreaResetButton),
                             std::uint16_t(bpm::DistanceResetButton), std::uint16_t(bpm::RadarStartButton),
                             std::uint16_t(bpm::RadarStopButton), std::uint16_t(bpm::WheelSlipCalibrationButton)})
        if (new (std::nothrow) BasicPerfMonButton(pool, id) == nullptr) {
            DebugPrintf("BPM: ERROR - couldn't allocate button %d\n", id);
            return 1;
        }
    if (new (std::nothrow) BasicPerfMonInputList(pool, bpm::SourceList) == nullptr) {
        DebugPrintf("BPM: ERROR - couldn't allocate input list %d\n", int(bpm::SourceList));
        return 1;
    }
    for (std::uint16_t id : kFunctionLists)
        if (new (std::nothrow) BasicPerfMonInputList(pool, id) == nullptr) {
            DebugPrintf("BPM: ERROR - couldn't allocate input list %d\n", id);
            return 1;
        }
    if (new (std::nothrow) BasicPerfMonInputBool(pool, bpm::RadarConnected) == nullptr) {
        DebugPrintf("BPM: ERROR - couldn't allocate input bool %d\n", int(bpm::RadarConnected));
        return 1;
    }
    for (std::uint16_t id : {std::uint16_t(bpm::ImplementWidth), std::uint16_t(bpm::CounterLimit)})
        if (new (std::nothrow) BasicPerfMonInputNumber(pool, id) == nullptr) {
            DebugPrintf("BPM: ERROR - couldn't allocate input number %d\n", id);
            return 1;
        }
    return 0;
}

std::uint32_t BasicPerfMonVI::ChangeLanguage(char* language, bool sendEnd)
{
    if (GetContext().state.load() != VIAPIState::PoolAccepted)
        return 0;
    m_pool.ClearPoolData();
    if (m_pool.LoadLanguageFile(language) == 0) {
        DebugPrintf("BPM: ERROR - ChangeLanguage() failed for language '%s'\n", language);
        return 1;
    }
    Transfer(*this, sendEnd);
    return 0;
}

void BasicPerfMonVI::Release()
{
    m_responder.ClearRegistered();
    m_connected = false;
}

std::uint32_t BasicPerfMonVI::OnVTStatusMessage(std::uint8_t master, std::uint16_t maskId, std::uint16_t softKeyMaskId,
                                                std::uint8_t busyCodes, std::uint8_t functionCode)
{
    m_activeMaster = master;
    m_visibleMask = maskId;
    return VI::OnVTStatusMessage(master, maskId, softKeyMaskId, busyCodes, functionCode);
}

// The update changes the pool and the labels: it runs on the task's thread,
// which every other display change runs on.
std::uint32_t BasicPerfMonVI::OnLanguageChange(const char* code, bool sendEndOfPool, bool force)
{
    const std::uint32_t queue = MsgQFindByName(kTaskQueue);
    if (GetContext().state.load() == VIAPIState::PoolAccepted && code != nullptr && queue != MSGQ_NULL_ID) {
        auto message = IPCMakeMessage<IPCUInt32Message>(MT_BPM_LANGUAGE);
        message.Value = static_cast<std::uint8_t>(code[0]) |
                        (code[0] != '\0' ? static_cast<std::uint32_t>(static_cast<std::uint8_t>(code[1])) << 8 : 0) |
                        (sendEndOfPool ? 1u << 16 : 0u);
        MsgQSend(queue, &message, sizeof message, 0, 0);
    }
    return VI::OnLanguageChange(code, sendEndOfPool, force);
}

std::uint32_t BasicPerfMonVI::OnPowerChange(std::uint8_t powerState) { return VI::OnPowerChange(powerState); }

void BasicPerfMonVI::SetLabel(std::uint16_t label, std::uint16_t variable)
{
    VIAPI_ChangeAttribute(label, 6, variable, &GetContext());
}

void BasicPerfMonVI::SetUnits(std::int32_t area, std::int32_t distance, std::int32_t volume)
{
    VIAPIContext& context = GetContext();
    context.areaUnit = area;
    context.distanceUnit = distance;
    context.volumeUnit = volume;
}

std::string BasicPerfMonVI::TerminalLanguage() const
{
    const VIAPIContext& context = GetContext();
    const char first = context.languageCode[0].load(), second = context.languageCode[1].load();
    if (first == '\0' || second == '\0')
        return "en";
    return {static_cast<char>(std::tolower(first)), static_cast<char>(std::tolower(second))};
}

void BasicPerfMonVI::UpdateLanguageAndUnits(const char* code, bool sendEnd)
{
    VIAPIContext& context = GetContext();
    if (code != nullptr && (code[0] != m_languageCode[0] || code[1] != m_languageCode[1])) {
        char language[3] = {code[0], code[0] != '\0' ? code[1] : '\0', '\0'};
        ChangeLanguage(language, sendEnd);
        std::memcpy(m_languageCode, language, sizeof language);
    }
    if (const std::int32_t area = context.areaUnit.load(); area != m_areaUnits) {
        m_areaUnits = area;
        SetLabel(bpm::AreaRateUnit, area != 0 ? bpm::AreaRateImperial : bpm::AreaRateMetric);
        SetLabel(bpm::AreaUnit, area != 0 ? bpm::AreaImperial : bpm::AreaMetric);
    }
    if (const std::int32_t distance = context.distanceUnit.load(); distance != m_distanceUnits) {
        m_distanceUnits = distance;
        if (distance == 0) {
            SetLabel(bpm::SpeedUnit, bpm::SpeedMetric);
            SetLabel(bpm::DistanceUnit, bpm::DistanceMetric);
        } else if (distance == 1) {
            SetLabel(bpm::SpeedUnit, bpm::SpeedImperial);
            SetLabel(bpm::DistanceUnit, bpm::DistanceImperial);
        }
    }
    if (const std::int32_t volume = context.volumeUnit.load(); volume != m_volumeUnits) {
        m_volumeUnits = volume;
        const bool metric = volume == 0;
        SetLabel(bpm::VolumeRateUnit, metric ? bpm::VolumeRateMetric : bpm::VolumeRateUS);
        SetLabel(bpm::VolumeUnit, metric ? bpm::VolumeMetric : bpm::VolumeUS);
        SetLabel(bpm::ApplicationRateUnit, metric ? bpm::ApplicationRateMetric : bpm::ApplicationRateUS);
    }
    const std::uint32_t queue = MsgQFindByName(kTaskQueue);
    if (queue != MSGQ_NULL_ID) {
        auto message = IPCMakeMessage<IPCUInt8Message>(MT_PD_REPUBLISH);
        message.Value = 1;
        MsgQSend(queue, &message, sizeof message, 0, 0);
    }
}

// --- Displays ---

std::uint32_t BasicPerfMonVI::Scale(double value, double factor)
{
    const double scaled = value * factor;
    if (!std::isfinite(scaled))
        return kInvalid;
    if (scaled < 0)
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::max(scaled, -2147483648.0)));
    if (scaled >= 4294967295.0)
        return kInvalid - 1;
    const double whole = std::floor(scaled);
    return static_cast<std::uint32_t>(whole) + (scaled - whole >= 0.5 ? 1u : 0u);
}

BasicPerfMonVI::Cache& BasicPerfMonVI::CacheOf(std::uint16_t id)
{
    for (std::size_t i = 0; i < m_caches.size(); ++i) {
        if (m_cacheIds[i] == id)
            return m_caches[i];
        if (m_cacheIds[i] == 0) {
            m_cacheIds[i] = id;
            return m_caches[i];
        }
    }
    return m_caches.back();
}

std::uint32_t BasicPerfMonVI::UpdateMeasuredItemValue(std::uint16_t id, std::uint32_t value, Cache& cache)
{
    if (VIAPI_ChangeNumericValue(id, value, &GetContext()) != 0) {
        DebugPrintf("BasicPerfMonVI::UpdateMeasuredItemValue\n");
        DebugPrintf("Failed to update Item Id %d, with Item value %d\n", id, static_cast<int>(value));
        cache.value = kInvalid;
        cache.sent = false;
        return 1;
    }
    cache.value = value;
    cache.sent = true;
    return 0;
}

const char* BasicPerfMonVI::TargetUnit(BPMUnitKind kind)
{
    const char* chosen = nullptr;
    const bool areaMetric = m_areaUnits == 0, volumeUS = m_volumeUnits == 2;
    switch (kind) {
    case U::Speed:
        chosen = m_distanceUnits == 0 ? "km1hr-1" : m_distanceUnits == 1 ? "mi1hr-1" : nullptr;
        break;
    case U::Distance:
        chosen = m_distanceUnits == 0 ? "m" : m_distanceUnits == 1 ? "ft" : nullptr;
        break;
    case U::AreaRate:
        chosen = m_areaUnits == 0 ? "ha1hr-1" : m_areaUnits == 1 ? "ac1hr-1" : nullptr;
        break;
    case U::AreaTotal:
        chosen = m_distanceUnits == 0 ? "ha" : "ac";
        break;
    case U::VolumeRate:
        chosen = m_volumeUnits == 0 ? "l1hr-1" : "gal1hr-1";
        break;
    case U::Volume:
        chosen = m_volumeUnits == 0 ? "l" : "gal";
        break;
    case U::ApplicationRate:
        chosen = areaMetric && !volumeUS            ? "l1ha-1"
                 : m_areaUnits == 1 && !volumeUS    ? "l1ac-1"
                 : areaMetric && volumeUS           ? "gal1ha-1"
                                                    : "gal1ac-1";
        break;
    case U::None:
        return nullptr;
    }
    std::string& kept = m_targetUnits[static_cast<std::size_t>(kind)];
    if (chosen != nullptr)
        kept = chosen;
    return kept.empty() ? nullptr : kept.c_str();
}

std::uint32_t BasicPerfMonVI::Converted(const BPMDisplayRow& row, const VariableNumber& value, double factor)
{
    if (!value.IsValid())
        return kInvalid;
    double shown = value.GetValue();
    if (const char* unit = TargetUnit(row.units); unit != nullptr && value.GetValueInUnit(&shown, unit) != SC_SUCCESS)
        return kInvalid;
    return Scale(shown, factor);
}

void BasicPerfMonVI::SwitchPointer(const BPMDisplayRow& row)
{
    const std::uint32_t bit = 1u << IndexOfRow(row);
    if (row.pointer == kNone || (m_firstUpdate & bit) != 0)
        return;
    VIAPI_ChangeNumericValueShort(row.pointer, row.shown, &GetContext());
    m_firstUpdate |= bit;
}

void BasicPerfMonVI::ShowScaled(const BPMDisplayRow& row, std::uint32_t value)
{
    if (value == kInvalid)
        return;
    Cache& cache = CacheOf(row.value);
    if (row.pointer != kNone) {
        const bool first = (m_firstUpdate & (1u << IndexOfRow(row))) == 0;
        SwitchPointer(row);
        if (row.checked) {
            if (first || value != cache.value)
                UpdateMeasuredItemValue(row.value, value, cache);
        } else if (value != cache.value) {
            VIAPI_ChangeNumericValue(row.value, value, &GetContext());
            cache.value = value;
            cache.sent = true;
        }
        return;
    }
    if (value != cache.value || !cache.sent) {
        VIAPI_ChangeNumericValue(row.value, value, &GetContext());
        cache.value = value;
        cache.sent = true;
    }
}

void BasicPerfMonVI::ShowMeasuredValue(const BPMDisplayRow& row, const VariableNumber& value)
{
    ShowScaled(row, Converted(row, value, row.factor));
}

void BasicPerfMonVI::ShowPlainValue(const BPMDisplayRow& row, double value) { ShowScaled(row, Scale(value, row.factor)); }

void BasicPerfMonVI::LowSpeed(int which, double speed)
{
    static constexpr std::uint16_t kLowSpeedObjects[] = {bpm::GPSLowSpeed, bpm::GroundLowSpeed, bpm::WheelLowSpeed};
    bool& flag = m_lowSpeed[static_cast<std::size_t>(which)];
    if (speed < kLowSpeedBelow && !flag) {
        flag = true;
        ShowObject(kLowSpeedObjects[which], true);
    } else if (speed >= kLowSpeedClearedAt && flag) {
        flag = false;
        ShowObject(kLowSpeedObjects[which], false);
    }
}

void BasicPerfMonVI::ShowSpeed(int which, const BPMDisplayRow& row, const VariableNumber& speed, double extraFactor)
{
    const double factor = (m_lowSpeed[static_cast<std::size_t>(which)] ? 100.0 : 10.0) * extraFactor;
    ShowScaled(row, Converted(row, speed, factor));
    if (speed.IsValid())
        LowSpeed(which, speed.GetSourceValue());
}

void BasicPerfMonVI::ShowGPSSpeed(bool valid, float speedKmh)
{
    const BPMDisplayRow& row = RowOf(MT_SYSTEM_GPS_DATA);
    if (!valid) {
        m_gpsSpeed.SetValueWithUnitId(kSpeedRepresentation, "km1hr-1", 0.0);
        ShowScaled(row, Converted(row, m_gpsSpeed, m_lowSpeed[kGPS] ? 100.0 : 10.0));
        if (m_lowSpeed[kGPS]) {
            m_lowSpeed[kGPS] = false;
            ShowObject(bpm::GPSLowSpeed, false);
        }
        return;
    }
    m_gpsSpeed.SetValueWithUnitId(kSpeedRepresentation, "km1hr-1", speedKmh);
    ShowSpeed(kGPS, row, m_gpsSpeed, 1.0);
}

void BasicPerfMonVI::ShowSpeedA(const VariableNumber& speed)
{
    ShowSpeed(kSpeedA, RowOf(MT_PD_GROUND_SPEED), speed, 1.0);
    double kmh = 0;
    if (!speed.IsValid() || speed.GetValueInUnit(&kmh, "km1hr-1") != SC_SUCCESS)
        return;
    // The wheel slip is calibrated between 7 and 9 km/h.
    int enable = -1;
    if (kmh > kSlipButtonLow && kmh < kSlipButtonHigh)
        enable = 1;
    else if (kmh > kSlipButtonHigh || kmh < kSlipButtonLow)
        enable = 0;
    if (enable >= 0 && enable != m_calibrationButton) {
        m_calibrationButton = static_cast<std::int8_t>(enable);
        EnableObject(bpm::WheelSlipCalibrationButton, enable == 1);
    }
}

void BasicPerfMonVI::ShowSpeedB(const VariableNumber& speed)
{
    ShowSpeed(kSpeedB, RowOf(MT_PERF_DATA_SPEED), speed, m_speedBCorrection ? kSpeedBCorrection : 1.0);
}

void BasicPerfMonVI::ShowWheelSlip(std::uint8_t percent)
{
    const BPMDisplayRow& row = RowOf(MT_PD_WHEEL_SLIP);
    const bool first = (m_firstUpdate & (1u << IndexOfRow(row))) == 0;
    SwitchPointer(row);
    if (first || !m_slipCache.sent || percent != m_slipCache.value)
        UpdateMeasuredItemValue(row.value, percent, m_slipCache);
}

void BasicPerfMonVI::ShowCounter(std::uint32_t counter)
{
    Cache& cache = CacheOf(bpm::Counter);
    if (counter != cache.value || !cache.sent) {
        VIAPI_ChangeNumericValue(bpm::Counter, counter, &GetContext());
        cache.value = counter;
        cache.sent = true;
    }
}

void BasicPerfMonVI::ShowLimit(std::uint32_t limit)
{
    Cache& cache = CacheOf(bpm::CounterLimit);
    if (limit != cache.value || !cache.sent) {
        VIAPI_ChangeNumericValue(bpm::CounterLimit, limit, &GetContext());
        VIAPI_ChangeNumericValue(bpm::LimitShown, limit, &GetContext());
        cache.value = limit;
        cache.sent = true;
    }
}

void BasicPerfMonVI::ShowRadarConnected(std::uint8_t value)
{
    Cache& cache = CacheOf(bpm::RadarConnected);
    const std::uint32_t flag = value != 0 ? 1 : 0;
    if (flag != cache.value || !cache.sent) {
        VIAPI_ChangeNumericValue8(bpm::RadarConnected, static_cast<std::uint8_t>(flag), &GetContext());
        cache.value = flag;
        cache.sent = true;
    }
}

void BasicPerfMonVI::ShowMachinePicture(std::uint32_t machineType)
{
    std::uint16_t picture = bpm::MachinePicture;
    switch (machineType) {
    case 2:
        picture = bpm::TractorPicture;
        break;
    case 3:
    case 5:
    case 6:
        picture = bpm::TrackTractorPicture;
        break;
    case 4:
        picture = bpm::ArticulatedPicture;
        break;
    case 10:
        picture = bpm::SprayerPicture;
        break;
    default:
        break;
    }
    m_speedBCorrection = machineType == 4;
    VIAPI_ChangeNumericValueShort(bpm::MachinePictureShown, picture, &GetContext());
}

void BasicPerfMonVI::ShowImplementWidth(const VariableNumber& width, bool enabled)
{
    const bool imperial = m_distanceUnits != 0;
    const char* unit = imperial ? "ft" : "m";
    const double factor = imperial ? 10.0 : 100.0;
    VIAPIContext& context = GetContext();
    // Decimals and scale follow the unit; the input number keeps them.
    Cache& decimals = CacheOf(0xFFFE);
    const std::uint32_t wanted = imperial ? 1 : 2;
    if (decimals.value != wanted || !decimals.sent) {
        VIAPI_ChangeAttribute(bpm::ImplementWidth, 11, wanted, &context);
        VIAPI_ChangeAttribute(bpm::ImplementWidth, 10, std::bit_cast<std::uint32_t>(imperial ? 0.1f : 0.01f),
                              &context);
        decimals.value = wanted;
        decimals.sent = true;
    }
    double value = 0;
    if (width.IsValid() && width.GetValueInUnit(&value, unit) == SC_SUCCESS) {
        Cache& cache = CacheOf(bpm::ImplementWidth);
        const std::uint32_t scaled = Scale(value, factor);
        if (scaled != kInvalid && (scaled != cache.value || !cache.sent)) {
            VIAPI_ChangeNumericValue(bpm::ImplementWidth, scaled, &context);
            cache.value = scaled;
            cache.sent = true;
        }
        double minimum = 0, maximum = 0;
        UnitOfMeasure* target = UnitSystemManager::GetManager()->FindUnitOfMeasure(unit);
        if (target != nullptr && width.GetPresentationRange(target, minimum, maximum)) {
            const std::uint32_t low = Scale(minimum, factor), high = Scale(maximum, factor);
            if (low != m_minimumCache.value || !m_minimumCache.sent) {
                VIAPI_ChangeAttribute(bpm::ImplementWidth, 7, low, &context);
                m_minimumCache = {low, true};
            }
            if (high != m_maximumCache.value || !m_maximumCache.sent) {
                VIAPI_ChangeAttribute(bpm::ImplementWidth, 8, high, &context);
                m_maximumCache = {high, true};
            }
        }
    }
    EnableObject(bpm::ImplementWidth, enabled);
}

bool BasicPerfMonVI::WidthFromInput(std::uint32_t typed, VariableNumber& width) const
{
    const bool imperial = m_distanceUnits != 0;
    const double value = static_cast<double>(typed) / (imperial ? 10.0 : 100.0);
    width.SetValueWithUnitId(20, imperial ? "ft" : "m", value);
    return width.IsValid();
}

void BasicPerfMonVI::ShowLimitWarning(bool due)
{
    VIAPIContext& context = GetContext();
    SetLabel(bpm::ServiceWarning, due ? bpm::ServiceDueText : bpm::ServiceSoonText);
    VIAPI_ChangeActiveMask(static_cast<std::uint16_t>(kWorkingSetId), bpm::ServiceWarningMask, &context);
}

void BasicPerfMonVI::UpdateSourceList(std::uint32_t available)
{
    for (std::size_t i = 0; i < std::size(kSourceBits); ++i) {
        const std::uint32_t bit = kSourceBits[i];
        if ((available & bit) == (m_shownSources & bit))
            continue;
        VIAPI_ChangeListItem(bpm::SourceList, static_cast<std::uint8_t>(i),
                             (available & bit) != 0 ? kSourceItems[i] : kNone, &GetContext());
    }
    m_shownSources = available;
}

void BasicPerfMonVI::SelectSourceItem(std::uint32_t bit)
{
    for (std::size_t i = 0; i < std::size(kSourceBits); ++i)
        if (kSourceBits[i] == bit) {
            VIAPI_ChangeNumericValue8(bpm::SourceList, static_cast<std::uint8_t>(i), &GetContext());
            return;
        }
}

void BasicPerfMonVI::ShowFunctionIndex(std::uint32_t list, std::uint8_t index)
{
    if (list < std::size(kFunctionLists))
        VIAPI_ChangeNumericValue8(kFunctionLists[list], index, &GetContext());
}

void BasicPerfMonVI::ShowObject(std::uint16_t id, bool shown)
{
    if (shown)
        VIAPI_ShowObject(id, &GetContext());
    else
        VIAPI_HideObject(id, &GetContext());
}

void BasicPerfMonVI::EnableObject(std::uint16_t id, bool enabled)
{
    if (id == bpm::WheelSlipCalibrationButton)
        m_calibrationButton = enabled ? 1 : 0;
    if (enabled)
        VIAPI_EnableObject(id, &GetContext());
    else
        VIAPI_DisableObject(id, &GetContext());
}

void BasicPerfMonVI::SetWorkLamp(std::uint16_t fill) { VIAPI_ChangeAttribute(bpm::WorkLamp, 7, fill, &GetContext()); }

void BasicPerfMonVI::ShowTitle()
{
    SetLabel(bpm::PageTitle, bpm::TitleText);
    VIAPI_ChangeAttribute(bpm::PageTitle, 4, bpm::HeadingFont, &GetContext());
}

// The input objects, the pool and the source table must agree.
static_assert(bpm::SourceList.id == 1201 && bpm::WorkButton.id == 1962 && bpm::ImplementWidth.id == 1204);
static_assert(std::size(kFunctionLists) == 8);
