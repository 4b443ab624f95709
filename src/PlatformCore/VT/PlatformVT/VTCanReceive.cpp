#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "ISO11783/ISOStack.hpp"
#include "MessageLibrary/VTMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "PlatformVT/VT.hpp"
#include "PlatformVT/VTCanHandlers.hpp"
#include "PlatformVT/VTCanNodes.hpp"
#include "PlatformVT/VTInputEvents.hpp"
#include "PlatformVT/VTResponseMaker.hpp"
#include "SoundManager/SoundManager.hpp"

// Every ECU-to-VT message that reaches one of the terminal's nodes, from the
// bus or from an internal client through the bypass, enters the first-stage
// pump here. What must not wait for the terminal's message threads (the
// technical data requests, the audio commands) is done on the receiving
// thread; pools that arrive in pieces are gathered into one transfer first.

namespace {

constexpr std::uint32_t kVtApplication = 0;
constexpr std::uint32_t kAddressClaimPgn = 0xEE00;
constexpr std::uint32_t kUnknownSenderLimit = 10;
constexpr std::uint8_t kPrintScreenKey = 46;

enum : std::uint8_t {
    kObjectPoolTransfer = 0x11,
    kChunkControl = 0x5E,
    kChunkData = 0x5F,
    kPrintScreenRequest = 0x7F,
    kControlAudioSignal = 0xA3,
    kSetAudioVolume = 0xA4,
};

// Byte 7 of an audio command on its way to the response.
constexpr std::uint8_t kAudioDone = 0;
constexpr std::uint8_t kAudioFailed = 1;
constexpr std::uint8_t kAudioBusy = 2;

struct Incoming {
    const std::uint8_t* data;
    std::uint32_t length;
    std::uint8_t node;    // the terminal node it reached (the sending node for the bypass)
    std::uint8_t sender;  // node handle of the sender
    std::uint8_t sourceAddress;
    bool bypass;
};

// Plain counters of unknown senders per terminal node; only the receiving
// threads touch them.
std::atomic<std::uint8_t> g_unknownImplement{0};
std::atomic<std::uint8_t> g_unknownVehicle{0};

// What each peer announced for the ETP session it has open with a terminal
// node, by node slot (0 vehicle, 1 implement) and source address; the gathered
// transfer is sized from it, never from the window count.
std::array<std::array<std::atomic<std::uint32_t>, 256>, 2> g_announced{};

// A message too long for TP leaves window by window: the stack asks for each
// window's bytes long after the send returned, so every such message keeps a
// copy of its own, by node slot and destination, until all of it is handed
// over. One session per destination and node: a second message to the same
// peer is refused while the first is sent.
struct OutgoingLong {
    std::vector<std::uint8_t> bytes;
    std::uint32_t supplied = 0;
};
std::mutex g_outgoingLock;
std::array<std::array<OutgoingLong, 256>, 2> g_outgoing;

VTConnection& FirstStage() { return TheVT().GetHandConnection(); }

void Post(const Incoming& in, std::int32_t kind) { FirstStage().Post(in.sender, in.data, in.length, kind); }

// At least 8 bytes, padded as on the bus, so that fixed positions can be
// written.
std::vector<std::uint8_t> PaddedCopy(const Incoming& in)
{
    std::vector<std::uint8_t> bytes(std::max<std::uint32_t>(in.length, 8), 0xFF);
    std::memcpy(bytes.data(), in.data, in.length);
    return bytes;
}

std::uint16_t Le16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

std::uint8_t AudioResult(std::uint32_t result)
{
    return result == SOUND_DONE ? kAudioDone : result == SOUND_DEVICE_BUSY ? kAudioBusy : kAudioFailed;
}

void OnPoolTransfer(const Incoming& in)
{
    VTConnection& pump = FirstStage();
    if (pump.StartPoolData(in.sender, in.length) && pump.AppendPoolData(in.sender, in.data, in.length))
        pump.EndPoolData(in.sender);
}

void OnProprietary(const Incoming& in) { Post(in, VT_MSG_KIND_PROPRIETARY); }

// Chunks are the display's own clients' way round the bypass region's size;
// a bus node has no business sending them.
bool FromInternalClient(const Incoming& in) { return in.bypass && in.sender < ISO_MAX_INTERNAL_NODES; }

void OnChunkControl(const Incoming& in)
{
    if (!FromInternalClient(in) || in.length < 2)
        return;
    if (in.data[1] == 0 && in.length >= 6) {
        const std::uint32_t total = std::uint32_t(in.data[2]) | std::uint32_t(in.data[3]) << 8 |
                                    std::uint32_t(in.data[4]) << 16 | std::uint32_t(in.data[5]) << 24;
        FirstStage().StartPoolData(in.sender, total);
    } else if (in.data[1] == 1) {
        FirstStage().EndPoolData(in.sender);
    }
}

void OnChunkData(const Incoming& in)
{
    if (!FromInternalClient(in))
        return;
    VTConnection& pump = FirstStage();
    if (!pump.IsPoolDataEmpty(in.sender)) {
        pump.AppendPoolData(in.sender, in.data + 1, in.length - 1);
        return;
    }
    // The first chunk's code stands for the transfer's own.
    std::vector<std::uint8_t> bytes(in.data, in.data + in.length);
    bytes[0] = kObjectPoolTransfer;
    pump.AppendPoolData(in.sender, bytes.data(), in.length);
}

void OnPrintScreenRequest(const Incoming& in)
{
    VTPostKeyEventFor(kPrintScreenKey, ISOGetNodeBus(in.node), in.sourceAddress);
}

void OnControlAudioSignal(const Incoming& in)
{
    std::vector<std::uint8_t> bytes = PaddedCopy(in);
    bytes[7] = AudioResult(PlayToneForNode(bytes[1], Le16(&bytes[2]), Le16(&bytes[4]), Le16(&bytes[6]), in.sender));
    FirstStage().Post(in.sender, bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
}

void OnSetAudioVolume(const Incoming& in)
{
    std::vector<std::uint8_t> bytes = PaddedCopy(in);
    bytes[7] = bytes[1] > 100 ? kAudioFailed : AudioResult(SetNodeVolume(bytes[1], in.sender));
    FirstStage().Post(in.sender, bytes.data(), std::uint32_t(bytes.size()), VT_MSG_KIND_ECU_TO_VT);
}

// Answered on the receiving thread, so they never wait behind the terminal's
// message threads.
void OnTechnicalData(const Incoming& in)
{
    const std::vector<std::uint8_t> bytes = PaddedCopy(in);
    VTSmallMessage answer;
    answer.SetData(bytes.data(), 8, VT_MSG_KIND_VT_TO_ECU);
    answer.SetSource(in.sender);
    if (TheVTResponseMaker().MakeResponse(&answer, 0) == 0)
        TheVT().SendMessage(answer);
}

struct Row {
    std::uint8_t code;
    void (*handle)(const Incoming&);
};

constexpr Row kRows[] = {
    {kObjectPoolTransfer, &OnPoolTransfer},
    {0x32, &OnProprietary},
    {0x33, &OnProprietary},
    {0x61, &OnProprietary},
    {0x62, &OnProprietary},
    {kChunkControl, &OnChunkControl},
    {kChunkData, &OnChunkData},
    {kPrintScreenRequest, &OnPrintScreenRequest},
    {kControlAudioSignal, &OnControlAudioSignal},
    {kSetAudioVolume, &OnSetAudioVolume},
    {0xC0, &OnTechnicalData},  // Get Memory
    {0xC2, &OnTechnicalData},  // Get Number of Soft Keys
    {0xC3, &OnTechnicalData},  // Get Text Font Data
    {0xC7, &OnTechnicalData},  // Get Hardware
};

void Receive(const Incoming& in)
{
    if (in.sender == ISO_NO_NODE) {
        VTCanUnknownSender(ISOGetNodeBus(in.node));
        return;
    }
    if (in.data == nullptr || in.length == 0)
        return;
    for (const Row& row : kRows)
        if (row.code == in.data[0]) {
            row.handle(in);
            return;
        }
    Post(in, VT_MSG_KIND_ECU_TO_VT);
}

std::uint8_t SenderOnBusOf(std::uint8_t node, std::uint8_t sourceAddress)
{
    return ISOFindNodeByAddress(sourceAddress, ISOGetNodeBus(node), 0);
}

std::size_t SlotOf(std::uint8_t node) { return node == VTCanGetImplementHandle() ? 1 : 0; }

void Connection(std::uint8_t node, std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                std::uint8_t peer, ISOETPDataProc sink)
{
    if (node == ISO_NO_NODE)
        return;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        {
            std::lock_guard<std::mutex> lock(g_outgoingLock);
            g_outgoing[SlotOf(node)][peer].supplied = 0;
        }
        ISOAcceptMultiPacketSession(direction, pgn, sink, peer, node);
        return;
    }
    if (totalSize > VTConnection::kMaxPoolData) {
        DebugPrintf("VT: WARNING - multi-packet session of %u bytes from 0x%02x refused\n", totalSize, peer);
        return;
    }
    g_announced[SlotOf(node)][peer] = totalSize;
    ISOAcceptMultiPacketSession(direction, pgn, sink, peer, node);
}

// The stack asks for the bytes of the session's message after those supplied
// so far; the last of them frees the copy.
void FillBlock(std::uint8_t node, const CANFrame* frame)
{
    const std::uint8_t peer = frame->pduSpecific;
    std::lock_guard<std::mutex> lock(g_outgoingLock);
    OutgoingLong& out = g_outgoing[SlotOf(node)][peer];
    const auto size = static_cast<std::uint32_t>(out.bytes.size());
    const std::uint32_t offset = out.supplied;
    const std::uint32_t length = offset >= size ? 0 : std::min(frame->dataLength, size - offset);
    out.supplied = offset + length;
    ISOAckMultiPacketData(ISO_DIRECTION_TRANSMIT, frame->pgn, length, length != 0 ? out.bytes.data() + offset : nullptr,
                          peer, node);
    if (length != 0 && out.supplied >= size)
        out = OutgoingLong{};
}

void Block(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame, std::uint16_t block,
           std::uint16_t blocks)
{
    if (frame == nullptr)
        return;
    const std::uint8_t node = frame->bus;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        FillBlock(node, frame);
        return;
    }
    if (data == nullptr)
        return;
    const std::uint8_t sender = SenderOnBusOf(node, frame->sourceAddress);
    if (sender == ISO_NO_NODE) {
        VTCanUnknownSender(ISOGetNodeBus(node));
        return;
    }
    VTConnection& pump = FirstStage();
    // The stack numbers a session's blocks from 1; the count grows while more
    // are to come and equals the number on the last.
    if (block <= 1)
        pump.StartPoolData(sender, g_announced[SlotOf(node)][frame->sourceAddress].load());
    pump.AppendPoolData(sender, data, frame->dataLength);
    if (block >= blocks)
        pump.EndPoolData(sender);
    ISOAckMultiPacketData(ISO_DIRECTION_RECEIVE, frame->pgn, frame->dataLength, data, frame->sourceAddress, node);
}

}  // namespace

void VTCanReceiveEcuToVt(const std::uint8_t* data, const CANFrame* frame)
{
    if (frame == nullptr)
        return;
    const std::uint8_t node = frame->bus;
    Receive({data, frame->dataLength, node, SenderOnBusOf(node, frame->sourceAddress), frame->sourceAddress, false});
}

void VTCanReceiveMessage(const std::uint8_t* data, const CANBypassMessage* message)
{
    if (message == nullptr)
        return;
    Receive({data, message->dataLength, message->senderNode, message->senderNode2, message->sourceAddress, true});
}

void VTCanImplementConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                              std::uint8_t peerAddress)
{
    Connection(VTCanGetImplementHandle(), direction, pgn, totalSize, peerAddress, &Block);
}

void VTCanVehicleConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                            std::uint8_t peerAddress)
{
    Connection(VTCanGetVehicleHandle(), direction, pgn, totalSize, peerAddress, &Block);
}

std::uint32_t VTCanSendLongMessage(std::uint8_t priority, std::uint32_t pgn, std::uint8_t node,
                                   std::uint8_t destination, const std::uint8_t* data, std::uint32_t length)
{
    if (node == ISO_NO_NODE || data == nullptr)
        return 1;
    std::lock_guard<std::mutex> lock(g_outgoingLock);
    // The copy of a message still on its way stays with its session.
    if (ISOIsTransmitSessionActive(pgn, destination, node))
        return 1;
    OutgoingLong& out = g_outgoing[SlotOf(node)][destination];
    out.bytes.assign(data, data + length);
    out.supplied = 0;
    const std::uint32_t result = ISOSendPGN(priority, pgn, destination, data, length, node);
    if (result != 0)
        out = OutgoingLong{};
    return result;
}

void VTCanUnknownSender(std::uint8_t bus)
{
    const std::uint8_t implement = VTCanGetImplementHandle();
    const std::uint8_t vehicle = VTCanGetVehicleHandle();
    std::atomic<std::uint8_t>* counter = nullptr;
    std::uint8_t node = ISO_NO_NODE;
    if (implement != ISO_NO_NODE && bus == ISOGetNodeBus(implement)) {
        if (NetworkSettingsIsImpNetEnabled(kVtApplication) == 0)
            return;
        counter = &g_unknownImplement;
        node = implement;
    } else if (vehicle != ISO_NO_NODE && bus == ISOGetNodeBus(vehicle)) {
        if (NetworkSettingsIsVehNetEnabled(kVtApplication) == 0)
            return;
        counter = &g_unknownVehicle;
        node = vehicle;
    } else {
        return;
    }
    // On every twelfth message the bus is asked for its claims, so that the
    // stranger announces itself and becomes a known sender.
    if (counter->fetch_add(1) >= kUnknownSenderLimit + 1) {
        *counter = 0;
        ISOSendRequestPGN(kAddressClaimPgn, ISO_GLOBAL_ADDRESS, node);
    }
}

void VTCanReceiveReset()
{
    VTCanServiceReset();
    g_unknownImplement = 0;
    g_unknownVehicle = 0;
    for (auto& slot : g_announced)
        for (auto& size : slot)
            size = 0;
    std::lock_guard<std::mutex> lock(g_outgoingLock);
    for (auto& slot : g_outgoing)
        for (auto& out : slot)
            out = OutgoingLong{};
}
