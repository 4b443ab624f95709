#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

// Messages between the serial-port control task and its clients.

constexpr std::uint32_t MT_RS232_PORT_SETTINGS = 0x02010023;
constexpr std::uint32_t MT_RS232_DATA = 0x02010024;
constexpr std::uint32_t MT_RS232_PORT_ASSIGNMENT = 0x02010025;
constexpr std::uint32_t MT_RS232_RELEASE_PORT = 0x02010026;
constexpr std::uint32_t MT_RS232_REQUEST_PORT = 0x02010027;

constexpr std::uint32_t RS232_PORT_NUMBER_1 = 1;
constexpr std::uint32_t RS232_PORT_NUMBER_2 = 2;
constexpr std::uint32_t MAX_SIZE_OF_RS232PORT_BUFFER = 256;

// Data bits 0 to 3 stand for 5 to 8; parity 0 none, 1 even, 2 odd; stop bits
// 0 one, 1 one and a half, 2 two; flow control 1 sends unpaced.
struct RS232PortSettings {
    std::uint32_t PortNumber;
    std::uint32_t BaudRate;
    std::uint32_t DataBits;
    std::uint32_t Parity;
    std::uint32_t StopBits;
    std::uint32_t FlowControl;
    std::uint8_t TransmitDelay;  // ms between paced bytes
};

struct RS232PortSettingsMessage {
    IPCMessageHeader Header;
    RS232PortSettings PortSettings;
};
static_assert(offsetof(RS232PortSettingsMessage, PortSettings) == 20);
static_assert(offsetof(RS232PortSettingsMessage, PortSettings.BaudRate) == 24);
static_assert(offsetof(RS232PortSettingsMessage, PortSettings.FlowControl) == 40);
static_assert(offsetof(RS232PortSettingsMessage, PortSettings.TransmitDelay) == 44);
static_assert(sizeof(RS232PortSettingsMessage) == 48);

struct RS232DataMessage {
    IPCMessageHeader Header;
    std::uint32_t PortNumber;
    std::uint16_t ByteCount;
    std::uint8_t Data[MAX_SIZE_OF_RS232PORT_BUFFER];
};
static_assert(offsetof(RS232DataMessage, PortNumber) == 20);
static_assert(offsetof(RS232DataMessage, ByteCount) == 24);
static_assert(offsetof(RS232DataMessage, Data) == 26);
static_assert(sizeof(RS232DataMessage) == 284);

struct RS232PortAssignmentMessage {
    IPCMessageHeader Header;
    std::uint32_t PortNumber;
    std::uint32_t Status;  // 1 accepted, 0 rejected or released
};
static_assert(sizeof(RS232PortAssignmentMessage) == 28);

// MT_RS232_REQUEST_PORT and MT_RS232_RELEASE_PORT.
struct RS232ComPortRequestMessage {
    IPCMessageHeader Header;
    std::uint32_t ClientQueueId;
    std::uint32_t PortNumber;
};
static_assert(offsetof(RS232ComPortRequestMessage, PortNumber) == 24);
static_assert(sizeof(RS232ComPortRequestMessage) == 28);
