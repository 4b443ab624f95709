/*
 * Turns each GPS fix into track data for the active tracking mode and sends the result to the
 * guidance clients. Incoming messages are looked up in a handler table; most handlers store a
 * setting or pass it to a mode object, while the GPS handler runs the whole cycle of reading the
 * record, applying the antenna offsets, navigating, choosing the next mode and sending. The mode
 * objects, the implement guidance and the boundary monitors work on paths owned by one path
 * manager, so their path pointers must be handed out again whenever it changes. Flags raised by
 * handlers between fixes are consumed by the next track data message.
 */
#include "TrackAndError/TrackAndErrorTask.hpp"

#include <cmath>
#include <cstring>
#include <utility>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSDataObjectReader.hpp"
#include "GPSDataObject/GPSIds.hpp"
#include "GuidanceData/ABLineMaster.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/ClientAssociation.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/Assert.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TrackAndError/BoundaryTurnTrackTask.hpp"
#include "TrackAndError/CircleTrackTask.hpp"
#include "TrackAndError/GuidanceTrackDataWriter.hpp"
#include "TrackAndError/PathBase.hpp"
#include "TrackAndError/PathQueries.hpp"
#include "TrackAndError/StraightTrackTask.hpp"
#include "TrackAndError/TrackAndErrorLogs.hpp"
#include "TrackAndError/TrackAndErrorMessages.hpp"

namespace {

constexpr const char* kSource = "Guidance\\TrackAndError\\TrackAndErrorTask";
constexpr std::uint16_t kTaskRow = 400;
constexpr std::uint32_t kMaxMessageSize = 255;
// One km/h is 1,000,000 mm in 3600 s, so a speed of 18 km/h becomes 5000 mm/s.
constexpr double kKmhToMmPerSecond = 277.777777777778;

// Indexed by the client number, so the order must match the client enumeration. SendTrackData also
// walks the first entries in this order and picks its failure texts with the same index.
constexpr IPCId_T kClientIds[TrackAndErrorTask::CLIENT_COUNT] = {0x04030001, 0x04030003, 0x04030007, 0x04030006,
                                                                  0x04030004, 0x04030002, 0x04020007};

// Copies the field out byte by byte, because a message buffer gives no promise about the alignment
// or type of what lies at an offset. The caller must name an offset whose whole field lies inside
// the message.
template <typename T>
T At(const std::uint8_t* message, std::size_t offset)
{
    T value;
    std::memcpy(&value, message + offset, sizeof value);
    return value;
}

// The message carries the address of an object, not the object itself. Nothing here checks the
// type behind the address, so T has to match what the message type is known to deliver.
template <typename T>
T* PointerAt24(const std::uint8_t* message)
{
    return static_cast<T*>(At<void*>(message, offsetof(IPCDataObjectUpdateMessage, DataObject)));
}

DebugHistory& Log() { return TrackAndErrorLog(); }
DebugHistory& Periodic() { return TrackAndErrorPeriodicLog(); }

// The last logged GPS update rate, program-wide: the first record of a
// program's run always logs. The program's one task starts it afresh, so a
// program started again in the same process logs its first rate too.
constexpr float kNoLoggedFrequency = 99.9f;
float g_loggedFrequency = kNoLoggedFrequency;

// The task object lives on the new thread's stack: it is built, run and destroyed there, and its
// destructor runs when Run returns.
void TrackAndErrorTaskMain(void*)
{
    TrackAndErrorTask task;
    task.Run();
}

} // namespace

// The component is flagged as enabled before the thread is spawned, so the flag is already set
// when the task begins to run. A null result from the spawn is the one case reported as failure.
std::uint32_t SpawnTrackAndErrorTask()
{
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_TRACK_AND_ERROR_MAIN), CompMaskHigh(COMP_GUID_TRACK_AND_ERROR_MAIN),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &TrackAndErrorTaskMain, 1, nullptr) !=
                   nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

// One row per message type: the type, the text logged on arrival and the handler. A null text
// keeps messages such as GPS fixes, steering status, roll angle and yaw rate out of the event
// history. Several rows share one handler, which then has to tell the types apart itself. A type
// without a row goes to the base class.
const TrackAndErrorTask::Handler TrackAndErrorTask::kHandlers[] = {
    {MT_AB_LINE_DATA, "Got MT_AB_LINE_DATA", &TrackAndErrorTask::HandleABLineData},
    {MT_GPS_DATA, nullptr, &TrackAndErrorTask::HandleGPSData},
    {MT_BOUNDARY_DATA_CHANGED, "Got MT_BOUNDARY_DATA_CHANGED", &TrackAndErrorTask::HandleBoundaryDataChanged},
    {MT_CURVED_TRACK_CLEAR_DATA, "Got MT_CURVED_TRACK_CLEAR_DATA", &TrackAndErrorTask::HandleCurvedTrackClearData},
    {MT_CURVED_TRACK_RECORD_STATUS, "Got MT_CURVED_TRACK_RECORD_STATUS",
     &TrackAndErrorTask::HandleCurvedTrackRecordStatus},
    {MT_GUIDANCE_LEAD_COMPENSATION, "Got MT_GUIDANCE_LEAD_COMPENSATION", &TrackAndErrorTask::HandleLeadCompensation},
    {MT_GUIDANCE_TRACKING_MODE, "Got MT_GUIDANCE_TRACKING_MODE", &TrackAndErrorTask::HandleTrackingMode},
    {MT_GUIDANCE_LATERAL_OFFSET, "Got MT_GUIDANCE_LATERAL_OFFSET", &TrackAndErrorTask::HandleLateralOffset},
    {MT_SET_AB_LINE_POINT, "Got MT_SET_AB_LINE_POINT", &TrackAndErrorTask::HandleSetABLinePoint},
    {MT_SHIFT_TRACK_CENTER, "Got MT_SHIFT_TRACK_CENTER", &TrackAndErrorTask::HandleShiftTrackCenter},
    {MT_SHIFT_TRACK_CLEAR, "Got MT_SHIFT_TRACK_CLEAR", &TrackAndErrorTask::HandleShiftTrackClear},
    {MT_SHIFT_TRACK_INCREMENT, "Got MT_SHIFT_TRACK_INCREMENT", &TrackAndErrorTask::HandleShiftTrackIncrement},
    {MT_RVX_CAPABILITIES, "Got MT_RVX_CAPABILITIES", &TrackAndErrorTask::HandleRVXCapabilities},
    {MT_RVX_STATUS, nullptr, &TrackAndErrorTask::HandleRVXStatus},
    {MT_RVX_STEER_ENABLE, "Got MT_RVX_STEER_ENABLE", &TrackAndErrorTask::HandleRVXSteerEnable},
    {MT_TRACK_SPACING, "Got MT_TRACK_SPACING", &TrackAndErrorTask::HandleTrackSpacingMessage},
    {MT_FIELD_TAGID, "Got MT_FIELD_TAGID", &TrackAndErrorTask::HandleFieldTagId},
    {MT_TCU_ROLLANGLECOSINE, nullptr, &TrackAndErrorTask::HandleRollAngleCosine},
    {MT_CIRCLE_DEFINITION_DRIVING_COMMAND, "Got MT_CIRCLE_DEFINITION_DRIVING_COMMAND",
     &TrackAndErrorTask::HandleCircleDefinitionCommand},
    {MT_CIRCLE_DATA, "Got MT_CIRCLE_DATA", &TrackAndErrorTask::HandleCircleData},
    {MT_CENTER_TRACK_RESUME_REQUEST, "Got MT_CENTER_TRACK_RESUME_REQUEST",
     &TrackAndErrorTask::HandleCenterTrackResumeRequest},
    {MT_AB_CURVE_TAG_ID, "Got MT_AB_CURVE_TAG_ID", &TrackAndErrorTask::HandleABCurveTagId},
    {MT_AB_CURVE_CANCEL, "Got MT_AB_CURVE_CANCEL", &TrackAndErrorTask::HandleABCurveCancel},
    {MT_AB_CURVE_REMOVE, "Got MT_AB_CURVE_REMOVE", &TrackAndErrorTask::HandleABCurveRemove},
    {MT_AB_CURVE_REGENERATE, "Got MT_AB_CURVE_REGENERATE", &TrackAndErrorTask::HandleABCurveRegenerate},
    {MT_SMOOTH_TIGHT_TURNS_STATE, "Got MT_SMOOTH_TIGHT_TURNS_STATE", &TrackAndErrorTask::HandleSmoothTightTurns},
    {MT_TURN_RADIUS_VALUE, "Got MT_TURN_RADIUS_VALUE", &TrackAndErrorTask::HandleTurnRadius},
    {MT_AB_CURVE_EDIT, "Got MT_AB_CURVE_EDIT", &TrackAndErrorTask::HandleABCurveEdit},
    {MT_AB_CURVE_SAVE, "Got MT_AB_CURVE_SAVE", &TrackAndErrorTask::HandleABCurveSave},
    {MT_MA_TURN_CONFIRMATION, "Got MT_MA_TURN_CONFIRMATION", &TrackAndErrorTask::HandleTurnConfirmation},
    {MT_MA_STATE_CHANGE, "Got MT_MA_STATE_CHANGE", &TrackAndErrorTask::HandleMissionAutomationStateMessage},
    {MT_MA_MACHINE_UPDATE, "Got MT_MA_MACHINE_UPDATE", &TrackAndErrorTask::HandleMachineUpdate},
    {MT_MA_IMPLEMENT_UPDATE, "Got MT_MA_IMPLEMENT_UPDATE", &TrackAndErrorTask::HandleImplementUpdate},
    {MT_MA_MACHINE_OFFSET, "Got MT_MA_MACHINE_OFFSET", &TrackAndErrorTask::HandleMachineOffset},
    {MT_MA_IMPLEMENT_OFFSET, "Got MT_MA_IMPLEMENT_OFFSET", &TrackAndErrorTask::HandleImplementOffset},
    {MT_MA_MACHINE_CONNECTION_TYPE, "Got MT_MA_MACHINE_CONNECTION_TYPE",
     &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_MA_IMPLEMENT_RECEIVER_OFFSET, "Got MT_MA_IMPLEMENT_RECEIVER_OFFSET",
     &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_IMPLEMENT_GUIDANCE_MODE, "Got MT_IMPLEMENT_GUIDANCE_MODE", &TrackAndErrorTask::HandleImplementGuidanceMode},
    {MT_MACHINE_YAW_RATE, nullptr, &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_IMPLEMENT_CONTROL_PGAIN, "Got MT_IMPLEMENT_CONTROL_PGAIN", &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_IMPLEMENT_CONTROL_IGAIN, "Got MT_IMPLEMENT_CONTROL_IGAIN", &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_SLOPE_COMPENSATION_STATE, "Got MT_SLOPE_COMPENSATION_STATE",
     &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_SLOPE_COMPENSATION_VALUE, "Got MT_SLOPE_COMPENSATION_VALUE",
     &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_STEER_LIMITATION_STATE, "Got MT_STEER_LIMITATION_STATE", &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_STEER_LIMITATION_VALUE, "Got MT_STEER_LIMITATION_VALUE", &TrackAndErrorTask::HandleImplementGuidanceSetting},
    {MT_IMPLEMENT_GUIDANCE_STATE, "Got MT_IMPLEMENT_GUIDANCE_STATE", &TrackAndErrorTask::HandleImplementGuidanceState},
    {MT_CURVE_REPEAT_MODE, "Got MT_CURVE_REPEAT_MODE", &TrackAndErrorTask::HandleCurveRepeatMode},
    {MT_END_OF_PATH_TRANSITION_MODE, "Got MT_END_OF_PATH_TRANSITION_MODE",
     &TrackAndErrorTask::HandleEndOfPathTransitionMode},
    {MT_CURVE_TRACK_RECORDING_MODE, "Got MT_CURVE_TRACK_RECORDING_MODE",
     &TrackAndErrorTask::HandleCurveTrackRecordingMode},
};

TrackAndErrorTask::TrackAndErrorTask()
    : IPCAppsDataStatusTaskBase(COMP_GUID_TRACK_AND_ERROR_MAIN, 25, 1, "GdTrackErrorQ", -1, kMaxMessageSize),
      m_headlandMonitor(0x84, 0x30, 0xA0, HeadlandTransitionLog()),
      m_passableMonitor(0x28, 0xC0, 0, PassableTransitionLog()),
      m_trackData(MT_GUIDANCE_TRACK_DATA),
      m_trackZero(MT_GUIDANCE_MAPPING_AB_LINE_TRACK_0),
      m_predictedSegments(MT_GUIDANCE_CURVED_PREDICTED_SEGMENTS)
{
    // Registration comes before the first line is logged, and may run again for a later task
    // object because it takes effect once per program.
    RegisterTrackAndErrorLogs();
    g_loggedFrequency = kNoLoggedFrequency;
    DebugHistoryLog(Log(), "TrackAndErrorTask ctor");
    // The object built for a number decides what that mode does, so the numbers here must agree
    // with the mode tests in the rest of the code. Number 0 gets the plain base class and also
    // serves as a sender of flag messages when no particular mode is meant.
    for (std::uint32_t mode = 0; mode < MODE_COUNT; ++mode) {
        if (mode == 1)
            m_ownModes[mode] = std::make_unique<RowFinderTask>();
        else if (mode == 2)
            m_ownModes[mode] = std::make_unique<StraightTrackTask>();
        else if (mode == 3)
            m_ownModes[mode] = std::make_unique<CurvedTrackTask>();
        else if (mode == 4)
            m_ownModes[mode] = std::make_unique<ABCurvesTask>();
        else if (mode == 5)
            m_ownModes[mode] = std::make_unique<CircleTrackTask>();
        else if (mode == 6)
            m_ownModes[mode] = std::make_unique<BoundaryTurnTrackTask>();
        else
            m_ownModes[mode] = std::make_unique<TrackingModeTask>();
        // m_ownModes owns the objects, while m_trackingModes holds the pointers the task works
        // through. They start out equal, and SetModeObject can later redirect the second without
        // touching the first.
        m_trackingModes[mode] = m_ownModes[mode].get();
        m_trackingModes[mode]->SetParent(this);
        m_trackingModes[mode]->SetManagerList(this);
    }
    // The unchecked downcasts here and for index 4 hold because the loop above has just put
    // exactly these classes at those two indexes. Changing the loop means changing these lines.
    m_curvedMode = static_cast<CurvedTrackTask*>(m_ownModes[3].get());
    m_curvedMode->SetCurvedParent(this);
    m_abCurvesMode = static_cast<ABCurvesTask*>(m_ownModes[4].get());
    m_abCurvesMode->SetCurvedParent(this);
    m_implementGuidance.SetParent(this);
    m_implementGuidance.SetManagerList(this);
    m_implementGuidance.SetOwner(this);
    // Comes last, because entering a mode uses the mode objects, their parent links and the
    // implement guidance that were set up above.
    SetTrackingMode(0);
}

TrackAndErrorTask::~TrackAndErrorTask()
{
    DebugHistoryLog(Log(), "TrackAndErrorTask dtor");
    // The current mode and the boundary handle are borrowed pointers, so they are dropped here and
    // not deleted. The built-in mode objects go with m_ownModes.
    m_currentMode = nullptr;
    m_boundaryCollectionHolder = nullptr;
    // The containers' managers go with the containers, before the base's list.
    DeleteManagers();
}

// Puts another object in charge of a mode without taking ownership, so the caller must keep it
// alive as long as the task may use it. The built-in object stays in m_ownModes, and m_curvedMode
// and m_abCurvesMode go on pointing to the built-in ones. A number out of range or a null object
// is ignored.
void TrackAndErrorTask::SetModeObject(std::uint32_t mode, TrackingModeTask* object)
{
    if (mode >= MODE_COUNT || object == nullptr)
        return;
    object->SetParent(this);
    object->SetManagerList(this);
    // Tested before the table entry is overwritten, since the old entry is what tells whether this
    // mode is the active one. The swap calls neither Exit on the old object nor Enter on the new
    // one.
    if (m_currentMode == m_trackingModes[mode])
        m_currentMode = object;
    m_trackingModes[mode] = object;
}

// Goes from client number to object id, from id to name and from name to queue. An unknown number
// or an id without a name gives 0.
std::uint32_t TrackAndErrorTask::GetClientQueue(std::uint32_t client) const
{
    if (client >= CLIENT_COUNT) {
        DebugHistoryLog(Log(), "GetClient: unknown client requested %u", client);
        return 0;
    }
    const char* name = IPCGetObjectName(kClientIds[client]);
    return name != nullptr ? MsgQFindByName(name) : 0;
}

std::uint32_t TrackAndErrorTask::InitializeTask()
{
    // Waits without a time limit until the data rules component has been initialized, so nothing
    // below runs before that.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                  SYNC_FLAG_INITIALIZED, -1);
    // The base class sets up first, because the registrations below go through it. Its status is
    // what the caller gets; the steps below run whatever it is.
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    DebugHistoryLog(Log(), "TrackAndErrorTask Initialize");
    RegisterForSimpleData("AcBoundRecordQ", MT_BOUNDARY_DATA_CHANGED, 0);
    m_regionFinder.Initialize();
    // Both monitors receive the same path manager, region finder and extent path creator by
    // address. They therefore see one common set of paths, and these members must live as long as
    // the monitors do.
    m_headlandMonitor.Initialize(&m_pathManager, &m_regionFinder, &m_extentPathCreator);
    m_passableMonitor.Initialize(&m_pathManager, &m_regionFinder, &m_extentPathCreator);
    m_boundaryTurnCreator.Initialize(&m_pathManager, &m_extentPathCreator, &m_headlandMonitor, GetBoundaryTurnMode(),
                                     &m_implementGuidance, &m_pathMapHelper);
    m_pathMapHelper.SetTask(this);
    m_trackData.RegisterWith(*this);
    m_trackZero.RegisterWith(*this);
    m_predictedSegments.RegisterWith(*this);
    m_collisionDetection.Initialize(&m_pathManager, &m_regionFinder);
    RegisterForCommonDataUpdates("AcGpsDecodeQ", MT_IMPLEMENT_GPS_DATA, 0);
    return status;
}

void TrackAndErrorTask::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_DATA_RULES), CompMaskHigh(COMP_GUID_DATA_RULES),
                                  SYNC_FLAG_RUNNING, -1);
    IPCAppsDataStatusTaskBase::Start();
    // Stands in as the update rate until the first usable record brings the real one.
    m_gpsFrequency = 5.0f;
    m_gpsCopied = 0;
    // With this at 0 the first usable fix sets the held heading at any speed, so a heading from an
    // earlier run is not carried over.
    m_heldHeadingSet = 0;
    m_curvedMode->StartNavigator();
    m_abCurvesMode->StartNavigator();
    // The implement receiver counts as absent until a usable record from it arrives. Until then
    // the machine's fixes also fill the receiver position.
    m_implementReceiverAvailable = 0;
    m_implementReceiverMissCount = 0;
    RowFinderWatch::Instance().Reset();
}

// Takes things down in the reverse order of Start: the navigators end while the base class is
// still running.
void TrackAndErrorTask::Stop()
{
    m_curvedMode->StopNavigator();
    m_abCurvesMode->StopNavigator();
    IPCAppsDataStatusTaskBase::Stop();
}

void TrackAndErrorTask::Quit()
{
    // Exit is called on the mode and on the implement guidance together, the same pair that
    // SetTrackingMode uses when it leaves a mode.
    if (m_currentMode != nullptr) {
        m_currentMode->Exit();
        m_implementGuidance.Exit();
    }
    IPCAppsDataStatusTaskBase::Quit();
}

void TrackAndErrorTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    // Without the catalog the method ends before GPS updates are requested, so the fix cycle is
    // not started by this call.
    if (!SpatialCatalogManager::GetInstance().WaitForCatalogReady())
        return;
    SysMgrResetWatchdog(2);
    if (m_currentMode != nullptr)
        m_currentMode->AppsDataReady();
    // Requested last, so that the current mode has been told its data is ready before this
    // subscription brings a fix.
    RegisterForCommonDataUpdates("AcGpsDecodeQ", MT_GPS_DATA, 0);
}

void TrackAndErrorTask::AppsDataIsNotSafeToUse()
{
    // The order mirrors the ready case: the fixes are stopped first, then the mode lets go of its
    // data, then the paths are dropped, and the base class is told at the end.
    UnregisterFromProducer("AcGpsDecodeQ", MT_GPS_DATA);
    SysMgrResetWatchdog(3);
    if (m_currentMode != nullptr)
        m_currentMode->AppsDataNotSafe();
    ResetMissionAutomation();
    SysMgrResetWatchdog(3);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
}

void TrackAndErrorTask::ProcessMessage(const IPCMessage& message)
{
    const std::uint8_t* bytes = message.Bytes();
    const std::uint32_t type = message.Type();
    for (const Handler& handler : kHandlers) {
        if (handler.type != type)
            continue;
        // The mode is told before and after the handler runs. The pointer is read afresh the
        // second time because a handler may switch modes: on a change from 2 to 4, mode 2 gets
        // BeginMessage and mode 4 gets EndMessage.
        if (m_currentMode != nullptr)
            m_currentMode->BeginMessage(reinterpret_cast<const IPCBasicMessage*>(bytes));
        if (handler.name != nullptr)
            DebugHistoryLog(Log(), "%s", handler.name);
        (this->*handler.handle)(bytes);
        if (m_currentMode != nullptr)
            m_currentMode->EndMessage();
        return;
    }
    // Reached only when no row matched, so a message with a row here is not also seen by the base
    // class.
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void TrackAndErrorTask::LogUnexpected(const char* handler) const
{
    DebugHistoryLog(Log(), "T&E Error: %s(), Unexpected message, mode = %u", handler, m_trackingModeNumber);
}

// ---- Mode and settings -----------------------------------------------------

void TrackAndErrorTask::SetTrackingMode(std::uint32_t mode)
{
    // Switches modes in a fixed order: leave the old one, record the new number, enter the new
    // one, then replay the settings it may have missed. Asking for the current mode does nothing
    // but the null check at the end, and a number out of range leaves the old mode in place.
    if (mode >= MODE_COUNT) {
        DebugHistoryLog(Log(), "T&E Error: SetTrackingMode(), invalid newMode = %u", mode);
    } else if (mode != m_trackingModeNumber) {
        DebugHistoryLog(Log(), "T&E: SetTrackingMode() old/new, %u, %u", m_trackingModeNumber, mode);
        const std::uint32_t old = m_trackingModeNumber;
        if (m_currentMode != nullptr) {
            m_currentMode->Exit();
            m_implementGuidance.Exit();
        }
        // The map shows a turn's path only while mode 6 runs, so leaving that mode takes it off.
        if (old == 6)
            m_pathMapHelper.ClearBoundaryPath();
        // Steering is reported as not ready for one message after a mode change, but a turn has to
        // join the passes without that gap. So 2 to 4 gives 1, while 4 to 6 and 6 to 4 give 0.
        m_modeJustChanged = old != 6 && mode != 6 ? 1 : 0;
        m_trackingModeNumber = mode;
        m_implementGuidance.SetTrackingMode(mode);
        m_currentMode = m_trackingModes[mode];
        if (m_currentMode != nullptr) {
            m_currentMode->Enter(mode);
            // Runs after the number has changed and the new mode has been entered, because the
            // paths are handed to whatever m_currentMode points to at that moment.
            SyncPaths();
            // The spacing and the field tag arrive as messages and go to the mode active at that
            // time. The stored copies are replayed here, otherwise a mode entered later would work
            // with old values.
            m_currentMode->SetTrackSpacing(m_trackSpacing);
            if (mode == 3 || mode == 4)
                m_currentMode->SetFieldTagId(m_fieldTagId);
            // Mode 1 starts from an empty line; the pointer is to a local object and is good for
            // the duration of the call only.
            if (mode == 1) {
                ABLineMaster empty;
                m_currentMode->SetABLine(&empty);
            }
            m_boundaryTurnCreator.SetTrackingMode(m_currentMode);
            BoundaryTurnTrackTask* turnMode = GetBoundaryTurnMode();
            // The turn mode takes over the track number of the path the manager returns here.
            // Without such a path it keeps the number it has.
            const PathBase* next = m_pathManager.GetValidPath(1, 1);
            if (mode == 6 && turnMode != nullptr && next != nullptr)
                turnMode->SetTrackNumber(next->GetTrackNumber());
        }
        // Mode 5 allows no forward shift, so entering or leaving it can change the shift at once.
        UpdateLeadCompensation();
    }
    // Checked on every call, also when the number was refused or unchanged, because most of the
    // task has nothing to work on without a mode object.
    if (m_currentMode == nullptr) {
        DebugHistoryLog(Log(), "CurrentMode is NULL!");
        DebugHistoryLog(DebugHistorySevereLog(), "TrackAndError: CurrentMode is NULL");
        AssertionFailed("NULL != CurrentMode", kSource, __LINE__);
    }
}

BoundaryTurnTrackTask* TrackAndErrorTask::GetBoundaryTurnMode() const
{
    // Gives null when index 6 has been replaced by an object of another class, which is why the
    // message handlers test the result before using it.
    return dynamic_cast<BoundaryTurnTrackTask*>(m_trackingModes[6]);
}

void TrackAndErrorTask::SyncPaths()
{
    // Refreshes the raw path pointers held by the mode and the implement guidance. The path
    // manager owns the paths, so this must follow any step that may drop or replace them, such as
    // a reset.
    m_pathManager.SetTrackingMode(m_trackingModeNumber);
    PathNode* machine = m_pathManager.GetCurrentNode(0);
    PathNode* guided = m_pathManager.GetCurrentNode(1);
    if (m_currentMode == nullptr)
        return;
    const bool both = machine != nullptr && guided != nullptr;
    // With implement guidance on, the mode follows node 0 and the implement guidance gets node 0
    // and node 1 in that order. With it off the mode follows node 1 and the pair is swapped. The
    // implement guidance gets both paths or two nulls, not one alone.
    if (m_implementGuidanceState == 1) {
        m_currentMode->SetCurrentPath(machine != nullptr ? machine->path.get() : nullptr);
        m_implementGuidance.SetPaths(both ? machine->path.get() : nullptr, both ? guided->path.get() : nullptr);
    } else {
        m_implementGuidance.SetPaths(both ? guided->path.get() : nullptr, both ? machine->path.get() : nullptr);
        m_currentMode->SetCurrentPath(guided != nullptr ? guided->path.get() : nullptr);
    }
}

int TrackAndErrorTask::SetCurvedPredictedSegments(const SegmentListMessage& segments)
{
    // Goes to the mode 3 object whichever mode is active.
    return m_trackingModes[3]->SetPredictedSegments(segments);
}

void TrackAndErrorTask::UpdateLeadCompensation()
{
    // The shift stays 0 while steering is active, below the speed limit and in mode 5; exactly at
    // the limit it applies. The setting is scaled by a tenth, so 150 gives 15. Each of these
    // inputs can change separately, so the method is called again from every place that changes
    // one.
    float shift = 0.0f;
    if (m_steeringActive == 0 && !(m_currentSpeed < LEAD_COMPENSATION_SPEED) && m_trackingModeNumber != 5)
        shift = float(m_leadCompensation) * 0.1f;
    m_offsetPosition.SetForwardShift(shift);
}

// Accepts zero and any finite positive value. The value is stored even if the current mode refuses
// it or there is no mode, because SetTrackingMode hands it to the next one.
void TrackAndErrorTask::HandleTrackSpacing(double spacing)
{
    // No mode can place tracks with such a spacing; the last one stays.
    if (!std::isfinite(spacing) || spacing < 0.0) {
        DebugHistoryLog(Log(), "T&E Error: SetTrackSpacing( %d.%07u )", DoubleIntegerPart(spacing),
                        DoubleFractionE7(spacing));
        return;
    }
    // A repeated value must stop here: going on would raise the change flag and make steering not
    // ready for one message although nothing had changed.
    if (spacing == m_trackSpacing)
        return;
    m_trackSpacing = spacing;
    m_spacingJustChanged = 1;
    if (m_currentMode != nullptr && !m_currentMode->SetTrackSpacing(spacing))
        DebugHistoryLog(Log(), "T&E Error: SetTrackSpacing( %d.%07u )", DoubleIntegerPart(spacing),
                        DoubleFractionE7(spacing));
}

// Keeps two flags that follow the status separately: 4 means active and 3 means enabled. Going
// from 3 to 4 sets active and clears enabled, going from 4 to 3 does the opposite, and any other
// status clears both. Since each branch tests the flag first, a repeated status neither logs nor
// calls SetSteering.
void TrackAndErrorTask::HandleRVXStatusMessage(std::uint32_t status)
{
    if (status == 4 && m_steeringActive == 0) {
        DebugHistoryLog(Log(), "HandleRVXStatusMessage QJ Activated");
        SetSteering(true);
    } else if (status != 4 && m_steeringActive != 0) {
        DebugHistoryLog(Log(), "HandleRVXStatusMessage QJ Deactivated");
        SetSteering(false);
    }
    if (status == 3 && m_steeringEnabled == 0) {
        DebugHistoryLog(Log(), "HandleRVXStatusMessage QJ Enabled");
        m_steeringEnabled = 1;
    } else if (status != 3 && m_steeringEnabled != 0) {
        DebugHistoryLog(Log(), "HandleRVXStatusMessage QJ Not Enabled");
        m_steeringEnabled = 0;
    }
}

void TrackAndErrorTask::SetSteering(bool on)
{
    m_steeringActive = on ? 1 : 0;
    // Active steering forces the forward shift to 0, so the shift is worked out again as soon as
    // the flag changes and not at the next fix.
    UpdateLeadCompensation();
    if (m_currentMode != nullptr) {
        m_currentMode->SetSteeringActive(on);
        m_implementGuidance.SetSteeringActive(on);
    }
}

void TrackAndErrorTask::HandleMissionAutomationState(std::uint32_t state, std::uint8_t reset)
{
    // Handled before the comparison below, so a reset request works even when it comes with the
    // state already held.
    if (reset == 1) {
        ResetMissionAutomation();
        DebugHistoryLog(Log(), "MA components were reset");
    }
    if (std::int32_t(state) == m_missionAutomationState)
        return;
    m_missionAutomationState = std::int32_t(state);
    static constexpr const char* kStates[] = {
        "New MA State is MISSIONAUTOMATION_UNAVAILABLE", "New MA State is MISSIONAUTOMATION_DISABLED",
        "New MA State is MISSIONAUTOMATION_READYTOENABLE", "New MA State is MISSIONAUTOMATION_ENABLED"};
    // States 0 to 3 have their own text, and every higher number is logged as active. State 4 is
    // the one UpdateTransitionMonitors needs before it reports collisions and transitions.
    DebugHistoryLog(Log(), "%s", state < 4 ? kStates[state] : "New MA State is MISSIONAUTOMATION_ACTIVE");
}

void TrackAndErrorTask::ResetMissionAutomation()
{
    // As after a failed navigation: a turn hands over to the pass after it.
    SetTrackingMode(std::uint32_t(SelectTrackingMode(m_pathManager, std::int32_t(m_trackingModeNumber), false)));
    // The mode above is chosen while the paths still exist, because SelectTrackingMode looks at
    // them. Once they are reset, SyncPaths must follow, or the mode and the implement guidance
    // would keep pointers to dropped paths.
    m_pathManager.Reset();
    SyncPaths();
}

// Takes 0 or 1, where 1 is reverse; the caller filters out other values. Nothing happens unless
// the gear differs from the last one.
void TrackAndErrorTask::ApplyGear(std::uint32_t newGear)
{
    if (std::int32_t(newGear) == m_gear)
        return;
    m_gear = std::int32_t(newGear);
    if (m_gear == 0) {
        m_offsetPosition.SetReverse(0);
        DebugHistoryLog(Periodic(), "DSGTE010");
    } else if (m_gear == 1) {
        m_offsetPosition.SetReverse(1);
        DebugHistoryLog(Periodic(), "DSGTE011");
    }
    // Every mode is told, not just the current one, so a mode entered later already knows the
    // gear.
    for (TrackingModeTask* mode : m_trackingModes)
        mode->SetGear(std::uint32_t(m_gear));
}

bool TrackAndErrorTask::IsBoundaryCollectionCurrent() const
{
    // The monitors hold lists taken from the version that UpdateBoundaries last passed on. If the
    // collection has since moved to another version those lists no longer match it, so the answer
    // is false, as it is when there is no collection.
    BR_BoundaryCollectionAccess access(m_boundaryCollectionHolder, 1);
    return access.GetCollection() != nullptr && access.GetCollection()->GetVersion() == m_boundaryVersion;
}

void TrackAndErrorTask::UpdateBoundaries()
{
    BR_BoundaryCollectionAccess access(m_boundaryCollectionHolder, 0);
    const BR_BoundaryCollection* collection = access.GetCollection();
    // An unchanged version means the work below has been done already. When there is no
    // collection, the lists, the flags and the version are all left as they were.
    if (collection == nullptr || collection->GetVersion() == m_boundaryVersion)
        return;
    m_boundaryVersion = collection->GetVersion();
    const std::vector<BR_Boundary*>& list = collection->GetBoundaries();
    const BR_MinimumBoundingRectangle* extent = &collection->GetExtent();
    // The region finder and the collision detection get the complete list, while each monitor
    // below gets just the boundaries it watches.
    m_regionFinder.SetBoundaryCollection(list);
    m_collisionDetection.SetBoundaries(extent, list);
    std::vector<BR_Boundary*> headlands;
    std::vector<BR_Boundary*> passables;
    for (BR_Boundary* boundary : list) {
        if (boundary == nullptr)
            continue;
        // Exterior and interior headlands go to the headland monitor. An interior boundary goes to
        // the passable monitor only if it is marked passable. All other boundaries are left out of
        // both lists.
        const std::uint32_t type = boundary->GetBoundaryType();
        if (type == BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND || type == BR_Boundary::BOUNDARY_TYPE_INTERIOR_HEADLAND)
            headlands.push_back(boundary);
        else if (type == BR_Boundary::BOUNDARY_TYPE_INTERIOR && boundary->IsPassable())
            passables.push_back(boundary);
    }
    m_headlandMonitor.SetBoundaries(extent, headlands);
    m_passableMonitor.SetBoundaries(extent, passables);
    m_boundariesChanged = 1;
    // Both flags are worked out from scratch, so they fall back to 0 when the boundary has been
    // removed. An interior headland does not count for the second one.
    m_exteriorBoundaryPresent = 0;
    m_exteriorHeadlandPresent = 0;
    for (const BR_Boundary* boundary : list) {
        if (boundary == nullptr)
            continue;
        if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR)
            m_exteriorBoundaryPresent = 1;
        else if (boundary->GetBoundaryType() == BR_Boundary::BOUNDARY_TYPE_EXTERIOR_HEADLAND)
            m_exteriorHeadlandPresent = 1;
    }
}

void TrackAndErrorTask::SendReceiverAvailability(bool available)
{
    // Sent through the mode 0 object because the message belongs to no particular mode and must go
    // out whichever one is active.
    m_trackingModes[0]->SendBooleanMessage(CLIENT_BUSINESS_LOGIC, MT_IMPLEMENT_RECEIVER_AVAILABILITY, available);
}

// ---- Message handlers ------------------------------------------------------

void TrackAndErrorTask::HandleABLineData(const std::uint8_t* m)
{
    // Line data is meant for mode 2 alone; in any other mode it is logged as unexpected and
    // dropped.
    if (m_trackingModeNumber != 2) {
        LogUnexpected("HandleABLineDataMessage");
        return;
    }
    if (m_currentMode != nullptr && !m_currentMode->SetABLine(PointerAt24<ABLineMaster>(m)))
        DebugHistoryLog(Log(), "T&E Error: SetABLine() failed");
}

void TrackAndErrorTask::HandleGPSData(const std::uint8_t* m)
{
    DebugHistoryLog(TrackAndErrorPerformanceLog(), "TET  , GPS message received");
    ProcessGPSData(m);
    // Runs after the cycle, so a level set here reaches the extent path creator on the next fix
    // that is not from the implement receiver.
    UpdateCorrectionLevel(m);
}

void TrackAndErrorTask::HandleBoundaryDataChanged(const std::uint8_t* m)
{
    // The address is kept beyond this message, because later fixes and turn confirmations open the
    // collection through it. The handle it points to must therefore outlive the message.
    m_boundaryCollectionHolder = PointerAt24<BoundaryCollectionHandle>(m);
    UpdateBoundaries();
}

void TrackAndErrorTask::HandleCurvedTrackClearData(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 3)
        LogUnexpected("HandleCurvedTrackClearDataMessage");
    else if (m_currentMode != nullptr)
        m_currentMode->ClearCurvedTrackData(At<std::uint8_t>(m, 20));
}

void TrackAndErrorTask::HandleCurvedTrackRecordStatus(const std::uint8_t* m)
{
    // Recording status is accepted in modes 3 and 4, whereas clearing the curved track is accepted
    // in mode 3 only.
    if (m_trackingModeNumber != 3 && m_trackingModeNumber != 4)
        LogUnexpected("HandleCurvedTrackRecordingStatusMessage");
    else if (m_currentMode != nullptr)
        m_currentMode->SetCurvedTrackRecordingStatus(At<std::uint32_t>(m, 20));
}

void TrackAndErrorTask::HandleLeadCompensation(const std::uint8_t* m)
{
    m_leadCompensation = At<double>(m, 24);
    UpdateLeadCompensation();
}

void TrackAndErrorTask::HandleTrackingMode(const std::uint8_t* m)
{
    SetTrackingMode(At<std::uint32_t>(m, 20));
}

void TrackAndErrorTask::HandleLateralOffset(const std::uint8_t* m)
{
    // The value is logged as received but passed on as a tenth, so 250 becomes 25. The field at
    // offset 32 goes along with it unchanged.
    const double value = At<double>(m, 24);
    DebugHistoryLog(Log(), "LateralOffset = %d.%07u", DoubleIntegerPart(value), DoubleFractionE7(value));
    m_offsetPosition.SetLateralOffset(float(value * 0.1), At<std::uint32_t>(m, 32));
}

void TrackAndErrorTask::HandleSetABLinePoint(const std::uint8_t* m)
{
    // Two conditions must hold: the task is in mode 1, and the selector at offset 20 is 0, which
    // stands for point A.
    if (m_trackingModeNumber != 1 || At<std::uint32_t>(m, 20) != 0) {
        LogUnexpected("HandleABLineSetPointAMessage");
        return;
    }
    if (m_currentMode != nullptr && !m_currentMode->SetPointA(reinterpret_cast<const IPCBasicMessage*>(m)))
        DebugHistoryLog(Log(), "T&E Error: SetPointA() failed");
}

void TrackAndErrorTask::HandleShiftTrackCenter(const std::uint8_t*)
{
    if (m_currentMode == nullptr)
        return;
    // In mode 5 a successful shift may change the track number, so the next track data message is
    // told not to report that as a track change. A refused shift is only logged.
    if (!m_currentMode->ShiftToCenter())
        DebugHistoryLog(Log(), "T&E Error: Mode = %u, ShiftToCenter()", m_trackingModeNumber);
    else if (m_trackingModeNumber == 5)
        m_suppressTrackChange = 1;
}

void TrackAndErrorTask::HandleShiftTrackClear(const std::uint8_t*)
{
    if (m_currentMode != nullptr && !m_currentMode->ClearShifts())
        DebugHistoryLog(Log(), "T&E Error: Mode = %u, ClearShifts()", m_trackingModeNumber);
}

void TrackAndErrorTask::HandleShiftTrackIncrement(const std::uint8_t* m)
{
    if (m_currentMode == nullptr)
        return;
    const double shift = At<double>(m, 24);
    if (!m_currentMode->ShiftTrack(shift))
        DebugHistoryLog(Log(), "T&E Error: Mode = %u, ShiftTrack() = %d.%07u", m_trackingModeNumber,
                        DoubleIntegerPart(shift), DoubleFractionE7(shift));
    else if (m_trackingModeNumber == 5)
        m_suppressTrackChange = 1;
}

void TrackAndErrorTask::HandleRVXCapabilities(const std::uint8_t* m)
{
    if (m_currentMode != nullptr)
        m_currentMode->SetSteeringCapability(At<std::uint8_t>(m, 20));
}

void TrackAndErrorTask::HandleRVXStatus(const std::uint8_t* m) { HandleRVXStatusMessage(At<std::uint32_t>(m, 20)); }

// Remembered until the next track data message carries it, then cleared there.
void TrackAndErrorTask::HandleRVXSteerEnable(const std::uint8_t*) { m_steerEnableReceived = 1; }

void TrackAndErrorTask::HandleTrackSpacingMessage(const std::uint8_t* m) { HandleTrackSpacing(At<double>(m, 24)); }

void TrackAndErrorTask::HandleFieldTagId(const std::uint8_t* m)
{
    // Raised even if the tag is the same as before, which makes steering not ready for one
    // message. Only modes 3 and 4 take the tag here; SetTrackingMode replays the stored one when
    // either is entered later.
    m_fieldTagJustChanged = 1;
    m_fieldTagId = BDC_ERID(m + 20);
    if (m_currentMode != nullptr && (m_trackingModeNumber == 3 || m_trackingModeNumber == 4))
        m_currentMode->SetFieldTagId(m_fieldTagId);
    m_pathMapHelper.SetFieldId(m_fieldTagId);
}

void TrackAndErrorTask::HandleRollAngleCosine(const std::uint8_t* m)
{
    if (m_currentMode != nullptr)
        m_currentMode->SetRollAngleCosine(At<float>(m, 20));
}

void TrackAndErrorTask::HandleCircleDefinitionCommand(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 5)
        LogUnexpected("HandleCircleDefinitionCommand");
    else if (m_currentMode != nullptr)
        m_currentMode->SetCircleDefinitionInProgress(At<std::uint8_t>(m, 20));
}

void TrackAndErrorTask::HandleCircleData(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 5)
        LogUnexpected("HandleCircleCenter");
    else if (m_currentMode != nullptr)
        m_currentMode->SetCircleCenter(PointerAt24<CircleMaster>(m));
}

void TrackAndErrorTask::HandleCenterTrackResumeRequest(const std::uint8_t* m)
{
    // Acted on in the next GPS cycle and cleared at the end of that cycle.
    m_centerResumeRequest = At<std::uint8_t>(m, 20);
}

void TrackAndErrorTask::HandleABCurveTagId(const std::uint8_t* m)
{
    if (m_trackingModeNumber == 4 && m_currentMode != nullptr)
        m_currentMode->SetABCurveTagId(BDC_ERID(m + 20));
}

void TrackAndErrorTask::HandleABCurveCancel(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 4) {
        LogUnexpected("HandleABCurvesCancelCommand");
        return;
    }
    // The mode's answer goes back as the acknowledgement's status, and without a mode object the
    // status is 0. In mode 4 an attempt to acknowledge is made either way; outside it the command
    // is dropped without an answer.
    const std::uint8_t status =
        m_currentMode != nullptr ? m_currentMode->CancelABCurve(reinterpret_cast<const IPCBasicMessage*>(m)) : 0;
    ClientAssociation client(kClientIds[CLIENT_BUSINESS_LOGIC]);
    if (client.SendUInt8Message(MT_AB_CURVE_CANCEL_ACK, status, nullptr) == SC_SUCCESS)
        DebugHistoryLog(Log(), "MT_AB_CURVE_CANCEL_ACK sent with status %d", int(status));
    else
        DebugHistoryLog(Log(), "MT_AB_CURVE_CANCEL_ACK could not be sent");
}

void TrackAndErrorTask::HandleABCurveRemove(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 4) {
        LogUnexpected("HandleABCurvesRemoveCommand");
        return;
    }
    const std::uint8_t status =
        m_currentMode != nullptr ? m_currentMode->RemoveABCurve(reinterpret_cast<const IPCBasicMessage*>(m)) : 0;
    ClientAssociation client(kClientIds[CLIENT_BUSINESS_LOGIC]);
    if (client.SendUInt8Message(MT_AB_CURVE_REMOVE_ACK, status, nullptr) == SC_SUCCESS)
        DebugHistoryLog(Log(), "MT_AB_CURVE_REMOVE_ACK sent with status %d", int(status));
    else
        DebugHistoryLog(Log(), "MT_AB_CURVE_REMOVE_ACK could not be sent");
}

// Whatever the mode: the tracks of the curve in use follow a new spacing
// before the operator comes back to it.
void TrackAndErrorTask::HandleABCurveRegenerate(const std::uint8_t*) { m_abCurvesMode->RegenerateABCurveTracks(); }

void TrackAndErrorTask::HandleSmoothTightTurns(const std::uint8_t* m)
{
    // Turn smoothing is given to modes 3 and 4 whichever one is active, because SetTrackingMode
    // does not replay this setting on entry.
    m_trackingModes[3]->SetTightTurns(At<std::uint8_t>(m, 20) != 0);
    m_trackingModes[4]->SetTightTurns(At<std::uint8_t>(m, 20) != 0);
}

void TrackAndErrorTask::HandleTurnRadius(const std::uint8_t* m)
{
    m_trackingModes[3]->SetTightTurnRadius(At<double>(m, 24));
    m_trackingModes[4]->SetTightTurnRadius(At<double>(m, 24));
}

void TrackAndErrorTask::HandleABCurveEdit(const std::uint8_t* m)
{
    if (m_trackingModeNumber != 4)
        LogUnexpected("HandleABCurvesEditCommand");
    else if (m_currentMode != nullptr)
        m_currentMode->EditABCurve(reinterpret_cast<const IPCBasicMessage*>(m));
}

void TrackAndErrorTask::HandleABCurveSave(const std::uint8_t*)
{
    if (m_trackingModeNumber != 4)
        LogUnexpected("HandleABCurvesSaveCommand");
    else if (m_currentMode != nullptr)
        m_currentMode->SaveABCurve();
}

void TrackAndErrorTask::HandleTurnConfirmation(const std::uint8_t* m)
{
    // A turn is built from the monitors' boundary lists, so it is refused while those lists belong
    // to another version of the collection than the present one.
    if (!IsBoundaryCollectionCurrent()) {
        DebugHistoryLog(Log(),
                        "Got turn confirmation but failed to generate turn since boundary collection was invalid");
        return;
    }
    m_boundaryTurnCreator.CreateBoundaryTurn(std::int32_t(At<std::uint32_t>(m, 20)),
                                             std::int32_t(At<std::uint32_t>(m, 24)), At<double>(m, 32),
                                             At<double>(m, 40));
}

void TrackAndErrorTask::HandleMissionAutomationStateMessage(const std::uint8_t* m)
{
    HandleMissionAutomationState(At<std::uint32_t>(m, 20), At<std::uint8_t>(m, 24));
}

void TrackAndErrorTask::HandleMachineUpdate(const std::uint8_t* m)
{
    if (BoundaryTurnTrackTask* turnMode = GetBoundaryTurnMode())
        turnMode->SetMachineTurnRadius(At<double>(m, 24));
}

void TrackAndErrorTask::HandleImplementUpdate(const std::uint8_t* m)
{
    // One message serves three receivers: the byte at 40 is for the headland monitor, the byte at
    // 41 for the passable monitor, and the radius at 32 for the turn mode if there is one.
    m_headlandMonitor.SetMinimizeSkips(At<std::uint8_t>(m, 40) != 0);
    m_passableMonitor.SetMinimizeSkips(At<std::uint8_t>(m, 41) != 0);
    if (BoundaryTurnTrackTask* turnMode = GetBoundaryTurnMode())
        turnMode->SetImplementTurnRadius(At<double>(m, 32));
}

void TrackAndErrorTask::HandleMachineOffset(const std::uint8_t* m)
{
    // The paths built with the old dimensions are dropped before the new ones are stored, so no
    // path made for the old machine stays in use. HandleImplementOffset keeps the same order.
    ResetMissionAutomation();
    m_extentPathCreator.SetMachineDimensions(MachineDimensions::FromMessage(m));
    m_implementGuidance.ApplySettingMessage(m);
}

void TrackAndErrorTask::HandleImplementOffset(const std::uint8_t* m)
{
    ResetMissionAutomation();
    m_extentPathCreator.SetImplementDimensions(ImplementDimensions::FromMessage(m));
    m_implementGuidance.ApplySettingMessage(m);
}

void TrackAndErrorTask::HandleImplementGuidanceMode(const std::uint8_t* m)
{
    m_implementGuidance.ApplySettingMessage(m);
    m_implementGuidanceMode = std::int32_t(At<std::uint32_t>(m, 20));
    SyncPaths();
}

void TrackAndErrorTask::HandleImplementGuidanceState(const std::uint8_t* m)
{
    // State 1 is what NavigateFix, SyncPaths and SendTrackData test for implement guidance being
    // on.
    m_implementGuidanceState = std::int32_t(At<std::uint32_t>(m, 20));
    m_implementGuidance.ApplySettingMessage(m);
}

// The whole message is passed on, header included, because nine rows of the handler table lead
// here and the receiver has to recognize the type itself.
void TrackAndErrorTask::HandleImplementGuidanceSetting(const std::uint8_t* m) { m_implementGuidance.ApplySettingMessage(m); }

void TrackAndErrorTask::HandleCurveRepeatMode(const std::uint8_t* m)
{
    m_trackingModes[3]->SetCurveRepeatMode(m + 20);
    DebugHistoryLog(Log(), "HandleCurveRepeatMode: message->State = %d", int(At<std::uint8_t>(m, 20)));
}

void TrackAndErrorTask::HandleEndOfPathTransitionMode(const std::uint8_t* m)
{
    const std::uint16_t value = At<std::uint16_t>(m, 20);
    // Points to a local variable, so the value has to be taken during the call. Mode 3 gets it
    // whichever mode is active.
    m_trackingModes[3]->SetEndOfPathTransitionMode(&value);
    DebugHistoryLog(Log(), "HandleEndOfPathTransitionModeMessage: message->Value = %d", int(value));
}

void TrackAndErrorTask::HandleCurveTrackRecordingMode(const std::uint8_t* m)
{
    const std::uint16_t value = At<std::uint16_t>(m, 20);
    m_trackingModes[3]->SetCurveTrackRecordingMode(&value);
    DebugHistoryLog(Log(), "HandleCurveTrackRecordingModeMessage: message->Value = %d", int(value));
}

// ---- The per-fix cycle -----------------------------------------------------

bool TrackAndErrorTask::ReadGPSDataMessage(const std::uint8_t* message, GPSPosition& fix)
{
    // The whole update message: the record's address lies beyond byte 24.
    std::uint8_t copy[sizeof(IPCDataObjectUpdateMessage)];
    std::memcpy(copy, message, sizeof copy);
    GPSDataObjectReader reader(copy);
    const bool current = reader.IsValidCopy();
    const bool fromImplement = reader.GetRecord() != nullptr && reader.IsImplRcvr();
    // Set before any early return, because ProcessGPSData also uses it to decide what to drop when
    // the read fails.
    m_implementReceiverFix = fromImplement && current ? 1 : 0;
    const bool cleared = reader.GetRecord() == nullptr || reader.IsCleared();
    if (cleared || !current) {
        if (fromImplement) {
            ++m_implementReceiverMissCount;
            // Single bad records are tolerated: the receiver is given up at the eighth miss in a
            // row, since a usable record sets the count back to 0. At five records a second that
            // is 1.6 s. Testing the availability flag makes the message go out once and not at
            // each further miss.
            if (m_implementReceiverMissCount >= 8 && m_implementReceiverAvailable == 1) {
                m_implementReceiverAvailable = 0;
                SendReceiverAvailability(false);
            }
        }
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: GPSDataObject error Cleared:%u , Valid:%u.",
                        cleared ? 1u : 0u, current ? 1u : 0u);
        return false;
    }
    m_gpsFrequency = float(reader.GetUpdateRate());
    // Small jitter is not logged. After 5.0 has been logged, 5.3 is passed over and 10.0 is
    // logged.
    if (std::fabs(m_gpsFrequency - g_loggedFrequency) > 0.5f) {
        g_loggedFrequency = m_gpsFrequency;
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage GPSFrequency: %d.%07u", DoubleIntegerPart(m_gpsFrequency),
                        DoubleFractionE7(m_gpsFrequency));
    }
    m_gpsCopied = reader.GetCopied();

    double latitude = 0.0;
    double longitude = 0.0;
    float heading = 0.0f;
    // From here on ok is a chain: a step runs only if those before it succeeded. One failure
    // therefore logs the messages of the later steps too, leaves their stored values as they were,
    // and makes the method return false.
    bool ok = reader.GetPosition(fix, false) && fix.GetLatitude(latitude) && fix.GetLongitude(longitude) &&
              fix.GetHeading(heading);
    if (ok)
        DebugHistoryLog(Periodic(), m_implementReceiverFix != 0 ? "Imp Lat/Lon, %d.%07u, %d.%07u" : "Lat/Lon, %d.%07u, %d.%07u",
                        DoubleIntegerPart(latitude), DoubleFractionE7(latitude), DoubleIntegerPart(longitude),
                        DoubleFractionE7(longitude));
    else
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: Position in GPS data is Not Valid");
    float course = 0.0f;
    // The course takes the place of the heading read with the position, so the rest of the cycle
    // works with the direction of travel.
    ok = ok && reader.GetCourse(course, false) && fix.SetHeading(course);
    if (!ok)
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: GetCourse returned Not Valid");
    float speed = 0.0f;
    const bool speedRead = ok && reader.GetSpeed(speed, false);
    // With a usable position but no speed the vehicle counts as standing still. Without a usable
    // position or course the last speed is kept.
    if (ok)
        m_currentSpeed = (speedRead ? double(speed) : 0.0) * kKmhToMmPerSecond;
    else
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: GetSpeed returned Not Valid");
    if (!speedRead)
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: Speed in GPS data is Not Valid");
    ok = speedRead;
    std::uint32_t value = 0;
    ok = ok && reader.GetPositionMode(value);
    if (ok)
        m_positionMode = std::int32_t(value);
    else
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: PositionMode in GPS data is Not Valid");
    ok = ok && reader.GetGPSQuality(value);
    if (ok)
        m_gpsQuality = std::int32_t(value);
    else
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: GPSQuality in GPS data is Not Valid");
    ok = ok && reader.GetGPSDifferentialType(value);
    if (ok)
        m_differentialType = std::int32_t(value);
    else
        DebugHistoryLog(Periodic(), "ReadGPSDataMessage: GPSDifferentialType in GPS data is Not Valid");

    // Applied even when a field above could not be read, as the gear does not depend on them.
    // Values above 1 are ignored and the last gear stays.
    const std::uint32_t intGear = reader.GetIntGear();
    if (intGear <= 1)
        ApplyGear(intGear);
    if (fromImplement) {
        // One usable record is enough to make the implement receiver available again, while losing
        // it takes a run of misses. The message is sent on the change only.
        if (m_implementReceiverAvailable == 0) {
            m_implementReceiverAvailable = 1;
            SendReceiverAvailability(true);
        }
        m_implementReceiverMissCount = 0;
    }
    return ok;
}

bool TrackAndErrorTask::CheckGPSCorrection()
{
    m_correctionOK = 1;
    // The caller has already required a differential type above 0, so in that call it is the
    // position mode that decides.
    const bool ok = m_positionMode > 1 && m_differentialType > 0;
    if (!ok)
        DebugHistoryLog(Periodic(), "DSGTE009, %u, %u", std::uint32_t(m_positionMode), std::uint32_t(m_differentialType));
    return ok;
}

void TrackAndErrorTask::UpdateOffsetPositions(const GPSPosition& fix)
{
    // Works on a copy that keeps the other offsets but has no forward shift. The stored positions
    // then show where the vehicle is, while navigation may use a point shifted ahead, and
    // m_offsetPosition keeps its shift.
    GPSOffsetPosition unshifted = m_offsetPosition;
    unshifted.SetForwardShift(0.0f);
    unshifted.Update(fix);
    // With both receivers in use, machine fixes go to the machine position and implement fixes to
    // the receiver position. With one receiver its fixes go to the receiver position, which is
    // then the machine's.
    GPSPosition& target = m_implementReceiverAvailable == 1 && m_implementReceiverFix == 0 ? m_machinePosition
                                                                                       : m_receiverPosition;
    target = unshifted.GetOffsetPoint();
}

bool TrackAndErrorTask::GetGuidancePosition(GPSPosition& out, bool preferMachine) const
{
    // Starts from the receiver position and switches to the machine's only if an implement
    // receiver is present and the caller prefers the machine, the mode has no implement guidance,
    // or that guidance is off. The output is written even when the result is false.
    out = m_receiverPosition;
    if (m_currentMode != nullptr && m_implementReceiverAvailable == 1 &&
        (preferMachine || !m_currentMode->SupportsImplementGuidance() || m_implementGuidanceState == 0))
        out = m_machinePosition;
    return out.IsLatLonSet();
}

std::uint8_t TrackAndErrorTask::NavigateFix(const GPSPosition& position)
{
    if (m_currentMode == nullptr) {
        m_navigateStatus = 1;
        return m_navigateStatus;
    }
    if (m_implementReceiverFix == 0) {
        // Kept because a later implement fix is worked out relative to the machine's last
        // position.
        m_lastMachineFix = position;
        if (m_implementGuidanceState == 1 && m_currentMode->SupportsImplementGuidance()) {
            if (m_implementGuidanceMode == 1) {
                GPSPosition implement(GPSPosition::UNITS_MILLIMETRES);
                m_implementGuidance.UpdateImplementPosition(m_currentSpeed, implement);
                if (m_trackingModeNumber == 2)
                    m_navigateStatus =
                        m_currentMode->Navigate(m_implementReceiverAvailable != 0 ? implement : position) ? 1 : 0;
                else if (m_implementReceiverAvailable == 0)
                    m_navigateStatus = m_currentMode->Navigate(implement) ? 1 : 0;
            }
            // The alternate track is prepared for the current mode first, since the Navigate call
            // that follows works on it. Where this branch does not navigate the mode itself,
            // m_navigateStatus keeps the value of the last fix that did.
            if (m_trackingModeNumber == 3)
                m_implementGuidance.UpdateAlternateSegments();
            else if (m_trackingModeNumber == 2)
                m_implementGuidance.PrepareStraightTrack();
            m_implementGuidance.Navigate(position);
        } else {
            m_navigateStatus = m_currentMode->Navigate(position) ? 1 : 0;
            if (m_implementGuidanceState == 1)
                DebugHistoryLog(TrackAndErrorPerformanceLog(), "TET  , Navigate returned %u", m_navigateStatus);
        }
    } else if (m_implementGuidanceState == 1 && m_currentMode->SupportsImplementGuidance()) {
        GPSPosition copy = position;
        // The implement receiver's fix is adjusted with the help of the last machine fix before
        // the mode navigates on it. The work is done on a copy because the parameter is const.
        m_implementGuidance.ComputeImplementFromReceiver(m_lastMachineFix, copy);
        m_navigateStatus = m_currentMode->Navigate(copy) ? 1 : 0;
    } else {
        // An implement fix is of no use while implement guidance is off or unsupported. It reports
        // success so that skipping it does not look like a failed navigation, which would end a
        // turn.
        m_navigateStatus = 1;
    }
    return m_navigateStatus;
}

std::uint8_t TrackAndErrorTask::NavigateAndSelectMode(const GPSPosition& position)
{
    // Navigates the same fix again as long as the choice of mode changes. If a turn in mode 6
    // fails and mode 4 is chosen, the fix is navigated once more in mode 4, and the status
    // returned is that of mode 4. A number that SetTrackingMode refuses leaves the mode unchanged
    // and so ends the loop.
    std::uint8_t status = 0;
    std::uint32_t before = 0;
    do {
        before = m_trackingModeNumber;
        status = NavigateFix(position);
        if (m_implementReceiverFix == 0) {
            // The monitors look at the path changes before the pending marks are cleared; the
            // other way round they would find none. Implement fixes leave both alone.
            UpdateTransitionMonitors(status);
            m_pathManager.ClearPending();
        }
        // A turn is kept while it navigates; once off it, the next pass takes over.
        SetTrackingMode(std::uint32_t(SelectTrackingMode(m_pathManager, std::int32_t(m_trackingModeNumber), status != 0)));
    } while (m_trackingModeNumber != before);
    return status;
}

void TrackAndErrorTask::UpdateTransitionMonitors(std::uint8_t status)
{
    if (status != 1)
        return;
    // The extent paths are brought up to date first, so the map, the collision detection and the
    // monitors all look at this cycle's paths.
    m_extentPathCreator.Update();
    m_pathMapHelper.OnPathsChanged(m_pathManager);
    m_collisionDetection.CheckPathChange();
    m_headlandMonitor.CheckPathChanges();
    m_passableMonitor.CheckPathChanges();
    // A turn is built ahead of the machine and its new mark is cleared in
    // that same cycle, long before the machine reaches it; what counts is
    // the turn taking over as the current path.
    const PathBase* current = m_pathManager.GetValidPath(0, 0);
    // Comparing with the last path counts a turn once: pass to turn adds one, further fixes on the
    // same turn add nothing, and turn to pass adds nothing.
    if (current != nullptr && current != m_lastCurrentPath && current->GetPathType() == PATH_BOUNDARY_TURN)
        ++m_boundaryTurnCount;
    m_lastCurrentPath = current;
    // The refresh runs only in state 4. If the state differs or the boundaries are out of date,
    // all records are emptied, including a collision just found, so that no old result is sent.
    if (m_missionAutomationState == 4 && RefreshCollisionData()) {
        m_transitionRecords[0] = m_headlandMonitor.GetTransitions();
        m_transitionRecords[1] = m_passableMonitor.GetTransitions();
        m_headlandMonitor.ClearRefresh();
        m_passableMonitor.ClearRefresh();
    } else {
        m_collisionRecord = CollisionRecord{};
        m_transitionRecords[0] = TransitionReport{};
        m_transitionRecords[1] = TransitionReport{};
    }
}

bool TrackAndErrorTask::RefreshCollisionData()
{
    PathIntersectionList handOver;
    bool usable = false;
    {
        // The access object lives in an inner block, so the collection is held for the
        // classification and released before the collision search and the offsets.
        BR_BoundaryCollectionAccess access(m_boundaryCollectionHolder, 1);
        if (access.GetCollection() != nullptr && access.GetCollection()->GetVersion() == m_boundaryVersion) {
            // The headland monitor goes first because it fills the list that the passable
            // monitor's ComputeOffsets takes further down.
            m_headlandMonitor.ClassifyIntersections(&handOver);
            m_passableMonitor.ClassifyIntersections(nullptr);
            m_collisionDetection.FilterIntersectionPoints();
            usable = true;
        }
    }
    m_collisionDetection.FindCollision(m_collisionRecord);
    if (usable) {
        m_headlandMonitor.ComputeOffsets(nullptr);
        m_passableMonitor.ComputeOffsets(&handOver);
    }
    return usable;
}

void TrackAndErrorTask::UpdateCorrectionLevel(const std::uint8_t* message)
{
    std::uint8_t copy[sizeof(IPCDataObjectUpdateMessage)];
    std::memcpy(copy, message, sizeof copy);
    GPSDataObjectReader reader(copy);
    if (reader.GetRecord() != nullptr && reader.IsValidCopy())
        m_correctionLevel = 7;
}

void TrackAndErrorTask::ProcessGPSData(const std::uint8_t* message)
{
    GPSPosition fix;
    // Saved before the flag is cleared, because the change from valid to invalid is what triggers
    // the reset further down.
    const std::uint8_t previousValidity = m_trackDataValid;
    m_trackDataValid = 0;
    const bool ok = ReadGPSDataMessage(message, fix);
    DebugHistoryLog(TrackAndErrorPerformanceLog(), "TET  , GPS message read");
    // Three things must hold before the fix is used: all fields were read, the quality is above 1
    // and a differential type is present.
    if (ok && m_gpsQuality > 1 && m_differentialType > 0) {
        if (m_currentMode != nullptr)
            m_currentMode->SetVehicleSpeed(m_currentSpeed);
        UpdateLeadCompensation();
        const bool corrected = CheckGPSCorrection();
        float heading = 0.0f;
        if (fix.IsLatLonSet() && fix.GetHeading(heading)) {
            // The first heading is taken at any speed, later ones only above the speed limit,
            // since the course of a slow or standing vehicle is unreliable. If 90 degrees is held
            // and a slow fix says 130, navigation goes on with 90.
            if (m_heldHeadingSet == 0) {
                m_heldHeadingSet = 1;
                m_heldHeading = heading;
            } else if (m_currentSpeed > HOLD_HEADING_SPEED) {
                m_heldHeading = heading;
            }
        }
        fix.SetHeading(m_heldHeading);
        // Stays unset if the offset update fails, and the test below then skips navigation for
        // this fix.
        GPSPosition navigation(GPSPosition::UNITS_MILLIMETRES);
        if (m_offsetPosition.Update(fix)) {
            UpdateOffsetPositions(fix);
            navigation = m_offsetPosition.GetOffsetPoint();
        }
        if (navigation.IsLatLonSet() && corrected) {
            m_trackDataValid = NavigateAndSelectMode(navigation);
            // Done after navigation, so the shift works with the position and track of this fix.
            if (m_currentMode != nullptr && m_centerResumeRequest != 0)
                m_centerResumeResult = m_currentMode->ShiftToCenter() ? 1 : 0;
        } else {
            DebugHistoryLog(Periodic(), "DSGTE001, %u", navigation.IsLatLonSet() ? 1u : 0u);
        }
    } else if (m_implementReceiverAvailable != 0 && m_implementReceiverFix == 0) {
        // A lost machine fix costs only the machine's position and the alternate calculation. The
        // data fed by the implement receiver is kept.
        m_machinePosition.Invalidate();
        m_implementGuidance.GetAlternateCalculation().InvalidatePosition();
    } else {
        // Here the lost fix is the one that feeds the shared track data, so its position is
        // dropped. The alternate calculation goes too if there is no implement receiver, as both
        // then depend on the same fixes.
        m_receiverPosition.Invalidate();
        if (m_currentMode != nullptr) {
            GetSystemTrackAndErrorData().InvalidatePosition();
            if (m_implementReceiverAvailable == 0)
                m_implementGuidance.GetAlternateCalculation().InvalidatePosition();
        }
    }
    // Track data is sent for machine fixes only. An implement fix updates the data, which then
    // goes out with the next machine fix.
    if (m_implementReceiverFix == 0) {
        // The paths are reset once, at the moment the data turns invalid, and not at every bad fix
        // after it.
        if (previousValidity == 1 && m_trackDataValid == 0) {
            ResetMissionAutomation();
            DebugHistoryLog(Log(), "Invalid GuidanceTrackDataValid: MA components were reset");
        }
        GPSPosition guidance(GPSPosition::UNITS_MILLIMETRES);
        if (m_gpsCopied == 1 && GetGuidancePosition(guidance, false)) {
            // Counts copied fixes in a row up to 5 and stops there, so the line is logged once per
            // run. A fix that is not copied starts the count again.
            if (m_copiedFixCount <= 4) {
                ++m_copiedFixCount;
                if (m_copiedFixCount == 5)
                    DebugHistoryLog(Log(), "GPSObjectCopiedConsective copy counted, %u", unsigned(m_copiedFixCount));
            }
        } else {
            m_copiedFixCount = 0;
        }
        SendTrackData();
        DebugHistoryLog(TrackAndErrorPerformanceLog(), "TET  , TrackData message sent");
    }
    // Cleared after the send, because SendTrackData reads the request to decide which result to
    // report.
    m_centerResumeRequest = 0;
    if (m_implementReceiverFix == 0)
        m_extentPathCreator.SetCorrectionClass(m_correctionLevel);
}

bool TrackAndErrorTask::IsSteerReady(bool reversing)
{
    std::uint8_t dimmed = 0;
    std::uint32_t length = 0;
    if (!RuntimeRegistryGet("DimModeState", &dimmed, sizeof dimmed, &length)) {
        // The registry entry may be missing. That counts as not dimmed, and the error is printed
        // on the first failure only, since exchange returns the old value of the flag.
        if (!std::exchange(m_dimStateMissingTold, true))
            DebugPrintf("Readings ERROR: Cannot read VT Dim Mode State shared data.\n");
        dimmed = 0;
    }
    const TrackAndErrorData& shared = GetSystemTrackAndErrorData();
    bool lineReady = false;
    // Modes 2 and 5 need a valid guidance line, mode 4 a curve that is ready, and modes 3 and 6
    // have no line test here. In the remaining modes, 0 and 1, steering is not ready at all.
    switch (m_trackingModeNumber) {
    case 2:
    case 5:
        lineReady = shared.IsLineValid();
        break;
    case 3:
    case 6:
        lineReady = true;
        break;
    case 4:
        lineReady = m_abCurvesMode->IsABCurveReady();
        break;
    default:
        break;
    }
    // The three change flags hold readiness back for one message, as SendTrackData clears them
    // afterwards. The current mode must not be null; the caller has checked it.
    return m_correctionOK == 1 && m_currentMode->GetSteeringCapability() == 1 && m_fieldTagJustChanged == 0 &&
           m_modeJustChanged == 0 && m_spacingJustChanged == 0 && !reversing && dimmed == 0 && lineReady;
}

void TrackAndErrorTask::SendTrackData()
{
    GuidanceTrackData* object = m_trackData.GetCurrentObject();
    if (object == nullptr) {
        DebugHistoryLog(Log(), "T&E Error: No GuidanceTrackDataObject");
        // Without an object nothing goes out for this fix, and the flags stay raised for the next
        // one.
        return;
    }
    if (m_currentMode != nullptr) {
        GuidanceTrackDataWriter writer(object);
        const TrackAndErrorData& shared = GetSystemTrackAndErrorData();
        writer.SetPrimaryTrack(shared);
        writer.SetAlternateTrack(m_implementGuidance.GetAlternateCalculation());
        // With implement guidance on, the steering follows the values computed for the implement;
        // otherwise it follows the shared track data. Both tracks are written above in either
        // case.
        if (m_implementGuidanceState == 1) {
            writer.SetSteeringCrossTrackError(m_implementGuidance.GetLateralError());
            writer.SetSteeringHeadingError(m_implementGuidance.GetHeadingError());
            writer.SetSteeringCurvature(m_implementGuidance.GetCurvature());
        } else {
            writer.SetSteeringCrossTrackError(shared.GetCrossTrackError());
            writer.SetSteeringHeadingError(shared.GetHeadingError());
            writer.SetSteeringCurvature(shared.GetCurvature());
        }
        GPSPosition position(GPSPosition::UNITS_MILLIMETRES);
        GetGuidancePosition(position, true);
        writer.SetPosition(position);
        writer.SetPositionMode(std::uint32_t(m_positionMode));
        writer.SetGPSFrequency(m_gpsFrequency);
        writer.SetGPSCopied(m_gpsCopied);
        writer.SetDifferentialType(std::uint32_t(m_differentialType));
        writer.SetCorrectionOK(m_correctionOK);
        writer.SetVehicleSpeed(m_currentSpeed);
        writer.SetHeldHeading(m_heldHeading);
        writer.SetImplementOffset(m_implementGuidance.GetControlOutput());
        writer.SetImplementControlState(std::uint8_t(m_implementGuidance.GetControlState()));
        writer.SetImplementControlProportional(m_implementGuidance.GetProportionalActive());
        writer.SetImplementControlIntegral(m_implementGuidance.GetIntegralActive());
        // The result is reported one message late. In the cycle of the request this sends 0, the
        // next cycle sends the stored result, and clearing it makes the report a single one.
        if (m_centerResumeRequest != 0) {
            writer.SetCenterTrackResumed(0);
        } else {
            writer.SetCenterTrackResumed(m_centerResumeResult);
            m_centerResumeResult = 0;
        }
        writer.SetTrackingMode(std::int32_t(m_trackingModeNumber));

        // Implement guidance cannot back a towed implement.
        const std::int32_t connection = m_implementGuidance.GetMachineConnectionType();
        const bool reversing = m_steeringActive == 1 && m_gear == 1 && m_implementGuidanceState == 1 &&
                               connection >= 1 && connection <= 3;
        // The notice goes out once when the condition starts. It is withdrawn when the gear is no
        // longer reverse or the guidance state leaves 1 to 3, so switching off the steering alone
        // does not withdraw it.
        if (reversing && m_igNoReverseSent == 0) {
            m_trackingModes[0]->SendBooleanMessage(CLIENT_UI_LOGIC, MT_IG_NO_REVERSE_STATE, true);
            m_igNoReverseSent = 1;
        }
        if (m_igNoReverseSent == 1 &&
            !(m_gear == 1 && m_implementGuidanceState >= 1 && m_implementGuidanceState <= 3)) {
            m_trackingModes[0]->SendBooleanMessage(CLIENT_UI_LOGIC, MT_IG_NO_REVERSE_STATE, false);
            m_igNoReverseSent = 0;
        }

        // Must be worked out before the change flags are cleared below, because they are part of
        // the test.
        const bool ready = IsSteerReady(reversing);
        const std::uint8_t capability = m_currentMode->GetSteeringCapability();
        const unsigned lineValid = shared.IsLineValid() ? 1u : 0u;
        // Logged on a change only; the inputs of the test are written out so that the cause can be
        // read from the history.
        if (ready && m_lastSteerReady != 1) {
            DebugHistoryLog(Periodic(), "DSGTE002, %u, %u, %u", unsigned(m_correctionOK), unsigned(capability),
                            unsigned(m_fieldTagJustChanged));
            DebugHistoryLog(Periodic(), "DSGTE003, %u, %u, %u", unsigned(m_modeJustChanged),
                            unsigned(m_spacingJustChanged), lineValid);
            m_lastSteerReady = 1;
        } else if (!ready && m_lastSteerReady != 0) {
            DebugHistoryLog(Periodic(), "DSGTE004, %u, %u, %u", unsigned(m_correctionOK), unsigned(capability),
                            unsigned(m_fieldTagJustChanged));
            DebugHistoryLog(Periodic(), "DSGTE005, %u, %u, %u", unsigned(m_modeJustChanged),
                            unsigned(m_spacingJustChanged), lineValid);
            m_lastSteerReady = 0;
        }
        writer.SetSteerReady(ready ? 1 : 0);
        m_fieldTagJustChanged = 0;
        m_modeJustChanged = 0;
        m_spacingJustChanged = 0;
        if (m_steerEnableReceived != 0)
            writer.SetSteerEnableReceived();
        m_steerEnableReceived = 0;
        // Packs both flags into one number: 0 for neither, 1 for active, 2 for enabled.
        writer.SetSteeringState(std::uint8_t(m_steeringActive + 2 * m_steeringEnabled));
        writer.SetGear(std::uint32_t(m_gear));

        const std::int32_t track = shared.GetTrackNumber();
        // A move from track 3 to 4 is reported, but not the first track after having none, nor a
        // change that was suppressed or made during a turn. The last number is updated in each of
        // these cases, so a change left out now is not reported later.
        if (track != m_lastTrackNumber) {
            if (m_lastTrackNumber != TrackAndErrorData::NO_TRACK && m_suppressTrackChange == 0 && m_trackingModeNumber != 6)
                writer.SetTrackChanged();
            m_lastTrackNumber = track;
        }
        // The suppression covers one message, whether or not the track changed in it.
        m_suppressTrackChange = 0;
        writer.SetGuidanceTrackDataValid(m_trackDataValid);
        if (m_trackDataValid == 0)
            DebugHistoryLog(Periodic(), "DSGTE006");
        writer.SetExteriorHeadlandPresent(m_exteriorHeadlandPresent);
        writer.SetExteriorBoundaryPresent(m_exteriorBoundaryPresent);
        writer.SetBoundariesChanged(m_boundariesChanged);
        // Reported once for each update of the boundaries.
        m_boundariesChanged = 0;
        writer.SetBoundaryTurnMode(m_trackingModeNumber == 6 ? 1 : 0);
        writer.SetTransitionRecords(m_transitionRecords);
        writer.SetCollisionRecord(&m_collisionRecord);
        writer.SetBoundaryTurnCount(std::uint32_t(m_boundaryTurnCount));
    }

    IPCDataObjectUpdateMessage update;
    // A copy is sent, so the message type can be altered below without changing the object's own
    // message.
    std::memcpy(&update, object->GetUpdateMessage(), sizeof update);
    static constexpr const char* kFailures[] = {
        "T&E Error: could not send MT_GUIDANCE_TRACK_DATA msg to Business Logic",
        "T&E Error: could not send MT_GUIDANCE_TRACK_DATA msg to Mapping Support",
        "T&E Error: could not send MT_GUIDANCE_TRACK_DATA msg to Turn Predictor",
        "T&E Error: could not send MT_GUIDANCE_TRACK_DATA msg to Tracking Tones",
        "T&E Error: could not send MT_GUIDANCE_TRACK_DATA msg to Network Access"};
    // The client number also picks the failure text, so the clients up to network access must stay
    // in the order of the texts. One failed send does not keep the others from getting theirs.
    for (std::uint32_t client = 0; client <= CLIENT_NETWORK_ACCESS; ++client) {
        ClientAssociation association(kClientIds[client]);
        if (association.SendMessage(&update, 0, 0) != SC_SUCCESS) {
            DebugHistoryLog(Log(), "%s", kFailures[client]);
            if (client == 1)
                DebugPrintf("%s\n", kFailures[client]);
        }
    }
    static constexpr struct {
        std::uint32_t type;
        const char* failure;
    } kPositions[] = {
        {MT_GUIDANCE_TRACK_POSITION, "T&E Error: could not send MT_GUIDANCE_TRACK_POSITION tractor msg to Network Access"},
        {MT_GUIDANCE_ALTERNATE_TRACK_POSITION,
         "T&E Error: could not send MT_GUIDANCE_ALTERNATE_TRACK_POSITION tractor msg to Network Access"},
        {MT_GUIDANCE_IG_CONTROL_DATA,
         "T&E Error: could not send MT_GUIDANCE_IG_CONTROL_DATA tractor msg to Network Access"}};
    ClientAssociation network(kClientIds[CLIENT_NETWORK_ACCESS]);
    for (const auto& position : kPositions) {
        // The same update is announced to network access under three more types, one after the
        // other; only the type in the header differs.
        update.BasicMessage.Header.MessageType = position.type;
        if (network.SendMessage(&update, 0, 0) != SC_SUCCESS)
            DebugHistoryLog(Log(), "%s", position.failure);
    }
}
