#include "CAN_Messages/CAN_MessageBase.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "OSWrapper/Assert.hpp"

namespace {

constexpr std::uint8_t kReceivedPriority = 7;
constexpr std::uint8_t kOutgoingPriority = 4;
constexpr std::uint8_t kProprietaryA = 0xEF;
constexpr std::uint32_t kProprietaryAPGN = 0xEF00;
// PDU formats from 240 are broadcast: PS is a group extension there.
constexpr std::uint8_t kFirstBroadcastFormat = 240;

} // namespace

CAN_MessageBase::CAN_MessageBase() : CAN_MessageBase(CAN_MessageDirection::Received)
{
}

CAN_MessageBase::CAN_MessageBase(CAN_MessageDirection direction)
    : Priority(kReceivedPriority), PDUFormat(0xFF), PDUSpecific(0xFF), SourceAddress(0xFF), PGN(0xFFFF),
      DestinationAddress(0xFF), Length(CAN_PAYLOAD_SIZE)
{
    if (direction == CAN_MessageDirection::Outgoing)
        SetOutgoingDefaults();
}

CAN_MessageBase::CAN_MessageBase(const ImplementCANMessage& record)
    : Priority(record.Priority), PDUFormat(record.PDUFormat), PDUSpecific(record.PDUSpecific),
      SourceAddress(record.SourceAddress), PGN(record.PGN),
      DestinationAddress(record.PDUFormat < kFirstBroadcastFormat ? record.PDUSpecific : 0xFF), Length(0)
{
    TakeLength(record.DataLength);
    for (std::uint8_t i = 0; i < Length; ++i)
        Payload[i] = record.Data[i];
}

CAN_MessageBase::CAN_MessageBase(const CAN_MessageBase& other)
    : Priority(other.Priority), PDUFormat(other.PDUFormat), PDUSpecific(other.PDUSpecific),
      SourceAddress(other.SourceAddress), PGN(other.PGN), DestinationAddress(other.DestinationAddress),
      Length(0), Payload(other.Payload)
{
    TakeLength(other.Length);
}

CAN_MessageBase& CAN_MessageBase::operator=(const CAN_MessageBase& other)
{
    if (this == &other)
        return *this;
    Priority = other.Priority;
    PDUFormat = other.PDUFormat;
    PDUSpecific = other.PDUSpecific;
    SourceAddress = other.SourceAddress;
    PGN = other.PGN;
    DestinationAddress = other.DestinationAddress;
    Payload = other.Payload;
    TakeLength(other.Length);
    return *this;
}

void CAN_MessageBase::TakeLength(std::uint32_t length)
{
    if (length > CAN_PAYLOAD_SIZE) {
        DebugHistoryLog(
            DebugHistorySevereLog(),
            "CAN_MessageBase received a message of size (%u) which exceeds the payload size (%u)\n", length,
            static_cast<std::uint32_t>(CAN_PAYLOAD_SIZE));
        length = CAN_PAYLOAD_SIZE;
    }
    Length = static_cast<std::uint8_t>(length);
}

void CAN_MessageBase::SetOutgoingDefaults()
{
    Priority = kOutgoingPriority;
    PDUFormat = kProprietaryA;
    PDUSpecific = 0;
    SourceAddress = CAN_ADDRESS_DISPLAY;
    PGN = kProprietaryAPGN;
    DestinationAddress = 0xFF;
    Length = CAN_PAYLOAD_SIZE;
    Payload.fill(0);
}

std::uint8_t CAN_MessageBase::GetByte(std::uint8_t index) const
{
    if (index < Length)
        return Payload[index];
    DebugHistoryLog(
        DebugHistorySevereLog(),
        "CAN_MessageBase attempt to access byte index (%u) which exceeds the message array size (%u)\n",
        static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(Length));
    return 0xFF;
}

void CAN_MessageBase::SetDestinationAddress(std::uint8_t address)
{
    DestinationAddress = address;
    if (PDUFormat < kFirstBroadcastFormat)
        PDUSpecific = address;
}

void CAN_MessageBase::SetLength(std::uint8_t length)
{
    if (length > CAN_PAYLOAD_SIZE) {
        DebugHistoryLog(
            DebugHistorySevereLog(),
            "CAN_MessageBase attempt to set message length (%u) which exceeds the payload size (%u)\n",
            static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(CAN_PAYLOAD_SIZE));
        length = CAN_PAYLOAD_SIZE;
    }
    Length = length;
}

void CAN_MessageBase::SetByte(std::uint8_t index, std::uint8_t value)
{
    // Writes go to the payload whatever the length: outgoing classes set the
    // length that the filled bytes need.
    if (index < CAN_PAYLOAD_SIZE)
        Payload[index] = value;
}

std::uint16_t CAN_MessageBase::GetU16(std::uint8_t index) const
{
    return static_cast<std::uint16_t>(GetByte(index) | (GetByte(index + 1) << 8));
}

std::uint32_t CAN_MessageBase::GetU24(std::uint8_t index) const
{
    return static_cast<std::uint32_t>(GetByte(index)) |
           (static_cast<std::uint32_t>(GetByte(index + 1)) << 8) |
           (static_cast<std::uint32_t>(GetByte(index + 2)) << 16);
}

std::uint32_t CAN_MessageBase::GetU32(std::uint8_t index) const
{
    return GetU24(index) | (static_cast<std::uint32_t>(GetByte(index + 3)) << 24);
}

void CAN_MessageBase::SetU16(std::uint8_t index, std::uint16_t value)
{
    SetByte(index, static_cast<std::uint8_t>(value));
    SetByte(index + 1, static_cast<std::uint8_t>(value >> 8));
}

void CAN_MessageBase::SetU24(std::uint8_t index, std::uint32_t value)
{
    SetU16(index, static_cast<std::uint16_t>(value));
    SetByte(index + 2, static_cast<std::uint8_t>(value >> 16));
}

void CAN_MessageBase::SetU32(std::uint8_t index, std::uint32_t value)
{
    SetU24(index, value);
    SetByte(index + 3, static_cast<std::uint8_t>(value >> 24));
}

void CAN_MessageBase::CheckIds(std::uint8_t command, std::uint8_t type, const char* commandText,
                               const char* typeText, const char* file, int line) const
{
    if (Payload[CAN_COMMAND] != command)
        AssertionFailed(commandText, file, line);
    if (Payload[CAN_TYPE] != type)
        AssertionFailed(typeText, file, line);
}

void CAN_MessageBase::PrepareOutgoing(std::uint8_t command, std::uint8_t type, std::uint8_t length)
{
    SetOutgoingDefaults();
    Payload[CAN_COMMAND] = command;
    Payload[CAN_TYPE] = type;
    SetLength(length);
}

bool CAN_MessageBase::AddRequestedType(std::uint8_t type)
{
    for (std::uint8_t i = CAN_DATA_3; i <= CAN_DATA_7; ++i) {
        if (Payload[i] == 0) {
            Payload[i] = type;
            return true;
        }
    }
    return false;
}

bool CAN_MessageBase::AddRequestedStructure(std::uint8_t structureId)
{
    for (std::uint8_t i = CAN_DATA_4; i <= CAN_DATA_7; ++i) {
        if (Payload[i - 1] == 0 && Payload[i] == 0) {
            Payload[i - 1] = CAN_61_STRUCTURE_DATA;
            Payload[i] = structureId;
            return true;
        }
    }
    return false;
}
