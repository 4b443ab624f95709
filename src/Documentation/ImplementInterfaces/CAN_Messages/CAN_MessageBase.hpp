#pragma once

#include "IPC/IPCMessage.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

// The implement interfaces task's record of one received implement frame
// (MT_IMPLEMENT_CAN_MESSAGE), as its ISO receive callback posts it.
constexpr std::uint32_t MT_IMPLEMENT_CAN_MESSAGE = 0x02020006;

struct ImplementCANMessage {
    IPCMessageHeader Header;
    std::uint8_t Priority;
    std::uint8_t DataPage;
    std::uint8_t PDUFormat;
    std::uint8_t PDUSpecific;
    std::uint8_t SourceAddress;
    std::uint8_t Unused1[3];
    std::uint32_t PGN;
    std::uint8_t DataLength;
    std::uint8_t Data[8];
    std::uint8_t Unused2[3];
};
static_assert(offsetof(ImplementCANMessage, Priority) == 20);
static_assert(offsetof(ImplementCANMessage, DataPage) == 21);
static_assert(offsetof(ImplementCANMessage, PDUFormat) == 22);
static_assert(offsetof(ImplementCANMessage, PDUSpecific) == 23);
static_assert(offsetof(ImplementCANMessage, SourceAddress) == 24);
static_assert(offsetof(ImplementCANMessage, PGN) == 28);
static_assert(offsetof(ImplementCANMessage, DataLength) == 32);
static_assert(offsetof(ImplementCANMessage, Data) == 33);
static_assert(sizeof(ImplementCANMessage) == 44);

// Command byte of each message set and the payload positions the message
// classes name.
constexpr std::uint8_t CAN_60_ID = 0x4F;
constexpr std::uint8_t CAN_61_ID = 0x4B;

enum CAN_PayloadIndex : std::uint8_t {
    CAN_COMMAND = 0,
    CAN_TYPE = 1,
    CAN_DATA_2 = 2,
    CAN_DATA_3 = 3,
    CAN_DATA_4 = 4,
    CAN_DATA_5 = 5,
    CAN_DATA_6 = 6,
    CAN_DATA_7 = 7,
};

constexpr std::uint8_t CAN_PAYLOAD_SIZE = 8;

// Source addresses at which the controllers of the family answer, and the
// display's own.
constexpr std::uint8_t CAN_ADDRESS_ZKVR = 0xC0;
constexpr std::uint8_t CAN_ADDRESS_SPREADER = 0xC3;
constexpr std::uint8_t CAN_ADDRESS_AIR_CART = 0xC4;
constexpr std::uint8_t CAN_ADDRESS_KRC = 0xCC;
constexpr std::uint8_t CAN_ADDRESS_VRF = 0xCE;
constexpr std::uint8_t CAN_ADDRESS_HARVEST_MONITOR = 0xD3;
constexpr std::uint8_t CAN_ADDRESS_SPRAYER = 0xE1;
constexpr std::uint8_t CAN_ADDRESS_DISPLAY = 0xD2;

// Types of the 0x61 set.
enum CAN_61_Type : std::uint8_t {
    CAN_61_MACHINE_INFO = 1,
    CAN_61_IMPLEMENT_CONFIG = 2,
    CAN_61_IMPLEMENT_WIDTH = 3,
    CAN_61_METER_CONFIG = 4,
    CAN_61_MATERIAL_ID = 5,
    CAN_61_METER_CONFIG_EXT = 6,
    CAN_61_CROP = 8,
    CAN_61_POSSIBLE_CROP = 9,
    CAN_61_HARVEST_UNITS = 10,
    CAN_61_STRUCTURE_DATA = 11,
    CAN_61_REQUEST_MACHINE_INFO = 129,
    CAN_61_REQUEST_IMPLEMENT_CONFIG = 130,
    CAN_61_REQUEST_IMPLEMENT_WIDTH = 131,
    CAN_61_REQUEST_METER_CONFIG = 132,
    CAN_61_REQUEST_MATERIAL_ID = 133,
    CAN_61_REQUEST_MESSAGES = 134,
};

// Types of the 0x60 set.
enum CAN_60_Type : std::uint8_t {
    CAN_60_TARGET_RATE = 1,
    CAN_60_METER_RATE = 4,
    CAN_60_AVERAGE_ACTUAL_RATE = 5,
    CAN_60_METER_MODE = 6,
    CAN_60_MAP_RATE = 7,
    CAN_60_SPEED_DISTANCE = 8,
    CAN_60_MASSFLOW_MOISTURE = 9,
    CAN_60_STRUCTURE_DATA = 11,
    CAN_60_DISPLAY_RATE = 20,
    CAN_60_REQUEST_MESSAGES = 136,
    CAN_60_REQUEST_PERIODIC_MESSAGES = 137,
};

// Scope byte of the request messages: every message the controller has.
constexpr std::uint8_t CAN_REQUEST_ALL = 254;

// Whether an object stands for a received frame or one the display sends:
// they start from different defaults.
enum class CAN_MessageDirection : std::uint8_t {
    Received,
    Outgoing,
};

// One frame of the implement message sets: the identifier fields and up to 8
// payload bytes. Received frames come from the task's record; outgoing frames
// are proprietary A (PGN 0xEF00) from the display to one controller. Nothing
// throws: over-long lengths and reads past the length are logged in the
// "Severe Log" and answered with 8 bytes and 255.
class CAN_MessageBase {
public:
    CAN_MessageBase();
    explicit CAN_MessageBase(CAN_MessageDirection direction);
    explicit CAN_MessageBase(const ImplementCANMessage& record);
    CAN_MessageBase(const CAN_MessageBase& other);
    CAN_MessageBase& operator=(const CAN_MessageBase& other);
    virtual ~CAN_MessageBase() = default;

    void SetOutgoingDefaults();

    std::uint8_t GetPriority() const { return Priority; }
    std::uint8_t GetPDUFormat() const { return PDUFormat; }
    std::uint8_t GetPDUSpecific() const { return PDUSpecific; }
    std::uint8_t GetSourceAddress() const { return SourceAddress; }
    std::uint8_t GetDestinationAddress() const { return DestinationAddress; }
    std::uint32_t GetPGN() const { return PGN; }
    std::uint8_t GetLength() const { return Length; }
    std::uint8_t GetByte(std::uint8_t index) const;
    const std::array<std::uint8_t, CAN_PAYLOAD_SIZE>& GetPayload() const { return Payload; }

    // A destination-specific frame carries the destination in PS.
    void SetDestinationAddress(std::uint8_t address);
    void SetSourceAddress(std::uint8_t address) { SourceAddress = address; }
    void SetLength(std::uint8_t length);
    void SetByte(std::uint8_t index, std::uint8_t value);

    std::uint16_t GetU16(std::uint8_t index) const;
    std::uint32_t GetU24(std::uint8_t index) const;
    std::uint32_t GetU32(std::uint8_t index) const;
    void SetU16(std::uint8_t index, std::uint16_t value);
    void SetU24(std::uint8_t index, std::uint32_t value);
    void SetU32(std::uint8_t index, std::uint32_t value);

protected:
    // For the message classes: the frame must be of their set and type (a
    // programming error of the dispatcher otherwise).
    void CheckIds(std::uint8_t command, std::uint8_t type, const char* commandText, const char* typeText,
                  const char* file, int line) const;
    // Outgoing defaults, the set and type, and the length the tables give.
    void PrepareOutgoing(std::uint8_t command, std::uint8_t type, std::uint8_t length);
    // The request-messages frames of both sets list the wanted types in
    // bytes 3 to 7, 0 marking a free byte: a type goes into the first free
    // byte, a type-11 structure as the pair (11, id) into the first two free
    // bytes side by side. False when there is no room.
    bool AddRequestedType(std::uint8_t type);
    bool AddRequestedStructure(std::uint8_t structureId);

public:
    std::uint8_t Priority;
    std::uint8_t PDUFormat;
    std::uint8_t PDUSpecific;
    std::uint8_t SourceAddress;
    std::uint32_t PGN;
    std::uint8_t DestinationAddress;
    std::uint8_t Length;
    std::array<std::uint8_t, CAN_PAYLOAD_SIZE> Payload{};

private:
    void TakeLength(std::uint32_t length);
};

// The check a message class makes on a received frame, with the texts the
// assertion service reports ("CAN_61_ID == Payload[CAN_COMMAND]").
#define CAN_CHECK_IDS(set, type, file)                                                                       \
    CheckIds(set, type, #set " == Payload[CAN_COMMAND]", #type " == Payload[CAN_TYPE]", file, __LINE__)
