#pragma once

#include <array>
#include <cstdint>

// Data longer than one CAN frame as a chain of proprietary frames (header,
// numbered data frames of five bytes, an end frame with a checksum), the
// guidance line passed to another display in one, and the chains other
// nodes send collected in ten receive slots.

struct ChainSlot {
    std::uint8_t source = 0;
    std::uint8_t destination = 0;
    std::uint8_t command = 0;
    std::uint8_t group = 0;
    std::uint8_t expected = 0;
    // 0 free, 1 collecting, 2 complete.
    std::uint8_t state = 0;
    std::array<std::uint8_t, 30> data{};
    std::uint16_t count = 0;
    std::uint32_t checksum = 0;
    // Of every data byte received, stored or not.
    std::uint8_t runningXor = 0;
};

struct ChainState {
    std::array<ChainSlot, 10> slots{};
    std::uint32_t refused = 0;
    std::uint32_t completed = 0;
    std::uint32_t orphans = 0;
    std::uint32_t badChecksums = 0;
    // The last chain that completed with a good checksum.
    ChainSlot last;
};
ChainState& Chains();
void ChainsReset();

// The chain's bytes in buffer ([length][data] frames, ended by 0); the
// bytes used including the end mark, or 0 (chain empty) when it does not fit.
std::uint16_t ChainBuild(std::uint8_t* buffer, std::uint16_t size, const std::uint8_t* data, std::uint16_t length,
                         std::uint8_t command, std::uint8_t group, std::uint8_t flag);
void ChainSend(const std::uint8_t* chain, std::uint8_t source, std::uint8_t destination);
void PeerSendLine(std::uint8_t destination, std::uint8_t lineNumber, std::uint8_t flag);
// data: [group][n][parameters], length bytes of them.
void PeerReceiveFrame(std::uint8_t source, std::uint8_t destination, std::uint8_t command, const std::uint8_t* data,
                      std::uint8_t length);
void PeerClearLine();
std::uint32_t ReadU32LE(const std::uint8_t* bytes);
