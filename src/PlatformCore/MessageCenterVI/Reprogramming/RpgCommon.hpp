#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "DebugHistory/DebugHistory.hpp"
#include "IPC/IPCMessage.hpp"

// Error codes of the display update and the manifest, as the operator's
// alarms name them.
enum : std::uint32_t {
    RPG_OK = 0,
    RPG_ERR_FOLDER = 8,         // a folder for a copied file could not be made
    RPG_ERR_OPEN = 12,          // a file could not be opened; no manifest on the card
    RPG_ERR_COPY = 15,          // a file could not be copied
    RPG_ERR_WRITE = 16,         // the system files pointer could not be written
    RPG_ERR_CRC = 44,           // a CRC-32 does not match
    RPG_ERR_HARDWARE = 47,      // the card's version does not fit this display
    RPG_ERR_MALFORMED = 48,     // a manifest that is malformed, unknown or names unsafe paths
    RPG_ERR_MEDIA = 51,         // the card is gone
    RPG_ERR_NOR = 62,           // the NOR flash could not be read or written
    RPG_ERR_NOT_FOR_PATH = 81,  // not meant for this path; a path that cannot be built
};

// The "Reprogramming" history (registered on first use).
DebugHistory& RpgHistory();

// CRC-32 of a whole file (device path) read in blocks of 256 bytes, from
// 0xFFFFFFFF without final inversion. False when it cannot be read.
bool RpgFileCrc(const char* path, std::uint32_t& crc);

// The first three numbers of a version text ("V_2.10.0" gives 2, 10, 0),
// split at every "V", "_" and "."; missing ones are 0.
void RpgVersionNumbers(const std::string& version, std::uint32_t numbers[3]);
// The value of a hexadecimal digit, -1 for any other character.
int RpgHexValue(char c);

// Versions 2.0.0 to 2.0.600 are never offered.
bool RpgIsVersionAcceptable(const std::string& version);

// A reprogramming message of `length` bytes with its header; the body is
// zero. Texts are cut to 29 characters and the terminator.
struct RpgMessage {
    static constexpr std::size_t kMax = 72;
    static constexpr std::size_t kTextField = 30;

    explicit RpgMessage(std::uint32_t type, std::uint32_t length) : size(length)
    {
        IPCMessageHeader header{};
        header.MessageType = type;
        header.MessageLength = length;
        std::memcpy(bytes, &header, sizeof header);
    }
    template <typename T>
    void Put(std::size_t at, T value)
    {
        std::memcpy(bytes + at, &value, sizeof value);
    }
    void PutText(std::size_t at, const std::string& text, std::size_t field = kTextField)
    {
        const std::size_t n = std::min(text.size(), std::min(field - 1, size - at - 1));
        std::memcpy(bytes + at, text.data(), n);
    }
    std::uint8_t bytes[kMax] = {};
    std::uint32_t size;
};
