#pragma once

#include <array>
#include <cstdint>

// The display's region and language page: a built-in table of regions, each
// with its language and defaults for four options (metric units, decimal
// comma, 24-hour clock, day first), and the lists of the regions and
// languages whose language files exist.

constexpr std::uint8_t kRegionCount = 30;
constexpr std::uint8_t kRegionNameBytes = 20;

// Option flags of a region.
constexpr std::uint16_t kRegionMetric = 0x01;
constexpr std::uint16_t kRegionDecimalComma = 0x02;
constexpr std::uint16_t kRegion24Hour = 0x04;
constexpr std::uint16_t kRegionDayFirst = 0x08;

struct RegionRecord {
    std::uint16_t region;
    std::uint16_t language;
    // Single-byte text in the code page of its language.
    char name[kRegionNameBytes];
    std::uint16_t flags;
};
extern const RegionRecord kRegionTable[kRegionCount];
// By language number (1-33); null past the table.
const char* LanguageName(std::uint16_t language);

struct RegionState {
    std::array<std::uint16_t, 35> languages{};
    std::uint8_t languageCount = 0;
    // Indexes into kRegionTable.
    std::array<std::uint8_t, kRegionCount> regions{};
    std::uint8_t regionCount = 0;
    std::uint8_t selectedRegion = 0;
    std::uint8_t selectedLanguage = 0;
    std::uint8_t firstShown = 0;
    std::uint8_t step = 0;
    // Set by the unit toggle and a choice: the pages that show units or
    // language texts are drawn again by their own modules.
    bool unitsRedraw = false;
    bool guidanceTextsRedraw = false;
    bool redrawAfterTransfer = false;
    bool refreshRequested = false;
    bool nodeListRedraw = false;
    bool settingsPending = false;
};
RegionState& Region();
void RegionReset();

// The lists from the available languages; the stored region and language
// selected (an unlisted region replaced by the list's first).
void LangRegionInit();
// The page's step, run by the setup mode while it shows this page.
void LangRegionPage();
void RegionApply(std::uint8_t index);
void LanguageApply(std::uint8_t index);
// The terminal's language command.
void LangSelectNumber(std::uint16_t number);
