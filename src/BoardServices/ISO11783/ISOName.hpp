#pragma once

#include <cstdint>

// The 64-bit ISO 11783 NAME, held as 8 bytes, least significant byte first.
struct ISO_NAME {
    std::uint8_t bytes[8];
};
static_assert(sizeof(ISO_NAME) == 8);

// The NAME's fields, as packed by ISOBuildNAME.
struct ISONameFields {
    std::uint32_t selfConfigurable;        // bit 63
    std::uint32_t industryGroup;           // bits 60-62
    std::uint32_t vehicleSystemInstance;   // bits 56-59
    std::uint32_t vehicleSystem;           // bits 49-55
    std::uint32_t reserved;                // bit 48
    std::uint32_t function;                // bits 40-47
    std::uint32_t functionInstance;        // bits 35-39
    std::uint32_t ecuInstance;             // bits 32-34
    std::uint32_t manufacturerCode;        // bits 21-31
    std::uint32_t identityNumber;          // bits 0-20
};

// Packs the nine fields (each cut to its width); the reserved bit is 0.
void ISOBuildNAME(std::uint32_t selfConfigurable, std::uint32_t industryGroup, std::uint32_t vehicleSystemInstance,
                  std::uint32_t vehicleSystem, std::uint32_t function, std::uint32_t functionInstance,
                  std::uint32_t ecuInstance, std::uint32_t manufacturerCode, std::uint32_t identityNumber,
                  ISO_NAME* name);
ISONameFields ISODecodeNAME(const ISO_NAME& name);
std::uint64_t ISONameToU64(const ISO_NAME& name);
ISO_NAME ISONameFromU64(std::uint64_t value);
// 1 when a is greater, -1 when smaller, 0 when equal (as 64-bit numbers); the
// lower NAME has the higher priority.
int ISOCompareNAME(const ISO_NAME& a, const ISO_NAME& b);
bool ISONameEqual(const ISO_NAME& a, const ISO_NAME& b);
// NAME matching under a mask that is itself a NAME: only the fields where the
// mask has bits are compared, the reserved bit never.
bool ISONameMatches(const ISO_NAME& name, const ISO_NAME& wanted, const ISO_NAME& mask);
