#pragma once

#include <cstdint>

class VTMessage;

// The terminal's two ISO 11783 nodes (implement bus, vehicle bus) and what is
// sent from them. Claim states, handles and NAMEs are written by the stack's
// claim callbacks and read by any terminal thread.

enum VTCanClaimState : std::uint32_t {
    VT_CAN_NOT_CLAIMING = 0,
    VT_CAN_CLAIMING = 1,
    VT_CAN_CLAIMED = 2,
    VT_CAN_NO_ADDRESS = 3,
};

// Creates the enabled nodes, waits for their claims (1 s at most), then
// registers their identification responders and receive handlers.
void InitCanCommunications(std::uint32_t clientQueue);
// The same in two halves, so that the claims' 250 ms run beside other work:
// the first adds the nodes (their claims start; it needs the terminal's
// settings loaded, nothing else of the terminal), the second, once the
// terminal is set up, lets the claims' reports reach its pools, waits for the
// claims (until 1 s after the first) and registers.
void VTCanStartClaims(std::uint32_t clientQueue);
void VTCanFinishStart(std::uint32_t clientQueue);
// The terminal's stop ends every wait for the claims at once, quietly, and
// keeps them ended until its next start: the stack stops before the
// terminal, and a claim it no longer runs would hold the wait to its limit.
void VTCanSetClaimWaitsEnded(bool ended);
// Forgets both nodes after they were removed from the stack (tests, stop).
void VTCanReset();

// 0 sent, non-zero not sent. Destination handles of 256 and more are dropped
// and count as sent. VTCanSendMessage prefers the bypass of an internal
// client; VTCanSendBusMessage always uses the bus.
std::uint32_t VTCanSendMessage(std::uint32_t destination, std::uint32_t length, const std::uint8_t* data);
std::uint32_t VTCanSendBusMessage(std::uint32_t destination, std::uint32_t length, const std::uint8_t* data);
// The VT status message on both buses; byte 1 is the active master's address,
// or 255 while the terminal shows one of its own pools.
std::uint32_t VTCanSendStatusMessage(std::uint8_t* status, std::uint8_t masterBus, bool internalOnly);
std::uint32_t SendCANMsgPrintScreenData(std::uint32_t bus, std::uint8_t destination, const std::uint8_t* data,
                                        std::uint32_t length);
void VTCanCloseBypass();
void ReClaimVTAddress();
std::uint32_t VTCanSetFunctionInstance(std::uint32_t value, bool implementNode);
std::uint32_t VTCanSendNack(std::uint32_t pgn, std::uint32_t destination);

// The nodes as they stand.
std::uint8_t VTCanGetImplementHandle();
std::uint8_t VTCanGetVehicleHandle();
std::uint32_t VTCanGetClaimState(bool implementNode);
std::uint8_t VTCanGetAddress(bool implementNode);
std::uint64_t VTCanGetNAME(bool implementNode);
