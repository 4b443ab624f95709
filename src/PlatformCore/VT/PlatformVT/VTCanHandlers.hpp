#pragma once

#include <cstdint>

#include "ISO11783/CANBypass.hpp"
#include "ISO11783/ISOClient.hpp"

// Receive handlers the CAN nodes register. Each group lives in its own file
// and is filled in by the part of the terminal that owns it.

// ECU-to-VT messages from the bus and the bypass, and multi-packet sessions.
void VTCanReceiveEcuToVt(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveMessage(const std::uint8_t* data, const CANBypassMessage* message);
void VTCanImplementConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                              std::uint8_t peerAddress);
void VTCanVehicleConnection(std::uint32_t direction, std::uint32_t pgn, std::uint32_t totalSize,
                            std::uint8_t peerAddress);
// Sends a message too long for TP from the node, keeping a copy of it for the
// windows the stack asks for as the session goes on; 0 sent, else not (also
// while a long message to that destination is still being sent).
std::uint32_t VTCanSendLongMessage(std::uint8_t priority, std::uint32_t pgn, std::uint8_t node,
                                   std::uint8_t destination, const std::uint8_t* data, std::uint32_t length);
// Counts a message from a sender the stack does not know on that bus; every
// twelfth asks the bus for its address claims.
void VTCanUnknownSender(std::uint8_t bus);
// Counters and sessions back to their start, with the nodes.
void VTCanReceiveReset();

// Network service messages.
void VTCanRequestLanguage(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);
void VTCanRequestTimeDate(std::uint32_t pgn, std::uint8_t addressToAnswer, std::uint8_t node);
void VTCanReceiveWorkingSetMaster(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveWorkingSetMember(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveAddressClaim(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveDM1(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveTestMessage(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveCabIllumination(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveExternalLights(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveTimeDate(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveProprietary(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveWheelSpeed(const std::uint8_t* data, const CANFrame* frame);
void VTCanReceiveMaintainPower(const std::uint8_t* data, const CANFrame* frame);
// The network time's source and last message back to their start.
void VTCanServiceReset();

// External input module.
void VTCanReceiveExternalInput(const std::uint8_t* data, const CANFrame* frame);
