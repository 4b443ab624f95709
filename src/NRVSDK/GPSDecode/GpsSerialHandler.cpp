#include "GPSDecode/GpsSerialHandler.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "GPSDataObject/GPSDataObjectWriter.hpp"
#include "GPSDecode/GPSDecodeLogs.hpp"
#include "GPSDecode/NmeaFields.hpp"
#include "IPC/IPCDataObjectAccessor.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "RS232PortControl/RS232Messages.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::uint32_t kTimeoutSlackMs = 50;
constexpr double kKmhPerKnot = 1.852;
constexpr float kMovingKnots = 0.5f;
// The byte-wide fields of the record hold no more.
constexpr std::uint32_t kLargestByte = 255;
// Bounds of what a receiver can mean, far beyond what a machine on a field
// meets; anything past them is a damaged field, never a value.
constexpr double kLowestAltitudeM = -10000.0;
constexpr double kHighestAltitudeM = 100000.0;
constexpr double kLargestDop = 1000.0;
constexpr double kFastestKnots = 1000.0;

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
    m_lastSentence = 0;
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
        IPCDataObjectAccessor filling(object);
        GPSDataObjectWriter writer(object);
        writer.SetSource(GPSSource::KIND_SERIAL, std::uint8_t(m_port), m_binding);
        ProcessSentence(writer);
        m_lastSentence = TimerServiceGetTimestamp();
        const bool complete = writer.IsComplete();
        filling.Release();
        if (complete)
            PublishObject(object, m_updatePeriod + kTimeoutSlackMs, true);
        m_lock.Give();
    }
}

// The time-out publishes the last fix in place of a working object that holds
// part of a fix, and the object manager then hands out a cleared copy to work
// in: the sentences of the fix in progress would go with the old one. A
// receiver that sends its RMC first has a GGA and a GSA waiting for the next
// cycle's RMC after every fix, so with cycles more than a time-out apart it
// would never complete a fix again while sending new ones, and its consumers
// would get its last fix over and over. The fix in progress goes on in the
// next copy while the receiver still speaks. A receiver fallen silent in the
// middle of a fix has its last fix carried forward for the copy window from
// its last sentence, as one fallen silent between fixes has, and no longer.
void GpsSerialHandler::PublishObject(GPSDataObject* object, std::uint32_t timeoutMs, bool newFix)
{
    const std::uint32_t now = TimerServiceGetTimestamp();
    GPSDataObject inProgress;
    bool partial = false;
    if (!newFix && object != nullptr) {
        IPCDataObjectAccessor reading(object);
        const GPSDataObjectReader reader(object);
        partial = !reader.IsCleared() && !reader.IsComplete();
        if (partial)
            inProgress.CopyFrom(*object);
    }
    GpsReceiverBase::PublishObject(object, timeoutMs, newFix);
    if (!partial)
        return;
    m_copyWindowStart = m_lastSentence;
    if (std::uint32_t(TimestampDiff(now, m_lastSentence)) >= kCopyWindowMs)
        return;
    if (GPSDataObject* next = GetWorkingObjectPointer()) {
        IPCDataObjectAccessor filling(next);
        next->CopyFrom(inProgress);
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
    // Quality and satellites have no validity bits of their own: when one is
    // not a number the whole sentence counts as not received.
    const auto qualityField = nmea::Unsigned(Field(5), UINT32_MAX);
    if (!qualityField) {
        DebugHistoryLog(Log(), "  GPS Quality Invalid");
        return;
    }
    const std::uint32_t quality = *qualityField;
    const auto satellites = nmea::Unsigned(Field(6), kLargestByte);
    if (!satellites || !writer.SetNumberOfSatellites(std::uint8_t(*satellites))) {
        DebugHistoryLog(Log(), "  Num Sats Invalid");
        return;
    }
    const auto altitude = nmea::Real(Field(8), kLowestAltitudeM, kHighestAltitudeM, true);
    const bool altitudeOk = altitude && writer.SetAltitude(float(*altitude));
    if (!altitudeOk)
        DebugHistoryLog(Log(), "  Altitude Invalid");
    writer.SetPositionMode(altitudeOk && float(*altitude) != 0.0f ? 3 : 2);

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
    // Mode and satellite numbers have no validity bits of their own: when one
    // is not a number the whole sentence counts as not received.
    const auto mode = nmea::Unsigned(Field(1), 3);
    if (!mode || !writer.SetPositionMode(*mode)) {
        DebugHistoryLog(Log(), "  Pos Mode Invalid");
        return;
    }
    struct Dop {
        std::uint32_t field;
        bool (GPSDataObjectWriter::*set)(float);
        const char* invalid;
        bool twoD; // sent with a 2D fix too
    };
    static const Dop dops[] = {
        {14, &GPSDataObjectWriter::SetPDOP, "  PDOP Invalid", false},
        {15, &GPSDataObjectWriter::SetHDOP, "  HDOP Invalid", true},
        {16, &GPSDataObjectWriter::SetVDOP, "  VDOP Invalid", false},
    };
    for (const Dop& dop : dops) {
        if (*mode == 1 || (*mode == 2 && !dop.twoD))
            continue;
        const auto value = nmea::Real(Field(dop.field), 0.0, kLargestDop);
        if (!value || !(writer.*dop.set)(float(*value)))
            DebugHistoryLog(Log(), dop.invalid);
    }
    // An empty slot or 0 is a channel without a satellite.
    std::uint8_t prns[12] = {};
    std::uint8_t count = 0;
    for (std::uint32_t f = 2; f <= 13; ++f) {
        if (Field(f)[0] == '\0')
            continue;
        const auto prn = nmea::Unsigned(Field(f), kLargestByte);
        if (!prn) {
            DebugHistoryLog(Log(), "  Sats In View Invalid");
            return;
        }
        if (*prn != 0)
            prns[count++] = std::uint8_t(*prn);
    }
    if (!writer.SetSatellitesUsed(prns, count))
        DebugHistoryLog(Log(), "  Sats In View Invalid");
    writer.SetValid(GPSValid::NMEA_GSA);
}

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

    const auto time = nmea::TimeOfDay(Field(0));
    if (!time || !writer.SetTime(time->hours, time->minutes, float(time->seconds)))
        DebugHistoryLog(Log(), "  Time Invalid");
    const auto date = nmea::DayMonthYear(Field(8));
    if (!date || !writer.SetDate(date->year, date->month, date->day))
        DebugHistoryLog(Log(), "  Date Invalid");

    const auto latitude = nmea::Degrees(Field(2), 90);
    if (!latitude || !writer.SetLatitude(Field(3)[0] == 'S' ? -*latitude : *latitude))
        DebugHistoryLog(Log(), "  LAT Invalid");
    const auto longitude = nmea::Degrees(Field(4), 180);
    if (!longitude || !writer.SetLongitude(Field(5)[0] == 'W' ? -*longitude : *longitude))
        DebugHistoryLog(Log(), "  LON Invalid");

    // Without a speed the machine counts as standing: the course is held.
    const auto speed = nmea::Real(Field(6), 0.0, kFastestKnots);
    const float knots = speed ? float(*speed) : 0.0f;
    if (!speed || !writer.SetSpeed(float(knots * kKmhPerKnot)))
        DebugHistoryLog(Log(), "  Speed Invalid");

    // While the machine is slower than half a knot the receiver's course
    // wanders: the last course is held.
    if (m_lastCourse < 0.0f || knots > kMovingKnots) {
        const auto field = nmea::Real(Field(7), 0.0, 360.0);
        const float course = field ? float(*field) : -1.0f;
        if (field && writer.SetCourse(course)) {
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
