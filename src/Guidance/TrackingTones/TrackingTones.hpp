#pragma once

#include <cstdint>

#include "IPC/IPCTaskBase.hpp"
#include "TrackingTones/GuidanceSound.hpp"

class DebugHistory;

// "TrackingTones", registered on first use.
DebugHistory& TrackingTonesLog();

// Sets the task's enabled bit and starts its thread from its task-table row
// (1/800 "tGidTone"): 0, or 81 when the spawn failed.
std::uint32_t StartTrackingTonesTask();

// The tracking tones task on "GdTrackTonesQ". It beeps while the cross-track
// error of each guidance track data lies between the operator's limits (and
// the machine moves and the display is bright), and plays the event tones of
// the guidance functions. The tracking tone is started or stopped only when
// the silent state changes, so a running tone is never restarted while the
// error stays within the limits. It sends nothing; everything goes to the
// sound interface, on the task's thread.
class TrackingTones : public IPCTaskBase {
public:
    // 0.3 mph in mm/s: slower than this the tone is silent.
    static constexpr double SLOWEST_SPEED = 134.112;
    static constexpr std::uint16_t SOUND_ERROR_NEGATIVE = 141;
    static constexpr std::uint16_t SOUND_ERROR_POSITIVE = 142;
    static constexpr std::uint32_t STEERING_OFF_EVENT = 11;
    // The internal network function whose address plays the tones.
    static constexpr std::uint32_t SOUND_NODE_FUNCTION = 8;

    // The last tone played (diagnostics).
    struct ToneRecord {
        std::uint16_t soundId = 0;
        std::uint16_t count = 0;
        std::uint16_t interval = 0;
        std::int32_t priority = 0;
        std::int32_t volume = 0;
        std::int32_t serial = 0;
        char text[32] = "";
    };

    explicit TrackingTones(IGuidanceSound& sound = GuidanceSoundManager());
    ~TrackingTones() override;

    // The message dispatch (on the task's thread; tests call it directly).
    void ProcessMessage(const IPCMessage& message) override;

    bool IsTonesOff() const { return m_tonesOff != 0; }
    std::int32_t GetTrackingToneSerial() const { return m_trackingToneSerial; }
    std::int32_t GetEventToneSerial() const { return m_eventToneSerial; }
    double GetMinimum() const { return m_errorMinimum; }
    double GetMaximum() const { return m_errorMaximum; }
    double GetCurrentError() const { return m_currentError; }
    double GetVehicleSpeed() const { return m_vehicleSpeed; }
    const ToneRecord& GetLastTone() const { return m_lastTone; }

protected:
    std::uint32_t InitializeTask() override;
    void Start() override;

private:
    struct Handler {
        std::uint32_t type;
        void (TrackingTones::*handle)(const IPCMessage& message);
    };
    struct EventTone {
        std::uint32_t id;
        const char* name;
        std::uint16_t sound;
        std::uint16_t interval;
        std::int32_t priority;
        std::int32_t volume;
        bool reevaluate;
    };
    static const Handler kHandlers[];
    static const EventTone kEventTones[];

    void OnToneEvent(const IPCMessage& m);
    void OnTrackData(const IPCMessage& m);
    void OnErrorMaximum(const IPCMessage& m);
    void OnErrorMinimum(const IPCMessage& m);
    void OnTonesMode(const IPCMessage& m);
    void OnTonesState(const IPCMessage& m);
    void OnImplementGuidanceMode(const IPCMessage& m);

    void SetLimit(double value, double& limit, const char* taken, const char* refused);
    void HandleToneEventNotify(std::uint32_t event);
    void PlayEventTone(const EventTone& tone);
    void UpdateTrackingTone();
    void ManageTones(bool silent);
    std::int32_t SetTone(std::uint16_t sound, std::uint16_t count, std::uint16_t interval, std::int32_t priority,
                         std::int32_t volume);
    void KillTone(std::int32_t& serial);
    bool IsDisplayDimmed();

    IGuidanceSound& m_sound;
    std::uint8_t m_tonesOff = 1;
    std::int32_t m_trackingToneSerial = -1;
    std::int32_t m_eventToneSerial = 0;
    std::uint8_t m_trackingTonesEnabled = 0;
    std::uint8_t m_autoTonesEnabled = 0;
    double m_errorMinimum = 4.0;
    double m_errorMaximum = 1000.0;
    double m_currentError = 0.0;
    double m_vehicleSpeed = 0.0;
    ToneRecord m_lastTone;
    std::uint32_t m_implementGuidanceMode = 0;
    bool m_dimStateMissingTold = false;
};
