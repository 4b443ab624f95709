#pragma once

#include <cstdint>

class DebugHistory;
class GDRBLiVRAMode;
class GDRBusinessLogicTask;
class IGuidanceSound;
class IPCMessage;
class TurnPattern;
struct HeadlandTrackData;

// What the headland alarms read of one guidance track data. Times are in s,
// distances in mm, speeds in mm/s.
struct IVRAAlarmInput {
    std::uint32_t turnPointKind = 0;  // 4 and 128 have a turn point
    double turnPointDistance = 0.0;
    double collisionDistance = 0.0;
    std::uint8_t collisionPointValid = 0;
    double turnEndDistance = 0.0;
    std::uint8_t collisionCheckValid = 0;
    std::uint8_t outsideImpassable = 0;
    double speed = 0.0;

    static IVRAAlarmInput From(const HeadlandTrackData& trackData);
    // The machine would hit an impassable boundary before its turn ends.
    bool CollisionBeforeTurnEnd() const
    {
        return collisionCheckValid == 1 && collisionPointValid == 1 && collisionDistance < turnEndDistance;
    }
};

// One alarm of the headland-turn automation: idle or posted, shown or not.
// Posting and clearing happen only as track data arrive.
class IVRABoundaryAlarm {
public:
    static constexpr std::uint32_t IDLE = 0;
    static constexpr std::uint32_t POSTED = 1;
    // The turn alarms' times, s: announce, show, near.
    static constexpr double T0 = 23.0;
    static constexpr double T1 = 20.0;
    static constexpr double T2 = 10.0;
    static constexpr double C0 = 20.0;
    // The alarm constant with which the alarms may show.
    static constexpr std::uint32_t ALARMS_SHOWN = 64;
    static constexpr double UNKNOWN = -1.0;

    IVRABoundaryAlarm(GDRBusinessLogicTask* task, GDRBLiVRAMode* mode, TurnPattern* pattern);
    virtual ~IVRABoundaryAlarm();
    IVRABoundaryAlarm(const IVRABoundaryAlarm&) = delete;
    IVRABoundaryAlarm& operator=(const IVRABoundaryAlarm&) = delete;

    virtual void Update(const IVRAAlarmInput& input) { Evaluate(input); }
    virtual void HandleUIEvent(const IPCMessage&) { Deactivate(); }
    virtual bool ShouldPost(const IVRAAlarmInput& input) = 0;
    virtual bool ShouldClear(const IVRAAlarmInput& input) = 0;
    // The automation is active with the steering engaged and a turn pattern.
    virtual bool IsApplicable() const;
    virtual void SetPosted() { m_state = POSTED; }
    virtual void Activate() { m_shown = 1; }
    virtual void Clear() { m_state = IDLE; }
    virtual void Deactivate() { m_shown = 0; }

    std::uint32_t GetState() const { return m_state; }
    bool IsShown() const { return m_shown != 0; }
    double GetTimeToTurn() const { return m_timeToTurn; }
    double GetDistanceToTurn() const { return m_distanceToTurn; }

protected:
    void Evaluate(const IVRAAlarmInput& input);
    void UpdateTurnTime(const IVRAAlarmInput& input);
    // The task's flag: boundary-turn tracking runs.
    bool TurnInProgress() const;
    DebugHistory* Log() const;
    DebugHistory* PeriodicLog() const;

    GDRBusinessLogicTask* m_task;
    GDRBLiVRAMode* m_mode;
    TurnPattern* m_pattern;
    std::uint32_t m_state = IDLE;
    std::uint8_t m_shown = 0;
    double m_timeToTurn = UNKNOWN;
    double m_distanceToTurn = UNKNOWN;
};

// Warns when the machine is about to cross an impassable boundary before its
// turn can end; an acknowledged turn indicator disarms it until the turn ends.
class IVRACollisionAlarm : public IVRABoundaryAlarm {
public:
    using IVRABoundaryAlarm::IVRABoundaryAlarm;

    void Update(const IVRAAlarmInput& input) override;
    void HandleUIEvent(const IPCMessage& event) override;
    bool ShouldPost(const IVRAAlarmInput& input) override;
    bool ShouldClear(const IVRAAlarmInput& input) override;
    void Activate() override;
    void Clear() override;
    void Deactivate() override;

    double GetTimeToCollision() const { return m_timeToCollision; }
    bool IsArmed() const { return m_armed != 0; }

private:
    void SendDetails();
    bool SteeringLeftActive() const;

    std::uint8_t m_armed = 1;
    std::uint8_t m_turnImminent = 0;
    double m_timeToCollision = UNKNOWN;
    std::uint8_t m_lastOutsideFlag = 0;
    std::uint8_t m_lastTurnInProgress = 0;
    std::uint32_t m_lastSteeringState = 0;
};

// Announces the coming turn with its side and number of tracks, passes them
// to track and error, and takes the operator's answer.
class IVRATurnIndicatorAlarm : public IVRABoundaryAlarm {
public:
    using IVRABoundaryAlarm::IVRABoundaryAlarm;

    void Update(const IVRAAlarmInput& input) override;
    void HandleUIEvent(const IPCMessage& event) override;
    bool ShouldPost(const IVRAAlarmInput& input) override;
    bool ShouldClear(const IVRAAlarmInput& input) override;
    void Activate() override;
    void Clear() override;
    void Deactivate() override;

    // Plays the sound of a turn that cannot be shown.
    void SetSound(IGuidanceSound* sound) { m_sound = sound; }
    bool IsTurnNear() const { return m_turnNear != 0; }

private:
    void SendDetails();
    void LogTimeToTurn(DebugHistory* log, const char* format) const;

    IGuidanceSound* m_sound = nullptr;
    std::uint8_t m_announce = 1;
    std::uint8_t m_turnNear = 0;
    std::uint8_t m_lastTurnInProgress = 0;
    std::uint32_t m_lastMAState = 0;
    // Shown when the automation left Active: shown again when it comes back in time.
    std::uint8_t m_reactivatePending = 0;
};

// Both headland alarms of the automation, fed with every track data, and the
// warning tone that escalates while either is shown.
class IVRABoundaryAlarmWrapper {
public:
    // Warning tone levels start at these times to the turn or collision, s.
    static constexpr double TONE_LEVEL_1 = 14.0;
    static constexpr double TONE_LEVEL_2 = 10.0;
    static constexpr double TONE_LEVEL_3 = 6.0;
    static constexpr std::uint32_t TONE_HZ = 1661;
    static constexpr std::uint16_t TONE_ON_MS = 400;
    static constexpr std::uint16_t TONE_OFF_MS = 300;
    static constexpr std::int32_t TONE_PRIORITY = 24;
    static constexpr std::uint16_t TONE_ENDLESS = 0xFFFF;

    IVRABoundaryAlarmWrapper(GDRBusinessLogicTask* task, GDRBLiVRAMode* mode, TurnPattern* pattern);
    virtual ~IVRABoundaryAlarmWrapper();

    // MT_GUIDANCE_TRACK_DATA.
    void HandleTrackData(const IPCMessage& message);
    // The operator's confirmations of the two alarms.
    void HandleUIEvent(const IPCMessage& event);
    bool IsAnyAlarmShown() const;
    // The least time of the shown alarms; -1.0 when none shows.
    double GetShortestTime() const;

    // Tests put a recorder in place of the sound manager; null gives it back.
    void SetSound(IGuidanceSound* sound);
    const IVRACollisionAlarm& GetCollisionAlarm() const { return m_collision; }
    const IVRATurnIndicatorAlarm& GetTurnIndicatorAlarm() const { return m_turnIndicator; }
    std::uint32_t GetToneLevel() const { return m_toneLevel; }

private:
    void UpdateTone();

    IVRACollisionAlarm m_collision;
    IVRATurnIndicatorAlarm m_turnIndicator;
    std::int32_t m_toneSerial = 0;
    std::uint32_t m_toneLevel = 0;
    IGuidanceSound* m_sound;
};
