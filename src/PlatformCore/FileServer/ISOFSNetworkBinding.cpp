#include "FileServer/ISOFSNetworkBinding.hpp"

#include "DebugHistory/DebugHistory.hpp"
#include "FileServer/ISOFSMessages.hpp"
#include "FileServer/ISOFSRequestHandler.hpp"
#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/TaskDB.hpp"
#include "TimerService/TimerService.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr std::uint32_t kReceiverRow = 1750;
constexpr std::uint32_t kReceiverDepth = 100;
// Between two "still waiting" lines.
constexpr std::uint32_t kClaimReminderMs = 2000;
constexpr std::uint32_t kSingleFrame = 8;

// A long answer waiting for the stack to fetch it, and how much it has had.
struct PendingAnswer {
    std::unique_ptr<ISOProcessDataMessage> message;
    std::uint32_t supplied = 0;
};

// A request coming by the extended transport protocol, and how much is in.
struct IncomingRequest {
    std::unique_ptr<ISOProcessDataMessage> message;
    std::uint32_t received = 0;
};

struct Binding {
    std::atomic<ISOReceiverHandle> receiver{nullptr};
    std::atomic<std::uint32_t> receiverQueue{0};
    std::atomic<std::uint32_t> commQueue{0};
    std::atomic<std::uint8_t> node{ISO_NO_NODE};
    std::atomic<std::uint8_t> address{kISOFSPreferredAddress};
    std::atomic<std::uint8_t> bus{0};
    // Whether requests are registered for (between start and stop).
    std::atomic<bool> receiving{false};
    ISO_NAME name{};
    // Written by the communication task's sends and read and emptied by the
    // stack's fetches on the receiver: one lock for both.
    std::mutex sendLock;
    std::map<std::uint8_t, PendingAnswer> sendTable;
    // The receiver's alone.
    std::map<std::uint8_t, IncomingRequest> receiveTable;
    // Held while the node is added: the stack may report a failed claim on
    // the receiver before the add has returned the node's handle.
    std::mutex addLock;
};

Binding g_binding;

std::uint8_t PriorityOf(const CANFrame& frame) { return static_cast<std::uint8_t>((frame.priorityPage >> 2) & 0x07); }

bool SelfConfigurable(const ISO_NAME& name) { return (name.bytes[7] & 0x80) != 0; }

// Hands a complete request to the communication task, which then owns it.
void PostRequest(std::unique_ptr<ISOProcessDataMessage> request)
{
    auto msg = IPCMakeMessage<ISOFSObjectMessage>(MT_ISOFS_REQUEST);
    msg.BasicMessage.Header.SenderQueueId = g_binding.receiverQueue.load();
    ISOFSPutPointer(msg.Object, request.get());
    const std::uint32_t queue = g_binding.commQueue.load();
    if (queue != 0 && MsgQSend(queue, &msg, sizeof msg, 0, 0) == 0) {
        request.release();
        return;
    }
    DebugHistoryLog(&ISOFSCommLog(),
                    "ISO File Server STATUS - ISORxCallBack() - Unable to forward ISO ProcessDataMessage in call back "
                    "handler!");
}

void LostForMemory()
{
    DebugHistoryLog(&ISOFSCommLog(), "ISO File Server - Lost of CAN-Message data due to insufficient memory");
}

void RemindOfTheClaim()
{
    DebugHistoryLog(&ISOFSCommLog(), "ERROR - Start() - Waiting for Address Claim to succeed");
}

// A quit ends the wait; a claim that keeps failing is told every 2 s when
// `remind` is set.
bool WaitForClaim(std::uint8_t node, bool remind)
{
    return ISOWaitForClaimUnless(node, &SyncComponent::IsQuitRequested, remind ? kClaimReminderMs : 0,
                                 &RemindOfTheClaim);
}

}  // namespace

bool ISOFSBindingInitialize(std::uint32_t commQueueId)
{
    g_binding.commQueue = commQueueId;
    ISOReceiverHandle receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverRow, TASKDB_NO_INDEX,
                                                          kReceiverDepth);
    if (receiver == nullptr)
        DebugHistoryLog(&ISOFSCommLog(), "ISO FileServer Error: ISOInitClientMsgReceiver() failed.\n");
    else
        g_binding.receiverQueue = ISOGetClientMsgQueue(receiver);
    g_binding.receiver = receiver;
    NetworkSettingsGetCANName(&g_binding.name, NS_ISO_FILE_SERVER);
    g_binding.address = kISOFSPreferredAddress;
    g_binding.bus = static_cast<std::uint8_t>(NetworkSettingsGetCanNode(NS_ISO_FILE_SERVER));
    std::unique_lock adding(g_binding.addLock);
    const std::uint8_t node = ISOAddInternalNode(kISOFSPreferredAddress, &g_binding.name, g_binding.bus.load(),
                                                 &ISOFSOnAddressClaimEvent, g_binding.receiverQueue.load());
    g_binding.node = node;
    adding.unlock();
    if (node == ISO_NO_NODE)
        return false;
    // A larger request is refused when it is announced, before the client
    // sends it: the stack would otherwise take it whole and acknowledge it
    // although nobody keeps it.
    ISOSetMultiPacketReceiveLimit(kISOFSLargestRequest, node);
    if (!WaitForClaim(node, false))
        return false;
    NetworkSettingsSetClaimedAddress(NS_ISO_FILE_SERVER, node);
    return true;
}

bool ISOFSBindingStart(bool coldBoot)
{
    const std::uint8_t node = g_binding.node.load();
    if (node == ISO_NO_NODE)
        return false;
    if (!coldBoot) {
        ISOReclaimAddress(g_binding.address.load(), &g_binding.name, node);
        if (!WaitForClaim(node, true))
            return false;
    }
    // The stack keeps every registration it is given: a second start must
    // not make each request arrive twice.
    if (!g_binding.receiving.exchange(true) &&
        ISORegisterReceivePGNCallback(ISOFSRequestHandler::kRequestPgn, &ISORxCallBack, node) != 0) {
        g_binding.receiving = false;
        DebugHistoryLog(&ISOFSCommLog(),
                        "ERROR - Initialize() - Could not register for ISORxCAllBAck receive call back");
    }
    ISORegisterMSTAConMgtCallback(&ISOFSOnTransportRequest, node);
    return true;
}

void ISOFSBindingStop()
{
    const std::uint8_t node = g_binding.node.load();
    if (node != ISO_NO_NODE && g_binding.receiving.exchange(false))
        ISOUnregisterReceivePGNCallback(ISOFSRequestHandler::kRequestPgn, &ISORxCallBack, node);
}

void ISOFSBindingClose()
{
    if (ISOReceiverHandle receiver = g_binding.receiver.exchange(nullptr))
        ISOCloseClientMsgReceiver(receiver);
    g_binding.receiverQueue = 0;
    g_binding.commQueue = 0;
    g_binding.node = ISO_NO_NODE;
    g_binding.receiving = false;
    {
        std::lock_guard lock(g_binding.sendLock);
        g_binding.sendTable.clear();
    }
    g_binding.receiveTable.clear();
}

std::uint8_t ISOFSBindingNode() { return g_binding.node.load(); }

std::uint8_t ISOFSBindingAddress() { return g_binding.address.load(); }

std::size_t ISOFSBindingPendingAnswers()
{
    std::lock_guard lock(g_binding.sendLock);
    return g_binding.sendTable.size();
}

void ISOFSBindingSendMessage(const ISOProcessDataMessage& message)
{
    const std::uint8_t node = g_binding.node.load();
    if (node == ISO_NO_NODE || message.GetData() == nullptr)
        return;
    const std::uint8_t destination =
        message.destination == ISO_GLOBAL_ADDRESS ? ISO_GLOBAL_ADDRESS : ISOGetNodeAddress(message.destination);
    if (destination == ISO_NO_NODE)
        return;
    if (message.dataLength > kISOFSChunkSize) {
        // The stack fetches a long answer piece by piece while it is sent.
        std::unique_ptr<ISOProcessDataMessage> copy(new (std::nothrow) ISOProcessDataMessage);
        if (copy == nullptr) {
            DebugHistoryLog(&ISOFSCommLog(), "ISO FileServer Error: Not enough memory available to send a response "
                                             "via Extended Transport Protocol.\n");
            return;
        }
        copy->priority = message.priority;
        copy->pgn = message.pgn;
        copy->destination = message.destination;
        if (copy->SetDataLength(message.dataLength) == 0) {
            DebugHistoryLog(&ISOFSCommLog(), "ISO FileServer Error: Not enough memory available to store send "
                                             "response via Extended Transport Protocol.\n");
            return;
        }
        std::memcpy(copy->GetData(), message.GetData(), message.dataLength);
        std::lock_guard lock(g_binding.sendLock);
        g_binding.sendTable[destination] = PendingAnswer{std::move(copy), 0};
    }
    ISOSendPGN(static_cast<std::uint8_t>(message.priority), message.pgn, destination, message.GetData(),
               message.dataLength, node);
}

void ISORxCallBack(const std::uint8_t* data, const CANFrame* frame)
{
    if (data == nullptr || frame == nullptr)
        return;
    const std::uint8_t node = frame->bus;
    const std::uint8_t source = ISOFindNodeByAddress(frame->sourceAddress, ISOGetNodeBus(node), 0);
    if (source == ISO_NO_NODE)
        return;
    // Requests to everyone, echoes of its own and short frames are not
    // requests.
    const std::uint8_t own = g_binding.address.load();
    if (frame->pduSpecific != own || frame->sourceAddress == own || frame->dataLength < kSingleFrame)
        return;
    std::unique_ptr<ISOProcessDataMessage> request(new (std::nothrow) ISOProcessDataMessage);
    if (request == nullptr || request->SetDataLength(frame->dataLength) == 0) {
        LostForMemory();
        return;
    }
    request->priority = PriorityOf(*frame);
    request->pgn = frame->pgn;
    request->source = source;
    std::memcpy(request->GetData(), data, frame->dataLength);
    PostRequest(std::move(request));
}

void ISOFSOnTransportRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer)
{
    const std::uint8_t node = g_binding.node.load();
    if (node == ISO_NO_NODE)
        return;
    ISOETPDataProc answer = nullptr;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        // Only answers waiting in the table leave this way.
        std::lock_guard lock(g_binding.sendLock);
        const auto found = g_binding.sendTable.find(peer);
        if (found != g_binding.sendTable.end()) {
            found->second.supplied = 0;
            answer = &ISOFSOnTransportData;
        }
    } else if (size <= kISOFSLargestRequest && pgn == ISOFSRequestHandler::kRequestPgn) {
        g_binding.receiveTable.erase(peer);
        std::unique_ptr<ISOProcessDataMessage> request(new (std::nothrow) ISOProcessDataMessage);
        if (request != nullptr && request->SetDataLength(size) != 0) {
            request->pgn = pgn;
            g_binding.receiveTable[peer] = IncomingRequest{std::move(request), 0};
            answer = &ISOFSOnTransportData;
        }
    }
    ISOAcceptMultiPacketSession(direction, pgn, answer, peer, node);
}

void ISOFSOnTransportData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                          std::uint16_t window, std::uint16_t windows)
{
    if (frame == nullptr)
        return;
    const std::uint8_t node = frame->bus;
    if (direction == ISO_DIRECTION_TRANSMIT) {
        // The stack asks for the bytes after those it has had.
        const std::uint8_t peer = frame->pduSpecific;
        std::lock_guard lock(g_binding.sendLock);
        const auto found = g_binding.sendTable.find(peer);
        if (found == g_binding.sendTable.end())
            return;
        PendingAnswer& pending = found->second;
        const std::uint32_t length = pending.message->dataLength;
        const std::uint32_t count = pending.supplied >= length ? 0 : std::min(frame->dataLength, length - pending.supplied);
        if (count == 0)
            return;
        ISOAckMultiPacketData(ISO_DIRECTION_TRANSMIT, frame->pgn, count, pending.message->GetData() + pending.supplied,
                              peer, node);
        pending.supplied += count;
        if (pending.supplied >= length)
            g_binding.sendTable.erase(found);
        return;
    }
    const std::uint8_t peer = frame->sourceAddress;
    const auto found = g_binding.receiveTable.find(peer);
    if (found == g_binding.receiveTable.end())
        return;
    IncomingRequest& incoming = found->second;
    const std::uint32_t length = incoming.message->dataLength;
    if (data != nullptr && incoming.received < length) {
        const std::uint32_t count = std::min(frame->dataLength, length - incoming.received);
        std::memcpy(incoming.message->GetData() + incoming.received, data, count);
        incoming.received += count;
    }
    ISOAckMultiPacketData(ISO_DIRECTION_RECEIVE, frame->pgn, frame->dataLength, data, peer, node);
    // The stack numbers the windows from 1 and gives the last one's number
    // as the count.
    if (window < windows)
        return;
    std::unique_ptr<ISOProcessDataMessage> request = std::move(incoming.message);
    g_binding.receiveTable.erase(found);
    request->priority = PriorityOf(*frame);
    request->source = ISOFindNodeByAddress(peer, ISOGetNodeBus(node), 0);
    if (request->source == ISO_NO_NODE)
        return;
    PostRequest(std::move(request));
}

void ISOFSOnAddressClaimEvent(std::uint32_t bits)
{
    if ((bits & ISO_AC_FAIL) == 0)
        return;
    {
        std::lock_guard added(g_binding.addLock);
    }
    const std::uint8_t node = g_binding.node.load();
    if (SelfConfigurable(g_binding.name) && node != ISO_NO_NODE) {
        const std::uint8_t next = ISOGetNextFreeAddress(g_binding.address.load(), g_binding.bus.load());
        g_binding.address = next;
        ISOReclaimAddress(next, &g_binding.name, node);
    }
    // The history formats its entries when it is dumped: the format must be
    // a constant text.
    DebugHistoryLog(&ISOFSCommLog(), "ISO TaskController AddressClaim error: Try again with address 0x%02x.",
                    static_cast<unsigned>(g_binding.address.load()));
}
