#include "GPSDecode/GpsSerialHandler.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint32_t kTimeoutSlackMs = 50;
constexpr double kKmhPerKnot = 1.852;
constexpr float kMovingKnots = 0.5f;
// The byte-wide fields of the record hold no more.
constexpr std::uint32_t kLargestByte = 255;

constexpr std::uint32_t GGA_FIELDS = 14;
constexpr std::uint32_t GSA_FIELDS = 17;
constexpr std::uint32_t RMC_FIELDS = 11;

DebugHistory& Log()
{
    return GpsDSerialLog();
}
} // namespace

GpsSerialHandler::GpsSerialHandler(std::uint32_t timerId) : GpsReceiverBase(1000, timerId)
{
    DebugHistoryLog(Log(), "ctor:");
}

GpsSerialHandler::~GpsSerialHandler()
{
    DebugHistoryLog(Log(), "dtor:");
}

void GpsSerialHandler::Initialize()
{
    DebugHistoryLog(Log(), "Initialize:");
    m_checksum = 0;
    m_length = 0;
    m_complete = false;
}

void GpsSerialHandler::Reset()
{
    GpsReceiverBase::Reset();
    m_port = 0;
    ClearParser();
    m_fieldCount = 0;
    m_type = UNKNOWN;
    m_checksum = 0;
    m_checksumGood = false;
}

void GpsSerialHandler::ClearParser()
{
    m_length = 0;
    m_complete = false;
}

void GpsSerialHandler::SetPort(std::uint32_t port)
{
    if (port == m_port)
        return;
    m_port = port;
    m_lock.Take();
    m_manager.reset();
    std::fill(std::begin(m_binding), std::end(m_binding), std::uint8_t(0));
    std::memcpy(m_binding, &port, sizeof(port));
    m_key.SetKind(GPSSource::KIND_SERIAL);
    m_key.SetNumber(std::uint8_t(port));
    m_key.SetId(m_binding);
    CreateManager(5);
    m_lock.Give();
}

void GpsSerialHandler::HandleRS232Message(const IPCMessage& message)
{
    switch (message.Type()) {
    case MT_RS232_DATA:
        HandleData(message);
        break;
    case MT_RS232_PORT_ASSIGNMENT: {
        const auto assignment = message.As<RS232PortAssignmentMessage>();
        if (assignment.Status != 0)
            SendPortSettings(assignment.PortNumber);
        break;
    }
    default:
        DebugHistoryLog(Log(), "HandleRS232Message: Invalid message type");
        break;
    }
}

void GpsSerialHandler::HandleData(const IPCMessage& message)
{
    const std::uint32_t port = message.Word(offsetof(RS232DataMessage, PortNumber));
    if (port != m_port) {
        DebugHistoryLog(Log(), "HandleRS232Message: Invalid port (%u, %u)", port, m_port);
        return;
    }
    // The count comes from the sender: never past the data area, never past
    // what actually arrived.
    std::uint16_t count = 0;
    if (message.Size() >= offsetof(RS232DataMessage, Data))
        std::memcpy(&count, message.Bytes() + offsetof(RS232DataMessage, ByteCount), sizeof(count));
    std::size_t available = 0;
    if (message.Size() > offsetof(RS232DataMessage, Data))
        available = message.Size() - offsetof(RS232DataMessage, Data);
    const std::size_t n = std::min<std::size_t>({count, MAX_SIZE_OF_RS232PORT_BUFFER, available});
    const std::uint8_t* data = message.Bytes() + offsetof(RS232DataMessage, Data);

    for (std::size_t i = 0; i < n; ++i) {
        if (!PushChar(char(data[i])))
            continue;
        m_lock.Take();
        GPSDataObject* object = GetWorkingObjectPointer();
        if (object == nullptr) {
            ClearParser();
            m_lock.Give();
            continue;
        }
        GPSDataObjectWriter writer(object);
        writer.SetSource(GPSSource::KIND_SERIAL, std::uint8_t(m_port), m_binding);
        ProcessSentence(writer);
        if (writer.IsComplete())
            PublishObject(object, m_updatePeriod + kTimeoutSlackMs, true);
        m_lock.Give();
    }
}

void GpsSerialHandler::SendPortSettings(std::uint32_t port)
{
    RS232PortSettingsMessage settings = IPCMakeMessage<RS232PortSettingsMessage>(MT_RS232_PORT_SETTINGS);
    settings.Header.TimeStamp = TimerServiceGetTimestamp();
    settings.Header.SenderQueueId = m_queueId;
    settings.PortSettings.PortNumber = port;
    settings.PortSettings.BaudRate = BAUD_RATE;
    settings.PortSettings.DataBits = 3;
    settings.PortSettings.Parity = 0;
    settings.PortSettings.StopBits = 0;
    settings.PortSettings.FlowControl = 0;
    settings.PortSettings.TransmitDelay = 0;
    const std::uint32_t queue = MsgQFindByName("AcRS232ControlQ");
    if (queue == 0 || MsgQSend(queue, &settings, sizeof(settings), 0) != 0)
        DebugHistoryLog(Log(), "HandleRS232Message: port settings for port %u not sent", port);
}

bool GpsSerialHandler::PushChar(char ch)
{
    if ((ch == '$' && m_length != 0) || m_length >= SENTENCE_LENGTH)
        ClearParser();
    m_sentence[m_length++] = ch;
    if (ch == '\n')
        m_complete = ParseSentence();
    return m_complete;
}

bool GpsSerialHandler::ParseSentence()
{
    m_checksumGood = false;
    if (m_sentence[0] != '$' || m_length <= 8 || m_sentence[m_length - 2] != '\r' ||
        m_sentence[m_length - 1] != '\n')
        return false;
    m_fieldCount = 0;
    m_checksum = 0;
    std::uint32_t i = 1;
    const std::uint32_t end = m_length - 2;
    while (i < end && m_fieldCount < MAX_FIELDS && m_sentence[i] != '*') {
        m_checksum ^= std::uint8_t(m_sentence[i]);
        if (m_sentence[i] == ',') {
            m_sentence[i] = '\0';
            m_fieldStart[m_fieldCount++] = i + 1;
        }
        ++i;
    }
    if (i >= end || m_sentence[i] != '*')
        return false;
    m_sentence[i] = '\0';
    // The checksum digits end at the carriage return; upper or lower case.
    m_sentence[end] = '\0';
    const unsigned long sum = std::strtoul(m_sentence + i + 1, nullptr, 16);
    m_checksumGood = std::uint8_t(sum & 0xFF) == m_checksum;
    return m_checksumGood;
}

const char* GpsSerialHandler::Field(std::uint32_t i) const
{
    return i < m_fieldCount ? m_sentence + m_fieldStart[i] : "";
}

double GpsSerialHandler::FieldDouble(std::uint32_t i) const
{
    return std::strtod(Field(i), nullptr);
}

std::uint32_t GpsSerialHandler::FieldUnsigned(std::uint32_t i) const
{
    return std::uint32_t(std::strtoul(Field(i), nullptr, 10));
}

void GpsSerialHandler::ProcessSentence(GPSDataObjectWriter& writer)
{
    if (m_checksumGood) {
        const char* name = m_sentence + 1;
        if (std::strcmp(name, "GPGGA") == 0)
            m_type = GGA;
        else if (std::strcmp(name, "GPGSA") == 0)
            m_type = GSA;
        else if (std::strcmp(name, "GPRMC") == 0)
            m_type = RMC;
        else
            m_type = UNKNOWN;
        switch (m_type) {
        case GGA:
            ProcessGPGGAMessage(writer);
            break;
        case GSA:
            ProcessGPGSAMessage(writer);
            break;
        case RMC:
            ProcessGPRMCMessage(writer);
            break;
        default:
            DebugHistoryLog(Log(), "Unknown NMEA message string.");
            break;
        }
    }
    ClearParser();
}

void GpsSerialHandler::ProcessGPGGAMessage(GPSDataObjectWriter& writer)
{
    DebugHistoryLog(Log(), "ProcessGPGGAMessage:");
    if (m_fieldCount < GGA_FIELDS) {
        DebugHistoryLog(Log(), "  GGA message has only %u of %u params.", m_fieldCount, GGA_FIELDS);
        return;
    }
    writer.Clear();
    const std::uint32_t quality = FieldUnsigned(5);
    const std::uint32_t satellites = FieldUnsigned(6);
    if (satellites > kLargestByte || !writer.SetNumberOfSatellites(std::uint8_t(satellites)))
        DebugHistoryLog(Log(), "  Num Sats Invalid");
    const float altitude = FieldFloat(8);
    const bool altitudeOk = writer.SetAltitude(altitude);
    if (!altitudeOk)
        DebugHistoryLog(Log(), "  Altitude Invalid");
    writer.SetPositionMode(altitudeOk && altitude != 0.0f ? 3 : 2);

    std::uint32_t gpsQuality = 0;
    std::uint32_t differentialType = 0;
    switch (quality) {
    case 0:
        writer.SetPositionMode(1);
        break;
    case 1:
        gpsQuality = 1;
        break;
    case 2:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
        gpsQuality = 2;
        differentialType = 1;
        break;
    case 4:
        gpsQuality = 2;
        differentialType = 7;
        break;
    default:
        DebugHistoryLog(Log(), "  GPS Quality Unknown: %u", quality);
        writer.SetPositionMode(1);
        break;
    }
    if (!writer.SetGPSQuality(gpsQuality))
        DebugHistoryLog(Log(), "  GPS Quality Invalid");
    writer.SetDifferentialType(differentialType);
    writer.SetValid(GPSValid::NMEA_GGA);
}

void GpsSerialHandler::ProcessGPGSAMessage(GPSDataObjectWriter& writer)
{
    DebugHistoryLog(Log(), "ProcessGPGSAMessage:");
    if (m_fieldCount < GSA_FIELDS) {
        DebugHistoryLog(Log(), "  GSA message has only %u of %u params.", m_fieldCount, GSA_FIELDS);
        return;
    }
    const std::uint32_t mode = FieldUnsigned(1) & 0xFF;
    if (!writer.SetPositionMode(mode))
        DebugHistoryLog(Log(), "  Pos Mode Invalid");
    if (mode == 2) {
        writer.SetHDOP(FieldFloat(15));
    } else if (mode == 3) {
        writer.SetPDOP(FieldFloat(14));
        writer.SetHDOP(FieldFloat(15));
        writer.SetVDOP(FieldFloat(16));
    }
    std::uint8_t prns[12] = {};
    std::uint8_t count = 0;
    bool fits = true;
    for (std::uint32_t f = 2; f <= 13; ++f) {
        const std::uint32_t prn = FieldUnsigned(f);
        if (prn == 0)
            continue;
        if (prn > kLargestByte)
            fits = false;
        else
            prns[count++] = std::uint8_t(prn);
    }
    if (!fits || !writer.SetSatellitesUsed(prns, count))
        DebugHistoryLog(Log(), "  Sats In View Invalid");
    writer.SetValid(GPSValid::NMEA_GSA);
}

namespace {
// ddmm.mmmm to degrees.
double NmeaDegrees(double v)
{
    const double degrees = double(std::int32_t(v / 100.0));
    return (v - degrees * 100.0) * 0.016666666666666666 + degrees;
}
} // namespace

void GpsSerialHandler::ProcessGPRMCMessage(GPSDataObjectWriter& writer)
{
    DebugHistoryLog(Log(), "ProcessGPRMCMessage:");
    const char status = Field(1)[0];
    if (m_fieldCount < RMC_FIELDS) {
        DebugHistoryLog(Log(), "  RMC message has only %u of %u params.", m_fieldCount, RMC_FIELDS);
        if (status != 'A')
            DebugHistoryLog(Log(), "  RMC message param 1 starts with %c instead of %c.", int(status),
                            int('A'));
        return;
    }
    if (status != 'A') {
        DebugHistoryLog(Log(), "  RMC message param 1 starts with %c instead of %c.", int(status), int('A'));
        return;
    }

    unsigned hours = 0;
    unsigned minutes = 0;
    float seconds = 0.0f;
    if (std::sscanf(Field(0), "%2u%2u%f", &hours, &minutes, &seconds) != 3 ||
        !writer.SetTime(hours, minutes, seconds))
        DebugHistoryLog(Log(), "  Time Invalid");
    unsigned day = 0;
    unsigned month = 0;
    unsigned year = 0;
    if (std::sscanf(Field(8), "%2u%2u%2u", &day, &month, &year) != 3 || !writer.SetDate(year, month, day))
        DebugHistoryLog(Log(), "  Date Invalid");

    double latitude = NmeaDegrees(FieldDouble(2));
    if (Field(3)[0] == 'S')
        latitude = -latitude;
    if (!writer.SetLatitude(latitude))
        DebugHistoryLog(Log(), "  LAT Invalid");
    double longitude = NmeaDegrees(FieldDouble(4));
    if (Field(5)[0] == 'W')
        longitude = -longitude;
    if (!writer.SetLongitude(longitude))
        DebugHistoryLog(Log(), "  LON Invalid");

    const float knots = FieldFloat(6);
    if (!writer.SetSpeed(float(knots * kKmhPerKnot)))
        DebugHistoryLog(Log(), "  Speed Invalid");

    // While the machine is slower than half a knot the receiver's course
    // wanders: the last course is held.
    if (m_lastCourse < 0.0f || knots > kMovingKnots) {
        const float course = FieldFloat(7);
        if (writer.SetCourse(course)) {
            m_previousCourse = m_lastCourse;
            m_lastCourse = course;
        } else {
            DebugHistoryLog(Log(), "  Course Invalid");
        }
    } else if (m_lastCourse >= 0.0f) {
        m_previousCourse = m_lastCourse;
        if (!writer.SetCourse(m_lastCourse))
            DebugHistoryLog(Log(), "  Course Invalid");
    }
    writer.SetValid(GPSValid::NMEA_RMC);
}
