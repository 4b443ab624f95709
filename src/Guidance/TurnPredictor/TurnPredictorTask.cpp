/*
 * Runs the turn predictor as a task: queued messages are dispatched through a handler table, the
 * settings they carry decide which of two modes is current, and results go out to the UI and tone
 * queues. Data that a mode keeps for itself, such as the AB line tag, goes to both modes, while
 * updates of the shared track state go to the current one. Tracking mode, enabled state and
 * boundary override all lead to ChooseMode, which resets the mode being left before it selects the
 * next. Context is loaded once application data is ready and saved before that data is given up.
 */
#include "TurnPredictor/TurnPredictorTask.hpp"

#include <cmath>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "GuidanceData/GuidanceMessages.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "SystemManager/SysMgrAPI.hpp"
#include "TimerService/TimerService.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 900;
constexpr std::int32_t kQueueDepth = 75;
constexpr std::int32_t kMaxMessageSize = 64;
constexpr IPCId_T kUiQueue = 0x0401002C;     // "UIKX3Task"
constexpr IPCId_T kTonesQueue = 0x04030006;  // "GdTrackTonesQ"

DebugHistory* Log() { return &TurnPredictorLog(); }
DebugHistory* Periodic() { return &TurnPredictorPeriodicLog(); }

DebugHistory& Registered(const char* name)
{
    // Lives as long as the program: the list of all histories keeps a pointer.
    auto* history = new DebugHistory(name, 512, false, true);
    DebugHistoryRegister(history);
    return *history;
}

// Reads the 16-byte id that follows the 20-byte header. That takes 20 + 16 = 36 bytes; a null or
// shorter message is not read at all and gives an id built from zeros.
BDC_ERID IdAt20(const IPCMessage& m)
{
    std::uint8_t id[16] = {};
    if (m.Bytes() != nullptr && m.Size() >= 36)
        std::memcpy(id, m.Bytes() + 20, sizeof id);
    return BDC_ERID(id);
}

bool WaitForBits(CompMask_T bits, std::uint32_t flag)
{
    return SyncComponent::WaitOnSyncFlag(CompMaskLow(bits), CompMaskHigh(bits), flag, -1);
}

// The task object lives on this thread's stack, so it exists exactly as long as Run does and is
// destroyed here when Run returns.
void TurnPredictorTaskEntry(void*)
{
    TurnPredictorTask task;
    task.Run();
}

// The three messages the task sends, laid out as the receivers read them.
struct DistanceMessage {
    // The header ends at byte 20, so four filler bytes bring the double to offset 24, a multiple
    // of 8, and the total to 20 + 4 + 8 = 32. The asserts stop the build if a header change moves
    // the payload.
    IPCMessageHeader Header;
    std::uint32_t Unset;
    double Distance;
};
static_assert(sizeof(DistanceMessage) == 32);
static_assert(offsetof(DistanceMessage, Distance) == 24);

struct FlagMessage {
    IPCMessageHeader Header;
    std::uint8_t Flag;
    std::uint8_t Unset[3];
};
static_assert(sizeof(FlagMessage) == 24);
static_assert(offsetof(FlagMessage, Flag) == 20);

struct ToneEventMessage {
    IPCMessageHeader Header;
    std::int32_t Event;
};
static_assert(sizeof(ToneEventMessage) == 24);
static_assert(offsetof(ToneEventMessage, Event) == 20);

// Clears the whole struct first, so filler bytes go out as zeros and not as stack leftovers; the
// caller then sets only its payload. M must be plain data that starts with a member named Header.
template <typename M>
M Compose(std::uint32_t type)
{
    M message;
    std::memset(&message, 0, sizeof message);
    message.Header.MessageType = type;
    message.Header.MessageLength = sizeof(M);
    message.Header.TimeStamp = TimerServiceGetTimestamp();
    return message;
}

}  // namespace

DebugHistory& TurnPredictorLog()
{
    // The static initialiser runs on the first call only, so the history is created and registered
    // once however many callers log.
    static DebugHistory& history = Registered("TurnPredictor");
    return history;
}

DebugHistory& TurnPredictorPeriodicLog()
{
    static DebugHistory& history = Registered("TurnPredictor Periodic");
    return history;
}

std::uint32_t StartTurnPredictorTask()
{
    // Set before the spawn, so the flag is already up when the new task first runs.
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_TURN_PREDICTOR), CompMaskHigh(COMP_GUID_TURN_PREDICTOR),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &TurnPredictorTaskEntry, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

TurnPredictorTask::TurnPredictorTask()
    : IPCAppsDataStatusTaskBase(COMP_GUID_TURN_PREDICTOR, kQueueDepth, 0, "GdTurnPredictQ", -1, kMaxMessageSize),
      m_ownUiClient(kUiQueue),
      m_ownTonesClient(kTonesQueue)
{
    // Calling both accessors creates the two histories now, not at their first log line.
    TurnPredictorLog();
    TurnPredictorPeriodicLog();
    DebugHistoryLog(Log(), "TurnPredictorTask ctor");
    // Neither mode is active until ChooseMode picks one.
    for (TPModeBase* mode : m_modes)
        mode->SetActive(false);
}

TurnPredictorTask::~TurnPredictorTask() { DebugHistoryLog(Log(), "TurnPredictorTask dtor"); }

// Passing null brings back the task's own client for that queue. Only the pointer is kept and it
// is not deleted here, so a client passed in must outlive its use by the task.
void TurnPredictorTask::SetClients(IClientAssociation* ui, IClientAssociation* tones)
{
    m_uiClient = ui != nullptr ? ui : &m_ownUiClient;
    m_tonesClient = tones != nullptr ? tones : &m_ownTonesClient;
}

// ---- Life cycle ----

std::uint32_t TurnPredictorTask::InitializeTask()
{
    // Mapping support has to be initialised before the base sets itself up; Start waits in the
    // same way for it to be running. The modes' hooks follow the base, and the returned status is
    // the base's alone.
    WaitForBits(COMP_GUID_MAPPING_SUPPORT, SYNC_FLAG_INITIALIZED);
    const std::uint32_t status = IPCAppsDataStatusTaskBase::InitializeTask();
    DebugHistoryLog(Log(), "TurnPredictorTask init");
    for (TPModeBase* mode : m_modes)
        mode->OnTaskInitialize();
    return status;
}

void TurnPredictorTask::Start()
{
    WaitForBits(COMP_GUID_MAPPING_SUPPORT, SYNC_FLAG_RUNNING);
    IPCAppsDataStatusTaskBase::Start();
}

void TurnPredictorTask::Stop()
{
    // The modes are told before the base stops, the reverse of the order in InitializeTask. Quit
    // does the same.
    for (TPModeBase* mode : m_modes)
        mode->OnTaskStop();
    IPCAppsDataStatusTaskBase::Stop();
}

void TurnPredictorTask::Quit()
{
    for (TPModeBase* mode : m_modes)
        mode->OnTaskQuit();
    IPCAppsDataStatusTaskBase::Quit();
}

void TurnPredictorTask::AppsDataIsReadyToUse()
{
    IPCAppsDataStatusTaskBase::AppsDataIsReadyToUse();
    SysMgrResetWatchdog(2);
    // The results are not checked: the mode without prediction returns false as its normal answer,
    // so false does not by itself mean a failed load.
    for (TPModeBase* mode : m_modes)
        mode->LoadContext();
    // Counted last, so a rise in the count means that the modes have finished loading.
    m_appsDataChanges.fetch_add(1);
}

void TurnPredictorTask::AppsDataIsNotSafeToUse()
{
    SysMgrResetWatchdog(3);
    // Saving must come before the base call below, after which the data counts as unsafe. The
    // watchdog is reset on both sides, so the time spent saving is not added to what follows.
    for (TPModeBase* mode : m_modes)
        mode->SaveContext();
    SysMgrResetWatchdog(3);
    IPCAppsDataStatusTaskBase::AppsDataIsNotSafeToUse();
    m_appsDataChanges.fetch_add(1);
}

// ---- Dispatch ----

const TurnPredictorTask::Handler TurnPredictorTask::kHandlers[] = {
    {MT_AB_LINE_DATA, "Got MT_AB_LINE_DATA", &TurnPredictorTask::OnABLineData},
    {MT_GUIDANCE_AB_LINE_TAG_ID, "Got MT_GUIDANCE_AB_LINE_TAG_ID", &TurnPredictorTask::OnABLineTag},
    {MT_GUIDANCE_TRACK_DATA, nullptr, &TurnPredictorTask::OnTrackData},
    {MT_GUIDANCE_TRACKING_MODE, "Got MT_GUIDANCE_TRACKING_MODE", &TurnPredictorTask::OnTrackingMode},
    {MT_RVX_STATUS, "Got MT_RVX_STATUS", &TurnPredictorTask::OnSteeringStatus},
    {MT_TURN_PREDICTOR_ENABLED_STATE, nullptr, &TurnPredictorTask::OnEnabledState},
    {MT_TRACK_SPACING, "Got MT_TRACK_SPACING", &TurnPredictorTask::OnTrackSpacing},
    {MT_FIELD_TAGID, "Got MT_FIELD_TAGID", &TurnPredictorTask::OnFieldTag},
    {MT_GUIDANCE_INLINE_OFFSET, "Got MT_GUIDANCE_INLINE_OFFSET", &TurnPredictorTask::OnInlineOffset},
    {MT_CIRCLE_CENTER_SAVE, "Got MT_CIRCLE_CENTER_SAVE", &TurnPredictorTask::OnCircleCenterSave},
    {MT_RADIUS_OFFSET, "Got MT_RADIUS_OFFSET", &TurnPredictorTask::OnRadiusOffset},
    {MT_MA_BOUNDARY_DISTANCE_OVERRIDE, nullptr, &TurnPredictorTask::OnBoundaryDistanceOverride},
};

void TurnPredictorTask::ProcessMessage(const IPCMessage& message)
{
    // The first row with a matching type takes the message and the base class does not see it; a
    // type without a row falls through to the base. A row with a null log text runs without a log
    // line. The count rises after the handler returns, even if the handler refused the content.
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            if (handler.log != nullptr)
                DebugHistoryLog(Log(), handler.log);
            (this->*handler.handle)(message);
            m_messagesHandled.fetch_add(1);
            return;
        }
    }
    IPCAppsDataStatusTaskBase::ProcessMessage(message);
}

void TurnPredictorTask::OnABLineData(const IPCMessage& m)
{
    // Both modes are told, current or not, so the prediction mode already has the line when it is
    // chosen later.
    for (TPModeBase* mode : m_modes)
        mode->HandleABLineData(m);
}

void TurnPredictorTask::OnABLineTag(const IPCMessage& m)
{
    const BDC_ERID tag = IdAt20(m);
    for (TPModeBase* mode : m_modes)
        mode->HandleABLineTag(tag);
}

// Telling the current mode is enough for the track state, because both modes write to the same
// shared one.
void TurnPredictorTask::OnTrackData(const IPCMessage& m) { m_currentMode->HandleTrackData(m); }

void TurnPredictorTask::OnTrackingMode(const IPCMessage& m)
{
    const std::uint32_t mode = At<std::uint32_t>(m, 20);
    // A repeated mode stops here. Going on would reset the current mode and tell the UI that a
    // turn is completed.
    if (mode == m_trackingMode)
        return;
    m_trackingMode = mode;
    ChooseMode();
}

void TurnPredictorTask::OnSteeringStatus(const IPCMessage& m)
{
    m_currentMode->HandleSteeringStatus(At<std::int32_t>(m, 20));
}

void TurnPredictorTask::OnEnabledState(const IPCMessage& m)
{
    const std::uint8_t enabled = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "Received TPState of %u and current is %u", unsigned(enabled),
                    unsigned(m_turnPredictorEnabled));
    // The raw bytes are compared, so any different value leads to a new choice, but only 1 enables
    // prediction there.
    if (enabled == m_turnPredictorEnabled)
        return;
    m_turnPredictorEnabled = enabled;
    ChooseMode();
}

// A spacing, radius offset or centre that is not a number never equals the
// one kept, so every such message would empty the learned points; they are
// refused.
void TurnPredictorTask::OnTrackSpacing(const IPCMessage& m)
{
    // The double is read at 24 and not 20, leaving the same four-byte gap after the header as in
    // DistanceMessage.
    const double spacing = At<double>(m, 24);
    if (!std::isfinite(spacing)) {
        DebugHistoryLog(Log(), "Track spacing not finite, ignored");
        return;
    }
    m_currentMode->HandleTrackSpacing(spacing);
}

void TurnPredictorTask::OnFieldTag(const IPCMessage& m)
{
    const BDC_ERID field = IdAt20(m);
    // The same field sent again must not cost the operator the points learned in it.
    if (field == m_fieldTag)
        return;
    m_fieldTag = field;
    m_currentMode->ResetTurnPoints();
}

void TurnPredictorTask::OnInlineOffset(const IPCMessage&) { m_currentMode->HandleInlineOffset(); }

void TurnPredictorTask::OnCircleCenterSave(const IPCMessage& m)
{
    // Three doubles and a float have to be finite together. One bad value refuses the whole
    // message, so the modes do not take over half a centre.
    if (!std::isfinite(At<double>(m, 24)) || !std::isfinite(At<double>(m, 32)) ||
        !std::isfinite(At<double>(m, 40)) || !std::isfinite(At<float>(m, 48))) {
        DebugHistoryLog(Log(), "Circle centre not finite, ignored");
        return;
    }
    for (TPModeBase* mode : m_modes)
        mode->HandleCircleCenterSave(m);
}

void TurnPredictorTask::OnRadiusOffset(const IPCMessage& m)
{
    const double offset = At<double>(m, 24);
    if (!std::isfinite(offset)) {
        DebugHistoryLog(Log(), "Radius offset not finite, ignored");
        return;
    }
    for (TPModeBase* mode : m_modes)
        mode->HandleRadiusOffset(offset);
}

void TurnPredictorTask::OnBoundaryDistanceOverride(const IPCMessage& m)
{
    // The value is not compared with the old one, so a repeated message also runs the choice, with
    // its reset and its notice to the UI.
    m_boundaryDistanceOverride = At<std::uint8_t>(m, 20);
    ChooseMode();
}

// The choice is made afresh every time, even when it lands on the same mode:
// the prediction mode starts over with no points.
void TurnPredictorTask::ChooseMode()
{
    NotifyUiLogic(MT_UI_TURN_PREDICTOR_TURN_COMPLETED);
    m_currentMode->SetActive(false);
    // The reset has to come before the index changes, because it is meant for the mode being left.
    m_currentMode->ResetTurnPoints();
    // All three conditions must hold. Tracking mode 5 with enabled 1 and override 0 gives
    // prediction; the same with override 1, or with tracking mode 3, gives the mode without it.
    if ((m_trackingMode == 2 || m_trackingMode == 5) && m_turnPredictorEnabled == 1 &&
        m_boundaryDistanceOverride == 0) {
        DebugHistoryLog(Log(), "Mode set to Straight Track / CircleTrack TurnPredict");
        m_modeIndex = MODE_PREDICT;
    } else {
        DebugHistoryLog(Log(), "Mode set to no TurnPredict mode");
        m_modeIndex = MODE_NONE;
    }
    m_currentMode = m_modes[m_modeIndex];
    m_currentMode->SetActive(true);
    // HandleTrackData compares this copy with 5 to recognise circle tracks.
    m_trackState.trackingModeShared = static_cast<std::int32_t>(m_trackingMode);
}

// ---- Senders ----

void TurnPredictorTask::Send(IClientAssociation* client, const void* message, const char* failure)
{
    // A failed send is logged and goes no further, so callers carry on as if it had worked. The
    // failure text must hold exactly one %d, for the status.
    const std::uint32_t status = client->SendMessage(message, -1, 0);
    if (status != SC_SUCCESS)
        DebugHistoryLog(Log(), failure, int(status));
}

void TurnPredictorTask::NotifyUiLogic(double distance)
{
    // An unchanged distance is not sent again: of 1200.0, 1200.0 and 1150.0 in a row, the first
    // and the last go out.
    if (distance == m_lastDistanceSent)
        return;
    m_lastDistanceSent = distance;
    DebugHistoryLog(Periodic(), "NotifyUiLogic of distance: %d.%07u", DoubleIntegerPart(distance),
                    DoubleFractionE7(distance));
    DistanceMessage message = Compose<DistanceMessage>(MT_UI_TURN_PREDICTOR_DISTANCE);
    message.Distance = distance;
    Send(m_uiClient, &message, "NotifyUiLogic of distance: failed to send message: %d");
}

// The argument type alone separates this from the distance overload: a std::uint32_t is taken as
// the message type to send with its flag set, a double as a distance. Keep constants passed here
// unsigned, since a plain int would be ambiguous.
void TurnPredictorTask::NotifyUiLogic(std::uint32_t type)
{
    DebugHistoryLog(Periodic(), "NotifyUiLogic of bool: %d", int(type));
    FlagMessage message = Compose<FlagMessage>(type);
    message.Flag = 1;
    Send(m_uiClient, &message, "NotifyUiLogic of bool: failed to send message: %d");
}

// The event number travels as payload under one fixed message type, unlike the UI flags, where the
// type itself carries the meaning.
void TurnPredictorTask::NotifyTrackingTones(std::uint32_t toneEvent)
{
    DebugHistoryLog(Periodic(), "NotifyTrackingTones ID %d", int(toneEvent));
    ToneEventMessage message = Compose<ToneEventMessage>(MT_GUIDANCE_TONE_EVENT_NOTIFY);
    message.Event = static_cast<std::int32_t>(toneEvent);
    Send(m_tonesClient, &message, "NotifyTrackingTones: failed to send message: %d");
}
