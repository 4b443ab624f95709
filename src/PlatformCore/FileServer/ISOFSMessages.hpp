#pragma once

#include "IPC/IPCMessage.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>

// The file server's IPC messages between its receiver, its communication task
// and its file task. Both tasks share one address space, so objects travel as
// pointers; a pointer takes a whole pointer's width from its byte offset, and
// what precedes it keeps its place.

constexpr IPCId_T MT_ISOFS_REQUEST = 0x0204002E;        // ISOProcessDataMessage*, ownership passes
constexpr IPCId_T MT_ISOFS_COMMAND = 0x0204002F;        // ISOFSCommand*, owned by its client record
constexpr IPCId_T MT_ISOFS_VOLUME_STATUS = 0x02040030;  // open handles, volume state
constexpr IPCId_T MT_ISOFS_CLOSE_HANDLES = 0x02040031;  // count, std::uint8_t[] whose ownership passes

// IPC ids of the two tasks' queues, "ISOFileServerCommunicationQ" and
// "ISOFileServerFileIOQ".
constexpr IPCId_T IPC_ISOFS_COMM_QUEUE_ID = 0x04040008;
constexpr IPCId_T IPC_ISOFS_FILE_IO_QUEUE_ID = 0x04040009;

// The volume's name as clients see it and its folder at the card's root.
inline constexpr char kISOFSVolumeName[] = "\\\\CFCARD";
inline constexpr std::size_t kISOFSVolumeNameLength = sizeof kISOFSVolumeName - 1;
inline constexpr char kISOFSFolderName[] = "FileServer";
// Open handles of all clients together.
constexpr std::size_t kISOFSMaxOpenHandles = 20;
// The handle a refused open answers with; never given to an open.
constexpr std::uint8_t kISOFSNoHandle = 0xFF;

// Volume states of MT_ISOFS_VOLUME_STATUS.
constexpr std::uint32_t ISOFS_VOLUME_USABLE = 0;
constexpr std::uint32_t ISOFS_VOLUME_UNUSABLE = 1;

struct ISOFSObjectMessage {
    IPCBasicMessage BasicMessage;
    std::uint8_t Object[sizeof(void*)];
};
static_assert(offsetof(ISOFSObjectMessage, Object) == 20);
static_assert(sizeof(ISOFSObjectMessage) == 20 + sizeof(void*));

struct ISOFSVolumeStatusMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t OpenHandles;  // the receiver uses the low byte
    std::uint32_t VolumeState;
};
static_assert(offsetof(ISOFSVolumeStatusMessage, OpenHandles) == 20);
static_assert(offsetof(ISOFSVolumeStatusMessage, VolumeState) == 24);
static_assert(sizeof(ISOFSVolumeStatusMessage) == 28);

struct ISOFSCloseHandlesMessage {
    IPCBasicMessage BasicMessage;
    std::uint32_t Count;  // the receiver uses the low byte
    std::uint8_t List[sizeof(void*)];
};
static_assert(offsetof(ISOFSCloseHandlesMessage, Count) == 20);
static_assert(offsetof(ISOFSCloseHandlesMessage, List) == 24);
static_assert(sizeof(ISOFSCloseHandlesMessage) == 24 + sizeof(void*));

template <typename T> void ISOFSPutPointer(std::uint8_t (&field)[sizeof(void*)], T* pointer)
{
    std::memcpy(field, &pointer, sizeof pointer);
}

template <typename T> T* ISOFSGetPointer(const std::uint8_t (&field)[sizeof(void*)])
{
    T* pointer = nullptr;
    std::memcpy(&pointer, field, sizeof pointer);
    return pointer;
}

// Queue ids the two tasks and the receiver share: each task records its own in
// its InitializeTask; 0 before.
void ISOFSSetCommQueueId(std::uint32_t queueId);
std::uint32_t ISOFSGetCommQueueId();
void ISOFSSetFileIOQueueId(std::uint32_t queueId);
std::uint32_t ISOFSGetFileIOQueueId();
