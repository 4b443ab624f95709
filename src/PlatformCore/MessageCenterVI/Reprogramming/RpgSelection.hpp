#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Reprogramming/RpgDevices.hpp"

// A prepped application file's header, its text fields cut at their
// terminators inside their fields.
struct RpgAppHeader {
    std::uint32_t version = 0;
    std::string imageVersion;
    std::string lowestPart;
    std::uint16_t kind = 0;
    std::uint8_t target = 0;
    std::uint8_t powerCycle = 0;
    std::string displayName;
    bool extended = false;
    std::string highestPart;
    std::string lowestBoot;
    std::string highestBoot;
    std::uint16_t headerLength = 0;
    std::uint16_t extendedVersion = 0;
    std::uint16_t dataOffset = 0;
    std::uint16_t format = 0;
    std::uint32_t size = 0;
    std::uint32_t programSize = 0;
    std::uint8_t sendSize = 0;
    std::uint8_t eraseVariant = 0;
    std::uint8_t nameClass = 0;
    std::uint8_t nameFunction = 0;
    std::uint8_t startFollowUps = 0;
    std::uint8_t dependsOnAnother = 0;
    std::uint8_t dependencyClass = 0;
    std::uint8_t dependencyFunction = 0;
    std::uint8_t dependencyAddress = 0;
    std::uint8_t further[5] = {};
};

struct RpgLanguageHeader {
    std::uint32_t version = 0;
    std::uint16_t headerLength = 0;
    std::string fileVersion;
    std::uint16_t language = 0;
    std::uint16_t kind = 0;
    std::uint8_t target = 0;
    std::string lowestPart;
    std::string highestPart;
    std::uint32_t size = 0;
    std::uint16_t dataOffset = 0;
    std::uint8_t nameClass = 0;
    std::uint8_t nameFunction = 0;
    std::uint8_t further[5] = {};
};

// Error codes of the controllers' update.
constexpr std::uint32_t RPG_ERR_NOT_ON_CARD = 11;
constexpr std::uint32_t RPG_ERR_SHORT = 14;
constexpr std::uint32_t RPG_ERR_NO_LANGUAGE = 34;
constexpr std::uint32_t RPG_ERR_HEADER = 45;
constexpr std::uint32_t RPG_ERR_KIND = 46;
constexpr std::uint32_t RPG_ERR_DOES_NOT_FIT = 47;
constexpr std::uint32_t RPG_ERR_UP_TO_DATE = 49;
constexpr std::uint32_t RPG_ERR_INCOMPATIBLE = 50;
constexpr std::uint32_t RPG_ERR_BOOT_VERSION = 52;

// Reads a header from a device path: RPG_OK, 12, 45, 14 or 81 (no data
// offset), logged.
std::uint32_t RpgReadAppHeader(const std::string& path, RpgAppHeader& header);
std::uint32_t RpgReadLanguageHeader(const std::string& path, RpgLanguageHeader& header);
// The data offset search from `from`: false when the marker is not there.
bool RpgFindDataOffset(const std::string& path, std::uint32_t from, std::uint16_t format, std::uint16_t& offset);

// "en" 1 ... "sl" 33; any other code 0.
std::uint16_t RpgLanguageNumber(const char* code);

// Whether the file is meant for the device by address or NAME, and then
// what it means for it: 0 (needed), 47, 46, 52 or 49 (up to date, or no
// version known).
bool RpgAppMeantFor(const RpgDevice& device, const RpgAppHeader& header);
std::uint32_t RpgMatchApplication(const RpgDevice& device, const RpgAppHeader& header);
bool RpgLanguageMeantFor(const RpgDevice& device, const RpgLanguageHeader& header);
// 0, 34 (no entry for that language), 49, 47 or 46.
std::uint32_t RpgMatchLanguage(const RpgDevice& device, const RpgLanguageHeader& header);
// Whether a language file goes to the device: a match of 0 (or 34 for the
// display's own language) while no controller update holds it back.
bool RpgLanguageNeeded(const RpgDevice& device, const RpgLanguageHeader& header, bool controllerUpdate,
                       std::uint16_t displayLanguage);

// 50 when a row at address 28 or 156 meets two or more devices there, one
// of them with a boot version not above "2.00" and a part number from
// "00000" to "00049"; else 0.
std::uint32_t RpgIncompatiblePair(const std::vector<RpgDevice>& devices, std::uint8_t rowAddress);
