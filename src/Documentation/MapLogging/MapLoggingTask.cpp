/*
 * Turns GPS updates and documentation updates into two streams of published copies. Each system
 * GPS message fills a set of navigation records that goes out as an Rx point. Documentation
 * configuration is kept until run-time data arrives; the two are then joined in the current map
 * logging point, and PublishMapLoggingPoint decides its log, map and totals flags, adds distances
 * and publishes it. Small status messages (recording state, speed, free space, documentation
 * without GPS) change members that the next point reads. The same conditions yield the record
 * block bits, sent when they change. Run-time data is ignored until a configuration has come in.
 */
#include "MapLogging/MapLoggingTask.hpp"

#include <cmath>
#include <cstring>
#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectWriter.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRunTimeDataObjectReader.hpp"
#include "FileSystemService/FileSystemServiceMessages.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/IPCSerialize.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RecordingSource/RecordingSourceMessages.hpp"
#include "RepresentationSystem/VariableNumberIPCHelper.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 2100;
constexpr const char* kSource = "Documentation\\MapLogging\\MapLoggingTask";
constexpr std::uint32_t kSpeedDomain = 81;
constexpr std::uint32_t kDifferentialTypeDefinedType = 1028;
// Size of the zero-filled buffer from which a speed message is decoded; a longer body is cut off
// at this length.
constexpr std::size_t kSpeedRecordBytes = 128;

// Differential type of the GPS record -> member of defined type 1028.
constexpr std::uint32_t kDifferentialMembers[] = {5125, 5123, 5123, 5127, 5128, 5129, 5130, 5131};
// Used for a type beyond the table above. HandleGPSMessage starts from type 9, and the table has 8
// entries (0 to 7), so a record whose source reports no type ends up with this member.
constexpr std::uint32_t kDifferentialUnknown = 5123;

// Counts calls to PublishMapLoggingPoint, including those that find no current point to publish.
// It lives outside the task object so that GetPublicationCount can read it without one.
std::uint32_t g_publicationCounter = 0;

void MapLoggingTaskMain(void*)
{
    // The task object lives on this thread's stack, so it is destroyed, with its managers and
    // shared region, as soon as Run returns.
    MapLoggingTask task;
    task.Run();
}

// A data-update message as the accessors read it: the whole buffer, with
// whatever did not arrive read as zero.
std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> UpdateOf(const IPCMessage& message)
{
    // Zero filling matters to the callers: if a message is too short to hold the object pointer,
    // ObjectOf yields null and the handler returns early.
    std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE> bytes{};
    if (message.Bytes() != nullptr)
        std::memcpy(bytes.data(), message.Bytes(), std::min(message.Size(), bytes.size()));
    return bytes;
}

void* ObjectOf(const std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE>& update)
{
    void* object = nullptr;
    // Copied byte by byte because the buffer is a plain byte array with no alignment promise for a
    // pointer at this offset.
    std::memcpy(&object, update.data() + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof object);
    return object;
}

// An ERID equal to the number 0 stands for "not set", so a field or task with that id does not
// count as chosen.
bool Undefined(const BDC_ERID& id) { return id.IsEqualToNumber(0); }

// Centimetres between two positions, whatever unit each was kept in.
double CentimetresBetween(const GPSPosition& from, const GPSPosition& to)
{
    const double d = from.GetDistanceTo(to);
    // A distance in millimetres is divided by ten, so 250 mm gives 25.0; a distance in another
    // unit is passed on unchanged as centimetres.
    return from.GetUnits() == GPSPosition::UNITS_MILLIMETRES ? d / 10.0 : d;
}

}  // namespace

// The log is built on first use and registered exactly once, even if several threads make the
// first call together. Being static, it outlives the task object that writes to it.
DebugHistory& MapLoggingLog()
{
    static DebugHistory history("Map Logging", 512, true, true);
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

std::uint32_t MapLoggingTaskSpawn()
{
    // The flag is set before the spawn, so the new task cannot run while its component is still
    // marked as not enabled.
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_MAP_LOGGING_TASK), CompMaskHigh(COMP_MAP_LOGGING_TASK),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &MapLoggingTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

std::uint32_t MapLoggingTask::GetPublicationCount() { return g_publicationCounter; }

// Packs the conditions into one word for the periodic status line in PublishMapLoggingPoint. The
// apps data state, the no-GPS flag and the frequency have no bit of their own here.
std::uint32_t MapLoggingTask::Conditions::Mask() const
{
    return (card ? CONDITION_CARD : 0) | (field ? CONDITION_FIELD : 0) | (task ? CONDITION_TASK : 0) |
           (operation ? CONDITION_OPERATION : 0) | (position ? CONDITION_POSITION : 0) |
           (speed ? CONDITION_SPEED : 0) | (recording ? CONDITION_RECORDING : 0);
}

// ProcessMessage searches this table from the top and the first matching type wins. A new message
// type needs a row here and also a subscription, in InitializeTask or, if it depends on the apps
// data, in AppsDataIsReadyToUse.
const MapLoggingTask::Handler MapLoggingTask::kHandlers[] = {
    {MT_SYSTEM_GPS_DATA, &MapLoggingTask::HandleSystemGPSMessage},
    {MT_PERF_DATA_SPEED, &MapLoggingTask::HandlePerformanceSpeedMessage},
    {MT_RECORD_STATE, &MapLoggingTask::HandleRecordingStatusMessage},
    {MT_RECORDING_SOURCE_SELECTION, &MapLoggingTask::HandleRecordingSourceSelectionMessage},
    {MT_NO_GPS_DOCUMENTATION, &MapLoggingTask::HandleNoGPSDocumentationMessage},
    {MT_FDSR_CONFIGURATION_DATA, &MapLoggingTask::HandleFDSRConfigMessage},
    {MT_FDSR_RUNTIME_DATA, &MapLoggingTask::HandleFDSRRunTimeMessage},
    {MT_SYS_MGR_APPSDATA_STATISTICS, &MapLoggingTask::HandleAppsDataStatisticsMessage},
};

MapLoggingTask::MapLoggingTask()
    : IPCAppsDataStatusTaskBase(COMP_MAP_LOGGING_TASK, QUEUE_DEPTH, 1, "FdMapLoggingQ", -1, MAX_MESSAGE_SIZE)
{
    // Called for its side effect: the log is created and registered before the first message is
    // handled.
    MapLoggingLog();
}

MapLoggingTask::~MapLoggingTask()
{
    // The factories are members: the copies go before them.
    DeleteManagers();
    // The region goes last, because the copies released above lie in partitions that were added to
    // it.
    SharedDataRegion::Destroy();
}

// Gives the copy now being filled, or null if the manager could not be created or has no current
// object. Callers fetch it anew at each step and must test for null.
MapLoggingPointDataObject* MapLoggingTask::CurrentPoint() const
{
    return m_pointManager != nullptr ? static_cast<MapLoggingPointDataObject*>(m_pointManager->GetCurrentObject())
                                     : nullptr;
}

// Sets up the shared region with its two partitions, then a manager for each, then the
// subscriptions. Failures in the region or managers are logged and do not stop the task: the value
// returned is the status of the base class alone, and the handlers test for a missing manager
// before they write a copy.
std::uint32_t MapLoggingTask::InitializeTask()
{
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    SetName("FdMapLoggingRegion");
    m_pointPartition =
        AddPartition(MAP_LOGGING_POINT_COPY_COUNT, MAP_LOGGING_POINT_PARTITION_SIZE, "FdMapLoggingPointPart");
    m_rxPartition = AddPartition(MAP_LOGGING_RX_COPY_COUNT, MAP_LOGGING_RX_PARTITION_SIZE, "FdMapLoggingRxPart");
    // The partitions are declared before this call, and the managers are made after it, since
    // their factories draw on those partitions.
    const StatusCode created = Create();
    if (created != SC_SUCCESS) {
        DebugHistoryLog(MapLoggingLog(), "ERROR - Initialize() - Could not CreateAllObjects() = %u", created);
    } else {
        if (m_pointPartition != nullptr) {
            // The factory must know its partition before CreateManager is handed the factory
            // together with the number of copies.
            m_pointFactory.SetPartition(m_pointPartition);
            m_pointManager = CreateManager(m_pointKey, std::int32_t(MAP_LOGGING_POINT_COPY_COUNT), &m_pointFactory);
            if (m_pointManager == nullptr)
                DebugHistoryLog(MapLoggingLog(), "ERROR - Initialize() - Could not add PointDataManager");
        } else {
            DebugHistoryLog(MapLoggingLog(), "ERROR - Initialize() - Could not add PointDataPartition");
        }
        if (m_rxPartition != nullptr) {
            m_rxFactory.SetPartition(m_rxPartition);
            m_rxManager = CreateManager(m_rxKey, std::int32_t(MAP_LOGGING_RX_COPY_COUNT), &m_rxFactory);
            if (m_rxManager == nullptr)
                DebugHistoryLog(MapLoggingLog(), "ERROR - Initialize() - Could not add RxPointDataManager");
        } else {
            DebugHistoryLog(MapLoggingLog(), "ERROR - Initialize() - Could not add RxPointDataPartition");
        }
    }
    // GPS data is left out of this list on purpose: its subscription follows the apps data and is
    // made in AppsDataIsReadyToUse.
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA, 0);
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_RUNTIME_DATA, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORD_STATE, 0);
    RegisterForSimpleData("FileSystem", MT_SYS_MGR_APPSDATA_STATISTICS, 0);
    RegisterForSimpleData("AcRcSQ", MT_RECORDING_SOURCE_SELECTION, 0);
    RegisterForSimpleData("AcRcSQ", MT_NO_GPS_DOCUMENTATION, 0);
    RegisterForSimpleData("AcPerfDataQ", MT_PERF_DATA_SPEED, 0);
    const std::uint32_t produced[] = {MT_RECORD_BLOCK_STATUS};
    AddSimpleDataMessageTypes(produced, 1);
    DebugHistoryLog(MapLoggingLog(), "STATUS - Initialize() - Initialize Complete!");
    return status;
}

void MapLoggingTask::Start()
{
    IPCAppsDataStatusTaskBase::Start();
    // Until the first point is evaluated, recording is blocked by this task itself.
    // UpdateRecordingBlocks builds its bits without this one, so the block is lifted by the first
    // evaluation.
    m_recordBlockBits = RECORD_BLOCK_MAP_LOGGING;
    SendRecordBlocks();
}

void MapLoggingTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    // Forgotten before GPS updates are subscribed to again, so that no distance is measured from a
    // position recorded before the interruption.
    m_lastRecords.ResetAll();
    RegisterForCommonDataUpdates("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA, 0);
}

void MapLoggingTask::AppsDataIsNotSafeToUse()
{
    // The reverse order of AppsDataIsReadyToUse: the GPS subscription is dropped first, and then
    // the base class is told.
    UnregisterFromProducer("AcGpsDecodeQ", MT_SYSTEM_GPS_DATA);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

bool MapLoggingTask::AcceptMessage(const IPCMessage* message)
{
    // The file system service sends its statistics again only when they
    // change, and with more than 4 GB free they never do: the copy replayed on
    // subscribing, which arrives before the start command, is taken in any
    // state but quit, or the card would never count as present.
    if (message != nullptr && GetState() != IPC_TASK_QUIT && message->Type() == MT_SYS_MGR_APPSDATA_STATISTICS)
        return true;
    return IPCAppsDataStatusTaskBase::AcceptMessage(message);
}

// Sends a message to its handler in kHandlers and leaves other types to the base class. Messages
// without bytes are dropped here, which is why the handlers use Bytes() without a test of their
// own.
void MapLoggingTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() == nullptr)
        return;
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void MapLoggingTask::SendRecordBlocks()
{
    auto m = IPCMakeMessage<IPCUInt32Message>(MT_RECORD_BLOCK_STATUS);
    m.Value = m_recordBlockBits;
    PublishSimpleData(&m, 0, 0);
}

// --- GPS updates -> Rx points ---

void MapLoggingTask::HandleSystemGPSMessage(const IPCMessage& message)
{
    FDSRRuntimeNavigationSet records;
    // Counted before the checks for a manager and a copy, so the count follows the updates
    // received and not the Rx points published.
    ++m_gpsUpdateCount;
    // The rate stays 1 when there is no machine GPS object to ask.
    std::int32_t sourceRate = 1;
    {
        const auto update = UpdateOf(message);
        SystemGPSDataObjectReader system(update.data());
        if (const GPSDataObject* machine = system.GetMachineGPSDataObject())
            sourceRate = GPSDataObjectReader(machine).GetUpdateRate();
        // Validity belongs to the whole update, so it is read once and applied to each of its
        // records.
        const bool stale = !system.IsValid();
        for (std::uint32_t index = 0; index < FDSRRuntimeNavigationSet::RECORD_COUNT; ++index)
            HandleGPSMessage(system, stale, index, records[index]);
    }
    if (m_rxManager == nullptr)
        return;
    // By now the block above has closed the GPS reader, so the incoming object is not held while
    // the outgoing copy is written. The writer below has a block of its own for the same reason:
    // it is gone before Publish.
    auto* copy = static_cast<MapLoggingRxPointDataObject*>(m_rxManager->GetCurrentObject());
    if (copy == nullptr)
        return;
    {
        MapLoggingRxPointDataObjectWriter writer(copy);
        writer.SetNavigationSet(records);
        FDSRFrequencyValidator validator;
        validator.SetSourceRate(sourceRate);
        validator.SetUpdateCount(std::int32_t(m_gpsUpdateCount));
        writer.SetFrequencyValidator(validator);
    }
    copy->Publish(0, 0, nullptr);
}

// Fills one navigation record. The index selects where the position comes from: 0 the machine, 1
// the implement, 2 the implement reference position, 3 the machine control position. Altitude,
// speed, time and quality come from the machine or implement GPS object chosen as source. Without
// a source, the record keeps the defaults below and is marked invalid.
void MapLoggingTask::HandleGPSMessage(const SystemGPSDataObjectReader& system, bool stale, std::uint32_t index,
                                      FDSRRuntimeNavigationInformation& record)
{
    const GPSDataObject* machine = system.GetMachineGPSDataObject();
    const GPSDataObject* implement = system.GetImplementGPSDataObject(0);
    const bool implementPresent = system.IsImplementGPSDataValid(0) && implement != nullptr;

    GPSPosition position;
    float altitude = 0.0f;
    float speed = 0.0f;
    DateTime time;
    std::uint32_t differentialType = 9;
    std::uint8_t gai = 0;
    std::uint8_t verticalAccuracy = 255;
    std::uint32_t accuracyClass = 255;
    const GPSDataObject* source = nullptr;
    std::uint32_t status = FDSRRuntimeNavigationInformation::POINT_STATUS_INVALID;
    bool usable = false;

    switch (index) {
    case 0:
        source = machine;
        if (source != nullptr)
            GPSDataObjectReader(source).GetPosition(position, true);
        break;
    case 1:
        if (implementPresent) {
            source = implement;
            GPSDataObjectReader(source).GetPosition(position, true);
        }
        break;
    case 2:
        // The reference position may exist without implement GPS data; the machine's object then
        // supplies altitude, speed and time.
        source = implementPresent ? implement : machine;
        if (const GPSPosition* reference = system.GetImplementReferencePosition(0))
            position = *reference;
        break;
    case 3:
        source = machine;
        if (const GPSPosition* machinePosition = system.GetMachineControlPosition())
            position = *machinePosition;
        break;
    default:
        AssertionFailed("false", kSource, __LINE__);
        break;
    }

    if (source != nullptr) {
        GPSDataObjectReader reader(source);
        // The tests stop at the first failure. Without a latitude and longitude, altitude and
        // speed are not even read and stay 0.
        const bool dataComplete = position.IsLatLonSet() && reader.GetAltitude(altitude) &&
                                  reader.GetSpeed(speed, true) && reader.GetDateTime(time);
        reader.GetGPSDifferentialType(differentialType);
        reader.GetGAI(gai);
        reader.GetAccuracyLevel(accuracyClass);
        reader.GetVerticalAccuracy(verticalAccuracy);
        // The order of these tests sets the priority: stale beats cleared, cleared beats copied,
        // and completeness is looked at last. A copied point therefore counts as usable even if
        // some of its data is absent.
        if (stale) {
            status = FDSRRuntimeNavigationInformation::POINT_STATUS_INVALID;
            DebugHistoryLog(MapLoggingLog(), "ERROR -  HandleGPSMessage() - GPS point is invalid (stale)");
        } else if (reader.IsCleared()) {
            // VALID here means a current update whose GPS object is cleared. It is not usable as a
            // position, but it is the state that documenting without GPS requires below.
            status = FDSRRuntimeNavigationInformation::POINT_STATUS_VALID;
        } else if (reader.GetCopied() != 0) {
            status = FDSRRuntimeNavigationInformation::POINT_STATUS_COPIED;
            usable = true;
            DebugHistoryLog(MapLoggingLog(), "ERROR -  HandleGPSMessage() - GPS point data has been copied");
        } else if (reader.IsComplete() && dataComplete) {
            status = FDSRRuntimeNavigationInformation::POINT_STATUS_USABLE;
            usable = true;
        } else {
            if (reader.IsComplete())
                DebugHistoryLog(MapLoggingLog(),
                                "ERROR -  HandleGPSMessage() - GPS object is complete but data is invalid - 0x%X!!",
                                reader.GetValid());
            DebugHistoryLog(MapLoggingLog(), "ERROR -  HandleGPSMessage() - GPS point data is NOT complete");
            status = FDSRRuntimeNavigationInformation::POINT_STATUS_INCOMPLETE;
        }
    }

    std::uint32_t speedSource = FDSRRuntimeNavigationInformation::SPEED_SOURCE_GPS;
    // Applies to record 2 alone, the one ComputeConditions judges. A stale update has status
    // INVALID and so does not get the machine speed.
    if (m_noGPSDocumentation != 0 && status == FDSRRuntimeNavigationInformation::POINT_STATUS_VALID && index == 2) {
        // Documenting without a position: the speed comes from the machine.
        if (!m_groundSpeed.IsValid())
            m_groundSpeed.SetValueWithUnitId(kSpeedDomain, "km1hr-1", 0.0);
        // The unit is chosen before the value is read, because Speed in the record is a bare float
        // that carries no unit.
        m_groundSpeed.SetTargetUnitOfMeasureById("km1hr-1");
        speed = float(m_groundSpeed.GetValue());
        altitude = 0.0f;
        speedSource = FDSRRuntimeNavigationInformation::SPEED_SOURCE_OTHER;
    }

    record.HasGPSData = source != nullptr;
    // Despite its name, this is true when the point can be used, with status USABLE or COPIED.
    // ComputeConditions takes it as the position condition and ComputeDeltaDistance relies on it
    // too.
    record.Degraded = usable;
    record.PointStatus = status;
    record.Position = position;
    record.Elevation = altitude;
    record.Speed = speed;
    record.SpeedSource = speedSource;
    record.Time = time;
    record.VerticalAccuracy = verticalAccuracy;
    record.CorrectionDetail = gai;
    record.AccuracyClass = accuracyClass;
    record.SpeedOverride = m_noGPSDocumentation != 0;
    SetDifferentialType(record, differentialType);
}

void MapLoggingTask::SetDifferentialType(FDSRRuntimeNavigationInformation& record, std::uint32_t type)
{
    const std::uint32_t member = type < std::size(kDifferentialMembers) ? kDifferentialMembers[type]
                                                                         : kDifferentialUnknown;
    record.DifferentialType.SetValue(kDifferentialTypeDefinedType, member);
}

// --- documentation updates -> map logging points ---

void MapLoggingTask::LogSupersededCopy(const char* which, bool& logged)
{
    if (logged)
        return;
    logged = true;
    DebugHistoryLog(MapLoggingLog(), "ERROR - %s copy was republished before it was read - not copied", which);
}

// Copies the kept configuration into the current point. Its producer may have reused the copy
// since the message came, so validity is checked on each call; on false, nothing in the point has
// changed.
bool MapLoggingTask::StoreConfiguration(MapLoggingPointDataObjectWriter& writer)
{
    FDSRConfigDataObjectReader configuration(m_configUpdate.data());
    if (!configuration.IsValidCopy() || configuration.GetConfigObject() == nullptr) {
        LogSupersededCopy("Configuration", m_configSupersededLogged);
        return false;
    }
    std::uint32_t revision = 0;
    configuration.GetConfigurationNumber(revision);
    // Remembered so that the run-time handler can tell whether the point it is about to fill
    // already holds this configuration.
    m_configurationRevision = std::int32_t(revision);
    writer.SetConfigurationData(*configuration.GetConfigObject());
    FDSRConfigDataObjectWriter copy(writer.GetConfigurationData());
    // The stored configuration gets the merged change code instead of its own, so that changes
    // from updates between two points are not lost. If one update changes the field and the next
    // the task, the point reports both.
    copy.SetChangeCode(m_accumulatedChangeCode);
    return true;
}

void MapLoggingTask::HandleFDSRConfigMessage(const IPCMessage& message)
{
    DebugHistoryLog(MapLoggingLog(), "STATUS - HandleFDSRConfigMessage() - MT_FDSR_CONFIGURATION_DATA");
    const auto update = UpdateOf(message);
    auto* object = static_cast<FDSRConfigDataObject*>(ObjectOf(update));
    if (object == nullptr)
        return;
    // Kept beyond this call, since later run-time messages, and the speed check, read the
    // configuration again from these bytes.
    m_configObject = object;
    m_configUpdate = update;
    m_configSupersededLogged = false;
    {
        FDSRConfigDataObjectReader configuration(m_configUpdate.data());
        if (!configuration.IsValidCopy()) {
            LogSupersededCopy("Configuration", m_configSupersededLogged);
            return;
        }
        FDSRConfigChangeCode code;
        configuration.GetChangeCode(code);
        m_accumulatedChangeCode.Merge(code);
    }
    if (MapLoggingPointDataObject* point = CurrentPoint()) {
        MapLoggingPointDataObjectWriter writer(point);
        StoreConfiguration(writer);
    }
}

void MapLoggingTask::HandleFDSRRunTimeMessage(const IPCMessage& message)
{
    // Without a configuration there is no field, task or operation to attach the run-time data to.
    if (m_configObject == nullptr)
        return;
    const auto update = UpdateOf(message);
    auto* object = static_cast<FDSRRunTimeDataObject*>(ObjectOf(update));
    if (object == nullptr)
        return;
    m_runTimeObject = object;
    m_runTimeUpdate = update;
    m_runTimeSupersededLogged = false;
    MapLoggingPointDataObject* point = CurrentPoint();
    if (point == nullptr)
        return;
    {
        // The configuration before its run-time data, as every task that
        // holds both takes them: the other order deadlocks with one that
        // holds the configuration and waits for the run-time data.
        MapLoggingPointDataObjectWriter writer(point);
        // The current point may be another copy than the one last given the configuration, so its
        // revision is compared and the configuration is stored again if it differs.
        if (!writer.IsConfigurationRevision(std::uint32_t(m_configurationRevision)))
            StoreConfiguration(writer);
        FDSRRunTimeDataObjectReader runTime(m_runTimeUpdate.data());
        if (!runTime.IsValidCopy()) {
            // A point from data of a later cycle would be documented at the
            // wrong place: none is made.
            LogSupersededCopy("Run-time", m_runTimeSupersededLogged);
            return;
        }
        writer.SetRunTimeData(*runTime.GetRunTimeObject());
        // Ties the configuration inside the point to the run-time data inside the same point, so a
        // reader following the link stays within one copy.
        FDSRConfigDataObjectWriter configuration(writer.GetConfigurationData());
        configuration.SetRunTimeDataObject(writer.GetRunTimeData());
    }
    // The writer is out of scope by now; publishing opens readers and writers on the same point
    // itself.
    PublishMapLoggingPoint();
}

// Gathers what the flags and the block bits depend on, from the current point and from the members
// set by simple messages. Without a current point, the field, task and operation conditions are
// not set from any configuration.
MapLoggingTask::Conditions MapLoggingTask::ComputeConditions()
{
    Conditions c;
    c.appsDataLoaded = GetAppsDataState() != 3;
    c.card = c.appsDataLoaded && m_logBytesFree != 0;
    FDSRRuntimeNavigationSet records;
    if (MapLoggingPointDataObject* point = CurrentPoint()) {
        MapLoggingPointDataObjectReader reader(point);
        FDSRConfigDataObjectReader configuration(reader.GetConfigurationData());
        BDC_ERID id{};
        c.field = configuration.GetFieldERID(id) && !Undefined(id);
        id = BDC_ERID{};
        c.task = configuration.GetTaskERID(id) && !Undefined(id);
        c.operation = configuration.HasOperations() && reader.GetConfigurationData()->IsDocumentationReady();
        configuration.GetMaximumLoggingFrequency(c.frequency);
        FDSRRunTimeDataObjectReader runTime(reader.GetRunTimeData());
        runTime.GetNavigationSet(records);
    }
    // Record 2, the implement reference position, stands for the whole point.
    c.position = records[2].Degraded;
    c.noGPSPoint = records[2].SpeedOverride;
    // A pending switch-off still counts as recording, so the closing point can carry its flags.
    c.recording = m_recordingStatus != 0 || m_offTransitionPending != 0;
    c.speed = true;
    // Speed is tested before recording starts. Once recording, c.speed stays true, so slowing down
    // or stopping does not block it.
    if (!c.recording && IsSpeedCheckApplicable()) {
        VariableNumber speed;
        double mph = 0.0;
        // The absolute value lets reversing count as movement. A speed that cannot be converted
        // counts as not moving.
        c.speed = speed.SetValueLike(std::fabs(records[2].Speed), FDSR_POSITION_DEFAULT_SPEED) &&
                  speed.GetValueInUnit(&mph, "mi1hr-1") == SC_SUCCESS && mph >= MINIMUM_SPEED_MPH;
    }
    return c;
}

// Tells whether standing still should block recording. It does not when recording is started by
// hand or when documenting without GPS; with no configuration yet, the equipment is unknown and
// the check applies.
bool MapLoggingTask::IsSpeedCheckApplicable() const
{
    if (m_recordingSourceSelection == RECORDING_SOURCE_MANUAL || m_noGPSDocumentation != 0)
        return false;
    if (m_configObject == nullptr)
        return true;
    FDSRConfigDataObjectReader configuration(m_configUpdate.data());
    FDSRConfigDataObject::EquipmentList equipment;
    configuration.GetEquipmentList(equipment);
    // Harvesters document standing still (unloading on the go, for one).
    for (const FDSREquipmentConfiguration* e : equipment)
        if (e->ImplementType == 2 || e->ImplementType == 10 || e->ImplementType == 11)
            return false;
    return true;
}

void MapLoggingTask::UpdateRecordingBlocks(const Conditions& c)
{
    std::uint32_t bits = 0;
    // A missing card is kept as 0 bytes free, so it raises this bit as well.
    if (m_logBytesFree < MINIMUM_LOG_BYTES_FREE)
        bits |= RECORD_BLOCK_CARD_FULL;
    if (!c.speed)
        bits |= RECORD_BLOCK_NOT_MOVING;
    if (!c.position)
        bits |= RECORD_BLOCK_NO_POSITION;
    if (!c.appsDataLoaded)
        bits |= RECORD_BLOCK_NO_APPS_DATA;
    // The same bits are not sent twice; subscribers hear of changes alone.
    if (bits == m_recordBlockBits)
        return;
    m_recordBlockBits = bits;
    SendRecordBlocks();
    DebugHistoryLog(MapLoggingLog(), "STATUS - UpdateRecordingBlocks() - Record State Change -> 0x%04X", bits);
}

void MapLoggingTask::PublishMapLoggingPoint()
{
    // The changes merged so far belong to the point now being finished; the next point starts
    // collecting afresh.
    m_accumulatedChangeCode.Clear();
    const Conditions c = ComputeConditions();
    UpdateRecordingBlocks(c);
    const bool ready = c.appsDataLoaded && c.speed && c.recording;
    const bool documented = c.field && c.task && c.operation;
    // Mapping is looser than logging. With no task chosen, a recording with a position is still
    // mapped although it is not logged; once a task is chosen, field and operation must be there
    // too, or neither happens.
    const bool mapped = ready && (!c.task || documented) && c.position;
    bool log = ready && documented && c.position;
    bool map = mapped;
    // Totals may go on without a position when the point was made without GPS, whereas logging and
    // mapping may not.
    bool totals = ready && documented && (c.position || c.noGPSPoint);

    ++g_publicationCounter;
    // Logs each hundredth call. The flags shown are those before the frequency check below, which
    // may still clear them.
    if (g_publicationCounter % 100 == 0)
        DebugHistoryLog(MapLoggingLog(), "STATUS - PublishMapLoggingPoint(%u) - Log %d - Map %d - Tots %d - CFTOPSR 0x%X",
                        g_publicationCounter, int(log), int(map), int(totals), c.Mask());

    // Done before the writer below is opened, because ComputeDeltaDistance opens its own writer on
    // the same point.
    for (std::uint32_t index = 0; index < FDSRRuntimeNavigationSet::RECORD_COUNT; ++index)
        ComputeDeltaDistance(index);

    MapLoggingPointDataObject* point = CurrentPoint();
    if (point == nullptr)
        return;
    {
        MapLoggingPointDataObjectWriter writer(point);
        FDSRRunTimeDataObjectWriter runTime(writer.GetRunTimeData());
        if (FDSRRuntimeNavigationSet* records = runTime.GetNavigationSetPointer()) {
            for (std::uint32_t index = 0; index < FDSRRuntimeNavigationSet::RECORD_COUNT; ++index) {
                // Distance from points that were not due is carried forward. With steps of 20, 20
                // and 20 cm and only the third due, the points show 20, 40 and 60, and the sum
                // then restarts at 0.
                m_accumulatedDistance[index] += (*records)[index].DeltaDistance;
                (*records)[index].DeltaDistance = m_accumulatedDistance[index];
            }
        }
        const bool due = runTime.GetFrequencyValidator().IsDue(std::int32_t(c.frequency));
        // A switch-off forces the point through even if it is not due, so the distance since the
        // last due point is not lost. The pending mark is used up here.
        if (due || runTime.GetPublishNowFlag() || m_offTransitionPending != 0) {
            m_accumulatedDistance.fill(0.0f);
            m_offTransitionPending = 0;
        } else {
            log = false;
            map = false;
            totals = false;
        }
        writer.SetLogFlag(log);
        writer.SetMapFlag(map);
        // Takes the value from before the frequency check, so mapping still shows as active on
        // points that are skipped. Such points are published too, with the other three flags
        // false.
        writer.SetMappingActiveFlag(mapped);
        writer.SetTotalsFlag(totals);
    }
    point->Publish(0, 0, nullptr);
}

// Sets how far one record has moved since the previous point, in centimetres: from two positions
// if both are usable, otherwise from speed.
void MapLoggingTask::ComputeDeltaDistance(std::uint32_t index)
{
    MapLoggingPointDataObject* point = CurrentPoint();
    if (point == nullptr)
        return;
    MapLoggingPointDataObjectWriter writer(point);
    FDSRRunTimeDataObjectWriter runTime(writer.GetRunTimeData());
    FDSRRuntimeNavigationSet* records = runTime.GetNavigationSetPointer();
    if (records == nullptr)
        return;
    FDSRRuntimeNavigationInformation& record = (*records)[index];
    FDSRRuntimeNavigationInformation& previous = m_lastRecords[index];
    double distance = 0.0;
    bool bySpeed = false;
    if (record.Degraded && record.SpeedSource == FDSRRuntimeNavigationInformation::SPEED_SOURCE_GPS) {
        if (previous.PointStatus == FDSRRuntimeNavigationInformation::POINT_STATUS_USABLE &&
            record.PointStatus == FDSRRuntimeNavigationInformation::POINT_STATUS_USABLE &&
            previous.Position.IsLatLonSet() && record.Position.IsLatLonSet()) {
            distance = CentimetresBetween(previous.Position, record.Position);
        } else if (record.PointStatus != FDSRRuntimeNavigationInformation::POINT_STATUS_COPIED) {
            DebugHistoryLog(MapLoggingLog(), "STATUS -  PublishMapLoggingPoint() - Calculating distance from GPS speed");
            bySpeed = true;
        }
    } else {
        bySpeed = true;
    }
    if (bySpeed) {
        VariableNumber speed;
        double metresPerSecond = 0.0;
        // Metres per second become centimetres over a fixed interval: 2 m/s gives 200 times
        // SPEED_DISTANCE_SECONDS. If the speed cannot be read, the distance stays 0.
        if (record.GetSpeed(speed) && speed.GetValueInUnit(&metresPerSecond, "m1sec-1") == SC_SUCCESS)
            distance = metresPerSecond * 100.0 * SPEED_DISTANCE_SECONDS;
    }
    record.DeltaDistance = float(distance);
    // Stored after DeltaDistance is set but before PublishMapLoggingPoint replaces it in the point
    // with the running sum.
    previous = record;
}

// --- simple data ---

void MapLoggingTask::HandlePerformanceSpeedMessage(const IPCMessage& message)
{
    // A short message leaves zeros at the end, so the reads below stay within defined bytes. They
    // must follow the order of the message: speed, distance, then the remaining words.
    std::uint8_t body[kSpeedRecordBytes] = {};
    if (message.Size() > IPC_HEADER_SIZE)
        std::memcpy(body, message.Bytes() + IPC_HEADER_SIZE, std::min(message.Size() - IPC_HEADER_SIZE, sizeof body));
    IPCSerialize reader(body, sizeof body);
    VariableNumberIPCHelper::DeserializeByPointer(&reader, &m_groundSpeed);
    VariableNumberIPCHelper::DeserializeByPointer(&reader, &m_distance);
    for (std::uint32_t& word : m_speedWords)
        reader.ReadUInt32(&word);
}

void MapLoggingTask::HandleRecordingStatusMessage(const IPCMessage& message)
{
    const std::uint8_t status = message.As<IPCUInt8Message>().Value;
    // Compared with the old status before that is overwritten: 1 followed by 0 marks a switch-off,
    // while 0 followed by 1 does not. The next point consumes the mark.
    m_offTransitionPending = (m_recordingStatus != 0 && status == 0) ? 1 : 0;
    m_recordingStatus = status;
    DebugHistoryLog(MapLoggingLog(), "STATUS - HandleRecordingStatusMessage() - Recording Status %u - Off Transition %u",
                    m_recordingStatus, m_offTransitionPending);
}

void MapLoggingTask::HandleRecordingSourceSelectionMessage(const IPCMessage& message)
{
    m_recordingSourceSelection = message.Word(20);
    DebugHistoryLog(MapLoggingLog(),
                    "STATUS - HandleRecordingSourceSelectionMessage() - Recording Source Selection -> %u",
                    m_recordingSourceSelection);
}

void MapLoggingTask::HandleNoGPSDocumentationMessage(const IPCMessage& message)
{
    // Affects the next GPS update, where record 2 may take the machine speed, and at once the
    // speed check, which is skipped while this is not 0.
    m_noGPSDocumentation = message.As<IPCUInt8Message>().Value;
    DebugHistoryLog(MapLoggingLog(), "STATUS - HandleNoGPSDocumentationMessage() - No GPS Doc -> %u",
                    m_noGPSDocumentation);
}

void MapLoggingTask::HandleAppsDataStatisticsMessage(const IPCMessage& message)
{
    const auto m = message.As<FSAppsDataStatisticsMessage>();
    // The low byte alone decides: a ValidData of 0x100 counts as no card, and 0x101 as valid.
    if ((m.ValidData & 0xFF) != 0) {
        m_logBytesFree = m.BytesFree;
        DebugHistoryLog(MapLoggingLog(), "STATUS - HandleAppsDataStatisticsMessage() - Log Bytes Free -> %u",
                        m_logBytesFree);
    } else {
        // Cleared so that an earlier figure cannot keep the card condition true after the card has
        // gone.
        m_logBytesFree = 0;
        DebugHistoryLog(MapLoggingLog(), "STATUS - HandleAppsDataStatisticsMessage() - Log Bytes Free 0 (no card)");
    }
}
