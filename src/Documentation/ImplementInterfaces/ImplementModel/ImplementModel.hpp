#pragma once

#include "IPC/IPCIds.hpp"

#include <cstdint>
#include <mutex>

class DebugHistory;
class IPCSimpleDataConsumerParamsList;

// What every implement shares with the implement interfaces task, without
// linking the task: the task sets these once it has them, and implements read
// them when they start a timer, send a frame or publish simple data. Tests set
// them to a queue and node of their own.

constexpr IPCId_T MT_IMPLEMENT_DATA_OBJECT = 0x02020004;

// The implement data object's partition "FdImplementInterfacesPart": five
// copies and every record they hold share its budget.
constexpr IPCId_T IMPLEMENT_INTERFACES_PARTITION_ID = 0x03020001;
constexpr std::uint32_t IMPLEMENT_DATA_OBJECT_COPY_COUNT = 5;
constexpr std::uint32_t IMPLEMENT_DATA_OBJECT_PARTITION_SIZE = 16384;

// The manufacturer code the shipped network settings give the display's own
// NAMEs; implements and working sets that carry it get the maker's
// proprietary treatment.
constexpr std::uint16_t OwnManufacturerCode = 33;

// Representations and defined values of the implement model, by the domain
// tags of the shipped representation files (the documentation's own tags are
// in FDSRRepresentationTags.hpp).
enum ImplementRepresentationTag : std::uint32_t {
    IMPLEMENT_REP_IMPLEMENT_WIDTH = 20,
    IMPLEMENT_REP_CAN_SECOND_WIDTH = 33,
    IMPLEMENT_REP_PERCENTAGE = 129,
    IMPLEMENT_DT_METER_STATE = 1013,
};

enum ImplementMemberTag : std::uint32_t {
    IMPLEMENT_MEMBER_METER_ON = 5067,
    IMPLEMENT_MEMBER_METER_FAULT = 5068,
    IMPLEMENT_MEMBER_METER_OFF = 5069,
};

// Status flags handed to SetImplementStatus and ClearImplementStatus.
enum ImplementStatusFlag : std::uint32_t {
    IMPLEMENT_STATUS_COMMUNICATION_LOST = 1,
    IMPLEMENT_STATUS_PRESCRIBED_NOT_ABLE = 4,
    IMPLEMENT_STATUS_ABLE_NOT_PRESCRIBED = 8,
};

// Documentation bus types of an implement.
enum ImplementBusType : std::int32_t {
    IMPLEMENT_BUS_COM_PORT_1 = 1,
    IMPLEMENT_BUS_COM_PORT_2 = 2,
    IMPLEMENT_BUS_CAN = 3,
    IMPLEMENT_BUS_NONE = 4,
};

// Map control ability of a meter.
enum ImplementMapControl : std::int32_t {
    IMPLEMENT_MAP_CONTROL_ABLE = 0,
    IMPLEMENT_MAP_CONTROL_NOT_ABLE = 1,
    IMPLEMENT_MAP_CONTROL_UNKNOWN = 3,
};

// The queue every implement timer reports its expiry to; 0 until set.
void ImplementModelSetTaskQueue(std::uint32_t queueId);
std::uint32_t ImplementModelGetTaskQueue();

// The ISO 11783 node implements send their frames from; 254 (none) until set.
void ImplementModelSetNode(std::uint8_t node);
std::uint8_t ImplementModelGetNode();

// The task's simple-data producers; null until set.
void ImplementModelSetProducers(IPCSimpleDataConsumerParamsList* producers);
IPCSimpleDataConsumerParamsList* ImplementModelGetProducers();

// The recording source's state as its last MT_RECORDING_SOURCE_STATE gave
// it (0 until one came); the harvest machines document by it.
void ImplementModelSetRecordingSourceState(std::uint8_t state);
std::uint8_t ImplementModelGetRecordingSourceState();

// The implements and the implement manager's list belong to the implement
// interfaces task, which holds this lock while it handles a message or a
// timer. The task controller engine reaches ISO devices from its own thread
// (connection events, values) and takes it for each call. Taken before the
// engine's own lock, never after: the engine calls out without its lock.
// Recursive, so that a call made on the task's thread while it holds the
// lock does not stop it for good.
std::recursive_mutex& ImplementModelLock();

// "Implement Interfaces", 256 entries, thread-safe; registered on first use.
DebugHistory& ImplementInterfacesLog();
