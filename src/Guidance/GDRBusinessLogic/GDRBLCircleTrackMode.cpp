/*
 * Lets the operator define, load, edit and save the circle that guidance follows, holding one
 * circle master and the tag of the catalog entry it belongs to. User interface events and messages
 * from track and error both act on that master, and the outcome goes out through the task. Loading
 * sets the tag before the master is filled, and the notifications and saves that follow rely on
 * the two matching. Driving a circle is a small state machine on m_definingByDriving: start and
 * stop send commands to track and error, and the fitted circle comes back later as MT_CIRCLE_DATA.
 */
#include "GDRBusinessLogic/GDRBLCircleTrackMode.hpp"

#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GDRBusinessLogic/GuidanceEventFields.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/CircleMasterReader.hpp"
#include "GuidanceData/CircleMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCDataObject.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

// The pages' circle events: doubles at 32 and 40, a byte at 32, a method at 56.
constexpr std::size_t kMethodOffset = 56;

// Circle statuses the master's own results do not cover.
constexpr std::uint32_t kDrivingAlready = 0;
constexpr std::uint32_t kNoGPS = 1;
constexpr std::uint32_t kDrivingStoppedNoGPS = 3;
constexpr std::uint32_t kNotLoaded = 7;
constexpr std::uint32_t kSaveFailed = 9;

using GuidanceEventFields::NameOf;
using GuidanceEventFields::TagOf;

}  // namespace

DebugHistory& GDRBLCircleTrackMode::DebugLog() { return BusinessLogicHistory("Business logic Debug Log Circle Mode"); }
DebugHistory& GDRBLCircleTrackMode::PeriodicLog()
{
    return BusinessLogicHistory("Business logic Periodic data Log Circle Mode");
}

GDRBLCircleTrackMode::GDRBLCircleTrackMode(GDRBusinessLogicTask* task)
    : m_task(task), m_circles(GuidanceLineKind::Circle, task, *this)
{
    DebugLog();
    PeriodicLog();
}

GDRBLCircleTrackMode::~GDRBLCircleTrackMode() { m_circles.ReleaseFieldItems(); }

bool GDRBLCircleTrackMode::IsCircleModified() { return CircleMasterReader(&m_circleMaster).IsChanged(); }

void GDRBLCircleTrackMode::Report(std::uint32_t status, std::uint32_t event, double value)
{
    m_task->SendUI_CircleTrackUpdate(m_circleMaster, status, event, value);
}

void GDRBLCircleTrackMode::ReportRecordState(std::uint32_t event, std::uint32_t status)
{
    m_task->SendUI_RecordStateMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, event, status);
}

// Gives 0.0 when the centre or the current position is not set, so a zero does not prove that the
// vehicle stands on the centre.
double GDRBLCircleTrackMode::DistanceFromCenter()
{
    CircleMasterReader reader(&m_circleMaster);
    if (!reader.IsCenterSet() || !m_task->GetPosition().IsLatLonSet())
        return 0.0;
    return reader.GetCenter().GetDistanceTo(m_task->GetPosition());
}

// ---- User interface events ----

void GDRBLCircleTrackMode::HandleUIEvent(const IPCMessage& m)
{
    const std::uint32_t event = At<std::uint32_t>(m, 20);
    switch (event) {
    case UI_CIRCLE_METHOD: CircleMasterWriter(&m_circleMaster).SetMethod(At<std::uint32_t>(m, kMethodOffset)); break;
    case UI_CIRCLE_LONGITUDE:
        Report(static_cast<std::uint32_t>(CircleMasterWriter(&m_circleMaster).SetCenterLongitude(At<double>(m, 32))),
               event);
        break;
    case UI_CIRCLE_LATITUDE:
        Report(static_cast<std::uint32_t>(CircleMasterWriter(&m_circleMaster).SetCenterLatitude(At<double>(m, 32))),
               event);
        break;
    case UI_CENTER_LATLONG: {
        // The inner braces end the writer's lifetime before Report passes the same master to the
        // task.
        std::uint32_t status = 0;
        {
            CircleMasterWriter writer(&m_circleMaster);
            status = static_cast<std::uint32_t>(writer.SetCenterLatLon(At<double>(m, 32), At<double>(m, 40)));
            // The method changes only once the centre is accepted; a refused pair leaves it as it
            // was and just reports the status.
            if (status == CIRCLE_SUCCESS)
                writer.SetMethod(CIRCLE_METHOD_CENTER_ENTRY);
        }
        Report(status, event);
        break;
    }
    case UI_ADD_TRACK: m_circles.CreateItem(NameOf(m)); break;
    case UI_SAVE_TRACK: SaveCircle(); break;
    case UI_DELETE_TRACK: m_circles.HandleDeleteRequest(TagOf(m)); break;
    // LoadCircle runs first, as an argument, so the notification already sees the new tag and the
    // new circle.
    case UI_CHANGE_TRACK: NotifyCircleChanged(UI_CHANGE_TRACK, LoadCircle(TagOf(m))); break;
    // The circle is emptied even without GPS; the status only tells the page about it.
    // m_currentTag stays, so a later save goes to the same catalog entry.
    case UI_EDIT_TRACK: {
        const std::uint32_t status = m_task->IsGPSInvalid() != 0 ? kNoGPS : std::uint32_t(CIRCLE_SUCCESS);
        m_circleMaster.Clear();
        m_task->SendCircleCenter(m_circleMaster);
        Report(status, event);
        break;
    }
    case UI_CANCEL_TRACK:
        // Driving ends before the circle is reloaded or deleted, so the flag is down and the stop
        // command sent by the time the master changes.
        StopDriving();
        if (At<std::uint8_t>(m, 32) == 1)
            NotifyCircleChanged(UI_CHANGE_TRACK, LoadCircle(m_currentTag));  // back to the stored circle
        else
            m_circles.HandleDeleteRequest(m_currentTag);  // the unfinished circle goes
        break;
    case UI_START_RECORDING: StartDriving(); break;
    case UI_STOP_RECORDING: StopDriving(); break;
    default: DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

// ---- Defining a circle by driving it ----

void GDRBLCircleTrackMode::StartDriving()
{
    std::uint32_t status = kDrivingAlready;
    // The running definition is tested before GPS: a second start while driving reports 0 and
    // sends no second command, even if GPS is invalid by then. An idle start without GPS reports 1
    // and leaves the flag and the method alone.
    if (m_definingByDriving != 0) {
        status = kDrivingAlready;
    } else if (m_task->IsGPSInvalid() != 0) {
        status = kNoGPS;
    } else {
        m_definingByDriving = 1;
        CircleMasterWriter(&m_circleMaster).SetMethod(CIRCLE_METHOD_DRIVING);
        m_task->SendBoolMessage(MT_CIRCLE_DEFINITION_DRIVING_COMMAND, true, GDRBusinessLogicTask::CLIENT_TRACK_ERROR);
        status = CIRCLE_SUCCESS;
    }
    ReportRecordState(UI_START_RECORDING, status);
}

// Does nothing when no definition is running, so cancel can call it freely. It reports nothing to
// the user interface itself; that happens in HandleCircleData when a differing circle arrives.
void GDRBLCircleTrackMode::StopDriving()
{
    if (m_definingByDriving == 0)
        return;
    m_definingByDriving = 0;
    m_task->SendBoolMessage(MT_CIRCLE_DEFINITION_DRIVING_COMMAND, false, GDRBusinessLogicTask::CLIENT_TRACK_ERROR);
}

// Matters only during a definition. Clearing the flag means that a later StopDriving sends no
// command, and the page learns of the end through the stop event with status 3.
void GDRBLCircleTrackMode::HandleNoGPS()
{
    if (m_definingByDriving == 0)
        return;
    m_definingByDriving = 0;
    m_task->SendCircleCenter(m_circleMaster);
    ReportRecordState(UI_STOP_RECORDING, kDrivingStoppedNoGPS);
}

// ---- The circle in use ----

std::uint32_t GDRBLCircleTrackMode::LoadCircle(const BDC_ERID& tag)
{
    // The tag is taken over before the load is tried and is kept if it fails, so the failure
    // notification names the circle that was asked for.
    m_currentTag = tag;
    // An undefined tag means no circle is chosen: an empty master counts as success, not as status
    // 7.
    if (tag.IsUndefined()) {
        m_circleMaster.Clear();
        return CIRCLE_SUCCESS;
    }
    // An entry that loads but has no centre is treated as not loaded, and the master is cleared so
    // that nothing of it stays in use.
    if (m_circles.LoadFromCatalog(tag, &m_circleMaster) && CircleMasterReader(&m_circleMaster).IsCenterSet())
        return CIRCLE_SUCCESS;
    m_circleMaster.Clear();
    return kNotLoaded;
}

// Call this after m_currentTag and the master are up to date, since all three messages are built
// from them: the centre, then the name and tag, then the details with the distance from the
// centre.
void GDRBLCircleTrackMode::NotifyCircleChanged(std::uint32_t event, std::uint32_t status)
{
    m_task->SendCircleCenter(m_circleMaster);
    const std::string name = m_circles.GetItemName(m_currentTag);
    m_task->SendUI_NameIdMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, event, status, m_currentTag, name.c_str());
    Report(status, UI_TRACK_DETAILS, DistanceFromCenter());
}

void GDRBLCircleTrackMode::SaveCircle()
{
    // A circle that Complete rejects never reaches the catalog, but its status is still sent, so
    // each save request gets an answer.
    std::uint32_t status = static_cast<std::uint32_t>(CircleMasterWriter(&m_circleMaster).Complete());
    if (status == CIRCLE_SUCCESS) {
        m_task->SetStoredCircleMethod(CircleMasterReader(&m_circleMaster).GetMethod());
        if (!m_circles.SaveToCatalog(m_currentTag, m_circleMaster))
            status = kSaveFailed;
    }
    NotifyCircleChanged(UI_SAVE_TRACK, status);
}

void GDRBLCircleTrackMode::Enter()
{
    if (m_task->GetAppsDataState() == ADAS_NO_DATA_LOADED)
        return;
    m_circles.ChooseLineInUse(CIRCLE_SUCCESS);
    // The tag is read after ChooseLineInUse returns, so a change made to it during that call
    // decides which circle is loaded.
    NotifyCircleChanged(UI_CHANGE_TRACK, LoadCircle(m_currentTag));
}

// ---- Messages from track and error ----

void GDRBLCircleTrackMode::ProcessMessage(const IPCMessage& m)
{
    switch (m.Type()) {
    case MT_CIRCLE_DEFINITION_STOP_READY:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_CIRCLE_DEFINITION_STOP_READY");
        m_task->SendUI_BoolMessage(MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_CIRCLE_DEFINITION_STOP_READY,
                                   At<std::uint8_t>(m, 20) != 0);
        break;
    case MT_CIRCLE_SAVE_STATUS:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_CIRCLE_SAVE_STATUS");
        HandleSaveStatus(m);
        break;
    case MT_CIRCLE_DATA:
        DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_CIRCLE_DATA");
        HandleCircleData(m);
        break;
    default: DebugHistoryLog(&DebugLog(), "ProcessMessage: unknown message received"); break;
    }
}

void GDRBLCircleTrackMode::HandleSaveStatus(const IPCMessage& m)
{
    const auto message = m.As<GuidanceMasterSaveStatusMessage>();
    if (message.Status != CIRCLE_SUCCESS)
        return;
    // Track and error changed the circle (a shift of its radius): keep its version.
    auto* theirs = dynamic_cast<CircleMaster*>(message.Master);
    // The cast yields null for a missing or foreign object, and the task's own master has nothing
    // to copy from itself.
    if (theirs == nullptr || theirs == &m_circleMaster)
        return;
    bool differs = false;
    {
        CircleMasterReader reader(theirs);
        // A circle without a centre is not adopted, which keeps an empty master from overwriting
        // the stored entry. An identical one is skipped too, sparing a catalog write.
        differs = reader.IsCenterSet() && reader.IsDifferent(m_circleMaster);
        if (differs)
            CircleMasterWriter(&m_circleMaster).CopyFrom(*theirs);
    }
    if (differs && !m_circles.SaveToCatalog(m_currentTag, m_circleMaster))
        DebugHistoryLog(&DebugLog(), "Unable to save circle \n");
}

void GDRBLCircleTrackMode::HandleCircleData(const IPCMessage& m)
{
    // The circle track and error fitted to the driven path. Without a circle
    // master of its own (a null or foreign object) it carries nothing to adopt.
    auto* theirs = dynamic_cast<CircleMaster*>(static_cast<IPCDataObject*>(m.As<GuidanceMasterMessage>().DataObject));
    if (theirs == nullptr || theirs == &m_circleMaster)
        return;
    bool differs = false;
    {
        CircleMasterReader reader(theirs);
        differs = reader.IsDifferent(m_circleMaster);
        if (differs)
            CircleMasterWriter(&m_circleMaster).CopyFrom(*theirs);
    }
    // The fitted circle is now in the master but not in the catalog; SaveCircle puts it there.
    // Data equal to the current circle produces no report.
    if (differs)
        Report(CIRCLE_SUCCESS, UI_STOP_RECORDING);
}

// ---- Saved settings and the apps data ----

void GDRBLCircleTrackMode::SetDefaults() { m_currentTag = BDC_ERID(); }
void GDRBLCircleTrackMode::LoadContext(const GuidanceContextData& context) { m_currentTag = context.circleId; }
void GDRBLCircleTrackMode::SaveContext(GuidanceContextData& context) const { context.circleId = m_currentTag; }

void GDRBLCircleTrackMode::AppsDataIsNotSafeToUse()
{
    // The field items are released and the tag reset together, so no tag from the old apps data is
    // left to look up. The master keeps its contents until a later load or edit replaces them.
    m_circles.ReleaseFieldItems();
    m_currentTag = BDC_ERID();
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse Circle  |");
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
}
