#include "GPSDataObject/GPSDataObjectWriter.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "OSWrapper/Assert.hpp"

namespace {
constexpr const char* kSource = "NRVSDK\\GPSDataObject\\GPSDataObjectWriter";

void SetTwoBitFlag(std::uint8_t& flag, std::uint8_t state)
{
    switch (state & 0x3) {
    case 0:
        flag = 0;
        break;
    case 1:
        flag = 1;
        break;
    default:
        break;
    }
}
} // namespace

bool GPSDataObjectWriter::HasRecord() const
{
    if (m_record != nullptr)
        return true;
    AssertionFailed("NULL != MyObject", kSource, __LINE__);
    return false;
}

bool GPSDataObjectWriter::SetSource(std::uint32_t kind, std::uint8_t number, const std::uint8_t* id)
{
    if (!HasRecord())
        return false;
    return m_record->m_source.SetKind(kind) && m_record->m_source.SetNumber(number) &&
           m_record->m_source.SetId(id);
}

bool GPSDataObjectWriter::SetValid(std::uint32_t mask)
{
    if (!HasRecord())
        return false;
    m_record->m_valid |= mask;
    return true;
}

bool GPSDataObjectWriter::ClearValid(std::uint32_t mask)
{
    if (!HasRecord())
        return false;
    m_record->m_valid &= ~mask;
    return true;
}

void GPSDataObjectWriter::Clear()
{
    if (HasRecord())
        m_record->m_valid = GPSValid::CLEARED;
}

bool GPSDataObjectWriter::SetExtendedStatusReceiver(bool value)
{
    return Store(&GPSDataObject::m_extendedStatusReceiver, value);
}
bool GPSDataObjectWriter::SetAlternativeStatusReceiver(bool value)
{
    return Store(&GPSDataObject::m_alternativeStatusReceiver, value);
}
bool GPSDataObjectWriter::SetImplRcvr(bool value)
{
    return Store(&GPSDataObject::m_implRcvr, value);
}
bool GPSDataObjectWriter::SetSpeed(float value)
{
    return Store(&GPSDataObject::m_speed, value, GPSValid::SPEED);
}
bool GPSDataObjectWriter::SetPitch(float value)
{
    return Store(&GPSDataObject::m_pitch, value, GPSValid::PITCH);
}
bool GPSDataObjectWriter::SetAltitude(float value)
{
    return Store(&GPSDataObject::m_altitude, value, GPSValid::ALTITUDE);
}
bool GPSDataObjectWriter::SetRoll(double value)
{
    return Store(&GPSDataObject::m_roll, value, GPSValid::ROLL);
}
bool GPSDataObjectWriter::SetCosineRoll(double value)
{
    return Store(&GPSDataObject::m_cosineRoll, value);
}
bool GPSDataObjectWriter::SetYaw(double value)
{
    return Store(&GPSDataObject::m_yaw, value, GPSValid::YAW);
}
bool GPSDataObjectWriter::SetVerticalAccuracy(std::uint8_t value)
{
    return Store(&GPSDataObject::m_verticalAccuracy, value, GPSValid::VERTICAL_ACCURACY);
}
bool GPSDataObjectWriter::SetAntennaForeAft(double value)
{
    return Store(&GPSDataObject::m_antennaForeAft, value, GPSValid::ANTENNA_FORE_AFT);
}
bool GPSDataObjectWriter::SetAntennaHeight(double value)
{
    return Store(&GPSDataObject::m_antennaHeight, value, GPSValid::ANTENNA_HEIGHT);
}
bool GPSDataObjectWriter::SetPositionMode(unsigned value)
{
    if (!HasRecord() || value < 1u || value > 3u)
        return false;
    return Store(&GPSDataObject::m_positionMode, std::uint32_t(value));
}
bool GPSDataObjectWriter::SetGPSQuality(unsigned value)
{
    if (!HasRecord() || value > 2u)
        return false;
    return Store(&GPSDataObject::m_gpsQuality, std::uint32_t(value));
}
bool GPSDataObjectWriter::SetNumberOfSatellites(std::uint8_t value)
{
    return Store(&GPSDataObject::m_numberOfSatellites, value);
}
bool GPSDataObjectWriter::SetSatelliteMask(std::uint32_t value)
{
    return Store(&GPSDataObject::m_satellitesUsed, value);
}
bool GPSDataObjectWriter::SetPDOP(float value)
{
    return Store(&GPSDataObject::m_pdop, value, GPSValid::PDOP);
}
bool GPSDataObjectWriter::SetHDOP(float value)
{
    return Store(&GPSDataObject::m_hdop, value, GPSValid::HDOP);
}
bool GPSDataObjectWriter::SetVDOP(float value)
{
    return Store(&GPSDataObject::m_vdop, value, GPSValid::VDOP);
}
bool GPSDataObjectWriter::SetDiffAge(std::uint8_t value)
{
    return Store(&GPSDataObject::m_diffAge, value);
}
bool GPSDataObjectWriter::SetLockStatus(unsigned value)
{
    if (!HasRecord() || value > 128u)
        return false;
    return Store(&GPSDataObject::m_lockStatus, std::uint32_t(value));
}
bool GPSDataObjectWriter::SetSNR(float value)
{
    return Store(&GPSDataObject::m_snr, value);
}
bool GPSDataObjectWriter::SetDifferentialType(unsigned value)
{
    if (!HasRecord() || value > 9u)
        return false;
    return Store(&GPSDataObject::m_differentialType, std::uint32_t(value));
}
bool GPSDataObjectWriter::SetNumPackets(std::uint16_t value)
{
    return Store(&GPSDataObject::m_numPackets, value);
}
bool GPSDataObjectWriter::SetNumGoodPackets(std::uint16_t value)
{
    return Store(&GPSDataObject::m_numGoodPackets, value);
}
bool GPSDataObjectWriter::SetHWVersion(float value)
{
    return Store(&GPSDataObject::m_hwVersion, value);
}
bool GPSDataObjectWriter::SetSWVersion(float value)
{
    return Store(&GPSDataObject::m_swVersion, value);
}
bool GPSDataObjectWriter::SetSerialNumber(std::uint32_t value)
{
    return Store(&GPSDataObject::m_serialNumber, value);
}
bool GPSDataObjectWriter::SetUpdateRate(std::uint8_t value)
{
    return Store(&GPSDataObject::m_updateRate, value);
}
bool GPSDataObjectWriter::SetRVXGear(std::uint32_t value)
{
    return Store(&GPSDataObject::m_rvxGear, value);
}
bool GPSDataObjectWriter::SetIntGear(std::uint32_t value)
{
    return Store(&GPSDataObject::m_intGear, value);
}
bool GPSDataObjectWriter::SetNavDirection(std::uint32_t value)
{
    return Store(&GPSDataObject::m_navDirection, value);
}

bool GPSDataObjectWriter::SetGAI(unsigned gai)
{
    if (!HasRecord() || gai > 10)
        return false;
    m_record->m_gai = std::uint8_t(gai);
    return true;
}

bool GPSDataObjectWriter::SetLatitude(double degrees)
{
    if (!HasRecord() || !m_record->m_position.SetLatitude(degrees))
        return false;
    m_record->m_valid |= GPSValid::LATITUDE;
    return true;
}

bool GPSDataObjectWriter::SetLongitude(double degrees)
{
    if (!HasRecord() || !m_record->m_position.SetLongitude(degrees))
        return false;
    m_record->m_valid |= GPSValid::LONGITUDE;
    return true;
}

bool GPSDataObjectWriter::SetCourse(float degrees)
{
    if (!HasRecord() || !(degrees >= 0.0f && degrees <= 360.0f))
        return false;
    if (degrees == 360.0f)
        degrees = 0.0f;
    if (!m_record->m_position.SetHeading(degrees))
        return false;
    m_record->m_valid |= GPSValid::COURSE;
    return true;
}

bool GPSDataObjectWriter::SetDate(std::uint32_t year, std::uint32_t month, std::uint32_t day)
{
    if (!HasRecord())
        return false;
    if (!m_record->m_dateTime.SetDate(year, month, day)) {
        DebugHistoryLog(GPSDataObjectLog(), "SetDate failed with year: %d, month: %d, day: %d", year, month,
                        day);
        return false;
    }
    m_record->m_valid |= GPSValid::DATE;
    return true;
}

bool GPSDataObjectWriter::SetTime(std::uint32_t hour, std::uint32_t minute, float seconds)
{
    if (!HasRecord())
        return false;
    if (!m_record->m_dateTime.SetTime(hour, minute, seconds)) {
        // Whatever the caller passed, not-a-number included.
        const std::int32_t whole = DoubleIntegerPart(seconds);
        DebugHistoryLog(GPSDataObjectLog(), "SetTime failed with hour: %d, minute: %d, second: %d", hour,
                        minute, whole);
        return false;
    }
    m_record->m_valid |= GPSValid::TIME;
    return true;
}

bool GPSDataObjectWriter::SetLocalHourOffset(int hours)
{
    if (!HasRecord() || hours < -24 || hours > 23)
        return false;
    m_record->m_localHourOffset = std::int8_t(hours);
    m_record->m_valid |= GPSValid::LOCAL_HOUR;
    return true;
}

bool GPSDataObjectWriter::SetLocalMinuteOffset(unsigned minutes)
{
    if (!HasRecord() || minutes >= 60)
        return false;
    m_record->m_localMinuteOffset = std::uint8_t(minutes);
    m_record->m_valid |= GPSValid::LOCAL_MINUTE;
    return true;
}

bool GPSDataObjectWriter::SetSatellitesUsed(const std::uint8_t* prns, std::uint8_t count)
{
    if (!HasRecord())
        return false;
    std::uint32_t mask = 0;
    const std::uint8_t used = count < 12 ? count : 12;
    for (std::uint8_t i = 0; prns != nullptr && i < used; ++i)
        if (prns[i] >= 1 && prns[i] <= 32)
            mask |= 1u << (prns[i] - 1);
    m_record->m_satellitesUsed = mask;
    m_record->m_numberOfSatellites = count;
    return true;
}

bool GPSDataObjectWriter::SetSV1Active(std::uint8_t state)
{
    if (!HasRecord())
        return false;
    SetTwoBitFlag(m_record->m_sv1Active, state);
    return true;
}
bool GPSDataObjectWriter::SetSV2Active(std::uint8_t state)
{
    if (!HasRecord())
        return false;
    SetTwoBitFlag(m_record->m_sv2Active, state);
    return true;
}
bool GPSDataObjectWriter::SetRTKActive(std::uint8_t state)
{
    if (!HasRecord())
        return false;
    SetTwoBitFlag(m_record->m_rtkActive, state);
    return true;
}
bool GPSDataObjectWriter::SetDualFrequency(std::uint8_t state)
{
    if (!HasRecord())
        return false;
    SetTwoBitFlag(m_record->m_dualFrequency, state);
    return true;
}
