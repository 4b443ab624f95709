/*
 * Builds, clears, copies and logs one receiver record that doubles as an IPC data object. Every
 * constructor first runs ResetToDefault, which prepares the update message and then the fields;
 * the copying ones then call CopyFrom. CopyFrom transfers data fields only, so a record's update
 * message keeps pointing at the record itself. CopyFromPrevious builds on both to mark a record as
 * carried forward.
 */
#include "GPSDataObject/GPSDataObject.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"

#include <cstring>

// The history is created on the first call and shared by all callers; the language makes that
// first call safe to race between threads.
DebugHistory& GPSDataObjectLog()
{
    // Written from the CAN and serial receive paths and the decode task's loop.
    static DebugHistory s_log("GPS Data Object", 1024, true, true);
    return s_log;
}

GPSDataObject::GPSDataObject() : IPCCommonDataObject(nullptr)
{
    GPSDataObject::ResetToDefault();
}

GPSDataObject::GPSDataObject(IPCDataObjectManager* owner) : IPCCommonDataObject(owner)
{
    GPSDataObject::ResetToDefault();
}

// The message carries a record's address, not its fields, so that record must still exist when
// this runs. A null message or a null address leaves the new record cleared.
GPSDataObject::GPSDataObject(const std::uint8_t* updateMessage) : IPCCommonDataObject(nullptr)
{
    GPSDataObject::ResetToDefault();
    if (updateMessage == nullptr)
        return;
    const GPSDataObject* other = nullptr;
    // Copying the bytes of the pointer avoids relying on the alignment of the message buffer.
    std::memcpy(&other, updateMessage + offsetof(IPCDataObjectUpdateMessage, DataObject), sizeof(other));
    if (other != nullptr)
        CopyFrom(*other);
}

// The copy has no owner, whichever manager other belongs to.
GPSDataObject::GPSDataObject(const GPSDataObject& other) : IPCCommonDataObject(nullptr)
{
    GPSDataObject::ResetToDefault();
    CopyFrom(other);
}

void GPSDataObject::ResetToDefault()
{
    // The base version must be named here: this class's PrepareUpdateMessage calls ResetToDefault,
    // so an unqualified call would recurse without end.
    IPCCommonDataObject::PrepareUpdateMessage();
    WriteUpdateWord(offsetof(IPCMessageHeader, MessageLength), GPS_DATA_UPDATE_LENGTH);
    WriteUpdateAddress(this);
    ResetFields();
}

void GPSDataObject::ResetFields()
{
    m_source.SetKind(GPSSource::KIND_ANY);
    m_source.SetId(nullptr);
    // Cleared is 1, not 0, so testing the word for zero does not detect an empty record. Adding
    // CAN_POSITION gives 0x1 | 0x2 = 0x3, which no longer equals CLEARED.
    m_valid = GPSValid::CLEARED;
    m_extendedStatusReceiver = false;
    m_alternativeStatusReceiver = false;
    m_implRcvr = false;
    m_position.Invalidate();
    m_dateTime = DateTime();
    m_speed = 0.0f;
    m_pitch = 0.0f;
    m_altitude = 0.0f;
    m_roll = 0.0;
    m_cosineRoll = 0.0;
    m_yaw = 0.0;
    m_verticalAccuracy = 0xFF;
    m_localHourOffset = 0;
    m_localMinuteOffset = 0;
    m_positionMode = 1;
    m_gpsQuality = 0;
    m_numberOfSatellites = 0;
    m_satellitesUsed = 0;
    m_pdop = 0.0f;
    m_hdop = 0.0f;
    m_vdop = 0.0f;
    m_diffAge = 0;
    m_lockStatus = 0;
    m_snr = 0.0f;
    m_gai = 0;
    m_differentialType = 0;
    m_numPackets = 0;
    m_numGoodPackets = 0;
    m_hwVersion = 0.0f;
    m_swVersion = 0.0f;
    m_serialNumber = 0;
    m_sv1Active = 0;
    m_sv2Active = 0;
    m_rtkActive = 0;
    m_dualFrequency = 0;
    m_updateRate = 5;
    m_copied = 0;
    m_rvxGear = GPS_DIRECTION_UNDETERMINED;
    // Unlike the other two directions, this one resets to forward, so its default cannot be told
    // from a reported forward.
    m_intGear = GPS_DIRECTION_FORWARD;
    m_navDirection = GPS_DIRECTION_UNDETERMINED;
}

// Fields are copied one by one, so a new member must be added here as well as in ResetFields.
void GPSDataObject::CopyFrom(const GPSDataObject& other)
{
    if (this == &other)
        return;
    m_source.SetKind(other.m_source.GetKind());
    m_source.SetNumber(other.m_source.GetNumber());
    m_source.SetId(other.m_source.GetId());

    double latitude = 0.0;
    double longitude = 0.0;
    float heading = 0.0f;
    other.m_position.GetLatitude(latitude);
    other.m_position.GetLongitude(longitude);
    other.m_position.GetHeading(heading);
    m_position.SetLatitude(latitude);
    m_position.SetLongitude(longitude);
    m_position.SetHeading(heading);

    m_dateTime.SetFromSeconds(other.m_dateTime.GetSeconds());

    // The word is replaced, not merged: copying 0xE over 0x200 leaves 0xE.
    m_valid = other.m_valid;
    m_extendedStatusReceiver = other.m_extendedStatusReceiver;
    m_alternativeStatusReceiver = other.m_alternativeStatusReceiver;
    m_implRcvr = other.m_implRcvr;
    m_speed = other.m_speed;
    m_pitch = other.m_pitch;
    m_altitude = other.m_altitude;
    m_roll = other.m_roll;
    m_cosineRoll = other.m_cosineRoll;
    m_yaw = other.m_yaw;
    m_verticalAccuracy = other.m_verticalAccuracy;
    m_localHourOffset = other.m_localHourOffset;
    m_localMinuteOffset = other.m_localMinuteOffset;
    m_positionMode = other.m_positionMode;
    m_gpsQuality = other.m_gpsQuality;
    m_numberOfSatellites = other.m_numberOfSatellites;
    m_satellitesUsed = other.m_satellitesUsed;
    m_pdop = other.m_pdop;
    m_hdop = other.m_hdop;
    m_vdop = other.m_vdop;
    m_diffAge = other.m_diffAge;
    m_lockStatus = other.m_lockStatus;
    m_snr = other.m_snr;
    m_gai = other.m_gai;
    m_differentialType = other.m_differentialType;
    m_numPackets = other.m_numPackets;
    m_numGoodPackets = other.m_numGoodPackets;
    m_hwVersion = other.m_hwVersion;
    m_swVersion = other.m_swVersion;
    m_serialNumber = other.m_serialNumber;
    m_sv1Active = other.m_sv1Active;
    m_sv2Active = other.m_sv2Active;
    m_rtkActive = other.m_rtkActive;
    m_dualFrequency = other.m_dualFrequency;
    m_updateRate = other.m_updateRate;
    // The source's mark is taken over, which is why CopyFromPrevious sets its own mark last.
    m_copied = other.m_copied;
    m_rvxGear = other.m_rvxGear;
    m_intGear = other.m_intGear;
    m_navDirection = other.m_navDirection;
}

void GPSDataObject::CopyFromPrevious(const GPSDataObject& previous)
{
    // Resetting first would wipe the source when both are the same record, so only the mark
    // changes.
    if (this == &previous) {
        m_copied = 1;
        return;
    }
    ResetToDefault();
    CopyFrom(previous);
    // Must follow CopyFrom: a fresh source with mark 0 would otherwise overwrite the 1.
    m_copied = 1;
}

void GPSDataObject::Log(DebugHistory* history) const
{
    if (history == nullptr)
        return;
    // The validity word prints as eight hex digits; a record with just the three CAN_COMPLETE
    // messages, 0x2 | 0x4 | 0x8, shows 0000000E.
    DebugHistoryLog(history, "GPS: ImplRcvr=%u, Valid=%08X, Copied=%u, IntGear=%u, RVXGear=%u",
                    unsigned(m_implRcvr), m_valid, unsigned(m_copied), m_intGear, m_rvxGear);
    m_position.Log(history);
}
