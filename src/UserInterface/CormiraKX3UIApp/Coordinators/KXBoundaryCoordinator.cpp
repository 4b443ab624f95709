#include "CormiraKX3UIApp/Coordinators/KXBoundaryCoordinator.hpp"

#include <algorithm>
#include <cstring>

#include "BoundaryRecording/BR_Boundary.hpp"
#include "BoundaryRecording/BR_BoundaryCollection.hpp"
#include "BoundaryRecording/BR_BoundaryCollectionAccess.hpp"
#include "BoundaryRecording/BR_Messages.hpp"
#include "BoundaryRecording/BoundaryCollectionHandle.hpp"
#include "CormiraKX3UIApp/Coordinators/KXMainCoordinator.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "DisplayServices/CormiraKX3Pool.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/IPCObjectNames.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "UISupport/MaskManager.hpp"

namespace {

namespace pool = kx3::cormira;

constexpr IPCId_T kRecordingQueue = 0x04010003;  // "AcBoundRecordQ"
constexpr std::uint16_t kAccept = 1143;
constexpr std::uint16_t kNone = 0xFFFF;

// Where the task's reports put their values.
constexpr std::size_t kKindAt = 20;
constexpr std::size_t kPopupKindAt = 24;
constexpr std::size_t kPopupShowAt = offsetof(BR_StatusNotice, show);
constexpr std::size_t kRecordingDataEnd = offsetof(BR_SettingsNotice, machineKind) + 4;
constexpr std::size_t kStateFlagsEnd = offsetof(BR_StateNotice, pauseReasons) + 2;
constexpr std::size_t kSummaryEnd = offsetof(BR_CollectionNotice, nothingDrawn) + 1;
constexpr std::size_t kCollectionAt = offsetof(IPCDataObjectUpdateMessage, DataObject);

// Popup kinds the task asks for.
constexpr std::uint8_t kGpsLost = 0;
constexpr std::uint8_t kNothingRecorded = 2;
constexpr std::uint8_t kDiscarded = 4;

// Run-page states of boundary recording.
constexpr std::int32_t kBoundaryIdle = 18;
constexpr std::int32_t kBoundaryIdleFlagged = 19;
constexpr std::int32_t kBoundaryRecording = 20;
constexpr std::int32_t kBoundaryPaused = 21;
constexpr std::int32_t kBoundaryPausedFlagged = 22;
constexpr std::uint16_t kStateFlag = 0x0002;  // reverse
constexpr std::uint16_t kHoldFlag = 0x0004;
constexpr std::uint16_t kGPSLostFlag = 0x0008;

KXMainCoordinator* Main() { return KXMainCoordinator::Instance(); }

template <class T>
T At(const IPCMessage& message, std::size_t at)
{
    T value{};
    std::memcpy(&value, message.Bytes() + at, sizeof value);
    return value;
}

}  // namespace

KXBoundaryCoordinator::KXBoundaryCoordinator(UIHandlerRouter* router)
    : m_offsetsPage(router),
      m_recordingHandlers(router),
      m_invalidBoundaryPopup(router, "InvalidBoundaryPopup", 3286, 3290, kAccept, kNone, kNone),
      m_reverseNotice(router, "BoundaryRefusedReversePopup", pool::BoundaryRefusedTitle.id,
                      pool::BoundaryRefusedReverseText.id, kAccept, kNone, kNone),
      m_holdNotice(router, "BoundaryRefusedHoldPopup", pool::BoundaryRefusedTitle.id, pool::BoundaryRefusedHoldText.id,
                   kAccept, kNone, kNone),
      m_gpsLossAlarm(router, "LossOfGPSWhileRecordingBoundaryAlarm", 1066, 1127, 64, kAccept, kNone, kNone, kNone, 1010,
                     1002)
{
}

KXBoundaryCoordinator::~KXBoundaryCoordinator() = default;

// Commands

template <class Command>
bool KXBoundaryCoordinator::Send(Command& command, std::uint32_t number)
{
    command.header.MessageType = MT_BR_UI_COMMAND;
    command.header.MessageLength = sizeof command;
    command.command = number;
    if (m_queue == 0)
        m_queue = MsgQFindByName(IPCGetObjectName(kRecordingQueue));
    if (m_queue == 0 || MsgQSend(m_queue, &command, sizeof command, 0, 0) != 0) {
        DebugHistoryLog(KXMainCoordinator::GetDebugHistory(),
                        "KXBoundaryCoordinator::SendRecordingCommand(): ERROR sending command %u!\n", number);
        return false;
    }
    return true;
}

bool KXBoundaryCoordinator::SendSelection(std::uint32_t number)
{
    BR_BoundaryCommand command{};
    command.boundaryType = m_offsetsPage.GetBoundaryKind();
    command.interiorId = kNoIndex;
    if (command.boundaryType == kInterior)
        command.interiorId = GetInteriorEntry(m_offsetsPage.GetSelectedInterior()).index;
    else if (command.boundaryType == kExterior)
        command.interiorId = GetExteriorEntry().index;
    return Send(command, number);
}

bool KXBoundaryCoordinator::SendRecordingSettings()
{
    BR_OffsetCommand command{};
    // An offset neither shown nor reported goes as 0 without a unit, which
    // the task refuses: it keeps the offset it has.
    const BaseNumber offset = m_offsetsPage.GetOffset();
    command.offset = offset.IsValid() ? offset.GetSourceValue() : 0.0;
    command.unit = offset.IsValid() ? offset.GetSourceUnitOfMeasure() : nullptr;
    command.side = m_offsetsPage.GetOffsetDirection();
    command.positionSource = m_offsetsPage.GetOffsetSide();
    const bool offsetSent = Send(command, BR_COMMAND_SET_OFFSET);
    const bool typeSent = SendSelection(BR_COMMAND_SELECT_TYPE);
    return offsetSent && typeSent;
}

bool KXBoundaryCoordinator::OverwriteBoundary() { return SendSelection(BR_COMMAND_CLEAR_POINTS); }

bool KXBoundaryCoordinator::NameNewBoundary(const std::string& name)
{
    BR_NameInteriorCommand command{};
    command.boundaryType = kInterior;
    const std::size_t length = std::min(name.size(), kNameLength);
    std::memcpy(command.name, name.data(), length);
    return Send(command, BR_COMMAND_NAME_INTERIOR);
}

bool KXBoundaryCoordinator::SendRecordingState(std::uint32_t request)
{
    BR_RecordingStateCommand command{};
    command.request = request;
    const bool sent = Send(command, BR_COMMAND_SET_RECORDING_STATE);
    m_startAsked = sent && request == 2;
    return sent;
}

bool KXBoundaryCoordinator::SendField(const BDC_ERID& field)
{
    BR_FieldCommand command{};
    std::memcpy(command.fieldId, field.GetID(), sizeof command.fieldId);
    return Send(command, BR_COMMAND_IDENTIFY);
}

// Reports

int KXBoundaryCoordinator::ProcessMessage(const IPCMessage& message)
{
    if (message.Bytes() == nullptr)
        return 0;
    if (message.Type() == MT_BR_UI_NOTIFICATION && message.Size() >= kKindAt + 4)
        OnNotification(message);
    else if (message.Type() == MT_BOUNDARY_DATA_CHANGED && message.Size() >= kCollectionAt + sizeof(void*))
        OnCollectionChanged(message);
    else
        return 0;
    return 1;
}

void KXBoundaryCoordinator::OnNotification(const IPCMessage& message)
{
    KXMainCoordinator* main = Main();
    // A report shorter than its kind's layout is not read at all.
    switch (message.Word(kKindAt)) {
    case BR_NOTICE_STATUS: {
        if (message.Size() < kPopupShowAt + 1 || At<std::uint8_t>(message, kPopupShowAt) == 0)
            return;
        const std::uint8_t kind = At<std::uint8_t>(message, kPopupKindAt);
        if (kind == kGpsLost)
            MaskManagerShowWarning("LossOfGPSWhileRecordingBoundaryAlarm");
        else if (kind == kNothingRecorded || kind == kDiscarded)
            MaskManagerShowPopup("InvalidBoundaryPopup");
        return;
    }
    case BR_NOTICE_SETTINGS: {
        if (message.Size() < kRecordingDataEnd)
            return;
        const BR_SettingsNotice notice = At<BR_SettingsNotice>(message, 0);
        m_recordingData.interiorIndex = notice.interiorId;
        // A number without its unit cannot be held: the offset shown stays.
        if (notice.lateralOffset.sourceUnit != nullptr) {
            m_recordingData.offset.SetValue(notice.lateralOffset.value,
                                            const_cast<UnitOfMeasure*>(notice.lateralOffset.sourceUnit));
            if (notice.lateralOffset.targetUnit != nullptr)
                m_recordingData.offset.SetTargetUnitOfMeasure(
                    const_cast<UnitOfMeasure*>(notice.lateralOffset.targetUnit));
        }
        // The page offers only the two sides: the task's 1 is shown as 2.
        m_recordingData.direction = notice.offsetSide == 1 ? 2 : notice.offsetSide;
        m_recordingData.mode = notice.positionSource;
        m_recordingData.machineKind = notice.machineKind;
        RefreshPage();
        return;
    }
    case BR_NOTICE_STATE:
        if (message.Size() < kStateFlagsEnd)
            return;
        m_recordingState = At<std::uint8_t>(message, offsetof(BR_StateNotice, state));
        m_recordingFlags = At<std::uint16_t>(message, offsetof(BR_StateNotice, pauseReasons));
        UpdatePageState(false);
        if (m_startAsked) {
            m_startAsked = false;
            if (m_recordingState != 2)
                ExplainRefusedStart();
        }
        return;
    case BR_NOTICE_COLLECTION:
        if (message.Size() < kSummaryEnd)
            return;
        m_fieldId = BDC_ERID(message.Bytes() + offsetof(BR_CollectionNotice, fieldId));
        m_fieldArea = At<double>(message, offsetof(BR_CollectionNotice, netAreaAcres));
        m_summaryFlag = At<std::uint8_t>(message, offsetof(BR_CollectionNotice, nothingDrawn));
        if (main != nullptr)
            main->GetSetupCoordinator().GetFieldPage().UpdateFieldArea(m_fieldArea);
        return;
    default:
        return;
    }
}

void KXBoundaryCoordinator::OnCollectionChanged(const IPCMessage& message)
{
    m_collection = At<BoundaryCollectionHandle*>(message, kCollectionAt);
    m_listDirty = 1;
    if (m_offsetsPage.IsShown())
        m_offsetsPage.FillLists();
    if (KXMainCoordinator* main = Main()) {
        KXField& field = main->GetSetupCoordinator().GetFieldPage();
        field.ForceFieldNotification();
        field.Refresh();
        main->GetMappingCoordinator().SetRedrawPending();
    }
}

// The list

void KXBoundaryCoordinator::RebuildListIfDirty()
{
    if (m_listDirty == 0)
        return;
    // Never forced: the user interface does not wait out the task's long
    // work on the collection; it keeps the list it has and reads again at
    // the next look.
    BR_BoundaryCollectionAccess access(m_collection, 0);
    const BR_BoundaryCollection* collection = access.GetCollection();
    if (collection == nullptr && m_collection != nullptr && m_collection->busy.load() != 0)
        return;
    m_exteriorEntry = {{}, kNoIndex, 1};
    m_interiorEntries.clear();
    if (collection != nullptr) {
        for (const BR_Boundary* item : collection->GetBoundaries()) {
            if (item == nullptr || item->GetShape() == nullptr)
                continue;
            // The task finds a boundary by its shape's id; one without
            // points (an interior just named, a boundary cleared to be
            // recorded again) is listed as not recorded yet.
            const BoundaryEntry entry{{},
                                      static_cast<std::int32_t>(item->GetShape()->GetId()),
                                      item->IsEmpty() ? std::uint8_t(1) : std::uint8_t(0)};
            if (item->GetBoundaryType() == kExterior)
                m_exteriorEntry = entry;
            else if (item->GetBoundaryType() == kInterior)
                m_interiorEntries.push_back({item->GetName(), entry.index, entry.flag});
        }
    }
    m_listDirty = 0;
}

KXBoundaryCoordinator::BoundaryEntry KXBoundaryCoordinator::GetExteriorEntry()
{
    RebuildListIfDirty();
    return m_exteriorEntry;
}

KXBoundaryCoordinator::BoundaryEntry KXBoundaryCoordinator::GetInteriorEntry(std::int32_t index)
{
    RebuildListIfDirty();
    if (index < 0 || static_cast<std::size_t>(index) >= m_interiorEntries.size())
        return {};
    return m_interiorEntries[static_cast<std::size_t>(index)];
}

std::size_t KXBoundaryCoordinator::GetInteriorCount()
{
    RebuildListIfDirty();
    return m_interiorEntries.size();
}

// The task's answer to a start it refused: the operator is told what holds
// the recording, reverse first as the state text names it.
void KXBoundaryCoordinator::ExplainRefusedStart()
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXHomePageSoftKeyMask& keys = main->GetGuidanceCoordinator().GetHomePageSoftKeyMask();
    if ((m_recordingFlags & kStateFlag) != 0)
        keys.ShowNotice("BoundaryRefusedReversePopup");
    else if ((m_recordingFlags & kGPSLostFlag) != 0)
        keys.ShowNoGPSNotice();
    else if ((m_recordingFlags & kHoldFlag) != 0)
        keys.ShowNotice("BoundaryRefusedHoldPopup");
}

// The run page

void KXBoundaryCoordinator::UpdatePageState(bool force)
{
    KXMainCoordinator* main = Main();
    if (main == nullptr)
        return;
    KXPageStateController& pageState = main->GetPageStateController();
    const bool flagged = (m_recordingFlags & kStateFlag) != 0;
    // The paused states say what holds the recording, reverse first.
    std::uint16_t reason = KXPageStateController::kOwnMessage;
    if (flagged)
        reason = pool::BoundaryPausedReverseMessage.id;
    else if ((m_recordingFlags & kGPSLostFlag) != 0)
        reason = pool::BoundaryPausedNoGPSMessage.id;
    else if ((m_recordingFlags & kHoldFlag) != 0)
        reason = pool::BoundaryPausedHoldMessage.id;
    for (std::int32_t state : {kBoundaryIdleFlagged, kBoundaryPaused, kBoundaryPausedFlagged})
        pageState.SetStateMessage(state, reason);
    switch (m_recordingState) {
    case 0: {
        const std::int32_t current = pageState.CurrentState();
        if (force || current == kBoundaryIdle || current == kBoundaryIdleFlagged)
            pageState.SetState(flagged ? kBoundaryIdleFlagged : kBoundaryIdle);
        break;
    }
    case 2:
        pageState.SetState(kBoundaryRecording);
        break;
    case 3:
        pageState.SetState(flagged ? kBoundaryPausedFlagged : kBoundaryPaused);
        break;
    default:
        break;
    }
}
