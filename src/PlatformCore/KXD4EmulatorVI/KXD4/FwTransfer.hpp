#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Copying the recorded path store and its reference point to and from the
// data device at address 252: an exchange (consent, erasing, reference
// point, result) over a data link of 120-byte blocks in 5-byte frames with
// acknowledgements and a CRC over all data. Frames are [length][0x4F]
// [group][step][parameters]; the exchange advances one step per call.

inline constexpr std::uint8_t kXferDevice = 252;
inline constexpr std::uint8_t kXferGroupLink = 0x15;
inline constexpr std::uint8_t kXferGroupRequest = 0x17;
inline constexpr std::uint8_t kXferGroupReply = 0x18;
inline constexpr std::uint32_t kLinkBlockBytes = 120;
inline constexpr std::size_t kEeCurveSetNumber = 544;

struct XferState {
    std::uint8_t step = 0;
    // 1 receive, 2 send, 0 none.
    std::uint8_t direction = 0;
    std::uint32_t capacity = 0;
    bool waiting = false;
    std::uint16_t deadline = 0;
    std::uint32_t usedSize = 0;
    std::array<std::uint8_t, 16> reference{};
    std::uint8_t erasePos = 0;
    // For the transfer page: 1 too large, 2 refused, 3 received, 4 sent,
    // 5/6 receive/send failed, 8 failed without a direction.
    std::uint8_t result = 0;
    // The transfer page's state the exchange asks for: 23 result, 25 the
    // operator's confirmation of a send (with answer 2 remembered).
    std::uint8_t pageState = 0;
    std::uint8_t rememberedAnswer = 0;
};

struct LinkState {
    std::uint8_t state = 0;
    std::uint8_t* buffer = nullptr;
    std::uint32_t total = 0;
    std::uint32_t left = 0;
    std::uint32_t framesLeft = 0;
    std::uint32_t done = 0;
    std::uint32_t block = 0;
    std::uint32_t blockSent = 0;
    bool resending = false;
    std::uint8_t retries = 0;
    std::uint16_t crc = 0xFFFF;
    std::uint16_t peerCrc = 0;
    std::uint16_t deadline = 0;
    bool armed = false;
};

XferState& Xfer();
LinkState& Link();
std::array<std::uint8_t, kLinkBlockBytes>& LinkBlockBuffer();
// Idle exchange and link, as at start.
void XferReset();

// CRC-16/MCRF4XX continued over the bytes.
std::uint16_t Crc16Mcrf4xx(const std::uint8_t* data, std::size_t count, std::uint16_t crc);

// Where the transfer page starts an exchange: 1 receive, 2 send, 5 send
// after the operator confirmed.
void CurveTransferStart(std::uint8_t step);
// message: [length][0x4F][group][step][parameters], or nullptr for a call
// that only advances the steps and watches the deadlines.
void CurveTransferStep(const std::uint8_t* message);
// The dispatcher's way in for a received 0x4F record ([source][n][0x4F]...):
// 1 when it was a frame of the exchange and was handed to the step.
int CurveTransferReceive(const std::uint8_t* record);


void LinkReset();
int LinkSetBuffer(std::uint8_t* buffer);
int LinkSetLength(std::uint32_t bytes);
int LinkStart(std::uint8_t direction);
// 1 sending, 2 receiving, 0 idle.
std::uint8_t LinkStatus();
void LinkStep(const std::uint8_t* message);
void LinkArm(std::uint16_t frames);

void XferMessage(std::uint16_t text);
void XferProgress(std::uint32_t done, std::uint32_t total);
// 0 erased (or more to erase), 1 a sector failed.
int XferEraseStep();
