#pragma once

#include "GPSDataObject/GPSIds.hpp"
#include "GPSDataObject/GPSPosition.hpp"
#include "GPSDataObject/GPSSource.hpp"
#include "IPC/IPCCommonDataObject.hpp"
#include "NRVUtilities/DateTime.hpp"

#include <cstdint>

class DebugHistory;

// Validity word: which receiver messages went into a record (low bits) and
// which single fields were delivered (high bits). A word of exactly 1 means
// the record was cleared and nothing arrived since.
namespace GPSValid {
constexpr std::uint32_t CLEARED = 0x1;
constexpr std::uint32_t CAN_POSITION = 0x2;
constexpr std::uint32_t CAN_TIME_DATE = 0x4;
constexpr std::uint32_t CAN_DIRECTION_SPEED = 0x8;
constexpr std::uint32_t CAN_STATUS = 0x10;
constexpr std::uint32_t CAN_SATELLITES = 0x20;
constexpr std::uint32_t CAN_DIFFERENTIAL = 0x40;
constexpr std::uint32_t CAN_INFORMATION = 0x80;
constexpr std::uint32_t CAN_ROLL_YAW = 0x100;
constexpr std::uint32_t NMEA_RMC = 0x200;
constexpr std::uint32_t NMEA_GGA = 0x400;
constexpr std::uint32_t NMEA_GSA = 0x800;
constexpr std::uint32_t ALTERNATIVE_STATUS = 0x1000;
constexpr std::uint32_t COURSE = 0x2000;
constexpr std::uint32_t SPEED = 0x4000;
constexpr std::uint32_t ALTITUDE = 0x8000;
constexpr std::uint32_t PITCH = 0x10000;
constexpr std::uint32_t TIME = 0x20000;
constexpr std::uint32_t DATE = 0x40000;
constexpr std::uint32_t LOCAL_HOUR = 0x80000;
constexpr std::uint32_t LOCAL_MINUTE = 0x100000;
constexpr std::uint32_t PDOP = 0x200000;
constexpr std::uint32_t VDOP = 0x400000;
constexpr std::uint32_t HDOP = 0x800000;
constexpr std::uint32_t LATITUDE = 0x1000000;
constexpr std::uint32_t LONGITUDE = 0x2000000;
constexpr std::uint32_t ROLL = 0x4000000;
constexpr std::uint32_t YAW = 0x8000000;
constexpr std::uint32_t VERTICAL_ACCURACY = 0x10000000;
constexpr std::uint32_t ANTENNA_FORE_AFT = 0x20000000;
constexpr std::uint32_t ANTENNA_HEIGHT = 0x40000000;

// The message sets that make a fix complete, by receiver kind.
constexpr std::uint32_t CAN_COMPLETE = CAN_POSITION | CAN_TIME_DATE | CAN_DIRECTION_SPEED;
constexpr std::uint32_t CAN_EXTENDED_COMPLETE = 0xFE;
constexpr std::uint32_t CAN_ALTERNATIVE_COMPLETE = CAN_COMPLETE | ALTERNATIVE_STATUS;
constexpr std::uint32_t SERIAL_COMPLETE = NMEA_RMC | NMEA_GGA | NMEA_GSA;
} // namespace GPSValid

// Direction of travel values.
constexpr std::uint32_t GPS_DIRECTION_FORWARD = 0;
constexpr std::uint32_t GPS_DIRECTION_REVERSE = 1;
constexpr std::uint32_t GPS_DIRECTION_UNDETERMINED = 4;

// The "GPS Data Object" history (1024 entries); the decode task registers it.
DebugHistory& GPSDataObjectLog();

// One receiver's fix and status. Written through GPSDataObjectWriter, read
// through GPSDataObjectReader; the fields are public to those two only.
class GPSDataObject : public IPCCommonDataObject {
public:
    GPSDataObject();
    explicit GPSDataObject(IPCDataObjectManager* owner);
    // A copy of the object an update message points to.
    explicit GPSDataObject(const std::uint8_t* updateMessage);
    GPSDataObject(const GPSDataObject& other);
    GPSDataObject& operator=(const GPSDataObject&) = delete;
    ~GPSDataObject() override = default;

    virtual void ResetToDefault();
    // The manager recycles a copy through this: a recycled record is cleared.
    void PrepareUpdateMessage() override { ResetToDefault(); }
    std::uint32_t GetMessageType() const override { return MT_GPS_DATA; }
    std::uint32_t GetObjectSize() const override { return sizeof(GPSDataObject); }
    std::uint32_t GetUpdateSize() const override { return GPS_DATA_UPDATE_LENGTH; }

    // Every field but the antenna values; the position's factors are
    // recomputed in this record's unit.
    void CopyFrom(const GPSDataObject& other);
    // A carried-forward record: reset, copied and marked Copied.
    void CopyFromPrevious(const GPSDataObject& previous);
    void Log(DebugHistory* history) const;

private:
    friend class GPSDataObjectReader;
    friend class GPSDataObjectWriter;

    void ResetFields();

    GPSSource m_source;
    std::uint32_t m_valid = GPSValid::CLEARED;
    bool m_extendedStatusReceiver = false;
    bool m_alternativeStatusReceiver = false;
    bool m_implRcvr = false;
    GPSPosition m_position;
    DateTime m_dateTime;
    float m_speed = 0.0f;
    float m_pitch = 0.0f;
    float m_altitude = 0.0f;
    double m_roll = 0.0;
    double m_cosineRoll = 0.0;
    double m_yaw = 0.0;
    std::uint8_t m_verticalAccuracy = 0xFF;
    std::int8_t m_localHourOffset = 0;
    std::uint8_t m_localMinuteOffset = 0;
    std::uint32_t m_positionMode = 1;
    std::uint32_t m_gpsQuality = 0;
    std::uint8_t m_numberOfSatellites = 0;
    std::uint32_t m_satellitesUsed = 0;
    float m_pdop = 0.0f;
    float m_hdop = 0.0f;
    float m_vdop = 0.0f;
    std::uint8_t m_diffAge = 0;
    std::uint32_t m_lockStatus = 0;
    float m_snr = 0.0f;
    std::uint8_t m_gai = 0;
    std::uint32_t m_differentialType = 0;
    std::uint16_t m_numPackets = 0;
    std::uint16_t m_numGoodPackets = 0;
    float m_hwVersion = 0.0f;
    float m_swVersion = 0.0f;
    std::uint32_t m_serialNumber = 0;
    std::uint8_t m_sv1Active = 0;
    std::uint8_t m_sv2Active = 0;
    std::uint8_t m_rtkActive = 0;
    std::uint8_t m_dualFrequency = 0;
    std::uint8_t m_updateRate = 5;
    std::uint8_t m_copied = 0;
    std::uint32_t m_rvxGear = GPS_DIRECTION_UNDETERMINED;
    std::uint32_t m_intGear = GPS_DIRECTION_FORWARD;
    std::uint32_t m_navDirection = GPS_DIRECTION_UNDETERMINED;
    double m_antennaForeAft = 0.0;
    double m_antennaHeight = 0.0;
};
