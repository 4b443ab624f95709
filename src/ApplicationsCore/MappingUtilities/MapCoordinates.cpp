#include "MappingUtilities/MapCoordinates.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileSystem/FSPaths.hpp"
#include "FileSystem/SettingsFile.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "IPC/IPCMessage.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/MutualExclusionSemaphore.hpp"
#include "MappingUtilities/MapCoordinatorContext.hpp"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

constexpr IPCId_T kUserInterfaceQueue = 0x0401002C;  // "UIKX3Task"
constexpr IPCId_T kMapSupportQueue = 0x04030003;     // "GdMapSupportQ"
constexpr const char* kBoundaryQueue = "AcBoundRecordQ";
constexpr double kDegreesPerRadian = 57.29577951307855;

// Everything all converters share. Read and written only under the lock.
struct Shared {
    MutualExclusionSemaphore* lock = nullptr;
    BDC_ERID currentField = BDC_ERID::FromWords(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu);
    double referenceLatitude = 0.0;
    double referenceLongitude = 0.0;
    double eastScale = 1.0;
    double northScale = 1.0;
    MapCoordinatorContext context;
};

Shared& State()
{
    static Shared* shared = new Shared;  // lives as long as the program
    return *shared;
}

std::once_flag g_lockOnce;
std::atomic<std::int32_t> g_instances{0};

// The lock is made on first need and kept: a converter may be used by a
// task that outlives another task's last converter.
MutualExclusionSemaphore& Lock()
{
    std::call_once(g_lockOnce, [] { State().lock = new MutualExclusionSemaphore("MapCoordinatorLock"); });
    return *State().lock;
}

// "%d.%07u": the whole part and seven decimals of the rest.
struct Fixed7 {
    int whole;
    unsigned decimals;
};

// Rounded to the last printed decimal: a degree value read back from its
// double should print as it was entered.
Fixed7 ToFixed7(double value)
{
    double whole = std::trunc(value);
    long long decimals = std::llround(std::fabs(value - whole) * 1e7);
    if (decimals >= 10000000) {
        decimals -= 10000000;
        whole += value < 0.0 ? -1.0 : 1.0;
    }
    return Fixed7{static_cast<int>(whole), static_cast<unsigned>(decimals)};
}

void LogPair(const char* format, double first, double second)
{
    const Fixed7 a = ToFixed7(first);
    const Fixed7 b = ToFixed7(second);
    DebugHistoryLog(MapCoordinates::History(), format, a.whole, a.decimals, b.whole, b.decimals);
}

void LogField(const char* format, const BDC_ERID& id)
{
    DebugHistoryLog(MapCoordinates::History(), format, id.GetWord(0), id.GetWord(1), id.GetWord(2), id.GetWord(3));
}

void RecomputeScales(Shared& shared)
{
    double perLongitude = 0.0;
    double perLatitude = 0.0;
    GPSPosition(GPSPosition::UNITS_CENTIMETRES)
        .ComputeDistancePerDegree(shared.referenceLatitude, perLongitude, perLatitude);
    shared.eastScale = perLongitude * 0.01;
    shared.northScale = perLatitude * 0.01;
}

void LogReference(const Shared& shared, bool temporary)
{
    LogPair(temporary ? "TempReference Longitude/Latitude, %d.%07u, %d.%07u" : "Reference Longitude/Latitude, %d.%07u, %d.%07u",
            shared.referenceLongitude, shared.referenceLatitude);
    LogPair(temporary ? "TempEast/North Scale, %d.%07u, %d.%07u" : "East/North Scale, %d.%07u, %d.%07u",
            shared.eastScale, shared.northScale);
}

bool InGpsRange(double longitude, double latitude)
{
    return longitude != 0.0 && latitude != 0.0 && longitude >= -180.0 && longitude <= 180.0 && latitude >= -90.0 &&
           latitude <= 90.0;
}

}  // namespace

DebugHistory& MapCoordinates::History()
{
    static DebugHistory history("Map Coordinates", 512, true, true);
    return history;
}

void MapCoordinates::Initialize()
{
    Lock();
    static const bool registered = (DebugHistoryRegister(&History()), true);
    (void)registered;
}

void MapCoordinatorLockCreate(void*) { MapCoordinates::Initialize(); }

MapCoordinates::MapCoordinates()
    : m_store(CONTEXT_DATA_MAPS, &m_queryKey, &m_fileKey, &State().context),
      m_userInterface(kUserInterfaceQueue),
      m_mapSupport(kMapSupportQueue)
{
    ++g_instances;
}

MapCoordinates::~MapCoordinates() { --g_instances; }

MapCoordinates::Point MapCoordinates::DirectionOf(float headingDegrees)
{
    float t = 90.0f - headingDegrees;
    if (t < 0.0f)
        t += 360.0f;
    if (t >= 360.0f)
        t -= 360.0f;
    const double radians = t / kDegreesPerRadian;
    return Point{static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
}

void MapCoordinates::LocalFrame(double longitude, double latitude, Point& point) const
{
    const Shared& shared = State();
    point.x = static_cast<float>((longitude - shared.referenceLongitude) * shared.eastScale);
    point.y = static_cast<float>((latitude - shared.referenceLatitude) * shared.northScale);
}

void MapCoordinates::ConvertPosition(const BDC_ERID& fieldId, const GPSPosition& position, Point& point,
                                     Point& direction, bool fix)
{
    double longitude = 0.0;
    double latitude = 0.0;
    float heading = 0.0f;
    GPSPosition at(GPSPosition::UNITS_CENTIMETRES);
    if (!position.GetLongitude(longitude) || !position.GetLatitude(latitude) || !at.SetLongitude(longitude) ||
        !at.SetLatitude(latitude) || !at.IsLatLonSet()) {
        point = Point{};
        direction = Point{0.0f, 1.0f};
        return;
    }
    position.GetHeading(heading);
    direction = DirectionOf(heading);
    Convert(fieldId, longitude, latitude, point, fix);
}

void MapCoordinates::ConvertLonLat(const BDC_ERID& fieldId, const double& longitude, const double& latitude,
                                   Point& point, bool fix)
{
    if (!InGpsRange(longitude, latitude)) {
        point = Point{};
        return;
    }
    Convert(fieldId, longitude, latitude, point, fix);
}

void MapCoordinates::Convert(const BDC_ERID& fieldId, double longitude, double latitude, Point& point, bool fix)
{
    Notices notices;
    {
        SemaphoreGuard guard(Lock());
        if (fix || fieldId != State().currentField)
            ChangeReference(fieldId, longitude, latitude, fix, notices);
        LocalFrame(longitude, latitude, point);
    }
    Send(notices);
}

void MapCoordinates::ConvertPoint(const BDC_ERID& fieldId, const GPSPosition& position, Point& point, bool fix)
{
    double longitude = 0.0;
    double latitude = 0.0;
    if (!position.GetLongitude(longitude) || !position.GetLatitude(latitude)) {
        point = Point{};
        return;
    }
    ConvertLonLat(fieldId, longitude, latitude, point, fix);
}

void MapCoordinates::ChangeReference(const BDC_ERID& fieldId, double longitude, double latitude, bool fix,
                                     Notices& notices)
{
    Shared& shared = State();
    if (fieldId != shared.currentField) {
        shared.context.Clear();
        LogField("Old ReferenceFieldId: %08X-%08X-%08X-%08X", shared.currentField);
        LogField("CurrentFieldId: %08X-%08X-%08X-%08X", fieldId);
        shared.currentField = fieldId;
        m_queryKey.SetFieldId(fieldId.GetID());
        if (m_store.Load() != SC_SUCCESS) {
            shared.context.Clear();
            shared.referenceLongitude = longitude;
            shared.referenceLatitude = latitude;
            LogField("MapContext load failed for field = %08X-%08X-%08X-%08X", fieldId);
        } else {
            shared.context.Get(shared.referenceLongitude, shared.referenceLatitude);
        }
        RecomputeScales(shared);
        notices.reference = true;
        notices.latitude = shared.referenceLatitude;
        notices.longitude = shared.referenceLongitude;
        LogReference(shared, !shared.context.IsValid());
    }
    if (!fix || shared.context.IsValid())
        return;
    shared.referenceLongitude = longitude;
    shared.referenceLatitude = latitude;
    shared.context.Set(longitude, latitude);
    notices.fixed = true;
    m_queryKey.SetFieldId(shared.currentField.GetID());
    m_fileKey.SetFieldId(shared.currentField.GetID());
    if (m_store.Save() == SC_SUCCESS)
        LogField("Successfully saved context for field = %08X-%08X-%08X-%08X", shared.currentField);
    else
        LogField("MapContext save failed for field = %08X-%08X-%08X-%08X", shared.currentField);
    RecomputeScales(shared);
    notices.reference = true;
    LogReference(shared, false);
    notices.latitude = shared.referenceLatitude;
    notices.longitude = shared.referenceLongitude;
}

// Sent once the lock is given back: the boundary recording task converts
// with its own converter while its queue may be full, and would otherwise
// wait for this task's lock while this task waits for its queue.
void MapCoordinates::Send(const Notices& notices)
{
    if (notices.reference) {
        const double latitude = notices.latitude;
        const double longitude = notices.longitude;
        std::uint8_t message[40] = {};
        IPCMessageHeader header{MT_MAP_REFERENCE, sizeof message, 0, 0, 0};
        std::memcpy(message, &header, sizeof header);
        std::memcpy(message + 24, &latitude, 8);
        std::memcpy(message + 32, &longitude, 8);
        if (m_userInterface.SendMessage(message, kNotifyTimeoutMs, 0) != 0)
            DebugHistoryLog(History(), "Map reference not sent to UIKX3Task");
    }
    if (!notices.fixed)
        return;
    std::uint8_t command[80] = {};
    IPCMessageHeader header{MT_BR_UI_COMMAND, sizeof command, 0, 0, 0};
    std::memcpy(command, &header, sizeof header);
    const std::int32_t rebuild = BR_COMMAND_REBUILD_MAP_LAYERS;
    std::memcpy(command + 20, &rebuild, 4);
    const std::uint32_t boundary = MsgQFindByName(kBoundaryQueue);
    if (boundary == MSGQ_NULL_ID || MsgQSend(boundary, command, sizeof command, kNotifyTimeoutMs) != 0)
        DebugHistoryLog(History(), "Boundary map layers rebuild not sent to AcBoundRecordQ");
    std::uint8_t reload[24] = {};
    IPCMessageHeader reloadHeader{MT_RELOAD_GUIDANCE_LINES, sizeof reload, 0, 0, 0};
    std::memcpy(reload, &reloadHeader, sizeof reloadHeader);
    reload[20] = 1;
    if (m_mapSupport.SendMessage(reload, kNotifyTimeoutMs, 0) != 0)
        DebugHistoryLog(History(), "Guidance line reload not sent to GdMapSupportQ");
}

double MapCoordinates::GetEastScaleCm()
{
    SemaphoreGuard guard(Lock());
    return State().eastScale * 100.0;
}

double MapCoordinates::GetNorthScaleCm()
{
    SemaphoreGuard guard(Lock());
    return State().northScale * 100.0;
}

void MapCoordinates::InvalidateContext()
{
    SemaphoreGuard guard(Lock());
    State().context.Clear();
}

bool MapCoordinates::ReadHardwareLimits(const char* key1, void* out1, std::uint32_t size1, const char* key2,
                                        void* out2, std::uint32_t size2)
{
    if (out1 == nullptr || out2 == nullptr)
        return false;
    ScopedSettingsFile settings(
        SDOpenSharedData(FS_MEDIUM_SYS_FLASH, FS_PATH_VERSIONED, "KX3Applications", "GlobalSettings.sdm", 0, 0));
    if (!settings)
        return false;
    if (SDGetValue(settings.Get(), "KX3BHardware", key1, SD_TYPE_UNSIGNED, out1, size1) == 0)
        return false;
    return SDGetValue(settings.Get(), "KX3BHardware", key2, SD_TYPE_UNSIGNED, out2, size2) != 0;
}
