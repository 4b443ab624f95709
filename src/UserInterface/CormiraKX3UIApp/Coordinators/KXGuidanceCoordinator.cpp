/*
 * Carries the operator's guidance actions to the business logic and shows the state it reports
 * back. Actions become messages on a queue that is looked up by name on first use; they change
 * nothing in the data model here, which follows the reports. Incoming messages go through
 * ProcessMessage to the data model first and then to the steering models, and the Update and
 * Refresh methods read those models to set icons, texts and pages. The row chosen on the track
 * selection page decides the message type of the track commands, so that page is shared state for
 * much of the sending code.
 */
#include "CormiraKX3UIApp/Coordinators/KXGuidanceCoordinator.hpp"

#include <array>
#include <cstring>

#include "BDC/BDC_ERID.hpp"
#include "BDC/BDC_NameIDPair.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "GPSDecode/GPSDecodeMessages.hpp"
#include "GuidanceData/GuidanceMessageSender.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/GuidanceTypes.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "SpatialCatalog/SpatialCatalogManager.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

// The ids are not queue handles: FindQueue turns them into object names and looks those up.
constexpr IPCId_T kBusinessLogicQueue = 0x04030001;  // "GdBusinessLogicQ"
constexpr IPCId_T kGPSDecodeQueue = 0x04010008;      // "AcGpsDecodeQ"
// Messages wait for room in the business logic's queue, as the operator's
// action must not be lost; the queue is drained far faster than anyone taps.
constexpr std::int32_t kWaitForever = -1;
constexpr std::uint32_t kNoFlags = 0;

constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNoButton = 0xFFFF;

// The setting the business logic resets all advanced settings with.
constexpr std::uint32_t kAdvancedSettingsDefaults = 256;
// The direction value that asks a steering kit to turn its direction round.
constexpr std::uint16_t kToggleDirection = 3;
constexpr std::int32_t kQJUDirectionSetting = 54;
constexpr std::int32_t kCompQJDirectionSetting = 18;
// The GPS data model's unknown direction of travel.
constexpr std::int32_t kDirectionUnknown = 3;

// The mode list of the track selection page, in the order it shows them.
struct ModeRow {
    // The mode is the value sent when the operator changes mode; the type is the message type that
    // carries track commands for the same row.
    std::int32_t mode;
    std::uint32_t type;
};
// The index is the row number on the page, so the order is part of the contract. Row 3, for
// instance, gives TRACKING_MODE_CURVED_TRACK and MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP; moving an
// entry would send commands for the wrong kind of track.
constexpr ModeRow kModeRows[] = {
    {TRACKING_MODE_OFF, MT_GDR_UI_UPDATE_TRACKMODEOFF_COMP},
    {TRACKING_MODE_STRAIGHT_TRACK, MT_GDR_UI_UPDATE_STRAIGHT_COMP},
    {TRACKING_MODE_AB_CURVES, MT_GDR_UI_UPDATE_ABCURVE_COMP},
    {TRACKING_MODE_CURVED_TRACK, MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP},
    {TRACKING_MODE_CIRCLE_TRACK, MT_GDR_UI_UPDATE_CIRCLE_COMP},
    {TRACKING_MODE_ROW_FINDER, MT_GDR_UI_UPDATE_ROWFINDER_COMP},
};

// The business logic's history, found by name: a failed read of a field's
// lines is logged beside the business logic's own reads of them.
DebugHistory* BusinessLogicDebugLog()
{
    // The first history with the name wins, and null comes back if none has it.
    // GetTracksForSelectedMode hands the result to the catalog unchanged.
    DebugHistory* found = nullptr;
    DebugHistoryWithListOfAll([&found](const std::vector<DebugHistory*>& all) {
        for (DebugHistory* history : all)
            if (found == nullptr && history != nullptr &&
                std::strcmp(history->GetName(), "Business logic Debug Log") == 0)
                found = history;
    });
    return found;
}

// A row outside the table, negative ones included, falls back to row 0, tracking off, so callers
// need no range check of their own.
const ModeRow& RowOf(std::int32_t row)
{
    return row >= 0 && row < static_cast<std::int32_t>(std::size(kModeRows)) ? kModeRows[row] : kModeRows[0];
}

// The string objects of the steering unit's exit codes 0 to 82.
constexpr std::array<std::uint16_t, KXGuidanceCoordinator::kExitCodeCount> kExitCodeTexts = [] {
    // Built at compile time with the exit code as index: 41 listed texts for codes 0 to 40, then
    // runs of consecutive objects. A surplus entry would write outside the array and stop the
    // build.
    std::array<std::uint16_t, KXGuidanceCoordinator::kExitCodeCount> texts{};
    constexpr std::uint16_t first[] = {1691, 1693, 1697, 1699, 1703, 1705, 1709, 1711, 2396, 1717, 1721,
                                       1723, 1727, 1729, 1733, 1735, 1739, 1741, 1745, 1747, 1751, 1753,
                                       1757, 1759, 1764, 1769, 1774, 1779, 1784, 1789, 1794, 1799, 1804,
                                       1809, 1814, 1819, 1687, 1997, 1999, 2003, 5568};
    std::size_t at = 0;
    for (std::uint16_t text : first)
        texts[at++] = text;
    // Codes 41 to 61 take 21 consecutive objects, so code 50 gives 5590.
    for (std::uint16_t text = 5581; text <= 5601; ++text)
        texts[at++] = text;
    // Codes 62 and 63 stand outside both runs and must be placed between them.
    texts[at++] = 1685;
    texts[at++] = 5602;
    // Codes 64 to 82 take 19 consecutive objects, so code 70 gives 7646.
    for (std::uint16_t text = 7640; text <= 7658; ++text)
        texts[at++] = text;
    return texts;
}();
// Pins entries at the joins and at the end. A text added or dropped further up shifts the later
// ones and fails here, instead of showing wrong reasons to the operator.
static_assert(kExitCodeTexts[8] == 2396 && kExitCodeTexts[40] == 5568 && kExitCodeTexts[61] == 5601 &&
              kExitCodeTexts[62] == 1685 && kExitCodeTexts[63] == 5602 && kExitCodeTexts[82] == 7658);

struct HelpPopup {
    std::uint16_t mask;
    const char* name;
};
constexpr HelpPopup kHelpPopups[] = {
    {4723, "LineSensitivityHeadingHelpPopUp"},  {4724, "HeadingCorrectionHelpPopUp"},
    {4722, "LineSensitivityTrackingHelpPopUp"}, {4725, "SteeringWheelSpeedHelpPopUp"},
    {4721, "CurveSensitivityHelpPopUp"},        {4703, "AcquireSensitivityPopUp"},
};

// The toggle carries nothing after its header; the body goes zeroed so no
// stack bytes leave the task.
struct ToggleVehicleDirectionMessage {
    IPCMessageHeader Header;
    std::uint8_t Unread[44];
};
static_assert(sizeof(ToggleVehicleDirectionMessage) == 64);

// Zero in the cache means not found yet, so the lookup is repeated at each call until the queue
// exists; after that the handle is reused without another lookup.
std::uint32_t FindQueue(IPCId_T id, std::uint32_t& cached)
{
    if (cached == 0)
        cached = MsgQFindByName(IPCGetObjectName(id));
    return cached;
}

// May be null, so every caller in this file tests the result before using it.
KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

}  // namespace

// Besides creating the pages, the constructor fills the tables that the rest of the class relies
// on: which screen objects belong to each indicator value, and which event stands for each setting
// of the two steering kits.
KXGuidanceCoordinator::KXGuidanceCoordinator(UIHandlerRouter* router)
    : m_helmsureStatus(kNoSteeringUnit),
      m_transmissionMode(3),
      m_directionChange(3),
      m_dataModel(*this),
      m_qjuModel(router),
      m_compQJModel(router),
      m_advancedModel(router),
      m_homePageSoftKeyMask(router),
      m_messageControl(router),
      m_pieControl(router),
      m_steerSensitivity(router),
      m_headingErrorMeter(router),
      m_helmsureIntegratedSettings(router),
      m_qjuSettings1(router),
      m_qjuSettings2(router),
      m_advancedSettings1(router),
      m_advancedSettings2(router),
      m_compQJSettings(router),
      m_curveTrackSettings(router),
      m_curveTrackSettings2(router),
      m_enterAPoint(router),
      m_enterBPoint(router),
      m_enterCenterPoint(router),
      m_enterHeading(router),
      m_generalSettings1(router),
      m_generalSettings2(router),
      m_guidanceSettings(router),
      m_trackSelection(router),
      m_shiftTrack(router),
      m_helmsureDisabledPopup(router, "HelmsureDisabledPopup", 2321, 2324, kAccept, kNoButton, kNoButton),
      m_invalidTrackPopup(router, "InvalidTrackPopup", 2329, 2332, kAccept, kNoButton, kNoButton),
      m_adaptiveCurveDisabledPopup(router, "AdaptiveCurveRecordingDisabledPopup", 5712, 5713,
                                   KXInteractivePopupPage::kCurveTrackSettings,
                                   KXInteractivePopupPage::kCurveTrackSettingsButton, 5939),
      m_lowMemoryAlarm(router, "LowMemoryAlarm", 1075, 1130, 64, kAccept, kNoButton, kNoButton),
      m_noMemoryAlarm(router, "NoMemoryAlarm", 5913, 1131, 64, kAccept, kNoButton, kNoButton),
      m_overwriteExistingTrack(router),
      m_clearAdaptiveCurveData(router),
      m_deleteTrack(router)
{
    // The vector owns the calibration pages and lets closing, refreshing and updating treat them
    // alike; a page added here is covered by those loops without further changes.
    m_compQJCalibrationPages.push_back(std::make_unique<KXCompQJCalibrationStatus>(router));
    m_compQJCalibrationPages.push_back(std::make_unique<KXCompQJValveCalibration1>(router));
    m_compQJCalibrationPages.push_back(std::make_unique<KXCompQJValveCalibration2>(router));
    m_compQJCalibrationPages.push_back(std::make_unique<KXCompQJWASCalibration1>(router));
    // These three steps differ just in mask, name and command, so they share one class.
    constexpr struct {
        std::uint16_t mask;
        const char* name;
        std::uint32_t command;
    } kWASSteps[] = {{6062, "KXCompQJWASCalibration2", 2},
                     {6069, "KXCompQJWASCalibration3", 3},
                     {6070, "KXCompQJWASCalibration4", 4}};
    for (const auto& step : kWASSteps)
        m_compQJCalibrationPages.push_back(
            std::make_unique<KXCompQJWASCalibrationStep>(router, step.mask, step.name, step.command));
    m_compQJCalibrationPages.push_back(std::make_unique<KXCompQJWASCalibration5>(router));
    for (const HelpPopup& popup : kHelpPopups)
        m_helpPopups.push_back(
            std::make_unique<UIPopupPage>(router, popup.mask, popup.name, kAccept, kNoButton, kNoButton));

    // The run page's steering panel per steering software type: its pointer
    // shows the vehicle type field of that kind of unit (the one the value
    // refresh of the steering pages writes); 254 is no steering unit at all.
    struct PieRow {
        // The value is the software type that UpdateHelmsureStatus sets for the kit it finds.
        // Types 0 and 1 share the same vehicle type field.
        std::int32_t value;
        std::uint16_t vehicleType;
    };
    constexpr PieRow kPie[] = {{kNoSteeringUnit, 0xFFFF}, {255, 2252}, {1, 2834}, {0, 2834}, {16, 5814}};
    for (const PieRow& row : kPie) {
        m_helmsureStatus.AddNumericValue(row.value, 5890, row.vehicleType);
        // Every value names these three objects, either to show or to hide, so none depends on
        // what the value before it left on the screen.
        for (std::uint16_t object : {4542, 4543, 2833}) {
            if (row.value == kNoSteeringUnit)
                m_helmsureStatus.AddHideObject(row.value, object);
            else
                m_helmsureStatus.AddShowObject(row.value, object);
        }
    }
    constexpr std::uint16_t kTransmissionTexts[] = {2381, 4273, 4274, 4275};
    // Value 0 shows 5834 and hides 5838, value 1 does the reverse, and 2 and 3 hide both. Value 3
    // is also what UpdateTransmissionModeIndicator sets when no kit is present.
    for (std::int32_t value = 0; value < 4; ++value) {
        m_transmissionMode.AddVariableReference(value, 2379, kTransmissionTexts[value]);
        if (value == 0)
            m_transmissionMode.AddShowObject(value, 5834);
        else
            m_transmissionMode.AddHideObject(value, 5834);
        if (value == 1)
            m_transmissionMode.AddShowObject(value, 5838);
        else
            m_transmissionMode.AddHideObject(value, 5838);
    }
    // Value 3, used when there is no kit, hides 5833 and disables 5804. Value 0 shows the first
    // but keeps the second disabled, and value 1 shows and enables them.
    m_directionChange.AddHideObject(3, 5833);
    m_directionChange.AddDisableObject(3, 5804);
    m_directionChange.AddShowObject(0, 5833);
    m_directionChange.AddDisableObject(0, 5804);
    m_directionChange.AddShowObject(1, 5833);
    m_directionChange.AddEnableObject(1, 5804);
    // Set after the entries have been added, so that the hide entries for a missing steering unit
    // are there to be applied.
    m_helmsureStatus.SetValue(kNoSteeringUnit);

    // Maps the kit's setting number to the event the business logic expects. A setting missing
    // here would go out as UI_EVENT_NULL through RequestSettingChange.
    m_qjuEvents = {
        {1, UI_QJ_VEHICLE_TYPE},
        {2, UI_QJ_OPERATOR_PRESENCE},
        {5, UI_QJU_TURNMOTORCOMMAND},
        {6, UI_QJU_STEERING_WHEEL_SPEED},
        {9, UI_QJU_ACQUIRE_SENSITIVITY},
        {12, UI_QJU_LINE_SENSITIVITY_TRACKING},
        {15, UI_QJU_LINE_SENSITIVITY_HEADING},
        {18, UI_QJU_CURVE_SENSITIVITY},
        {21, UI_QJ_SKYVANE_HEIGHT},
        {24, UI_QJ_SKYVANE_FORE_AFT},
        {27, UI_QJU_STEER_PLAY},
        {30, UI_QJU_ASYMMETRIC_STEERING_RATIO},
        {kQJUDirectionSetting, UI_QJ_SET_DIRECTION},
    };
    // The numbering is this kit's own and must not be mixed with the map above: setting 2 is the
    // vehicle type here but operator presence there, and 18 is the direction here but curve
    // sensitivity there.
    m_compQJEvents = {
        {2, UI_QJ_VEHICLE_TYPE},
        {3, UI_QJ_OPERATOR_PRESENCE},
        {4, UI_QJ_SKYVANE_HEIGHT},
        {7, UI_QJ_SKYVANE_FORE_AFT},
        {10, UI_COMP_QJ_STEER_OVERRIDE},
        {17, UI_COMP_QJ_WAS_TYPE},
        {kCompQJDirectionSetting, UI_QJ_SET_DIRECTION},
    };
}

KXGuidanceCoordinator::~KXGuidanceCoordinator() = default;

// Sending

std::uint32_t KXGuidanceCoordinator::BusinessLogicQueue()
{
    return FindQueue(kBusinessLogicQueue, m_businessLogicQueue);
}
std::uint32_t KXGuidanceCoordinator::GPSDecodeQueue() { return FindQueue(kGPSDecodeQueue, m_gpsDecodeQueue); }

// Hands the result back unchanged, so it can wrap a send as a plain statement or serve as a
// condition, as in ClearAdaptiveCurveData.
bool KXGuidanceCoordinator::Logged(bool sent, const char* failure)
{
    if (!sent)
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "%s\n", failure);
    return sent;
}

// Like the other short send helpers, this waits for room in the queue and logs nothing; the caller
// reports a failure with a text that names the operation.
bool KXGuidanceCoordinator::SendEvent(std::uint32_t type, std::uint32_t event)
{
    return GuidanceMessageSender::SendUInt32Message(BusinessLogicQueue(), type, event, kWaitForever, kNoFlags);
}

bool KXGuidanceCoordinator::SendByte(std::uint32_t type, std::uint32_t event, std::uint8_t value)
{
    return GuidanceMessageSender::SendEventUInt8Message(BusinessLogicQueue(), type, event, 0, value, kWaitForever,
                                                        kNoFlags);
}

bool KXGuidanceCoordinator::SendDouble(std::uint32_t type, std::uint32_t event, double value)
{
    return GuidanceMessageSender::SendEventFloat64Message(BusinessLogicQueue(), type, event, 0, value, kWaitForever,
                                                          kNoFlags);
}

bool KXGuidanceCoordinator::SendNameId(std::uint32_t type, std::uint32_t event, const BDC_ERID& id,
                                       const std::string& name)
{
    return GuidanceMessageSender::SendEventNameIdMessage(BusinessLogicQueue(), type, event, 0, id, name.c_str(),
                                                         kWaitForever, kNoFlags);
}

std::int32_t KXGuidanceCoordinator::TrackingModeOfRow(std::int32_t row) { return RowOf(row).mode; }
std::uint32_t KXGuidanceCoordinator::MessageTypeOfRow(std::int32_t row) { return RowOf(row).type; }

// Follows the row selected on the page, not the mode that the data model reports as active. With
// row 0 selected, commands go out under the type for tracking off.
std::uint32_t KXGuidanceCoordinator::SelectedTrackType() const
{
    return MessageTypeOfRow(m_trackSelection.GetModeRow());
}

// Asks for the deletion by id and name; no list is changed here.
void KXGuidanceCoordinator::DeleteSelectedTrack()
{
    const BDC_NameIDPair& track = m_trackSelection.GetSelectedTrack();
    Logged(SendNameId(SelectedTrackType(), UI_DELETE_TRACK, track.GetID(), track.GetName()),
           "KXGuidanceCoordinator::DeleteSelectedTrack(): ERROR sending UI_DELETE_TRACK message!");
}

// Translates the setting number through the given map and sends the new value. The result tells
// whether the message was sent, not whether the steering unit took the value over. For example,
// setting 54 with value 3 in m_qjuEvents becomes UI_QJ_SET_DIRECTION with 3.
bool KXGuidanceCoordinator::RequestSettingChange(std::map<std::int32_t, std::int32_t>& events, std::int32_t type,
                                                 std::uint16_t value, const char* failure)
{
    // A type without an entry gains one of UI_EVENT_NULL, as the steering
    // models expect every type they ask for to be known afterwards.
    const std::uint32_t event = static_cast<std::uint32_t>(events[type]);
    return Logged(GuidanceMessageSender::SendEventUInt16Message(BusinessLogicQueue(), MT_GDR_UI_UPDATE_HELMSURE_COMP,
                                                                event, 0, value, kWaitForever, kNoFlags),
                  failure);
}

bool KXGuidanceCoordinator::RequestQJUSettingChange(std::int32_t type, std::uint16_t value)
{
    return RequestSettingChange(m_qjuEvents, type, value,
                                "KXGuidanceCoordinator::RequestQJUSettingChange(): ERROR sending "
                                "MT_GDR_UI_UPDATE_HELMSURE_COMP -eventType message!");
}

bool KXGuidanceCoordinator::RequestCompQJSettingChange(std::int32_t type, std::uint16_t value)
{
    return RequestSettingChange(m_compQJEvents, type, value,
                                "KXGuidanceCoordinator::RequestCompQJSettingChange(): ERROR sending "
                                "MT_GDR_UI_UPDATE_HELMSURE_COMP -eventType message!");
}

void KXGuidanceCoordinator::SendShiftStateChange(std::int32_t state)
{
    Logged(GuidanceMessageSender::SendEventUInt32Message(BusinessLogicQueue(), MT_GDR_UI_UPDATE, UI_SHIFT_STATE, 0,
                                                         static_cast<std::uint32_t>(state), kWaitForever, kNoFlags),
           "KXGuidanceCoordinator::SendShiftStateChange(): ERROR sending UI_SHIFT_STATE message!");
}

void KXGuidanceCoordinator::SendSmallShiftChange(double distance)
{
    Logged(SendDouble(MT_GDR_UI_UPDATE, UI_SMALL_SHIFT_VALUE, distance),
           "KXGuidanceCoordinator::SendSmallShiftChange(): ERROR sending UI_SMALL_SHIFT_VALUE message!");
}

void KXGuidanceCoordinator::SendLargeShiftChange(double distance)
{
    Logged(SendDouble(MT_GDR_UI_UPDATE, UI_LARGE_SHIFT_VALUE, distance),
           "KXGuidanceCoordinator::SendLargeShiftChange(): ERROR sending UI_LARGE_SHIFT_VALUE message!");
}

// Despite the name no state travels with it: the message is the bare event UI_HELMSURE_ENGAGE.
void KXGuidanceCoordinator::SendHelmsureState()
{
    Logged(SendEvent(MT_GDR_UI_UPDATE, UI_HELMSURE_ENGAGE),
           "KXGuidanceCoordinator::SendHelmsureState(): ERROR sending UI_HELMSURE_ENGAGE message!");
}

// Carries no distance, like the other shift commands below; the sizes travel separately through
// SendSmallShiftChange and SendLargeShiftChange.
void KXGuidanceCoordinator::SendLeftShift()
{
    Logged(SendEvent(MT_GDR_UI_UPDATE, UI_SHIFT_LEFT),
           "KXGuidanceCoordinator::SendLeftShift(): ERROR sending UI_SHIFT_LEFT message!");
}

void KXGuidanceCoordinator::SendRightShift()
{
    Logged(SendEvent(MT_GDR_UI_UPDATE, UI_SHIFT_RIGHT),
           "KXGuidanceCoordinator::SendRightShift(): ERROR sending UI_SHIFT_RIGHT message!");
}

void KXGuidanceCoordinator::SendCenterShift()
{
    Logged(SendEvent(MT_GDR_UI_UPDATE, UI_SHIFT_CENTER),
           "KXGuidanceCoordinator::SendCenterShift(): ERROR sending UI_SHIFT_CENTER message!");
}

void KXGuidanceCoordinator::SendClearShifts()
{
    Logged(SendEvent(MT_GDR_UI_UPDATE, UI_SHIFT_CLEAR),
           "KXGuidanceCoordinator::SendClearShifts(): ERROR sending UI_SHIFT_CLEAR message!");
}

// The byte is 1 when the data model is working on an edit copy and 0 otherwise, which lets the
// receiver tell the two kinds of cancel apart.
void KXGuidanceCoordinator::SendTrackCancel()
{
    Logged(SendByte(SelectedTrackType(), UI_CANCEL_TRACK, m_dataModel.IsEditCopyInUse() ? 1 : 0),
           "KXGuidanceCoordinator::SendTrackCancel(): ERROR sending UI_CANCEL_TRACK message!");
}

void KXGuidanceCoordinator::SendTrackModeChangeMessage()
{
    // The integer mode travels as a double because the event is sent with a floating-point value;
    // small whole numbers are represented exactly.
    const double mode = TrackingModeOfRow(m_trackSelection.GetModeRow());
    Logged(SendDouble(MT_GDR_UI_UPDATE, UI_TRACKING_MODE, mode),
           "KXGuidanceCoordinator::SendTrackModeChangeMessage(): ERROR sending UI_TRACKING_MODE message!");
}

void KXGuidanceCoordinator::SendEditTrackMessage()
{
    const BDC_NameIDPair& track = m_trackSelection.GetSelectedTrack();
    Logged(SendNameId(SelectedTrackType(), UI_EDIT_TRACK, track.GetID(), track.GetName()),
           "KXGuidanceCoordinator::SendEditTrackMessage(): ERROR sending UI_EDIT_TRACK message!");
}

// Names no track, unlike the edit, change and delete commands; the message type is all that tells
// the kinds apart.
void KXGuidanceCoordinator::SendSaveTrackMessage()
{
    Logged(SendEvent(SelectedTrackType(), UI_SAVE_TRACK),
           "KXGuidanceCoordinator::SendSaveTrackMessage(): ERROR sending UI_SAVE_TRACK message!");
}

// Sends UI_CHANGE_TRACK, so this is the call that makes the selected track the current choice.
void KXGuidanceCoordinator::SendNameIdPairMessage()
{
    const BDC_NameIDPair& track = m_trackSelection.GetSelectedTrack();
    Logged(SendNameId(SelectedTrackType(), UI_CHANGE_TRACK, track.GetID(), track.GetName()),
           "KXGuidanceCoordinator::SendNameIdPairMessage(): ERROR sending UI_CHANGE_TRACK message!");
}

// A new track has no id yet, so a default-constructed one goes with the name. The caller supplies
// the message type, and the selected row plays no part.
void KXGuidanceCoordinator::CommitNewTrackName(std::uint32_t messageType, const std::string& name)
{
    Logged(SendNameId(messageType, UI_ADD_TRACK, BDC_ERID(), name),
           "KXGuidanceCoordinator::CommitNewTrackName(): ERROR sending UI_ADD_TRACK message!");
}

namespace {

// Leaves logging to the caller, whose text says which of the points failed.
bool SendPoint(std::uint32_t queue, std::uint32_t type, std::uint32_t event, const KXEnterLatitudeLongitude& page)
{
    return GuidanceMessageSender::SendEventTwoFloat64Message(queue, type, event, 0, page.GetLatitude(),
                                                             page.GetLongitude(), kWaitForever, kNoFlags);
}

}  // namespace

// The A and B points and the heading belong to straight tracks, so they go under that type
// whatever row is selected on the track page.
void KXGuidanceCoordinator::CommmitEnteredAPointLatLon()
{
    Logged(SendPoint(BusinessLogicQueue(), MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_A_LATLONG, m_enterAPoint),
           "KXGuidanceCoordinator::CommmitEnteredAPointLatLon(): ERROR sending UI_A_LATLONG message!");
}

void KXGuidanceCoordinator::CommmitEnteredBPointLatLon()
{
    Logged(SendPoint(BusinessLogicQueue(), MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_B_LATLONG, m_enterBPoint),
           "KXGuidanceCoordinator::CommmitEnteredBPointLatLon(): ERROR sending UI_B_LATLONG message!");
}

void KXGuidanceCoordinator::CommmitEnteredABHeading()
{
    Logged(SendDouble(MT_GDR_UI_UPDATE_STRAIGHT_COMP, UI_HEADING, m_enterHeading.GetHeading()),
           "KXGuidanceCoordinator::CommmitEnteredABHeading(): ERROR sending UI_HEADING message!");
}

// The centre belongs to circles and likewise uses a fixed type.
void KXGuidanceCoordinator::CommitEnteredCenterPointLatLon()
{
    Logged(SendPoint(BusinessLogicQueue(), MT_GDR_UI_UPDATE_CIRCLE_COMP, UI_CENTER_LATLONG, m_enterCenterPoint),
           "KXGuidanceCoordinator::CommitEnteredCenterPointLatLon(): ERROR sending UI_CENTER_LATLONG message!");
}

bool KXGuidanceCoordinator::SetRepeatMode(std::uint8_t mode)
{
    return Logged(SendByte(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVE_REPEAT_MODE, mode),
                  "KXGuidanceCoordinator::SetRepeatMode(): ERROR sending UI_CURVE_REPEAT_MODE message!");
}

void KXGuidanceCoordinator::ClearAdaptiveCurveData(std::uint8_t which)
{
    // Repeating is switched off only after the erase request has been sent. If that fails, the
    // repeat mode stays as it is, matching data that was not erased.
    if (Logged(SendByte(MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_DATA_ERASE, which),
               "KXGuidanceCoordinator::ClearAdaptiveCurveData(): ERROR sending UI_CURVED_TRACK_DATA_ERASE message!"))
        SetRepeatMode(0);
}

// Setting number 256 is taken: RequestAdvancedSettingResetToDefault sends the same event with it
// to reset everything.
void KXGuidanceCoordinator::RequestAdvancedSettingChange(std::uint32_t setting, std::uint8_t value)
{
    Logged(GuidanceMessageSender::SendEventUInt32UInt8Message(BusinessLogicQueue(), MT_GDR_UI_UPDATE,
                                                              UI_QJ_ADV_SETTINGS_CHANGED, setting, value, kWaitForever,
                                                              kNoFlags),
           "KXGuidanceCoordinator::RequestAdvancedSettingChange(): ERROR sending UI_QJ_ADV_SETTINGS_CHANGED message!");
}

bool KXGuidanceCoordinator::SendCompQJCalibrationCommand(std::uint32_t command, std::uint8_t argument)
{
    // The unit's record as it travels: padding goes as zero.
    std::uint8_t record[16] = {};
    // Bytes 0 to 3 hold the command in the processor's own byte order, byte 4 the argument, and
    // the rest stay zero. On a little-endian processor, command 2 with argument 1 travels as 02 00
    // 00 00 01 followed by eleven zero bytes.
    std::memcpy(record, &command, 4);
    record[4] = argument;
    return Logged(GuidanceMessageSender::SendCalibrationCommandMessage(
                      BusinessLogicQueue(), MT_COMP_QJ_CALIBRATION_COMMAND, record, kWaitForever, kNoFlags),
                  "KXGuidanceCoordinator::SendCompQJCalibrationCommand(): ERROR sending "
                  "MT_COMP_QJ_CALIBRATION_COMMAND message!");
}

// Logs nothing itself, so the returned result is the caller's one sign of a failed send.
bool KXGuidanceCoordinator::SendSteerValue(std::uint16_t value)
{
    return GuidanceMessageSender::SendEventUInt16Message(BusinessLogicQueue(), MT_GDR_UI_UPDATE, UI_STEER_VALUE, 0,
                                                         value, kWaitForever, kNoFlags);
}

void KXGuidanceCoordinator::RequestAdvancedSettingResetToDefault()
{
    Logged(GuidanceMessageSender::SendEventUInt32UInt8Message(BusinessLogicQueue(), MT_GDR_UI_UPDATE,
                                                              UI_QJ_ADV_SETTINGS_CHANGED, kAdvancedSettingsDefaults, 0,
                                                              kWaitForever, kNoFlags),
           "KXGuidanceCoordinator::RequestAdvancedSettingResetToDefault(): ERROR sending UI_QJ_ADV_SETTINGS_CHANGED "
           "message!");
}

// Uses the AB curve message type whatever tracking mode is selected.
void KXGuidanceCoordinator::NotifyEasyStart(bool active)
{
    Logged(SendByte(MT_GDR_UI_UPDATE_ABCURVE_COMP, UI_EASY_START_ACTIVE, active ? 1 : 0),
           "KXGuidanceCoordinator::NotifyEasyStart(): ERROR sending UI_EASY_START_ACTIVE message!");
}

namespace {

// For the commit methods, which send several events in one go and need the failing one named.
void LogFailedEvent(const char* operation, const char* event)
{
    DebugHistoryLog(KXMainCoordinator::GetDebugHistory(), "KXGuidanceCoordinator::%s(): ERROR sending %s message!\n",
                    operation, event);
}

}  // namespace

// Each setting is its own message, and a failed one is logged without stopping the rest, so the
// business logic may end up with part of the page's values.
void KXGuidanceCoordinator::CommitGuidanceGeneralSettings()
{
    struct Flag {
        std::uint32_t event;
        const char* name;
        bool value;
    };
    const Flag flags[] = {
        {UI_TURN_PREDICTOR_ENABLE, "UI_TURN_PREDICTOR_ENABLE", m_generalSettings1.GetTurnPredictor()},
        {UI_TURNING_VIEW_ENABLE, "UI_TURNING_VIEW_ENABLE", m_generalSettings1.GetTurningView()},
        {UI_HELMSURE_DEACTIVATION_MSG_ENABLE, "UI_HELMSURE_DEACTIVATION_MSG_ENABLE",
         m_generalSettings1.GetDeactivationMessage()},
        {UI_HEADING_ARROW_ENABLE, "UI_HEADING_ARROW_ENABLE", m_generalSettings1.GetHeadingArrow()},
        {UI_TRACKING_TONES_ENABLE, "UI_TRACKING_TONES_ENABLE", m_generalSettings2.IsTrackingTonesChecked()},
    };
    // A row added to the table above is sent and, on failure, logged with its own name without
    // another change here.
    for (const Flag& flag : flags)
        if (!SendByte(MT_GDR_UI_UPDATE, flag.event, flag.value ? 1 : 0))
            LogFailedEvent("CommitGuidanceGeneralSettings", flag.name);
    double value = 0.0;
    // The getter reports whether the page has a usable number. If not, the right-hand side is
    // skipped, and neither a message nor a log line results. The shared variable is filled again
    // by the next getter before it is used.
    if (m_generalSettings2.GetTonesMinimum(value) && !SendDouble(MT_GDR_UI_UPDATE, UI_TRACKING_TONES_MIN, value))
        LogFailedEvent("CommitGuidanceGeneralSettings", "UI_TRACKING_TONES_MIN");
    if (m_generalSettings2.GetLeadCompensation(value) && !SendDouble(MT_GDR_UI_UPDATE, UI_LEAD_COMPENSATION, value))
        LogFailedEvent("CommitGuidanceGeneralSettings", "UI_LEAD_COMPENSATION");
}

// Spans two pages and two message types: smoothing and turn radius go under the general type,
// repeat and recording mode under the adaptive curve type.
void KXGuidanceCoordinator::CommitCurveTrackSettings()
{
    if (!SendByte(MT_GDR_UI_UPDATE, UI_SMOOTH_TIGHT_TURNS_STATE, m_curveTrackSettings.IsSmoothTightTurnsChecked()))
        LogFailedEvent("CommitCurveTrackSettings", "UI_SMOOTH_TIGHT_TURNS_STATE");
    double radius = 0.0;
    if (m_curveTrackSettings.GetTurnRadius(radius) && !SendDouble(MT_GDR_UI_UPDATE, UI_TURN_RADIUS_VALUE, radius))
        LogFailedEvent("CommitCurveTrackSettings", "UI_TURN_RADIUS_VALUE");
    if (!SetRepeatMode(m_curveTrackSettings2.IsRepeatModeChecked() ? 1 : 0))
        LogFailedEvent("CommitCurveTrackSettings", "UI_CURVE_REPEAT_MODE");
    // The recording mode is sent as the row number on the page, so the page's row order must agree
    // with the modes of the business logic.
    if (!GuidanceMessageSender::SendEventValueMessage(
            BusinessLogicQueue(), MT_GDR_UI_UPDATE_ADAPTIVECURVE_COMP, UI_CURVED_TRACK_RECORDING_MODE,
            m_curveTrackSettings2.GetRecordingModeRow(), kWaitForever, kNoFlags))
        LogFailedEvent("CommitCurveTrackSettings", "UI_CURVED_TRACK_RECORDING_MODE");
}

void KXGuidanceCoordinator::SendShiftSettings()
{
    // Where the mode offers no shift the page's choice is not the operator's.
    if (m_shiftTrack.GetModeClass() == KXShiftTrack::kNoShifts) {
        // The values last reported are sent back instead, so the same three messages go out and
        // leave the shift settings as they were.
        SendShiftStateChange(m_dataModel.GetShiftState());
        SendSmallShiftChange(m_dataModel.GetSmallShift());
        SendLargeShiftChange(m_dataModel.GetLargeShift());
        return;
    }
    SendShiftStateChange(m_shiftTrack.GetShiftState());
    SendSmallShiftChange(m_shiftTrack.GetSmallShift());
    SendLargeShiftChange(m_shiftTrack.GetLargeShift());
}

// Tries the receivers in a fixed order: the first steering kit, then the second, and the GPS
// decoding task if neither is present. A kit that is present ends the search, so one tap turns the
// direction round once.
void KXGuidanceCoordinator::ToggleVehicleDirection()
{
    if (m_qjuModel.IsKitPresent()) {
        m_qjuModel.RequestSettingChange(kQJUDirectionSetting, kToggleDirection);
        return;
    }
    if (m_compQJModel.IsKitPresent()) {
        m_compQJModel.RequestSettingChange(kCompQJDirectionSetting, kToggleDirection);
        return;
    }
    const std::uint32_t queue = GPSDecodeQueue();
    // Zero means the GPS task's queue has not been found; the tap then has no effect, and the next
    // one looks the queue up again.
    if (queue == 0)
        return;
    const auto message = IPCMakeMessage<ToggleVehicleDirectionMessage>(MT_TOGGLE_VEHICLE_DIRECTION);
    if (MsgQSend(queue, &message, sizeof message, MSGQ_WAIT_FOREVER, kNoFlags) != 0)
        Logged(false, "KXGuidanceCoordinator::ToggleVehicleDirection(): ERROR sending MT_TOGGLE_VEHICLE_DIRECTION "
                      "message!");
}

void KXGuidanceCoordinator::OpenCurveTrackSettings()
{
    KXMainCoordinator* main = Main();
    // The pages stay closed while data management has the applications disabled.
    if (main == nullptr || main->GetDataManagerCoordinator().AreApplicationsDisabled())
        return;
    // Refreshed before the wizard starts, so its pages open with current values.
    main->RefreshAllPages();
    // The wizard's page list is shared, so pages left from an earlier wizard must go before these
    // two are added in the order they are to appear.
    MaskManagerClearWizardPages();
    MaskManagerAddWizardPage("KXCurveTrackSettings");
    MaskManagerAddWizardPage("KXGuidanceCurveTrackSettings2");
    MaskManagerStartWizard();
}

void KXGuidanceCoordinator::GetTracksForSelectedMode(const BDC_ERID& fieldId, std::vector<BDC_NameIDPair>& tracks) const
{
    // Cleared before the mode is checked: with tracking off, adaptive curves or the row finder the
    // caller gets an empty list, not the tracks of the previous mode.
    tracks.clear();
    const std::int32_t mode = TrackingModeOfRow(m_trackSelection.GetModeRow());
    if (mode != TRACKING_MODE_STRAIGHT_TRACK && mode != TRACKING_MODE_AB_CURVES && mode != TRACKING_MODE_CIRCLE_TRACK)
        return;
    SpatialCatalogManager& catalog = SpatialCatalogManager::GetInstance();
    DebugHistory* log = BusinessLogicDebugLog();
    if (mode == TRACKING_MODE_STRAIGHT_TRACK)
        catalog.ListFieldABLines(fieldId, tracks, log);
    else if (mode == TRACKING_MODE_AB_CURVES)
        catalog.ListFieldABCurves(fieldId, tracks, log);
    else
        catalog.ListFieldCircles(fieldId, tracks, log);
}

// Routing

int KXGuidanceCoordinator::ProcessMessage(const IPCMessage& message)
{
    // A message without data is refused before any model could read from it.
    if (message.Bytes() == nullptr)
        return 0;
    // The data model keeps its copy of every report first, so the steering
    // models read the state the message brought.
    m_dataModel.ProcessMessage(message);
    // The model call stands on the left of each || below, so that it runs even if an earlier model
    // has taken the message. Swapping the operands would let the short circuit keep reports from
    // the later models.
    bool taken = m_qjuModel.ProcessMessage(message);
    taken = m_compQJModel.ProcessMessage(message) || taken;
    taken = m_advancedModel.ProcessMessage(message) || taken;
    // The soft-key mask sees just what no steering model took. Neither its handling nor the data
    // model's counts in the result, so 0 does not mean that the message went unread.
    if (!taken)
        m_homePageSoftKeyMask.ProcessMessage(message);
    return taken ? 1 : 0;
}

// Steering state and icons

bool KXGuidanceCoordinator::IsHelmsureEngaged() const
{
    // State 4 is engaged. The communication error overrides it, because the state last reported
    // says nothing reliable once the unit has stopped answering.
    return m_dataModel.GetHelmsureState() == 4 && !m_rvxCommunicationError;
}

void KXGuidanceCoordinator::UpdateRunPageShortcuts()
{
    if (KXMainCoordinator* main = Main()) {
        main->GetRunPageController().UpdateShortcutsAndMap();
    }
}

// Picks the indicator value from the first kit that is present, or the no-unit value. The software
// type should have a row in the constructor's panel table: type 16, for example, selects vehicle
// type field 5814. The pages are refreshed after the value is set.
void KXGuidanceCoordinator::UpdateHelmsureStatus()
{
    std::int32_t value = kNoSteeringUnit;
    if (m_qjuModel.IsKitPresent())
        value = m_qjuModel.GetSoftwareType();
    else if (m_compQJModel.IsKitPresent())
        value = m_compQJModel.GetSoftwareType();
    m_helmsureStatus.SetValue(value);
    m_trackSelection.RequestRefresh(false);
    UpdateRunPageShortcuts();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRunPages();
}

void KXGuidanceCoordinator::UpdateHelmsureStatusAndCloseWarnings()
{
    UpdateHelmsureStatus();
    if (KXMainCoordinator* main = Main())
        main->GetGuidanceWarningCoordinator().CloseSteeringWarnings();
}

void KXGuidanceCoordinator::UpdateTransmissionModeIndicator()
{
    // The value for no kit; it hides both transmission marks.
    std::int32_t mode = 3;
    if (m_qjuModel.IsKitPresent())
        mode = m_qjuModel.GetTransmissionMode();
    else if (m_compQJModel.IsKitPresent())
        mode = m_compQJModel.GetTransmissionMode();
    m_transmissionMode.SetValue(mode);
}

void KXGuidanceCoordinator::UpdateDirectionChangeIndicator()
{
    std::int32_t change = 3;
    if (m_qjuModel.IsKitPresent())
        change = m_qjuModel.GetDirectionChange();
    else if (m_compQJModel.IsKitPresent())
        change = m_compQJModel.GetDirectionChange();
    m_directionChange.SetValue(change);
}

// The pages are refreshed in any case, but the steering panel is left alone while the steering
// button is off. UpdateHelmsureButton covers that case by setting the panel to state 0.
void KXGuidanceCoordinator::UpdateHelmsurePie()
{
    const std::int32_t state = m_dataModel.GetHelmsureState();
    m_trackSelection.RequestRefresh(false);
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRunPages();
    if (m_compQJModel.IsKitPresent())
        m_compQJSettings.UpdateSteeringState();
    if (!m_dataModel.GetHelmsureButtonStatus())
        return;
    m_pieControl.SetHelmsureState(state);
    UpdateRunPageShortcuts();
    m_generalSettings1.RequestRefresh(false);
    // Engaging the steering may be what ends adaptive curve recording; the called method decides
    // from the recording mode whether the operator is told.
    if (state == 4)
        ShowAdaptiveCurveRecordingDisabled(kHelmsureEngaged);
}

void KXGuidanceCoordinator::UpdateHelmsureButton()
{
    m_pieControl.SetHelmsureState(m_dataModel.GetHelmsureButtonStatus() ? m_dataModel.GetHelmsureState() : 0);
    UpdateRunPageShortcuts();
    m_generalSettings1.RequestRefresh(false);
}

void KXGuidanceCoordinator::UpdateGPSStatusIcons(double longitude, std::int32_t positionMode,
                                                 std::int32_t differentialType)
{
    // West of 30 degrees west the receiver is taken to be in the Americas,
    // whose correction services have their own icons.
    const bool east = longitude >= -30.0;
    // Values outside the known ranges get a fallback icon: a position mode of 5 becomes 0, and a
    // differential type of 9 becomes 8, the slot after the known types 0 to 7. A longitude of
    // exactly -30 still counts as east.
    const std::int32_t mode = positionMode >= 0 && positionMode <= 3 ? positionMode : 0;
    const std::int32_t differential = differentialType >= 0 && differentialType <= 7 ? differentialType : 8;
    m_pieControl.SetGPSIcons(differential, mode, east);
    std::int32_t level = 1;
    if (KXMainCoordinator* main = Main()) {
        KXGPSDataModel& gps = main->GetGPSDataModel();
        // The level has to be recomputed before it is read, or the icon would lag behind the
        // report that led here.
        gps.UpdateSignalLevel(0);
        level = gps.GetSignalLevel(0);
    }
    // Levels 0 to 2 are passed on; any other value shows as 1, the same as when there is no main
    // coordinator.
    m_pieControl.SetSignalLevel(level >= 0 && level <= 2 ? level : 1);
}

// Code 0 gives no text if noneForZero is set and object 1691 otherwise. Code 62 gives 1685, while
// 83 and above lie outside the table and give the text for an unknown code.
std::uint16_t KXGuidanceCoordinator::GetExitCodeTextObject(std::uint32_t code, bool noneForZero)
{
    if (noneForZero && code == 0)
        return kNoText;
    return code >= kExitCodeCount ? kExitCodeUnknownText : kExitCodeTexts[code];
}

void KXGuidanceCoordinator::UpdateExitCodeText()
{
    // Starts out as no text, so an exit message disappears when messages are switched off, when
    // the steering state is 0, or when the code itself is 0.
    std::uint16_t text = kNoText;
    if (m_dataModel.IsDeactivationMessageEnabled() && m_dataModel.GetHelmsureState() != 0)
        text = GetExitCodeTextObject(m_dataModel.GetExitCode(), true);
    m_messageControl.SetExitCodeText(text);
}

void KXGuidanceCoordinator::UpdateTurnPredictorDisplay()
{
    const std::int32_t mode = m_dataModel.GetTrackingMode();
    // The predictor is shown for straight and circle tracks; in the other modes its state is
    // reset, so that an old distance does not stay on the screen.
    if (mode == TRACKING_MODE_STRAIGHT_TRACK || mode == TRACKING_MODE_CIRCLE_TRACK) {
        m_messageControl.ShowTurnPredictor(m_dataModel.GetTurnPredictorDistance(), m_dataModel.GetTurnPredictorState(),
                                           m_dataModel.IsTurnPredictorOn());
        return;
    }
    m_messageControl.ResetTurnPredictorState();
}

void KXGuidanceCoordinator::UpdateTrackChangeIndicator()
{
    m_messageControl.SetTrackChange(m_dataModel.GetTrackChangeNumber(), m_dataModel.GetTrackChangeArrow());
}

void KXGuidanceCoordinator::OnTrackingModeChanged()
{
    // The selected row comes first, because SelectedTrackType takes the message type of later
    // track commands from it.
    m_trackSelection.SelectModeRow();
    if (KXMainCoordinator* main = Main()) {
        main->GetGeneralCoordinator().GetMainPage().RequestRefresh(false);
        main->GetMappingCoordinator().ClearGuidanceMapLayers();
        main->GetPageStateController().ClearLevel(1);
    }
    m_messageControl.HideModeText();
}

void KXGuidanceCoordinator::RefreshTrackSelection()
{
    m_trackSelection.ReloadTracks();
    if (KXMainCoordinator* main = Main())
        main->GetGeneralCoordinator().GetMainPage().RequestRefresh(false);
}

void KXGuidanceCoordinator::SetCurveRecordingActive(bool active)
{
    // Repeated reports of the same state stop here and cause no redraw. The flag is stored before
    // the refreshes below, so that code they call finds the new state.
    if (active == m_curveRecordingActive)
        return;
    m_curveRecordingActive = active;
    UpdateRunPageShortcuts();
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRunPages();
    m_trackSelection.RequestRefresh(false);
}

void KXGuidanceCoordinator::ShowPopupOrLeftRegion(const char* popup, const char* leftRegionPage)
{
    if (KXMainCoordinator* main = Main())
        main->GetUICoordinator().ShowPopupOrLeftRegionPage(popup, leftRegionPage);
}

// Applies in adaptive curve mode with repeat on. A given reason must match the recording mode and
// shows the popup once, until ResetGuidanceState clears the mark; kUnconditional skips both tests
// and leaves the mark untouched. The result says whether the popup was asked for.
bool KXGuidanceCoordinator::ShowAdaptiveCurveRecordingDisabled(std::int32_t reason)
{
    if (m_dataModel.GetTrackingMode() != TRACKING_MODE_CURVED_TRACK || !m_dataModel.GetCurveRepeatMode())
        return false;
    if (reason != kUnconditional && (reason != m_dataModel.GetCurveRecordingMode() || m_dataModel.IsPopupShown()))
        return false;
    ShowPopupOrLeftRegion("AdaptiveCurveRecordingDisabledPopup", "LeftAdaptiveCurveRecordingDisabledPopup");
    if (reason != kUnconditional)
        m_dataModel.SetPopupShown(true);
    return true;
}

void KXGuidanceCoordinator::SetRVXCommunicationError(bool on)
{
    if (on == m_rvxCommunicationError)
        return;
    // Stored before UpdateHelmsureStatus runs, because IsHelmsureEngaged reads it. When the error
    // ends, the direction of travel is not restored here and stays unknown until something else
    // sets it.
    m_rvxCommunicationError = on;
    if (on) {
        MaskManagerShowWarning("RVXCommunicationErrorAlarm");
        if (KXMainCoordinator* main = Main())
            main->GetGPSDataModel().SetDirectionOfTravel(kDirectionUnknown);
    } else {
        MaskManagerCloseWarning("RVXCommunicationErrorAlarm");
    }
    UpdateHelmsureStatus();
}

// Keeps no state, unlike the communication error, so the warning is shown or closed again at each
// call.
void KXGuidanceCoordinator::SetRVXSecurityError(bool on)
{
    if (on)
        MaskManagerShowWarning("RVXSecurityErrorAlarm");
    else
        MaskManagerCloseWarning("RVXSecurityErrorAlarm");
    UpdateHelmsureStatus();
}

void KXGuidanceCoordinator::ShowHelmsureDisabledAlarm2() { MaskManagerShowWarning("HelmsureDisabledAlarm2"); }
// Positions too seldom for the guidance to follow the line: with a steering
// unit it is the steering that cannot; without one, what the operator can
// put right is the receiver's rate.
void KXGuidanceCoordinator::ShowTrackingInaccurateAlarm()
{
    const bool steering =
        GetQJUDataModel().IsKitPresent() || GetCompQJDataModel().IsKitPresent() || IsHelmsureAvailable();
    MaskManagerShowWarning(steering ? "TrackingInaccurateAlarm" : "ReceiverRateLowAlarm");
}
// Opens a full page, not a warning, although it is named an alarm.
void KXGuidanceCoordinator::ShowCurveTrackDataExistsAlarm() { MaskManagerShowPage("KXCurveTrackDataExists"); }

// Once the pages are closed, the panel, button and exit text are brought in line with the data
// model, as they stay visible on the run pages.
void KXGuidanceCoordinator::CloseSteeringPages()
{
    m_qjuSettings1.Close();
    m_qjuSettings2.Close();
    m_compQJSettings.Close();
    for (const auto& page : m_compQJCalibrationPages)
        page->Close();
    m_helmsureIntegratedSettings.Close();
    m_advancedSettings1.Close();
    m_advancedSettings2.Close();
    m_steerSensitivity.Reset();
    UpdateHelmsurePie();
    UpdateHelmsureButton();
    UpdateExitCodeText();
}

// The data model and the steering models are reset before UpdateHelmsurePie, which reads their
// state; the other way round it would draw the old one. The popup mark is cleared as well, so the
// next interruption of adaptive curve recording is announced again.
void KXGuidanceCoordinator::ResetGuidanceState()
{
    if (m_dataModel.GetHelmsureState() != 0)
        m_dataModel.OnRVXDisconnected();
    m_dataModel.SetPopupShown(false);
    m_qjuModel.ResetIfPresent();
    m_compQJModel.ResetIfPresent();
    m_advancedModel.ResetIfCapable();
    m_steerSensitivity.Reset();
    UpdateHelmsurePie();
    m_pieControl.ResetGPSIcons();
    SetCurveRecordingActive(false);
}

// Page refreshes

void KXGuidanceCoordinator::RefreshSteeringPages()
{
    m_qjuSettings1.RequestRefresh(false);
    m_qjuSettings2.RequestRefresh(false);
    m_helmsureIntegratedSettings.RequestRefresh(false);
    m_compQJSettings.RequestRefresh(false);
    for (const auto& page : m_compQJCalibrationPages)
        page->RequestRefresh(false);
    m_generalSettings1.RequestRefresh(false);
    m_generalSettings2.RequestRefresh(false);
    m_trackSelection.RequestRefresh(false);
    RefreshCurveTrackSettingsPages();
}

void KXGuidanceCoordinator::RefreshQJUSettingsPages()
{
    // The values are taken over before the redraw is requested, so the pages do not come up with
    // the old numbers.
    m_qjuSettings1.RefreshValues();
    m_qjuSettings2.RefreshValues();
    m_qjuSettings1.RequestRefresh(false);
    m_qjuSettings2.RequestRefresh(false);
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRunPages();
}

void KXGuidanceCoordinator::RefreshCompQJSettingsPage()
{
    // Without this kit there are no values to show, and the run pages are left alone too.
    if (!m_compQJModel.IsKitPresent())
        return;
    m_compQJSettings.RefreshValues();
    m_compQJSettings.RequestRefresh(false);
    if (KXMainCoordinator* main = Main())
        main->GetSetupCoordinator().RefreshRunPages();
}

void KXGuidanceCoordinator::RefreshCompQJCalibrationPages()
{
    // The shared calibration objects are updated first, then each page brings itself up to date
    // with them.
    m_compQJModel.UpdateCalibrationObjects();
    for (const auto& page : m_compQJCalibrationPages)
        page->UpdatePage();
}

void KXGuidanceCoordinator::RefreshHelmsureAdvancedSettingsPages()
{
    m_advancedSettings1.RequestRefresh(false);
    m_advancedSettings2.RequestRefresh(false);
}

void KXGuidanceCoordinator::RefreshCurveTrackSettingsPages()
{
    m_curveTrackSettings.RequestRefresh(false);
    m_curveTrackSettings2.RequestRefresh(false);
}

void KXGuidanceCoordinator::StopMessageTimers()
{
    m_messageControl.StopFadeTimer();
    m_messageControl.StopExitTextTimer();
}

// Returned as a copy, so later reports do not change it in the caller's hands.
// KXGeneralCoordinator::ReferenceDistance takes a coordinate of exactly 0 as no reference, so such
// a point raises no accuracy-loss popup.
KXGuidanceCoordinator::ReferencePoint KXGuidanceCoordinator::GetReferencePoint() const
{
    ReferencePoint point;
    m_dataModel.GetTrackOrigin(point.latitude, point.longitude);
    return point;
}
