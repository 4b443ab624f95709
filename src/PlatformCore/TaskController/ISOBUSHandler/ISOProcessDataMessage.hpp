#pragma once

#include <cstdint>
#include <memory>

// One ISO 11783 message on its way between a CAN receive callback and a task,
// or from a task to the sending code. A pointer to it travels inside an IPC
// message; whoever receives that message owns the record and deletes it.
// Peers are named by node index (the CAN stack's node table), not by address,
// so a peer keeps its identity when its address changes.
class ISOProcessDataMessage {
public:
    ISOProcessDataMessage() = default;
    virtual ~ISOProcessDataMessage() = default;
    ISOProcessDataMessage(const ISOProcessDataMessage&) = delete;
    ISOProcessDataMessage& operator=(const ISOProcessDataMessage&) = delete;

    // Drops the present buffer, then allocates one of exactly `length` bytes
    // (contents undefined). 1 when a buffer is there; 0 for a length of 0 or
    // when the allocation fails, leaving no buffer and length 0.
    int SetDataLength(std::uint32_t length);

    std::uint8_t* GetData() { return data.get(); }
    const std::uint8_t* GetData() const { return data.get(); }

    std::uint32_t priority = 0;
    std::uint32_t pgn = 0;
    std::uint8_t destination = 0;  // node index; 255 = global
    std::uint8_t source = 0;       // node index of the sender
    std::uint32_t dataLength = 0;
    std::unique_ptr<std::uint8_t[]> data;
};
