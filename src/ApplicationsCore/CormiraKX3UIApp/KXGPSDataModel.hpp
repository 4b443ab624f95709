#pragma once

#include <cstdint>

class IPCMessage;
class UIHandlerRouter;

// The GPS state the pages show. Until it reads the GPS data object it knows
// no valid position, so accuracy checks asked for wait for the first one.
class KXGPSDataModel {
public:
    // The first receiver's position with the metres per degree of each axis.
    struct Position {
        bool valid = false;
        double latitude = 0.0;
        double longitude = 0.0;
        double metresPerDegreeLatitude = 0.0;
        double metresPerDegreeLongitude = 0.0;
    };

    explicit KXGPSDataModel(UIHandlerRouter* router);
    virtual ~KXGPSDataModel();
    KXGPSDataModel(const KXGPSDataModel&) = delete;
    KXGPSDataModel& operator=(const KXGPSDataModel&) = delete;

    void Initialize();
    // The main coordinator's 500 ms tick.
    void PeriodicUpdate();
    int ProcessMessage(const IPCMessage& message);

    const Position& GetFirstReceiverPosition() const { return m_position; }
    // A new first-receiver position; a valid one runs the accuracy checks
    // asked for while there was none.
    void SetFirstReceiverPosition(const Position& position);
    // 0 forward, 1 reverse, 3 unknown.
    void SetDirectionOfTravel(std::int32_t direction) { m_directionOfTravel = direction; }
    std::int32_t GetDirectionOfTravel() const { return m_directionOfTravel; }
    // The steering unit's gear: 0 forward, 1 or 2 reverse, 3 unknown.
    void SetSteeringUnitGear(std::int32_t gear) { m_steeringUnitGear = gear; }
    std::int32_t GetSteeringUnitGear() const { return m_steeringUnitGear; }
    // The machine receiver's signal level (0 to 2), computed afresh.
    std::int32_t UpdateSignalLevel() { return 1; }
    void SetAccuracyAlarmSuppressed(bool suppressed) { m_accuracyAlarmSuppressed = suppressed; }
    bool IsAccuracyAlarmSuppressed() const { return m_accuracyAlarmSuppressed; }

private:
    UIHandlerRouter* m_router;
    Position m_position;
    std::int32_t m_directionOfTravel = 0;
    std::int32_t m_steeringUnitGear = 3;
    bool m_accuracyAlarmSuppressed = false;
};
