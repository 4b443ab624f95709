#pragma once

#include <cstdint>
#include <string>

#include "CANController/UdpCanBackend.hpp"

class VirtualCanNetwork;

// Stand-in for the board's CAN controller service: it moves 32-byte frame
// records between the named queues and a bus backend, and answers the device
// controls of "SPI1:" from its own state.

enum class CanBackendKind : std::uint32_t {
    Virtual = 0,    // in-process virtual bus (default)
    UdpBridge = 1,  // loopback UDP, struct can_frame datagrams
    SocketCan = 2,  // Linux raw CAN sockets
};

struct CANControllerConfig {
    CanBackendKind backend = CanBackendKind::Virtual;
    VirtualCanNetwork* network = nullptr;  // null: VirtualCanNetwork::Default()
    UdpCanBusPorts udp[2];
    std::string interfaces[2] = {"can0", "can1"};
    // A second controller (a second simulated display in one process) needs
    // names of its own.
    std::string deviceName = "SPI1:";
    std::string rxQueueName = "CANRxQueueHandle";
    std::string txQueueNames[2] = {"CSPI1/CANTx1QueueHandle", "CSPI1/CANTx2QueueHandle"};
};

constexpr std::uint32_t CAN_RX_QUEUE_DEPTH = 512;
constexpr std::uint32_t CAN_TX_QUEUE_DEPTH = 128;
constexpr std::uint32_t CAN_FRAME_RECORD_SIZE = 32;
constexpr std::uint32_t CAN_ANALOGUE_CHANNELS = 15;

// Device control codes.
constexpr std::uint32_t CAN_IOCTL_WAKE = 16;
constexpr std::uint32_t CAN_IOCTL_SLEEP = 17;
constexpr std::uint32_t CAN_IOCTL_GET_SW_VERSION = 24;
constexpr std::uint32_t CAN_IOCTL_ENABLE_CAN = 48;
constexpr std::uint32_t CAN_IOCTL_DISABLE_CAN = 49;
constexpr std::uint32_t CAN_IOCTL_GET_CAN_BUS_INFO = 64;
constexpr std::uint32_t CAN_IOCTL_RESET_CAN_ERROR_COUNTS = 65;
constexpr std::uint32_t CAN_IOCTL_GET_RAW_ADC = 80;
constexpr std::uint32_t CAN_IOCTL_CHECK_HARDWARE_FAULT = 112;
constexpr std::uint32_t CAN_IOCTL_SHOW_STATUS = 113;
constexpr std::uint32_t CAN_IOCTL_FORCE_RESET = 114;

// The stand-in's firmware version.
constexpr std::uint32_t CAN_CONTROLLER_VERSION_MAJOR = 3;
constexpr std::uint32_t CAN_CONTROLLER_VERSION_MINOR = 12;

// Bus information words: 0 state (1 error active, 2 error passive, 3 bus off),
// 1 transmit errors, 2 receive errors, 3 frames sent, 4 frames received (both
// counted modulo 65536). Error counts are frames the backend refused and
// frames lost because the receive queue was full.

// Starts the controller named in the configuration: creates its queues, opens
// the backend and starts moving frames. 0; 81 when one with that device name
// runs already or the backend cannot start; 64 when a queue cannot be created.
std::uint32_t CANControllerStart(const CANControllerConfig& config = {});
// Stops it (no effect for an unknown name). Its queues stay, as the OS
// wrapper's queues do.
void CANControllerStop(const std::string& deviceName = "SPI1:");

// Returns once every frame already in the controller's transmit queues has
// been handed to the bus (or dropped).
void CANControllerSettle(const std::string& deviceName = "SPI1:");

// Finds a controller queue by name, creating it (32-byte messages) when it
// does not exist yet; the same lock serialises every caller so one name never
// gets two queues. 0 when it cannot be created.
std::uint32_t CANControllerOpenQueue(const char* name, std::uint32_t depth);

// The device side, as the board's driver is reached: open by name, device
// I/O controls, close. A control answers false and a system error (87 bad
// argument, 21 not ready) when it fails.
struct CANDevice;
using CANDeviceHandle = CANDevice*;
CANDeviceHandle CANDeviceOpen(const char* name);
void CANDeviceClose(CANDeviceHandle device);
bool CANDeviceIoControl(CANDeviceHandle device, std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                        std::uint32_t outSize, std::uint32_t* bytesReturned, std::uint32_t* systemError);

// Test and simulation access to the stand-in's state.
struct CANControllerState {
    bool enabled = false;
    bool awake = true;
    bool hardwareFault = false;
    std::uint16_t busInfo[2][5] = {};
    std::uint32_t resets = 0;
    std::uint32_t showStatusCalls = 0;
    CanBackendKind backend = CanBackendKind::Virtual;
};
bool CANControllerGetState(CANControllerState* state, const std::string& deviceName = "SPI1:");
// Raw 16-bit sample returned by control 80 for a channel (0 to 14); other
// channels are refused. Values stay until changed.
bool CANControllerSetRawAnalogue(std::uint32_t channel, std::uint16_t raw, const std::string& deviceName = "SPI1:");
bool CANControllerSetHardwareFault(bool active, const std::string& deviceName = "SPI1:");
// Makes every device control of that controller fail (the driver then logs
// its texts), as a controller that stopped answering does.
bool CANControllerSetControlsFail(bool fail, const std::string& deviceName = "SPI1:");
