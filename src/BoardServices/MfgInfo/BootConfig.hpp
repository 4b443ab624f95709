#pragma once

#include <cstdint>

// The boot loader's configuration in NOR flash (read only): the versions of
// the operating system, the boot block and the MiniOS.

constexpr std::uint32_t BOOT_CONFIG_OFFSET = 0x1E0000;
constexpr std::uint32_t BOOT_CONFIG_SIZE = 1740;
constexpr std::uint32_t BOOT_CONFIG_TEXT_SIZE = 256;

struct BootConfigEntry {
    std::uint16_t versionMajor;
    std::uint16_t versionMinor;
    char firstText[BOOT_CONFIG_TEXT_SIZE];   // always terminated
    char secondText[BOOT_CONFIG_TEXT_SIZE];  // always terminated
};

struct BootConfig {
    BootConfigEntry operatingSystem;
    BootConfigEntry bootBlock;
    BootConfigEntry miniOS;
};

// False (and the text "Error reading eboot config from NOR.") when the flash
// cannot be read. A record of erased flash reads as version 0.0 with empty
// texts.
bool ReadBootConfig(BootConfig* out);
