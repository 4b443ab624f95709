#pragma once

#include <array>
#include <cstdint>

// CCD frames carried over CAN between the primary display (128, on the CCD
// bus) and further displays (command 0x3F), the machine values published in
// CCD form, and the display's identification and status messages.

constexpr std::uint8_t kRelayEntries = 20;
constexpr std::uint8_t kRelayFree = 255;

struct RelayState {
    struct Entry {
        std::uint8_t address = 128;
        std::uint8_t id = kRelayFree;
    };
    std::array<Entry, kRelayEntries> table{};
    // Subscribers of 0x28, 0x48 and 0x68, and their subscribed bits.
    std::array<std::uint8_t, 3> valueSubscriber{};
    std::uint8_t valueSubscribed = 0;
    std::array<std::uint16_t, 3> valueLast{0xFFFF, 0xFFFF, 0xFFFF};
    std::uint8_t valueChanged = 0;

    std::array<std::uint8_t, 24> reply{};
    std::uint8_t replyLength = 0;
    // 128: nothing pending.
    std::uint8_t replyDestination = 128;

    // A further display's CCD receive buffer for relayed chunks.
    std::array<std::uint8_t, 24> receive{};
    std::uint8_t receiveCount = 0;
    std::uint8_t receiveIndex = 0;
    std::uint32_t receiveDropped = 0;

    char bootVersion[6] = "00000";
};
RelayState& Relay();
void RelayReset();

void CcdRelayReceive();
void CcdSubscribe(std::uint8_t id, std::uint8_t address);
void CcdRelayPrepare(const std::uint8_t* frame, std::uint32_t length);
void CcdRelaySend();
void CcdValueBroadcast();
void CcdSubscribeAtPrimary(std::uint8_t id);
void CcdRelayTableReset();
void CcdAfterDispatch();

void HandleIdentRequest();
void IdentSend(std::uint8_t destination, std::uint8_t type);
void LanguageListSend(std::uint8_t destination);

void SpeedDistanceSend();
void WheelSpeedSend();
void DisplayStatusSend();
// From the pass: only when the status changed.
void DisplayStatusChangedSend();
void DisplayHello();
void Node28Request(std::uint8_t value);
