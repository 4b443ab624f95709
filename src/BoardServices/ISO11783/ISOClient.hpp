#pragma once

#include <cstddef>
#include <cstdint>

#include "CANController/CANFrame.hpp"
#include "OSWrapper/TaskDB.hpp"

// Client receivers: the stack never runs a client's function on its own
// thread. It posts an event to the client's receiver queue and the receiver
// thread calls the callback.

constexpr std::uint32_t MAX_ISO_CLIENT_RECEIVERS = 20;
constexpr std::uint32_t ISO_EVENT_MAX_SIZE = 2000;

// Callback kinds.
using ISOAddressClaimProc = void (*)(std::uint32_t resultBits);
using ISOReceivePGNProc = void (*)(const std::uint8_t* data, const CANFrame* frame);
using ISORequestPGNProc = void (*)(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);
using ISOETPDataProc = void (*)(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                                std::uint16_t windowNumber, std::uint16_t windowCount);
using ISOETPConnectionProc = void (*)(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                                      std::uint8_t peerAddress);
using ISORawFrameProc = void (*)(const CANFrame* frame);
using ISOTPStatusProc = void (*)(std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed);

enum ISOEventKind : std::uint32_t {
    ISO_EVENT_EXIT = 0,
    ISO_EVENT_ADDRESS_CLAIM = 1,
    ISO_EVENT_RECEIVE_PGN = 2,
    ISO_EVENT_REQUEST = 3,
    ISO_EVENT_ETP_DATA = 4,
    ISO_EVENT_ETP_CONNECTION = 5,
    ISO_EVENT_RAW_FRAME = 6,
    ISO_EVENT_TP_STATUS = 7,
};

constexpr std::uint32_t ISO_DIRECTION_TRANSMIT = 1;
constexpr std::uint32_t ISO_DIRECTION_RECEIVE = 0;

// Event layouts. The callback is pointer width on this host; the fields keep
// their order. Data of kinds 2 and 4 follow the fixed head.
struct ISOEventHead {
    std::uint32_t kind;
    std::uint32_t reserved;
    void* callback;
};
struct ISOEventAddressClaim {
    ISOEventHead head;
    std::uint32_t resultBits;
};
struct ISOEventReceivePGN {
    ISOEventHead head;
    const void* sourceBuffer;
    CANFrame frame;
};
struct ISOEventRequest {
    ISOEventHead head;
    std::uint32_t pgn;
    std::uint8_t addressToAnswer;
    std::uint8_t reserved[3];
    std::uint32_t node;
};
struct ISOEventETPData {
    ISOEventHead head;
    std::uint32_t direction;
    const void* buffer;
    CANFrame frame;
    std::uint16_t windowNumber;
    std::uint16_t windowCount;
};
struct ISOEventETPConnection {
    ISOEventHead head;
    std::uint32_t direction;
    std::uint32_t pgn;
    std::uint32_t totalSize;
    std::uint8_t peerAddress;
    std::uint8_t reserved[3];
};
struct ISOEventRawFrame {
    ISOEventHead head;
    CANFrame frame;
};
struct ISOEventTPStatus {
    ISOEventHead head;
    std::uint32_t direction;
    std::uint32_t pgn;
    std::uint32_t failed;
};
static_assert(sizeof(ISOEventHead) == 16);
static_assert(offsetof(ISOEventReceivePGN, frame) == 24);
static_assert(sizeof(ISOEventReceivePGN) == 56);
static_assert(offsetof(ISOEventETPData, frame) == 32);
static_assert(offsetof(ISOEventETPData, windowNumber) == 64);
static_assert(sizeof(ISOEventETPData) == 72);
// The largest message data a kind-2 event can carry.
constexpr std::uint32_t ISO_EVENT_MAX_PGN_DATA = ISO_EVENT_MAX_SIZE - sizeof(ISOEventReceivePGN);
constexpr std::uint32_t ISO_EVENT_MAX_ETP_DATA = ISO_EVENT_MAX_SIZE - sizeof(ISOEventETPData);

using ISOReceiverHandle = ThreadHandle;

// Creates a receiver thread from the task-table row (group, id) with its own
// queue of the given depth. The instance number is appended to the thread's
// name (-1 for none). Null when 20 exist or something fails.
ISOReceiverHandle ISOInitClientMsgReceiver(std::uint32_t taskDBGroup, std::uint32_t taskDBId, int instance,
                                           std::uint32_t queueDepth);
// Lets the receiver finish what is queued, stops it and frees its slot.
void ISOCloseClientMsgReceiver(ISOReceiverHandle handle);
// The receiver's queue, 0 for an unknown handle.
std::uint32_t ISOGetClientMsgQueue(ISOReceiverHandle handle);

// Server side: each builds one event and posts it without waiting; 0 when
// posted, 1 when dropped (and logged).
int ISOPostAddressClaimEvent(ISOAddressClaimProc callback, std::uint32_t resultBits, std::uint32_t queue);
int ISOPostReceivePGNEvent(ISOReceivePGNProc callback, const void* sourceBuffer, const CANFrame& frame,
                           const std::uint8_t* data, std::uint32_t length, std::uint32_t queue);
// One received frame (at most 8 data bytes) to several receivers, in the
// order given: for each, what ISOPostReceivePGNEvent does with no source
// buffer and the frame's bus set to the delivery's node. A broadcast posts as
// under an ISOBroadcastEvents. The stack hands each received frame to the
// registrations it reaches this way: the event is laid out once, not once per
// receiver.
struct ISOReceivePGNDelivery {
    ISOReceivePGNProc callback;
    std::uint32_t queue;
    std::uint8_t node;
};
void ISOPostReceivePGNEvents(const CANFrame& frame, const ISOReceivePGNDelivery* to, std::uint32_t count,
                             bool broadcast);
int ISOPostRequestEvent(ISORequestPGNProc callback, std::uint32_t pgn, std::uint8_t addressToAnswer,
                        std::uint8_t node, std::uint32_t queue);
int ISOPostETPDataEvent(ISOETPDataProc callback, std::uint32_t direction, const void* buffer, const CANFrame& frame,
                        std::uint16_t windowNumber, std::uint16_t windowCount, const std::uint8_t* data,
                        std::uint32_t length, std::uint32_t queue);
int ISOPostETPConnectionEvent(ISOETPConnectionProc callback, std::uint32_t direction, std::uint32_t pgn,
                              std::uint32_t totalSize, std::uint8_t peerAddress, std::uint32_t queue);
int ISOPostRawFrameEvent(ISORawFrameProc callback, const CANFrame& frame, std::uint32_t queue);
int ISOPostTPStatusEvent(ISOTPStatusProc callback, std::uint32_t direction, std::uint32_t pgn, std::uint32_t failed,
                         std::uint32_t queue);

// While one lives on a thread, the events it posts are gathered per receiver
// and handed over a run at a time; when the outermost one ends, each receiver
// that got some is woken once. The stack holds one over each drain, so a burst
// costs a receiver one wake-up (an event that finds its queue full is dropped).
class ISOClientEventBatch {
public:
    ISOClientEventBatch();
    ~ISOClientEventBatch();
    // Hands every gathered event over and wakes the receivers of events that
    // cannot wait; true when receivers of broadcasts are still to be woken.
    bool WakeUrgent();
    ISOClientEventBatch(const ISOClientEventBatch&) = delete;
    ISOClientEventBatch& operator=(const ISOClientEventBatch&) = delete;
};

// The ISOBroadcastEvents alive on the calling thread; inline, as the stack
// opens one for every node's share of each received frame.
inline int& ISOBroadcastEventsOpen()
{
    thread_local int open = 0;
    return open;
}

// While one lives on a thread, the events it posts in a batch are plain
// broadcasts, whose receivers may be woken after the next drain of a busy bus.
class ISOBroadcastEvents {
public:
    ISOBroadcastEvents() { ++ISOBroadcastEventsOpen(); }
    ~ISOBroadcastEvents() { --ISOBroadcastEventsOpen(); }
    ISOBroadcastEvents(const ISOBroadcastEvents&) = delete;
    ISOBroadcastEvents& operator=(const ISOBroadcastEvents&) = delete;
};

// Waits (real time, guardMs at most) until every client receiver but the
// caller's own has handled the events queued to it before the call: for
// tests and simulations that step the stack and then look at what clients
// did. False when the guard ran out.
bool ISOWaitForClientReceivers(unsigned guardMs);

// Dropped kind-2 and kind-3 events so far.
std::uint32_t ISOGetDroppedMessageCount();
// True when the calling thread is one of the client receiver threads.
bool ISOIsClientReceiverThread();
