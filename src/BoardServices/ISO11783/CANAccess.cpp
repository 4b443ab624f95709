/*
 * Moves CAN frames between the program and the controller, and hands received ones to registered
 * handlers. The driver half exchanges frames through message queues, one for receiving and one per
 * bus for sending, and reaches the co-processor by control calls on a device handle; the queues
 * work even without that device. The access half builds outgoing frames, checks that the sending
 * node is enabled, and passes incoming frames through an ordered filter list. Its receive calls
 * take frames from whichever driver is installed and run the filters on the calling thread.
 */
#include "ISO11783/CANAccess.hpp"

#include <cstring>

#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "TimerService/TimerService.hpp"

CANControllerDriver::CANControllerDriver(CANControllerNames names) : m_names(std::move(names))
{
    for (int b = 0; b < 2; ++b) {
        m_busActive[b] = 1;
        m_lastReceive[b] = 0;
    }
}

CANControllerDriver::~CANControllerDriver()
{
    CANDrvClose();
}

// Returns 0 when open, also if it was open already, and 1 when a queue is missing. A missing
// device is logged but does not fail the open, because frames travel through the queues. The
// InfineonServ calls made here lock m_mutex again, so it must be a mutex that one thread may take
// twice.
int CANControllerDriver::CANDrvOpen()
{
    std::lock_guard lock(m_mutex);
    if (m_open.load())
        return 0;
    // Counting from now gives a silent bus the full inactivity time after opening before it is
    // reported inactive.
    std::uint32_t now = TimerServiceGetTimestamp();
    for (int b = 0; b < 2; ++b) {
        m_busActive[b] = 1;
        m_lastReceive[b] = now;
    }
    m_device = CANDeviceOpen(m_names.deviceName.c_str());
    if (!m_device)
        DebugPrintf("InfineonService%d: ERROR - driver open failed (%d)\n", 0, 21);
    m_rxReader = CANControllerOpenQueue(m_names.rxQueueName.c_str(), CAN_RX_QUEUE_DEPTH);
    if (!m_rxReader)
        DebugPrintf("InfineonCAN: ERROR - CreateCANMsgQueue failed for rx queue\n");
    // The receive queue is opened a second time for writing: loopback copies and wake-up records
    // enter it from this side.
    m_rxWriter = CANControllerOpenQueue(m_names.rxQueueName.c_str(), CAN_RX_QUEUE_DEPTH);
    if (!m_rxWriter)
        DebugPrintf("InfineonCAN: ERROR - CreateCANMsgQueue failed for rx queue (writer)\n");
    for (int b = 0; b < 2; ++b) {
        m_tx[b] = CANControllerOpenQueue(m_names.txQueueNames[b].c_str(), CAN_TX_QUEUE_DEPTH);
        if (!m_tx[b])
            DebugPrintf("InfineonCAN: ERROR - CreateCANMsgQueue failed for tx bus %d\n", b);
    }
    if (m_device)
        InfineonServEnableCAN();
    if (m_rxReader && m_rxWriter && m_tx[0] && m_tx[1]) {
        m_open = true;
        if (m_device) {
            InfineonServResetErrorCounts(0);
            InfineonServResetErrorCounts(1);
        }
    }
    return m_open.load() ? 0 : 1;
}

int CANControllerDriver::CANDrvClose()
{
    std::lock_guard lock(m_mutex);
    if (!m_open.load()) {
        // A failed open can leave the device open while m_open is still false, so it is released
        // here as well.
        if (m_device) {
            CANDeviceClose(m_device);
            m_device = nullptr;
        }
        return 0;
    }
    // Loopback does not carry over into the next open.
    CANDrvLoopbackOff();
    // Must come before the device is closed, since the command goes through its handle.
    if (m_device)
        InfineonServDisableCAN();
    // The queues belong to the program's queue set and stay; the driver only
    // forgets them.
    m_tx[0] = m_tx[1] = 0;
    m_rxWriter = m_rxReader = 0;
    // Frames already taken off the queue but not yet delivered are dropped here.
    m_batchNext = m_batchCount = 0;
    CANDeviceClose(m_device);
    m_device = nullptr;
    m_open = false;
    return 0;
}

namespace {

// Only the driver itself writes this sender index into its receive queue: a
// record that ends a wait and carries no frame.
constexpr std::uint8_t WAKE_MARKER_SENDER = 0xFE;

}  // namespace

int CANControllerDriver::CANDrvReceive(CANFrame* frame)
{
    // This call does not wait, so a wake-up record has nothing to end and is simply passed over.
    bool woken = false;
    return NextFrame(frame, &woken);
}

// The next frame of the receive queue (0) or none (1); woken tells whether a
// wake-up record was passed over on the way.
int CANControllerDriver::NextFrame(CANFrame* frame, bool* woken)
{
    // The batch and its positions are used without m_mutex, so receiving belongs to one thread at
    // a time. The frame is also used as scratch space and holds a valid result only when 0 is
    // returned.
    if (!frame || !m_open.load())
        return 1;
    for (;;) {
        // Frames are taken off the queue in batches: one visit to the queue
        // serves a whole burst.
        if (m_batchNext == m_batchCount) {
            int n = MsgQReceiveMany(m_rxReader, m_batch, sizeof m_batch, m_batchLengths, RX_BATCH, 0);
            m_batchNext = 0;
            m_batchCount = n > 0 ? std::uint32_t(n) : 0;
            if (m_batchCount == 0)
                return 1;
        }
        const std::uint32_t i = m_batchNext++;
        // A record of any other length is not a frame and is skipped.
        if (m_batchLengths[i] != sizeof *frame)
            continue;
        std::memcpy(frame, &m_batch[i], sizeof *frame);
        if (frame->senderIndex != WAKE_MARKER_SENDER)
            break;
        *woken = true;
    }
    // Only frames from the bus itself count as bus activity; loopback copies keep the index of the
    // sending node and do not. The bus number is checked before it is used as an index.
    if (frame->senderIndex == CAN_FRAME_FROM_BUS && frame->bus < 2) {
        m_busActive[frame->bus] = 1;
        m_lastReceive[frame->bus] = frame->timestamp;
    }
    return 0;
}

// Returns 0 with a frame, 1 when the wait ended without one, and -1 when the driver is closed or
// frame is null.
int CANControllerDriver::CANDrvReceiveWait(CANFrame* frame, std::uint32_t timeoutMs)
{
    if (!frame || !m_open.load())
        return -1;
    bool woken = false;
    if (NextFrame(frame, &woken) == 0)
        return 0;
    // The wake-up has already been taken off the queue. Going on to wait would lose it and block
    // for the whole timeout.
    if (woken)
        return 1;
    // Reads straight from the queue, which is in order only because the batch was found empty
    // above.
    int n = MsgQReceive(m_rxReader, frame, sizeof *frame, timeoutMs);
    if (n != int(sizeof *frame) || frame->senderIndex == WAKE_MARKER_SENDER)
        return 1;
    if (frame->senderIndex == CAN_FRAME_FROM_BUS && frame->bus < 2) {
        m_busActive[frame->bus] = 1;
        m_lastReceive[frame->bus] = frame->timestamp;
    }
    return 0;
}

// Looks at the batch first, as frames held there no longer count in the queue. Wake-up records are
// counted too, so true does not promise that the next receive returns a frame.
bool CANControllerDriver::CANDrvReceivePending()
{
    return m_open.load() && (m_batchNext < m_batchCount || MsgQGetCount(m_rxReader) > 0);
}

void CANControllerDriver::CANDrvInterruptWait()
{
    if (!m_open.load())
        return;
    CANFrame marker{};
    marker.senderIndex = WAKE_MARKER_SENDER;
    // A full queue wakes the reader by itself.
    MsgQSend(m_rxWriter, &marker, sizeof marker, 0);
}

// Returns 0 once there is room, 1 when the wait ends without it, and -1 for a bad bus or a closed
// driver.
int CANControllerDriver::CANDrvWaitTransmitRoom(std::uint32_t bus, std::uint32_t slots, std::uint32_t timeoutMs)
{
    if (bus > 1 || !m_open.load())
        return -1;
    return MsgQWaitForRoom(m_tx[bus], slots, timeoutMs) == 0 ? 0 : 1;
}

// Offers half of the free slots, rounded down, and leaves the rest: with 7 free it answers 3.
int CANControllerDriver::CANDrvTransmitCapacity(std::uint32_t bus)
{
    return CANDrvFreeTransmitSlots(bus) / 2;
}

// Returns 0 when the frame is queued and 1 when it is refused. It does not wait for room;
// CANDrvWaitTransmitRoom does that.
int CANControllerDriver::CANDrvTransmit(const CANFrame* frame)
{
    if (!frame || !m_open.load() || frame->bus > 1)
        return 1;
    if (MsgQSend(m_tx[frame->bus], frame, sizeof *frame, 0) != 0)
        return 1;
    // Only a frame that was accepted for sending is looped back. The copy gets the current time,
    // and the result stays 0 even if the receive queue has no room for it.
    if (m_loopback.load()) {
        CANFrame copy = *frame;
        copy.timestamp = TimerServiceGetTimestamp();
        MsgQSend(m_rxWriter, &copy, sizeof copy, 0);
    }
    return 0;
}

// The sense is inverted: 0 means ready.
int CANControllerDriver::CANDrvIsNotReady()
{
    return m_open.load() ? 0 : 1;
}

int CANControllerDriver::CANDrvWake()
{
    return int(InfineonServWake());
}

int CANControllerDriver::CANDrvSleep()
{
    return int(InfineonServSleep());
}

int CANControllerDriver::CANDrvLoopbackOn()
{
    m_loopback = true;
    return 0;
}

int CANControllerDriver::CANDrvLoopbackOff()
{
    m_loopback = false;
    return 0;
}

int CANControllerDriver::CANDrvIsLoopbackOn()
{
    return m_loopback.load() ? 1 : 0;
}

int CANControllerDriver::CANDrvResetErrorCounts(std::uint32_t bus)
{
    return int(InfineonServResetErrorCounts(bus));
}

// Answers 0 for a bad bus, a closed driver or a failed count, so a caller sees no room rather than
// an error.
int CANControllerDriver::CANDrvFreeTransmitSlots(std::uint32_t bus)
{
    if (bus > 1 || !m_open.load())
        return 0;
    int waiting = MsgQGetCount(m_tx[bus]);
    if (waiting < 0)
        return 0;
    int free = int(CAN_TX_QUEUE_DEPTH) - waiting;
    return free < 0 ? 0 : free;
}

int CANControllerDriver::CANDrvGetBusStatus(std::uint32_t bus, CANBusStatus* status)
{
    if (bus > 1 || !status)
        return 1;
    CANBusStatus s{};
    std::uint32_t last = m_lastReceive[bus].load();
    // The bus goes inactive when someone asks for its status, not by a timer. It becomes active
    // again with the next frame received from it.
    if (TimestampDiff(TimerServiceGetTimestamp(), last) > std::int32_t(CAN_BUS_INACTIVE_MS))
        m_busActive[bus] = 0;
    s.active = m_busActive[bus].load();
    s.lastReceiveTime = last;
    // Five 16-bit words are the 10 bytes that InfineonServGetErrorCounts asks for. They start as
    // zero, so without a device the state and the counters read 0.
    std::uint16_t words[5] = {};
    // The activity fields come from this side and stay useful when the co-processor does not
    // answer. The status is therefore filled in either way, and the result tells whether the words
    // were fetched.
    std::uint32_t rc = InfineonServGetErrorCounts(bus, words);
    s.state = words[0];
    s.counters[0] = words[4];
    s.counters[1] = words[2];
    s.counters[2] = words[3];
    s.counters[3] = words[1];
    *status = s;
    return int(rc);
}

// The analogue inputs are polled several times a second: without the
// co-processor (a SocketCAN interface that is missing) the first refusal is
// reported and the later ones are not, until the device was ready again.
bool CANControllerDriver::DeviceReady(const char* function)
{
    if (m_device) {
        m_notReadyReported = false;
        return true;
    }
    // exchange returns the old value, so only the first caller prints, even if several arrive
    // together.
    if (!m_notReadyReported.exchange(true))
        DebugPrintf("InfineonService: ERROR - InfineonService not ready in %s() (reported once; later calls fail "
                    "quietly)\n",
                    function);
    return false;
}

// A command without data, for the caller named in reports: 0, or 81 when the
// co-processor is not ready or refuses it.
std::uint32_t CANControllerDriver::Command(const char* function, std::uint32_t code, const char* failText)
{
    // Held across both the check and the call, so the device cannot be closed in between.
    std::lock_guard lock(m_mutex);
    if (!DeviceReady(function))
        return 81;
    return Control(code, nullptr, 0, nullptr, 0, nullptr, failText) ? 0 : 81;
}

// Expects the caller to hold m_mutex. The text is used as a print format and must contain exactly
// two integer conversions, for the 1 and the error code. On failure returned is left unchanged.
bool CANControllerDriver::Control(std::uint32_t code, const void* in, std::uint32_t inSize, void* out,
                                  std::uint32_t outSize, std::uint32_t* returned, const char* failText)
{
    std::uint32_t error = 0;
    std::uint32_t bytes = 0;
    if (CANDeviceIoControl(m_device, code, in, inSize, out, outSize, &bytes, &error)) {
        if (returned)
            *returned = bytes;
        return true;
    }
    DebugPrintf(failText, 1, int(error));
    return false;
}

// Returns 37 for a bad argument and 81 when the device is missing or refuses, as the other
// InfineonServ queries do. The outputs are written only on success.
std::uint32_t CANControllerDriver::InfineonServGetSwVersion(std::uint32_t bus, std::uint32_t* major,
                                                            std::uint32_t* minor)
{
    std::lock_guard lock(m_mutex);
    if (!major || !minor) {
        DebugPrintf("InfineonService: ERROR - invalid majorVersion/minorVersion (0x%08x 0x%08x) in "
                    "InfineonServGetSwVersion()\n",
                    unsigned(reinterpret_cast<std::uintptr_t>(major)), unsigned(reinterpret_cast<std::uintptr_t>(minor)));
        return 37;
    }
    if (bus > 1) {
        DebugPrintf("InfineonService: ERROR - invalid busId (%d) in InfineonServGetSwVersion()\n", int(bus));
        return 37;
    }
    if (!DeviceReady("InfineonServGetSwVersion"))
        return 81;
    // The version arrives as the returned count, not in a buffer. A value of 0x00020005 gives
    // major 2 and minor 5.
    std::uint32_t v = 0;
    if (!Control(CAN_IOCTL_GET_SW_VERSION, nullptr, 0, nullptr, 0, &v,
                 "InfineonService%d: ERROR - CAN_IOCTL_GET_SW_VERSION failed (%d)\n"))
        return 81;
    *major = (v >> 16) & 0xFF;
    *minor = v & 0xFF;
    return 0;
}

std::uint32_t CANControllerDriver::InfineonServEnableCAN()
{
    return Command("InfineonServEnableCAN", CAN_IOCTL_ENABLE_CAN, "InfineonService%d: ERROR - CAN_IOCTL_ENABLE_CAN failed (%d)\n");
}

std::uint32_t CANControllerDriver::InfineonServDisableCAN()
{
    return Command("InfineonServDisableCAN", CAN_IOCTL_DISABLE_CAN, "InfineonService%d: ERROR - CAN_IOCTL_DISABLE_CAN failed (%d)\n");
}

std::uint32_t CANControllerDriver::InfineonServGetErrorCounts(std::uint32_t bus, std::uint16_t* errorCounts)
{
    std::lock_guard lock(m_mutex);
    if (!errorCounts) {
        DebugPrintf("InfineonService: ERROR - invalid errorCounts in InfineonServGetErrorCounts()\n");
        return 37;
    }
    if (bus > 1) {
        DebugPrintf("InfineonService: ERROR - invalid CAN bus ID (%d) in InfineonServGetErrorCounts()\n", int(bus));
        return 37;
    }
    if (!DeviceReady("InfineonServGetErrorCounts"))
        return 81;
    // The caller's array must have room for five 16-bit words, as 10 bytes are requested.
    return Control(CAN_IOCTL_GET_CAN_BUS_INFO, &bus, sizeof bus, errorCounts, 10, nullptr,
                   "InfineonService%d: ERROR - CAN_IOCTL_GET_CAN_BUS_INFO failed (%d)\n")
               ? 0
               : 81;
}

std::uint32_t CANControllerDriver::InfineonServResetErrorCounts(std::uint32_t bus)
{
    std::lock_guard lock(m_mutex);
    if (bus > 1) {
        DebugPrintf("InfineonService: ERROR - invalid CAN bus ID (%d) in InfineonServResetErrorCounts()\n", int(bus));
        return 37;
    }
    if (!DeviceReady("InfineonServResetErrorCounts"))
        return 81;
    return Control(CAN_IOCTL_RESET_CAN_ERROR_COUNTS, &bus, sizeof bus, nullptr, 0, nullptr,
                   "InfineonService%d: ERROR - CAN_IOCTL_RESET_CAN_ERROR_COUNTS failed (%d)\n")
               ? 0
               : 81;
}

std::uint32_t CANControllerDriver::InfineonServCheckCANHardwareFault(std::uint32_t bus, std::uint32_t* faultActive)
{
    std::lock_guard lock(m_mutex);
    if (bus > 1) {
        DebugPrintf("InfineonService: ERROR - invalid busId (%d) in InfineonServCheckCANHardwareFault()\n", int(bus));
        return 37;
    }
    if (!faultActive) {
        DebugPrintf("InfineonService: ERROR - invalid faultActive pointer in InfineonServCheckCANHardwareFault()\n");
        return 37;
    }
    if (!DeviceReady("InfineonServCheckCANHardwareFault"))
        return 81;
    // The answer comes through the returned count, and any value other than zero is reported as 1.
    std::uint32_t fault = 0;
    if (!Control(CAN_IOCTL_CHECK_HARDWARE_FAULT, nullptr, 0, nullptr, 0, &fault,
                 "InfineonService%d: ERROR - CAN_IOCTL_CHECK_HARDWARE_FAULT failed (%d)\n"))
        return 81;
    *faultActive = fault ? 1 : 0;
    return 0;
}

std::uint32_t CANControllerDriver::InfineonServGetRawADCInput(std::uint32_t channel, std::uint16_t* adcValue)
{
    std::lock_guard lock(m_mutex);
    if (!adcValue) {
        DebugPrintf("InfineonService: ERROR - invalid adcValue pointer in InfineonServGetRawADCInput()\n");
        return 37;
    }
    if (!DeviceReady("InfineonServGetRawADCInput"))
        return 81;
    // A channel out of range gives 81, like a device that is not ready, and is not logged.
    if (channel >= CAN_ANALOGUE_CHANNELS)
        return 81;
    // The reading is delivered as the returned count and cut to its low 16 bits.
    std::uint32_t raw = 0;
    if (!Control(CAN_IOCTL_GET_RAW_ADC, &channel, sizeof channel, nullptr, 0, &raw,
                 "InfineonService%d: ERROR - CAN_IOCTL_GET_RAW_ADC failed (%d)\n"))
        return 81;
    *adcValue = std::uint16_t(raw);
    return 0;
}

std::uint32_t CANControllerDriver::InfineonServShowStatus()
{
    return Command("InfineonServShowStatus", CAN_IOCTL_SHOW_STATUS, "InfineonService%d: ERROR - CAN_IOCTL_SHOW_STATUS failed (%d)\n");
}

std::uint32_t CANControllerDriver::InfineonServForceReset()
{
    return Command("InfineonServForceReset", CAN_IOCTL_FORCE_RESET, "InfineonService%d: ERROR - CAN_IOCTL_FORCE_RESET failed (%d)\n");
}

std::uint32_t CANControllerDriver::InfineonServWake()
{
    // Control does not lock by itself, and this call does not go through Command, so the lock is
    // taken here.
    std::lock_guard lock(m_mutex);
    return Control(CAN_IOCTL_WAKE, nullptr, 0, nullptr, 0, nullptr,
                   "InfineonService%d: ERROR - CAN_IOCTL_WAKE failed (%d)\n")
               ? 0
               : 81;
}

std::uint32_t CANControllerDriver::InfineonServSleep()
{
    std::lock_guard lock(m_mutex);
    return Control(CAN_IOCTL_SLEEP, nullptr, 0, nullptr, 0, nullptr,
                   "InfineonService%d: ERROR - CAN_IOCTL_SLEEP failed (%d)\n")
               ? 0
               : 81;
}

// Starts with the built-in null driver, so there is a driver to call before one is installed. Each
// node must be enabled before it can send.
CANAccess::CANAccess() : m_driver(&m_null)
{
    for (int i = 0; i < CAN_MAX_NODES; ++i) {
        m_transmitEnabled[i] = false;
        m_queueFullReported[i] = false;
    }
}

// Null puts the built-in driver back. Nothing here deletes a driver, so the caller must keep it
// alive while it is installed.
void CANAccess::InstallDriver(CANDriverOps* driver)
{
    m_driver = driver ? driver : &m_null;
}

void CANAccess::SetTransmitEnabled(std::uint8_t node, bool enabled)
{
    if (node < CAN_MAX_NODES)
        m_transmitEnabled[node] = enabled;
}

bool CANAccess::IsTransmitEnabled(std::uint8_t node) const
{
    return node < CAN_MAX_NODES && m_transmitEnabled[node].load();
}

// Returns 1 when the frame was accepted and 0 when it was not, the reverse of the driver's
// convention. A disabled node gets 0 without a report.
int CANAccess::Transmit(std::uint8_t node, std::uint8_t bus, std::uint32_t identifier, std::uint32_t length,
                        const std::uint8_t* data)
{
    if (node >= CAN_MAX_NODES || !m_transmitEnabled[node].load())
        return 0;
    // A CAN frame carries at most 8 data bytes, so a longer request is cut and the rest is not
    // sent.
    if (length > 8)
        length = 8;
    CANFrame f{};
    CANFrameSetIdentifier(f, identifier);
    // The length goes in the upper four bits: 8 becomes 0x80, combined with the flags. If data is
    // null the length stays and the bytes are sent as zeros.
    f.lengthFlags = std::uint8_t(length << 4 | CAN_FRAME_FLAGS_EXTENDED);
    if (data && length)
        std::memcpy(f.data, data, length);
    f.dataLength = length;
    // The 16 bits above the source address: identifier 0x18FECA25 gives 0xFECA. For a group
    // addressed to one node, the low byte is the destination.
    f.pgn = (identifier >> 8) & 0xFFFF;
    f.bus = bus;
    f.senderIndex = node;
    if (Driver().CANDrvTransmit(&f) == 0)
        return 1;
    // A node's first refusal is reported and the later ones are silent, since a blocked bus would
    // otherwise flood the log.
    if (!m_queueFullReported[node].exchange(true)) {
        // A zeroed copy lets all eight bytes be printed without reading past the end of shorter
        // data.
        std::uint8_t d[8] = {};
        if (data)
            std::memcpy(d, data, length);
        DebugPrintf("%s - node=%d, ID=0x%08x, len=%d, data=0x%02x %02x\n",
                    "ISO: ERROR - transmit queue full. [THIS MESSAGE ONLY PRINTS ONCE PER NODE]\n", int(node),
                    unsigned(identifier), int(length), d[0], d[1]);
        DebugPrintf("   %02x %02x %02x %02x %02x %02x\n", d[2], d[3], d[4], d[5], d[6], d[7]);
    }
    return 0;
}

// Order matters, because an earlier handler can stop the later ones. A position that is negative
// or past the end appends. Returns 1 when the table is full. The same filter may be added more
// than once.
int CANAccess::AddFilter(int position, std::uint32_t mask, std::uint32_t value, CANFilterHandler handler,
                         std::uintptr_t userWord)
{
    std::lock_guard lock(m_filterLock);
    if (m_filterCount >= CAN_MAX_FRAME_FILTERS)
        return 1;
    if (position < 0 || position >= m_filterCount)
        position = m_filterCount;
    // Moves entries from the back so that none is overwritten. With 3 filters and position 1,
    // entry 2 goes to 3, then 1 to 2, and the new one takes place 1.
    for (int i = m_filterCount; i > position; --i)
        m_filters[i] = m_filters[i - 1];
    m_filters[position] = Filter{mask, value, handler, userWord};
    ++m_filterCount;
    return 0;
}

// Removes the first entry that matches and keeps the order of the others. The user word is not
// compared, so of two entries that differ only in that, the earlier one goes. Returns 1 when
// nothing matched.
int CANAccess::RemoveFilter(std::uint32_t mask, std::uint32_t value, CANFilterHandler handler)
{
    std::lock_guard lock(m_filterLock);
    for (int i = 0; i < m_filterCount; ++i) {
        if (m_filters[i].mask == mask && m_filters[i].value == value && m_filters[i].handler == handler) {
            for (int j = i; j + 1 < m_filterCount; ++j)
                m_filters[j] = m_filters[j + 1];
            --m_filterCount;
            return 0;
        }
    }
    return 1;
}

void CANAccess::ClearFilters()
{
    std::lock_guard lock(m_filterLock);
    m_filterCount = 0;
}

void CANAccess::RunFilters(CANFrame& frame)
{
    // Held while the handlers run, so a RemoveFilter from another thread returns only once the
    // current frame is done. A slow handler also delays every change to the list.
    std::lock_guard lock(m_filterLock);
    // Read once before the loop: a handler may change the frame, but the matching goes on with the
    // identifier as received.
    std::uint32_t id = CANFrameIdentifier(frame);
    for (int i = 0; i < m_filterCount; ++i) {
        const Filter& f = m_filters[i];
        // Both sides are masked, so bits of value outside the mask do not matter. Mask 0x00FFFF00
        // with value 0x00FECA00 matches 0x18FECA25 whatever the priority and source address.
        if ((id & f.mask) != (f.value & f.mask))
            continue;
        // A result other than 0 means the frame is dealt with, and later filters do not see it. A
        // matching entry without a handler is passed over.
        if (f.handler && f.handler(&frame, f.mask, id & f.mask, f.value & f.mask, f.userWord) != 0)
            break;
    }
}

// Runs until the driver has no more frames, so it goes on as long as they arrive faster than they
// are handled. The count includes frames that matched no filter.
int CANAccess::ReceiveLoop()
{
    int count = 0;
    CANFrame frame;
    while (Driver().CANDrvReceive(&frame) == 0) {
        ++count;
        RunFilters(frame);
    }
    return count;
}

// Waits for the first frame, then takes whatever else is there without waiting. The result is the
// number of frames, 0 after a timeout or a wake-up, or -1 when the driver cannot receive, so that
// the caller's loop can tell the two apart.
int CANAccess::WaitAndReceive(std::uint32_t timeoutMs)
{
    CANFrame frame;
    int rc = Driver().CANDrvReceiveWait(&frame, timeoutMs);
    if (rc < 0)
        return -1;
    int count = 0;
    if (rc == 0) {
        ++count;
        RunFilters(frame);
    }
    // Runs after a wait without a frame too, which picks up frames that came in just after it
    // ended.
    return count + ReceiveLoop();
}

void CANAccess::SetSniffCallback(bool install, CANSniffCallback callback)
{
    // With install false the callback is cleared, whatever was passed for it.
    m_sniff = install ? callback : nullptr;
}
