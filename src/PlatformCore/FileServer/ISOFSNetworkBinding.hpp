#pragma once

#include "ISO11783/ISOClient.hpp"

#include <cstdint>
#include <functional>

class ISOProcessDataMessage;

// The file server on the ISO 11783 network: its own node (the NAME of the
// network settings' file server function, preferably at 0xF8), the requests
// its clients send on PGN 0xAA00, whether in one frame or by a transport
// session, and the answers it sends on 0xAB00, the long ones fetched by the
// stack from a table of pending answers. Peers are node indexes of the
// stack, so a client keeps its identity when its address changes. The
// callbacks run on the server's receiver "ISOFSCANRx"; sending runs on the
// communication task.

constexpr std::uint8_t kISOFSPreferredAddress = 0xF8;
// The largest message that goes without the extended transport protocol.
constexpr std::uint32_t kISOFSChunkSize = 1785;
// The largest request a client may send.
constexpr std::uint32_t kISOFSLargestRequest = 0xFFFFF;

// Creates the receiver, adds the node and waits for its claim, polling every
// 50 ms; requests reach the queue as MT_ISOFS_REQUEST. True once claimed;
// false when something could not be made or a quit was requested first.
bool ISOFSBindingInitialize(std::uint32_t commQueueId);
// Claims again after a warm start (logging every 2 s while it waits, until a
// quit ends the wait), then registers for requests and transport sessions.
// False when a quit ended the wait.
bool ISOFSBindingStart(bool coldBoot);
// No more requests are taken; the transport callback stays.
void ISOFSBindingStop();
// Closes the receiver and forgets the node and every pending transfer.
void ISOFSBindingClose();
// Sends a message to its destination node (255: everyone); nothing when the
// stack no longer knows the node.
void ISOFSBindingSendMessage(const ISOProcessDataMessage& message);

std::uint8_t ISOFSBindingNode();
std::uint8_t ISOFSBindingAddress();
// Pending long answers (tests).
std::size_t ISOFSBindingPendingAnswers();

// The stack's callbacks.
void ISORxCallBack(const std::uint8_t* data, const CANFrame* frame);
void ISOFSOnTransportRequest(std::uint32_t direction, std::uint32_t pgn, std::uint32_t size, std::uint8_t peer);
void ISOFSOnTransportData(std::uint32_t direction, const std::uint8_t* data, const CANFrame* frame,
                          std::uint16_t window, std::uint16_t windows);
void ISOFSOnAddressClaimEvent(std::uint32_t bits);
