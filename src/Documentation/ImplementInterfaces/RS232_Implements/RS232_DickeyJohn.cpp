/*
 * Turns a seed monitor's byte stream into the width, rate and working state of one meter, and
 * sends the monitor its setup sentence. RestartConfiguration runs step 0, which creates the meter
 * and sends the setup; the steps then wait until HandleData sees the first width. OnPortData
 * collects bytes in ReceiveBuffer, keeps its place in ReceiveState between calls, and hands
 * sentences with a matching checksum to HandleSentence, whose ProcessCurrentState call keeps the
 * watchdog from running out.
 */
#include "RS232_Implements/RS232_DickeyJohn.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRRepresentationTags.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"

#include <cstdio>
#include <cstring>

namespace {

constexpr std::uint8_t kCarriageReturn = 13;
constexpr std::uint8_t kChecksumTotal = 0x55;
constexpr std::uint32_t kSeedRateTag = 60;
constexpr std::uint32_t kMeasuredSeedRateTag = 59;
// The Van Guard 2500SE reports hundreds of seeds.
constexpr std::uint32_t kHundredsModel = 24;

} // namespace

RS232_DickeyJohn::RS232_DickeyJohn(const FDSRControllerParameters& configuration)
    : RS232_Implement(configuration), RateMultiplier(configuration.ControllerModelType == kHundredsModel ? 100.0 : 1.0)
{
}

// The sum wraps at 256. For "$DJD," the bytes add up to 0x122, kept as 0x22, so the result is 0x55
// - 0x22 = 0x33.
std::uint8_t RS232_DickeyJohn::Checksum(const std::uint8_t* bytes, std::size_t length)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < length; ++i)
        sum = static_cast<std::uint8_t>(sum + bytes[i]);
    return static_cast<std::uint8_t>(kChecksumTotal - sum);
}

bool RS232_DickeyJohn::SendSetup()
{
    char text[40];
    // At 9600 baud the text is "$DJS,1,9600,", 12 characters, so 15 bytes go out. The checksum
    // overwrites the terminating null, which is why lengths are passed explicitly from here on.
    const int length = std::snprintf(text, sizeof(text), "%s,%u,%u,", "$DJS", 1U, PortSettings.BaudRate);
    if (length <= 0 || length + 3 > static_cast<int>(sizeof(text)))
        return false;
    auto* bytes = reinterpret_cast<std::uint8_t*>(text);
    bytes[length] = Checksum(bytes, static_cast<std::size_t>(length));
    bytes[length + 1] = '\r';
    bytes[length + 2] = '\n';
    return SendBytes(bytes, static_cast<std::size_t>(length) + 3);
}

void RS232_DickeyJohn::RestartConfiguration()
{
    RS232_Implement::RestartConfiguration();
    // Drops a half-received sentence. The base call has set both steps to 0, so the call below
    // runs step 0 at once.
    ReceiveState = 0;
    ProcessCurrentState();
}

void RS232_DickeyJohn::OnProcessCurrentState()
{
    switch (ConfigStep) {
    case 0:
        if (CheckConfiguration()) {
            CreateMeters();
            // Once the setup is sent, RequestedStep is 1 and ProcessCurrentState does nothing
            // until ConfigStep follows. After a refused send both stay 0.
            if (SendSetup())
                ++RequestedStep;
        }
        break;
    case 1:
        break;
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - seed monitor in step %u",
                        static_cast<std::uint32_t>(ConfigStep));
        break;
    }
}

bool RS232_DickeyJohn::CheckConfiguration()
{
    // Both rules are evaluated before they are combined, so each status flag is current even when
    // the other rule fails.
    const bool seeding = Require(FDSRGetOperationCategory(RS232ControllerConfig.OperationType) == FDSR_OP_CATEGORY_SEEDING,
                                 RS232_STATUS_OPERATION_NOT_SUPPORTED);
    const bool english = Require(IsEnglish(), RS232_STATUS_ENGLISH_REQUIRED);
    return seeding && english;
}

bool RS232_DickeyJohn::CreateMeters()
{
    ImplementMeter* meter = AddSerialMeter(static_cast<std::int32_t>(kSeedRateTag), "seeds1ac-1");
    if (meter == nullptr)
        return false;
    ImplementElement* measured =
        PrepareElement(meter->CreateMeasuredElement(32000.0, 1.0), kMeasuredSeedRateTag, "seeds1ac-1");
    if (measured != nullptr)
        measured->TimeValue.SetValueWithUnitId(FDSR_REP_TIME_VALUE, "sec", 0.0);
    return true;
}

void RS232_DickeyJohn::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        const std::uint8_t byte = message.GetData()[i];
        // A "$" always begins a sentence, whatever came before it.
        if (byte == '$')
            ReceiveState = 0;
        if (ReceiveState == 0) {
            if (byte == '$') {
                ReceiveBuffer.Clear();
                ReceiveBuffer.Append(byte);
                ReceiveState = 1;
            }
            continue;
        }
        if (byte != kCarriageReturn) {
            ReceiveBuffer.Append(byte);
            continue;
        }
        ReceiveState = 0;
        const std::uint16_t length = ReceiveBuffer.GetLength();
        // The byte before the carriage return is the checksum, so a "$" followed directly by a
        // carriage return has nothing to check.
        if (length < 2)
            continue;
        const std::uint8_t checksum = ReceiveBuffer.GetData()[length - 1];
        if (Checksum(ReceiveBuffer.GetData(), length - 1u) != checksum)
            continue;
        // Cuts the checksum off so that it does not end up in the last field.
        ReceiveBuffer.Length = static_cast<std::uint16_t>(length - 1);
        HandleSentence();
    }
}

void RS232_DickeyJohn::HandleSentence()
{
    if (!SentenceFields.Split(ReceiveBuffer.GetData(), ReceiveBuffer.GetLength(), Fields::Overflow::Ignore) ||
        !SentenceFields.AnyEndedByComma())
        return;
    if (std::strcmp(SentenceFields[0], "$DJD") == 0)
        HandleData();
    ProcessCurrentState();
}

void RS232_DickeyJohn::HandleData()
{
    const long reported = RS232_FieldInteger(SentenceFields[4]);
    const auto width = static_cast<std::uint16_t>(reported);
    const bool wasConfigured = Configured;
    if (width > 0)
        ApplyReportedWidth(width, "in");
    // ApplyReportedWidth can complete the configuration. Comparing before and after moves
    // ConfigStep from 0 to 1 once, on the sentence with the first usable width.
    if (!wasConfigured && Configured)
        ++ConfigStep;
    ImplementMeter* meter = FindMeterByNumber(0);
    if (meter == nullptr)
        return;
    double rate = RS232_FieldNumber(SentenceFields[2]);
    // With a multiplier of 100, a reported 1.5 is stored as 150.
    if (RateMultiplier > 1.0 && rate > 0.0)
        rate *= RateMultiplier;
    SetElementValue(meter->MeasuredElement.get(), rate);
    if (!meter->Sections.empty())
        SetSectionState(*meter->Sections.front(), rate > 0.0);
}
