#include "BoundaryRecording/BR_BLTask.hpp"

#include <cmath>
#include <cstring>
#include <string>

#include "BoundaryRecording/BR_BoundaryCollectionUtils.hpp"
#include "BoundaryRecording/BR_DebugHistories.hpp"
#include "BoundaryRecording/CollectionBusyScope.hpp"
#include "CSDR/CSDRDataObjectReader.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/SystemGPSDataObjectReader.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "RepresentationSystem/EnumerationMember.hpp"
#include "RepresentationSystem/Representation.hpp"
#include "RepresentationSystem/RepresentationManager.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SpatialLibrary/GeographicProjection.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "SystemManager/SysMgrStates.hpp"
#include "UnitSystem/UnitOfMeasure.hpp"
#include "UnitSystem/UnitSystemManager.hpp"

namespace {

constexpr IPCId_T kDataRulesQueueId = 0x04010004;
constexpr IPCId_T kDiagnosticsQueueId = 0x04020007;
constexpr const char* kDataRulesQueue = "AcDataRulesQ";
constexpr const char* kGpsDecodeQueue = "AcGpsDecodeQ";
constexpr const char* kCommandProducerQueue = "AcBoundRecord_UI_Q";

constexpr CompMask_T kNeededComponents =
    COMP_BDC_SETUP_TASK | COMP_CSDR_BL_TASK | COMP_SPATIAL_LIBRARY_TASK | COMP_SPATIAL_CATALOG_TASK | COMP_APPCORE_KX_KX3;

constexpr std::uint32_t kWidthDomain = 20;
constexpr std::uint32_t kDistanceDomain = 14;
constexpr std::uint32_t kAngleDomain = 3;
constexpr std::uint32_t kLateralOffsetDomain = BR_BRContextData::kLateralOffsetDomain;
constexpr std::uint32_t kSelfPropelled = 5148;
constexpr std::uint32_t kMachineTypeRefTwo = 2;
// The locking source the current setup task knows boundary recording by.
constexpr std::uint32_t kLockSource = 2;
// MT_DIAGNOSTIC_STATUS_FLAG names its sender.
constexpr std::uint32_t kTransportModeSource = 4;
constexpr std::uint16_t kPendRegister = 1;
constexpr std::uint16_t kPendChangeHandled = 2;
constexpr std::uint8_t kChangeKindField = 1;
// An offset this small is no offset.
constexpr double kSmallestOffset = 0.000001;
// Both tolerances of the simplification, in millimetres: well under the
// spacing the recorder keeps, so no bend a driver made is lost.
constexpr double kSimplifyToleranceMm = 300.0;

constexpr std::uint32_t kProducedTypes[] = {MT_BOUNDARY_DATA_CHANGED, MT_BR_RECORDING_STATE, MT_CSDR_LOCK_DATA,
                                            MT_CSDR_UNLOCK_DATA};

void BRTaskMain(void*)
{
    BR_BLTask task;
    task.Run();
}

// A double as the histories print it.
struct Fixed {
    explicit Fixed(double value)
    {
        const double magnitude = std::fabs(value);
        whole = static_cast<int>(value);
        fraction = static_cast<unsigned>(std::llround((magnitude - std::floor(magnitude)) * 1e7) % 10000000);
    }
    int whole;
    unsigned fraction;
};

bool IsHeadlandType(std::uint32_t type)
{
    return type == BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND || type == BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND;
}

std::vector<BR_Boundary*> AllOf(const BR_BoundaryCollection& collection)
{
    std::vector<BR_Boundary*> all;
    for (const auto& boundary : collection.GetAllBoundaries())
        all.push_back(boundary.get());
    return all;
}

}  // namespace

std::uint32_t BR_BLTaskSpawn()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_BR_BL_TASK), CompMaskHigh(COMP_BR_BL_TASK), SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, BR_BLTask::kTaskRow, TASKDB_NO_INDEX, &BRTaskMain, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

const BR_BLTask::Handler BR_BLTask::kHandlers[] = {
    {MT_COMMON_SETUP_DATA_OBJECT, &BR_BLTask::HandleSetupUpdate},
    {MT_BR_UI_COMMAND, &BR_BLTask::HandleCommand},
    {MT_SYSTEM_GPS_DATA, &BR_BLTask::HandleGpsUpdate},
    {MT_TIMER_EXPIRED, &BR_BLTask::HandleTimerExpiry},
};

const BR_BLTask::CommandHandler BR_BLTask::kCommands[] = {
    {BR_COMMAND_NAME_INTERIOR, sizeof(BR_NameInteriorCommand), &BR_BLTask::NameInterior},
    {BR_COMMAND_CLEAR_POINTS, sizeof(BR_BoundaryCommand), &BR_BLTask::ClearBoundaryPoints},
    {BR_COMMAND_IDENTIFY, 0, &BR_BLTask::Identify},
    {BR_COMMAND_SELECT_TYPE, sizeof(BR_BoundaryCommand), &BR_BLTask::SelectType},
    {BR_COMMAND_SET_OFFSET, sizeof(BR_OffsetCommand), &BR_BLTask::SetOffset},
    {BR_COMMAND_SET_RECORDING_STATE, sizeof(BR_RecordingStateCommand), &BR_BLTask::ChangeRecordingState},
    {BR_COMMAND_PUBLISH, 0, &BR_BLTask::Publish},
};

BR_BLTask::BR_BLTask()
    : IPCAppsDataStatusTaskBase(COMP_BR_BL_TASK, QUEUE_DEPTH, 1, "AcBoundRecordQ", -1, MAX_MESSAGE_SIZE),
      dataRules(kDataRulesQueueId),
      diagnostics(kDiagnosticsQueueId),
      handle{&collection},
      ownAccess(&handle, 0)
{
    // Taken once to show the handle works; commands take it again each time,
    // so that readers get in between.
    ownAccess.Release();
    implementWidth.SetValueWithUnitId(kWidthDomain, "ft", 100.0);
}

BR_BLTask::~BR_BLTask()
{
    lossTimer.Stop();
    if (ownAccess.IsLocked() != 0)
        ownAccess.Release();
}

std::uint32_t BR_BLTask::InitializeTask()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents),
                                  SYNC_FLAG_INITIALIZED, -1);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    AddSimpleDataMessageTypes(kProducedTypes, std::uint32_t(std::size(kProducedTypes)));
    RegisterForCommonDataUpdates(kDataRulesQueue, MT_COMMON_SETUP_DATA_OBJECT, 0);
    RegisterForSimpleData(kCommandProducerQueue, MT_BR_UI_COMMAND, 0);
    Prepare();
    return status;
}

void BR_BLTask::Prepare()
{
    implementWidth.SetValueWithUnitId(kWidthDomain, "ft", 100.0);
    projection = std::make_unique<GeographicProjection>();
    lossTimer.SetOwnerQueue(GetQueueId());
    collection.CreateLayer(projection.get());
    recorder.Initialize();
    mapLayers.CreateLayers();
}

void BR_BLTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(kNeededComponents), CompMaskHigh(kNeededComponents), SYNC_FLAG_RUNNING,
                                  -1);
    DebugHistoryLog(BR_DebugHistory(), "Start()");
    IPCAppsDataStatusTaskBase::Start();
    if (SysMgrIsColdBoot())
        SendPendOnChange(kPendRegister);
    AnnounceNewRun();
}

void BR_BLTask::AnnounceNewRun()
{
    if (!interrupted)
        return;
    SendLock(false);
    SendState(BR_PolygonRecorder::STATE_IDLE, true);
    SendRecordingState();
    interrupted = false;
}

void BR_BLTask::Stop()
{
    DebugHistoryLog(BR_DebugHistory(), "Stop()");
    lossTimer.Stop();
    if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_IDLE) {
        const bool took = AcquireOwnAccess();
        interrupted = true;
        SetRecordingState(BR_REQUEST_CANCEL);
        ReleaseOwnAccess(took);
    }
    IPCAppsDataStatusTaskBase::Stop();
}

void BR_BLTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    DebugHistoryLog(BR_DebugHistory(), "AppsDataIsReadyToUse()");
    AnnounceNewRun();
    if (SpatialCatalogManager::GetInstance().WaitForCatalogReady())
        RegisterForGps();
}

void BR_BLTask::AppsDataIsNotSafeToUse()
{
    DebugHistoryLog(BR_DebugHistory(), "AppsDataIsNotSafeToUse()");
    UnregisterFromGps();
    const bool took = AcquireOwnAccess();
    if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_IDLE) {
        interrupted = true;
        SetRecordingState(BR_REQUEST_FINISH);
    }
    if (!collection.GetFieldId().IsUndefined()) {
        SaveContext();
        SaveCollection();
    }
    storage.ReleaseBoundaryItem(collection);
    collection.Clear();
    collection.SetFieldId(BDC_ERID());
    currentBoundary = nullptr;
    ReportCollection();
    ReleaseOwnAccess(took);
    SysMgrResetWatchdog(SMW_DATA_UNLOAD);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void BR_BLTask::ProcessMessage(const IPCMessage& message)
{
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

bool BR_BLTask::AcquireOwnAccess()
{
    if (ownAccess.IsLocked() != 0)
        return false;
    return ownAccess.Acquire(0) == SC_SUCCESS;
}

void BR_BLTask::ReleaseOwnAccess(bool acquired)
{
    if (acquired)
        ownAccess.Release();
}

// ---------------------------------------------------------------------------
// Current setup data

void BR_BLTask::HandleSetupUpdate(const IPCMessage& message)
{
    const std::int32_t state = GetAppsDataState();
    if (state != 0 && state != 1)
        return;
    BDC_ERID fieldId;
    {
        CSDRDataObjectReader reader(message.Bytes());
        std::uint32_t machineType = 0;
        DefinedTypeValue connection;
        VariableNumber width;
        std::uint8_t harvester = 0;
        reader.GetMachineTypeRefID(machineType);
        const bool hasConnection = reader.GetConnectionType(connection);
        const bool hasWidth = reader.GetImplementWidth(width, 1);
        reader.GetFieldERID(fieldId);
        reader.GetIsHarvestingMachine(harvester);
        const EnumerationMember* member = hasConnection ? connection.GetEnumerationMember() : nullptr;
        const bool selfPropelled = member != nullptr && member->GetDomainTag() == kSelfPropelled;
        if (harvester != 0)
            machineKind = MACHINE_KIND_HARVESTER;
        else if (selfPropelled)
            machineKind = machineType == kMachineTypeRefTwo ? 4 : 1;
        else
            machineKind = machineType == kMachineTypeRefTwo ? 3 : 0;
        // A width without a value would make every default below nonsense.
        if (hasWidth && width.IsValid())
            implementWidth = width;
        else
            DebugHistoryLog(BR_DebugHistory(), "Implement width not valid, keeping the previous width");
    }
    const bool took = AcquireOwnAccess();
    if (fieldId != collection.GetFieldId()) {
        // The new field must not receive the old field's half-driven boundary.
        if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_IDLE)
            SetRecordingState(BR_REQUEST_FINISH);
        SetField(fieldId);
    }
    ReleaseOwnAccess(took);
    SendPendOnChange(kPendChangeHandled);
    SendSettings();
}

void BR_BLTask::SetField(const BDC_ERID& fieldId)
{
    if (!collection.GetFieldId().IsUndefined()) {
        SaveContext();
        SaveCollection();
    }
    storage.ReleaseBoundaryItem(collection);
    collection.Clear();
    currentBoundary = nullptr;
    collection.SetFieldId(fieldId);
    if (!fieldId.IsUndefined()) {
        storage.OpenBoundaryItem(fieldId);
        LoadCollection();
    }
    SimplifyBoundaries(AllOf(collection));

    queryKey.SetFieldId(fieldId.GetID());
    VariableNumber angle;
    angle.SetValueWithUnitId(kAngleDomain, "arcdeg", 0.0);
    context.SetAngleValue(angle);
    context.SetDistanceValue1(DefaultHeadlandDistance());
    context.SetDistanceValue2(DefaultHeadlandDistance());
    if (fieldId.IsUndefined() || contextStore.Load(true) != SC_SUCCESS)
        AssignDefaults();
    else
        ApplyLoadedContext();
    ReportCollection();
    SendSettings();
}

void BR_BLTask::AssignDefaults()
{
    DebugHistoryLog(BR_DebugHistory(), "SetField() : Assigning default values");
    context.SetBoundaryType(BR_Boundary::BOUNDARY_TYPE_EXTERIOR);
    DebugHistoryLog(BR_DebugHistory(), "SetBoundaryType() : Selecting %d", 0);
    SetHeadland(BDC_ERID());
    SetInterior(-1);
    SetImpassableInterior(-1);
    SelectCurrentBoundary();
    SetDefaultLateralOffset();
}

void BR_BLTask::ApplyLoadedContext()
{
    DebugHistoryLog(BR_DebugHistory(), "SetField() : Loading field context");
    std::uint32_t type = context.GetBoundaryType();
    if (type > BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND)
        type = BR_Boundary::BOUNDARY_TYPE_EXTERIOR;
    BDC_ERID tag = context.GetHeadlandTag();
    if (collection.FindHeadlandGroupByTag(tag) == nullptr)
        tag = BDC_ERID();
    std::uint32_t side = context.GetOffsetSide();
    if (side == GPSOffsetPosition::OFFSET_NONE || side > GPSOffsetPosition::OFFSET_POSITIVE)
        side = GPSOffsetPosition::OFFSET_POSITIVE;
    auto named = [this](std::int32_t id) {
        return id >= 0 && collection.FindBoundaryByShapeId(static_cast<std::uint32_t>(id)) != nullptr ? id : -1;
    };
    const std::int32_t interior = named(context.GetInteriorId());
    const std::int32_t impassable = named(context.GetImpassableInteriorId());
    SetHeadland(tag);
    SetInterior(interior);
    SetImpassableInterior(impassable);
    SetBoundaryType(type);
    const VariableNumber offset = context.GetLateralOffset();
    if (!offset.IsValid() || !SetRecordingLateralOffset(offset.GetSourceValue(), offset.GetSourceUnitOfMeasure(), side))
        SetDefaultLateralOffset();
}

void BR_BLTask::SaveContext()
{
    fileKey.SetFieldId(queryKey.GetFieldId());
    if (contextStore.Save(true) != SC_SUCCESS)
        DebugHistoryLog(BR_DebugHistory(), "ERROR: Boundary context save failed!");
}

void BR_BLTask::SaveCollection()
{
    const bool took = AcquireOwnAccess();
    {
        CollectionBusyScope busy(ownAccess, handle);
        BR_BoundaryCollectionUtils::MergeHeadlandsIntoEmptyParents(collection);
        if (storage.SaveCollection(collection) != SC_SUCCESS)
            DebugPrintf("ERROR: Boundary collection save failed!\n");
    }
    ReleaseOwnAccess(took);
}

void BR_BLTask::LoadCollection()
{
    const bool took = AcquireOwnAccess();
    {
        CollectionBusyScope busy(ownAccess, handle);
        if (storage.LoadCollection(collection) != SC_SUCCESS)
            DebugPrintf("ERROR: Boundary collection load failed!\n");
    }
    ReleaseOwnAccess(took);
}

VariableNumber BR_BLTask::DefaultHeadlandDistance() const
{
    VariableNumber distance;
    const double width = implementWidth.GetSourceValue();
    if (implementWidth.IsValid() && width > 0.0)
        distance.SetValueWithUnit(kDistanceDomain, implementWidth.GetSourceUnitOfMeasure(), 2.0 * width);
    else
        distance.SetValueWithUnitId(kDistanceDomain, "ft", 100.0);
    return distance;
}

void BR_BLTask::SetDefaultLateralOffset()
{
    UnitOfMeasure* unit = implementWidth.GetSourceUnitOfMeasure();
    double half = implementWidth.GetSourceValue() / 2.0;
    VariableNumber probe;
    double minimum = 0.0;
    double maximum = 0.0;
    if (probe.SetValueWithUnit(kLateralOffsetDomain, unit, half) == SC_SUCCESS &&
        probe.GetPresentationRange(unit, minimum, maximum)) {
        half = half < minimum ? minimum : (half > maximum ? maximum : half);
    }
    SetRecordingLateralOffset(half, unit, GPSOffsetPosition::OFFSET_POSITIVE);
    context.SetPositionSource(1);
}

bool BR_BLTask::SetRecordingLateralOffset(double offset, UnitOfMeasure* unit, std::uint32_t side)
{
    if (unit != nullptr) {
        const std::string label = unit->GetLabel() + "  ";
        const Fixed shown(offset);
        DebugHistoryLog(BR_DebugHistory(), "SetRecordingLateralOffset() - offset=%d.%07u uom=%c%c type=%d", shown.whole,
                        shown.fraction, label[0], label[1], static_cast<int>(side));
    }
    VariableNumber number;
    double centimetres = 0.0;
    if (!std::isfinite(offset) || number.SetValueWithUnit(kLateralOffsetDomain, unit, offset) != SC_SUCCESS ||
        number.GetValueInUnit(&centimetres, "cm") != SC_SUCCESS) {
        DebugHistoryLog(BR_DebugHistory(), "SetRecordingLateralOffset() - offset refused, keeping the previous one");
        return false;
    }
    context.SetLateralOffset(number);
    context.SetOffsetSide(side);
    recordingPosition.SetLateralOffset(static_cast<float>(centimetres), side);
    SendRecordingState();
    return true;
}

// ---------------------------------------------------------------------------
// Selections

void BR_BLTask::SetBoundaryType(std::uint32_t type)
{
    context.SetBoundaryType(type);
    DebugHistoryLog(BR_DebugHistory(), "SetBoundaryType() : Selecting %d", static_cast<int>(type));
    if (IsHeadlandType(type) && collection.GetHeadlandGroups().empty())
        CreateFirstHeadlandGroup();
    SelectCurrentBoundary();
}

void BR_BLTask::SelectCurrentBoundary()
{
    BR_HeadlandGroup* group = collection.GetCurrentHeadlandGroup();
    auto named = [this](std::int32_t id) {
        return id >= 0 ? collection.FindBoundaryByShapeId(static_cast<std::uint32_t>(id)) : nullptr;
    };
    switch (context.GetBoundaryType()) {
    case BR_Boundary::BOUNDARY_TYPE_EXTERIOR:
        currentBoundary = collection.FindExterior();
        break;
    case BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND:
        currentBoundary = collection.FindHeadland(collection.FindExterior(), group);
        break;
    case BR_Boundary::BOUNDARY_TYPE_INTERIOR: {
        BR_Boundary* interior = named(context.GetInteriorId());
        currentBoundary =
            interior != nullptr && interior->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_INTERIOR ? interior : nullptr;
        break;
    }
    case BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND:
        currentBoundary = collection.FindHeadland(named(context.GetImpassableInteriorId()), group);
        break;
    default:
        currentBoundary = nullptr;
        break;
    }
}

void BR_BLTask::SetHeadland(const BDC_ERID& tag)
{
    DebugHistoryLog(BR_DebugHistory(), "SetHeadland() tagId= %08x %08x %08x %08x", tag.GetWord(0), tag.GetWord(1),
                    tag.GetWord(2), tag.GetWord(3));
    context.SetHeadlandTag(tag);
    collection.SetCurrentHeadlandGroup(tag.IsUndefined() ? nullptr : collection.FindHeadlandGroupByTag(tag));
}

void BR_BLTask::SetInterior(std::int32_t id)
{
    DebugHistoryLog(BR_DebugHistory(), "SetInterior() - interiorId=%d", static_cast<int>(id));
    context.SetInteriorId(id);
}

void BR_BLTask::SetImpassableInterior(std::int32_t id)
{
    DebugHistoryLog(BR_DebugHistory(), "SetImpassableInterior() - interiorId=%d", static_cast<int>(id));
    context.SetImpassableInteriorId(id);
}

void BR_BLTask::CreateFirstHeadlandGroup()
{
    std::string name;
    RepresentationManager* representations = RepresentationManager::GetManager();
    const Representation* headland =
        representations != nullptr ? representations->FindRepresentationById("vrHeadland") : nullptr;
    if (headland != nullptr) {
        name = headland->GetName() + "01";
    } else {
        name = "Headland01";
        DebugHistoryLog(BR_DebugHistory(), "CreateFirstHeadlandGroup() - ERROR: vrHeadland could not be found to "
                                           "translate headland name, using default");
    }
    AddNewHeadlandGroup(name);
}

void BR_BLTask::AddNewHeadlandGroup(const std::string& name)
{
    const std::string shown = name + "    ";
    DebugHistoryLog(BR_DebugHistory(), "AddNewHeadlandGroup() - %c%c%c%c", shown[0], shown[1], shown[2], shown[3]);
    BDC_ERID tag;
    if (storage.AddHeadlandItem(collection.GetFieldId(), name, tag) != SC_SUCCESS) {
        DebugHistoryLog(BR_DebugHistory(), "AddNewHeadlandGroup() - ERROR: no headland item for the field");
        return;
    }
    BR_HeadlandGroup* group = collection.CreateHeadlandGroup();
    group->SetTag(tag);
    DebugHistoryLog(BR_DebugHistory(), "Added headland boundary - tagID: %08x %08x", tag.GetWord(0), tag.GetWord(1));
    group->SetName(name);
    group->SetUseAsTurnPredictor(1);
    group->SetMode(BR_HeadlandGroup::MODE_DRIVEN_EXTERIOR_HEADLAND);
    group->SetOffset(DefaultHeadlandDistance().GetBaseNumber());
    SetHeadland(tag);
    SendSettings();
    ReportCollection();
}

// ---------------------------------------------------------------------------
// Commands

void BR_BLTask::HandleCommand(const IPCMessage& message)
{
    const std::uint32_t command = message.Word(20);
    for (const CommandHandler& entry : kCommands) {
        if (entry.command != command)
            continue;
        if (message.Size() < entry.length || message.Length() < entry.length) {
            DebugHistoryLog(BR_DebugHistory(), "Command %u refused: %u bytes", command, message.Length());
            return;
        }
        const bool took = AcquireOwnAccess();
        (this->*entry.handle)(message);
        ReleaseOwnAccess(took);
        return;
    }
    // Operator input never stops the task.
    DebugHistoryLog(BR_DebugHistory(), "Unknown command %u ignored", command);
}

void BR_BLTask::NameInterior(const IPCMessage& message)
{
    const auto command = message.As<BR_NameInteriorCommand>();
    if (command.boundaryType != BR_Boundary::BOUNDARY_TYPE_INTERIOR)
        return;
    if (recording) {
        DebugHistoryLog(BR_DebugHistory(), "NameInterior() refused while recording");
        return;
    }
    BR_Boundary* interior = collection.CreateBoundaryOfType(BR_Boundary::BOUNDARY_TYPE_INTERIOR);
    if (interior == nullptr) {
        DebugHistoryLog(BR_DebugHistory(), "NameInterior() - ERROR: no interior could be created");
        return;
    }
    // The page may fill all 25 characters without a terminator.
    interior->SetName(std::string(command.name, strnlen(command.name, BR_NAME_LENGTH)));
    interior->SetPassable(true);
    context.SetInteriorId(static_cast<std::int32_t>(interior->GetShape()->GetId()));
    SelectCurrentBoundary();
    ReportCollection();
    SendSettings();
}

void BR_BLTask::ClearBoundaryPoints(const IPCMessage& message)
{
    const auto command = message.As<BR_BoundaryCommand>();
    if (recording) {
        DebugHistoryLog(BR_DebugHistory(), "ClearPoints refused while recording");
        return;
    }
    BR_Boundary* boundary = nullptr;
    if (command.boundaryType == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
        boundary = collection.FindExterior();
    else if (command.boundaryType == BR_Boundary::BOUNDARY_TYPE_INTERIOR && command.interiorId >= 0)
        boundary = collection.FindBoundaryByShapeId(static_cast<std::uint32_t>(command.interiorId));
    if (boundary == nullptr)
        return;
    boundary->ClearPoints();
    ReportCollection();
}

void BR_BLTask::Identify(const IPCMessage&) {}

void BR_BLTask::SelectType(const IPCMessage& message)
{
    const auto command = message.As<BR_BoundaryCommand>();
    if (command.boundaryType > BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND) {
        DebugHistoryLog(BR_DebugHistory(), "SelectType() - unknown boundary type %u ignored", command.boundaryType);
        return;
    }
    if (recording) {
        DebugHistoryLog(BR_DebugHistory(), "SelectType() refused while recording");
        return;
    }
    SetBoundaryType(command.boundaryType);
    if (command.boundaryType == BR_Boundary::BOUNDARY_TYPE_INTERIOR) {
        SetInterior(command.interiorId);
        SelectCurrentBoundary();
    }
    SendSettings();
}

void BR_BLTask::SetOffset(const IPCMessage& message)
{
    const auto command = message.As<BR_OffsetCommand>();
    if (!std::isfinite(command.offset)) {
        DebugHistoryLog(BR_DebugHistory(), "SetOffset() - offset not a number, keeping the previous one");
        return;
    }
    std::uint32_t side = command.side;
    if (side != GPSOffsetPosition::OFFSET_NONE && command.offset <= kSmallestOffset)
        side = GPSOffsetPosition::OFFSET_NONE;
    else if (side == GPSOffsetPosition::OFFSET_NONE && command.offset > kSmallestOffset)
        side = GPSOffsetPosition::OFFSET_POSITIVE;
    context.SetPositionSource(command.positionSource);
    SetRecordingLateralOffset(command.offset, command.unit, side);
    SendSettings();
}

void BR_BLTask::ChangeRecordingState(const IPCMessage& message)
{
    const std::uint32_t request = message.As<BR_RecordingStateCommand>().request;
    if (request > BR_REQUEST_RELEASE_HOLD) {
        DebugHistoryLog(BR_DebugHistory(), "Unknown recording state request %u ignored", request);
        return;
    }
    if (request == BR_REQUEST_RECORD && pauseReasons == BR_PAUSE_OPERATOR) {
        pauseReasons = 0;
        SetRecordingState(BR_REQUEST_RECORD);
        if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_RECORDING)
            pauseReasons |= BR_PAUSE_OPERATOR;
        return;
    }
    if (request == BR_REQUEST_RECORD && recorder.GetRecordingState() != BR_PolygonRecorder::STATE_RECORDING) {
        SetRecordingState(BR_REQUEST_RECORD);
        // A refused start is answered with the reasons that hold it, so that
        // the operator's key is never met with silence.
        if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_RECORDING)
            SendState(recorder.GetRecordingState(), true);
        return;
    }
    if (request == BR_REQUEST_PAUSE)
        pauseReasons |= BR_PAUSE_OPERATOR;
    SetRecordingState(static_cast<std::int32_t>(request));
}

void BR_BLTask::Publish(const IPCMessage&) { ReportCollection(); }

// ---------------------------------------------------------------------------
// Recording control

void BR_BLTask::SetRecordingState(std::int32_t request)
{
    const std::int32_t state = recorder.GetRecordingState();
    if (request == state)
        return;
    DebugHistoryLog(BR_DebugHistory(), "SetRecordingState() : Current State %d, New State %d", static_cast<int>(state),
                    static_cast<int>(request));
    switch (request) {
    case BR_REQUEST_FINISH:
        EndRecording(true);
        break;
    case BR_REQUEST_CANCEL:
        EndRecording(false);
        break;
    case BR_REQUEST_RECORD:
        if (pauseReasons != 0)
            break;
        if (state == BR_PolygonRecorder::STATE_IDLE)
            StartRecording();
        else if (state == BR_PolygonRecorder::STATE_PAUSED)
            Resume();
        break;
    case BR_REQUEST_PAUSE:
        if (state == BR_PolygonRecorder::STATE_RECORDING)
            Pause();
        break;
    case BR_REQUEST_HOLD:
        pauseReasons |= BR_PAUSE_HOLD;
        if (state == BR_PolygonRecorder::STATE_RECORDING)
            SetRecordingState(BR_REQUEST_PAUSE);
        else
            SendState(state, false);
        break;
    case BR_REQUEST_RELEASE_HOLD:
        pauseReasons &= static_cast<std::uint16_t>(~BR_PAUSE_HOLD);
        if (state == BR_PolygonRecorder::STATE_PAUSED && pauseReasons == 0)
            SetRecordingState(BR_REQUEST_RECORD);
        else
            SendState(state, false);
        break;
    default:
        break;
    }
    DebugHistoryLog(BR_DebugHistory(), "Resulting state is %d", static_cast<int>(recorder.GetRecordingState()));
}

void BR_BLTask::Resume()
{
    recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING);
    SendState(BR_PolygonRecorder::STATE_RECORDING, false);
    SendRecordingState();
}

void BR_BLTask::Pause()
{
    recorder.SetRecordingState(BR_PolygonRecorder::STATE_PAUSED);
    SendState(BR_PolygonRecorder::STATE_PAUSED, false);
    SendRecordingState();
}

bool BR_BLTask::CreateRecordedBoundary()
{
    const std::uint32_t type = context.GetBoundaryType();
    BR_Boundary* exterior = collection.FindExterior();
    BR_HeadlandGroup* group = collection.GetCurrentHeadlandGroup();
    BR_Boundary* parent = nullptr;
    switch (type) {
    case BR_Boundary::BOUNDARY_TYPE_EXTERIOR:
        if (exterior != nullptr)
            return false;
        break;
    case BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND:
        parent = exterior;
        break;
    case BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND: {
        const std::int32_t id = context.GetImpassableInteriorId();
        parent = id >= 0 ? collection.FindBoundaryByShapeId(static_cast<std::uint32_t>(id)) : nullptr;
        if (parent != nullptr && parent->GetBoundaryType() != BR_Boundary::BOUNDARY_TYPE_EXTERIOR &&
            parent->GetBoundaryType() != BR_Boundary::BOUNDARY_TYPE_INTERIOR) {
            DebugHistoryLog(BR_DebugHistory(), "StartRecording() - a headland's parent must be an exterior or interior");
            return false;
        }
        break;
    }
    default:
        // Interiors are made by naming them.
        return false;
    }
    if (IsHeadlandType(type) && (parent == nullptr || context.GetHeadlandTag().IsUndefined() || group == nullptr)) {
        DebugHistoryLog(BR_DebugHistory(), "StartRecording() - no headland without its parent and its group");
        return false;
    }
    BR_Boundary* boundary = collection.CreateBoundaryOfType(static_cast<std::uint8_t>(type));
    if (boundary == nullptr)
        return false;
    if (IsHeadlandType(type)) {
        boundary->SetParent(parent);
        boundary->SetHeadlandGroup(group);
        boundary->SetPassable(true);
    }
    currentBoundary = boundary;
    return true;
}

void BR_BLTask::StartRecording()
{
    if (currentBoundary == nullptr && !CreateRecordedBoundary())
        return;
    SendLock(true);
    recording = true;
    currentBoundary->ClearPoints();
    collection.SetModified(true);
    mapLayers.SelectLayer(currentBoundary->GetBoundaryType(), currentBoundary->IsPassable());
    recorder.SetTargetPart(currentBoundary->GetPolygonPart());
    recorder.SetLowestSignalType(BR_Boundary::SIGNAL_TYPE_NONE);
    recorder.SetRecordingState(BR_PolygonRecorder::STATE_RECORDING);
    currentBoundary->SetBeingRecorded(true);
    ReportCollection();
    speedFilter.Reset();
    SendState(BR_PolygonRecorder::STATE_RECORDING, false);
    SendRecordingState();
    SendTransportMode(false);
}

void BR_BLTask::EndRecording(bool keep)
{
    std::uint32_t code = BR_STATUS_STORED;
    if (recorder.GetRecordingState() != BR_PolygonRecorder::STATE_IDLE) {
        recorder.SetRecordingState(BR_PolygonRecorder::STATE_IDLE);
        pauseReasons = static_cast<std::uint16_t>(BR_PAUSE_OPERATOR | (pauseReasons & BR_PAUSE_GPS_LOST));
    }
    recorder.SetTargetPart(nullptr);
    if (currentBoundary != nullptr) {
        currentBoundary->SetBeingRecorded(false);
        if (keep) {
            SpatialPart* part = currentBoundary->GetPolygonPart();
            if (!currentBoundary->IsEmpty() && part != nullptr && !part->IsSimplePolygon()) {
                BeginCalculationMode(BR_STATUS_CALCULATING);
                code = BR_STATUS_REPAIRED;
                part->RemoveLoops();
                if (!part->IsSimplePolygon()) {
                    currentBoundary->ClearPoints();
                    code = BR_STATUS_DISCARDED;
                }
                EndCalculationMode(BR_STATUS_CALCULATING);
            }
            currentBoundary->SetSignalType(recorder.GetLowestSignalType());
            currentBoundary->SetSignalCodeFlag(false);
            SimplifyBoundaries({currentBoundary});
        }
    }
    if (keep) {
        if ((currentBoundary == nullptr || currentBoundary->IsEmpty()) &&
            (code == BR_STATUS_STORED || code == BR_STATUS_REPAIRED))
            code = BR_STATUS_NOTHING_RECORDED;
        notices.SendStatus(code, true);
    }
    SendLock(false);
    recording = false;
    if (keep) {
        bool saved = false;
        {
            const bool took = AcquireOwnAccess();
            {
                CollectionBusyScope busy(ownAccess, handle);
                BR_BoundaryCollectionUtils::MergeHeadlandsIntoEmptyParents(collection);
                saved = storage.SaveCollection(collection) == SC_SUCCESS;
            }
            ReleaseOwnAccess(took);
        }
        if (!saved)
            DebugPrintf("ERROR: Boundary collection save failed!\n");
        if (currentBoundary != nullptr && (!saved || currentBoundary->Finalize() != SC_SUCCESS))
            currentBoundary->ClearPoints();
    } else {
        if (currentBoundary != nullptr)
            currentBoundary->ClearPoints();
        if (!collection.GetFieldId().IsUndefined()) {
            const BDC_ERID fieldId = collection.GetFieldId();
            // Clear deletes every boundary: the current one goes with them
            // and is found again in what the catalog gives back.
            currentBoundary = nullptr;
            collection.Clear();
            collection.SetFieldId(fieldId);
            LoadCollection();
            SetHeadland(context.GetHeadlandTag());
            SelectCurrentBoundary();
        }
        SimplifyBoundaries(AllOf(collection));
    }
    SendState(BR_PolygonRecorder::STATE_IDLE, false);
    SendRecordingState();
    SendTransportMode(true);
    ReportCollection();
    SendSettings();
}

void BR_BLTask::SimplifyBoundaries(const std::vector<BR_Boundary*>& boundaries)
{
    const bool took = AcquireOwnAccess();
    {
        CollectionBusyScope busy(ownAccess, handle);
        BeginCalculationMode(BR_STATUS_CALCULATING);
        BaseNumber tolerance;
        tolerance.SetValueWithUnitId(kSimplifyToleranceMm, "mm");
        for (BR_Boundary* boundary : boundaries) {
            SpatialPart* part = boundary->GetPolygonPart();
            if (part == nullptr)
                continue;
            const std::uint32_t before = part->GetPointCount();
            part->Simplify(tolerance, tolerance);
            DebugHistoryLog(BR_DebugHistory(),
                            "SimplifyBoundaries:: Simplifying shape %d, original point count: %d, remaining point "
                            "count: %d",
                            static_cast<int>(boundary->GetShape()->GetId()), static_cast<int>(before),
                            static_cast<int>(part->GetPointCount()));
            if (boundary->Finalize() != SC_SUCCESS)
                boundary->ClearPoints();
        }
        EndCalculationMode(BR_STATUS_CALCULATING);
    }
    ReleaseOwnAccess(took);
}

void BR_BLTask::BeginCalculationMode(std::uint32_t code)
{
    DebugHistoryLog(BR_DebugHistory(), "BeginCalculationMode()");
    calculating = true;
    const bool wasRegistered = gpsRegistered;
    UnregisterFromGps();
    gpsRegistered = wasRegistered;
    if (!recording)
        SendLock(true);
    notices.SendStatus(code, true);
    // The device lowers the thread to its idle band here and restores the
    // task-table priority after; the host has no such band, and the work is
    // short enough to run at the task's own priority.
}

void BR_BLTask::EndCalculationMode(std::uint32_t code)
{
    if (gpsRegistered) {
        gpsRegistered = false;
        RegisterForGps();
    }
    notices.SendStatus(code, false);
    if (!recording)
        SendLock(false);
    calculating = false;
    DebugHistoryLog(BR_DebugHistory(), "EndCalculationMode()");
}

// ---------------------------------------------------------------------------
// Positions

void BR_BLTask::HandleGpsUpdate(const IPCMessage& message)
{
    SystemGPSDataObjectReader system(message.Bytes());
    const GPSDataObject* machine = system.GetMachineGPSDataObject();
    if (machine == nullptr)
        return;
    GPSDataObjectReader gps(machine);
    GPSPosition position;
    const bool hasPosition = gps.GetPosition(position, true);
    std::uint32_t differential = differentialType;
    if (gps.GetGPSDifferentialType(differential))
        differentialType = differential;
    float speed = 0.0f;
    gps.GetSpeed(speed, false);
    CheckReverse(gps.GetIntGear() == 1);

    if (hasPosition && position.IsLatLonSet()) {
        lossTimer.Start(1, BR_GPS_LOSS_TIMEOUT_MS, BR_GPS_LOSS_TIMER_ID);
        pauseReasons &= static_cast<std::uint16_t>(~BR_PAUSE_GPS_LOST);
        if (recorder.GetRecordingState() == BR_PolygonRecorder::STATE_PAUSED && pauseReasons == 0)
            SetRecordingState(BR_REQUEST_RECORD);
    }
    const GPSPosition* implement = system.GetImplementReferencePosition(0);
    if (context.GetPositionSource() == 1 && implement != nullptr && implement->IsLatLonSet())
        speedFilter.AddPosition(*implement, speed);
    else if (hasPosition)
        speedFilter.AddPosition(position, speed);

    while (speedFilter.HasPositions()) {
        recordingPosition.Update(speedFilter.PopFront());
        const GPSPosition& point = recordingPosition.GetOffsetPoint();
        const bool took = AcquireOwnAccess();
        const std::int32_t result = recorder.RecordPosition(point, static_cast<std::int32_t>(differentialType));
        ReleaseOwnAccess(took);
        if (result == BR_PolygonRecorder::RESULT_APPENDED)
            mapLayers.AddPoint(point);
        else if (result == BR_PolygonRecorder::RESULT_MOVED)
            mapLayers.MovePoint(point);
    }
}

void BR_BLTask::CheckReverse(bool reverse)
{
    const std::int32_t state = recorder.GetRecordingState();
    if (reverse) {
        pauseReasons |= BR_PAUSE_REVERSE;
        if (state == BR_PolygonRecorder::STATE_RECORDING)
            SetRecordingState(BR_REQUEST_PAUSE);
    } else {
        const bool wasOnly = pauseReasons == BR_PAUSE_REVERSE;
        pauseReasons &= static_cast<std::uint16_t>(~BR_PAUSE_REVERSE);
        if (wasOnly && state == BR_PolygonRecorder::STATE_PAUSED)
            SetRecordingState(BR_REQUEST_RECORD);
    }
    SendState(recorder.GetRecordingState(), false);
}

void BR_BLTask::HandleTimerExpiry(const IPCMessage& message)
{
    if (message.Word(20) != BR_GPS_LOSS_TIMER_ID) {
        IPCAppsDataStatusTaskBase::ProcessMessage(message);
        return;
    }
    lossTimer.Stop();
    pauseReasons |= BR_PAUSE_GPS_LOST;
    if (recorder.GetRecordingState() == BR_PolygonRecorder::STATE_RECORDING) {
        SetRecordingState(BR_REQUEST_PAUSE);
        notices.SendStatus(BR_STATUS_GPS_LOST, true);
    }
}

// ---------------------------------------------------------------------------
// Reports and messages

void BR_BLTask::ReportCollection()
{
    const bool took = AcquireOwnAccess();
    BR_BoundaryCollectionUtils::RebuildActiveList(collection);
    BR_BoundaryCollectionUtils::RebuildBoundingRectangle(collection);
    BR_BoundaryCollectionUtils::ComputeAreas(collection);
    const bool drawn = mapLayers.RedrawField(collection.GetFieldId(), collection.GetBoundaries());
    double acres = 0.0;
    if (collection.GetNetArea().GetValueInUnit(&acres, "ac") != SC_SUCCESS || !std::isfinite(acres))
        acres = 0.0;
    notices.SendCollection(collection.GetFieldId(), acres, !drawn);
    collection.SetVersion(collection.GetVersion() + 1);
    ReleaseOwnAccess(took);
    PublishCollection();
}

void BR_BLTask::PublishCollection()
{
    auto message = IPCMakeMessage<IPCDataObjectUpdateMessage>(MT_BOUNDARY_DATA_CHANGED);
    message.DataObject = &handle;
    PublishSimpleData(&message, 0, 0);
}

void BR_BLTask::SendSettings() { notices.SendSettings(context, machineKind); }

void BR_BLTask::SendState(std::int32_t state, bool force)
{
    notices.SendState(state, pauseReasons, currentBoundary, force);
}

void BR_BLTask::SendRecordingState()
{
    auto message = IPCMakeMessage<BR_TwoWordMessage>(MT_BR_RECORDING_STATE);
    message.first = static_cast<std::uint32_t>(recorder.GetRecordingState());
    message.second = context.GetOffsetSide();
    if (PublishSimpleData(&message, 0, 0) != SC_SUCCESS)
        DebugHistoryLog(BR_DebugHistory(),
                        "SendBoundaryStateMessage() - ERROR sending boundary state message to consumers!");
}

void BR_BLTask::SendLock(bool locked)
{
    auto message = IPCMakeMessage<BR_TwoWordMessage>(locked ? MT_CSDR_LOCK_DATA : MT_CSDR_UNLOCK_DATA);
    message.first = kLockSource;
    PublishSimpleData(&message, 0, 0);
}

void BR_BLTask::SendPendOnChange(std::uint16_t status)
{
    auto message = IPCMakeMessage<BR_PendOnChangeMessage>(MT_CSDR_PENDING_ON_CHANGE);
    message.header.SenderQueueId = GetQueueId();
    message.status = status;
    message.changeKind = kChangeKindField;
    dataRules.SendMessage(&message, 0, 0);
}

void BR_BLTask::SendTransportMode(bool ended)
{
    auto message = IPCMakeMessage<BR_TransportModeMessage>(MT_DIAGNOSTIC_STATUS_FLAG);
    message.source = kTransportModeSource;
    message.ended = ended ? 1 : 0;
    // Its receiver is not part of every program; one line says so.
    if (diagnostics.SendMessage(&message, 0, 0) != SC_SUCCESS && !diagnosticsFailureLogged) {
        diagnosticsFailureLogged = true;
        DebugHistoryLog(BR_DebugHistory(), "GPS transport mode status not sent to FdDiagnosticsQ");
    }
}

void BR_BLTask::RegisterForGps()
{
    if (gpsRegistered)
        return;
    gpsRegistered = true;
    RegisterForCommonDataUpdates(kGpsDecodeQueue, MT_SYSTEM_GPS_DATA, 0);
}

void BR_BLTask::UnregisterFromGps()
{
    if (!gpsRegistered)
        return;
    gpsRegistered = false;
    UnregisterFromProducer(kGpsDecodeQueue, MT_SYSTEM_GPS_DATA);
}
