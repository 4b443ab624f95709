#include "GDRBusinessLogic/GDRBLStraightTrackMode.hpp"

#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GDRBusinessLogic/BusinessLogicHistory.hpp"
#include "GDRBusinessLogic/GDRBusinessLogicTask.hpp"
#include "GDRBusinessLogic/GuidanceEventFields.hpp"
#include "GuidanceData/MessageField.hpp"
#include "GDRBusinessLogic/GuidanceContextData.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GuidanceData/ABLineMasterReader.hpp"
#include "GuidanceData/ABLineMasterWriter.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCAppsDataStatusTaskBase.hpp"
#include "IPC/AppsDataAvailability.hpp"
#include "IPC/IPCMessage.hpp"

namespace {

// The five positions of the automatic B point are averaged with equal weights.
constexpr double kAutoBWeight = 0.2;
constexpr std::uint32_t kAutoBFurtherPoints = 4;

// The pages' event record: a method at 80 (a line's tag and name where the
// name-and-id layout has them).
constexpr std::size_t kMethodOffset = 80;

using GuidanceEventFields::NameOf;
using GuidanceEventFields::TagOf;

}  // namespace

DebugHistory& GDRBLStraightTrackMode::DebugLog() { return BusinessLogicHistory("Business logic Debug Log Straight Mode"); }
DebugHistory& GDRBLStraightTrackMode::PeriodicLog()
{
    return BusinessLogicHistory("Business logic Periodic data Log Straight Mode");
}

GDRBLStraightTrackMode::GDRBLStraightTrackMode(GDRBusinessLogicTask* task)
    : m_task(task), m_lines(GuidanceLineKind::ABLine, task, *this)
{
    DebugLog();
    PeriodicLog();
}

GDRBLStraightTrackMode::~GDRBLStraightTrackMode() { m_lines.ReleaseFieldItems(); }

bool GDRBLStraightTrackMode::IsLineModified() { return ABLineMasterReader(&m_abLineMaster).IsChanged(); }

void GDRBLStraightTrackMode::Report(std::uint32_t status, std::uint32_t event, double value)
{
    m_task->SendUI_StraightTrackUpdate(m_abLineMaster, status, event, value);
}

void GDRBLStraightTrackMode::ResetAutoB()
{
    m_autoBState = 0;
    m_autoBRequested = 0;
    m_searchCycles = 0;
}

void GDRBLStraightTrackMode::ClearLine() { m_abLineMaster.Clear(); }

double GDRBLStraightTrackMode::DistanceFromA()
{
    ABLineMasterReader reader(&m_abLineMaster);
    if (!reader.IsLineValid() || !m_task->GetPosition().IsLatLonSet())
        return 0.0;
    return reader.GetAPoint().GetDistanceTo(m_task->GetPosition());
}

std::uint32_t GDRBLStraightTrackMode::CheckAutoBDistance(double& distance)
{
    const GPSPosition a = ABLineMasterReader(&m_abLineMaster).GetAPoint();
    const GPSPosition& here = m_task->GetPosition();
    distance = 0.0;
    if (!a.IsLatLonSet() || !here.IsLatLonSet())
        return ABLINE_SAVE_ERROR_INVALID_LINE;
    distance = a.GetDistanceTo(here);
    return distance > AUTO_B_DISTANCE ? ABLINE_SAVE_SUCCESS : ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE;
}

void GDRBLStraightTrackMode::Changed(std::uint32_t status, std::uint32_t method, std::uint32_t event)
{
    if (status == ABLINE_SAVE_SUCCESS) {
        ABLineMasterWriter(&m_abLineMaster).SetMethod(method);
        ResetAutoB();
    }
    Report(status, event);
}

// ---- User interface events ----

void GDRBLStraightTrackMode::HandleUIEvent(const IPCMessage& m)
{
    const std::uint32_t event = m.Word(20);
    const bool noGPS = m_task->IsGPSInvalid() != 0;
    switch (event) {
    case UI_A_POINT: {
        std::uint32_t status = ABLINE_SAVE_ERROR_NO_GPS;
        if (noGPS) {
            ResetAutoB();
        } else {
            status = ABLineMasterWriter(&m_abLineMaster).SetAPoint(m_task->GetPosition());
            if (status == ABLINE_SAVE_SUCCESS) {
                m_autoBState = 1;
                m_autoBRequested = 0;
            }
        }
        Report(status, event);
        break;
    }
    case UI_B_POINT:
        if (noGPS) {
            ResetAutoB();
            Report(ABLINE_SAVE_ERROR_NO_GPS, event);
        } else {
            Changed(ABLineMasterWriter(&m_abLineMaster).SetBPoint(m_task->GetPosition()), ABLINE_METHOD_B_POINT, event);
        }
        break;
    case UI_HEADING:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetHeading(static_cast<float>(At<double>(m, 32))),
                ABLINE_METHOD_HEADING, event);
        break;
    case UI_ABLINE_METHOD: ABLineMasterWriter(&m_abLineMaster).SetMethod(At<std::uint32_t>(m, kMethodOffset)); break;
    case UI_A_LATITUDE:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetALatitude(At<double>(m, 32)), ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_A_LONGITUDE:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetALongitude(At<double>(m, 32)), ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_B_LATITUDE:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetBLatitude(At<double>(m, 32)), ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_B_LONGITUDE:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetBLongitude(At<double>(m, 32)), ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_A_LATLONG:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetAPointLatLon(At<double>(m, 32), At<double>(m, 40)),
                ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_B_LATLONG:
        Changed(ABLineMasterWriter(&m_abLineMaster).SetBPointLatLon(At<double>(m, 32), At<double>(m, 40)),
                ABLINE_METHOD_MANUAL_ENTRY, event);
        break;
    case UI_AUTO_B_POINT:
        if (noGPS) {
            ResetAutoB();
            Report(ABLINE_SAVE_ERROR_NO_GPS, event);
        } else {
            m_autoBRequested = 1;
            Report(ABLINE_SAVE_SUCCESS, event);
        }
        break;
    case UI_ADD_TRACK:
        m_lines.CreateItem(NameOf(m));
        m_task->SetABLineCurrentTrackChange(1);
        break;
    case UI_SAVE_TRACK: SaveLine(); break;
    case UI_DELETE_TRACK:
        m_lines.HandleDeleteRequest(TagOf(m));
        m_task->SetABLineCurrentTrackChange(0);
        break;
    case UI_CHANGE_TRACK:
        NotifyLineChanged(UI_CHANGE_TRACK, LoadLine(TagOf(m)));
        m_task->SetABLineCurrentTrackChange(1);
        break;
    case UI_EDIT_TRACK: {
        std::uint32_t status = ABLINE_SAVE_SUCCESS;
        if (noGPS) {
            ResetAutoB();
            status = ABLINE_SAVE_ERROR_NO_GPS;
        }
        m_abLineMaster.Clear();
        m_task->SendABLineData(m_abLineMaster);
        m_task->ClearTrackChange();
        Report(status, event);
        m_task->SetABLineCurrentTrackChange(1);
        break;
    }
    case UI_CANCEL_TRACK:
        ResetAutoB();
        if (At<std::uint8_t>(m, 32) == 1)
            NotifyLineChanged(UI_CHANGE_TRACK, LoadLine(m_currentTag));  // back to the stored line
        else
            m_lines.HandleDeleteRequest(m_currentTag);  // the unfinished line goes
        break;
    default: DebugHistoryLog(&DebugLog(), "Error: unknown UI event type\n"); break;
    }
}

// ---- The automatic B point ----

void GDRBLStraightTrackMode::HandleTrackData(double latitude, double longitude)
{
    if (m_autoBState == 1) {
        DebugHistoryLog(&PeriodicLog(), "Searching for B point");
        double distance = 0.0;
        const std::uint32_t result = CheckAutoBDistance(distance);
        Report(result == ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE ? std::uint32_t(ABLINE_SAVE_ERROR_B_DISTANCE_NOT_MET) : result,
               UI_AUTO_B_DISTANCE, AUTO_B_DISTANCE - distance);
        if (m_autoBRequested == 0)
            return;
        if (result == ABLINE_SAVE_SUCCESS) {
            m_latitudeSum = latitude;
            m_longitudeSum = longitude;
            m_pointsToCapture = kAutoBFurtherPoints;
            m_autoBState = 2;
        }
        if (m_searchCycles > AUTO_B_SEARCH_LIMIT) {
            ResetAutoB();
            Report(ABLINE_SAVE_ERROR_TIMEOUT, UI_AUTO_B_ERROR, AUTO_B_DISTANCE - distance);
        } else {
            ++m_searchCycles;
        }
        return;
    }
    if (m_autoBState != 2)
        return;
    double distance = 0.0;
    const std::uint32_t result = CheckAutoBDistance(distance);
    if (result == ABLINE_SAVE_SUCCESS && m_pointsToCapture > 0) {
        DebugHistoryLog(&PeriodicLog(), "captured point %d", static_cast<int>(m_pointsToCapture));
        --m_pointsToCapture;
        m_latitudeSum += latitude;
        m_longitudeSum += longitude;
    } else if (result == ABLINE_SAVE_SUCCESS) {
        DebugHistoryLog(&PeriodicLog(), "all points captured");
        m_latitudeSum *= kAutoBWeight;
        m_longitudeSum *= kAutoBWeight;
        GPSPosition b(GPSPosition::UNITS_MILLIMETRES);
        b.SetLatitude(m_latitudeSum);
        b.SetLongitude(m_longitudeSum);
        DebugHistoryLog(&DebugLog(), "Calculated average B point lat: %d.%07u, long: %d.%07u",
                        DoubleIntegerPart(m_latitudeSum), DoubleFractionE7(m_latitudeSum),
                        DoubleIntegerPart(m_longitudeSum), DoubleFractionE7(m_longitudeSum));
        ABLineMasterWriter writer(&m_abLineMaster);
        const std::uint32_t status = writer.SetBPoint(b);
        ResetAutoB();
        writer.SetMethod(ABLINE_METHOD_AUTOMATIC_B);
        Report(status, UI_AUTO_B_POINT_SET, AUTO_B_DISTANCE - distance);
    } else if (result == ABLINE_SAVE_ERROR_B_PT_TOO_CLOSE) {
        DebugHistoryLog(&PeriodicLog(), "point too close, reset");
        m_autoBState = 1;
    } else {
        ResetAutoB();
        Report(result, UI_AUTO_B_ERROR);
    }
}

void GDRBLStraightTrackMode::HandleNoGPS()
{
    if (m_autoBState == 0)
        return;
    ResetAutoB();
    Report(ABLINE_SAVE_ERROR_NO_GPS, UI_AUTO_B_DISTANCE);
}

// ---- The line in use ----

std::uint32_t GDRBLStraightTrackMode::LoadLine(const BDC_ERID& tag)
{
    m_currentTag = tag;
    if (tag.IsUndefined()) {
        m_abLineMaster.Clear();
        return ABLINE_SAVE_SUCCESS;
    }
    if (m_lines.LoadFromCatalog(tag, &m_abLineMaster) && ABLineMasterReader(&m_abLineMaster).IsLineValid())
        return ABLINE_SAVE_SUCCESS;
    m_abLineMaster.Clear();
    return ABLINE_SAVE_ERROR_SET_DATA_INVALID;
}

void GDRBLStraightTrackMode::NotifyLineChanged(std::uint32_t event, std::uint32_t status)
{
    m_task->SendABLineTagIDMessage(m_currentTag);
    m_task->SendABLineData(m_abLineMaster);
    m_task->ClearTrackChange();
    const std::string name = m_lines.GetItemName(m_currentTag);
    m_task->SendUI_NameIdMessage(MT_GDR_UI_UPDATE_STRAIGHT_COMP, event, status, m_currentTag, name.c_str());
    Report(status, UI_TRACK_DETAILS, DistanceFromA());
}

void GDRBLStraightTrackMode::SaveLine()
{
    std::uint32_t status = static_cast<std::uint32_t>(ABLineMasterWriter(&m_abLineMaster).Complete());
    if (status == ABLINE_SAVE_SUCCESS) {
        m_task->SetStoredABLineMethod(ABLineMasterReader(&m_abLineMaster).GetMethod());
        if (!m_lines.SaveToCatalog(m_currentTag, m_abLineMaster))
            status = ABLINE_SAVE_ERROR_INTERNAL;
        m_task->SetABLineCurrentTrackChange(0);
    } else {
        DebugHistoryLog(&DebugLog(), "Error in completing AB Line on save: %s\nAB Line not saved\n",
                        m_task->Names().ABLineSaveStatusName(static_cast<std::int32_t>(status)));
    }
    NotifyLineChanged(UI_SAVE_TRACK, status);
}

void GDRBLStraightTrackMode::Enter()
{
    if (m_task->GetAppsDataState() == ADAS_NO_DATA_LOADED)
        return;
    m_lines.ChooseLineInUse(ABLINE_SAVE_SUCCESS);
    NotifyLineChanged(UI_CHANGE_TRACK, LoadLine(m_currentTag));
}

// ---- Messages ----

void GDRBLStraightTrackMode::ProcessMessage(const IPCMessage& m)
{
    if (m.Type() != MT_AB_LINE_SAVE_STATUS) {
        DebugHistoryLog(&DebugLog(), "ProcessMessage: unknown message received");
        return;
    }
    HandleSaveStatus(m);
}

void GDRBLStraightTrackMode::HandleSaveStatus(const IPCMessage& m)
{
    const auto message = m.As<GuidanceMasterSaveStatusMessage>();
    std::uint32_t status = static_cast<std::uint32_t>(message.Status);
    DebugHistoryLog(&DebugLog(), "ProcessMessage: MT_AB_LINE_SAVE_STATUS");
    DebugHistoryLog(&DebugLog(), "Status message received from Track&Error: %s\n",
                    m_task->Names().ABLineSaveStatusName(message.Status));
    if (status != ABLINE_SAVE_SUCCESS) {
        Report(ABLINE_SAVE_STATUS_UNKNOWN, UI_TRACK_DETAILS, DistanceFromA());
        return;
    }
    // Track and error changed the line (a shift): keep its version.
    auto* theirs = dynamic_cast<ABLineMaster*>(message.Master);
    if (theirs != nullptr && theirs != &m_abLineMaster) {
        bool differs = false;
        {
            // Copied under its reader: track and error may shift it meanwhile.
            ABLineMasterReader reader(theirs);
            differs = reader.IsLineValid() && reader.IsDifferent(m_abLineMaster);
            if (differs)
                ABLineMasterWriter(&m_abLineMaster).CopyFrom(*theirs);
        }
        if (differs && !m_lines.SaveToCatalog(m_currentTag, m_abLineMaster)) {
            DebugHistoryLog(&DebugLog(), "Unable to save AB Line \n");
            status = ABLINE_SAVE_ERROR_INTERNAL;
        }
    }
    Report(status, UI_TRACK_DETAILS, DistanceFromA());
}

// ---- Saved settings and the apps data ----

void GDRBLStraightTrackMode::SetDefaults() { m_currentTag = BDC_ERID(); }
void GDRBLStraightTrackMode::LoadContext(const GuidanceContextData& context) { m_currentTag = context.abLineId; }
void GDRBLStraightTrackMode::SaveContext(GuidanceContextData& context) const { context.abLineId = m_currentTag; }

void GDRBLStraightTrackMode::AppsDataIsNotSafeToUse()
{
    m_lines.ReleaseFieldItems();
    m_currentTag = BDC_ERID();
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
    DebugHistoryLog(&DebugLog(), "|  Guidance Business Logic Task AppsDataIsNotSafeToUse Straight  |");
    DebugHistoryLog(&DebugLog(), "+----------------------------------------------------------------+");
}
