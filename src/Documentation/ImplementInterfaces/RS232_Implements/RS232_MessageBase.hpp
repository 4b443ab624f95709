#pragma once

#include "RS232PortControl/RS232Messages.hpp"

#include <array>
#include <cstdint>

// Bytes from or for one serial port: the serial data messages' payload, a
// serial family's receive buffer, and the base of the device message
// classes. At most MAX_SIZE_OF_RS232PORT_BUFFER bytes. The counts the
// families index with come from the device, so reading past the length is
// logged in the "Severe Log" and answered with 255, never a stop.
class RS232_MessageBase {
public:
    RS232_MessageBase() = default;
    // Port, length and bytes of a serial data message; a message announcing
    // more than 256 bytes gives its first 256.
    explicit RS232_MessageBase(const RS232DataMessage& message);
    RS232_MessageBase(const RS232_MessageBase&) = default;
    RS232_MessageBase& operator=(const RS232_MessageBase&) = default;
    virtual ~RS232_MessageBase() = default;

    std::uint32_t GetPort() const { return Port; }
    void SetPort(std::uint32_t port) { Port = port; }
    std::uint16_t GetLength() const { return Length; }
    const std::uint8_t* GetData() const { return Data.data(); }
    std::uint8_t GetByte(std::uint32_t index) const;
    // False (and nothing stored) when the buffer is full.
    bool Append(std::uint8_t byte);
    void Clear();

    std::uint32_t Port = 0;
    std::uint16_t Length = 0;
    std::array<std::uint8_t, MAX_SIZE_OF_RS232PORT_BUFFER> Data{};
};
