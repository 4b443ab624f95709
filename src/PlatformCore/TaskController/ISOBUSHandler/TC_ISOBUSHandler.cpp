#include "ISOBUSHandler/TC_ISOBUSHandler.hpp"

#include "IPC/SyncComponent.hpp"
#include "ISO11783/ISOClaimChanges.hpp"
#include "ISO11783/ISOName.hpp"
#include "ISO11783/ISOStack.hpp"
#include "ISOBUSHandler/ISOProcessDataMessage.hpp"
#include "ISOBUSHandler/TC_Messages.hpp"
#include "NetworkSettings/NetworkSettings.hpp"
#include "OSWrapper/DebugPrint.hpp"
#include "OSWrapper/MsgQ.hpp"
#include "OSWrapper/StatusCodes.hpp"
#include "OSWrapper/TaskDB.hpp"

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace {

constexpr std::uint32_t kReceiverRow = 6900;
constexpr std::uint32_t kReceiverDepth = 100;
// Between two lines about a claim that does not succeed.
constexpr std::uint32_t kClaimReminderMs = 2000;
// A process data message is 8 bytes; the working set messages are too.
constexpr std::uint32_t kShortestMessage = 8;
// Only an object-pool transfer is as long as the bytes it carries: a short
// one must reach the engine, which answers it.
constexpr std::uint8_t kObjectPoolTransfer = 0x61;

bool LongEnough(const std::uint8_t* data, std::uint32_t length)
{
    return length >= kShortestMessage || (length >= 1 && data[0] == kObjectPoolTransfer);
}

// A message coming by the extended transport protocol, and how much of it is in.
struct Transfer {
    std::unique_ptr<ISOProcessDataMessage> message;
    std::uint32_t received = 0;
};

struct Handler {
    std::atomic<std::uint32_t> receiverQueue{0};
    std::atomic<std::uint32_t> taskQueue{0};
    std::atomic<std::uint8_t> node{ISO_NO_NODE};
    std::atomic<std::uint8_t> address{TC_ISOBUSHandler::kPreferredAddress};
    std::atomic<std::uint8_t> bus{0};
    std::atomic<bool> receiving{false};
    ISO_NAME name{};
    // Held while the node is added: the stack may report a failed claim on
    // the receiver before the add has returned the node's handle.
    std::mutex addLock;
    // The receiver's alone, but tests read its size from their own thread.
    std::mutex transferLock;
    std::map<std::uint8_t, Transfer> transfers;
    // Held over each handing over, so that none is under way once the
    // task's queue is taken away.
    std::mutex forwardLock;
};

Handler g_handler;

std::uint8_t PriorityOf(const CANFrame& frame) { return static_cast<std::uint8_t>((frame.priorityPage >> 2) & 0x07); }

bool SelfConfigurable(const ISO_NAME& name) { return (name.bytes[7] & 0x80) != 0; }

// Hands a complete message to the task, which then owns it.
void Forward(std::unique_ptr<ISOProcessDataMessage> message)
{
    TCPointerMessage msg = TCMakePointerMessage(MT_TC_ISO_MESSAGE_RECEIVED, message.get());
    msg.BasicMessage.Header.SenderQueueId = g_handler.receiverQueue.load();
    std::lock_guard forwarding(g_handler.forwardLock);
    const std::uint32_t queue = g_handler.taskQueue.load();
    if (queue != 0 && MsgQSend(queue, &msg, sizeof msg, 0, 0) == 0) {
        message.release();
        return;
    }
    DebugPrintf("Task Controller Engine Error: Unable to forward the received CAN Message to TCE Core.\n");
}

void RemindOfTheClaim()
{
    DebugPrintf("Task Controller Error: still no address claimed at 0x%02x\n",
                static_cast<unsigned>(g_handler.address.load()));
}

// A claim that keeps failing is told every 2 s; a quit of the program ends
// the wait.
bool WaitForClaim(std::uint8_t node)
{
    return ISOWaitForClaimUnless(node, &SyncComponent::IsQuitRequested, kClaimReminderMs, &RemindOfTheClaim);
}

}  // namespace

TC_ISOBUSHandler::~TC_ISOBUSHandler()
{
    m_identification.Unregister();
    if (m_receiver != nullptr)
        ISOCloseClientMsgReceiver(m_receiver);
    g_handler.receiverQueue = 0;
    g_handler.taskQueue = 0;
    g_handler.node = ISO_NO_NODE;
    g_handler.receiving = false;
    std::lock_guard lock(g_handler.transferLock);
    g_handler.transfers.clear();
}

std::uint32_t TC_ISOBUSHandler::Initialize(std::uint32_t taskQueueId)
{
    m_receiver = ISOInitClientMsgReceiver(TASKDB_GROUP_PLATFORM, kReceiverRow, TASKDB_NO_INDEX, kReceiverDepth);
    if (m_receiver == nullptr)
        DebugPrintf("Task Controller Error: ISOInitClientMsgReceiver() failed.\n");
    else
        g_handler.receiverQueue = ISOGetClientMsgQueue(m_receiver);
    NetworkSettingsGetCANName(&g_handler.name, NS_ISO_TASK_CONTROLLER);
    g_handler.address = kPreferredAddress;
    g_handler.bus = static_cast<std::uint8_t>(NetworkSettingsGetCanNode(NS_ISO_TASK_CONTROLLER));
    std::unique_lock adding(g_handler.addLock);
    const std::uint8_t node = ISOAddInternalNode(kPreferredAddress, &g_handler.name, g_handler.bus.load(),
                                                 &OnAddressClaim, g_handler.receiverQueue.load());
    g_handler.node = node;
    adding.unlock();
    if (node == ISO_NO_NODE)
        return SC_FAIL;
    // A larger transfer is refused when it is announced, before the client
    // sends it.
    ISOSetMultiPacketReceiveLimit(kLargestMessage, node);
    if (!WaitForClaim(node))
        return SC_FAIL;
    NetworkSettingsSetClaimedAddress(NS_ISO_TASK_CONTROLLER, node);
    const std::uint32_t status = m_identification.Register(node, "TAS", false);
    g_handler.taskQueue = taskQueueId;
    return status;
}

bool TC_ISOBUSHandler::Register(bool coldBoot)
{
    const std::uint8_t node = g_handler.node.load();
    if (node == ISO_NO_NODE)
        return false;
    if (!coldBoot) {
        ISOReclaimAddress(g_handler.address.load(), &g_handler.name, node);
        if (!WaitForClaim(node))
            return false;
    }
    // The stack keeps every registration it is given: a second start must
    // not make each message arrive twice.
    if (!g_handler.receiving.exchange(true)) {
        if (ISORegisterReceivePGNCallback(kProcessDataPgn, &OnReceive, node) != 0)
            DebugPrintf("ERROR - Initialize() - TaskController could not register for Process Data messages\n");
        if (ISORegisterReceivePGNCallback(kWorkingSetMasterPgn, &OnReceive, node) != 0)
            DebugPrintf("ERROR - Initialize() - TaskController could not register for Working Set Master messages\n");
        if (ISORegisterReceivePGNCallback(kWorkingSetMemberPgn, &OnReceive, node) != 0)
            DebugPrintf("ERROR - Initialize() - TaskController could not register for Working Set Member messages\n");
    }
    ISORegisterMSTAConMgtCallback(&OnMultiPacketRequest, node);
    return true;
}

void TC_ISOBUSHandler::Unregister()
{
    const std::uint8_t node = g_handler.node.load();
    if (node == ISO_NO_NODE || !g_handler.receiving.exchange(false))
        return;
    ISOUnregisterReceivePGNCallback(kProcessDataPgn, &OnReceive, node);
    ISOUnregisterReceivePGNCallback(kWorkingSetMasterPgn, &OnReceive, node);
    ISOUnregisterReceivePGNCallback(kWorkingSetMemberPgn, &OnReceive, node);
}

void TC_ISOBUSHandler::StopForwarding()
{
    std::lock_guard forwarding(g_handler.forwardLock);
    g_handler.taskQueue = 0;
}

void TC_ISOBUSHandler::Send(const ISOProcessDataMessage& message)
{
    const std::uint8_t node = g_handler.node.load();
    if (node == ISO_NO_NODE)
        return;
    const std::uint8_t address =
        message.destination == ISO_GLOBAL_ADDRESS ? ISO_GLOBAL_ADDRESS : ISOGetNodeAddress(message.destination);
    if (ISOSendPGN(static_cast<std::uint8_t>(message.priority), message.pgn, address, message.GetData(),
                   message.dataLength, node) != 0)
        DebugPrintf("Task Controller Engine Error - Sending message to destination address %X failed\n",
                    static_cast<unsigned>(address));
}

std::uint8_t TC_ISOBUSHandler::Node() { return g_handler.node.load(); }

std::uint8_t TC_ISOBUSHandler::Address() { return g_handler.address.load(); }

std::size_t TC_ISOBUSHandler::TransfersInProgress()
{
    std::lock_guard lock(g_handler.transferLock);
    return g_handler.transfers.size();
}

void TC_ISOBUSHandler::OnAddressClaim(std::uint32_t resultBits)
{
    if ((resultBits & ISO_AC_FAIL) == 0)
        return;
    {
        std::lock_guard added(g_handler.addLock);
    }
    const std::uint8_t node = g_handler.node.load();
    if (SelfConfigurable(g_handler.name) && node != ISO_NO_NODE) {
        const std::uint8_t next = ISOGetNextFreeAddress(g_handler.address.load(), g_handler.bus.load());
        g_handler.address = next;
        ISOReclaimAddress(next, &g_handler.name, node);
    }
    DebugPrintf("ISO TaskController AddressClaim error: Try again with address 0x%02x.\n",
                static_cast<unsigned>(g_handler.address.load()));
}

void TC_ISOBUSHandler::OnReceive(const std::uint8_t* data, const CANFrame* frame)
{
    if (data == nullptr || frame == nullptr)
        return;
    const std::uint8_t sender = ISOFindNodeByAddress(frame->sourceAddress, ISOGetNodeBus(frame->bus), 0);
    if (sender == ISO_NO_NODE)
        return;
    if (frame->sourceAddress == g_handler.address.load() || !LongEnough(data, frame->dataLength))
        return;
    std::unique_ptr<ISOProcessDataMessage> message(new (std::nothrow) ISOProcessDataMessage);
    if (message == nullptr) {
        DebugPrintf("Task Controller Engine Error: Unable to get memory for CAN message processing.\n");
        return;
    }
    if (message->SetDataLength(frame->dataLength) == 0) {
        DebugPrintf("Task Controller Engine Error: Unable to get memory to store received CAN message payload\n");
        return;
    }
    std::memcpy(message->GetData(), data, frame->dataLength);
    message->source = sender;
    message->priority = PriorityOf(*frame);
    message->pgn = frame->pgn;
    Forward(std::move(message));
}

void TC_ISOBUSHandler::OnMultiPacketRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                                            std::uint8_t sourceAddress)
{
    const std::uint8_t node = g_handler.node.load();
    if (node == ISO_NO_NODE)
        return;
    // A transfer not taken is never accepted: the stack then ends it with an
    // abort to the sender once its wait runs out.
    if (direction != ISO_DIRECTION_RECEIVE || size > kLargestMessage || pgn != kProcessDataPgn)
        return;
    {
        std::lock_guard lock(g_handler.transferLock);
        g_handler.transfers.erase(sourceAddress);
        std::unique_ptr<ISOProcessDataMessage> message(new (std::nothrow) ISOProcessDataMessage);
        if (message == nullptr || message->SetDataLength(size) == 0)
            return;
        message->pgn = pgn;
        g_handler.transfers[sourceAddress] = Transfer{std::move(message), 0};
    }
    ISOAcceptMultiPacketSession(direction, pgn, &OnMultiPacketData, sourceAddress, node);
}

void TC_ISOBUSHandler::OnMultiPacketData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                                         std::uint16_t blockNumber, std::uint16_t blockCount)
{
    if (direction != ISO_DIRECTION_RECEIVE || data == nullptr || frame == nullptr)
        return;
    const std::uint8_t peer = frame->sourceAddress;
    const std::uint8_t node = frame->bus;
    std::unique_ptr<ISOProcessDataMessage> complete;
    {
        std::lock_guard lock(g_handler.transferLock);
        const auto found = g_handler.transfers.find(peer);
        if (found == g_handler.transfers.end())
            return;
        Transfer& transfer = found->second;
        // Blocks come in order, each after the last; one that would pass the
        // end announced for the message ends the transfer.
        const std::uint32_t length = transfer.message->dataLength;
        if (frame->dataLength > length - transfer.received) {
            g_handler.transfers.erase(found);
            return;
        }
        std::memcpy(transfer.message->GetData() + transfer.received, data, frame->dataLength);
        transfer.received += frame->dataLength;
        // The stack numbers the blocks from 1 and gives the last one's
        // number as the count.
        if (blockNumber >= blockCount) {
            if (transfer.received == length)
                complete = std::move(transfer.message);
            g_handler.transfers.erase(found);
        }
    }
    if (complete != nullptr) {
        complete->priority = PriorityOf(*frame);
        complete->source = ISOFindNodeByAddress(peer, ISOGetNodeBus(node), 0);
        if (complete->source != ISO_NO_NODE)
            Forward(std::move(complete));
    }
    ISOAckMultiPacketData(direction, frame->pgn, frame->dataLength, data, peer, node);
}
