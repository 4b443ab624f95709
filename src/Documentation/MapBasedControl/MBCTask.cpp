/*
 * Turns announced navigation points into prescription rates per meter and section and publishes
 * them. A configuration update rebuilds the list of operations, and reconciling it with the
 * previous list opens or closes their prescriptions in the spatial catalogue. An Rx point update
 * is copied into the current rate object, after which the rates are calculated from override,
 * sensor or map and the object is published. Section control status and sensor rate are merely
 * remembered until the next point uses them. The handlers share the lists and the two projection
 * points without locks, so they belong on the task's own thread.
 */
#include "MapBasedControl/MBCTask.hpp"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRConfigDataObjectReader.hpp"
#include "FDSRDataObjects/FDSRIds.hpp"
#include "FDSRDataObjects/FDSRRuntimeNavigationInformation.hpp"
#include "IPC/IPCDataObjectManager.hpp"
#include "IPC/SyncComponent.hpp"
#include "MapBasedControl/MBCExternalRate.hpp"
#include "MapBasedControl/MBCRateDataObjectReader.hpp"
#include "MapLoggingDataObjects/MapLoggingIds.hpp"
#include "MapLoggingDataObjects/MapLoggingRxPointDataObjectReader.hpp"
#include "NRVUtilities/NumericHelpers.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RepresentationSystem/BaseNumber.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "RepresentationSystem/VariableRepresentation.hpp"
#include "SpatialCatalog/PrescriptionSpatialItem.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialCatalog/SpatialData.hpp"
#include "SpatialCatalog/SpatialItemsCollection.hpp"
#include "SpatialLibrary/IPoint.hpp"
#include "SpatialLibrary/SpatialLayers.hpp"
#include "SpatialLibrary/SpatialLibraryManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 1300;
constexpr const char* kRegionName = "FdMapBasedRegion";
constexpr const char* kPartitionName = "FdMapBasedControlPart";
constexpr std::uint32_t kAppsDataWatchdog = 3;
// InitializeTask waits until these are initialised and Start until they are running.
constexpr CompMask_T kNeededComponents = COMP_MAP_LOGGING_TASK | COMP_FDSR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK;
constexpr std::uint32_t kLocationRepresentation = 24;
constexpr std::uint32_t kSensorRateRepresentation = 50;
constexpr std::uint32_t kSpeedRepresentation = 81;
constexpr std::size_t kStatusMessageSize = 24;
// Lies within the 24 bytes that HandleSectionControlStatus demands before it reads this byte.
constexpr std::size_t kSectionControlStateOffset = 20;

constexpr double kPi = 3.14159265359;
constexpr double kTwoPi = 6.28318530718;
constexpr double kHalfPi = 1.570796326795;
constexpr double kOneOver180 = 0.005555555555555556;

constexpr std::uint8_t kSensorPrescriptionBytes[16] = {0x74, 0x30, 0x64, 0xCC, 0x98, 0xB3, 0xE1, 0x4B,
                                                       0x90, 0xBA, 0x64, 0x76, 0xD8, 0x42, 0xFE, 0xC6};

// The third navigation record is where the implement drops its product.
constexpr std::size_t kDropPositionRecord = 2;

void MBCTaskMain(void*)
{
    // The task lives on this thread's stack, so its destructor closes the prescriptions and the
    // region as soon as Run returns.
    MBCTask task;
    task.Run();
}

// One number for the whole process, reused to convert speeds. Nothing guards it, so it may be used
// from the task's thread only.
VariableNumber& SpeedNumber()
{
    static VariableNumber speed;
    return speed;
}

// A data-update message as the accessors read it; false when it is too short
// to name an object.
bool UpdateOf(const IPCMessage& message, std::array<std::uint8_t, IPC_UPDATE_MESSAGE_BUFFER_SIZE>& bytes)
{
    // The accessors follow the object pointer in the message, so the bytes must reach at least to
    // its end.
    constexpr std::size_t needed = offsetof(IPCDataObjectUpdateMessage, DataObject) + sizeof(void*);
    if (message.Bytes() == nullptr || message.Size() < needed) {
        DebugHistoryLog(MBCLog(), "ERROR - ProcessMessage() - Message 0x%08X too short - %u bytes", message.Type(),
                        std::uint32_t(message.Size()));
        return false;
    }
    // A message shorter than the buffer leaves zeros behind it, and a longer one is cut to the
    // buffer's size.
    bytes.fill(0);
    std::memcpy(bytes.data(), message.Bytes(), std::min(message.Size(), bytes.size()));
    return true;
}

UnitType* UnitTypeOf(const Representation* representation)
{
    // Null for a null representation and for one that is not variable. Two such nulls compare
    // equal, so callers that need a real unit type must test for null as well.
    const auto* variable = dynamic_cast<const VariableRepresentation*>(representation);
    return variable != nullptr ? variable->GetUnitType() : nullptr;
}

UnitType* UnitTypeOf(const UnitOfMeasure* unit) { return unit != nullptr ? unit->GetUnitType() : nullptr; }

// Whole degrees and seven decimals, as the history prints positions.
// A point without a position (NaN) prints as 0.
void LogSplitDegrees(const char* format, double degrees)
{
    const double magnitude = std::isfinite(degrees) ? std::fabs(degrees) : 0.0;
    const std::int32_t whole = SaturatedInt32(magnitude);
    // The fraction is scaled to seven digits: -93.625 gives the whole part -93 and the fraction
    // 6250000, which the format pads with zeros.
    const auto fraction = std::uint32_t(std::llround((magnitude - whole) * 1e7) % 10000000);
    DebugHistoryLog(MBCLog(), format, degrees < 0 ? -whole : whole, fraction);
}

}  // namespace

DebugHistory& MBCLog()
{
    static DebugHistory history("Map Based Control", 256, true, true);
    // Registers the history once even when several threads ask for it first; the task's
    // constructor calls this so that it exists before anything is logged.
    static std::once_flag registered;
    std::call_once(registered, [] { DebugHistoryRegister(&history); });
    return history;
}

const BDC_ERID& MBCSensorPrescriptionId()
{
    // Built on first use, so callers do not depend on the order in which static objects of
    // different files are initialised.
    static const BDC_ERID id(kSensorPrescriptionBytes);
    return id;
}

std::uint32_t MBCTaskSpawn()
{
    // Set before the spawn, so the component already counts as enabled when the new thread begins
    // to run.
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_MAP_BASED_CONTROL_MAIN), CompMaskHigh(COMP_MAP_BASED_CONTROL_MAIN),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &MBCTaskMain, 1, nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

// ProcessMessage takes the first row whose type matches; a type without a row goes to the base
// class. A new message needs a row here and, if another task produces it, a registration with that
// producer.
const MBCTask::Handler MBCTask::kHandlers[] = {
    {MT_FDSR_CONFIGURATION_DATA, &MBCTask::HandleConfigUpdate},
    {MT_RX_POINT_DATA, &MBCTask::HandleRxPointUpdate},
    {MT_BSC_STATUS, &MBCTask::HandleSectionControlStatus},
    {MT_GREENSEEKER_RX_RATE, &MBCTask::HandleSensorRate},
};

MBCTask::MBCTask()
    : IPCAppsDataStatusTaskBase(COMP_MAP_BASED_CONTROL_MAIN, QUEUE_DEPTH, 1, "FdMapBasedControlQ", -1,
                                MAX_MESSAGE_SIZE)
{
    MBCLog();
    m_sensorRate.SetValueWithUnitId(kSensorRateRepresentation, "gal1ac-1", 0.0);
    // Keeps the representation and unit but no value. Until the sensor has sent a rate, its
    // operations without an override therefore store no rate at all.
    m_sensorRate.ClearValue();
}

// The order matters: prescriptions are closed first, then the rate copies go, and only then the
// region with the partition they were built in. The points are deleted in the body because
// m_local, which the local point uses as its projection, is a member and outlives the body.
MBCTask::~MBCTask()
{
    CloseAll();
    // The factory is a member: the copies go before it.
    DeleteManagers();
    SharedDataRegion::Destroy();
    if (SpatialLibraryManager::IsCreated()) {
        if (m_geographicPoint != nullptr)
            SpatialLibraryManager::GetInstance()->DeletePoint(m_geographicPoint);
        if (m_localPoint != nullptr)
            SpatialLibraryManager::GetInstance()->DeletePoint(m_localPoint);
    }
}

// With an empty list no previous entry finds a match, so reconciling closes the open prescriptions
// and leaves both lists empty.
void MBCTask::CloseAll()
{
    m_rxList.clear();
    ReconcilePrescriptions();
}

std::uint32_t MBCTask::InitializeTask()
{
    // A quit while waiting ends the wait; the task then quits uninitialised.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents),
                                  SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    SetName(kRegionName);
    // The partition is added before Create builds the region, and the manager is made only once
    // both exist, since its factory places the copies in that partition. If a step fails,
    // m_rateManager gets no manager and nothing is calculated or published, yet the base class's
    // status is still returned.
    m_ratePartition = AddPartition(MBC_RATE_COPY_COUNT, MBC_RATE_PARTITION_SIZE, kPartitionName);
    const StatusCode created = Create();
    if (created != SC_SUCCESS) {
        DebugHistoryLog(MBCLog(), "ERROR - Initialize() - Error during CreateAllObjects() = %u\n", created);
    } else if (m_ratePartition != nullptr) {
        m_rateFactory.SetPartition(m_ratePartition);
        m_rateManager = CreateManager(m_rateKey, std::int32_t(MBC_RATE_COPY_COUNT), &m_rateFactory);
        if (m_rateManager == nullptr)
            DebugHistoryLog(MBCLog(), "ERROR - Initialize() - Could not add MBCRateDataManager");
    } else {
        DebugHistoryLog(MBCLog(), "ERROR - Initialize() - Could not create MBCRateDataPartition");
    }
    // These two are wanted from the start. The Rx points are registered for only in
    // AppsDataIsReadyToUse, because using them touches catalogue data.
    RegisterForCommonDataUpdates("FdFDSRQ", MT_FDSR_CONFIGURATION_DATA, 0);
    RegisterForSimpleData("FdImplementInterfacesQ", MT_GREENSEEKER_RX_RATE, 0);

    // The speed number outlives the task: what it remembers of the catalogues
    // belongs to the previous start's, which may since have been rebuilt.
    SpeedNumber().Reset();
    SpeedNumber().SetValueWithUnitId(kSpeedRepresentation, "km1hr-1", 0.0);
    // The latitude 0.0 is a placeholder: CalculateRxPosition sets the drop position's latitude
    // before it projects. The unit chosen here is also the one its offsets are added in.
    m_local = std::make_unique<LocalProjection>(0.0, "ft");
    if (SpatialLibraryManager::IsCreated()) {
        SpatialLibraryManager* library = SpatialLibraryManager::GetInstance();
        // A failure is only logged. CalculateRxPosition refuses to work with a null point, and the
        // rates then fall back to those for lost GPS.
        if (library->CreatePoint(0.0, 0.0, &m_geographic, m_geographicPoint) != SC_SUCCESS)
            DebugHistoryLog(MBCLog(), "ERROR - Initialize() - createStatus == SC_SUCCESS (geographic point)");
        if (library->CreatePoint(0.0, 0.0, &m_geographic, m_localPoint) != SC_SUCCESS)
            DebugHistoryLog(MBCLog(), "ERROR - Initialize() - createStatus == SC_SUCCESS (local point)");
    }
    DebugHistoryLog(MBCLog(), "STATUS - Initialize() - Map Based Control Initialization Complete!");
    return status;
}

void MBCTask::Start()
{
    // Being initialised was enough for InitializeTask; here the producers must be running before
    // the base class starts this task.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents), SYNC_FLAG_RUNNING,
                                  -1);
    IPCAppsDataStatusTaskBase::Start();
}

void MBCTask::Stop()
{
    // After a restart only meter centres get rates until a new status message reports section
    // control again.
    m_sectionControlState = 0;
    IPCAppsDataStatusTaskBase::Stop();
}

void MBCTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    // Registered after the base class has done its part, so points arrive only while the
    // prescription data may be used.
    RegisterForCommonDataUpdates("FdMapLoggingQ", MT_RX_POINT_DATA, 0);
}

// The producer is cut off first, then the catalogue items are given back, and the base class is
// told last, when nothing here holds them any more. A point still in the queue finds an empty list
// and looks nothing up. The watchdog is reset on both sides of the closing so that its time is
// counted on its own.
void MBCTask::AppsDataIsNotSafeToUse()
{
    UnregisterFromProducer("FdMapLoggingQ", MT_RX_POINT_DATA);
    SysMgrResetWatchdog(kAppsDataWatchdog);
    CloseAll();
    SysMgrResetWatchdog(kAppsDataWatchdog);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

// A message with a row in the table does not reach the base class; one without bytes goes there
// directly, as the handlers need contents.
void MBCTask::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() != nullptr) {
        for (const Handler& handler : kHandlers) {
            if (handler.type == message.Type()) {
                (this->*handler.handle)(message);
                return;
            }
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void MBCTask::HandleConfigUpdate(const IPCMessage& message)
{
    UpdateBytes update;
    if (!UpdateOf(message, update))
        return;
    // Kept as bytes because BuildRxList opens its reader from them. A message that is too short
    // has left by now, and the former configuration and list stay in force.
    m_configUpdate = update;
    m_haveConfig = true;
    m_configSupersededLogged = false;
    BuildRxList();
}

void MBCTask::HandleRxPointUpdate(const IPCMessage& message)
{
    UpdateBytes update;
    if (!UpdateOf(message, update))
        return;
    // Without a manager or current object the point is dropped: CalculateAndSendPrescriptions
    // makes the same test and returns.
    MBCRateDataObject* rates =
        m_rateManager != nullptr ? static_cast<MBCRateDataObject*>(m_rateManager->GetCurrentObject()) : nullptr;
    if (rates != nullptr) {
        // Map logging rotates its copies: one reused since it was announced
        // holds a later point, which a later update brings anyway.
        MapLoggingRxPointDataObjectReader point(update.data());
        if (!point.IsValidCopy() || point.GetRxPointObject() == nullptr) {
            if (!m_rxSupersededLogged)
                DebugHistoryLog(MBCLog(), "ERROR - HandleRxPointUpdate() - Rx point copy was reused before it was read");
            m_rxSupersededLogged = true;
            return;
        }
        // Cleared by a good copy, so a run of reused copies is logged once and the next run is
        // logged again.
        m_rxSupersededLogged = false;
        // The point is stored in the rate object itself, so that consumers get the rates and their
        // position together. Reader and writer both end with this block, before
        // CalculateAndSendPrescriptions opens its own on the same object.
        MBCRateDataObjectWriter writer(rates);
        writer.SetRxPoint(*point.GetRxPointObject());
    }
    CalculateAndSendPrescriptions();
}

void MBCTask::HandleSectionControlStatus(const IPCMessage& message)
{
    if (message.Size() < kStatusMessageSize) {
        DebugHistoryLog(MBCLog(), "ERROR - ProcessMessage() - Message 0x%08X too short - %u bytes", message.Type(),
                        std::uint32_t(message.Size()));
        return;
    }
    // Any value but zero switches to rates per section, from the next Rx point on.
    m_sectionControlState = message.Bytes()[kSectionControlStateOffset];
}

void MBCTask::HandleSensorRate(const IPCMessage& message)
{
    VariableNumber rate;
    if (!MBCReadExternalRate(message.Bytes(), message.Size(), rate)) {
        DebugHistoryLog(MBCLog(), "ERROR - ProcessMessage() - Could not read the sensor rate - %u bytes",
                        std::uint32_t(message.Size()));
        return;
    }
    // Replaced only by a rate that could be read, so a bad message leaves the former one in use.
    // No calculation starts here; the next Rx point picks the value up.
    m_sensorRate = rate;
}

// --- the prescription list ---

void MBCTask::BuildRxList()
{
    // Starts from nothing each time; what is already open survives in m_previousRxList, from which
    // ReconcilePrescriptions carries it over.
    m_rxList.clear();
    // Reconciling the empty list gives up the open prescriptions.
    if (!m_haveConfig || !SpatialCatalogManager::GetInstance().IsCatalogLoaded()) {
        ReconcilePrescriptions();
        return;
    }
    FDSRConfigDataObjectReader config(m_configUpdate.data());
    if (!config.IsValidCopy()) {
        // A later configuration is on its way and rebuilds the list.
        if (!m_configSupersededLogged)
            DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Configuration copy was reused before it was read");
        m_configSupersededLogged = true;
        // Returns without reconciling, so the open items and layers stay in m_previousRxList for
        // the next rebuild to take over. Until then the list is empty and points are published
        // without new rates.
        return;
    }
    std::vector<std::int32_t> keys;
    // Without operations or a prescription the keys stay empty, and the reconciling at the end
    // closes what was open.
    if (config.HasOperations() && config.HasPrescription()) {
        if (!config.GetOperationIds(keys)) {
            DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get operation list from FDSR config object");
            keys.clear();
        }
    }
    for (std::int32_t key : keys) {
        MBCRxEntry entry;
        entry.operationKey = key;
        // Stays 0 when the operation's frequency cannot be read; the validator later decides with
        // this number whether a point is due.
        std::uint32_t frequency = 0;
        config.GetOperationControlFrequency(key, frequency);
        entry.frequency = std::int32_t(frequency);
        if (!config.GetFieldERID(entry.fieldId)) {
            DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get field ID from FDSR config object");
            continue;
        }
        if (!config.GetRxID(key, entry.prescriptionId) || entry.prescriptionId.IsUndefined())
            continue;

        FDSRConfigDataObjectReader::MeterList meters;
        config.GetOperationPhysicalMeters(key, meters, 0);
        // A dual operation has a second set of meters under its own configuration. They are
        // appended, so both sets share one prescription, multiplier and look-ahead time.
        if (config.IsDualOperation(key)) {
            FDSRConfigDataObjectReader::MeterList second;
            config.GetOperationPhysicalMeters(key, second, FDSR::FDSR_OP_CONFIG_DUAL);
            meters.insert(meters.end(), second.begin(), second.end());
        }
        bool anySections = false;
        for (const FDSRMeter* meter : meters) {
            // Virtual meters get no rates.
            if (meter == nullptr || meter->Virtual != 0)
                continue;
            MBCRxMeter rx;
            FDSREquipmentConfiguration* equipment = nullptr;
            if (config.GetEquipment(meter->EquipmentId, equipment) && equipment != nullptr) {
                // Only equipment that is swath capable can take different rates per section; other
                // meters are served by their centre alone.
                rx.sectionRates = equipment->Settings.SwathCapable ? 1 : 0;
            } else {
                DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get equipment association for  meter %d",
                                meter->MeterId);
            }
            // Without sections there is no centre to compute either, so the meter is left out and
            // consumers find no rate for it.
            if (meter->SectionIds.empty()) {
                DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get section list for current meter %d",
                                meter->MeterId);
                continue;
            }
            for (std::uint32_t sectionId : meter->SectionIds) {
                // The equipment's own section comes first and the configuration's general lookup
                // second. A section found in neither is dropped, and the meter goes on with the
                // rest.
                FDSRSection* section = equipment != nullptr ? equipment->Settings.FindSection(sectionId) : nullptr;
                if (section == nullptr)
                    config.GetSection(sectionId, section);
                if (section == nullptr)
                    continue;
                rx.sections.push_back({sectionId, section->Offsets.LateralOffset, section->Width, 0});
            }
            // The centre is a pseudo section that carries the meter's id as its section id. It
            // must be computed before it is added, so that it does not count itself, and must stay
            // last, because the rate calculation lets it take over a rate found among the sections
            // before it.
            if (!rx.sections.empty()) {
                MBCRxSection centre;
                centre.sectionId = meter->MeterId;
                centre.centre = 1;
                ComputeMeterCentre(rx.sections, centre.location);
                rx.sections.push_back(centre);
                anySections = true;
            }
            // Either lookup may give null. The entry is kept, but a meter without a unit gets no
            // rate when the values are converted.
            rx.unit = UnitSystemManager::GetManager()->FindUnitOfMeasure(meter->UnitDomainId);
            rx.representation =
                RepresentationManager::GetManager()->FindRepresentation(std::uint32_t(meter->RepresentationTag));
            rx.meterId = meter->MeterId;
            entry.meters.push_back(std::move(rx));
        }
        // An operation with no usable section stays off the list, so its prescription is not
        // opened at all.
        if (!anySections)
            continue;
        // The multiplier is a percentage, so the default of 100 leaves the rates unchanged.
        if (!config.GetRxMultiplier(key, entry.multiplier))
            entry.multiplier = 100.0;
        // Zero seconds puts the looked-up position at the drop point itself.
        if (!config.GetRxLookAheadTime(key, entry.lookAheadSeconds))
            entry.lookAheadSeconds = 0.0f;
        bool overrideFlag = false;
        if (!config.GetRxOverrideFlag(key, overrideFlag)) {
            DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get prescription override flag");
            overrideFlag = false;
        }
        // The override counts only together with a valid rate. Otherwise the operation falls back
        // to its prescription or sensor instead of running on an invalid number.
        if (overrideFlag && (!config.GetRxOverrideRate(key, entry.overrideRate) || !entry.overrideRate.IsValid())) {
            DebugHistoryLog(MBCLog(), "ERROR - BuildRxList() - Could not get prescription override rate");
            overrideFlag = false;
        }
        entry.overrideFlag = overrideFlag ? 1 : 0;
        m_rxList.push_back(std::move(entry));
    }
    ReconcilePrescriptions();
}

// Takes the middle between the outermost edges, not the mean of the offsets. Sections at 0 and 15
// ft with widths of 10 and 20 ft reach from -5 to 25 ft, so the centre is 10 ft, where the mean
// offset would be 7.5.
void MBCTask::ComputeMeterCentre(const std::vector<MBCRxSection>& sections, VariableNumber& location)
{
    if (sections.empty() || sections.front().location.GetSourceUnitOfMeasure() == nullptr) {
        // An unusable centre still gets a representation and unit but no value.
        // CalculateRxPosition refuses it, which leads to the rate for lost GPS or that of a
        // section.
        location.SetValueWithUnitId(kLocationRepresentation, "ft", 0.0);
        location.ClearValue();
        return;
    }
    UnitOfMeasure* unit = sections.front().location.GetSourceUnitOfMeasure();
    const std::string unitId = unit->GetDomainId();
    bool any = false;
    double left = 0.0;
    double right = 0.0;
    for (const MBCRxSection& section : sections) {
        double at = 0.0;
        double width = 0.0;
        // A section that does not convert to the first one's unit is left out of the span instead
        // of counting as zero.
        if (section.location.GetValueInUnit(&at, unitId) != SC_SUCCESS ||
            section.width.GetValueInUnit(&width, unitId) != SC_SUCCESS)
            continue;
        const double l = at - width * 0.5;
        const double r = at + width * 0.5;
        // The first readable section sets both edges. Starting from 0.0 would wrongly pull the
        // span of an off-centre meter towards zero.
        left = any ? std::min(left, l) : l;
        right = any ? std::max(right, r) : r;
        any = true;
    }
    location.SetValueWithUnit(kLocationRepresentation, unit, (left + right) * 0.5);
    if (!any)
        location.ClearValue();
}

// Compares the new list with the previous one so that an unchanged operation keeps its loaded
// layer; only what disappeared is closed and only what is new is opened. Sensor entries are passed
// over, as they have no catalogue item.
void MBCTask::ReconcilePrescriptions()
{
    for (MBCRxEntry& previous : m_previousRxList) {
        if (previous.IsSensor())
            continue;
        MBCRxEntry* match = nullptr;
        for (MBCRxEntry& entry : m_rxList)
            if (!entry.IsSensor() && entry.SameOperation(previous))
                match = &entry;
        if (match != nullptr) {
            // The new entry takes over the reserved item and the layer. The previous entry is not
            // closed, since that would release what the new one now uses.
            match->item = previous.item;
            match->moniker = previous.moniker;
            match->layer = previous.layer;
        } else {
            ClosePrescription(previous);
        }
    }
    // Runs after the closing pass, so items and layers no longer needed are given back before new
    // ones are loaded.
    for (MBCRxEntry& entry : m_rxList) {
        if (entry.IsSensor())
            continue;
        bool known = false;
        for (const MBCRxEntry& previous : m_previousRxList)
            known = known || (!previous.IsSensor() && previous.SameOperation(entry));
        if (!known)
            OpenPrescription(entry);
    }
    // Both lists now hold the same item and layer pointers. Closing goes through the previous list
    // only, after m_rxList has been emptied or rebuilt, so nothing is released twice.
    m_previousRxList = m_rxList;
}

std::uint32_t MBCTask::OpenPrescription(MBCRxEntry& entry)
{
    // The field's own prescriptions are searched first and the global collection only when that
    // fails. After success the item is reserved and has to be given back through
    // ClosePrescription, even if the layer below cannot be loaded.
    if (GetPrescriptionSpatialItem(entry.fieldId, entry) != SC_SUCCESS &&
        GetPrescriptionSpatialItem(SpatialCatalogGlobalId, entry) != SC_SUCCESS) {
        DebugHistoryLog(MBCLog(), "ERROR - OpenPrescription() - Could not load prescription into layer");
        return SC_FAIL;
    }
    entry.moniker = entry.item->GetLayerMoniker();
    std::uint32_t status = SC_FAIL;
    if (!SpatialLibraryManager::IsCreated() ||
        SpatialLibraryManager::GetInstance()->CreateRasterGridLayer(&m_geographic, entry.layer) != SC_SUCCESS) {
        entry.layer = nullptr;
        DebugHistoryLog(MBCLog(), "ERROR - OpenPrescription() - Could not create spatial layer to open prescription");
    } else {
        const std::uint32_t loaded = entry.moniker != nullptr ? entry.layer->LoadLayer(*entry.moniker) : SC_FAIL;
        // An entry whose layer is null is skipped by the rate calculation. After any other load
        // error the layer is kept, so the entry still takes part and can fall back to the item's
        // own rates.
        if (loaded == kLayerNotLoaded) {
            SpatialLibraryManager::GetInstance()->DeleteLayer(entry.layer);
            entry.layer = nullptr;
        } else if (loaded != SC_SUCCESS) {
            DebugHistoryLog(MBCLog(), "ERROR - OpenPrescription() - Could not load prescription into layer");
        } else {
            status = SC_SUCCESS;
        }
    }
    // The moniker is needed only for loading and goes back to the item whether or not that worked.
    if (entry.moniker != nullptr)
        entry.item->ReleaseLayerMoniker(entry.moniker);
    entry.moniker = nullptr;
    return status;
}

std::uint32_t MBCTask::GetPrescriptionSpatialItem(const BDC_ERID& idSource, MBCRxEntry& entry)
{
    SpatialItemsCollection* collection = nullptr;
    if (SpatialCatalogManager::GetInstance().GetPrescriptionCollection(idSource, collection) != SC_SUCCESS ||
        collection == nullptr) {
        DebugHistoryLog(MBCLog(),
                        "ERROR - GetPrescriptionSpatialItem() - Could not find a prescription collection for the current field");
        return SC_FAIL;
    }
    std::uint32_t status = SC_FAIL;
    // No path returns before Release. Once the lock is gone, the reservation made by Use is what
    // keeps hold of the item.
    collection->Lock();
    entry.item = dynamic_cast<PrescriptionSpatialItem*>(collection->GetItem(entry.prescriptionId));
    if (entry.item == nullptr) {
        DebugHistoryLog(MBCLog(),
                        "ERROR - GetPrescriptionSpatialItem() - Could not find prescription tag in prescription collection");
    } else if (UnitTypeOf(entry.item->GetSourceUnit()) == nullptr ||
               UnitTypeOf(entry.item->GetSourceUnit()) != UnitTypeOf(entry.item->GetRepresentation())) {
        DebugHistoryLog(MBCLog(),
                        "ERROR - GetPrescriptionSpatialItem() - Spatial Item UofM and Representation unit types do NOT match");
        entry.item = nullptr;
    } else if (entry.item->Use(RATE_CONTROL_PURPOSE) != SC_SUCCESS) {
        DebugHistoryLog(MBCLog(), "ERROR - GetPrescriptionSpatialItem() - Could not use/reserve prescription spatial item");
        entry.item = nullptr;
    } else {
        status = SC_SUCCESS;
    }
    collection->Release();
    return status;
}

std::uint32_t MBCTask::ClosePrescription(MBCRxEntry& entry)
{
    // A layer is created only after an item was reserved, so without an item there is nothing to
    // give back.
    if (entry.item == nullptr)
        return SC_SUCCESS;
    if (entry.item->Unuse(RATE_CONTROL_PURPOSE) != SC_SUCCESS) {
        DebugHistoryLog(MBCLog(), "ERROR - ClosePrescription() - Could not unuse prescription spatial item");
        return SC_SUCCESS;
    }
    entry.item = nullptr;
    if (entry.layer != nullptr) {
        const bool deleted = SpatialLibraryManager::IsCreated() &&
                             SpatialLibraryManager::GetInstance()->DeleteLayer(entry.layer) == SC_SUCCESS;
        // The pointer is dropped whether or not the deletion worked, so the entry cannot use or
        // delete the layer again.
        entry.layer = nullptr;
        if (!deleted) {
            DebugHistoryLog(MBCLog(), "ERROR - ClosePrescription() - Could not delete prescription layer");
            return SC_FAIL;
        }
    }
    return SC_SUCCESS;
}

// --- the rates ---

bool MBCTask::ScaledItemRate(const MBCRxEntry& entry, bool lossOfGPS, VariableNumber& rate) const
{
    // Sensor entries have no item; they and failed openings get a cleared number.
    if (entry.item == nullptr) {
        rate.ClearValue();
        return false;
    }
    rate = lossOfGPS ? entry.item->GetLossOfGPSRate() : entry.item->GetOutOfFieldRate();
    if (!rate.IsValid())
        return false;
    // Scales by percent in the number's own unit: a rate of 200 with a multiplier of 50 becomes
    // 200 * 0.5 = 100.
    rate.SetValueInUnit(rate.GetSourceUnitOfMeasure(), rate.GetSourceValue() * (entry.multiplier * 0.01));
    return rate.IsValid();
}

// Works through the list in order and fills the current rate object, converting each rate to its
// meter's unit before storing it. It needs the Rx point that HandleRxPointUpdate put into the same
// object.
void MBCTask::CalculateAndSendPrescriptions()
{
    auto* rates =
        m_rateManager != nullptr ? static_cast<MBCRateDataObject*>(m_rateManager->GetCurrentObject()) : nullptr;
    if (rates == nullptr)
        return;
    if (!m_rxList.empty()) {
        MBCRateDataObjectWriter writer(rates);
        const MapLoggingRxPointDataObject* point = writer.GetRxPoint();
        FDSRRuntimeNavigationSet records;
        FDSRFrequencyValidator validator;
        {
            // Records and validator are copied out in a scope of their own, so this reader is gone
            // before the long calculation begins. The cast is needed because the reader takes a
            // pointer it could write through.
            MapLoggingRxPointDataObjectReader pointReader(const_cast<MapLoggingRxPointDataObject*>(point));
            pointReader.GetNavigationSet(records);
            validator = pointReader.GetFrequencyValidator();
        }
        const FDSRRuntimeNavigationInformation& drop = records[kDropPositionRecord];
        // Map logging keeps "usable" in this field of its records.
        const bool dropValid = drop.Degraded;
        // Needed before filling, since a stored pair refuses a second rate and leftovers of an
        // earlier calculation would win over the new ones.
        writer.ClearRates();
        const bool sectionControl = m_sectionControlState != 0;

        for (const MBCRxEntry& entry : m_rxList) {
            // Without a layer there is no map to look in. Sensor entries are let through, as they
            // never have one.
            if (entry.layer == nullptr && !entry.IsSensor())
                continue;
            if (!validator.IsDue(entry.frequency)) {
                writer.SetHasRates(0);
                continue;
            }
            writer.SetHasRates(1);
            for (const MBCRxMeter& meter : entry.meters) {
                // Both the section control state and the equipment must agree. A meter 7 with four
                // sections then gets five rates, four under the section ids and one under 7;
                // otherwise only the one under 7.
                const bool perSection = sectionControl && meter.sectionRates != 0;
                // Remembers the section nearest the implement's middle line that has a rate other
                // than zero, for use by the centre at the end of the list.
                const MBCRxSection* nearest = nullptr;
                VariableNumber nearestRate;
                for (const MBCRxSection& section : meter.sections) {
                    if (section.centre == 0 && !perSection)
                        continue;
                    VariableNumber p;
                    // An override beats the sensor, and the sensor beats the map. Neither of the
                    // first two depends on the position, so they hold without GPS too.
                    if (entry.overrideFlag != 0) {
                        p = entry.overrideRate;
                    } else if (entry.IsSensor()) {
                        p = m_sensorRate;
                    } else {
                        VariableNumber q;
                        double latitude = 0.0;
                        double longitude = 0.0;
                        bool usable = false;
                        if (!dropValid) {
                            DebugHistoryLog(MBCLog(),
                                            "STATUS - CalculateAndSendPrescriptions() - Map Logging Rx virtual position is invalid");
                        } else if (CalculateRxPosition(drop, drop.Speed, section.location, entry.lookAheadSeconds,
                                                       latitude, longitude) != SC_SUCCESS) {
                            DebugHistoryLog(MBCLog(),
                                            "STATUS - CalculateAndSendPrescriptions() - Unable to calculate meter Rx position");
                        } else {
                            usable = true;
                        }
                        // A usable position goes to the map, which falls back to the out-of-field
                        // rate by itself. Without one the item's rate for lost GPS applies.
                        if (usable)
                            LookupRxRate(entry, section.centre, latitude, longitude, q);
                        else
                            ScaledItemRate(entry, true, q);

                        if (perSection && usable) {
                            double at = 0.0;
                            double best = 0.0;
                            const bool nonZero = q.IsValid() && q.GetSourceValue() != 0.0;
                            section.location.GetValueInUnit(&at, "in");
                            if (nearest != nullptr)
                                nearest->location.GetValueInUnit(&best, "in");
                            // With offsets of -30, -10, 10 and 30 in and rates of 0, 0, 120 and
                            // 140, the section at 10 is remembered. A centre at 0 keeps its own
                            // rate if that is not zero, being nearer still; if it is zero, it
                            // takes the 120. At equal distances the smaller offset wins, so -10
                            // beats 10.
                            if (nonZero && (nearest == nullptr || std::fabs(at) < std::fabs(best) ||
                                            (std::fabs(at) == std::fabs(best) && at < best))) {
                                nearest = &section;
                                nearestRate = q;
                            } else if (section.centre != 0 && nearest != nullptr) {
                                q = nearestRate;
                            }
                        } else if (perSection && section.centre != 0 && nearest != nullptr) {
                            q = nearestRate;
                        }
                        p = q;
                        // Carries the number over into the item's representation, which the unit
                        // type comparison below relies on.
                        const BaseNumber number = q.GetBaseNumber();
                        if (!p.IsValid() ||
                            (entry.item != nullptr &&
                             p.SetValue(entry.item->GetRepresentation(), &number) != SC_SUCCESS)) {
                            DebugHistoryLog(MBCLog(),
                                            "ERROR - CalculateAndSendPrescriptions() - Error setting up Rx variable number");
                        }
                    }
                    if (p.IsValid() && UnitTypeOf(meter.representation) != UnitTypeOf(p.GetRepresentation())) {
                        // Prescriptions come from files made elsewhere: a
                        // rate of another kind than the meter's falls back.
                        DebugHistoryLog(MBCLog(),
                                        "ERROR - CalculateAndSendPrescriptions() - Meter and Rx rate unit types do NOT match");
                        VariableNumber fallback;
                        // The fallback is the scaled out-of-field rate, placed under the meter's
                        // representation. A sensor entry has no item to fall back on, so its
                        // mismatching rate is cleared and not stored.
                        if (entry.item != nullptr && ScaledItemRate(entry, false, fallback) &&
                            meter.representation != nullptr) {
                            p.SetValueWithUnit(meter.representation->GetDomainTag(),
                                               fallback.GetSourceUnitOfMeasure(), fallback.GetSourceValue());
                        } else {
                            p.ClearValue();
                        }
                    }
                    double value = 0.0;
                    // The order of the tests does the conversion: the target unit is set, the
                    // value is read in it and then stored back with the meter's unit as its own.
                    // Consumers thus receive the number in the unit the meter was configured with.
                    if (!p.IsValid() || meter.unit == nullptr || p.SetTargetUnitOfMeasure(meter.unit) != SC_SUCCESS ||
                        (value = p.GetValue(), p.SetValueInUnit(meter.unit, value) != SC_SUCCESS)) {
                        DebugHistoryLog(MBCLog(),
                                        "ERROR - CalculateAndSendPrescriptions() - Error converting Rx rate to final UofM");
                        // The pair is simply absent from the tables, so a consumer asking for it
                        // gets SC_FAIL.
                        continue;
                    }
                    // Refused for a pair already set, a ninth meter or a 34th section; 32 sections
                    // and the centre just fill a table. Clearing drops the rates of earlier meters
                    // and operations too, along with the has-rates flag, and the loop goes on with
                    // the next section.
                    if (writer.SetRate(meter.meterId, section.sectionId, p) != SC_SUCCESS) {
                        DebugHistoryLog(MBCLog(),
                                        "ERROR - CalculateAndSendPrescriptions() - Invalid meter section pair - Meter ID %d - Section ID %d",
                                        meter.meterId, section.sectionId);
                        writer.ClearRates();
                    }
                }
            }
        }
    }
    // Stands outside the block so that the writer has let go of the object first. It is reached
    // with an empty list as well, so consumers still get an update for the point.
    rates->Publish(0, 0, nullptr);
}

// Moves the drop position forward along the heading by the look-ahead distance, then sideways by
// the section's offset, and returns the result in degrees. The moves are made in a flat local
// projection because distances cannot be added to degrees directly. Any failure leaves both
// outputs untouched.
std::uint32_t MBCTask::CalculateRxPosition(const FDSRRuntimeNavigationInformation& dropPosition, double speedKmh,
                                           const VariableNumber& location, double lookAheadSeconds, double& latitude,
                                           double& longitude)
{
    if (m_geographicPoint == nullptr || m_localPoint == nullptr || m_local == nullptr)
        return SC_FAIL;
    double dropLatitude = 0.0;
    double dropLongitude = 0.0;
    float heading = 0.0f;
    if (!dropPosition.Position.GetLatitude(dropLatitude) || !dropPosition.Position.GetLongitude(dropLongitude) ||
        !dropPosition.Position.GetHeading(heading)) {
        DebugHistoryLog(MBCLog(), "ERROR - CalculateRxPosition() - Could resolve virtual position");
        return SC_FAIL;
    }
    // Has to precede the projection, which is made around this latitude so that the section
    // offsets stay true near the implement.
    m_local->SetReferenceLatitude(dropLatitude);
    m_localPoint->SetSourceProjection(m_local.get());
    m_geographicPoint->SetXY(dropLongitude, dropLatitude);
    m_geographicPoint->ProjectTo(m_localPoint);
    double x = m_localPoint->GetX();
    double y = m_localPoint->GetY();

    // Adding a full turn before the remainder brings a slightly negative heading into the range
    // from 0 to two pi.
    const double a = std::fmod(double(heading) * kPi * kOneOver180 + kTwoPi, kTwoPi);
    // Turns a compass heading, clockwise from north, into an angle counted anticlockwise from the
    // x axis. Heading 90 gives 0, so x grows to the east; heading 0 gives half pi, so y grows to
    // the north.
    const double t = std::fmod((kHalfPi - a) + kTwoPi, kTwoPi);
    VariableNumber& speed = SpeedNumber();
    double feetPerSecond = 0.0;
    speed.SetValueWithUnitId(kSpeedRepresentation, "km1hr-1", speedKmh);
    // An unconvertible speed counts as standing still, which leaves the position without
    // look-ahead instead of failing.
    if (speed.GetValueInUnit(&feetPerSecond, "ft1sec-1") != SC_SUCCESS)
        feetPerSecond = 0.0;
    // At 10.8 km/h, about 9.84 ft/s, a look-ahead of 2 seconds moves the point some 19.7 ft
    // forward.
    const double d = lookAheadSeconds * feetPerSecond;
    x += std::cos(t) * d;
    y += std::sin(t) * d;

    // A quarter turn clockwise from the direction of travel, so positive offsets lie to the right.
    // Heading north this is 0, and an offset of 10 ft moves the point 10 ft east.
    const double s = std::fmod((t - kHalfPi) + kTwoPi, kTwoPi);
    double lateral = 0.0;
    if (!location.IsValid() || location.GetValueInUnit(&lateral, m_local->GetUnitId()) != SC_SUCCESS) {
        DebugHistoryLog(MBCLog(), "ERROR - CalculateRxPosition() - Could not convert virtual position to projection UofM");
        return SC_FAIL;
    }
    x += std::cos(s) * lateral;
    y += std::sin(s) * lateral;

    m_localPoint->SetXY(x, y);
    // Back to degrees with x as longitude and y as latitude, the same order in which the point was
    // filled above.
    m_localPoint->ProjectTo(m_geographicPoint);
    longitude = m_geographicPoint->GetX();
    latitude = m_geographicPoint->GetY();
    return SC_SUCCESS;
}

// Reads the code of the map cell under the position and translates it through the item's rate
// table. The single success returns early; all other ways through end at the scaled out-of-field
// rate, so the caller gets no status.
void MBCTask::LookupRxRate(const MBCRxEntry& entry, std::uint8_t, double latitude, double longitude,
                           VariableNumber& rate)
{
    SpatialColumn* column = nullptr;
    if (m_geographicPoint != nullptr && entry.layer != nullptr && entry.item != nullptr) {
        if (entry.layer->GetColumn(0, column) != SC_SUCCESS || column == nullptr) {
            DebugHistoryLog(MBCLog(), "ERROR - LookupRxRate() - Could not get spatial column definition");
        } else {
            BaseNumber value;
            m_geographicPoint->SetXY(longitude, latitude);
            if (entry.layer->GetValueAt(m_geographicPoint, column, value) != SC_SUCCESS) {
                DebugHistoryLog(MBCLog(), "STATUS - LookupRxRate() - Virtual section position could not be found in prescription!");
                LogSplitDegrees("STATUS - LookupRxRate() - Virtual latitude  - %d.%07u", latitude);
                LogSplitDegrees("STATUS - LookupRxRate() - Virtual longitude - %d.%07u", longitude);
            } else {
                // The cell holds a one-byte index into the item's rate table, not a rate.
                const auto code = std::uint8_t(value.GetSourceValue());
                UnitOfMeasure* unit = entry.item->GetSourceUnit();
                double tableRate = 0.0;
                if (code == 255) {
                    // Out of the prescribed zones.
                } else if (column->GetUnitOfMeasure() != nullptr && column->GetUnitOfMeasure() != unit) {
                    DebugHistoryLog(MBCLog(), "ERROR - LookupRxRate() - Prescription column UofM does not match spatial item UofM");
                } else if (entry.item->GetRate(code, tableRate) != 0 && entry.item->GetRepresentation() != nullptr) {
                    // Same percentage as for the fallback rates: a table rate of 180 with a
                    // multiplier of 110 becomes 198 in the item's source unit.
                    rate.SetValueWithUnit(entry.item->GetRepresentation()->GetDomainTag(), unit,
                                          tableRate * (entry.multiplier * 0.01));
                    return;
                } else {
                    DebugHistoryLog(MBCLog(),
                                    "ERROR - LookupRxRate() - Encoded prescription rate not found in prescription spatial item - %d",
                                    code);
                }
            }
        }
    }
    // The number is left cleared when there is no item and invalid when the item has no valid
    // out-of-field rate; the caller then stores nothing for the section.
    ScaledItemRate(entry, false, rate);
}
