#pragma once

#include <cstddef>
#include <cstdint>

// The inputs of the platform settings pages and the settings keys they edit.
// A read opens the file read-only; an absent file or key reads as the value
// the component that the key switches reads it as (0 for the others). A
// write opens it writable and stores an unsigned value.

enum class PlatformSettingInput : std::uint8_t { List, Number, Boolean };

// How the stored value becomes the shown one; each map is its own inverse.
enum class PlatformSettingMap : std::uint8_t {
    // Stored 0, 1, 2 and more show as list index 2, 1, 0.
    ThreeWay,
    // Stored 0 shows as index 1 (disabled), anything else as 0 (enabled).
    EnabledFirst,
    Plain,
};

enum class PlatformSettingFile : std::uint8_t { Component, VTData, Global, None };

struct PlatformSetting {
    std::uint16_t objectId;
    PlatformSettingInput input;
    PlatformSettingFile file;
    const char* section;
    const char* key;
    PlatformSettingMap map;
    std::uint32_t absent = 0;  // what an absent file or key reads as
};

// Every input, in the order the page loads them.
const PlatformSetting* PlatformSettings(std::size_t& count);
// Null for an object that is no settings input.
const PlatformSetting* PlatformSettingFind(std::uint16_t objectId);

std::uint32_t PlatformSettingShown(PlatformSettingMap map, std::uint32_t stored);
inline std::uint32_t PlatformSettingStored(PlatformSettingMap map, std::uint32_t shown)
{
    return PlatformSettingShown(map, shown);
}

// The stored value (the setting's absent value when the file or key is absent).
std::uint32_t PlatformSettingRead(const PlatformSetting& setting);
// False when the file could not be opened for writing or the key not set.
bool PlatformSettingWrite(const PlatformSetting& setting, std::uint32_t stored);

// The input the page shows for the switch of the steering system's
// diagnostic messages: it has no key, its value goes to the vehicle gateway.
constexpr std::uint16_t kPlatformSteeringDiagnosticsSwitch = 1436;
constexpr std::uint16_t kPlatformCanLogSwitch = 1428;
