#pragma once

#include <cstddef>
#include <cstdint>

#include "IPC/IPCMessage.hpp"

class UnitOfMeasure;

// MT_MACHINE_IMPLEMENT_TYPE, the machine and first implement types with the
// implement's working width: the field documentation task reports what its
// rate controller knows, the current setup data task tells its consumers
// what is selected. The unit is one of the program's catalogue, which
// outlives every message; it takes a whole pointer, so the row count follows
// at 56 and the message is 64 bytes on this host.
struct MachineImplementTypeMessage {
    IPCMessageHeader header;
    std::uint8_t machineValid;
    std::uint8_t unused1[3];
    std::uint32_t machineType;
    std::uint8_t implementValid;
    std::uint8_t implementNumber;
    std::uint8_t unused2[2];
    std::uint32_t implementType;
    // A width is reported.
    std::uint8_t implementControlled;
    // width is the row width and rows the number of rows.
    std::uint8_t widthAsRows;
    std::uint8_t unused3[2];
    double width;
    UnitOfMeasure* unit;
    std::uint16_t rows;
    std::uint8_t unused4[6];
};
static_assert(offsetof(MachineImplementTypeMessage, machineValid) == 20);
static_assert(offsetof(MachineImplementTypeMessage, machineType) == 24);
static_assert(offsetof(MachineImplementTypeMessage, implementValid) == 28);
static_assert(offsetof(MachineImplementTypeMessage, implementNumber) == 29);
static_assert(offsetof(MachineImplementTypeMessage, implementType) == 32);
static_assert(offsetof(MachineImplementTypeMessage, implementControlled) == 36);
static_assert(offsetof(MachineImplementTypeMessage, widthAsRows) == 37);
static_assert(offsetof(MachineImplementTypeMessage, width) == 40);
static_assert(offsetof(MachineImplementTypeMessage, unit) == 48);
static_assert(offsetof(MachineImplementTypeMessage, rows) == 56);
static_assert(sizeof(MachineImplementTypeMessage) == 64);
