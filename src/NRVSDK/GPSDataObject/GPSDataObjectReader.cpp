#include "GPSDataObject/GPSDataObjectReader.hpp"

#include <cmath>

GPSDataObjectReader::GPSDataObjectReader(const std::uint8_t* updateMessage)
    : IPCDataObjectAccessor(updateMessage)
{
    m_record = static_cast<GPSDataObject*>(m_object);
}

GPSDataObjectReader::GPSDataObjectReader(const GPSDataObject* record)
    : m_record(const_cast<GPSDataObject*>(record))
{
}

bool GPSDataObjectReader::Reversing(bool travelDirection) const
{
    return travelDirection && m_record->m_intGear == GPS_DIRECTION_REVERSE;
}

namespace {
// The course the machine travels along when the antenna's course points back.
float Reversed(float course)
{
    return float(std::fmod(double(course + 180.0f), 360.0));
}
} // namespace

bool GPSDataObjectReader::GetSource(GPSSource& source) const
{
    if (m_record == nullptr)
        return false;
    source = m_record->m_source;
    return true;
}

std::uint32_t GPSDataObjectReader::GetValid() const
{
    return m_record ? m_record->m_valid : GPSValid::CLEARED;
}

bool GPSDataObjectReader::IsCleared() const
{
    return m_record != nullptr && m_record->m_valid == GPSValid::CLEARED;
}

bool GPSDataObjectReader::IsAnyValid(std::uint32_t mask) const
{
    return m_record != nullptr && (m_record->m_valid & mask) != 0;
}

bool GPSDataObjectReader::AreAllValid(std::uint32_t mask) const
{
    return m_record != nullptr && (m_record->m_valid & mask) == mask;
}

bool GPSDataObjectReader::IsComplete() const
{
    if (m_record == nullptr)
        return false;
    switch (m_record->m_source.GetKind()) {
    case GPSSource::KIND_CAN:
        if (m_record->m_extendedStatusReceiver)
            return AreAllValid(GPSValid::CAN_EXTENDED_COMPLETE);
        if (m_record->m_alternativeStatusReceiver)
            return AreAllValid(GPSValid::CAN_ALTERNATIVE_COMPLETE);
        return AreAllValid(GPSValid::CAN_COMPLETE);
    case GPSSource::KIND_SERIAL:
        return AreAllValid(GPSValid::SERIAL_COMPLETE);
    default:
        return false;
    }
}

bool GPSDataObjectReader::IsExtendedStatusReceiver() const
{
    return m_record && m_record->m_extendedStatusReceiver;
}
bool GPSDataObjectReader::IsAlternativeStatusReceiver() const
{
    return m_record && m_record->m_alternativeStatusReceiver;
}
bool GPSDataObjectReader::IsImplRcvr() const
{
    return m_record && m_record->m_implRcvr;
}

bool GPSDataObjectReader::GetPosition(GPSPosition& position, bool travelDirection) const
{
    if (!AreAllValid(GPSValid::LATITUDE | GPSValid::LONGITUDE | GPSValid::COURSE))
        return false;
    position = m_record->m_position;
    if (Reversing(travelDirection)) {
        float heading = 0.0f;
        if (position.GetHeading(heading))
            position.SetHeading(Reversed(heading));
    }
    return true;
}

bool GPSDataObjectReader::GetLatitude(double& degrees) const
{
    return AreAllValid(GPSValid::LATITUDE) && m_record->m_position.GetLatitude(degrees);
}

bool GPSDataObjectReader::GetLongitude(double& degrees) const
{
    return AreAllValid(GPSValid::LONGITUDE) && m_record->m_position.GetLongitude(degrees);
}

bool GPSDataObjectReader::GetCourse(float& course, bool travelDirection) const
{
    if (!AreAllValid(GPSValid::COURSE))
        return false;
    if (!m_record->m_position.GetHeading(course))
        return false;
    if (Reversing(travelDirection))
        course = Reversed(course);
    return true;
}

bool GPSDataObjectReader::GetSpeed(float& speed, bool isSigned) const
{
    if (!AreAllValid(GPSValid::SPEED))
        return false;
    speed = Reversing(isSigned) ? -m_record->m_speed : m_record->m_speed;
    return true;
}

bool GPSDataObjectReader::GetDateTime(DateTime& dateTime) const
{
    if (!AreAllValid(GPSValid::DATE | GPSValid::TIME))
        return false;
    dateTime = m_record->m_dateTime;
    return true;
}

namespace {
template <typename T, typename F> bool ReadIf(bool ok, T& out, const F& value)
{
    if (ok)
        out = value;
    return ok;
}
} // namespace

// The direction and speed message carries the pitch; its own field bit is set
// by the writer but readers have always asked for the message.
bool GPSDataObjectReader::GetPitch(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIRECTION_SPEED), v, m_record ? m_record->m_pitch : 0.0f);
}
bool GPSDataObjectReader::GetAltitude(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::ALTITUDE), v, m_record ? m_record->m_altitude : 0.0f);
}
bool GPSDataObjectReader::GetRoll(double& v) const
{
    return ReadIf(AreAllValid(GPSValid::ROLL), v, m_record ? m_record->m_roll : 0.0);
}
bool GPSDataObjectReader::GetCosineRoll(double& v) const
{
    return ReadIf(AreAllValid(GPSValid::ROLL), v, m_record ? m_record->m_cosineRoll : 0.0);
}
bool GPSDataObjectReader::GetYaw(double& v) const
{
    return ReadIf(AreAllValid(GPSValid::YAW), v, m_record ? m_record->m_yaw : 0.0);
}
bool GPSDataObjectReader::GetVerticalAccuracy(std::uint8_t& v) const
{
    v = 0xFF;
    return ReadIf(AreAllValid(GPSValid::VERTICAL_ACCURACY), v,
                  m_record ? m_record->m_verticalAccuracy : 0xFF);
}
bool GPSDataObjectReader::GetLocalHourOffset(std::int8_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::LOCAL_HOUR), v, m_record ? m_record->m_localHourOffset : 0);
}
bool GPSDataObjectReader::GetLocalMinuteOffset(std::uint8_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::LOCAL_MINUTE), v, m_record ? m_record->m_localMinuteOffset : 0);
}

bool GPSDataObjectReader::GetPositionMode(std::uint32_t& mode) const
{
    if (!IsAnyValid(GPSValid::CAN_STATUS | GPSValid::NMEA_GSA))
        return false;
    const std::uint32_t stored = m_record->m_positionMode;
    return ReadIf(stored >= 1 && stored <= 3, mode, stored);
}

// Quality stands or falls with the position mode the same fix reported.
bool GPSDataObjectReader::GetGPSQuality(std::uint32_t& quality) const
{
    if (!IsAnyValid(GPSValid::CAN_STATUS | GPSValid::NMEA_GGA | GPSValid::ALTERNATIVE_STATUS))
        return false;
    const std::uint32_t mode = m_record->m_positionMode;
    return ReadIf(mode >= 1 && mode <= 3, quality, m_record->m_gpsQuality);
}

bool GPSDataObjectReader::GetGPSDifferentialType(std::uint32_t& type) const
{
    if (!IsAnyValid(GPSValid::CAN_DIFFERENTIAL | GPSValid::NMEA_GGA | GPSValid::ALTERNATIVE_STATUS))
        return false;
    const std::uint32_t stored = m_record->m_differentialType;
    return ReadIf(stored <= 7, type, stored);
}

bool GPSDataObjectReader::GetAccuracyLevel(std::uint32_t& level) const
{
    level = 0xFF;
    if (!IsAnyValid(GPSValid::CAN_DIFFERENTIAL | GPSValid::NMEA_GGA | GPSValid::ALTERNATIVE_STATUS))
        return false;
    const std::uint32_t type = m_record->m_differentialType;
    const std::uint8_t gai = m_record->m_gai;
    switch (type) {
    case 6:
    case 7:
        level = 2;
        return true;
    case 5:
        level = gai >= 9 ? 2 : gai >= 5 ? 1 : 0;
        return true;
    case 1:
    case 2:
    case 3:
    case 4:
        level = gai >= 5 ? 1 : 0;
        return true;
    case 0:
        level = 0;
        return true;
    default:
        return false;
    }
}

bool GPSDataObjectReader::GetSatellites(std::uint8_t& count, std::uint8_t maximum, std::uint8_t* prns) const
{
    if (!IsAnyValid(GPSValid::CAN_SATELLITES | GPSValid::NMEA_GSA | GPSValid::ALTERNATIVE_STATUS))
        return false;
    if (prns == nullptr) {
        count = m_record->m_numberOfSatellites < maximum ? m_record->m_numberOfSatellites : maximum;
        return true;
    }
    count = 0;
    for (std::uint8_t prn = 1; prn <= 32 && count < maximum; ++prn)
        if ((m_record->m_satellitesUsed & (1u << (prn - 1))) != 0)
            prns[count++] = prn;
    return true;
}

bool GPSDataObjectReader::GetPDOP(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::PDOP), v, m_record ? m_record->m_pdop : 0.0f);
}
bool GPSDataObjectReader::GetHDOP(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::HDOP), v, m_record ? m_record->m_hdop : 0.0f);
}
bool GPSDataObjectReader::GetVDOP(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::VDOP), v, m_record ? m_record->m_vdop : 0.0f);
}
bool GPSDataObjectReader::GetDiffAge(std::uint8_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_STATUS), v, m_record ? m_record->m_diffAge : 0);
}
bool GPSDataObjectReader::GetLockStatus(std::uint32_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIFFERENTIAL), v, m_record ? m_record->m_lockStatus : 0u);
}
bool GPSDataObjectReader::GetSNR(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIFFERENTIAL), v, m_record ? m_record->m_snr : 0.0f);
}
bool GPSDataObjectReader::GetGAI(std::uint8_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIFFERENTIAL), v, m_record ? m_record->m_gai : 0);
}
bool GPSDataObjectReader::GetNumPackets(std::uint16_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIFFERENTIAL), v, m_record ? m_record->m_numPackets : 0);
}
bool GPSDataObjectReader::GetNumGoodPackets(std::uint16_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_DIFFERENTIAL), v, m_record ? m_record->m_numGoodPackets : 0);
}
bool GPSDataObjectReader::GetHWVersion(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_INFORMATION), v, m_record ? m_record->m_hwVersion : 0.0f);
}
bool GPSDataObjectReader::GetSWVersion(float& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_INFORMATION), v, m_record ? m_record->m_swVersion : 0.0f);
}
bool GPSDataObjectReader::GetSerialNumber(std::uint32_t& v) const
{
    return ReadIf(AreAllValid(GPSValid::CAN_INFORMATION), v, m_record ? m_record->m_serialNumber : 0u);
}

std::uint8_t GPSDataObjectReader::GetSV1Active() const
{
    return m_record ? m_record->m_sv1Active : 0;
}
std::uint8_t GPSDataObjectReader::GetSV2Active() const
{
    return m_record ? m_record->m_sv2Active : 0;
}
std::uint8_t GPSDataObjectReader::GetRTKActive() const
{
    return m_record ? m_record->m_rtkActive : 0;
}
std::uint8_t GPSDataObjectReader::GetDualFrequency() const
{
    return m_record ? m_record->m_dualFrequency : 0;
}
std::uint8_t GPSDataObjectReader::GetUpdateRate() const
{
    return m_record ? m_record->m_updateRate : 5;
}
std::uint8_t GPSDataObjectReader::GetCopied() const
{
    return m_record ? m_record->m_copied : 0;
}
std::uint32_t GPSDataObjectReader::GetRVXGear() const
{
    return m_record ? m_record->m_rvxGear : GPS_DIRECTION_UNDETERMINED;
}
std::uint32_t GPSDataObjectReader::GetIntGear() const
{
    return m_record ? m_record->m_intGear : GPS_DIRECTION_FORWARD;
}
std::uint32_t GPSDataObjectReader::GetNavDirection() const
{
    return m_record ? m_record->m_navDirection : GPS_DIRECTION_UNDETERMINED;
}
