/*
 * Runs a message-driven task that sounds two kinds of tones: tones for guidance events, and an
 * endless tracking tone while the size of the cross-track error lies between two limits. Messages
 * store the error, speed, limits and switches, and most of them then call UpdateTrackingTone. That
 * method compares the silence it wants with m_tonesOff and starts or stops the tone only when the
 * two differ. Both kinds of tone play through SetTone but keep separate serial numbers, so
 * stopping the tracking tone leaves an event tone alone.
 */
#include "TrackingTones/TrackingTones.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GuidanceData/GuidanceMessageTypes.hpp"
#include "GuidanceData/MessageField.hpp"
#include "IPC/IPCMessage.hpp"
#include "IPC/RuntimeRegistry.hpp"
#include "IPC/SyncComponent.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TrackAndError/GuidanceTrackDataReader.hpp"

namespace {

constexpr std::uint16_t kTaskRow = 800;
constexpr std::int32_t kQueueDepth = 50;
constexpr std::int32_t kMaxMessageSize = 64;
constexpr std::uint16_t kEndless = 0xFFFF;
constexpr std::uint16_t kTrackingToneInterval = 60;
constexpr std::int32_t kTrackingTonePriority = 4;

DebugHistory* Log() { return &TrackingTonesLog(); }

void TrackingTonesTaskEntry(void*)
{
    TrackingTones task;
    task.Run();
}

}  // namespace

// The static's initialiser runs once, at the first call, so the history is registered a single
// time however often this is called.
DebugHistory& TrackingTonesLog()
{
    // Lives as long as the program: the list of all histories keeps a pointer.
    static DebugHistory* history = [] {
        auto* h = new DebugHistory("TrackingTones", 512, false, true);
        DebugHistoryRegister(h);
        return h;
    }();
    return *history;
}

std::uint32_t StartTrackingTonesTask()
{
    // Set before the task is spawned, so the component already counts as enabled when its first
    // code runs.
    SyncComponent::SetSyncFlag(CompMaskLow(COMP_GUID_TRACKING_TONES), CompMaskHigh(COMP_GUID_TRACKING_TONES),
                               SYNC_FLAG_ENABLED);
    return TaskDBSpawnTask(TASKDB_GROUP_APPLICATION, kTaskRow, TASKDB_NO_INDEX, &TrackingTonesTaskEntry, 1,
                           nullptr) != nullptr
               ? SC_SUCCESS
               : SC_FAIL;
}

const TrackingTones::Handler TrackingTones::kHandlers[] = {
    {MT_GUIDANCE_TONE_EVENT_NOTIFY, &TrackingTones::OnToneEvent},
    {MT_GUIDANCE_TRACK_DATA, &TrackingTones::OnTrackData},
    {MT_TRACKING_ERROR_MAX, &TrackingTones::OnErrorMaximum},
    {MT_TRACKING_ERROR_MIN, &TrackingTones::OnErrorMinimum},
    {MT_TRACKING_TONES_MODE, &TrackingTones::OnTonesMode},
    {MT_TRACKING_TONES_STATE, &TrackingTones::OnTonesState},
    {MT_IMPLEMENT_GUIDANCE_MODE, &TrackingTones::OnImplementGuidanceMode},
};

// Events 1 to 10 sound only while the display is bright; the steering-off
// tone (11) sounds whatever the display does, so the operator always hears
// that the steering let go.
const TrackingTones::EventTone TrackingTones::kEventTones[] = {
    {1, "NRV_HEADLAND_IMM_SEQ_ID", 146, 0, 12, 3, false},
    {2, "NRV_HEADLAND_ADV_SEQ_ID", 145, 60, 8, 0, false},
    {3, "NRV_END_PATH_IMM_SEQ_ID", 148, 0, 12, 3, false},
    {4, "NRV_END_PATH_ADV_SEQ_ID", 147, 60, 8, 0, false},
    {5, "NRV_SHARP_CURVE_SEQ_ID", 149, 0, 12, 0, false},
    {6, "NRV_TURN_IMM_SEQ_ID", 140, 0, 12, 3, false},
    {7, "NRV_TURN_ADV_SEQ_ID", 139, 60, 8, 0, false},
    {8, "NRV_HELMSURE_ON_SEQ_ID", 137, 0, 16, 3, true},
    {9, "NRV_IVRA_ON_SEQ_ID", 150, 0, 16, 3, true},
    {10, "NRV_IVRA_AND_QJ_ON_SEQ_ID", 151, 0, 16, 3, true},
    {STEERING_OFF_EVENT, "NRV_HELMSURE_OFF_SEQ_ID", 138, 0, 12, 3, true},
};

TrackingTones::TrackingTones(IGuidanceSound& sound)
    : IPCTaskBase(COMP_GUID_TRACKING_TONES, kQueueDepth, 0, "GdTrackTonesQ", -1, kMaxMessageSize), m_sound(sound)
{
    // Creates and registers the history now, before any message is handled.
    TrackingTonesLog();
}

TrackingTones::~TrackingTones() = default;

std::uint32_t TrackingTones::InitializeTask()
{
    // Startup follows the turn predictor in two steps: here until it is initialised, and in Start
    // until it is running. Each wait comes before the base class's own step.
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_TURN_PREDICTOR), CompMaskHigh(COMP_GUID_TURN_PREDICTOR),
                                  SYNC_FLAG_INITIALIZED, -1);
    return IPCTaskBase::InitializeTask();
}

void TrackingTones::Start()
{
    SyncComponent::WaitOnSyncFlag(CompMaskLow(COMP_GUID_TURN_PREDICTOR), CompMaskHigh(COMP_GUID_TURN_PREDICTOR),
                                  SYNC_FLAG_RUNNING, -1);
    IPCTaskBase::Start();
}

void TrackingTones::ProcessMessage(const IPCMessage& message)
{
    // Types with a row in kHandlers end here and do not reach the base class; types without one
    // are passed on to it.
    for (const Handler& handler : kHandlers) {
        if (handler.type == message.Type()) {
            (this->*handler.handle)(message);
            return;
        }
    }
    IPCTaskBase::ProcessMessage(message);
}

// ---- Messages ----

void TrackingTones::OnToneEvent(const IPCMessage& m)
{
    const std::uint32_t event = At<std::uint8_t>(m, 20);
    if (event == STEERING_OFF_EVENT) {
        // Indexes the table directly, so the rows must stay in id order from 1 without gaps: event
        // 11 is row 10. The other events are searched by id.
        PlayEventTone(kEventTones[STEERING_OFF_EVENT - 1]);
        return;
    }
    // An event that arrives while the display is dimmed is dropped, not kept for later.
    if (!IsDisplayDimmed())
        HandleToneEventNotify(event);
}

void TrackingTones::OnTrackData(const IPCMessage& m)
{
    {
        GuidanceTrackDataReader reader(m.Bytes());
        if (reader.IsValid() && reader.IsValidCopy() && reader.GetGuidanceTrackDataValid() == 1) {
            // Mode 1 takes the alternate error, any other mode the normal one. The sign is kept
            // because ManageTones picks the sound by it.
            m_currentError = m_implementGuidanceMode == 1 ? reader.GetAlternateSignedCrossTrackError()
                                                          : reader.GetSignedCrossTrackError();
            m_vehicleSpeed = reader.GetVehicleSpeed();
            // The number is logged as two integers; the zero padding keeps a fraction such as .05
            // from reading as .5.
            DebugHistoryLog(Log(), "TrackingTones::TrackingErrorCurrentValue=%d.%07u", DoubleIntegerPart(m_currentError),
                            DoubleFractionE7(m_currentError));
            DebugHistoryLog(Log(), "TrackingTones::VehicleSpeed=%d.%07u", DoubleIntegerPart(m_vehicleSpeed),
                            DoubleFractionE7(m_vehicleSpeed));
        } else {
            // An error of 0 lies below any minimum above 0, so the tone falls silent. The speed
            // keeps its last value.
            m_currentError = 0.0;
            DebugHistoryLog(Log(), "TrackingTones received TrackData that is not valid or reader is not valid");
        }
    }
    UpdateTrackingTone();
}

void TrackingTones::OnErrorMaximum(const IPCMessage& m)
{
    SetLimit(At<double>(m, 24), m_errorMaximum, "TrackingTones::TrackingErrorMaximumValue=%d.%07u",
             "TrackingTones::TrackingErrorMaximumValue not finite, ignored");
}

void TrackingTones::OnErrorMinimum(const IPCMessage& m)
{
    SetLimit(At<double>(m, 24), m_errorMinimum, "TrackingTones::TrackingErrorMinimumValue=%d.%07u",
             "TrackingTones::TrackingErrorMinimumValue not finite, ignored");
}

// A limit that is not a number would fail both strict comparisons, so any
// error would sound; such a value is refused and the limit kept.
void TrackingTones::SetLimit(double value, double& limit, const char* taken, const char* refused)
{
    if (!std::isfinite(value)) {
        DebugHistoryLog(Log(), refused);
        return;
    }
    limit = value;
    DebugHistoryLog(Log(), taken, DoubleIntegerPart(value), DoubleFractionE7(value));
    // Applies the new limit to the last error at once, without waiting for the next track data.
    UpdateTrackingTone();
}

// A switch stops the tone but leaves the silent state as it was: the tone
// comes back only once the error has left the limits and returned.
void TrackingTones::OnTonesMode(const IPCMessage& m)
{
    m_autoTonesEnabled = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "TrackingTones::AutoTonesEnabled=%d", int(m_autoTonesEnabled));
    KillTone(m_trackingToneSerial);
    UpdateTrackingTone();
}

void TrackingTones::OnTonesState(const IPCMessage& m)
{
    // Zero silences the tracking tone whatever the error is; event tones do not look at this
    // switch.
    m_trackingTonesEnabled = At<std::uint8_t>(m, 20);
    DebugHistoryLog(Log(), "TrackingTones::TrackingTonesEnabled=%d", int(m_trackingTonesEnabled));
    KillTone(m_trackingToneSerial);
    UpdateTrackingTone();
}

void TrackingTones::OnImplementGuidanceMode(const IPCMessage& m)
{
    // Takes effect with the next track data, since the stored error is not read again here.
    m_implementGuidanceMode = At<std::uint32_t>(m, 20);
    DebugHistoryLog(Log(), "HandleImplementGuidanceMode:  ImplementGuidanceMode = %d", int(m_implementGuidanceMode));
}

// ---- Tones ----

void TrackingTones::HandleToneEventNotify(std::uint32_t event)
{
    for (const EventTone& tone : kEventTones) {
        if (tone.id == event) {
            PlayEventTone(tone);
            return;
        }
    }
    // An id without a row, such as 0 or 12, is still sent on as sound 0.
    m_eventToneSerial = SetTone(0, 0, 60, 8, 0);
    DebugHistoryLog(Log(), "HandleToneEventNotify(): ToneEvent received with unrecognized ID: %d\n", int(event));
}

void TrackingTones::PlayEventTone(const EventTone& tone)
{
    DebugHistoryLog(Log(), "Tracking Tones:: %s\n", tone.name);
    // Event 2, for example, plays sound 145 with count 0, interval 60, priority 8 and volume 0.
    m_eventToneSerial = SetTone(tone.sound, 0, tone.interval, tone.priority, tone.volume);
    if (tone.reevaluate) {
        // The engagement tone took the speaker: forcing the silent state lets
        // the tracking tone start again when the error still calls for it.
        m_tonesOff = 1;
        UpdateTrackingTone();
    }
}

bool TrackingTones::IsDisplayDimmed()
{
    std::uint8_t dimmed = 0;
    std::uint32_t length = 0;
    // When the state cannot be read the display counts as bright, so tones are not lost. A later
    // successful read clears the flag, and the next outage is reported again.
    if (!RuntimeRegistryGet("DimModeState", &dimmed, sizeof dimmed, &length)) {
        // Told once per outage: the item is read at every fix.
        if (!m_dimStateMissingTold)
            DebugPrintf("Readings ERROR: Cannot read VT Dim Mode State shared data.\n");
        m_dimStateMissingTold = true;
        return false;
    }
    m_dimStateMissingTold = false;
    return dimmed == 1;
}

void TrackingTones::UpdateTrackingTone()
{
    // Silence is the default: tones switched off, a dimmed display or a speed below SLOWEST_SPEED
    // each leave it standing.
    bool silent = true;
    if (m_trackingTonesEnabled != 0 && !IsDisplayDimmed() && m_vehicleSpeed >= SLOWEST_SPEED) {
        const double error = std::fabs(m_currentError);
        // The limits themselves still sound: with 0.1 and 0.5, errors of 0.1, -0.3 and 0.5 sound,
        // while 0.05 and 0.6 are silent. A minimum above the maximum silences every error.
        silent = error < m_errorMinimum || error > m_errorMaximum;
    }
    const std::uint8_t off = silent ? 1 : 0;
    // Acts on changes only. Without this test each fix inside the limits would start another
    // endless tone.
    if (off != m_tonesOff) {
        m_tonesOff = off;
        ManageTones(silent);
    }
}

void TrackingTones::ManageTones(bool silent)
{
    if (silent) {
        KillTone(m_trackingToneSerial);
        return;
    }
    // Only adds a log line; the tone starts all the same.
    if (m_autoTonesEnabled != 0)
        DebugHistoryLog(Log(), "ManageTones(): Auto tones were enabled improperly");
    // The sound is chosen as the tone starts: -0.3 gives the negative one, 0.3 and exactly 0 the
    // positive one.
    const std::uint16_t sound = m_currentError < 0.0 ? SOUND_ERROR_NEGATIVE : SOUND_ERROR_POSITIVE;
    m_trackingToneSerial = SetTone(sound, kEndless, kTrackingToneInterval, kTrackingTonePriority, 0);
}

std::int32_t TrackingTones::SetTone(std::uint16_t sound, std::uint16_t count, std::uint16_t interval,
                                    std::int32_t priority, std::int32_t volume)
{
    const std::int32_t serial = m_sound.PlaySingleSound(sound, count, interval, priority, volume, GuidanceSoundNode());
    // Recorded even when the sound could not be played; the serial is then -1.
    m_lastTone = ToneRecord{sound, count, interval, priority, volume, serial, ""};
    if (serial == -1)
        DebugHistoryLog(Log(), "SetTone(): Unable to play toneID #%d:\n  --Sound not resident\n", int(sound));
    return serial;
}

void TrackingTones::KillTone(std::int32_t& serial)
{
    // -1 is what SetTone returns for a tone that never started, so there is nothing to stop.
    if (serial == -1)
        return;
    // On failure the serial and the last tone's record both stay as they were.
    if (m_sound.StopSound(serial) == 0) {
        DebugHistoryLog(Log(), "KillTone(): Unable to stop sound serial #%d:\n", serial);
        return;
    }
    m_lastTone = ToneRecord{};
    std::snprintf(m_lastTone.text, sizeof m_lastTone.text, "Tone %d Killed", serial);
    // Cleared last because the text above still needs the number; through the reference this
    // changes the caller's member.
    serial = 0;
}
