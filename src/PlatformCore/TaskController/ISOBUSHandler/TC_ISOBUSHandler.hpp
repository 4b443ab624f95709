#pragma once

#include "IdentificationResponder/IdentificationResponder.hpp"
#include "ISO11783/ISOClient.hpp"

#include <cstddef>
#include <cstdint>

class ISOProcessDataMessage;

// The task controller on the ISO 11783 network: its own node (the NAME of
// the network settings' task controller function, preferably at 0xF7), the
// identification answers for it, and the three parameter groups it serves
// (process data 0xCB00, working set master 0xFE0D and member 0xFE0C) whether
// they come in one frame, by the transport protocol or by the extended one.
// Each complete message reaches the task's queue as MT_TC_ISO_MESSAGE_RECEIVED
// carrying a new ISOProcessDataMessage the task then owns. The stack's
// callbacks carry no context, so the node and the transfers in progress are
// one set for the program; the callbacks run on the receiver "ISOTCCANRx".
class TC_ISOBUSHandler {
public:
    static constexpr std::uint8_t kPreferredAddress = 0xF7;
    static constexpr std::uint32_t kProcessDataPgn = 0xCB00;
    static constexpr std::uint32_t kWorkingSetMasterPgn = 0xFE0D;
    static constexpr std::uint32_t kWorkingSetMemberPgn = 0xFE0C;
    // An extended transfer reaches the handler in blocks of at most this.
    static constexpr std::uint32_t kBlockSize = 1785;
    // The largest message a client may send.
    static constexpr std::uint32_t kLargestMessage = 0xFFFFF;

    TC_ISOBUSHandler() = default;
    ~TC_ISOBUSHandler();
    TC_ISOBUSHandler(const TC_ISOBUSHandler&) = delete;
    TC_ISOBUSHandler& operator=(const TC_ISOBUSHandler&) = delete;

    // Creates the receiver, adds the node and waits for its claim (logging
    // every 2 s while it lasts), then answers identification requests.
    // 0 once claimed and answering; non-zero when the node could not be made,
    // a quit ended the wait or the answers could not be registered.
    std::uint32_t Initialize(std::uint32_t taskQueueId);
    // After a warm start claims again (same wait), then registers for the
    // three parameter groups and for extended transfers. False when there is
    // no claimed node.
    bool Register(bool coldBoot);
    // Takes no more messages; transfers already announced may still finish.
    void Unregister();
    // Hands the task no more messages: its queue is about to go, and the
    // receiver may still run events queued before the unregistering.
    void StopForwarding();
    // Sends to the destination node (255: everyone).
    void Send(const ISOProcessDataMessage& message);

    static std::uint8_t Node();
    static std::uint8_t Address();
    // Extended transfers being received (tests).
    static std::size_t TransfersInProgress();

    // The stack's callbacks.
    static void OnAddressClaim(std::uint32_t resultBits);
    static void OnReceive(const std::uint8_t* data, const CANFrame* frame);
    static void OnMultiPacketRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size,
                                     std::uint8_t sourceAddress);
    static void OnMultiPacketData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                                  std::uint16_t blockNumber, std::uint16_t blockCount);

private:
    IdentificationResponder m_identification;
    ISOReceiverHandle m_receiver = nullptr;
};
