#pragma once

#include <cstdint>
#include <string>

// A decoded ISO 11783 NAME (8 bytes, a little-endian 64-bit number). Bit 48
// is reserved and not kept.
struct TCE_NameFields {
    std::uint8_t selfConfigurable = 0;     // bit 63
    std::uint8_t industryGroup = 0;        // bits 60-62
    std::uint8_t deviceClassInstance = 0;  // bits 56-59
    std::uint8_t deviceClass = 0;          // bits 49-55
    std::uint8_t function = 0;             // bits 40-47
    std::uint8_t functionInstance = 0;     // bits 35-39
    std::uint8_t ecuInstance = 0;          // bits 32-34
    std::uint16_t manufacturerCode = 0;    // bits 21-31
    std::uint32_t identityNumber = 0;      // bits 0-20
};

TCE_NameFields TCE_DecodeNameFields(const std::uint8_t (&name)[8]);
// The 8 NAME bytes back from the fields (bit 48 zero).
void TCE_EncodeNameFields(const TCE_NameFields& fields, std::uint8_t (&name)[8]);
// The NAME as 16 upper-case hexadecimal digits, most significant byte first.
std::string TCE_NameText(const std::uint8_t (&name)[8]);
