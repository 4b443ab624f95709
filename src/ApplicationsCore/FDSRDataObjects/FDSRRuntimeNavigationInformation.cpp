#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"

#include <atomic>
#include <initializer_list>
#include <mutex>

#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "OSWrapper/Assert.hpp"

VariableNumber FDSR_POSITION_DEFAULT_LATITUDE;
VariableNumber FDSR_POSITION_DEFAULT_LONGITUDE;
VariableNumber FDSR_POSITION_DEFAULT_HEADING;
VariableNumber FDSR_POSITION_DEFAULT_ELEVATION;
VariableNumber FDSR_POSITION_DEFAULT_SPEED;
VariableNumber FDSR_POSITION_DEFAULT_DELTA_DISTANCE;
VariableNumber FDSR_POSITION_DEFAULT_GPS_VERTICAL_ACCURACY;
VariableNumber FDSR_POSITION_DEFAULT_GPS_ACCURACY;

namespace {

constexpr const char* kSource = "FDSRRuntimeNavigationInformation";

std::mutex g_defaultsLock;
// Set once the defaults are valid, so later records skip the lock.
std::atomic<bool> g_defaultsBuilt{false};
std::uint32_t g_defaultsBuildCount = 0;  // guarded by g_defaultsLock

// A default that cannot be built is reported once the lock is given back:
// the other tasks making records wait for that lock.
struct DefaultFailure {
    const char* expression = nullptr;
    int line = 0;
};

#define FDSR_BUILD_DEFAULT(name, tag, unit)                                                                            \
    do {                                                                                                               \
        name.SetValueWithUnitId(tag, unit, 0.0);                                                                       \
        if (!name.IsValid() && failure.expression == nullptr)                                                          \
            failure = {#name ".IsValid()", __LINE__};                                                                  \
    } while (0)

void BuildDefaultsLocked(DefaultFailure& failure)
{
    std::lock_guard<std::mutex> guard(g_defaultsLock);
    if (FDSR_POSITION_DEFAULT_LATITUDE.IsValid())
        return;
    ++g_defaultsBuildCount;
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_LATITUDE, FDSR_REP_LATITUDE, "arcdeg");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_LONGITUDE, FDSR_REP_LONGITUDE, "arcdeg");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_HEADING, FDSR_REP_HEADING, "arcdeg");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_ELEVATION, FDSR_REP_ELEVATION, "m");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_SPEED, FDSR_REP_SPEED, "km1hr-1");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_DELTA_DISTANCE, FDSR_REP_DELTA_DISTANCE, "cm");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_GPS_VERTICAL_ACCURACY, FDSR_REP_GPS_VERTICAL_ACCURACY, "mm");
    FDSR_BUILD_DEFAULT(FDSR_POSITION_DEFAULT_GPS_ACCURACY, FDSR_REP_GPS_ACCURACY, "prcnt");
    if (FDSR_POSITION_DEFAULT_LATITUDE.IsValid())
        g_defaultsBuilt.store(true, std::memory_order_release);
}

#undef FDSR_BUILD_DEFAULT

// Records are made by several tasks; the defaults are built by the first one
// that finds the catalogue loaded.
void BuildDefaults()
{
    if (g_defaultsBuilt.load(std::memory_order_acquire))
        return;
    DefaultFailure failure;
    BuildDefaultsLocked(failure);
    if (failure.expression != nullptr)
        AssertionFailed(failure.expression, kSource, failure.line);
}

}  // namespace

FDSRRuntimeNavigationInformation::FDSRRuntimeNavigationInformation()
{
    BuildDefaults();
    Reset();
}

std::uint32_t FDSRRuntimeNavigationInformation::DefaultsBuildCount()
{
    std::lock_guard<std::mutex> guard(g_defaultsLock);
    return g_defaultsBuildCount;
}

void FDSRRuntimeNavigationInformation::ForgetDefaults()
{
    std::lock_guard<std::mutex> guard(g_defaultsLock);
    g_defaultsBuilt.store(false, std::memory_order_release);
    for (VariableNumber* constant :
         {&FDSR_POSITION_DEFAULT_LATITUDE, &FDSR_POSITION_DEFAULT_LONGITUDE, &FDSR_POSITION_DEFAULT_HEADING,
          &FDSR_POSITION_DEFAULT_ELEVATION, &FDSR_POSITION_DEFAULT_SPEED, &FDSR_POSITION_DEFAULT_DELTA_DISTANCE,
          &FDSR_POSITION_DEFAULT_GPS_VERTICAL_ACCURACY, &FDSR_POSITION_DEFAULT_GPS_ACCURACY})
        constant->Reset();
}

void FDSRRuntimeNavigationInformation::Reset()
{
    Position.Invalidate();
    Elevation = 0.0f;
    SpeedSource = SPEED_SOURCE_NONE;
    Speed = 0.0f;
    DeltaDistance = 0.0f;
    Time = DateTime();
    DifferentialType.Clear();
    DifferentialType.SetValue(FDSR_DT_DIFFERENTIAL_TYPE, FDSR_MEMBER_DIFFERENTIAL_NONE);
    VerticalAccuracy = 255;
    CorrectionDetail = 0;
    AccuracyClass = 255;
    PointStatus = POINT_STATUS_INVALID;
    Degraded = false;
    SpeedOverride = false;
    HasGPSData = false;
}

FDSRRuntimeNavigationInformation&
FDSRRuntimeNavigationInformation::operator=(const FDSRRuntimeNavigationInformation& other)
{
    if (this == &other)
        return *this;
    Position = other.Position;
    Elevation = other.Elevation;
    SpeedSource = other.SpeedSource;
    Speed = other.Speed;
    DeltaDistance = other.DeltaDistance;
    Time = other.Time;
    DifferentialType = other.DifferentialType;
    VerticalAccuracy = other.VerticalAccuracy;
    CorrectionDetail = other.CorrectionDetail;
    AccuracyClass = other.AccuracyClass;
    PointStatus = other.PointStatus;
    Degraded = other.Degraded;
    SpeedOverride = other.SpeedOverride;
    HasGPSData = other.HasGPSData;
    return *this;
}

bool FDSRRuntimeNavigationInformation::GetSpeed(VariableNumber& speed) const
{
    return speed.SetValueLike(Speed, FDSR_POSITION_DEFAULT_SPEED);
}

bool FDSRRuntimeNavigationInformation::GetDeltaDistance(VariableNumber& distance) const
{
    return distance.SetValueLike(DeltaDistance, FDSR_POSITION_DEFAULT_DELTA_DISTANCE);
}

FDSRRuntimeNavigationSet& FDSRRuntimeNavigationSet::operator=(const FDSRRuntimeNavigationSet& other)
{
    if (this == &other)
        return *this;
    for (std::uint32_t i = 0; i < RECORD_COUNT; ++i)
        m_records[i] = other.m_records[i];
    return *this;
}

void FDSRRuntimeNavigationSet::ResetAll()
{
    for (FDSRRuntimeNavigationInformation& record : m_records)
        record.Reset();
}
