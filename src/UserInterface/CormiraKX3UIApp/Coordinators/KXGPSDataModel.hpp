#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "NRVUtilities/DateTime.hpp"

class GPSDataObjectReader;
class IPCMessage;
class UIHandlerRouter;

// The pages' snapshot of the two GPS receivers the GPS decode task publishes
// (index 0 the machine's, 1 the implement's). It notices the changes an
// operator cares about, raises and clears the five timed GPS alarms, and
// tells the guidance and diagnostics pages when a receiver changed.
class KXGPSDataModel {
public:
    static constexpr std::size_t kReceivers = 2;
    static constexpr std::size_t kAlarms = 5;
    static constexpr std::size_t kMaxSatellites = 16;
    static constexpr std::int32_t kDirectionUnknown = 3;
    // "Reverse", the base run page state's text while reverse is assumed.
    static constexpr std::uint16_t kReverseAssumedText = 4274;
    static constexpr std::int32_t kNoGear = 4;

    struct ReceiverRecord {
        std::uint32_t implementReceiver = 0;
        std::uint32_t sourceType = 3;
        std::uint32_t sourceIdentity = 0xFFFFFFFF;
        std::uint8_t flagA = 0;
        std::uint8_t read = 0;
        double latitude = 0.0;
        double longitude = 0.0;
        // Metres.
        double distancePerDegreeLatitude = 0.0;
        double distancePerDegreeLongitude = 0.0;
        float heading = 0.0f;
        bool positionValid = false;
        float speed = 0.0f;
        float altitude = 0.0f;
        double roll = 0.0;
        double yaw = 0.0;
        float pdop = 0.0f;
        float hdop = 0.0f;
        float vdop = 0.0f;
        DateTime fixTime;
        std::int32_t gpsQuality = 4;
        std::int32_t positionMode = 0;
        std::int32_t differentialType = 8;
        std::int16_t packets = 255;
        std::array<std::uint8_t, 5> statusFlags{};
        std::uint8_t receiverByte = 0;
        std::uint8_t signalFigure = 0;
        std::uint8_t signalLevel = 3;
        std::uint8_t accuracyClass = 255;
        std::uint8_t satellitesInUse = 0;
        // How many of the numbers below the receiver named: it may count
        // more satellites than it lists.
        std::uint8_t satellitesListed = 0;
        std::array<std::uint8_t, kMaxSatellites> satellites;
        ReceiverRecord() { satellites.fill(0xFF); }
    };

    struct Alarm {
        std::uint32_t index = 0;
        std::string pageName;
        bool conditionActive = false;
        std::uint32_t startMs = 0;
        bool shown = false;
        std::uint32_t delayMs = 0;
    };
    enum AlarmIndex : std::size_t {
        k2DInUse = 0,
        kNoDifferential = 1,
        kNoPosition = 2,
        kCommunication = 3,
        kPoorAccuracy = 4,
    };

    // The first receiver's position with the metres per degree of each axis,
    // for the accuracy checks.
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

    // Each start of the user interface task.
    void Initialize() { Reset(); }
    void Reset();
    // The main coordinator's 500 ms tick.
    void PeriodicUpdate() { CheckAlarms(); }
    int ProcessMessage(const IPCMessage& message);
    void CheckAlarms();

    Position GetFirstReceiverPosition() const;
    // Places a position in the machine record; a valid one runs the
    // accuracy checks asked for while there was none.
    void SetFirstReceiverPosition(const Position& position);

    // 0 forward, 1 reverse, 3 unknown; a stored 4 (none) reads as 3.
    void SetDirectionOfTravel(std::int32_t direction);
    std::int32_t GetDirectionOfTravel() const { return m_directionOfTravel == kNoGear ? 3 : m_directionOfTravel; }
    void SetSteeringUnitGear(std::int32_t gear);
    std::int32_t GetSteeringUnitGear() const { return m_steeringUnitGear; }
    // The course-based direction the machine receiver's records carry: 0
    // forward, 1 reverse (also when it came from the context), 3 unknown.
    void SetInternalDirection(std::int32_t direction);
    std::int32_t GetInternalDirection() const { return m_internalDirection; }
    // The machine receiver's signal level (0 to 2), computed afresh; its
    // differential type is the result.
    std::int32_t UpdateSignalLevel(std::size_t receiver = 0);
    std::uint8_t GetSignalLevel(std::size_t receiver) const { return Record(receiver).signalLevel; }
    void SetAccuracyAlarmSuppressed(bool suppressed);
    bool IsAccuracyAlarmSuppressed() const { return m_accuracyAlarmSuppressed; }
    bool IsGPSTrackDataValid() const { return m_trackDataValid; }
    double GetSkyvaneHeight() const;
    double GetSkyvaneForeAft() const;

    // Per receiver (0 or 1).
    const ReceiverRecord& Record(std::size_t receiver) const { return m_records[receiver < kReceivers ? receiver : 0]; }
    bool IsPositionValid(std::size_t receiver) const { return Record(receiver).positionValid; }
    std::uint32_t GetSourceType(std::size_t receiver) const { return Record(receiver).sourceType; }
    std::uint32_t GetSourceIdentity(std::size_t receiver) const { return Record(receiver).sourceIdentity; }
    // A serial receiver reports no figure: 100.
    std::uint8_t GetSignalFigure(std::size_t receiver) const;
    std::uint8_t GetAccuracyClass(std::size_t receiver) const { return Record(receiver).accuracyClass; }
    double GetLatitude(std::size_t receiver) const { return Record(receiver).latitude; }
    double GetLongitude(std::size_t receiver) const { return Record(receiver).longitude; }
    bool IsEast(std::size_t receiver) const { return Record(receiver).longitude >= -30.0; }
    std::int32_t GetGPSQuality(std::size_t receiver) const { return ClampQuality(Record(receiver).gpsQuality); }
    std::int32_t GetPositionMode(std::size_t receiver) const { return ClampMode(Record(receiver).positionMode); }
    std::int32_t GetDifferentialType(std::size_t receiver) const
    {
        return ClampDifferential(Record(receiver).differentialType);
    }
    // Copies at most maximum of the satellite numbers the receiver listed;
    // how many it copied.
    std::size_t GetSatellites(std::size_t receiver, std::uint8_t* numbers, std::size_t maximum) const;
    const Alarm& GetAlarm(std::size_t index) const { return m_alarms[index]; }
    bool IsChanged(std::size_t receiver) const { return m_changed[receiver]; }

    // The program-wide rank of the GPS alarm on screen; -1 none.
    static std::int32_t GetCurrentAlarmRank() { return s_currentRank; }

    static std::int32_t ClampQuality(std::int32_t quality) { return quality >= 3 || quality < 0 ? 1 : quality; }
    static std::int32_t ClampMode(std::int32_t mode) { return mode >= 4 || mode < 0 ? 0 : mode; }
    static std::int32_t ClampDifferential(std::int32_t type) { return type >= 8 || type < 0 ? 8 : type; }
    static std::int32_t ClampZeroToTwo(std::int32_t value) { return value >= 3 || value < 0 ? 0 : value; }

private:
    void UpdateFromSystemGPS(const IPCMessage& message);
    // Fills a record from the reader and runs the condition rules against
    // the stored record of the same receiver.
    void FillRecord(const GPSDataObjectReader& reader, ReceiverRecord& record);
    // The fix itself, from an object that is not cleared.
    void FillFix(const GPSDataObjectReader& reader, ReceiverRecord& record, const ReceiverRecord& stored,
                 std::size_t index);
    void StartCondition(std::size_t alarm);
    void EndCondition(std::size_t alarm);
    void UpdateShortcuts();

    UIHandlerRouter* m_router;
    std::array<ReceiverRecord, kReceivers> m_records;
    std::array<bool, kReceivers> m_changed{true, true};
    std::int32_t m_directionOfTravel = kDirectionUnknown;
    std::int32_t m_steeringUnitGear = kDirectionUnknown;
    std::int32_t m_internalDirection = kDirectionUnknown;
    bool m_trackDataValid = false;
    std::array<Alarm, kAlarms> m_alarms;
    bool m_accuracyAlarmSuppressed = false;
    static std::int32_t s_currentRank;
};
