#pragma once

#include <cstdint>

#include "Board/SerialPort.hpp"
#include "RS232PortControl/SerialPortTransmitBuffer.hpp"

// One of the two ports as the control task keeps it.
struct SerialPortControlObject {
    SerialPort port;
    std::uint32_t portNumber = 0;
    std::uint32_t ownerQueueId = 0;  // 0 = none
    bool configured = false;
    bool unpaced = false;  // the owner asked for flow control 1
    std::uint32_t lastWriteTime = 0;
    std::uint32_t interCharacterDelay = 0;
    SerialPortTransmitBuffer transmitBuffer;
};
