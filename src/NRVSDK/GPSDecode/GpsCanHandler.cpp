#include "GPSDecode/GpsCanHandler.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "DebugHistory/LogNumbers.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"

#include <cmath>
#include <cstring>

namespace {
// ISO 11783-7 / J1939-71 "not available" limits.
constexpr std::uint8_t kMaxU8 = 250;
constexpr std::uint16_t kMaxU16 = 0xFAFF;
constexpr std::uint32_t kMaxU32 = 0xFAFFFFFF;
constexpr std::uint32_t kTimeoutSlackMs = 50;
constexpr float kMovingKmh = 0.5f;
constexpr std::uint32_t kMarkerDirectionSpeed = PGN_VEHICLE_DIRECTION_SPEED;

DebugHistory& Log()
{
    return GpsDCANLog();
}

// A double as the "%d.%07u" pair the histories print.
struct Num {
    explicit Num(double v) : i(DoubleIntegerPart(v)), f(DoubleFractionE7(v)) {}
    LogIntegerPart i;
    std::uint32_t f;
};

// Stores a decoded value; a refused one is logged with the format given.
template <typename T, typename V>
void SetOrLog(GPSDataObjectWriter& writer, bool (GPSDataObjectWriter::*set)(T), V value, const char* invalid)
{
    if (!(writer.*set)(T(value))) {
        const Num n{double(value)};
        DebugHistoryLog(Log(), invalid, n.i, n.f);
    }
}
} // namespace

std::uint32_t GpsNameManufacturerCode(const ISO_NAME& name)
{
    return ISODecodeNAME(name).manufacturerCode;
}
std::uint32_t GpsNameDeviceClass(const ISO_NAME& name)
{
    return ISODecodeNAME(name).vehicleSystem;
}
std::uint32_t GpsNameFunction(const ISO_NAME& name)
{
    return ISODecodeNAME(name).function;
}

GpsCanHandler::GpsCanHandler(std::uint32_t timerId) : GpsReceiverBase(200, timerId)
{
    DebugHistoryLog(Log(), "ctor:");
}

GpsCanHandler::~GpsCanHandler()
{
    DebugHistoryLog(Log(), "dtor:");
}

void GpsCanHandler::Reset()
{
    GpsReceiverBase::Reset();
    m_bus = GPS_BUS_FREE;
    m_sourceAddress = 0;
    m_rollYawSeen = false;
    m_antennaForeAft = 0.0;
    m_antennaHeight = 0.0;
    m_dateFormat = 15;
}

ISO_NAME GpsCanHandler::GetName() const
{
    ISO_NAME name;
    std::memcpy(name.bytes, m_binding, sizeof(name.bytes));
    return name;
}

bool GpsCanHandler::IsFree() const
{
    static const std::uint8_t zero[8] = {};
    return m_bus == GPS_BUS_FREE && std::memcmp(m_binding, zero, sizeof(zero)) == 0;
}

bool GpsCanHandler::IsBoundTo(const ISO_NAME& name, std::uint8_t bus) const
{
    return m_bus == bus && std::memcmp(m_binding, name.bytes, sizeof(m_binding)) == 0;
}

bool GpsCanHandler::HasMakerCode() const
{
    return GpsNameManufacturerCode(GetName()) == GPS_RECEIVER_MAKER_CODE;
}

void GpsCanHandler::SetBus(std::uint8_t bus)
{
    if (bus == m_bus)
        return;
    m_bus = bus;
    RebuildManager();
}

void GpsCanHandler::SetName(const ISO_NAME& name)
{
    if (std::memcmp(m_binding, name.bytes, sizeof(m_binding)) == 0)
        return;
    std::memcpy(m_binding, name.bytes, sizeof(m_binding));
    RebuildManager();
}

void GpsCanHandler::RebuildManager()
{
    static const std::uint8_t zero[8] = {};
    if (m_bus == GPS_BUS_FREE || std::memcmp(m_binding, zero, sizeof(zero)) == 0)
        return;
    m_lock.Take();
    ReleaseManager();
    m_key.SetKind(GPSSource::KIND_CAN);
    m_key.SetNumber(m_bus);
    m_key.SetId(m_binding);
    CreateManager(5);
    m_lock.Give();
}

void GpsCanHandler::PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix)
{
    if (object != nullptr) {
        IPCDataObjectAccessor filling(object);
        GPSDataObjectWriter writer(object);
        writer.SetSource(m_key.GetKind(), m_key.GetNumber(), m_key.GetId());
        writer.SetExtendedStatusReceiver(HasMakerCode());
    }
    GpsReceiverBase::PublishObject(object, timeoutMs, newFix);
}

GPSDataObject* GpsCanHandler::LockWorkingObject()
{
    m_lock.Take();
    GPSDataObject* object = GetWorkingObjectPointer();
    if (object == nullptr) {
        DebugHistoryLog(Log(), "GetWorkingObjectPointer == NULL");
        m_lock.Give();
    }
    return object;
}

GpsCanHandler::Bytes GpsCanHandler::DataOf(const std::uint8_t* data, std::uint32_t length)
{
    // A peer's short frame leaves the rest not available, never stale bytes.
    Bytes d;
    std::memset(d.b, 0xFF, sizeof(d.b));
    if (data != nullptr)
        std::memcpy(d.b, data, length < 8 ? length : 8);
    return d;
}

void GpsCanHandler::HandleVehiclePosition(const std::uint8_t* data, std::uint32_t length)
{
    const Bytes d = DataOf(data, length);
    DebugHistoryLog(Log(), "HandleVehiclePosition:");
    GPSDataObject* object = LockWorkingObject();
    if (object == nullptr)
        return;
    IPCDataObjectAccessor filling(object);
    GPSDataObjectWriter writer(object);
    writer.Clear();
    const std::uint32_t rawLatitude = d.U32(0);
    if (rawLatitude > kMaxU32) {
        DebugHistoryLog(Log(), "**Lat Data Invalid");
    } else {
        const double latitude = rawLatitude * 1e-7 - 210.0;
        SetOrLog(writer, &GPSDataObjectWriter::SetLatitude, latitude, "**Lat Invalid %d.%07u");
    }
    const std::uint32_t rawLongitude = d.U32(4);
    if (rawLongitude > kMaxU32) {
        DebugHistoryLog(Log(), "**Lon Data Invalid");
    } else {
        const double longitude = rawLongitude * 1e-7 - 210.0;
        SetOrLog(writer, &GPSDataObjectWriter::SetLongitude, longitude, "**Lon Invalid %d.%07u");
    }
    writer.SetValid(GPSValid::CAN_POSITION);
    m_lock.Give();
}

void GpsCanHandler::HandleGPSTimeDate(const std::uint8_t* data, std::uint32_t length)
{
    const Bytes d = DataOf(data, length);
    DebugHistoryLog(Log(), "HandleGPSTimeDate:");
    DebugHistoryLog(Log(), "**Time Data (%u:%u:%u) **Date Data (%u:%u:%u)", d.U8(0), d.U8(1), d.U8(2),
                    d.U8(3), d.U8(4), d.U8(5));
    GPSDataObject* object = LockWorkingObject();
    if (object == nullptr)
        return;
    IPCDataObjectAccessor filling(object);
    GPSDataObjectWriter writer(object);
    if (d.U8(0) > kMaxU8 || d.U8(1) > kMaxU8 || d.U8(2) > kMaxU8) {
        DebugHistoryLog(Log(), "** Time Data Invalid");
    } else {
        const float seconds = d.U8(0) * 0.25f;
        if (!writer.SetTime(d.U8(2), d.U8(1), seconds)) {
            const Num n(seconds);
            DebugHistoryLog(Log(), "** Time Invalid (%u:%u:%d.%07u)", d.U8(2), d.U8(1), n.i, n.f);
        }
    }
    // Format 0 is the receiver maker's own day count; anything else ISO's
    // quarter days rounded up.
    const char* convention = m_dateFormat == 0 ? "SV" : "ISO";
    if (d.U8(3) > kMaxU8 || d.U8(4) > kMaxU8 || d.U8(5) > kMaxU8) {
        DebugHistoryLog(Log(), "** %s Date Data Invalid", convention);
    } else {
        const std::uint32_t day = m_dateFormat != 0 ? (d.U8(4) + 3u) / 4u : d.U8(4) / 4u;
        const std::uint32_t year = d.U8(5) + 1985u;
        if (!writer.SetDate(year, d.U8(3), day))
            DebugHistoryLog(Log(), "** %s Date Invalid (%u/%u/%u)", convention, d.U8(3), day, year);
    }
    if (d.U8(6) <= kMaxU8 && !writer.SetLocalHourOffset(int(d.U8(6)) - 24))
        DebugHistoryLog(Log(), "** Local Hr Offset Invalid (%d)", int(d.U8(6)) - 24);
    if (d.U8(7) <= kMaxU8 && !writer.SetLocalMinuteOffset(d.U8(7)))
        DebugHistoryLog(Log(), "** Local Min Offset Invalid (%u)", d.U8(7));
    writer.SetValid(GPSValid::CAN_TIME_DATE);
    m_lock.Give();
}

void GpsCanHandler::HandleVehicleDirectionSpeed(const std::uint8_t* data, std::uint32_t length)
{
    DirectionSpeed(DataOf(data, length));
}

void GpsCanHandler::DirectionSpeed(const Bytes& d)
{
    DebugHistoryLog(Log(), "HandleVehicleDirectionSpeed:");
    GPSDataObject* object = LockWorkingObject();
    if (object == nullptr)
        return;
    IPCDataObjectAccessor filling(object);
    GPSDataObjectWriter writer(object);
    DecodeDirectionSpeed(writer, d);
    writer.SetValid(GPSValid::CAN_DIRECTION_SPEED);
    if (!HasMakerCode()) {
        m_publishPending = true;
        filling.Release();
        PublishObject(object, m_updatePeriod + kTimeoutSlackMs, true);
    }
    m_lock.Give();
}

void GpsCanHandler::DecodeDirectionSpeed(GPSDataObjectWriter& writer, const Bytes& d)
{
    float speed = 0.0f;
    const std::uint16_t rawSpeed = d.U16(2);
    if (rawSpeed > kMaxU16) {
        DebugHistoryLog(Log(), "**Speed Data Invalid");
    } else {
        speed = float(rawSpeed / 256.0);
        SetOrLog(writer, &GPSDataObjectWriter::SetSpeed, speed, "**Speed Invalid %d.%07u");
    }
    // Standing still, a receiver's course wanders: the last one is held.
    if (m_lastCourse < 0.0f || speed > kMovingKmh) {
        const std::uint16_t rawCourse = d.U16(0);
        if (rawCourse > kMaxU16) {
            DebugHistoryLog(Log(), "**Course Data Invalid");
        } else {
            const float course = float(rawCourse / 128.0);
            if (writer.SetCourse(course)) {
                m_previousCourse = m_lastCourse < 0.0f ? course : m_lastCourse;
                m_lastCourse = course;
            } else {
                const Num n(course);
                DebugHistoryLog(Log(), "**Course Invalid %d.%07u", n.i, n.f);
            }
        }
    } else {
        m_previousCourse = m_lastCourse;
        SetOrLog(writer, &GPSDataObjectWriter::SetCourse, m_lastCourse, "**Previous Course Invalid %d.%07u");
    }
    const float pitch = float(std::acos(d.U16(4) / 65536.0));
    SetOrLog(writer, &GPSDataObjectWriter::SetPitch, pitch, "**Pitch Invalid %d.%07u");
    const std::uint16_t rawAltitude = d.U16(6);
    if (rawAltitude > kMaxU16) {
        DebugHistoryLog(Log(), "**Altitude Data Invalid");
    } else {
        const float altitude = float(rawAltitude * 0.125 - 2500.0);
        SetOrLog(writer, &GPSDataObjectWriter::SetAltitude, altitude, "**Altitude Invalid %d.%07u");
    }
}

void GpsCanHandler::HandleImplementDirectionSpeed(const std::uint8_t* data, std::uint32_t length)
{
    const Bytes d = DataOf(data, length);
    DebugHistoryLog(Log(), "HandleImplementDirectionSpeed:");
    if (d.U8(0) == 0x20) {
        std::memset(m_frameBuffer.b, 0, sizeof(m_frameBuffer.b));
        std::memcpy(m_frameBuffer.b, d.b + 1, 4);
        m_frameMarker = kMarkerDirectionSpeed;
    } else if (d.U8(0) == 0x21 && m_frameMarker == kMarkerDirectionSpeed) {
        std::memcpy(m_frameBuffer.b + 4, d.b + 1, 4);
        const Bytes joined = m_frameBuffer;
        std::memset(m_frameBuffer.b, 0, sizeof(m_frameBuffer.b));
        m_frameMarker = 0;
        DirectionSpeed(joined);
    }
}

void GpsCanHandler::HandleProprietaryMessage(const std::uint8_t* data, std::uint32_t length)
{
    const Bytes d = DataOf(data, length);
    GPSDataObject* object = LockWorkingObject();
    if (object == nullptr)
        return;
    IPCDataObjectAccessor filling(object);
    GPSDataObjectWriter writer(object);
    switch (d.U8(0)) {
    case 0x51:
    case 0x7B:
        DecodeStatus(writer, d);
        writer.SetValid(GPSValid::CAN_STATUS);
        break;
    case 0x52:
        DecodeSatellites(writer, d);
        writer.SetValid(GPSValid::CAN_SATELLITES);
        break;
    case 0x53:
        DecodeDifferentialStatus(writer, d);
        writer.SetValid(GPSValid::CAN_DIFFERENTIAL);
        break;
    case 0x54:
        DecodeInfo(writer, d);
        writer.SetValid(GPSValid::CAN_INFORMATION);
        m_publishPending = !m_rollYawSeen;
        break;
    case 0x71:
        DecodeAntennaPosition(writer, d);
        break;
    case 0x7D:
    case 0xE1:
        DecodeRollYaw(writer, d);
        writer.SetValid(GPSValid::CAN_ROLL_YAW);
        m_publishPending = m_rollYawSeen;
        m_rollYawSeen = true;
        break;
    case 0xE0:
        DecodeNavigationDirection(d, length);
        break;
    default:
        break;
    }
    if (m_publishPending) {
        SetOrLog(writer, &GPSDataObjectWriter::SetAntennaForeAft, m_antennaForeAft,
                 "**Fore/Aft Update Invalid %d.%07u");
        SetOrLog(writer, &GPSDataObjectWriter::SetAntennaHeight, m_antennaHeight,
                 "**Height Update Invalid %d.%07u");
        filling.Release();
        PublishObject(object, m_updatePeriod + kTimeoutSlackMs, true);
    }
    m_lock.Give();
}

void GpsCanHandler::DecodeStatus(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "GPS Status Id.");
    std::uint32_t mode = 1;
    if (d.U8(1) > kMaxU8) {
        DebugHistoryLog(Log(), "*** Pos Mode Data Invalid (%02X)", d.U8(1));
        writer.SetPositionMode(1);
    } else {
        mode = ConvertPositionMode(d.U8(1));
        if (!writer.SetPositionMode(mode))
            DebugHistoryLog(Log(), "*** Pos Mode Invalid (%u)", mode);
    }
    std::uint32_t quality = 0;
    if (d.U8(2) > kMaxU8) {
        DebugHistoryLog(Log(), "*** GPS Quality Data Invalid (%02X)", d.U8(2));
    } else {
        quality = d.U8(2);
        if (!writer.SetGPSQuality(quality))
            DebugHistoryLog(Log(), "*** GPS Quality Invalid (%u)", quality);
    }
    if ((mode > 1 && quality == 0) || (mode == 1 && quality != 0))
        DebugHistoryLog(GPSDataObjectLog(), "*** Position Mode = %u and Quality = %u", mode, quality);
    if (d.U8(3) > kMaxU8)
        DebugHistoryLog(Log(), "*** Num Sats Data Invalid (%02X)", d.U8(3));
    else if (!writer.SetNumberOfSatellites(d.U8(3)))
        DebugHistoryLog(Log(), "*** Num Sats Invalid (%u)", d.U8(3));

    struct Dop {
        int byte;
        bool (GPSDataObjectWriter::*set)(float);
        const char* dataInvalid;
        const char* invalid;
    };
    static const Dop dops[] = {
        {4, &GPSDataObjectWriter::SetPDOP, "*** PDOP Data Invalid (%02X)", "*** PDOP Invalid %d.%07u"},
        {5, &GPSDataObjectWriter::SetHDOP, "*** HDOP Data Invalid (%02X)", "*** HDOP Invalid %d.%07u"},
        {6, &GPSDataObjectWriter::SetVDOP, "*** VDOP Data Invalid (%02X)", "*** VDOP Invalid %d.%07u"},
    };
    for (const Dop& dop : dops) {
        if (d.U8(dop.byte) > kMaxU8) {
            DebugHistoryLog(Log(), dop.dataInvalid, d.U8(dop.byte));
            continue;
        }
        const float value = float(d.U8(dop.byte) * 0.1);
        if (!(writer.*dop.set)(value)) {
            const Num n(value);
            DebugHistoryLog(Log(), dop.invalid, n.i, n.f);
        }
    }
    if (d.U8(7) > kMaxU8)
        DebugHistoryLog(Log(), "*** Diff Age Data Invalid (%02X)", d.U8(7));
    else if (!writer.SetDiffAge(d.U8(7)))
        DebugHistoryLog(Log(), "*** Diff Age Invalid %u", d.U8(7));
}

void GpsCanHandler::DecodeSatellites(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "GPS Sats Id.");
    if (!writer.SetSatelliteMask(d.U32(1)))
        DebugHistoryLog(Log(), "*** Sat Mask Invalid (%08x)", d.U32(1));
    // The fractions below the resolution of the position and direction
    // messages of the same fix.
    if (writer.IsAnyValid(GPSValid::LATITUDE | GPSValid::LONGITUDE)) {
        double latitude = 0.0;
        double longitude = 0.0;
        if (!writer.GetLatitude(latitude)) {
            DebugHistoryLog(Log(), "*** Lat Invalid");
        } else {
            const double adjusted = latitude + d.U8(5) / 256.0 * 1e-7;
            if (!writer.SetLatitude(adjusted)) {
                const Num n(adjusted);
                DebugHistoryLog(Log(), "*** Adj Lat Invalid (%02X) %d.%07u", d.U8(5), n.i, n.f);
            }
        }
        if (!writer.GetLongitude(longitude)) {
            DebugHistoryLog(Log(), "*** Lon Invalid");
        } else {
            const double adjusted = longitude + d.U8(6) / 256.0 * 1e-7;
            if (!writer.SetLongitude(adjusted)) {
                const Num n(adjusted);
                DebugHistoryLog(Log(), "*** Adj Lon Invalid (%02X) %d.%07u", d.U8(6), n.i, n.f);
            }
        }
    } else {
        DebugHistoryLog(Log(), "*** Position Invalid");
    }
    float altitude = 0.0f;
    if (writer.GetAltitude(altitude)) {
        const float adjusted = float(altitude + d.U8(7) / 256.0 * 0.125);
        if (!writer.SetAltitude(adjusted)) {
            const Num n(adjusted);
            DebugHistoryLog(Log(), "*** Adj Alt Invalid (%02X) %d.%07u", d.U8(7), n.i, n.f);
        }
    } else {
        DebugHistoryLog(Log(), "*** Altitude Invalid");
    }
}

void GpsCanHandler::DecodeDifferentialStatus(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "SV Diff Status.");
    if (d.U8(1) > kMaxU8)
        DebugHistoryLog(Log(), "*** Lock Status Data Invalid (%02X)", d.U8(1));
    else if (!writer.SetLockStatus(d.U8(1)))
        DebugHistoryLog(Log(), "*** Lock Status Invalid (%u)", d.U8(1));
    if (d.U8(2) > kMaxU8) {
        DebugHistoryLog(Log(), "*** SNR Data Invalid (%02X)", d.U8(2));
    } else if (!writer.SetSNR(float(d.U8(2)))) {
        const Num n(d.U8(2));
        DebugHistoryLog(Log(), "*** SNR Invalid %d.%07u", n.i, n.f);
    }
    const std::uint32_t gai = ConvertGAI(d.U8(3));
    const std::uint32_t type = ConvertDifferentialType(d.U8(3));
    if (!writer.SetGAI(gai))
        DebugHistoryLog(Log(), "*** GAI Invalid (%u)", gai);
    if (!writer.SetDifferentialType(type))
        DebugHistoryLog(Log(), "*** Differential Type Invalid (%u)", type);
    std::uint32_t quality = 0;
    if (writer.IsAnyValid(GPSValid::CAN_STATUS | GPSValid::NMEA_GGA | GPSValid::ALTERNATIVE_STATUS))
        writer.GetGPSQuality(quality);
    if (quality >= 1 && gai == 0)
        DebugHistoryLog(GPSDataObjectLog(), "*** Diff Quality = %u, but GAI = %u", quality, gai);
    if (quality == 2 && type == 0)
        DebugHistoryLog(GPSDataObjectLog(), "*** Diff Quality = %u, but Diff Type = %u", quality, type);

    const bool tagged = (d.U8(6) == 0x41 && d.U8(7) == 0x54) || (d.U8(6) == 0x47 && d.U8(7) == 0x50);
    if (tagged) {
        if (!writer.SetSV1Active(std::uint8_t(d.U8(4) >> 6)))
            DebugHistoryLog(Log(), "*** SV1 Active Invalid");
        if (!writer.SetSV2Active(std::uint8_t((d.U8(4) >> 4) & 0x3)))
            DebugHistoryLog(Log(), "*** SV2 Active Invalid");
        if (!writer.SetRTKActive(std::uint8_t((d.U8(4) >> 2) & 0x3)))
            DebugHistoryLog(Log(), "*** RTK Active Invalid");
        if (!writer.SetDualFrequency(std::uint8_t(d.U8(5) >> 6)))
            DebugHistoryLog(Log(), "*** Dual Freq Invalid");
        return;
    }
    if (d.U16(4) > kMaxU16)
        DebugHistoryLog(Log(), "*** Num Pkt Data Invalid (%04X)", d.U16(4));
    else if (!writer.SetNumPackets(d.U16(4)))
        DebugHistoryLog(Log(), "*** Num Pkt Invalid (%u)", d.U16(4));
    if (d.U16(6) > kMaxU16)
        DebugHistoryLog(Log(), "*** Num Good Pkt Data Invalid (%04X)", d.U16(6));
    else if (!writer.SetNumGoodPackets(d.U16(6)))
        DebugHistoryLog(Log(), "*** Num Good Pkt Invalid (%u)", d.U16(6));
}

void GpsCanHandler::DecodeInfo(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "GPS Info Id.");
    if (d.U8(3) > kMaxU8) {
        DebugHistoryLog(Log(), "*** HW Version Data Invalid (%02X)", d.U8(3));
    } else {
        const float v = float(d.U8(3) * 0.1);
        SetOrLog(writer, &GPSDataObjectWriter::SetHWVersion, v, "*** HW Version Invalid %d.%07u");
    }
    if (d.U8(4) > kMaxU8) {
        DebugHistoryLog(Log(), "*** SW Version Data Invalid (%02X)", d.U8(4));
    } else {
        const float v = float(d.U8(4) * 0.1);
        SetOrLog(writer, &GPSDataObjectWriter::SetSWVersion, v, "*** SW Version Invalid %d.%07u");
    }
    m_dateFormat = std::uint8_t(d.U8(7) >> 4);
    const std::uint32_t serial = (d.U32(4) >> 8) & 0xFFFFF;
    if (!writer.SetSerialNumber(serial))
        DebugHistoryLog(Log(), "*** Serial Number Invalid (%u)", serial);
}

void GpsCanHandler::DecodeRollYaw(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "HandleGpsRollYaw:");
    if (d.U8(1) > kMaxU8) {
        DebugHistoryLog(Log(), "**Cosine Roll Data Invalid");
    } else {
        const double cosine = (d.U8(1) + 800) / 1024.0;
        SetOrLog(writer, &GPSDataObjectWriter::SetCosineRoll, cosine, "**Cosine Roll Invalid %d.%07u");
    }
    if (d.U16(2) > kMaxU16) {
        DebugHistoryLog(Log(), "**Roll Data Invalid");
    } else {
        const double roll = d.U16(2) / 128.0 - 200.0;
        SetOrLog(writer, &GPSDataObjectWriter::SetRoll, roll, "**Roll Invalid %d.%07u");
    }
    if (d.U16(4) > kMaxU16) {
        DebugHistoryLog(Log(), "**Yaw Data Invalid");
    } else {
        const double yaw = d.U16(4) / 128.0 - 200.0;
        SetOrLog(writer, &GPSDataObjectWriter::SetYaw, yaw, "**Yaw Invalid %d.%07u");
    }
    if (d.U8(7) > kMaxU8)
        DebugHistoryLog(Log(), "**Vertical Accuracy Invalid");
    else if (!writer.SetVerticalAccuracy(d.U8(7)))
        DebugHistoryLog(Log(), "**Vertical Accuracy Invalid %u", d.U8(7));
}

void GpsCanHandler::DecodeAntennaPosition(GPSDataObjectWriter& writer, const Bytes& d)
{
    DebugHistoryLog(Log(), "HandleGpsAntennaPosition:");
    if (d.U16(2) > kMaxU16) {
        DebugHistoryLog(Log(), "**Fore/Aft Invalid");
    } else {
        const double foreAft = double(d.U16(2)) - 32000.0;
        if (writer.SetAntennaForeAft(foreAft)) {
            m_antennaForeAft = foreAft;
        } else {
            const Num n(foreAft);
            DebugHistoryLog(Log(), "**Fore/Aft Invalid %d.%07u", n.i, n.f);
        }
    }
    if (d.U16(4) > kMaxU16) {
        DebugHistoryLog(Log(), "**Height Data Invalid");
        return;
    }
    const double height = double(d.U16(4)) - 32000.0;
    if (writer.SetAntennaHeight(height)) {
        m_antennaHeight = height;
    } else {
        const Num n(height);
        DebugHistoryLog(Log(), "**Height Invalid %d.%07u", n.i, n.f);
    }
}

void GpsCanHandler::DecodeNavigationDirection(const Bytes& d, std::uint32_t length)
{
    DebugHistoryLog(Log(), "HandleNavigationBasedMachineDirection:");
    if (length < 4)
        return;
    const std::uint32_t bits = (d.U8(3) >> 2) & 0x3;
    DebugHistoryLog(Log(), "Navigation Based Direction(Gear) = %d \n", bits);
    m_direction.SetNavDirection(bits == 0 ? 1 : bits == 1 ? 0 : 4);
}
