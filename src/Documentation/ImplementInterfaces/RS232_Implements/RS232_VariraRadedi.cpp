/*
 * Relays between a line-based serial dosing unit and the implement bus. Serial bytes are gathered
 * into a line, and each line that parses becomes one bus frame and an update of the harvester's
 * inoculant meter. In the other direction a harvester status frame is turned into one serial line,
 * completed with the cut length remembered from an earlier bus message. The two directions share
 * no state, and the step machine only moves from 1 to 2 and rests there.
 */
#include "RS232_Implements/RS232_VariraRadedi.hpp"

#include "CAN_Implements/CAN_Implement.hpp"
#include "CAN_Implements/CAN_SPFH.hpp"
#include "CAN_Messages/CAN_MessageBase.hpp"
#include "DebugHistory/DebugHistory.hpp"
#include "FDSRDataObjects/FDSRUtilities.hpp"
#include "ImplementModel/ImplementModel.hpp"

namespace {

constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kDosingPriority = 6;
constexpr std::uint8_t kGlobal = 255;
// The first three bytes of the harvester's and the bridge's 0xFFFA frames.
constexpr std::uint8_t kLead0 = 0x02;
constexpr std::uint8_t kLead1 = 0x5C;
// Both kinds travel under the same PGN and lead bytes, so this third byte tells them apart: 0x50
// in frames built here, 0x51 in those accepted from the harvester.
constexpr std::uint8_t kDosingKind = 0x50;
constexpr std::uint8_t kStatusKind = 0x51;

} // namespace

void RS232_VariraRadedi::RestartConfiguration()
{
    RS232_Implement::RestartConfiguration();
    ReceiveState = 0;
    // Set after the base restart, which leaves the steps at 0; this family has no step 0 and would
    // log an error for it.
    ConfigStep = RequestedStep = 1;
    PrescribedRate = 0.0;
    ProcessCurrentState();
}

void RS232_VariraRadedi::OnProcessCurrentState()
{
    switch (ConfigStep) {
    case 1:
        ConfigStep = RequestedStep = 2;
        break;
    case 2:
        break;
    default:
        DebugHistoryLog(ImplementInterfacesLog(), "ERROR - ProcessCurrentState() - dosing bridge in step %u",
                        static_cast<std::uint32_t>(ConfigStep));
        break;
    }
}

bool RS232_VariraRadedi::CheckConfiguration()
{
    const std::int32_t category = FDSRGetOperationCategory(RS232ControllerConfig.OperationType);
    return Require(category == FDSR_OP_CATEGORY_SEEDING || category == FDSR_OP_CATEGORY_PRODUCT_APPLICATION,
                   RS232_STATUS_OPERATION_NOT_SUPPORTED);
}

void RS232_VariraRadedi::OnPortData(const RS232_MessageBase& message)
{
    for (std::uint16_t i = 0; i < message.GetLength(); ++i) {
        const std::uint8_t byte = message.GetData()[i];
        // In state 0 bytes are dropped until a line feed, so reception that begins in the middle
        // of a line does not deliver its tail as a line.
        if (ReceiveState == 0) {
            if (byte == kLineFeed) {
                Line.Clear();
                ReceiveState = 1;
            }
            continue;
        }
        if (!Line.Append(byte)) {
            // Given up: the next line feed opens a line again.
            ReceiveState = 0;
            continue;
        }
        // The line feed has already been appended, so it is part of what Line.Parse sees.
        if (byte == kLineFeed) {
            HandleLine();
            // A line's closing line feed opens the next one.
            Line.Clear();
        }
    }
}

void RS232_VariraRadedi::HandleLine()
{
    if (Line.Parse())
        SendDosingFrame(Line.GetSwitchValue(), Line.GetLevelValue(), Line.GetDosingRate());
    // Runs for lines that do not parse as well, so these also count as a sign of life for the
    // watchdog.
    ProcessCurrentState();
}

bool RS232_VariraRadedi::SendDosingFrame(std::uint8_t switchValue, std::uint8_t level, std::uint16_t rate)
{
    CAN_MessageBase frame(CAN_MessageDirection::Outgoing);
    frame.Priority = kDosingPriority;
    frame.PDUFormat = static_cast<std::uint8_t>(PGN_DOSING >> 8);
    frame.PDUSpecific = static_cast<std::uint8_t>(PGN_DOSING & 0xFF);
    frame.PGN = PGN_DOSING;
    frame.DestinationAddress = kGlobal;
    frame.SourceAddress = ImplementModelGetNode();
    frame.Length = 8;
    // The rate goes low byte first: 300 is 0x012C and is sent as 0x2C, 0x01.
    frame.Payload = {kLead0, kLead1, kDosingKind, static_cast<std::uint8_t>(rate & 0xFF),
                     static_cast<std::uint8_t>(rate >> 8), switchValue, level, 0x00};
    // A frame that could not be sent leaves the harvester's meter as it was; a harvester that is
    // absent does not turn a sent frame into a failure.
    if (!CAN_ImplementSendFrame(frame))
        return false;
    // The forage harvester shows the dosing rate in its inoculant meter.
    if (CAN_SPFH* harvester = CAN_SPFH::GetInstance(); harvester != nullptr)
        harvester->SetInoculantRate(rate);
    else
        DebugHistoryLog(ImplementInterfacesLog(), "\n<RS232-VariraRadedi>Couldn't update dosing rate meter!");
    return true;
}

void RS232_VariraRadedi::HandleCANMessage(CAN_MessageBase* message)
{
    if (message == nullptr)
        return;
    if (message->GetPGN() == PGN_CUT_LENGTH && message->GetSourceAddress() == CUT_LENGTH_ADDRESS) {
        // Only remembered here; it goes out with the next status line. Until one arrives the line
        // carries NO_CUT_LENGTH.
        CutLength = message->GetByte(1);
        return;
    }
    if (message->GetPGN() == PGN_DOSING && message->GetSourceAddress() == HARVESTER_ADDRESS &&
        message->GetLength() == 8 && message->GetByte(0) == kLead0 && message->GetByte(1) == kLead1 &&
        message->GetByte(2) == kStatusKind)
        SendHarvesterStatus(*message);
}

bool RS232_VariraRadedi::SendHarvesterStatus(const CAN_MessageBase& status)
{
    const std::uint32_t throughput = status.GetU16(3);
    const std::uint8_t flags = status.GetByte(5);
    const std::uint32_t moisture = status.GetU16(6);
    RS232_VariraRadediMessage_T line;
    // The four flags come from bits 0 to 3 and are interleaved with the numbers: flags of 0x0B set
    // the first, second and fourth and leave the third clear.
    line.FormatStatusLine(flags & 1U, CutLength, (flags >> 1) & 1U, (flags >> 2) & 1U, throughput, (flags >> 3) & 1U,
                          moisture);
    return SendMessage(line);
}
