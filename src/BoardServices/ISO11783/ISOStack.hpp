#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "ISO11783/CANAccess.hpp"
#include "ISO11783/ISOClient.hpp"
#include "ISO11783/ISOName.hpp"

// The ISO 11783 network layer: node table, address claim, requests and NACK,
// sending and receiving parameter groups for the display's internal nodes.
// The program has one stack (the ISO... functions below); a simulation may
// run a second one on its own controller through an IsoStack object.

constexpr std::uint8_t ISO_NULL_ADDRESS = 254;
constexpr std::uint8_t ISO_GLOBAL_ADDRESS = 255;
constexpr std::uint8_t ISO_NO_NODE = 254;
constexpr std::uint32_t ISO_MAX_INTERNAL_NODES = 15;
constexpr std::uint32_t ISO_NODE_TABLE_SIZE = 254;
constexpr std::uint32_t MAX_REQUEST_MESSAGES = 16;
constexpr std::uint32_t ISO_MAX_RECEIVE_REGISTRATIONS = 50;

constexpr std::uint32_t ISO_PGN_ACKNOWLEDGEMENT = 0xE800;
constexpr std::uint32_t ISO_PGN_REQUEST = 0xEA00;
constexpr std::uint32_t ISO_PGN_ADDRESS_CLAIMED = 0xEE00;

// Address-claim result bits (callbacks) and claim status.
constexpr std::uint32_t ISO_AC_RUNNING = 0x01;
constexpr std::uint32_t ISO_AC_SUCCESS = 0x02;
constexpr std::uint32_t ISO_AC_FAIL = 0x04;
constexpr std::uint32_t ISO_AC_IDENTICAL_NAME = 0x08;
constexpr std::uint32_t ISO_AC_NEW_DEVICE = 0x10;

// The claim waits this long after sending before it takes the address.
constexpr std::uint16_t ISO_CLAIM_WAIT_MS = 250;
// A sharing node adopts its parent's state this long after it was added.
constexpr std::uint16_t ISO_SHARED_NODE_WAIT_MS = 20;
constexpr std::uint32_t ISO_STACK_PERIOD_MS = 10;
// A node that cannot claim answers a request for the claims after a
// pseudo-random delay of up to this long.
constexpr std::uint32_t ISO_CANNOT_CLAIM_MAX_DELAY_MS = 153;

// Transport limits and time-outs.
constexpr std::uint32_t ISO_TP_MAX_SIZE = 1785;
constexpr std::uint32_t ISO_ETP_MAX_SIZE = 0x7000000;
constexpr std::uint16_t ISO_TP_T1_MS = 750;
constexpr std::uint16_t ISO_TP_T2_MS = 1250;
constexpr std::uint16_t ISO_TP_T3_MS = 1250;
constexpr std::uint16_t ISO_TP_T4_MS = 1050;
constexpr std::uint16_t ISO_BAM_PACKET_GAP_MS = 50;

// Node table entry, copied out unchanged by ISOGetNodeEntry.
struct ISONodeEntry {
    std::uint32_t inUse;
    std::uint8_t address;
    std::uint8_t bus;
    std::uint8_t reserved[2];
    std::uint32_t flags;
    ISO_NAME name;
};
static_assert(sizeof(ISONodeEntry) == 20);
static_assert(offsetof(ISONodeEntry, flags) == 8);
static_assert(offsetof(ISONodeEntry, name) == 12);

struct IsoStackConfig {
    CANControllerNames controller;
    // Name suffix of the stack task's thread (-1 none).
    int taskIndex = -1;
};

class IsoStack {
public:
    explicit IsoStack(IsoStackConfig config = {});
    ~IsoStack();
    IsoStack(const IsoStack&) = delete;
    IsoStack& operator=(const IsoStack&) = delete;

    std::uint32_t InitStack();
    // Stops the stack task and waits for it; the tables, filters and driver
    // stay until ShutdownStack, which does not stop the task again.
    void StopTask();
    void ShutdownStack();
    void Sleep();
    void Wake();
    bool IsStackUnavailable();
    void WaitForStack();
    void SuspendReceive();
    void ResumeReceive();
    void ResetAddressClaims();
    void ClearExternalNodes();
    void ResetReceiveCounters();
    std::int32_t GetReceiveCount(std::uint32_t bus, std::uint8_t address);
    std::uint32_t ClearReceiveCount(std::uint32_t bus, std::uint8_t address);
    // Counts a message that reached an internal node without the bus.
    void CountReceived(std::uint32_t bus, std::uint8_t address);
    std::uint32_t GetBusStatus(std::uint32_t bus, CANBusStatus* status);
    std::uint32_t ResetBusErrorCounts(std::uint32_t bus);

    std::uint8_t AddInternalNode(std::uint8_t preferredAddress, const ISO_NAME* name, std::uint8_t bus,
                                 ISOAddressClaimProc callback, std::uint32_t clientQueue);
    std::uint8_t AddSharedNode(const ISO_NAME* name, std::uint8_t bus, ISOAddressClaimProc callback,
                               std::uint32_t clientQueue);
    std::uint32_t ReclaimAddress(std::uint8_t address, const ISO_NAME* name, std::uint8_t node);
    std::uint8_t GetNextFreeAddress(std::uint8_t start, std::uint8_t bus);
    std::uint32_t GetAddressClaimStatus(std::uint8_t node);
    // See ISOWaitForClaimUnless.
    bool WaitForClaimUnless(std::uint8_t node, bool (*stop)(), std::uint32_t remindMs, void (*remind)());
    std::uint32_t NodeSharesAddress(std::uint8_t node);
    std::uint32_t GetNumInternalNodes();
    std::uint32_t GetNumNodes();
    std::uint32_t GetNodeEntry(std::uint8_t node, ISONodeEntry* entry);
    std::uint8_t GetNodeAddress(std::uint8_t node);
    std::uint8_t GetNodeBus(std::uint8_t node);
    std::uint32_t GetNodeNAME(std::uint8_t node, ISO_NAME* name);
    std::uint32_t GetNodeFlags(std::uint8_t node);
    std::uint32_t SetNodeFlags(std::uint8_t node, std::uint32_t bits, std::uint32_t set);
    std::uint8_t FindNodeByAddress(std::uint8_t address, std::uint8_t bus, std::uint8_t start);
    std::uint8_t FindNodeByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus, std::uint8_t start);
    std::uint8_t GetNAMEByAddress(std::uint8_t address, std::uint8_t bus, ISO_NAME* name, std::uint8_t start);
    std::uint8_t GetAddressByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus,
                                  std::uint8_t* address, std::uint8_t start);
    std::uint8_t CountNodesWithFunction(std::uint8_t function, std::uint8_t functionInstance, std::uint8_t bus);

    std::uint32_t SendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination,
                          const std::uint8_t* data, std::uint32_t length, std::uint8_t node);
    std::uint32_t SendRequestPGN(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node);

    std::uint32_t RegisterRequestPGNCallback(std::uint32_t pgn, ISORequestPGNProc callback, std::uint8_t node);
    std::uint32_t RegisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                     std::uint32_t queue);
    std::uint32_t UnregisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                       std::uint32_t queue);
    std::uint32_t RegisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);
    std::uint32_t UnregisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);
    // Transport sessions of that group from that sender to the node go to
    // the node's TP.CM and TP.DT registrations while on: the client has a
    // receive slot open and runs the protocol itself. 1 for a bad node or a
    // full table.
    std::uint32_t DivertTransport(std::uint32_t pgn, std::uint8_t source, std::uint8_t node, bool on);
    std::uint32_t RegisterTPStatusCallback(ISOTPStatusProc callback, std::uint8_t node);
    std::uint32_t RegisterMSTAConMgtCallback(ISOETPConnectionProc callback, std::uint8_t node);
    // The largest multi-packet message the node's client takes (all the
    // protocol allows until set); a request to send more is refused with
    // abort reason 2 when it arrives. 1 for an unknown node.
    std::uint32_t SetMultiPacketReceiveLimit(std::uint32_t bytes, std::uint8_t node);

    void DumpNameTable();

    // Transport protocols (multi-packet messages).
    std::uint32_t AcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback,
                                           std::uint8_t peerAddress, std::uint8_t node);
    std::uint32_t AckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                     const std::uint8_t* data, std::uint8_t peerAddress, std::uint8_t node);
    bool IsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node);
    bool IsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node);
    // The node's broadcast turn for a layer that frames its own broadcasts
    // (ISOTransport::ReserveBroadcast).
    bool ReserveBroadcast(std::uint8_t node);
    void ReleaseBroadcast(std::uint8_t node);
    // Sets up a TP, BAM or ETP session: 0; 1 no buffer; 2 a session to that
    // destination is active; 3 ETP without a connection callback; 4 length or
    // destination not allowed, or all transmit sessions busy.
    std::uint32_t TransmitMultiPacket(std::uint32_t pgn, std::uint8_t destination, std::uint32_t length,
                                      const std::uint8_t* data, std::uint8_t node);

    CANAccess& Access() { return m_access; }
    CANControllerDriver& ControllerDriver() { return m_driver; }
    // The stack task's thread id (0 while it does not run).
    std::uint32_t StackThreadId() const;
    // Passes of the stack task so far; WaitForPasses makes the task run n
    // more passes and waits for them and for the client receivers to handle
    // what they posted (real time, guard only).
    std::uint64_t PassCount();
    bool WaitForPasses(std::uint64_t n, unsigned guardMs = 5000);
    // Raw claim state (0 to 9) of an internal node, 255 for another handle.
    std::uint8_t GetClaimState(std::uint8_t node);

    struct Impl;

private:
    static void StackTask(void* self);
    // One pass; returns the frames it read.
    int Pass();

    IsoStackConfig m_config;
    CANAccess m_access;
    CANControllerDriver m_driver;
    std::unique_ptr<Impl> m_impl;
};

// The program's stack.
IsoStack& ISOTheStack();

std::uint32_t ISOInitStack();
void ISOStopStackTask();
void ISOShutdownStack();
void ISOSleep();
void ISOWake();
bool ISOIsStackUnavailable();
void ISOWaitForStack();
void ISOSuspendReceive();
void ISOResumeReceive();
void ISOResetAddressClaims();
void ISOClearExternalNodes();
void ISOResetReceiveCounters();
std::int32_t ISOGetReceiveCount(std::uint32_t bus, std::uint8_t address);
std::uint32_t ISOClearReceiveCount(std::uint32_t bus, std::uint8_t address);
std::uint32_t ISOGetBusStatus(std::uint32_t bus, CANBusStatus* status);
std::uint32_t ISOResetBusErrorCounts(std::uint32_t bus);
std::uint8_t ISOAddInternalNode(std::uint8_t preferredAddress, const ISO_NAME* name, std::uint8_t bus,
                                ISOAddressClaimProc callback, std::uint32_t clientQueue);
std::uint8_t ISOAddSharedNode(const ISO_NAME* name, std::uint8_t bus, ISOAddressClaimProc callback,
                              std::uint32_t clientQueue);
std::uint32_t ISOReclaimAddress(std::uint8_t address, const ISO_NAME* name, std::uint8_t node);
std::uint8_t ISOGetNextFreeAddress(std::uint8_t start, std::uint8_t bus);
std::uint32_t ISOGetAddressClaimStatus(std::uint8_t node);
std::uint32_t ISONodeSharesAddress(std::uint8_t node);
std::uint32_t ISOGetNumInternalNodes();
std::uint32_t ISOGetNumNodes();
std::uint32_t ISOGetNodeEntry(std::uint8_t node, ISONodeEntry* entry);
std::uint8_t ISOGetNodeAddress(std::uint8_t node);
std::uint8_t ISOGetNodeBus(std::uint8_t node);
std::uint32_t ISOGetNodeNAME(std::uint8_t node, ISO_NAME* name);
std::uint32_t ISOGetNodeFlags(std::uint8_t node);
std::uint32_t ISOSetNodeFlags(std::uint8_t node, std::uint32_t bits, std::uint32_t set);
std::uint8_t ISOFindNodeByAddress(std::uint8_t address, std::uint8_t bus, std::uint8_t start);
std::uint8_t ISOFindNodeByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus, std::uint8_t start);
std::uint8_t ISOGetNAMEByAddress(std::uint8_t address, std::uint8_t bus, ISO_NAME* name, std::uint8_t start);
std::uint8_t ISOGetAddressByNAME(const ISO_NAME* name, const ISO_NAME* mask, std::uint8_t bus, std::uint8_t* address,
                                 std::uint8_t start);
std::uint8_t ISOCountNodesWithFunction(std::uint8_t function, std::uint8_t functionInstance, std::uint8_t bus);
std::uint32_t ISOSendPGN(std::uint8_t priority, std::uint32_t pgn, std::uint8_t destination, const std::uint8_t* data,
                         std::uint32_t length, std::uint8_t node);
std::uint32_t ISOSendRequestPGN(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node);
std::uint32_t ISORegisterRequestPGNCallback(std::uint32_t pgn, ISORequestPGNProc callback, std::uint8_t node);
std::uint32_t ISORegisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                    std::uint32_t queue);
std::uint32_t ISOUnregisterReceivePGN(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node,
                                      std::uint32_t queue);
std::uint32_t ISORegisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);
std::uint32_t ISOUnregisterReceivePGNCallback(std::uint32_t pgn, ISOReceivePGNProc callback, std::uint8_t node);
std::uint32_t ISODivertTransport(std::uint32_t pgn, std::uint8_t source, std::uint8_t node, bool on);
std::uint32_t ISORegisterTPStatusCallback(ISOTPStatusProc callback, std::uint8_t node);
std::uint32_t ISORegisterMSTAConMgtCallback(ISOETPConnectionProc callback, std::uint8_t node);
std::uint32_t ISOSetMultiPacketReceiveLimit(std::uint32_t bytes, std::uint8_t node);
void ISODumpNameTable();
std::uint32_t ISOAcceptMultiPacketSession(std::uint32_t direction, std::uint32_t pgn, ISOETPDataProc callback,
                                          std::uint8_t peerAddress, std::uint8_t node);
std::uint32_t ISOAckMultiPacketData(std::uint32_t direction, std::uint32_t pgn, std::uint32_t length,
                                    const std::uint8_t* data, std::uint8_t peerAddress, std::uint8_t node);
bool ISOIsTransmitSessionActive(std::uint32_t pgn, std::uint8_t destination, std::uint8_t node);
bool ISOIsReceiveSessionActive(std::uint32_t pgn, std::uint8_t source, std::uint8_t node);
std::uint32_t byHWJ1939TPTransmitMultiPacket(std::uint32_t pgn, std::uint8_t destination, std::uint32_t length,
                                            const std::uint8_t* data, std::uint8_t node);

// Frame access of the program's stack.
int CANFrameFilterAdd(int position, std::uint32_t mask, std::uint32_t value, CANFilterHandler handler,
                      std::uintptr_t userWord);
int CANFrameFilterRemove(std::uint32_t mask, std::uint32_t value, CANFilterHandler handler);
void CANSetSniffCallback(bool install, CANSniffCallback callback);
bool CANIsSniffActive();

// The controller service functions of the program's stack.
std::uint32_t InfineonServGetSwVersion(std::uint32_t bus, std::uint32_t* major, std::uint32_t* minor);
std::uint32_t InfineonServEnableCAN();
std::uint32_t InfineonServDisableCAN();
std::uint32_t InfineonServGetErrorCounts(std::uint32_t bus, std::uint16_t* errorCounts);
std::uint32_t InfineonServResetErrorCounts(std::uint32_t bus);
std::uint32_t InfineonServCheckCANHardwareFault(std::uint32_t bus, std::uint32_t* faultActive);
std::uint32_t InfineonServGetRawADCInput(std::uint32_t channel, std::uint16_t* adcValue);
std::uint32_t InfineonServShowStatus();
std::uint32_t InfineonServForceReset();
std::uint32_t InfineonServWake();
std::uint32_t InfineonServSleep();
