#pragma once

#include <cstdint>

#include "VTCommon/VTLanguages.hpp"

// The countries the settings pages offer, each with the defaults it brings:
// its language, the name's string in the pool, and the formats a choice of
// the country sets.
struct VTCountry {
    char code[3];
    char language[3];
    std::uint16_t nameId;
    std::uint32_t unitSystem;     // 0 metric, 1 imperial, 2 US
    std::uint32_t temperature;    // 0 Celsius, 1 Fahrenheit
    std::uint32_t timeFormat;
    std::uint32_t dateFormat;     // 0 to 5
    std::uint32_t decimalFormat;  // 1 decimal point
    std::uint32_t dateSeparator;
};

constexpr std::uint32_t kVTCountryCount = 38;
// The character set of a language the pool cannot offer.
constexpr std::uint32_t kVTNoCharacterSet = 256;

// The languages are VTCommon's one table; these look-ups answer in the
// terms of the settings pages (the index or kVTLanguageCount).
std::uint32_t VTUserSettingsFindLanguageByName(std::uint16_t nameId);
// The font attributes' proprietary code of the language's character set
// (255 ISO 8859-1 down to 250 ISO 8859-9), or kVTNoCharacterSet.
std::uint32_t VTUserSettingsGetLanguageCharacterSet(const char code[2]);
bool VTUserSettingsIsLanguageKnown(const char code[2]);

// The entry at index, or null from kVTCountryCount on.
const VTCountry* VTGetCountry(std::uint32_t index);
// The index of two letters compared without case, or kVTCountryCount.
std::uint32_t VTFindCountry(const char code[2]);
bool VTUserSettingsIsCountryKnown(const char code[2]);
