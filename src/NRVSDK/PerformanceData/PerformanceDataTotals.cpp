// The arithmetic of the performance data task: what it counts every second,
// the rates and averages of every 160 ms, the smoothing and wheel slip of
// every 240 ms, the long fuel average, the operator's resets and the totals'
// settings file.

#include <cstring>
#include <numeric>

#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "PerformanceData/PerformanceData.hpp"
#include "PerformanceData/PerformanceDataMessages.hpp"

namespace {

constexpr float kOneSecondInHours = 1.0f / 3600.0f;
constexpr double kAreaRollOverAcres = 99999.9;
constexpr float kTotalAreaRollOver = 99999.9f;
constexpr double kDistanceRollOverFeet = 99999.9;
constexpr float kDistanceAvgSpeedRollOver = 9999999.9f;

constexpr const char* kSettingsFile = "PerformanceData.sdm";
constexpr const char* kSection = "PerformanceData";

// The task's latest tractor values, taken together under its lock.
struct TractorSnapshot {
    double speed = 0;  // m/s, of the chosen source
    double engine = 0;
    double fuelRate = 0;  // l/h
    bool idle = false;
};

void Add(VariableNumber& number, double increment)
{
    number.SetValueInUnit(number.GetSourceUnitOfMeasure(), number.GetSourceValue() + increment);
}

void Zero(VariableNumber& number)
{
    number.SetValueInUnit(number.GetSourceUnitOfMeasure(), 0);
}

double InUnit(const VariableNumber& number, const char* unit)
{
    double value = 0;
    number.GetValueInUnit(&value, unit);
    return value;
}

}  // namespace

// --- Every second ---

void PerformanceData::EverySecond()
{
    TractorSnapshot now;
    now.speed = CurrentSpeed();
    {
        std::lock_guard held(m_lock);
        if (m_ccdPresent) {
            now.engine = m_ccd.EngineSpeed();
            now.fuelRate = m_ccd.FuelRate().GetSourceValue();
            now.idle = m_ccd.IsIdle();
        } else {
            now.engine = m_can.EngineSpeed();
            now.fuelRate = m_can.FuelRate().GetSourceValue();
            now.idle = m_can.IsIdle();
        }
    }
    const double v = now.speed;
    const double w = InUnit(m_implementWidth, "m");

    if (m_recording) {
        if (m_currentArea.IsValid()) {
            const double increment = v * w * 0.0001;
            Add(m_currentArea, increment);
            m_totalArea += static_cast<float>(increment);
        }
        if (m_totalArea >= kTotalAreaRollOver)
            m_totalArea = 0;
        if (InUnit(m_currentArea, "ac") >= kAreaRollOverAcres)
            Zero(m_currentArea);
        PublishNumber(MT_PD_CURRENT_AREA, m_currentArea);
    }

    VariableNumber lastSecond;
    lastSecond.SetValueWithUnitId(78, "m", v);
    PublishNumber(MT_PD_LAST_SECOND_DISTANCE, lastSecond);

    const float x = static_cast<float>(v);
    if (x > 0 && m_totalDistance.IsValid()) {
        Add(m_totalDistance, x);
        m_distanceAvgSpeed += x;
        if (InUnit(m_totalDistance, "ft") >= kDistanceRollOverFeet)
            Zero(m_totalDistance);
        // The average operating speed starts again with its distance.
        if (m_distanceAvgSpeed >= kDistanceAvgSpeedRollOver) {
            m_distanceAvgSpeed = 0;
            m_totalMovingHours = 0;
        }
        PublishNumber(MT_PD_TOTAL_DISTANCE, m_totalDistance);
    }

    Add(m_totalFuel, now.fuelRate / 3600.0);
    PublishNumber(MT_PD_TOTAL_FUEL, m_totalFuel);

    if (now.engine > 0) {
        m_totalEngineHours += kOneSecondInHours;
        PublishFloat(MT_PD_ENGINE_HOURS, m_totalEngineHours);
    }
    if (v > 0) {
        m_totalMovingHours += kOneSecondInHours;
        if (m_recording)
            m_totalMovingRecordingHours += kOneSecondInHours;
    }
    if (now.idle) {
        m_totalIdleTime += kOneSecondInHours;
        PublishFloat(MT_PD_IDLE_HOURS, m_totalIdleTime);
    }
    if (now.engine > 0) {
        ++m_secondsSinceService;
        if (m_secondsSinceService % 3600 == 0)
            PublishWord(MT_PD_HOURS_SINCE_SERVICE, m_secondsSinceService / 3600);
    }
    CalibrationTimeOutStep();
}

// --- Every 160 ms ---

namespace {

// What the 160 ms step publishes of one bus side, taken under the lock.
struct SideValues {
    bool rearReceived = false;
    bool frontReceived = false;
    double rear = 0;
    double front = 0;
    VariableNumber averageFuelRate;
    double fuelRate = 0;
};

template <typename Side> SideValues TakeSideValues(Side& side)
{
    return {side.RearPTOReceived(), side.FrontPTOReceived(), side.rearPTORecord.value, side.frontPTORecord.value,
            side.AverageFuelRate(),  side.FuelRate().GetSourceValue()};
}

}  // namespace

void PerformanceData::EveryRatesTick()
{
    // The speeds and PTOs of the bus side the tractor talks on: the CCD bus
    // when it is there, else ISO 11783; a ground speed on ISO 11783 still
    // counts beside the CCD bus.
    struct Speed {
        bool send = false;
        double kmh = 0;
        double metres = 0;
        SpeedSource source = SpeedSource::None;
    };
    Speed ground;
    Speed wheel;
    bool slipKnown;
    std::uint8_t slip;
    SideValues side;
    {
        std::lock_guard held(m_lock);
        const bool ccdRadar = m_ccdPresent && m_ccd.RadarReceived();
        if (ccdRadar)
            ground = {true, m_ccd.radarRecord.value, 0, SpeedSource::CCDRadar};
        else if (m_can.GroundReceived())
            ground = {true, m_can.groundRecord.value, m_can.GroundDistance(), SpeedSource::CANGround};
        if (m_ccdPresent)
            wheel = {true, m_ccd.wheelRecord.value, 0, SpeedSource::CCDWheel};
        else
            wheel = {true, m_can.wheelRecord.value, m_can.WheelDistance(), SpeedSource::CANWheel};
        slipKnown = ccdRadar || m_can.GroundReceived();
        slip = ccdRadar ? m_ccd.SlipResult() : m_can.SlipResult();
        side = m_ccdPresent ? TakeSideValues(m_ccd) : TakeSideValues(m_can);
    }
    if (ground.send)
        PublishSpeed(MT_PD_GROUND_SPEED, ground.kmh, ground.metres, ground.source);
    PublishSpeed(MT_PERF_DATA_SPEED, wheel.kmh, wheel.metres, wheel.source);

    if (slipKnown)
        PublishSlip(slip);
    if (side.rearReceived)
        PublishPTO(MT_PD_REAR_PTO_SPEED, side.rear);
    if (side.frontReceived)
        PublishPTO(MT_PD_FRONT_PTO_SPEED, side.front);
    PublishNumber(MT_PD_AVERAGE_FUEL_RATE, side.averageFuelRate);

    const double totalFuel = m_totalFuel.GetSourceValue();
    if (m_totalEngineHours != 0) {
        m_averageFuelEconomy.SetValueWithUnitId(99, "l1hr-1", totalFuel / m_totalEngineHours);
        PublishNumber(MT_PD_AVERAGE_FUEL_ECONOMY, m_averageFuelEconomy);
    }
    if (m_totalMovingHours != 0) {
        m_averageOperatingSpeed.SetValueWithUnitId(81, "km1hr-1",
                                                   m_distanceAvgSpeed / (m_totalMovingHours * 1000.0));
        PublishNumber(MT_PD_AVERAGE_SPEED, m_averageOperatingSpeed);
    }
    PollImplementSwitch(false);

    if (!m_recording)
        return;
    const double v = CurrentSpeed();
    const double w = InUnit(m_implementWidth, "m");
    m_fuelPerArea.SetValueWithUnitId(31, "l1ha-1", v == 0 || w == 0 ? 0.0 : side.fuelRate * 10000.0 / (v * w * 3600.0));
    PublishNumber(MT_PD_FUEL_PER_AREA, m_fuelPerArea);
    m_productivity.SetValueWithUnitId(133, "ha1hr-1", v * w * 3600.0 * 0.0001);
    PublishNumber(MT_PD_PRODUCTIVITY, m_productivity);
    if (m_totalMovingRecordingHours != 0) {
        m_averageProductivity.SetValueWithUnitId(133, "ha1hr-1", m_totalArea / m_totalMovingRecordingHours);
        PublishNumber(MT_PD_AVERAGE_PRODUCTIVITY, m_averageProductivity);
    }
    if (m_totalArea != 0) {
        m_averageFuelPerArea.SetValueWithUnitId(31, "l1ha-1", totalFuel / m_totalArea);
        PublishNumber(MT_PD_AVERAGE_FUEL_PER_AREA, m_averageFuelPerArea);
    }
}

// --- Every 240 ms ---

namespace {

// The smoothed records of one bus side from its latest values.
template <typename Side> void RefreshRecords(Side& side, PublishedValue& ground, double groundKmh)
{
    ground.Refresh(groundKmh);
    side.wheelRecord.Refresh(side.WheelSpeed());
    side.engineRecord.Refresh(side.EngineSpeed());
    side.frontPTORecord.Refresh(side.FrontPTOSpeed());
    side.rearPTORecord.Refresh(side.RearPTOSpeed());
}

}  // namespace

void PerformanceData::EveryRefreshTick()
{
    std::lock_guard held(m_lock);
    std::uint8_t slip = 0;
    if (m_ccdPresent) {
        RefreshRecords(m_ccd, m_ccd.radarRecord, m_ccd.RadarSpeed());
        WheelSlip(m_ccd.WheelSpeed(), m_ccd.RadarSpeed(), slip);
        m_ccd.SetSlipResult(slip);
    } else {
        RefreshRecords(m_can, m_can.groundRecord, m_can.GroundSpeed());
        WheelSlip(m_can.WheelSpeed(), m_can.GroundSpeed(), slip);
        m_can.SetSlipResult(slip);
    }
}

// The slip of the last six wheel and ground speeds, averaged over the last
// four results; a wheel slower than the ground slips 0.
void PerformanceData::WheelSlip(double wheel, double ground, std::uint8_t& result)
{
    std::move(m_slipWheel.begin() + 1, m_slipWheel.end(), m_slipWheel.begin());
    std::move(m_slipGround.begin() + 1, m_slipGround.end(), m_slipGround.begin());
    m_slipWheel.back() = wheel;
    m_slipGround.back() = ground;
    const double a = std::accumulate(m_slipWheel.begin(), m_slipWheel.end(), 0.0) / m_slipWheel.size();
    std::uint8_t s = 0;
    if (a > 0) {
        const double b = std::accumulate(m_slipGround.begin(), m_slipGround.end(), 0.0) / m_slipGround.size();
        const double d = a - b < 0 ? 0 : a - b;
        s = static_cast<std::uint8_t>(d / a * 100);
    }
    std::move(m_slipHistory.begin() + 1, m_slipHistory.end(), m_slipHistory.begin());
    m_slipHistory.back() = s;
    const unsigned sum = std::accumulate(m_slipHistory.begin(), m_slipHistory.end(), 0u);
    result = static_cast<std::uint8_t>(sum >> 2);
}

// --- Every 32 s: the fuel rate of the last 640 s ---

void PerformanceData::FuelAverageStep()
{
    std::lock_guard held(m_lock);
    const double r = m_ccdPresent ? m_ccd.FuelRate().GetSourceValue() : m_can.FuelRate().GetSourceValue();
    if (m_fuelFirstRun) {
        m_fuelRing.fill(r);
        m_fuelSum = r * m_fuelRing.size();
        m_fuelFirstRun = false;
    }
    m_fuelSum = m_fuelSum - m_fuelRing[m_fuelPosition] + r;
    m_fuelRing[m_fuelPosition] = r;
    (m_ccdPresent ? m_ccd.AverageFuelRate() : m_can.AverageFuelRate()).SetValueWithUnitId(99, "l1hr-1",
                                                                                         m_fuelSum * 0.05);
    m_fuelPosition = static_cast<std::uint8_t>((m_fuelPosition + 1) % m_fuelRing.size());
}

// --- Resets ---

void PerformanceData::OnResetServiceHours(const IPCMessage&)
{
    m_secondsSinceService = 0;
    PublishWord(MT_PD_HOURS_SINCE_SERVICE, 0);
}

void PerformanceData::OnResetTotals(const IPCMessage&)
{
    for (VariableNumber* number : {&m_currentArea, &m_averageProductivity, &m_averageFuelPerArea,
                                   &m_averageFuelEconomy, &m_totalFuel, &m_averageOperatingSpeed})
        Zero(*number);
    m_totalArea = 0;
    m_distanceAvgSpeed = 0;
    m_totalEngineHours = 0;
    m_totalMovingHours = 0;
    m_totalMovingRecordingHours = 0;
    m_totalIdleTime = 0;
}

void PerformanceData::OnResetArea(const IPCMessage&) { Zero(m_currentArea); }

void PerformanceData::OnResetDistance(const IPCMessage&) { Zero(m_totalDistance); }

// --- The settings file ---

std::uint32_t PerformanceData::LoadTotals()
{
    SettingsFile* handle = SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VEHICLE, "", kSettingsFile, 0, 0);
    if (handle == nullptr) {
        SDCloseSharedData(SDCreateSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VEHICLE, "", kSettingsFile, 0));
        return SC_FAIL;
    }
    ScopedSettingsFile file(handle);
    const auto getFloat = [&file](const char* key, float& out) {
        return SDGetValue(file.Get(), kSection, key, SD_TYPE_FLOAT, &out, sizeof out) != 0;
    };
    const auto getNumber = [&getFloat](const char* key, VariableNumber& number) {
        float value = 0;
        if (getFloat(key, value))
            number.SetValueInUnit(number.GetSourceUnitOfMeasure(), value);
    };
    SDGetValue(file.Get(), kSection, "ServiceInterval", SD_TYPE_UNSIGNED, &m_serviceInterval, 4);
    SDGetValue(file.Get(), kSection, "HoursSinceService", SD_TYPE_UNSIGNED, &m_secondsSinceService, 4);
    getNumber("CurrentArea", m_currentArea);
    getFloat("TotalArea", m_totalArea);
    getNumber("AvgProductivity", m_averageProductivity);
    getNumber("AvgFuelPerArea", m_averageFuelPerArea);
    getNumber("AvgFuelEconomy", m_averageFuelEconomy);
    getNumber("AvgOperatingSpeed", m_averageOperatingSpeed);
    getFloat("TotalEngineHours", m_totalEngineHours);
    getFloat("TotalMovingHours", m_totalMovingHours);
    getFloat("TotalMovingRecordingHours", m_totalMovingRecordingHours);
    getFloat("TotalIdleTime", m_totalIdleTime);
    getNumber("TotalDistance", m_totalDistance);
    getFloat("DistanceAvgSpeed", m_distanceAvgSpeed);
    getNumber("TotalFuel", m_totalFuel);
    std::uint32_t radar = 0;
    if (SDGetValue(file.Get(), kSection, "RadarCalibrationData", SD_TYPE_UNSIGNED, &radar, 4) != 0) {
        SetRadarConstant(RadarConstantFromExternal(radar));
        if (radar != 0)
            m_radarConnected = true;
    }
    return SC_SUCCESS;
}

void PerformanceData::SaveTotals()
{
    ScopedSettingsFile file(SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VEHICLE, "", kSettingsFile, 1, 0));
    if (!file)
        return;
    const auto setWord = [&file](const char* key, std::uint32_t value) {
        SDSetValue(file.Get(), kSection, key, SD_TYPE_UNSIGNED, &value, sizeof value);
    };
    const auto setFloat = [&file](const char* key, float value) {
        SDSetValue(file.Get(), kSection, key, SD_TYPE_FLOAT, &value, sizeof value);
    };
    const auto setNumber = [&setFloat](const char* key, const VariableNumber& number) {
        setFloat(key, static_cast<float>(number.GetSourceValue()));
    };
    setWord("ServiceInterval", m_serviceInterval);
    setWord("HoursSinceService", m_secondsSinceService);
    setNumber("CurrentArea", m_currentArea);
    setFloat("TotalArea", m_totalArea);
    setNumber("AvgProductivity", m_averageProductivity);
    setNumber("AvgFuelPerArea", m_averageFuelPerArea);
    setNumber("AvgFuelEconomy", m_averageFuelEconomy);
    setNumber("AvgOperatingSpeed", m_averageOperatingSpeed);
    setFloat("TotalEngineHours", m_totalEngineHours);
    setFloat("TotalMovingHours", m_totalMovingHours);
    setFloat("TotalMovingRecordingHours", m_totalMovingRecordingHours);
    setFloat("TotalIdleTime", m_totalIdleTime);
    setNumber("TotalDistance", m_totalDistance);
    setFloat("DistanceAvgSpeed", m_distanceAvgSpeed);
    setNumber("TotalFuel", m_totalFuel);
    setWord("RadarCalibrationData", RadarExternal());
}
