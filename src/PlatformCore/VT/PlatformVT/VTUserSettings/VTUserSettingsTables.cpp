#include "VTUserSettings/VTUserSettingsTables.hpp"

#include <cctype>
#include <iterator>

namespace {

struct CharacterSet {
    char language[3];
    std::uint32_t code;
};

constexpr CharacterSet kCharacterSets[] = {
    {"da", 255}, {"de", 255}, {"en", 255}, {"es", 255}, {"fr", 255}, {"nl", 255}, {"is", 255},
    {"it", 255}, {"no", 255}, {"pt", 255}, {"fi", 255}, {"sv", 255}, {"cs", 254}, {"hr", 254},
    {"hu", 254}, {"pl", 254}, {"ro", 254}, {"sr", 254}, {"sk", 254}, {"sl", 254}, {"bg", 253},
    {"ru", 253}, {"et", 252}, {"lv", 252}, {"lt", 252}, {"el", 251}, {"tr", 250},
};
static_assert(std::size(kCharacterSets) == 27);

constexpr VTCountry kCountries[] = {
    {"ar", "es", 1051, 0, 0, 0, 0, 0, 1}, {"au", "en", 1017, 0, 0, 1, 0, 1, 1}, {"be", "nl", 1514, 0, 0, 0, 0, 0, 1},
    {"br", "pt", 1024, 0, 0, 0, 0, 0, 1}, {"bg", "bg", 2154, 0, 0, 0, 0, 0, 1}, {"ca", "en", 1031, 0, 0, 1, 3, 1, 1},
    {"cz", "cs", 1510, 0, 0, 1, 0, 1, 1}, {"hr", "hr", 1032, 0, 0, 0, 0, 0, 1}, {"dk", "da", 1502, 0, 0, 0, 0, 0, 1},
    {"de", "de", 1499, 0, 0, 0, 0, 0, 1}, {"es", "es", 1500, 0, 0, 1, 0, 0, 1}, {"ee", "et", 1060, 0, 0, 0, 0, 0, 1},
    {"fr", "fr", 1501, 0, 0, 0, 0, 0, 1}, {"gr", "el", 2615, 0, 0, 0, 0, 0, 1}, {"is", "is", 2616, 0, 0, 0, 0, 0, 1},
    {"it", "it", 1504, 0, 0, 1, 0, 0, 1}, {"pa", "es", 1052, 0, 0, 0, 0, 0, 1}, {"lv", "lv", 1076, 0, 0, 0, 0, 0, 1},
    {"lt", "lt", 1080, 0, 0, 0, 0, 0, 1}, {"hu", "hu", 1508, 0, 0, 1, 0, 1, 1}, {"nl", "nl", 1507, 0, 0, 0, 0, 0, 1},
    {"no", "no", 1511, 0, 0, 1, 0, 1, 1}, {"at", "de", 1513, 0, 0, 0, 0, 0, 1}, {"pl", "pl", 1509, 0, 0, 1, 0, 1, 1},
    {"pt", "pt", 1505, 0, 0, 1, 0, 1, 1}, {"ro", "ro", 2153, 0, 0, 0, 0, 0, 1}, {"ru", "ru", 1081, 0, 0, 0, 0, 0, 1},
    {"ch", "de", 1512, 0, 0, 0, 0, 0, 1}, {"rs", "sr", 2617, 0, 0, 0, 0, 0, 1}, {"sk", "sk", 2019, 0, 0, 0, 0, 0, 1},
    {"si", "sl", 2618, 0, 0, 0, 0, 0, 1}, {"za", "en", 1097, 0, 0, 1, 0, 1, 1}, {"fi", "fi", 1503, 0, 0, 1, 0, 1, 1},
    {"se", "sv", 1506, 0, 0, 1, 0, 1, 1}, {"tr", "tr", 2619, 0, 0, 1, 0, 1, 1}, {"gb", "en", 1496, 1, 0, 1, 0, 1, 1},
    {"ua", "ru", 1100, 0, 0, 0, 0, 0, 1}, {"us", "en", 1494, 2, 1, 1, 3, 1, 0},
};
static_assert(std::size(kCountries) == kVTCountryCount);

bool SameLetters(const char* a, const char code[2])
{
    return code != nullptr &&
           std::tolower(static_cast<unsigned char>(code[0])) == static_cast<unsigned char>(a[0]) &&
           std::tolower(static_cast<unsigned char>(code[1])) == static_cast<unsigned char>(a[1]);
}

}  // namespace

std::uint32_t VTUserSettingsFindLanguageByName(std::uint16_t nameId)
{
    for (std::uint32_t i = 0; i < kVTLanguageCount; ++i)
        if (VTGetLanguage(i)->nameId == nameId)
            return i;
    return kVTLanguageCount;
}

std::uint32_t VTUserSettingsGetLanguageCharacterSet(const char code[2])
{
    for (const CharacterSet& set : kCharacterSets)
        if (SameLetters(set.language, code))
            return set.code;
    return kVTNoCharacterSet;
}

bool VTUserSettingsIsLanguageKnown(const char code[2])
{
    return code != nullptr && VTFindLanguage(code) < kVTLanguageCount;
}

const VTCountry* VTGetCountry(std::uint32_t index) { return index < kVTCountryCount ? &kCountries[index] : nullptr; }

std::uint32_t VTFindCountry(const char code[2])
{
    for (std::uint32_t i = 0; i < kVTCountryCount; ++i)
        if (SameLetters(kCountries[i].code, code))
            return i;
    return kVTCountryCount;
}

bool VTUserSettingsIsCountryKnown(const char code[2]) { return VTFindCountry(code) < kVTCountryCount; }
